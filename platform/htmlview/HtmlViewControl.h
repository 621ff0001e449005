// The viewer behind one "DISPLAYCLASS" window: a frame whose first child is
// the display window, where the document is drawn, scrolled and tapped, and
// where the focus given to the frame goes.
// Both windows find the control through their window extra bytes; the
// user data and the frame's timers belong to whoever hosts the viewer.
#pragma once

#include "platform/html/HtmlDocument.h"
#include "platform/htmlview/htmlview.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class HtmlViewControl {
public:
    HtmlViewControl(HWND frame, int dpi);
    ~HtmlViewControl();
    HtmlViewControl(const HtmlViewControl&) = delete;
    HtmlViewControl& operator=(const HtmlViewControl&) = delete;

    void AttachDisplay(HWND display) { display_ = display; }
    HWND Display() const { return display_; }

    // The viewer's own messages (DTM_*), from either window.
    LRESULT OnViewerMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DisplayMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct PictureSlot {
        HBITMAP bitmap = nullptr;
        bool own = false;
    };

    void Clear();
    void EndOfSource();
    LRESULT SetImage(const HtmlViewImage* image);
    void Relayout();
    // Asks in order for the pictures that the layouts have listed since
    // the last were asked for: a document's first layout lists them all, a
    // later one (another width or zoom) those that an @media rule now
    // names. Answers that come inside a request lay the document out once,
    // after the last. False when a request destroyed the viewer or gave it
    // another document: nothing more is to be done for this one.
    bool AskNewPictures();
    // Lays the document out when a picture's answer has changed it.
    void LayoutIfDue();
    void ReleasePictures();
    void UpdateScrollBar();
    void ScrollTo(int position);
    void OnVScroll(int code);
    void Paint(HDC dc, const RECT& area);
    void OnPenUp(int x, int y);
    int ClientWidth() const;
    int ClientHeight() const;
    void Notify(UINT code, const std::wstring& target, uint32_t cookie);

    HWND frame_;
    HWND display_ = nullptr;
    int dpi_;
    int zoom_ = 0;
    std::wstring source_;
    html::HtmlDocument document_;
    std::vector<PictureSlot> pictures_;  // one per picture of the document
    uint32_t firstCookie_ = 1;  // of pictures_[0]
    int scroll_ = 0;
    bool penDown_ = false;
    POINT penPoint_ = {};
    bool layoutDue_ = false;
    // Cleared when the control goes, so that a loop that sent a
    // notification can tell whether its window survived the answer.
    std::shared_ptr<bool> alive_;
};
