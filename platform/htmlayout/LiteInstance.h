// One instance of the windowless kit: a document of the shared engine, the
// host's tag and callback, the pictures the host answered (owned here), and
// the element handles given out for the current document.
#pragma once

#include "platform/html/HtmlDocument.h"
#include "platform/htmlayout/htmlayout.h"

#include <windows.h>

#include <string>
#include <vector>

namespace htmlite {

class LiteInstance {
public:
    LiteInstance();
    ~LiteInstance();
    LiteInstance(const LiteInstance&) = delete;
    LiteInstance& operator=(const LiteInstance&) = delete;

    HTMLITE Handle() { return reinterpret_cast<HTMLITE>(this); }

    void* tag = nullptr;
    HtmlLiteCallback callback = nullptr;
    // Inside one of this instance's notifications, however deeply nested:
    // the document must stay.
    bool InNotification() const { return notifications_ > 0; }

    int Load(const std::string& bytes);
    int Measure(int width, int height);
    int Render(HBITMAP bitmap, int x, int y, int width, int height) const;
    // Null when nothing was laid out at the point.
    const html::HtmlNode* ElementAt(int x, int y) const;
    const html::HtmlNode* Root() const { return document_.Root(); }
    // The root: the document's content; another element: its boxes' extent.
    SIZE ContentSize(const html::HtmlNode* element) const;
    RECT View() const { return {0, 0, viewWidth_, viewHeight_}; }
    int DataReady(const wchar_t* url, const void* data, uint32_t count);

private:
    static constexpr size_t kNoRequest = static_cast<size_t>(-1);
    static constexpr size_t kStyleRequest = static_cast<size_t>(-2);

    uint32_t Notify(const std::wstring& url, uint32_t dataType, size_t picture);
    void AnswerPicture(size_t picture, const void* data, uint32_t count);
    void DropPictures();
    // True when an answer sized something that the layout has not seen.
    bool AskNewPictures();

    html::HtmlDocument document_;
    std::vector<HBITMAP> bitmaps_;  // one per picture of the document, owned
    size_t requestPicture_ = kNoRequest;
    int notifications_ = 0;  // running, one inside another
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    int dpi_ = 96;  // of the document loaded last
    // An answered picture sizes something that the last layout did not see.
    bool layoutDue_ = false;
};

}  // namespace htmlite
