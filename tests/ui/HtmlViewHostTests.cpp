// The viewer host over htmlview.dll: keys, drags, the drawn strip, the
// banner tap at an article's end, and the viewer left to itself when the
// program has no active view.
#include "ui/HtmlViewHost.h"

#include "RecordingPage.h"
#include "core/Messages.h"
#include "platform/htmlview/htmlview.h"
#include "service/Application.h"
#include "ui/ScreenMetrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One message that reached the parent's window procedure through SendMessage, kept so that
// activity notices can be counted.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Points at the living fixture's list and is null between fixtures, so messages arriving then are
// dropped.
std::vector<Seen>* g_sent = nullptr;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only WM_USER_ACTIVITY is recorded here; the messages posted to the parent are read from its
    // queue by Posted.
    if (g_sent && message == WM_USER_ACTIVITY) g_sent->push_back({message, wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

class HtmlViewHostTest : public testing::Test {
protected:
    // The recording page is made the application's active view, since the host passes keys and
    // taps on only while a view is active.
    HtmlViewHostTest() : page_(nullptr, 3) {
        g_sent = &sent_;
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HtmlViewHostTestParent";
        RegisterClassW(&wc);
        parent_ = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 600, 800, nullptr, nullptr,
                                  wc.hInstance, nullptr);
        application_ = GetApplication();
        // Null once the application has been shut down; SetUp then fails the test instead of
        // letting it crash.
        if (application_) application_->activeView = &page_;
    }
    void SetUp() override { ASSERT_NE(application_, nullptr) << "the application was shut down in this process"; }
    ~HtmlViewHostTest() override {
        // The host is destroyed before its parent, and activeView is cleared, so the next fixture
        // starts without this one's page.
        host_.Destroy();
        if (application_) application_->activeView = nullptr;
        DestroyWindow(parent_);
        g_sent = nullptr;
    }

    // Creates the host with control id 903 under the 600 × 800 parent, 300 pixels wide;
    // bannerViewer picks the viewer kind, which decides how keys are handled.
    void Make(int32_t bannerViewer, int height = 400) {
        host_.Create(parent_, bannerViewer, 903, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
        ASSERT_NE(host_.GetHwnd(), nullptr);
        ASSERT_NE(host_.GetDisplayWindow(), nullptr);
        host_.SetRect({0, 0, 300, height});
        host_.Resize();
    }
    // A document of the height in CSS pixels at the screen's density.
    void Document(int cssHeight) {
        // With margin 0 the layout height is just the div's height scaled to the screen.
        host_.SetHtml((L"<body style=\"margin:0\"><div style=\"height:" + std::to_wstring(cssHeight) +
                       L"px\"></div>").c_str(),
                      1);
        // Lets the viewer's timers run so that the document is laid out before the test reads it.
        Pump();
    }
    void Pump() {
        MSG msg;
        // Twenty rounds, each a 2 ms sleep followed by dispatching every WM_TIMER queued for the
        // host.
        for (int i = 0; i < 20; ++i) {
            Sleep(2);
            while (PeekMessageW(&msg, host_.GetHwnd(), WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&msg);
        }
    }
    // Drains WM_USER through WM_USER + 300 posted to the parent, in posting order, so each check
    // starts from an empty queue.
    std::vector<MSG> Posted() {
        std::vector<MSG> posted;
        MSG msg;
        while (PeekMessageW(&msg, parent_, WM_USER, WM_USER + 300, PM_REMOVE)) posted.push_back(msg);
        return posted;
    }
    int Scroll() {
        SCROLLINFO info = {};
        info.cbSize = sizeof(info);
        info.fMask = SIF_POS;
        GetScrollInfo(host_.GetDisplayWindow(), SB_VERT, &info);
        return info.nPos;
    }
    // The laid-out document height in pixels, as the viewer answers it.
    int Layout() { return static_cast<int>(SendMessageW(host_.GetHwnd(), DTM_LAYOUTHEIGHT, 0, 0)); }
    HWND Display() { return host_.GetDisplayWindow(); }

    CRecordingPage page_;
    CApplication* application_ = nullptr;
    HWND parent_ = nullptr;
    CHtmlViewHost host_;
    std::vector<Seen> sent_;
};

TEST_F(HtmlViewHostTest, KeysReachTheParentAsTheViewerKindWants) {
    // With viewer kind 0, arrows navigate, Back and Escape go back with an activity notice, and
    // digits become hotkeys; with kind 1 nothing is posted, and Back sends a notice only while the
    // host is shown.
    struct Case {
        int32_t bannerViewer;
        bool shown;       // the host shown (the banner viewer's Back depends on it)
        WPARAM key;
        UINT posted;      // 0: nothing posted
        LPARAM lParam;    // of WM_NAVIGATE; the key for WM_HOTKEY_DIGIT
        size_t activity;  // WM_USER_ACTIVITY sent
    } cases[] = {
        {0, true, VK_LEFT, WM_NAVIGATE, NAV_PREV, 0},   {0, true, VK_RIGHT, WM_NAVIGATE, NAV_NEXT, 0},
        {0, true, VK_BACK, WM_NAVIGATE, NAV_BACK, 1},   {0, false, VK_ESCAPE, WM_NAVIGATE, NAV_BACK, 1},
        {0, true, '2', WM_HOTKEY_DIGIT, '2', 0},        {1, true, VK_LEFT, 0, 0, 0},
        {1, true, VK_RIGHT, 0, 0, 0},                   {1, true, '1', 0, 0, 0},
        {1, true, VK_BACK, 0, 0, 1},                    {1, false, VK_BACK, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bannerViewer) + " key " + std::to_string(c.key));
        Make(c.bannerViewer);
        // Created visible, as the page makes its viewers.
        if (c.shown) {
            host_.Show();
        } else {
            host_.Hide();
        }
        // Showing or hiding may post messages of its own; they are dropped so that only the key's
        // effect is checked.
        Posted();
        sent_.clear();
        SendMessageW(Display(), WM_KEYUP, c.key, 0);
        std::vector<MSG> posted = Posted();
        if (c.posted == 0) {
            EXPECT_TRUE(posted.empty());
        } else {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].message, c.posted);
            // WM_HOTKEY_DIGIT carries the key in wParam, while WM_NAVIGATE carries the action in
            // lParam.
            EXPECT_EQ(c.posted == WM_HOTKEY_DIGIT ? static_cast<LPARAM>(posted[0].wParam) : posted[0].lParam,
                      c.lParam);
        }
        EXPECT_EQ(sent_.size(), c.activity);
        // Each case gets a fresh host, so one viewer kind does not carry over into the next case.
        host_.Destroy();
    }
}

TEST_F(HtmlViewHostTest, DraggingScrollsOnlyWithTheButtonAndWithSignedPositions) {
    Make(0);
    Document(3000);
    ASSERT_EQ(Scroll(), 0);
    // Press at y = 300, then move to 290: the pen going up by 10 scrolls the view down by 10.
    SendMessageW(Display(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 300));
    SendMessageW(Display(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 290));
    EXPECT_EQ(Scroll(), 10);  // up by 10 pixels: the document down by 10
    SendMessageW(Display(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 100));
    EXPECT_EQ(Scroll(), 10);  // no button, no drag
    // The y of -20 is packed into 16 bits; read back signed, the move from 290 is another 310,
    // which takes the scroll from 10 to 320.
    SendMessageW(Display(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, static_cast<WORD>(-20)));
    EXPECT_EQ(Scroll(), 10 + 290 + 20);  // above the window: a negative y
    // A new press at -5 restarts the drag there; moving to 5 goes down 10, which brings the scroll
    // back to 310.
    SendMessageW(Display(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, static_cast<WORD>(-5)));
    SendMessageW(Display(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 5));
    EXPECT_EQ(Scroll(), 10 + 290 + 20 - 10);
}

TEST_F(HtmlViewHostTest, TheStripFollowsLongDocumentsAndLeavesWithShortOnes) {
    Make(0);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    Document(3000);
    const int W = host_.GetWidth();
    // The thumb is 2 pixels at 96 dpi from the right edge, scaled and rounded: at 192 dpi (2·192 +
    // 48) / 96 = 4.
    const int thumbX = W - (2 * ScreenDpiX() + 48) / 96;
    const int margin = (2 * ScreenDpiY() + 48) / 96;
    ASSERT_NE(GetWindowRgn(Display(), region), ERROR);
    // The window region cuts out the thumb, so at the top the thumb's spot is outside the region
    // while content at x = 10 stays inside.
    EXPECT_FALSE(PtInRegion(region, thumbX, margin + 1));  // the thumb at the top
    EXPECT_TRUE(PtInRegion(region, 10, margin + 1));
    // VK_END scrolls to the end, and the thumb moves down with it.
    SendMessageW(Display(), WM_KEYDOWN, VK_END, 0);
    ASSERT_NE(GetWindowRgn(Display(), region), ERROR);
    EXPECT_TRUE(PtInRegion(region, thumbX, margin + 1));
    EXPECT_FALSE(PtInRegion(region, thumbX, host_.GetHeight() - margin - 1));  // at the bottom now
    Document(100);
    // A document shorter than the window needs no strip, so the window's region is removed and
    // GetWindowRgn reports ERROR.
    EXPECT_EQ(GetWindowRgn(Display(), region), ERROR);  // no stale thumb
    DeleteObject(region);
}

TEST_F(HtmlViewHostTest, BannerTapsCountOnlyOnTheBandAtTheDocumentEnd) {
    // The banner band's height is 77 pixels at 96 dpi, scaled and rounded: at 192 dpi (77·192 +
    // 48) / 96 = 154.
    const int B = (77 * ScreenDpiY() + 48) / 96;
    const int H = 400;
    struct Case {
        int scroll;    // -1: the end of the document at the bottom
        int y;
        bool counts;
        int bandY;
    } cases[] = {
        {-1, H - 10, true, B - 10},
        {-1, 10, false, 0},
        {0, H - 10, false, 0},  // the banner is further down, off the screen
    };
    for (const auto& c : cases) {
        Make(0, H);
        std::vector<std::pair<int, int>> clicks;
        host_.SetBannerClickHook([&](int32_t x, int32_t y) { clicks.emplace_back(x, y); });
        Document(3000);
        if (c.scroll < 0) SendMessageW(Display(), WM_KEYDOWN, VK_END, 0);
        // At the end of the document the scroll position is the layout height minus the window's
        // 400 pixels.
        ASSERT_EQ(c.scroll < 0 ? Layout() - H : 0, Scroll());
        SendMessageW(Display(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(33, c.y));
        SendMessageW(Display(), WM_LBUTTONUP, 0, MAKELPARAM(33, c.y));
        if (c.counts) {
            ASSERT_EQ(clicks.size(), 1u);
            EXPECT_EQ(clicks[0], std::make_pair(33, c.bandY));
        } else {
            EXPECT_TRUE(clicks.empty());
        }
        host_.Destroy();
    }
}

TEST_F(HtmlViewHostTest, EmptyFinalTextClearsAndStartsAtTheTop) {
    Make(0);
    Document(3000);
    SendMessageW(Display(), WM_KEYDOWN, VK_END, 0);
    EXPECT_GT(Scroll(), 0);
    // An empty final text clears the document instead of keeping the old one.
    host_.SetHtml(L"", 1);
    Pump();
    EXPECT_EQ(Layout(), 0);
    EXPECT_EQ(Scroll(), 0);
}

TEST_F(HtmlViewHostTest, WithoutAnActiveViewTheViewerStillPaints) {
    ShowWindow(parent_, SW_SHOWNOACTIVATE);  // hidden windows get no paint at all
    Make(0);
    Document(3000);
    // With no active view the viewer keeps painting; the host only stops passing keys on.
    application_->activeView = nullptr;
    InvalidateRect(Display(), nullptr, FALSE);
    UpdateWindow(Display());
    RECT pending;
    // GetUpdateRect answering false means no invalid region was left behind.
    EXPECT_FALSE(GetUpdateRect(Display(), &pending, FALSE));  // painted, not left to come back
    // Clears what earlier steps posted, so only the key's effect is checked.
    std::vector<MSG> posted = Posted();
    SendMessageW(Display(), WM_KEYUP, VK_LEFT, 0);
    EXPECT_TRUE(Posted().empty());  // and the host stays out of it
}

}  // namespace
