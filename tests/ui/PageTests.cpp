/*
 * Checks the shared behaviour of CPage through a subclass whose page hooks do nothing. It covers
 * the child-id numbering, the default view id and the default user-message result. It also checks
 * that ShowChildren and HideChildren change the visibility of only the sibling controls in the
 * page's id range, leaving out any offsets passed as exceptions.
 */
#include "ui/Page.h"

#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Every hook is overridden with an empty body so that CPage can be instantiated; only the base
// class's own behaviour is under test.
class TestPage : public CPage {
public:
    using CPage::CPage;
    void Create() override {}
    void Activate() override {}
    void Deactivate(int32_t) override {}
    void OnCommand(HWND, WPARAM, LPARAM) override {}
    LRESULT OnNotify(HWND, WPARAM, LPARAM) override { return 0; }
};

bool HasVisibleStyle(HWND window) {
    return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

TEST(Page, ChildIdAndDefaults) {
    TestPage page(nullptr, 3);
    // For view 3, index 2 gives 302; the visibility test below is written in these ids.
    EXPECT_EQ(page.ChildId(2), 302);
    EXPECT_EQ(page.GetViewId(), 3);
    EXPECT_EQ(page.OnUserMessage(nullptr, WM_USER + 90, 0, 0), 0);
}

TEST(Page, ShowAndHideChildrenTouchOnlyTheInnerRange) {
    TestParentWindow parent;
    std::vector<HWND> children;
    // Creates 26 hidden STATIC children with ids 295 to 320, so that controls exist both below and
    // above the page's range and can be checked for staying untouched.
    for (int id = 295; id <= 320; ++id) {
        children.push_back(CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 1, 1, parent.Get(),
                                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                           GetModuleHandleW(nullptr), nullptr));
        ASSERT_NE(children.back(), nullptr);
    }
    TestPage page(parent.Get(), 3);
    // Only ids 302 to 316 are expected to become visible; 295 to 301 and 317 to 320 keep their
    // hidden style.
    page.ShowChildren(0, 17);
    for (int id = 295; id <= 320; ++id) {
        EXPECT_EQ(HasVisibleStyle(children[id - 295]), id >= 302 && id <= 316) << id;
    }
    // Every child is shown first, so that HideChildren's effect appears as a change back to
    // hidden.
    for (HWND child : children) ShowWindow(child, SW_SHOWNORMAL);
    page.HideChildren(0, 17);
    for (int id = 295; id <= 320; ++id) {
        EXPECT_EQ(HasVisibleStyle(children[id - 295]), !(id >= 302 && id <= 316)) << id;
    }
    for (HWND child : children) ShowWindow(child, SW_HIDE);
    // The list names offsets to skip. With 11, 15 and 16 the expected visible set is 302 to 314
    // without 311, since 311, 315 and 316 are ChildId(11), ChildId(15) and ChildId(16).
    page.ShowChildren(0, 17, {11, 15, 16});
    for (int id = 295; id <= 320; ++id) {
        EXPECT_EQ(HasVisibleStyle(children[id - 295]), id >= 302 && id <= 314 && id != 311) << id;
    }
}

}  // namespace
