/*
 * Tests CStdEdit's key handling and text limits, and CStdListView's column width and styles,
 * inside real test windows. EditInPanel places the edit in a static panel inside a top-level
 * window, so a test can tell whether a message went to the panel or to the top window. TakePosted
 * drains the queue to count what the controls posted. Left at the start of the text and Right at
 * its end post section-switch messages to the top window, while Enter posts a command to the
 * panel.
 */
#include "WindowTestSupport.h"

#include "core/Messages.h"
#include "ui/StdEdit.h"
#include "ui/StdListView.h"

#include <gtest/gtest.h>

namespace {

// The edit box inside a panel inside the main window, as on the main page.
struct EditInPanel {
    EditInPanel() {
        // The panel sits between the edit and the top window, so the Enter test can check which of
        // the two receives the command.
        panel = CreateWindowExW(0, L"static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 200, top.Get(), nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        edit.Create(panel, 1, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL);
        edit.SetRect(RECT{0, 0, 300, 30});
    }
    DWORD Caret() const {
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(edit.GetHwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // Returns a position only for an empty selection; otherwise it returns 0xFFFFFFFF, which
        // no expected caret value equals.
        return start == end ? start : 0xFFFFFFFF;
    }

    TestParentWindow top;
    HWND panel = nullptr;
    CStdEdit edit;
};

// Removes the messages of that number posted to the window; how many there were.
int TakePosted(HWND window, UINT message, WPARAM wParam) {
    MSG posted;
    int count = 0;
    // Filtering on one message number with PM_REMOVE drains every message of that number. Ones
    // with another wParam or a nonzero lParam are removed too but not counted.
    while (PeekMessageW(&posted, window, message, message, PM_REMOVE)) {
        if (posted.wParam == wParam && posted.lParam == 0) ++count;
    }
    return count;
}

TEST(StdEdit, KeysSwitchSectionsOnlyFromTheEndsOfTheText) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM key;
        int32_t selStart, selEnd;
        LRESULT answer;
        int previous, next;
        DWORD caretAfter;  // 0xFFFFFFFF: not checked
    };
    // For example, "Right at the end" has its caret at 3, the length of "abc". It must answer 1,
    // post one WM_PREV_SECTION and no WM_NEXT_SECTION, and leave the caret at 3.
    const Case cases[] = {
        {"Left at 0", WM_KEYDOWN, VK_LEFT, 0, 0, 1, 1, 0, 0},
        {"Left elsewhere", WM_KEYDOWN, VK_LEFT, 2, 2, 0, 0, 0, 1},
        {"Right at the end", WM_KEYDOWN, VK_RIGHT, 3, 3, 1, 0, 1, 3},
        {"Right elsewhere", WM_KEYDOWN, VK_RIGHT, 1, 1, 0, 0, 0, 2},
        {"Right with a selection to the end", WM_KEYDOWN, VK_RIGHT, 1, 3, 0, 0, 0, 0xFFFFFFFE},
        {"Down key-up swallowed", WM_KEYUP, VK_DOWN, 1, 1, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets fresh windows, so no posted message or selection carries over into the
        // next case.
        EditInPanel box;
        box.edit.SetText(L"abc");
        box.edit.SetSel(c.selStart, c.selEnd);
        const LRESULT answer = SendMessageW(box.edit.GetHwnd(), c.message, c.key, 0);
        // An expected answer of 0 means the return value is not checked.
        if (c.answer != 0) {
            EXPECT_EQ(answer, c.answer);
        }
        // The section messages are looked for on the top window, not on the panel.
        EXPECT_EQ(TakePosted(box.top.Get(), WM_PREV_SECTION, 0), c.previous);
        EXPECT_EQ(TakePosted(box.top.Get(), WM_NEXT_SECTION, 0), c.next);
        if (c.caretAfter == 0xFFFFFFFE) {
            // The edit control itself moved the caret: the selection is gone.
            EXPECT_NE(box.Caret(), 0xFFFFFFFFu);
        } else {
            EXPECT_EQ(box.Caret(), c.caretAfter);
        }
    }
}

TEST(StdEdit, EnterPostsTheGoCommandToThePanel) {
    EditInPanel box;
    box.edit.SetText(L"abc");
    EXPECT_EQ(SendMessageW(box.edit.GetHwnd(), WM_KEYDOWN, VK_RETURN, 0), 1);
    EXPECT_EQ(TakePosted(box.panel, WM_COMMAND, 2), 1);
    // The command reaches only the edit's direct parent: a wParam of 2 on the panel and nothing on
    // the top window.
    EXPECT_EQ(TakePosted(box.top.Get(), WM_COMMAND, 2), 0);
}

TEST(StdEdit, TheTextReadsBackWholeBeyondAnyLimit) {
    EditInPanel box;
    box.edit.LimitText(200);
    // 300 characters against a limit of 200; GetText must still return all 300.
    const std::wstring longText(300, L'\x0439');  // a text set by the program ignores the limit
    box.edit.SetText(longText.c_str());
    EXPECT_EQ(box.edit.GetText(), longText);
    box.edit.SetText(L"");
    EXPECT_EQ(box.edit.GetText(), L"");
}

TEST(StdEdit, SetSelMinusOnePutsTheCaretAfterTheText) {
    EditInPanel box;
    box.edit.SetText(L"abc");
    box.edit.SetSel(0, 0);
    box.edit.SetSel(-1, -1);
    EXPECT_EQ(box.Caret(), 3u);
    box.edit.LimitText(2);
    // LimitText takes effect even though the current text is already longer than the new limit.
    EXPECT_EQ(SendMessageW(box.edit.GetHwnd(), EM_GETLIMITTEXT, 0, 0), 2);
}

TEST(StdListView, ColumnWidthFollowsOnlyAVisibleList) {
    TestParentWindow top;
    CStdListView list;
    // Created without WS_VISIBLE, so the first SetColumnWidth below must leave the width
    // unchanged.
    list.Create(top.Get(), 4, 1, WS_CHILD);
    ASSERT_NE(list.GetHwnd(), nullptr);
    list.SetRect(RECT{0, 0, 200, 300});
    const LRESULT before = SendMessageW(list.GetHwnd(), LVM_GETCOLUMNWIDTH, 0, 0);
    list.SetColumnWidth(0);
    EXPECT_EQ(SendMessageW(list.GetHwnd(), LVM_GETCOLUMNWIDTH, 0, 0), before);
    ShowWindow(list.GetHwnd(), SW_SHOW);
    list.SetColumnWidth(0);
    RECT client{};
    GetClientRect(list.GetHwnd(), &client);
    EXPECT_EQ(SendMessageW(list.GetHwnd(), LVM_GETCOLUMNWIDTH, 0, 0), client.right);
    list.SetColumnWidth(1);
    // With argument 1, the width is the client width minus the system's vertical scroll bar width.
    EXPECT_EQ(SendMessageW(list.GetHwnd(), LVM_GETCOLUMNWIDTH, 0, 0), client.right - GetSystemMetrics(SM_CXVSCROLL));
    // A shown list in a hidden parent (a panel filled before it shows).
    ShowWindow(top.Get(), SW_HIDE);
    // The list keeps its own visible style while its parent is hidden, and the width still follows
    // the client width.
    list.SetColumnWidth(0);
    EXPECT_EQ(SendMessageW(list.GetHwnd(), LVM_GETCOLUMNWIDTH, 0, 0), client.right);
    const LONG_PTR style = GetWindowLongPtrW(list.GetHwnd(), GWL_STYLE);
    // Create must set the report, no-header, single-selection and owner-draw-fixed styles.
    EXPECT_EQ(style & (LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_OWNERDRAWFIXED),
              LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_OWNERDRAWFIXED);
    EXPECT_EQ(SendMessageW(list.GetHwnd(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & 0x60, 0x60);
}

}  // namespace
