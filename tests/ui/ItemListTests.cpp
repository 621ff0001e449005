// The item list headless: taps, keys, scroll limits, activation and the
// thumbnails it owns, through messages sent to its window and a parent
// that records what the list tells it.
#include "ui/ItemList.h"

#include "ItemListTestSupport.h"
#include "Watchdog.h"
#include "core/Messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One message the list should have sent its parent, compared field by field.
struct Expected {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Compares in order. ASSERT_EQ on the sizes ends this helper before any index runs past got, and
// each mismatch is tagged with its index.
void ExpectMessages(const std::vector<RecordedMessage>& got, const std::vector<Expected>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].message, want[i].message) << i;
        EXPECT_EQ(got[i].wParam, want[i].wParam) << i;
        EXPECT_EQ(got[i].lParam, want[i].lParam) << i;
    }
}

// Rows are 60 px tall and ids start at 11, so y 70 is row 1 (id 12). The first tap only selects,
// and a second tap on the selected row opens it. A 100 ms hold on another row still only selects,
// while 101 ms opens row 3 (y 190, id 14) at once.
TEST(ItemListTapTest, AQuickTapSelectsASecondTapOrALongTouchOpens) {
    ListRig rig;
    rig.Build(5);
    rig.Tap(10, 70, 50);  // row 1
    EXPECT_EQ(rig.list.SelectedRow(), 1);
    EXPECT_TRUE(rig.parent.Take().empty());
    rig.Tap(10, 70, 50);
    ExpectMessages(rig.parent.Take(), {{WM_CHANGE_PAGE_STATE, 12, PS_OPEN}});
    rig.Tap(10, 10, 100);  // row 0 after exactly 100 ms: selected only
    EXPECT_EQ(rig.list.SelectedRow(), 0);
    EXPECT_TRUE(rig.parent.Take().empty());
    rig.Tap(10, 190, 101);  // row 3 after 101 ms: opened at once
    EXPECT_EQ(rig.list.SelectedRow(), 3);
    ExpectMessages(rig.parent.Take(), {{WM_CHANGE_PAGE_STATE, 14, PS_OPEN}});
}

// Strokes of 30 px down and 60 px up count as pen moves: they select nothing and leave the scroll
// at 0. A 9 px stroke counts as a tap on row 1, which spans y 60 to 119.
TEST(ItemListTapTest, APenMoveFrom10PxUpToARowSelectsAndScrollsNothing) {
    ListRig rig;
    rig.Build(10);
    rig.Drag({100, 130}, 200);
    rig.Drag({100, 40}, 200);
    EXPECT_EQ(rig.list.SelectedRow(), 0);
    EXPECT_EQ(rig.list.ScrollPos(), 0);
    EXPECT_TRUE(rig.parent.Take().empty());
    // 9 px is still a tap.
    rig.Drag({100, 109}, 200);
    EXPECT_EQ(rig.list.SelectedRow(), 1);
}

// At position -150 or -50, row 0 starts 150 or 50 px down, so y 20 hits blank space and the
// selection stays on row 2.
TEST(ItemListTapTest, ATapAboveAnOverscrolledFirstRowSelectsNothing) {
    ListRig rig;
    rig.Build(5);
    rig.list.SelectRow(2);
    for (int32_t position : {-150, -50}) {
        // The tap's release springs the list back; the next starts afresh.
        rig.list.Scroller().Stop();
        rig.list.SetScrollPos(position);
        rig.Tap(10, 20, 300);
        EXPECT_EQ(rig.list.SelectedRow(), 2) << position;
        EXPECT_TRUE(rig.parent.Take().empty()) << position;
    }
    // Row 0 itself still answers: it starts 50 px down.
    rig.list.Scroller().Stop();
    rig.list.SetScrollPos(-50);
    // y 60 at position -50 is inside row 0; the 300 ms hold opens it, sending its id 11.
    rig.Tap(10, 60, 300);
    ExpectMessages(rig.parent.Take(), {{WM_CHANGE_PAGE_STATE, 11, PS_OPEN}});
}

// The banner is inserted at index 2 with id -1. With the scroll at 30, y 100 is content y 130, and
// row 2 spans 120 to 179, so the pen is 10 px below its top. lParam packs x 17 in the low word and
// 10 in the high word.
TEST(ItemListTapTest, TheBannerRowReportsThePenPointInsideItself) {
    ListRig rig;
    rig.Build(6);
    ListRow banner;
    banner.id = -1;
    rig.list.AddRow(2, banner);
    rig.list.SetScrollPos(30);
    rig.Tap(17, 100, 150);  // 30 + 100 = 130: row 2, 10 px below its top
    ExpectMessages(rig.parent.Take(), {{WM_CHANGE_PAGE_STATE, WPARAM(-1), 17 | (10 << 16)}});
}

// In delete mode, y 130 falls in row 2; the parent is sent its id 13 and its index 2 instead of an
// open.
TEST(ItemListTapTest, DeleteModeAsksToDeleteTheRow) {
    ListRig rig;
    rig.Build(4);
    rig.list.deleteMode = true;
    rig.Tap(10, 130, 150);
    ExpectMessages(rig.parent.Take(), {{WM_DELETE_ITEM, 13, 2}});
}

// Even a 150 ms hold, long enough to open a visible list, sends nothing while the list is hidden.
TEST(ItemListTapTest, AHiddenListOpensNothing) {
    ListRig rig;
    rig.Build(4);
    rig.list.Hide();
    rig.Tap(10, 10, 150);
    EXPECT_TRUE(rig.parent.Take().empty());
}

// Up on row 0 is still reported as handled. Row 5 lies past the five rows in view, so the list
// scrolls by one row height to 60. Row 7 is the last: 8 * 60 - 300 = 180. Going back up to row 0
// returns the scroll to 0.
TEST(ItemListKeyTest, UpAndDownStopAtTheEndsAndBringTheRowIntoView) {
    ListRig rig;
    rig.Build(8);  // 5 whole rows in view
    EXPECT_TRUE(rig.Key(WM_KEYDOWN, VK_UP));
    EXPECT_EQ(rig.list.SelectedRow(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(rig.Key(WM_KEYDOWN, VK_DOWN));
    EXPECT_EQ(rig.list.SelectedRow(), 5);
    EXPECT_EQ(rig.list.FirstVisibleRow(), 1);
    EXPECT_EQ(rig.list.ScrollPos(), 60);
    for (int i = 0; i < 4; ++i) rig.Key(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(rig.list.SelectedRow(), 7);
    EXPECT_EQ(rig.list.ScrollPos(), 180);
    for (int i = 0; i < 7; ++i) rig.Key(WM_KEYDOWN, VK_UP);
    EXPECT_EQ(rig.list.SelectedRow(), 0);
    EXPECT_EQ(rig.list.ScrollPos(), 0);
    EXPECT_TRUE(rig.parent.Take().empty());
}

// Seven downs leave row 7 selected at scroll 180. A 70 px pen move, beyond the 60 px threshold,
// then scrolls from there: 180 + 70 = 250.
TEST(ItemListKeyTest, ADragAfterTheKeysStartsWhereTheKeysLeftTheList) {
    ListRig rig;
    rig.Build(12);
    for (int i = 0; i < 7; ++i) rig.Key(WM_KEYDOWN, VK_DOWN);
    ASSERT_EQ(rig.list.ScrollPos(), 180);
    SendMessageW(rig.list.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 200));
    SendMessageW(rig.list.GetHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 130));
    EXPECT_EQ(rig.list.ScrollPos(), 250);
    rig.list.Scroller().Stop();
}

// keys are sent in order; lastHandled checks only the flag of the last one, while messages is the
// parent's whole record.
struct KeyCase {
    const char* what;
    int32_t style;
    std::vector<std::pair<UINT, WPARAM>> keys;
    bool lastHandled;
    std::vector<Expected> messages;
};

// Back navigates only in the document style. A Left, Right or Enter key-up counts only after its
// own key-down, so Right down then Left up is passed on. Enter opens row 0 (id 11), and digit 2
// sends its character in wParam.
const KeyCase kKeyCases[] = {
    {"Back in an article list goes back", ROW_STYLE_DOCUMENT, {{WM_KEYUP, VK_BACK}}, true,
     {{WM_NAVIGATE, 0, NAV_BACK}}},
    {"Back in a catalogue is swallowed", ROW_STYLE_CATALOGUE, {{WM_KEYUP, VK_BACK}}, true, {}},
    {"Back in a gallery list is swallowed", ROW_STYLE_GALLERY, {{WM_KEYUP, VK_BACK}}, true, {}},
    {"Back in an issue list is swallowed", ROW_STYLE_ISSUE, {{WM_KEYUP, VK_BACK}}, true, {}},
    {"Left up without its down is passed on", ROW_STYLE_DOCUMENT, {{WM_KEYUP, VK_LEFT}}, false, {}},
    {"Left down and up: the previous section", ROW_STYLE_DOCUMENT, {{WM_KEYDOWN, VK_LEFT}, {WM_KEYUP, VK_LEFT}},
     true, {{WM_PREV_SECTION, 0, 0}}},
    {"Right down and up: the next section", ROW_STYLE_CATALOGUE, {{WM_KEYDOWN, VK_RIGHT}, {WM_KEYUP, VK_RIGHT}},
     true, {{WM_NEXT_SECTION, 0, 0}}},
    {"Right down, Left up: passed on", ROW_STYLE_DOCUMENT, {{WM_KEYDOWN, VK_RIGHT}, {WM_KEYUP, VK_LEFT}}, false,
     {}},
    {"Enter up without its down is passed on", ROW_STYLE_DOCUMENT, {{WM_KEYUP, VK_RETURN}}, false, {}},
    {"Enter down and up opens the selected row", ROW_STYLE_DOCUMENT,
     {{WM_KEYDOWN, VK_RETURN}, {WM_KEYUP, VK_RETURN}}, true, {{WM_CHANGE_PAGE_STATE, 11, PS_OPEN}}},
    {"a second Enter up needs a second down", ROW_STYLE_DOCUMENT,
     {{WM_KEYDOWN, VK_RETURN}, {WM_KEYUP, VK_RETURN}, {WM_KEYUP, VK_RETURN}}, false,
     {{WM_CHANGE_PAGE_STATE, 11, PS_OPEN}}},
    {"digit 2", ROW_STYLE_GALLERY, {{WM_KEYUP, '2'}}, true, {{WM_HOTKEY_DIGIT, '2', 0}}},
    {"digit 4 is not the list's", ROW_STYLE_DOCUMENT, {{WM_KEYUP, '4'}}, false, {}},
};

class ItemListKeyCaseTest : public testing::TestWithParam<KeyCase> {};

TEST_P(ItemListKeyCaseTest, AnswersTheKey) {
    const KeyCase& c = GetParam();
    ListRig rig;
    // Three rows at the default size, styled by the case.
    rig.Build(3, 240, 300, 60, c.style);
    bool handled = false;
    // handled is overwritten by each key, so it ends as the last key's flag.
    for (const auto& key : c.keys) handled = rig.Key(key.first, key.second);
    EXPECT_EQ(handled, c.lastHandled);
    ExpectMessages(rig.parent.Take(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(Keys, ItemListKeyCaseTest, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                             // The test name is the description's letters and digits only; gtest
                             // needs it non-empty and unique, so descriptions must differ in those
                             // characters.
                             std::string name;
                             for (const char* p = info.param.what; *p != '\0'; ++p) {
                                 if (isalnum(static_cast<unsigned char>(*p))) name += *p;
                             }
                             return name;
                         });

TEST(ItemListRowsTest, ScrollLimitsAfterFillingResizingAndDeleting) {
    ListRig rig;
    // Three rows fit in the 300 px page, which holds 5 rows.
    rig.Build(3);  // 3 rows of 60 px in 300 px
    EXPECT_EQ(rig.list.RowsPerPage(), 5);
    EXPECT_EQ(rig.list.ScrollLimit(), 0);
    // The test expects the limit to read 0 after Build and 120 only after the list is moved, even
    // to the same size.
    rig.list.Move(0, 0, 240, 300);
    EXPECT_EQ(rig.list.ScrollLimit(), 120);
    EXPECT_EQ(rig.list.DeleteRow(0), 2);
    // Deleting one row lowers the limit by one row height, from 120 to 60.
    EXPECT_EQ(rig.list.ScrollLimit(), 60);
    ListRig longList;
    longList.Build(10);
    // Ten rows at 300 px: (10 - 5 + 1) * 60 = 360.
    EXPECT_EQ(longList.list.ScrollLimit(), (10 - 5 + 1) * 60);
    longList.list.Move(0, 0, 240, 270);  // 4.5 rows: 5 per page
    EXPECT_EQ(longList.list.RowsPerPage(), 5);
    EXPECT_EQ(longList.list.ScrollLimit(), 9 * 60);
    ListRig empty;
    empty.Build(0);
    // An empty list's limit equals its 300 px height.
    EXPECT_EQ(empty.list.ScrollLimit(), 300);
}

TEST(ItemListRowsTest, AFilledShortListSpringsBackToTheTop) {
    ListRig rig;
    rig.Build(3);
    // The stroke runs 200 to 80 in 5 ms steps, pulling 120 px down past the top.
    rig.Drag({200, 100, 80}, 5);  // pulled 120 px past its limit of 0
    // Polls for up to 30 s while the spring-back worker returns the list to 0. Stop then halts any
    // motion before the rig goes out of scope.
    for (int i = 0; i < 3000 && rig.list.ScrollPos() != 0; ++i) Sleep(10);
    rig.list.Scroller().Stop();
    EXPECT_EQ(rig.list.ScrollPos(), 0);
}

TEST(ItemListRowsTest, TheEmptyNoteFollowsDeletingAndClearing) {
    ListRig rig;
    rig.Build(2);
    EXPECT_EQ(rig.list.emptyNote.load(), EmptyNote::None);
    // An index past the end deletes nothing and returns 0, even though two rows remain.
    EXPECT_EQ(rig.list.DeleteRow(5), 0);
    EXPECT_EQ(rig.list.DeleteRow(0), 1);
    EXPECT_EQ(rig.list.emptyNote.load(), EmptyNote::None);
    EXPECT_EQ(rig.list.DeleteRow(0), 0);
    // Only removing the last row sets the Empty note; Clear resets it to None and drops every row,
    // so id 11 is no longer found.
    EXPECT_EQ(rig.list.emptyNote.load(), EmptyNote::Empty);
    rig.list.Clear();
    EXPECT_EQ(rig.list.emptyNote.load(), EmptyNote::None);
    EXPECT_EQ(rig.list.FindRow(11), -1);
}

TEST(ItemListRowsTest, AddRowInsertsBeforeThePositionOrAppends) {
    ListRig rig;
    rig.Build(3);
    ListRow row;
    row.id = 99;
    // Position 1 inserts before the current row 1, and the return value is the new count. Position
    // 17, past the end, appends, and the old row 1 (id 12) moves to index 2.
    EXPECT_EQ(rig.list.AddRow(1, row), 4);
    row.id = 98;
    EXPECT_EQ(rig.list.AddRow(17, row), 5);
    EXPECT_EQ(rig.list.FindRow(99), 1);
    EXPECT_EQ(rig.list.FindRow(98), 4);
    EXPECT_EQ(rig.list.FindRow(12), 2);
}

TEST(ItemListThumbnailTest, APictureForNoRowIsRefusedAndOneForARowIsKept) {
    ListRig rig;
    rig.Build(3);
    ListRow asking;
    asking.id = 50;
    // This row is appended after the three built ones, so it sits at index 3.
    asking.pictureKey = 0xABCD;
    rig.list.AddRow(-1, asking);
    HBITMAP stray = MakeBitmap(4, 4, [](int32_t, int32_t) { return 0xFF0000u; });
    // No row waits for key 0x1234: the answer is 0, the bitmap stays alive, and the test deletes
    // it itself.
    EXPECT_EQ(SendMessageW(rig.list.GetHwnd(), WM_IMAGE_READY, 0x1234, LPARAM(stray)), 0);
    EXPECT_TRUE(BitmapAlive(stray));
    DeleteObject(stray);

    HBITMAP first = MakeBitmap(4, 4, [](int32_t, int32_t) { return 0x00FF00u; });
    HBITMAP second = MakeBitmap(4, 4, [](int32_t, int32_t) { return 0x0000FFu; });
    // Both pictures match the row's key. The second replaces the first, which the row owned, so
    // the first is deleted.
    EXPECT_EQ(SendMessageW(rig.list.GetHwnd(), WM_IMAGE_READY, 0xABCD, LPARAM(first)), 1);
    EXPECT_EQ(SendMessageW(rig.list.GetHwnd(), WM_IMAGE_READY, 0xABCD, LPARAM(second)), 1);
    EXPECT_FALSE(BitmapAlive(first));  // replaced: the row owned it
    ListRow copy;
    ASSERT_TRUE(rig.list.CopyRow(3, copy));
    EXPECT_EQ(copy.thumbnail, second);
    EXPECT_EQ(copy.ownsThumbnail, 0);  // a copy never owns
    // Frees and deletes the row's own bitmap, leaving its thumbnail null.
    rig.list.FreeRowThumbnail(3);
    EXPECT_FALSE(BitmapAlive(second));
    ASSERT_TRUE(rig.list.CopyRow(3, copy));
    EXPECT_EQ(copy.thumbnail, nullptr);
}

TEST(ItemListThumbnailTest, OwnedThumbnailsGoWithTheirRowsBorrowedOnesStay) {
    // One borrowed bitmap is shared by the lending rows and must outlive the list; the test
    // deletes it at the end.
    HBITMAP borrowed = MakeBitmap(4, 4, [](int32_t, int32_t) { return 0x808080u; });
    std::vector<HBITMAP> owned;
    {
        ListRig rig;
        rig.Build(0);
        // Rows alternate: owned at even indexes (ids 0 to 3) and borrowing at odd ones (ids 100 to
        // 103).
        for (int i = 0; i < 4; ++i) {
            ListRow row;
            row.id = i;
            row.thumbnail = MakeBitmap(4, 4, [](int32_t, int32_t) { return 0x102030u; });
            row.ownsThumbnail = 1;
            owned.push_back(row.thumbnail);
            rig.list.AddRow(-1, row);
            ListRow lender;
            lender.id = 100 + i;
            lender.thumbnail = borrowed;
            rig.list.AddRow(-1, lender);
        }
        // Row 0 owns its picture, so deleting it deletes owned[0]; the first borrowing row then
        // becomes row 0.
        rig.list.DeleteRow(0);
        EXPECT_FALSE(BitmapAlive(owned[0]));
        rig.list.DeleteRow(0);  // the first borrowing row
        EXPECT_TRUE(BitmapAlive(borrowed));
        rig.list.Clear();
        // Clear deletes the three remaining owned bitmaps, owned[1] to owned[3].
        for (int i = 1; i < 4; ++i) EXPECT_FALSE(BitmapAlive(owned[size_t(i)])) << i;
        EXPECT_TRUE(BitmapAlive(borrowed));
        ListRow last;
        last.thumbnail = MakeBitmap(4, 4, [](int32_t, int32_t) { return 0x102030u; });
        last.ownsThumbnail = 1;
        owned.push_back(last.thumbnail);
        // These rows are added after Clear and are released only when the rig is destroyed at the
        // end of the block.
        rig.list.AddRow(-1, last);
        ListRow lender;
        lender.thumbnail = borrowed;
        rig.list.AddRow(-1, lender);
    }
    EXPECT_FALSE(BitmapAlive(owned.back()));  // deleted with the list
    EXPECT_TRUE(BitmapAlive(borrowed));
    DeleteObject(borrowed);
}

// --- The scroller's worker with a real list --------------------------------------

TEST(ItemListGlideTest, DeletingAListMidGlideReturns) {
    // A destructor that never got its worker back would hang the run.
    Watchdog watchdog(30000);
    watchdog.current = "a list deleted mid glide";
    // On the heap, so that the delete happens at a chosen point while the worker is still gliding;
    // 400 rows leave room to glide.
    auto* rig = new ListRig;
    rig->Build(400);
    rig->Drag({280, 20, 20}, 60);  // 260 px in 60 ms
    const int32_t released = rig->list.ScrollPos();
    // Waits up to 30 s until the position moves past its value at release, which shows the glide
    // is running.
    for (int i = 0; i < 3000 && rig->list.ScrollPos() == released; ++i) Sleep(10);
    EXPECT_GT(rig->list.ScrollPos(), released);  // gliding when it goes
    delete rig;
}

TEST(ItemListGlideTest, RepeatedGlidesWhileTheUiThreadWorksNeverDeadlock) {
    Watchdog watchdog(120000);
    ListRig rig;
    rig.Build(300);
    // Each round flings the list, then keys, paints and adds rows on this thread while the worker
    // may still be gliding.
    for (int i = 0; i < 40; ++i) {
        watchdog.current = "glide " + std::to_string(i);
        rig.Drag({280, 40, 40}, 60);
        for (int j = 0; j < 3; ++j) {
            rig.Key(WM_KEYDOWN, VK_DOWN);
            HDC dc = GetDC(rig.list.GetHwnd());
            rig.list.PaintList(dc, 0);
            ReleaseDC(rig.list.GetHwnd(), dc);
            ListRow row;
            row.id = 1000 + i;
            rig.list.AddRow(-1, row);
            Sleep(3);
        }
        // Every third glide is stopped; the others run into the next drag's press.
        if (i % 3 == 0) rig.list.Scroller().Stop();
    }
    rig.list.Scroller().Stop();
    // Three rows are added per round: 300 + 40 * 3 = 420.
    EXPECT_EQ(rig.list.RowCount(), 300 + 40 * 3);
}

}  // namespace
