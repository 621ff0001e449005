/*
 * Tests CCustomControl through RecordingControl, a subclass whose overridden handlers record what
 * reaches them, each control made as a child of a TestParentWindow. Messages sent straight to the
 * window show how paint, mouse, erase and other messages are routed and what SendMessage returns.
 * The rest cover the window's lifetime (re-creation, destructor, parent destruction), placement
 * through Move and SetRect, visibility, and the font CreateFont builds.
 */
#include "ui/WindowBase.h"

#include "WindowTestSupport.h"
#include "ui/ScreenMetrics.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Only this message is claimed by RecordingControl::OnMessage; everything else falls through to
// the default procedure.
const UINT kProbeMessage = WM_USER + 1;

// Records what reaches the virtual handlers.
class RecordingControl : public CCustomControl {
public:
    LRESULT OnPaint(HDC dc, PAINTSTRUCT* paint) override {
        ++paints;
        // Set on every paint, so it reflects the last WM_PAINT only.
        paintHadDc = dc != nullptr && paint != nullptr;
        return 0;
    }
    LRESULT OnLButtonDown(int32_t x, int32_t y) override {
        downs.emplace_back(x, y);
        return 0;
    }
    LRESULT OnLButtonUp(int32_t x, int32_t y) override {
        ups.emplace_back(x, y);
        return 0;
    }
    LRESULT OnMouseMove(int32_t x, int32_t y) override {
        moves.emplace_back(x, y);
        return 0;
    }
    // The returned value becomes the WM_ERASEBKGND result, as EraseBackgroundFollowsHandler
    // checks.
    LRESULT OnEraseBkgnd(HDC dc) override { return eraseAnswer; }
    // Returning nonzero claims the message and makes *result the value SendMessage returns (1234
    // here); returning 0 lets the default procedure answer, as WM_SETTEXT does below.
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message != kProbeMessage) return 0;
        lastProbe = wParam;
        *result = 1234;
        return 1;
    }
    void OnCreated() override { ++created; }
    void OnMoved() override { ++moved; }

    int paints = 0;
    bool paintHadDc = false;
    std::vector<std::pair<int32_t, int32_t>> downs, ups, moves;
    LRESULT eraseAnswer = 1;
    WPARAM lastProbe = 0;
    int created = 0;
    int moved = 0;
};

class CustomControlTest : public ::testing::Test {
protected:
    HINSTANCE instance = GetModuleHandleW(nullptr);
    TestParentWindow parent;
};

TEST_F(CustomControlTest, CreateSetsUpWindowObjectAndVisibility) {
    RecordingControl control;
    // Before Create the size is already 100 by 100, and the created window's client area takes
    // that size.
    EXPECT_EQ(control.GetWidth(), 100);
    EXPECT_EQ(control.GetHeight(), 100);
    // A null caption gives the window the class name as its text, and the id 305 becomes its child
    // id.
    HWND window = control.Create(nullptr, parent.Get(), instance, 305, WS_CHILD | WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(control.GetHwnd(), window);
    EXPECT_EQ(control.created, 1);
    EXPECT_EQ(control.IsVisible(), 1);
    EXPECT_EQ(GetDlgItem(parent.Get(), 305), window);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    EXPECT_STREQ(className, L"lumCustomControl");
    wchar_t caption[64] = {};
    GetWindowTextW(window, caption, 64);
    EXPECT_STREQ(caption, L"lumCustomControl");
    RECT rect;
    GetClientRect(window, &rect);
    EXPECT_EQ(rect.right, 100);
    EXPECT_EQ(rect.bottom, 100);
}

TEST_F(CustomControlTest, PaintReachesOnPaint) {
    RecordingControl control;
    HWND window = control.Create(L"c", parent.Get(), instance, 1, WS_CHILD | WS_VISIBLE);
    // Reset so that only the paint caused by the invalidation below is counted.
    control.paints = 0;
    InvalidateRect(window, nullptr, FALSE);
    // UpdateWindow sends WM_PAINT at once, so no message loop is needed before checking.
    UpdateWindow(window);
    EXPECT_GE(control.paints, 1);
    EXPECT_TRUE(control.paintHadDc);
}

TEST_F(CustomControlTest, MouseCoordinatesArriveAsUnsigned16Bit) {
    RecordingControl control;
    HWND window = control.Create(L"c", parent.Get(), instance, 1, WS_CHILD | WS_VISIBLE);
    // A captured pointer left of and above the control.
    const LPARAM negative = MAKELPARAM(static_cast<WORD>(-5), static_cast<WORD>(-1));
    // The handler's 0 is what SendMessage returns.
    EXPECT_EQ(SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, negative), 0);
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 20));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(65535, 32768));
    ASSERT_EQ(control.downs.size(), 1u);
    // Coordinates are not sign-extended: -5 arrives as 65531 and -1 as 65535, so a handler given a
    // captured pointer outside the control sees large positive values.
    EXPECT_EQ(control.downs[0], std::make_pair(65531, 65535));
    ASSERT_EQ(control.moves.size(), 1u);
    EXPECT_EQ(control.moves[0], std::make_pair(10, 20));
    ASSERT_EQ(control.ups.size(), 1u);
    // 32768 stays 32768 rather than becoming -32768.
    EXPECT_EQ(control.ups[0], std::make_pair(65535, 32768));
}

TEST_F(CustomControlTest, OtherMessagesGoThroughOnMessage) {
    RecordingControl control;
    HWND window = control.Create(L"c", parent.Get(), instance, 1, WS_CHILD);
    EXPECT_EQ(SendMessageW(window, kProbeMessage, 77, 0), 1234);
    EXPECT_EQ(control.lastProbe, 77u);
    // Unhandled messages get the default procedure's answer.
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"changed"));
    wchar_t caption[16] = {};
    GetWindowTextW(window, caption, 16);
    EXPECT_STREQ(caption, L"changed");
}

TEST_F(CustomControlTest, EraseBackgroundFollowsHandler) {
    RecordingControl control;
    HWND window = control.Create(L"c", parent.Get(), instance, 1, WS_CHILD | WS_VISIBLE);
    HDC dc = GetDC(window);
    control.eraseAnswer = 1;
    EXPECT_EQ(SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    ReleaseDC(window, dc);
}

TEST_F(CustomControlTest, CreateTwiceDestroysFirstWindow) {
    RecordingControl control;
    HWND first = control.Create(L"c", parent.Get(), instance, 1, WS_CHILD);
    // Re-creating on the same object destroys the first window and takes the new id.
    HWND second = control.Create(L"c", parent.Get(), instance, 2, WS_CHILD);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindow(second));
    EXPECT_EQ(control.GetControlId(), 2);
}

TEST_F(CustomControlTest, DestructorDestroysWindow) {
    HWND window;
    {
        RecordingControl control;
        window = control.Create(L"c", parent.Get(), instance, 1, WS_CHILD);
        ASSERT_TRUE(IsWindow(window));
    }
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(CustomControlTest, ParentDestructionDetachesObject) {
    RecordingControl control;
    HWND window = control.Create(L"c", parent.Get(), instance, 1, WS_CHILD);
    // The child window goes with its parent and the object clears its handle, so its destructor
    // finds no window.
    parent.Destroy();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(control.GetHwnd(), nullptr);
    // The destructor at scope end must not touch the gone window.
}

TEST_F(CustomControlTest, MoveStoresSizeAndNotifies) {
    RecordingControl control;
    HWND window = control.Create(L"c", parent.Get(), instance, 1, WS_CHILD);
    // Move takes left, top, right and bottom: (10, 20) to (110, 70) gives 100 by 50, and OnMoved
    // runs once.
    control.Move(10, 20, 110, 70);
    EXPECT_EQ(control.GetWidth(), 100);
    EXPECT_EQ(control.GetHeight(), 50);
    EXPECT_EQ(control.moved, 1);
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, parent.Get(), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right, 110);
    EXPECT_EQ(rect.bottom, 70);
}

TEST_F(CustomControlTest, ShowHideTrackVisibility) {
    RecordingControl control;
    // With no window yet Show does nothing and the control still reports hidden.
    control.Show();  // no window yet: nothing changes
    EXPECT_EQ(control.IsVisible(), 0);
    HWND window = control.Create(L"c", parent.Get(), instance, 1, WS_CHILD);
    EXPECT_EQ(control.IsVisible(), 0);
    control.SetVisible(1);
    EXPECT_EQ(control.IsVisible(), 1);
    EXPECT_TRUE(IsWindowVisible(window));
    control.SetVisible(0);
    EXPECT_EQ(control.IsVisible(), 0);
    EXPECT_FALSE(IsWindowVisible(window));
    // Shown or hidden past the object (a page's ShowChildren walks the
    // windows by id): the object says what the window is.
    ShowWindow(window, SW_SHOWNORMAL);
    // IsVisible reads the window's own state rather than a flag kept by SetVisible.
    EXPECT_EQ(control.IsVisible(), 1);
    ShowWindow(window, SW_HIDE);
    EXPECT_EQ(control.IsVisible(), 0);
}

TEST_F(CustomControlTest, SetRectPositionsWindow) {
    RecordingControl control;
    HWND window = control.Create(L"c", parent.Get(), instance, 1, WS_CHILD);
    RECT target = {5, 6, 45, 26};
    // The RECT holds edges, not a size: {5, 6, 45, 26} gives 40 by 20.
    control.SetRect(target);
    EXPECT_EQ(control.GetWidth(), 40);
    EXPECT_EQ(control.GetHeight(), 20);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 40);
    EXPECT_EQ(client.bottom, 20);
}

TEST_F(CustomControlTest, CreateFontScalesPointSizeAndUsesCyrillicCharset) {
    RecordingControl control;
    HFONT font = control.CreateFont(L"Tahoma", 10);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(control.GetFont(), font);
    LOGFONTW logFont{};
    ASSERT_EQ(GetObjectW(font, sizeof(logFont), &logFont), static_cast<int>(sizeof(logFont)));
    // A negative height asks for character height in pixels, scaled from points at 96 DPI: 10
    // gives -10 at 96 DPI and -20 at 192.
    EXPECT_EQ(logFont.lfHeight, -MulDivRound(10, ScreenDpiY(), 96));
    EXPECT_EQ(logFont.lfCharSet, RUSSIAN_CHARSET);
    EXPECT_EQ(logFont.lfQuality, CLEARTYPE_QUALITY);
    EXPECT_STREQ(logFont.lfFaceName, L"Tahoma");
}

}  // namespace
