#include "platform/html/HtmlDocument.h"

#include "platform/html/HtmlParser.h"
#include "platform/html/ScreenDib.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace html {

HtmlDocument::HtmlDocument() : measureDc_(CreateCompatibleDC(nullptr)) {}

HtmlDocument::~HtmlDocument() {
    tiles_.clear();
    fonts_.reset();  // deselects its fonts from the measuring context first
    if (measureDc_) DeleteDC(measureDc_);
}

void HtmlDocument::Load(const std::wstring& source, int dpi) {
    // The new document is built in the memory of the last one: fresh pages
    // cost the system a fault each, more than the work of filling them. A
    // viewer is emptied before each new document, so an empty document
    // keeps that memory for the next one; any other gives back what it
    // does not use once laid out.
    keepStorage_ = source.empty();
    list_.Clear();
    styles_.clear();
    imagePictures_.clear();
    pictures_.clear();
    pictureBySource_.clear();
    tiles_.clear();
    fonts_.reset();
    defaults_ = CssStyleSheet();
    author_ = CssStyleSheet();
    dpi_ = dpi > 0 ? dpi : 96;
    // A third of the budget is the layout's: what the parse and the style
    // keep of a page is laid out whatever they spent.
    work_ = WorkBudget();
    work_.Hold(WorkBudget::kDocument / 3);
    tree_ = ParseHtml(source, std::move(tree_), &work_);
    if (!keepStorage_) tree_.ReleaseUnused();
    // The default sheet is read for each document too, and charged as any.
    defaults_.Parse(DefaultStyleSheetText(), &work_);
    // Until the next layout says otherwise, the view is the one laid out last.
    author_.SetViewport(viewport_);
    if (!author_.Parse(tree_.styleText, &work_)) tree_.truncated = true;
    parsed_ = work_;
    StyleContext context{&defaults_, &author_, dpi_, nullptr, nullptr};
    ComputeStyles(context);
    CollectPictures();
}

void HtmlDocument::Restyle() {
    styles_.clear();
    StyleContext context{&defaults_, &author_, dpi_, nullptr, nullptr};
    ComputeStyles(context);
    CollectPictures();
}

void HtmlDocument::ComputeStyles(StyleContext& context) {
    work_ = parsed_;
    context.ancestors = &ancestors_;
    context.budget = &work_;
    HtmlNode& body = *tree_.body;
    // The html element, which the tree leaves out, is styled for what the
    // body inherits from it: the rules of html and :root, and what rem is.
    const std::wstring htmlName = L"html";
    HtmlNode html;
    html.tag = TagName(&htmlName);
    const ComputedStyle root = ComputeStyle(html, nullptr, context, MatchRules(html, context));
    body.style = KeepStyle(ComputeStyle(body, &root, context, MatchRules(body, context)));
    StyleChildren(body, context);
}

uint32_t HtmlDocument::KeepStyle(ComputedStyle&& style) {
    work_.Charge(Work::Style);
    styles_.push_back(std::move(style));
    return static_cast<uint32_t>(styles_.size() - 1);
}

void HtmlDocument::StyleChildren(HtmlNode& parent, StyleContext& context) {
    // Selectors see an element's tag, attributes and ancestors only, so a
    // sibling with the same tag and attributes has the same rules and style:
    // rows of like cells or paragraphs then cost one style, not one each.
    // Its class, id and tag are filed for the selectors of what it holds.
    work_.Charge(Work::Key, ancestors_.Enter(parent));
    const HtmlNode* previous = nullptr;
    HtmlNode* previousNode = nullptr;
    for (HtmlNode* child : parent.Children()) {
        if (work_.Spent()) {
            CutAfter(parent, previousNode);
            break;
        }
        previousNode = child;
        if (child->IsText()) continue;
        if (previous && previous->tag == child->tag && previous->attributes == child->attributes) {
            child->style = previous->style;
        } else {
            child->style = KeepStyle(ComputeStyle(*child, &styles_[parent.style], context, MatchRules(*child, context)));
        }
        previous = child;
        StyleChildren(*child, context);
    }
    work_.Charge(Work::Key, ancestors_.Leave(parent));
}

void HtmlDocument::CutAfter(HtmlNode& parent, HtmlNode* previous) {
    if (previous) previous->nextSibling = nullptr;
    else parent.firstChild = nullptr;
    for (HtmlNode* up = &parent; up; up = up->parent) up->nextSibling = nullptr;
    tree_.truncated = true;
}

void HtmlDocument::CollectPictures() {
    imagePictures_.clear();
    for (PictureState& picture : pictures_) picture.sizesLayout = false;
    pictureCharged_.assign(pictures_.size(), 0);
    ListOwnPictures(*tree_.body);
    CollectPictures(*tree_.body);
    styled_ = work_;
}

// One picture per source: a page that shows one picture many times asks
// for it, and holds its bitmap, once.
int HtmlDocument::PictureOf(const std::wstring& source) {
    auto known = pictureBySource_.emplace(source, static_cast<int>(pictures_.size()));
    if (known.second) pictures_.push_back({source});
    return known.first->second;
}

// Each picture the document names is charged once, as the host is asked
// for it and answers. Past what the budget allows for pictures no new one
// is listed: a gallery of many thousand keeps its text and layout, and a
// picture not asked for keeps its box, or shows its alt text; the page
// then ends with the mark of a cut page, as something of it is missing.
void HtmlDocument::ListOwnPictures(const HtmlNode& element) {
    ComputedStyle& style = styles_[element.style];
    if (style.display == Display::None) return;
    // The picture of the source, listed and charged unless it is new and
    // the budget has no room for it; -1 then.
    auto listed = [&](const std::wstring& source) {
        const int known = FindPicture(source);
        if (known >= 0 && pictureCharged_[known]) return known;
        if (!work_.Allows(Work::Picture)) {
            tree_.truncated = true;
            return -1;
        }
        const int index = PictureOf(source);
        pictureCharged_.resize(pictures_.size(), 0);
        work_.Charge(Work::Picture);
        pictureCharged_[index] = 1;
        return index;
    };
    if (!style.backgroundImage.empty()) style.backgroundPicture = listed(style.backgroundImage);
    // A video shows its poster as a picture.
    const std::wstring* src = element.tag == L"img"     ? element.Attribute(L"src")
                              : element.tag == L"video" ? element.Attribute(L"poster")
                                                        : nullptr;
    const int index = src ? listed(*src) : -1;
    if (index < 0) return;
    imagePictures_[&element] = index;
    if (style.width.IsAuto() || style.height.IsAuto()) pictures_[index].sizesLayout = true;
}

void HtmlDocument::CollectPictures(HtmlNode& node) {
    const ComputedStyle& style = styles_[node.style];
    if (style.display == Display::None || style.showsNothing) return;
    for (HtmlNode* child : node.Children()) {
        if (child->IsText()) continue;
        ListOwnPictures(*child);
        CollectPictures(*child);
    }
}

int HtmlDocument::FindPicture(const std::wstring& source) const {
    auto known = pictureBySource_.find(source);
    return known == pictureBySource_.end() ? -1 : known->second;
}

bool HtmlDocument::SetPicture(size_t index, HBITMAP bitmap, int width, int height) {
    if (index >= pictures_.size()) return false;
    PictureState& picture = pictures_[index];
    width = std::max(width, 0);
    height = std::max(height, 0);
    const bool resized = !picture.answered || picture.width != width || picture.height != height;
    tiles_.erase(static_cast<int>(index));
    picture.answered = true;
    picture.bitmap = bitmap;
    picture.width = width;
    picture.height = height;
    return picture.sizesLayout && resized;
}

void HtmlDocument::Layout(int width, int viewHeight, int zoomLevel) {
    width_ = width;
    viewport_ = {std::max(width, 0) * 96.0 / dpi_, std::max(viewHeight, 0) * 96.0 / dpi_};
    if (!tree_.body) {
        list_.Clear();
        return;
    }
    if (author_.SetViewport(viewport_)) Restyle();
    if (!fonts_ || fontsZoom_ != zoomLevel) {
        fonts_.reset();
        fonts_ = std::make_unique<HtmlFonts>(measureDc_, zoomLevel);
        fontsZoom_ = zoomLevel;
    }
    WorkBudget work = styled_;
    work.Hold(0);
    LayoutInput input{tree_.body, &styles_, &pictures_, &imagePictures_, fonts_.get(), dpi_, viewHeight,
                      tree_.nodes.Count(), tree_.texts.Size(), tree_.truncated, &work};
    list_ = LayoutDocument(input, width, std::move(list_));
    work_ = work;
    if (!keepStorage_) list_.ReleaseUnused();
}

namespace {

void FillSolid(HDC dc, const RECT& rect, COLORREF color) {
    SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

void FillRegion(HDC dc, const RECT& area, const RECT& rect, int stepW, int stepH,
                const std::function<void(int, int)>& blit) {
    int firstY = rect.top + (area.top - rect.top) / stepH * stepH;
    int firstX = rect.left + (area.left - rect.left) / stepW * stepW;
    int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    for (int y = firstY; y < area.bottom; y += stepH) {
        for (int x = firstX; x < area.right; x += stepW) blit(x, y);
    }
    RestoreDC(dc, saved);
}

}  // namespace

// A background tile repeated into a block of at least kSide pixels each way,
// so that even a 1x1 picture covers the screen in a few dozen blits. Built
// once per picture and kept with the document, in a device-independent
// bitmap that serves any context painted into. It keeps no context of its
// own: a page of many tiled pictures must not hold two GDI objects each.
struct HtmlDocument::TileBlock {
    static constexpr int kSide = 128;
    // Only small tiles need a block; a long thin one gets none rather than
    // a bitmap of its whole length.
    static bool Wanted(int tileW, int tileH) {
        return (tileW < kSide || tileH < kSide) && tileW <= 16 * kSide && tileH <= 16 * kSide;
    }
    HBITMAP bitmap = nullptr;
    int width, height;

    TileBlock(HDC source, const BITMAP& info, int tileW, int tileH)
        : width(tileW * ((kSide + tileW - 1) / tileW)), height(tileH * ((kSide + tileH - 1) / tileH)) {
        const HDC dc = CreateCompatibleDC(nullptr);
        if (!dc) return;
        bitmap = CreateScreenDib(dc, width, height);
        if (bitmap) {
            const HGDIOBJ old = SelectObject(dc, bitmap);
            StretchBlt(dc, 0, 0, tileW, tileH, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
            for (int w = tileW; w < width; w *= 2) BitBlt(dc, w, 0, std::min(w, width - w), tileH, dc, 0, 0, SRCCOPY);
            for (int h = tileH; h < height; h *= 2) BitBlt(dc, 0, h, width, std::min(h, height - h), dc, 0, 0, SRCCOPY);
            SelectObject(dc, old);
        }
        DeleteDC(dc);
    }
    ~TileBlock() {
        if (bitmap) DeleteObject(bitmap);
    }
    TileBlock(const TileBlock&) = delete;
    TileBlock& operator=(const TileBlock&) = delete;
};

void HtmlDocument::DrawPicture(HDC dc, HDC source, int index, const RECT& rect, bool tiled, const RECT& clip) const {
    const PictureState& picture = pictures_[index];
    BITMAP info = {};
    if (!GetObjectW(picture.bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return;
    HGDIOBJ old = SelectObject(source, picture.bitmap);
    if (!tiled) {
        int w = rect.right - rect.left, h = rect.bottom - rect.top;
        if (w == info.bmWidth && h == info.bmHeight) {
            BitBlt(dc, rect.left, rect.top, w, h, source, 0, 0, SRCCOPY);
        } else {
            int mode = SetStretchBltMode(dc, HALFTONE);
            StretchBlt(dc, rect.left, rect.top, w, h, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
            SetStretchBltMode(dc, mode);
        }
    } else {
        int tileW = picture.width > 0 ? picture.width : info.bmWidth;
        int tileH = picture.height > 0 ? picture.height : info.bmHeight;
        RECT area;
        if (IntersectRect(&area, &rect, &clip)) {
            const TileBlock* block = nullptr;
            if (TileBlock::Wanted(tileW, tileH)) {
                std::unique_ptr<TileBlock>& kept = tiles_[index];
                if (!kept) kept = std::make_unique<TileBlock>(source, info, tileW, tileH);
                if (kept->bitmap) block = kept.get();
            }
            const HDC blockDc = block ? CreateCompatibleDC(dc) : nullptr;
            if (blockDc) {
                const HGDIOBJ oldBlock = SelectObject(blockDc, block->bitmap);
                FillRegion(dc, area, rect, block->width, block->height,
                           [&](int x, int y) { BitBlt(dc, x, y, block->width, block->height, blockDc, 0, 0, SRCCOPY); });
                SelectObject(blockDc, oldBlock);
                DeleteDC(blockDc);
            } else {
                FillRegion(dc, area, rect, tileW, tileH, [&](int x, int y) {
                    StretchBlt(dc, x, y, tileW, tileH, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
                });
            }
        }
    }
    SelectObject(source, old);
}

void HtmlDocument::Paint(HDC dc, const RECT& clip, int scrollY) const {
    FillSolid(dc, clip, list_.background);
    if (!fonts_) return;
    int oldMode = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = nullptr;
    int selectedFont = -1;
    COLORREF textColor = kNoColor;
    HDC source = nullptr;
    // One screen paints at most kMaxScreenItems, the last laid out (those on
    // top), and reads no others: a page of endless overlapping boxes then
    // paints in bounded time.
    std::vector<size_t>& shown = paintScratch_;
    shown.clear();
    list_.itemBands.ForEachLast(static_cast<long long>(clip.top) + scrollY, static_cast<long long>(clip.bottom) + scrollY,
                                kMaxScreenItems, [&](size_t index) { shown.push_back(index); });
    for (size_t n = 0; n < shown.size(); ++n) {
        const PaintItem& item = list_.items[shown[n]];
        RECT rect = item.rect;
        OffsetRect(&rect, 0, -scrollY);
        RECT visible;
        if (!IntersectRect(&visible, &rect, &clip)) continue;
        switch (item.kind) {
            case PaintItem::Fill:
                FillSolid(dc, visible, item.color);
                SetBkMode(dc, TRANSPARENT);
                break;
            case PaintItem::Frame: {
                const int t = item.thickness;
                const RECT sides[] = {{rect.left, rect.top, rect.right, rect.top + t},
                                      {rect.left, rect.bottom - t, rect.right, rect.bottom},
                                      {rect.left, rect.top, rect.left + t, rect.bottom},
                                      {rect.right - t, rect.top, rect.right, rect.bottom}};
                for (const RECT& side : sides) {
                    RECT shown;
                    if (IntersectRect(&shown, &side, &clip)) FillSolid(dc, shown, item.color);
                }
                SetBkMode(dc, TRANSPARENT);
                break;
            }
            case PaintItem::Text: {
                // Selecting a font is dear: lines in one font keep it.
                if (item.font != selectedFont) {
                    HGDIOBJ previous = SelectObject(dc, fonts_->Handle(item.font));
                    if (!oldFont) oldFont = previous;
                    selectedFont = item.font;
                    SetTextCharacterExtra(dc, fonts_->LetterSpacing(item.font));
                }
                if (item.color != textColor) {
                    SetTextColor(dc, item.color);
                    textColor = item.color;
                }
                // A run draws no more characters than can stand between its
                // start and the clip's right edge, a few to a pixel at most:
                // a line of millions is drawn as quickly as a short one.
                const std::wstring_view text = list_.TextOf(item);
                const long long shownWidth = std::max<long long>(static_cast<long long>(clip.right) - rect.left, 0);
                const size_t most = static_cast<size_t>(4 * shownWidth + 64);
                ExtTextOutW(dc, rect.left, rect.top, 0, nullptr, text.data(), static_cast<UINT>(std::min(text.size(), most)),
                            nullptr);
                break;
            }
            case PaintItem::Picture: {
                // An <img> without a source has no picture: its box stays grey.
                const PictureState* picture = item.picture >= 0 ? &pictures_[item.picture] : nullptr;
                if (picture && picture->answered && picture->bitmap) {
                    if (!source) source = CreateCompatibleDC(dc);
                    DrawPicture(dc, source, item.picture, rect, item.tiled, clip);
                } else if (!item.tiled) {
                    FillSolid(dc, visible, RGB(200, 200, 200));
                    SetBkMode(dc, TRANSPARENT);
                }
                break;
            }
        }
    }
    if (source) DeleteDC(source);
    if (oldFont) {
        SelectObject(dc, oldFont);
        SetTextCharacterExtra(dc, 0);
    }
    SetBkMode(dc, oldMode);
}

const std::wstring* HtmlDocument::LinkAt(int x, int y) const {
    POINT point = {x, y};
    const std::wstring* link = nullptr;
    list_.areaBands.ForEach(y, static_cast<long long>(y) + 1, [&](size_t index) {
        const LinkArea& area = list_.areas[index];
        if (!link && PtInRect(&area.rect, point)) link = &list_.links[area.link];
    });
    return link;
}

namespace {

size_t Depth(const HtmlNode* node) {
    size_t depth = 0;
    for (; node != nullptr; node = node->parent) ++depth;
    return depth;
}

}  // namespace

const HtmlNode* HtmlDocument::ElementAt(int x, int y) const {
    POINT point = {x, y};
    const HtmlNode* deepest = nullptr;
    size_t deepestDepth = 0;
    list_.boxBands.ForEach(y, static_cast<long long>(y) + 1, [&](size_t index) {
        const ElementBox& box = list_.boxes[index];
        if (!PtInRect(&box.rect, point)) return;
        const size_t depth = Depth(box.element);
        if (depth > deepestDepth) {
            deepest = box.element;
            deepestDepth = depth;
        }
    });
    return deepest;
}

SIZE HtmlDocument::ContentSize() const {
    LONG right = list_.height > 0 ? width_ : 0;
    for (const auto& item : list_.items) right = std::max(right, item.rect.right);
    return SIZE{right, list_.height};
}

}  // namespace html
