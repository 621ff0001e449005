/*
 * Paints a navigation bar off screen and copies the result in one BitBlt: the background and
 * rules, the icons from the right edge, the back button with its title, and a second text between
 * them. Painting also records the hit rectangles that a button-up checks to pick the index sent to
 * the parent through notifyMessage_. Texts are held either literally or as string-table keys
 * resolved at each paint. The bar deletes its fonts, the dark back image and the icons not marked
 * shared, while the three back-button pieces stay the caller's.
 */
#include "ui/NavBar.h"

#include "core/Messages.h"
#include "core/Options.h"
#include "core/StringTable.h"
#include "ui/BarPainting.h"
#include "ui/ControlDpi.h"
#include "ui/MemoryDC.h"

#include <algorithm>
#include <utility>

namespace {

const COLORREF kBackground = 0xE6D9C0;
const COLORREF kTopRule = 0xF6EDE4;
const COLORREF kDarkRule = 0x7E7A7A;
const COLORREF kPressedText = 0x6B2B00;
const COLORREF kWhite = 0xFFFFFF;
const COLORREF kBlack = 0x000000;

const int32_t kBackHitArea = 1 << 0;
const int32_t kTitle = 1 << 1;
const int32_t kSecondText = 1 << 5;
// The slot of rects_ that holds the title's rectangle. Slots 1 to 3 belong to the icons, each
// enabled by the bit 1 << (icon + 1).
const int32_t kTitleRect = 4;
// However long the second text, the back caption keeps this much of itself.
const int32_t kMinimumCaptionWidth = 60;

// Scales 96-dpi sizes to the bar's dpi: at 144 dpi PxX(4) is 6.
int32_t PxX(int32_t n) { return MulDivRound(n, NavBarDpiX(), 96); }
int32_t PxY(int32_t n) { return MulDivRound(n, NavBarDpiY(), 96); }

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) == 0) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

void DeleteBitmap(HBITMAP& bitmap) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    bitmap = nullptr;
}

}  // namespace

std::wstring CNavBar::Text::Shown() const {
    return isKey ? GetStringTable().GetString(value) : value;
}

CNavBar::~CNavBar() {
    for (int32_t i = 0; i < kIconCount; ++i) {
        if (!iconShared_[i]) DeleteBitmap(icons_[i]);
    }
    DeleteBitmap(darkBack_);
    for (HFONT font : fonts_) {
        if (font != nullptr) DeleteObject(font);
    }
}

void CNavBar::SetTitle(const wchar_t* text) {
    Replace(title_, Text{text != nullptr ? text : L"", false});
}

void CNavBar::SetSubtitle(const wchar_t* text) {
    Replace(subtitle_, Text{text != nullptr ? text : L"", false});
}

void CNavBar::SetTitleKey(const wchar_t* key) {
    Replace(title_, Text{key != nullptr ? key : L"", true});
}

void CNavBar::SetSubtitleKey(const wchar_t* key) {
    Replace(subtitle_, Text{key != nullptr ? key : L"", true});
}

void CNavBar::Replace(Text& shown, Text text) {
    // Setting the same text of the same kind again repaints nothing.
    if (shown.value == text.value && shown.isKey == text.isKey) return;
    shown = std::move(text);
    // A page that only renames the bar (an article opened by a link) would
    // otherwise keep the old texts on the screen.
    if (hwnd != nullptr) InvalidateRect(hwnd, nullptr, FALSE);
}

void CNavBar::SetElements(int32_t flags) {
    elements_ = flags;
    Invalidate(hwnd);
}

void CNavBar::SetImage(int32_t index, HBITMAP picture, bool shared) {
    if (index < 0 || index >= kIconCount) return;
    // A replaced picture of the bar's own would otherwise have no owner.
    if (!iconShared_[index] && icons_[index] != picture) DeleteBitmap(icons_[index]);
    icons_[index] = picture;
    iconShared_[index] = shared;
}

void CNavBar::SetBackImages(HBITMAP left, HBITMAP middle, HBITMAP right) {
    backLeft_ = left;
    backMiddle_ = middle;
    backRight_ = right;
}

void CNavBar::SetDarkBackImage(HBITMAP picture) {
    if (picture != darkBack_) DeleteBitmap(darkBack_);
    darkBack_ = picture;
}

void CNavBar::SetFont(int32_t index, const wchar_t* face, int32_t pointSize) {
    if (index < 0 || index > 1) return;
    if (fonts_[index] != nullptr) DeleteObject(fonts_[index]);
    fonts_[index] = CreateBarFont(face, pointSize, NavBarDpiY());
}

LRESULT CNavBar::OnPaint(HDC dc, PAINTSTRUCT* paint) {
    // The slots are cleared at each paint, so an icon that is no longer drawn cannot be hit.
    for (RECT& rect : rects_) rect = RECT{0, 0, 0, 0};
    CMemoryDC canvas(dc, width, height);
    if (canvas.dc == nullptr) return 0;
    const bool highResolution = GetOptions().highResolution.load() != 0;
    FillSolid(canvas.dc, RECT{0, 0, width, height}, dark ? kBlack : kBackground);
    PaintRules(canvas.dc, highResolution);
    SetBkMode(canvas.dc, TRANSPARENT);
    const int32_t rightLimit = PaintIcons(canvas.dc);
    int32_t secondStart = 0;
    if ((elements_ & kTitle) != 0) {
        // The second text (an article's date) is kept whole: the title
        // gives way to it, ending with an ellipsis sooner.
        const int32_t titleLimit =
            (elements_ & kSecondText) != 0 ? rightLimit - PxX(4) - PxX(4) - SecondTextWidth(canvas.dc) : width;
        secondStart = PaintTitle(canvas.dc, rightLimit, std::clamp(titleLimit, 0, width / 2), highResolution);
    }
    if ((elements_ & kSecondText) != 0) PaintSecondText(canvas.dc, secondStart, rightLimit);
    BitBlt(dc, 0, 0, width, height, canvas.dc, 0, 0, SRCCOPY);
    return 0;
}

void CNavBar::PaintRules(HDC dc, bool highResolution) {
    if (dark) {
        FillSolid(dc, RECT{0, height - PxY(1), width, height}, kDarkRule);
        return;
    }
    const int32_t top = highResolution ? 1 : 0;
    FillSolid(dc, RECT{0, top, width, top + PxY(1)}, kTopRule);
    if (highResolution) {
        // On a high-resolution screen the five bottom rules are one device pixel each and
        // unscaled. Otherwise three scaled rules sit 3, 2 and 1 scaled pixels above the bottom.
        const COLORREF rules[] = {0xDFE0E2, 0xCFCDCB, 0xCFCDCB, 0xBAB3A6, 0xB8A481};
        for (int32_t i = 0; i < 5; ++i) FillSolid(dc, RECT{0, height - 1 - i, width, height - i}, rules[i]);
        return;
    }
    const struct {
        int32_t above;
        COLORREF colour;
    } rules[] = {{3, 0xBCA388}, {2, 0xD3D3D3}, {1, 0xF0F0F0}};
    for (const auto& rule : rules) {
        const int32_t y = height - PxY(rule.above);
        FillSolid(dc, RECT{0, y, width, y + PxY(1)}, rule.colour);
    }
}

int32_t CNavBar::PaintIcons(HDC dc) {
    int32_t x = width - PxX(1);
    // Icons 3 down to 1 are placed from right to left, and icon 0 is never drawn here. The
    // returned x is the left end of the icons, or just inside the right edge when none is drawn.
    for (int32_t icon = 3; icon >= 1; --icon) {
        if ((elements_ & (1 << (icon + 1))) == 0 || icons_[icon] == nullptr) continue;
        const SIZE size = BitmapSize(icons_[icon]);
        DrawTransparent(dc, x - size.cx, (height - size.cy) / 2, icons_[icon], kTransparentKey);
        x = x - PxX(1) - size.cx;
        rects_[icon] = RECT{x, 0, x + size.cx, height};
    }
    return x;
}

int32_t CNavBar::SecondTextWidth(HDC dc) const {
    HGDIOBJ previousFont = fonts_[1] != nullptr ? SelectObject(dc, fonts_[1]) : nullptr;
    const int32_t textWidth = BarTextWidth(dc, subtitle_.Shown());
    if (previousFont != nullptr) SelectObject(dc, previousFont);
    return textWidth;
}

int32_t CNavBar::PaintTitle(HDC dc, int32_t rightLimit, int32_t titleLimit, bool highResolution) {
    HGDIOBJ previousFont = fonts_[0] != nullptr ? SelectObject(dc, fonts_[0]) : nullptr;
    const std::wstring text = title_.Shown();
    RECT measured{0, 0, rightLimit, height};
    DrawTextW(dc, text.c_str(), int(text.size()), &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    const int32_t buttonLeft = !dark && backLeft_ != nullptr ? BitmapSize(backLeft_).cx : 0;
    const int32_t shortestCaption = std::min<int32_t>(measured.right, PxX(kMinimumCaptionWidth));
    // The limit is raised so that the caption keeps up to 60 scaled pixels beyond the button's
    // left piece (less when the whole title is shorter), yet never past half the bar.
    titleLimit = std::min(std::max(titleLimit, buttonLeft + shortestCaption), width / 2);
    int32_t right = std::min<int32_t>(measured.right, titleLimit);
    int32_t start = 0;
    UINT format = DT_VCENTER | DT_END_ELLIPSIS;
    // In dark mode the title is centred over the dark back image and ends at its width. Without
    // that image it keeps the width limited by titleLimit.
    if (dark) {
        // One pixel higher on a high-resolution screen.
        if (darkBack_ != nullptr) {
            DrawTransparent(dc, 0, PxY(3) - (highResolution ? 1 : 0), darkBack_, kTransparentKey);
            right = BitmapSize(darkBack_).cx;
        }
        start = PxX(5);
        format |= DT_CENTER;
    } else if (backLeft_ != nullptr) {
        const int32_t y = PxY(highResolution ? 2 : 1);
        DrawTransparent(dc, 0, y, backLeft_, kTransparentKey);
        start = BitmapSize(backLeft_).cx;
        // Never narrower than the button's ends.
        right = std::max(std::min<int32_t>(right + start, titleLimit), start);
        // The middle piece is stretched from the left piece's end to two pixels past the title,
        // where the right piece is drawn.
        const int32_t buttonEnd = right + PxX(2);
        if (backMiddle_ != nullptr) {
            CMemoryDC middle(dc, backMiddle_);
            if (middle.dc != nullptr && buttonEnd > start) {
                StretchBlt(dc, start, y, buttonEnd - start, middle.height, middle.dc, 0, 0, middle.width,
                           middle.height, SRCCOPY);
            }
        }
        DrawTransparent(dc, buttonEnd, y, backRight_, kTransparentKey);
    }
    SetTextColor(dc, backPressed_ ? kPressedText : kWhite);
    DrawBarText(dc, text, RECT{start, 0, right, height - PxY(3)}, format);
    rects_[kTitleRect] = RECT{start, 0, right, height};
    if (previousFont != nullptr) SelectObject(dc, previousFont);
    // The second text starts four scaled pixels after the title's area.
    return right + PxX(4);
}

void CNavBar::PaintSecondText(HDC dc, int32_t start, int32_t rightLimit) {
    HGDIOBJ previousFont = fonts_[1] != nullptr ? SelectObject(dc, fonts_[1]) : nullptr;
    SetTextColor(dc, dark ? kWhite : kBlack);
    const std::wstring text = subtitle_.Shown();
    RECT rect{start, 0, rightLimit, height - PxY(2)};
    // A text that fits is centred in the room between the title and the icons; a longer one starts
    // four pixels in and ends with an ellipsis.
    if (BarTextWidth(dc, text) <= rect.right - rect.left) {
        DrawBarText(dc, text, rect, DT_CENTER | DT_VCENTER);
    } else {
        rect.left = start + PxX(4);
        DrawBarText(dc, text, rect, DT_VCENTER | DT_END_ELLIPSIS);
    }
    if (previousFont != nullptr) SelectObject(dc, previousFont);
}

LRESULT CNavBar::OnLButtonDown(int32_t x, int32_t y) {
    // A press on the left half shows the pressed look at once through UpdateWindow; a press
    // elsewhere only clears the flag.
    if ((elements_ & kBackHitArea) != 0 && x < width / 2) {
        if (!backPressed_) {
            backPressed_ = true;
            InvalidateRect(hwnd, nullptr, FALSE);
            UpdateWindow(hwnd);
        }
    } else {
        backPressed_ = false;
    }
    return 0;
}

LRESULT CNavBar::OnLButtonUp(int32_t x, int32_t y) {
    backPressed_ = false;
    int32_t index = -1;
    if ((elements_ & kBackHitArea) != 0 && x < width / 2) {
        SendMessageW(parent, WM_USER_ACTIVITY, 0, 0);
        index = NAV_BACK;
    } else {
        const POINT pen{x, y};
        // The first slot whose rectangle holds the point wins, and its slot number is the index
        // sent.
        for (int32_t i = 0; i < kHitRectCount && index < 0; ++i) {
            if (PtInRect(&rects_[i], pen)) index = i;
        }
        if (index < 0) return 0;
        // Paging keeps the sliding banner.
        const bool paging = index == NAV_PREV || index == NAV_NEXT;
        // lParam 1 tells the main page to keep its slide running. The activity is sent before the
        // notification, so it is handled before the index is.
        SendMessageW(parent, WM_USER_ACTIVITY, 0, paging ? 1 : 0);
    }
    SendMessageW(parent, notifyMessage_, 0, index);
    return 0;
}
