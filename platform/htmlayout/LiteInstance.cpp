#include "platform/htmlayout/LiteInstance.h"

#include "platform/htmlayout/LiteHandles.h"
#include "platform/support/DeviceSettings.h"
#include "platform/support/Picture.h"

#include <algorithm>
#include <utility>

namespace htmlite {

namespace {

// One byte is one character in code page 1251: no more are converted than
// the document reads, so that a longer page is cut.
std::wstring FromCodePage1251(const std::string& bytes) {
    if (bytes.empty()) return std::wstring();
    const int count = static_cast<int>(std::min(bytes.size(), html::kKeptSourceCharacters));
    const int length = MultiByteToWideChar(1251, 0, bytes.data(), count, nullptr, 0);
    std::wstring text(static_cast<size_t>(std::max(length, 0)), L'\0');
    if (length > 0) {
        MultiByteToWideChar(1251, 0, bytes.data(), count, &text[0], length);
    }
    return text;
}

}  // namespace

LiteInstance::LiteInstance() {
    document_.Load(std::wstring(), dpi_);
}

LiteInstance::~LiteInstance() {
    ForgetElements(this);
    DropPictures();
}

void LiteInstance::DropPictures() {
    for (HBITMAP bitmap : bitmaps_) {
        if (bitmap != nullptr) DeleteObject(bitmap);
    }
    bitmaps_.clear();
}

int LiteInstance::Load(const std::string& bytes) {
    ForgetElements(this);
    DropPictures();
    viewWidth_ = viewHeight_ = 0;
    // A CSS pixel is dpi / 96 screen pixels, as in the page viewer, so a
    // banner covers the same share of every screen.
    dpi_ = standin::ScreenDpi();
    if (dpi_ <= 0) dpi_ = 96;
    // The last measured view is the load's guess: banners are shown in one
    // view, so one written wide-first asks only for the picture its @media
    // rules name for that view; the first measure in another view asks for
    // what that view adds.
    document_.Load(FromCodePage1251(bytes), dpi_);
    // Copies: a host may answer a later picture while these are asked.
    const std::vector<std::wstring> sheets = document_.StyleSheetLinks();
    for (const std::wstring& sheet : sheets) Notify(sheet, HTMLITE_DATA_STYLE, kStyleRequest);
    AskNewPictures();
    return HTMLITE_OK;
}

// The pictures listed since the last were asked for. The first layout may
// list more than the load did: the load knows no view, and a picture named
// only in an @media rule comes with the view that makes the rule hold.
bool LiteInstance::AskNewPictures() {
    while (bitmaps_.size() < document_.Pictures().size()) {
        const size_t picture = bitmaps_.size();
        bitmaps_.push_back(nullptr);
        const std::wstring source = document_.Pictures()[picture].source;
        Notify(source, HTMLITE_DATA_IMAGE, picture);
    }
    return std::exchange(layoutDue_, false);
}

uint32_t LiteInstance::Notify(const std::wstring& url, uint32_t dataType, size_t picture) {
    if (callback == nullptr) return 0;
    LoadDataNotification record{};
    record.header.reserved = 0;
    record.header.tag = tag;
    record.header.code = NotifyLoadData;
    record.url = url.c_str();
    record.dataType = dataType;
    // A host may call the kit again inside the notification, and so cause
    // another: the request and the depth of the outer one come back after.
    const size_t outerRequest = std::exchange(requestPicture_, picture);
    ++notifications_;
    const uint32_t answer = callback(Handle(), &record.header);
    --notifications_;
    requestPicture_ = outerRequest;
    return answer;
}

int LiteInstance::Measure(int width, int height) {
    viewWidth_ = std::max(width, 0);
    viewHeight_ = std::max(height, 0);
    // This layout sees every answer so far.
    layoutDue_ = false;
    document_.Layout(viewWidth_, viewHeight_, 0);
    if (AskNewPictures()) document_.Layout(viewWidth_, viewHeight_, 0);
    return HTMLITE_OK;
}

int LiteInstance::Render(HBITMAP bitmap, int x, int y, int width, int height) const {
    BITMAP info{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) != sizeof(info) || width <= 0 ||
        height <= 0) {
        return HTMLITE_FAILED;
    }
    const HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return HTMLITE_FAILED;
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    POINT origin{};
    SetViewportOrgEx(dc, x, y, &origin);
    const RECT clip = {0, 0, width, height};
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    document_.Paint(dc, clip, 0);
    GdiFlush();
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return HTMLITE_OK;
}

const html::HtmlNode* LiteInstance::ElementAt(int x, int y) const {
    return document_.ElementAt(x, y);
}

SIZE LiteInstance::ContentSize(const html::HtmlNode* element) const {
    if (element == document_.Root()) return document_.ContentSize();
    RECT extent{};
    for (const auto& box : document_.Display().boxes) {
        if (box.element == element) UnionRect(&extent, &extent, &box.rect);
    }
    return SIZE{extent.right - extent.left, extent.bottom - extent.top};
}

int LiteInstance::DataReady(const wchar_t* url, const void* data, uint32_t count) {
    if (url == nullptr) {
        if (requestPicture_ == kStyleRequest) return HTMLITE_OK;  // style sheets are never applied
        if (requestPicture_ == kNoRequest) return HTMLITE_FAILED;
        AnswerPicture(requestPicture_, data, count);
        return HTMLITE_OK;
    }
    const int picture = document_.FindPicture(url);
    if (picture < 0 || static_cast<size_t>(picture) >= bitmaps_.size()) return HTMLITE_FAILED;
    AnswerPicture(picture, data, count);
    // An answer after the measure that sizes something: the next render
    // must show the page as it now stands. Inside a request, the measure
    // that asked lays out once after its last one.
    if (!InNotification() && viewWidth_ > 0 && std::exchange(layoutDue_, false)) {
        document_.Layout(viewWidth_, viewHeight_, 0);
    }
    return HTMLITE_OK;
}

void LiteInstance::AnswerPicture(size_t picture, const void* data, uint32_t count) {
    standin::Picture decoded;
    HBITMAP bitmap = nullptr;
    if (data != nullptr && count > 0 && SUCCEEDED(standin::DecodePictureBytes(data, count, decoded))) {
        bitmap = standin::PictureToDibOnWhite(decoded);
    }
    if (bitmap == nullptr) return;  // no data: the picture stays as the document had it
    if (bitmaps_[picture] != nullptr) DeleteObject(bitmaps_[picture]);
    bitmaps_[picture] = bitmap;
    // A picture's own size counts in CSS pixels too.
    if (document_.SetPicture(picture, bitmap, static_cast<int>(int64_t(decoded.width) * dpi_ / 96),
                             static_cast<int>(int64_t(decoded.height) * dpi_ / 96))) {
        layoutDue_ = true;
    }
}

}  // namespace htmlite
