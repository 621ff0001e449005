/*
 * Tests the search panel. It covers how the search path is built from the typed words and the
 * checked items, and what the search button checks before it saves the file and posts to the
 * parent. It also covers how the item list is built online, offline or from the saved file, and
 * how that file escapes text. Further tests check taps, row height, painting, layout and the
 * edit's font. The tests drive the panel with window messages and read the globals g_SearchItems,
 * g_SearchPath and g_SearchText.
 */
#include "SearchTestSupport.h"

#include "core/DateTime.h"
#include "core/Globals.h"
#include "core/StringTable.h"
#include "core/Messages.h"
#include "ui/ControlDpi.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Returns the ids in list order, so a test can compare a whole built list with one vector.
std::vector<int32_t> ItemIds() {
    std::vector<int32_t> ids;
    for (const SearchItem& item : g_SearchItems) ids.push_back(item.id);
    return ids;
}

// Reads raw bytes, not text, so a test sees exactly the escaping that was written. A file that
// cannot be opened gives an empty string, and reading stops at the first failed or empty read.
std::string ReadFileBytes(const std::wstring& path) {
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

// The rubric header, rubric 12, the publications 3 and 5 and the periods.
void UseStandardItems() {
    // Headers are unchecked; rubric 12, publications 3 and 5, and the day are checked. The
    // standard path therefore ends with the day range, then /3,5/12.
    g_SearchItems = {{SEARCH_RUBRICS_HEADER, L"R", 0}, {12, L"r12", 1},        {14, L"r14", 0},
                     {SEARCH_PUBLICATIONS_HEADER, L"P", 0}, {3, L"p3", 1},    {4, L"p4", 0},
                     {5, L"p5", 1},                          {SEARCH_PERIOD_HEADER, L"D", 0},
                     {SEARCH_DAY, L"day", 1},                {SEARCH_WEEK, L"week", 0},
                     {SEARCH_MONTH, L"month", 0},            {SEARCH_YEAR, L"year", 0}};
}

void Check(int32_t id, int32_t checked) {
    // The id must be in the current list, because FindItem's result indexes g_SearchItems
    // directly.
    g_SearchItems[CSearchPanel::FindItem(id)].checked = checked;
}

TEST_F(SearchPanelTest, SearchPathTable) {
    struct Case {
        const wchar_t* name;
        std::wstring text;
        void (*change)();
        std::wstring expected;
    };
    // Computed when the test runs, so the expectations follow the current date. The table pairs
    // spans 1, 7 and 30 with the day, week and month.
    const std::wstring day = SearchDateRange(1);
    // The path has the form /words/range/publications/rubrics. Each byte of the words is
    // percent-encoded, so "ab" gives %61%62. With no publication checked that part is 0, and with
    // no rubric it is empty. Several ids are joined by commas in list order.
    const Case cases[] = {
        {L"letters with a day, publications 3 and 5, rubric 12", L"ab", [] {}, L"/%61%62/" + day + L"/3,5/12"},
        {L"a blank", L"a b", [] {}, L"/%61%20%62/" + day + L"/3,5/12"},
        {L"Cyrillic as code page 1251", L"Мир", [] {}, L"/%cc%e8%f0/" + day + L"/3,5/12"},
        {L"an apostrophe", L"a'", [] {}, L"/%61%26%71%75%6f%74%65%3b/" + day + L"/3,5/12"},
        {L"a week", L"ab",
         [] {
             Check(SEARCH_DAY, 0);
             Check(SEARCH_WEEK, 1);
         },
         L"/%61%62/" + SearchDateRange(7) + L"/3,5/12"},
        {L"a month", L"ab",
         [] {
             Check(SEARCH_DAY, 0);
             Check(SEARCH_MONTH, 1);
         },
         L"/%61%62/" + SearchDateRange(30) + L"/3,5/12"},
        {L"no period is a day", L"ab", [] { Check(SEARCH_DAY, 0); }, L"/%61%62/" + day + L"/3,5/12"},
        {L"no rubric", L"ab", [] { Check(12, 0); }, L"/%61%62/" + day + L"/3,5/"},
        {L"no publication", L"ab",
         [] {
             Check(3, 0);
             Check(5, 0);
         },
         L"/%61%62/" + day + L"/0/12"},
        {L"two rubrics", L"ab", [] { Check(14, 1); }, L"/%61%62/" + day + L"/3,5/12,14"},
    };
    for (const Case& c : cases) {
        // Narrows the ASCII case name, so a failure names its case.
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)));
        // Items are reset for each case, because change() edits the shared global list.
        UseStandardItems();
        c.change();
        Panel().Edit().SetText(c.text.c_str());
        // Reads the edit's text and the global items, and sets both g_SearchPath and g_SearchText.
        BuildSearchPath(Panel());
        EXPECT_EQ(g_SearchPath, c.expected);
        EXPECT_EQ(g_SearchText, c.text);
    }
}

TEST_F(SearchPanelTest, StartChecksTheWordsAndThePublicationsThenSavesAndTellsTheParent) {
    struct Case {
        std::wstring text;
        bool publications;
        const wchar_t* box;  // null: the search starts
    };
    // Empty words, blank-only words and " a " are refused with inputsearchstring. "ab" with no
    // publication checked is refused with search_no_issue. Only "ab" with publications starts a
    // search.
    const Case cases[] = {
        {L"   ", true, L"inputsearchstring"}, {L" a ", true, L"inputsearchstring"},
        {L"", true, L"inputsearchstring"},    {L"ab", false, L"search_no_issue"},
        {L"ab", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text.begin(), c.text.end()));
        // The file is deleted first, so finding it afterwards shows that this case saved it.
        DeleteFileW(SearchFile().c_str());
        // Earlier boxes are cleared, so each case counts only the boxes it caused.
        ForgetBoxes();
        UseStandardItems();
        if (!c.publications) {
            Check(3, 0);
            Check(5, 0);
        }
        Panel().Edit().SetText(c.text.c_str());
        // wParam holds the button id with notification code 0, as a click would send.
        SendMessageW(Panel().GetHwnd(), WM_COMMAND, SEARCH_BUTTON_ID, 0);
        const std::vector<ShownBox> boxes = Boxes();
        if (c.box != nullptr) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, GetStringTable().GetString(c.box));
            EXPECT_EQ(boxes[0].caption, GetStringTable().GetString(L"title"));
            EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK));
            // A refused search posts nothing to the parent and writes no file.
            EXPECT_FALSE(TakePostedCommand(parent.Get(), 312, 0));
            EXPECT_EQ(GetFileAttributesW(SearchFile().c_str()), INVALID_FILE_ATTRIBUTES);
        } else {
            EXPECT_TRUE(boxes.empty());
            // A started search posts command 312 with 0, writes the file, and leaves a path that
            // begins with the encoded words.
            EXPECT_TRUE(TakePostedCommand(parent.Get(), 312, 0));
            EXPECT_NE(GetFileAttributesW(SearchFile().c_str()), INVALID_FILE_ATTRIBUTES);
            EXPECT_EQ(g_SearchPath.rfind(L"/%61%62/", 0), 0u);
        }
    }
}

TEST_F(SearchPanelTest, NoPublicationHeaderRefusesTheSearch) {
    // With no publications header there is nothing to check, so the search is refused the same way
    // as one with no publication checked.
    g_SearchItems = {{SEARCH_RUBRICS_HEADER, L"R", 0}, {12, L"r12", 1}, {SEARCH_PERIOD_HEADER, L"D", 0},
                     {SEARCH_DAY, L"day", 1}};
    Panel().Edit().SetText(L"ab");
    SendMessageW(Panel().GetHwnd(), WM_COMMAND, SEARCH_BUTTON_ID, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, GetStringTable().GetString(L"search_no_issue"));
}

TEST_F(SearchPanelTest, BuildsTheListOnlineInOrderWithPositivePublicationIdsOnly) {
    // The reply lists ids 3, 0, -5 and 5; only 3 and 5 are kept, in reply order.
    service.Script("/services/WinMobile.svc/GetPublishingListForSearch",
                   ScriptedReply::Ok(PublicationsReply("<Publishing><ID>3</ID><Name>Weekly</Name></Publishing>"
                                                       "<Publishing><ID>0</ID><Name>Zero</Name></Publishing>"
                                                       "<Publishing><ID>-5</ID><Name>Minus</Name></Publishing>"
                                                       "<Publishing><ID>5</ID><Name>Деньги</Name></Publishing>")));
    AddRubric(7, "Seven");
    AddRubric(9, "Nine");
    int32_t newList = -1;
    // Returns 1 when a list was built. newList is 1 when the list was built from rubrics and the
    // service, and 0 when it was read from the saved file.
    ASSERT_EQ(BuildSearchItems(newList), 1);
    EXPECT_EQ(newList, 1);
    EXPECT_EQ(ItemIds(), (std::vector<int32_t>{-1, 7, 9, -2, 3, 5, -3, -10, -11, -12, -13}));
    EXPECT_EQ(g_SearchItems[0].text, GetStringTable().GetString(L"search_rubrics"));
    EXPECT_EQ(g_SearchItems[5].text, L"Деньги");
    std::vector<int32_t> checks;
    for (const SearchItem& item : g_SearchItems) checks.push_back(item.checked);
    // Rubrics and publications start checked, headers unchecked, and of the periods only the
    // first.
    EXPECT_EQ(checks, (std::vector<int32_t>{0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 0}));
}

TEST_F(SearchPanelTest, WithoutRubricsThereIsNoList) {
    int32_t newList = -1;
    // With no rubrics it returns 0 and leaves the list empty, yet still reports newList as 1.
    EXPECT_EQ(BuildSearchItems(newList), 0);
    EXPECT_EQ(newList, 1);
    EXPECT_TRUE(g_SearchItems.empty());
}

TEST_F(SearchPanelTest, AListSavedOfflineIsBuiltAnewOnceConnectedKeepingTheWords) {
    AddRubric(7, "Seven");
    // Offline, the service is not asked, so the list has no publications section at all.
    SetConnected(false);
    int32_t newList = 0;
    ASSERT_EQ(BuildSearchItems(newList), 1);
    EXPECT_EQ(ItemIds(), (std::vector<int32_t>{-1, 7, -3, -10, -11, -12, -13}));
    EXPECT_TRUE(service.Requests().empty());
    g_SearchText = L"saved words";
    SaveSearchParams();

    // The next start, still offline: the file serves.
    g_SearchItems.clear();
    g_SearchText.clear();
    // Still offline with the file present, the file's list is used and newList is 0.
    ASSERT_EQ(BuildSearchItems(newList), 1);
    EXPECT_EQ(newList, 0);
    EXPECT_EQ(ItemIds(), (std::vector<int32_t>{-1, 7, -3, -10, -11, -12, -13}));

    // Connected: built anew with the publications.
    g_SearchItems.clear();
    g_SearchText.clear();
    SetConnected(true);
    // Once connected, the list is rebuilt with publications, but the words still come back from
    // the file.
    ASSERT_EQ(BuildSearchItems(newList), 1);
    EXPECT_EQ(newList, 1);
    EXPECT_EQ(ItemIds(), (std::vector<int32_t>{-1, 7, -2, 3, 5, -3, -10, -11, -12, -13}));
    EXPECT_EQ(g_SearchText, L"saved words");
}

TEST_F(SearchPanelTest, ALaterStartReadsTheFileAndAsksNothing) {
    AddRubric(7, "Seven");
    int32_t newList = 0;
    ASSERT_EQ(BuildSearchItems(newList), 1);
    SaveSearchParams();
    const std::vector<int32_t> built = ItemIds();
    // Clearing the requests means only the second build's requests are checked.
    service.ClearRequests();
    g_SearchItems.clear();
    ASSERT_EQ(BuildSearchItems(newList), 1);
    EXPECT_EQ(newList, 0);
    EXPECT_EQ(ItemIds(), built);
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(SearchPanelTest, SearchFileRoundTripsReservedCharactersAndTheApostrophe) {
    g_SearchText = L"a & b <c> 'd'";
    g_SearchItems = {{SEARCH_RUBRICS_HEADER, L"R&D", 0}, {12, L"<Мир>", 1}, {13, L"Don't", 0}};
    SaveSearchParams();
    const std::string bytes = ReadFileBytes(SearchFile());
    // The file begins with the escaped text: &, < and > become entities and the apostrophe becomes
    // &quote;. LoadSearchParams maps each of them back, as the asserts below show.
    EXPECT_EQ(bytes.rfind("<xml><text>a &amp; b &lt;c&gt; &quote;d&quote;</text><item id=\"-1\" check=\"0\">", 0), 0u);

    g_SearchText.clear();
    std::vector<SearchItem> read;
    // Returns 1 when the file was read, fills the vector and sets g_SearchText from the file.
    ASSERT_EQ(LoadSearchParams(read), 1);
    EXPECT_EQ(g_SearchText, L"a & b <c> 'd'");
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].text, L"R&D");
    EXPECT_EQ(read[1].text, L"<Мир>");
    EXPECT_EQ(read[1].checked, 1);
    EXPECT_EQ(read[2].text, L"Don't");
    EXPECT_EQ(read[2].id, 13);
    EXPECT_EQ(read[2].checked, 0);
}

TEST_F(SearchPanelTest, AnEmptyTextElementKeepsTheWordsAndAMissingFileReadsNothing) {
    std::vector<SearchItem> read;
    // A missing file gives 0 and leaves the vector empty.
    EXPECT_EQ(LoadSearchParams(read), 0);
    EXPECT_TRUE(read.empty());
    std::ofstream(SearchFile().c_str(), std::ios::binary)
        << "<xml><text></text><item id=\"5\" check=\"1\">x</item><item id=\"6\" check=\"1\"></item></xml>";
    g_SearchText = L"kept";
    // An empty text element leaves g_SearchText as it was, and an item without text is dropped, so
    // only id 5 is read.
    EXPECT_EQ(LoadSearchParams(read), 1);
    EXPECT_EQ(g_SearchText, L"kept");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].id, 5);
}

// A tap notification as the list sends it, on the focused row.
void Tap(CSearchPanel& panel, int32_t row, int32_t x) {
    // Focuses and selects the row through LVM_SETITEMSTATE before the click arrives.
    LVITEMW state{};
    state.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    state.state = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageW(panel.List().GetHwnd(), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&state));
    NMITEMACTIVATE tap{};
    tap.hdr.hwndFrom = panel.List().GetHwnd();
    tap.hdr.idFrom = SEARCH_LIST_ID;
    tap.hdr.code = NM_CLICK;
    tap.iItem = row;
    tap.ptAction = POINT{x, 5};
    // Sent to the panel, which handles the list's notifications; x decides whether the tap falls
    // in the box column.
    SendMessageW(panel.GetHwnd(), WM_NOTIFY, SEARCH_LIST_ID, reinterpret_cast<LPARAM>(&tap));
}

TEST_F(SearchPanelTest, OnlyTapsInTheBoxColumnCountAndAPeriodUnchecksTheOthers) {
    UseStandardItems();
    CSearchPanel& panel = Panel();
    // 20 px at 96 DPI, scaled to the panel's DPI. Taps at x up to and including edge toggle the
    // box; edge + 1 does not.
    const int32_t edge = SearchPanelDpi().PxX(20);
    Tap(panel, 2, edge + 1);  // rubric 14, on its text
    EXPECT_EQ(CSearchPanel::IsItemChecked(14), 0);
    Tap(panel, 2, edge);  // on the box column's edge
    EXPECT_EQ(CSearchPanel::IsItemChecked(14), 1);
    Tap(panel, 2, 0);
    EXPECT_EQ(CSearchPanel::IsItemChecked(14), 0);
    // Header rows ignore taps.
    Tap(panel, 0, 0);  // a header: nothing
    EXPECT_EQ(CSearchPanel::IsItemChecked(SEARCH_RUBRICS_HEADER), 0);

    // Two periods are checked at once, to show that a period tap clears every other period and not
    // just one.
    Check(SEARCH_WEEK, 1);
    Check(SEARCH_YEAR, 1);
    Tap(panel, static_cast<int32_t>(CSearchPanel::FindItem(SEARCH_MONTH)), 1);
    EXPECT_EQ(CSearchPanel::IsItemChecked(SEARCH_DAY), 0);
    EXPECT_EQ(CSearchPanel::IsItemChecked(SEARCH_WEEK), 0);
    EXPECT_EQ(CSearchPanel::IsItemChecked(SEARCH_MONTH), 1);
    EXPECT_EQ(CSearchPanel::IsItemChecked(SEARCH_YEAR), 0);
}

TEST_F(SearchPanelTest, RowsTakeTheListsRowHeight) {
    UseStandardItems();
    CSearchPanel& panel = Panel();
    RECT row{};
    // LVM_GETITEMRECT takes LVIR_BOUNDS in left, so the rectangle covers the whole row.
    row.left = LVIR_BOUNDS;
    ASSERT_NE(SendMessageW(panel.List().GetHwnd(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)), 0);
    EXPECT_EQ(row.bottom - row.top, panel.List().RowHeight());
}

}  // namespace

namespace {

TEST_F(SearchPanelTest, PaintingLeavesNothingToRepaint) {
    HWND window = Panel().GetHwnd();
    // Invalidates everything and paints at once; a handler that did not validate its region would
    // leave an update rectangle.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
}

}  // namespace

namespace {

// The main page lays the panel out at every size change: the list keeps the
// pictures it loaded when it was made, none loaded again and none lost.
TEST_F(SearchPanelTest, LayingOutAgainKeepsTheListsPictures) {
    CSearchPanel& panel = Panel();
    // The handles are kept so that identity can be compared after each layout: the same handles
    // mean nothing was reloaded.
    const HBITMAP checkBox = panel.List().Pictures().CheckBox();
    const HBITMAP radio = panel.List().Pictures().Radio();
    ASSERT_NE(checkBox, nullptr);
    ASSERT_NE(radio, nullptr);
    // Portrait, then landscape.
    for (const RECT& rect : {RECT{0, 0, 240, 320}, RECT{0, 0, 320, 240}}) {
        panel.Layout(rect);
        EXPECT_EQ(panel.List().Pictures().CheckBox(), checkBox);
        EXPECT_EQ(panel.List().Pictures().Radio(), radio);
    }
    // Both are still live bitmaps, so laying out did not delete them.
    EXPECT_EQ(GetObjectType(checkBox), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(GetObjectType(radio), static_cast<DWORD>(OBJ_BITMAP));
}

}  // namespace

namespace {

// The words typed are shown in the list's Tahoma, clear of the box's frame,
// not in the system's small, narrow font against the left border.
TEST_F(SearchPanelTest, TheSearchWordsAreReadableAndClearOfTheFrame) {
    HWND edit = GetDlgItem(Panel().GetHwnd(), 1);
    ASSERT_NE(edit, nullptr);
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW shown{};
    ASSERT_NE(GetObjectW(font, sizeof(shown), &shown), 0);
    EXPECT_STREQ(shown.lfFaceName, L"Tahoma");
    HDC screen = GetDC(nullptr);
    const int32_t dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // 12 pixels at 96 DPI, scaled to the screen's DPI and negative to ask for character height; at
    // 144 DPI this is -18.
    EXPECT_EQ(shown.lfHeight, -MulDiv(12, dpiY, 96));
    const LRESULT margins = SendMessageW(edit, EM_GETMARGINS, 0, 0);
    // The low word of EM_GETMARGINS is the left margin, which must keep the text off the frame.
    EXPECT_GT(LOWORD(margins), 0);
}

}  // namespace
