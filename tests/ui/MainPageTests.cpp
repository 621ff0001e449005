// The main page and its content pages headless: a page on a recording
// window, the update dispatcher replaced by a recorder, the global record
// lists filled by the tests, the program's messages sent directly.
#include "DeviceSettingsFile.h"
#include "HeardConnection.h"
#include "HeadlessMainPage.h"
#include "PictureFiles.h"
#include "adv/AdvMgr.h"
#include "core/ArticleFiles.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/ScreenState.h"
#include "core/StringTable.h"
#include "core/WholeFile.h"
#include "service/ListArrivals.h"
#include "ui/ScreenMetrics.h"
#include "ui/banners/BannerBitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Request = HeadlessMainPage::Request;
std::vector<Request>& g_Requests = HeadlessMainPage::requests;
int32_t& g_Answer = HeadlessMainPage::answer;

int g_Boxes = 0;
std::wstring g_LastBoxText;
// A window whose visibility the next box notes: what shows behind it.
HWND g_BehindTheBox = nullptr;
bool g_ShownBehindTheBox = false;
int WINAPI CountBox(HWND, LPCWSTR text, LPCWSTR, UINT) {
    ++g_Boxes;
    g_LastBoxText = text;
    g_ShownBehindTheBox = g_BehindTheBox != nullptr && IsWindowVisible(g_BehindTheBox);
    return IDNO;
}

// count photos of the gallery, as the store reads them.
std::vector<PhotoRecord> GalleryPhotos(int32_t galleryId, size_t count) {
    std::vector<PhotoRecord> photos(count);
    for (PhotoRecord& photo : photos) photo.galleryId = galleryId;
    return photos;
}

ListItem Article(int32_t id, const wchar_t* title) {
    ListItem item;
    item.id = id;
    item.title = title;
    item.date = L"17.05.2024 10:00";
    return item;
}

class MainPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Boxes = 0;
        shell.Create();
    }
    void TearDown() override {
        g_NewsItems.Clear();
        g_RubricDocs.Clear();
        g_GalleryPhotos.Clear();
        g_CurrentArticle.Set(ArticleRecord());
    }
    // The command bar commands that the page posted to itself.
    std::vector<int32_t> PostedCommands() {
        std::vector<int32_t> commands;
        for (const RecordedMessage& m : parent.Take()) {
            if (m.message == WM_COMMAND_BAR) commands.push_back(static_cast<int32_t>(m.lParam));
        }
        return commands;
    }
    int32_t CurrentSection() const {
        return page.CurrentPage() == nullptr ? -1 : page.CurrentPage()->section;
    }

    HeadlessMainPage shell{&CountBox};
    RecordingParent& parent = shell.parent;
    CMainPage& page = shell.page;
};

TEST_F(MainPageTest, TheSectionsControlsStayOutOfThePagesOwnIdRange) {
    EXPECT_EQ(GetDlgItem(parent.Get(), 302), page.TabBar().GetHwnd());
    EXPECT_EQ(GetDlgItem(parent.Get(), 308), page.CommandBar().GetHwnd());
    EXPECT_EQ(GetDlgItem(parent.Get(), 1000 + 1 * 300 + 2), page.Section(SEC_RUBRICS).NavBar().GetHwnd());
    page.SwitchSection(SEC_RUBRICS, PS_REFRESH, 0);
    ASSERT_TRUE(IsWindowVisible(page.Section(SEC_RUBRICS).ContentList()->GetHwnd()));
    // The page's own walk leaves the section's controls alone.
    page.HideChildren(0, 17);
    EXPECT_FALSE(IsWindowVisible(page.TabBar().GetHwnd()));
    EXPECT_TRUE(IsWindowVisible(page.Section(SEC_RUBRICS).ContentList()->GetHwnd()));
}

// The manager has its picture banners drawn by the page that shows them:
// the list row at the row's size, the article banner at the picture's own;
// a page that goes takes its painter with it.
TEST_F(MainPageTest, ThePageDrawsTheManagersPictureBannersWhileItLives) {
    IBannerPainter* painter = GetAdvMgr()->GetBannerPainter();
    ASSERT_NE(painter, nullptr);
    void* bits = nullptr;
    const HBITMAP picture = CreateTopDownDib(20, 10, &bits);
    ASSERT_NE(picture, nullptr);
    const SIZE row = ListBannerSize(true, IsPortrait(), GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                    ScreenDpiX(), ScreenDpiY());
    const HBITMAP listBanner = painter->DrawPictureBanner(picture, SchemeInList, 1, RGB(1, 2, 3));
    EXPECT_EQ(BitmapSize(listBanner).cx, row.cx);
    EXPECT_EQ(BitmapSize(listBanner).cy, row.cy);
    const HBITMAP docBanner = painter->DrawPictureBanner(picture, SchemeInDoc, 1, RGB(1, 2, 3));
    EXPECT_EQ(BitmapSize(docBanner).cx, 20);
    EXPECT_EQ(BitmapSize(docBanner).cy, 10);
    DeleteObject(listBanner);
    DeleteObject(docBanner);
    DeleteObject(picture);
    {
        HeadlessMainPage other{&CountBox};
        other.Create();
        EXPECT_NE(GetAdvMgr()->GetBannerPainter(), painter);
    }
    EXPECT_EQ(GetAdvMgr()->GetBannerPainter(), nullptr);
}

TEST_F(MainPageTest, TheBarsAreLaidOutAtTheirRawHeights) {
    RECT tab{}, command{};
    GetWindowRect(page.TabBar().GetHwnd(), &tab);
    GetWindowRect(page.CommandBar().GetHwnd(), &command);
    EXPECT_EQ(tab.bottom - tab.top, 25);
    EXPECT_EQ(command.bottom - command.top, 25);
    // The news list lies between the progress line's two rows.
    RECT list{};
    GetWindowRect(page.Section(SEC_NEWS).DocumentList()->GetHwnd(), &list);
    MapWindowPoints(nullptr, parent.Get(), reinterpret_cast<POINT*>(&list), 2);
    EXPECT_EQ(list.top, 25 + 2);
    EXPECT_EQ(list.bottom, 320 - 25 - 2);
}

TEST_F(MainPageTest, NextAndPreviousFollowTheSectionOrder) {
    struct Case {
        int32_t from;
        bool next;
        int32_t to;  // -1: the archive through the command bar
    };
    const Case cases[] = {
        {SEC_NEWS, true, SEC_RUBRICS},   {SEC_NEWS, false, -1},           {SEC_RUBRICS, true, SEC_ISSUES},
        {SEC_RUBRICS, false, SEC_NEWS},  {SEC_ISSUES, true, SEC_THEMES},  {SEC_ISSUES, false, SEC_RUBRICS},
        {SEC_THEMES, true, SEC_PHOTO},   {SEC_THEMES, false, SEC_ISSUES}, {SEC_PHOTO, true, -1},
        {SEC_PHOTO, false, SEC_THEMES},  {SEC_ARCHIVE, true, SEC_NEWS},   {SEC_ARCHIVE, false, SEC_PHOTO},
        {SEC_SEARCH, true, SEC_PHOTO},   {SEC_SEARCH, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << (c.next ? " next" : " previous"));
        page.SwitchSection(c.from, PS_REFRESH, 0);
        PostedCommands();
        page.OnUserMessage(parent.Get(), c.next ? WM_NEXT_SECTION : WM_PREV_SECTION, 0, 0);
        if (c.to == -1) {
            EXPECT_EQ(CurrentSection(), c.from);
            EXPECT_EQ(PostedCommands(), std::vector<int32_t>{CB_ARCHIVE});
        } else {
            EXPECT_EQ(CurrentSection(), c.to);
            EXPECT_EQ(page.TabBar().selectedTab, c.to);
        }
    }
}

TEST_F(MainPageTest, ATabOfAnotherSectionRefreshesItAndTheCurrentTabGoesBackToItsStart) {
    page.OnUserMessage(parent.Get(), WM_TAB_SELECTED, 302, SEC_RUBRICS);
    EXPECT_EQ(CurrentSection(), SEC_RUBRICS);
    EXPECT_EQ(page.TabBar().selectedTab, SEC_RUBRICS);
    EXPECT_EQ(g_Requests, (std::vector<Request>{{SEC_RUBRICS, PS_CATALOGUE, 0}}));
    page.Section(SEC_RUBRICS).SetState(PS_OPEN, 3, 0);
    ASSERT_EQ(page.Section(SEC_RUBRICS).state, PS_LIST);
    page.OnUserMessage(parent.Get(), WM_TAB_SELECTED, 302, SEC_RUBRICS);
    EXPECT_EQ(page.Section(SEC_RUBRICS).state, PS_CATALOGUE);
    // Locked input ignores the tabs.
    page.OnUserMessage(parent.Get(), WM_LOCK_INPUT, 0, 0);
    page.OnUserMessage(parent.Get(), WM_TAB_SELECTED, 302, SEC_NEWS);
    EXPECT_EQ(CurrentSection(), SEC_RUBRICS);
}

TEST_F(MainPageTest, TheStateMachineLoadsWhatIsNewAndGoesBack) {
    struct Step {
        int32_t request;
        int32_t id;
        int32_t force;
        int32_t state;
        bool loads;  // a dispatcher request was made
    };
    struct Case {
        const char* name;
        int32_t section;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"back from search results shows the parameters",
         SEC_SEARCH, {{PS_LIST, 0, 0, PS_LIST, true}, {PS_BACK, 0, 0, PS_NONE, false}}},
        {"a gallery of the photo section", SEC_PHOTO, {{PS_OPEN, 7, 0, PS_PHOTO, true},
                                                       {PS_BACK, 0, 0, PS_LIST, false}}},
        {"the archive's photos open photos",
         SEC_ARCHIVE, {{PS_OPEN, 2, 0, PS_LIST, true}, {PS_OPEN, 7, 0, PS_PHOTO, true}}},
        {"the archive's texts open articles",
         SEC_ARCHIVE, {{PS_OPEN, 1, 0, PS_LIST, true}, {PS_OPEN, 7, 0, PS_DOCUMENT, true}}},
        {"every archive open loads",
         SEC_ARCHIVE, {{PS_OPEN, 1, 0, PS_LIST, true}, {PS_BACK, 0, 0, PS_CATALOGUE, false},
                       {PS_OPEN, 1, 0, PS_LIST, true}}},
        {"the same rubric twice loads once, another loads",
         SEC_RUBRICS, {{PS_OPEN, 3, 0, PS_LIST, true}, {PS_BACK, 0, 0, PS_CATALOGUE, false},
                       {PS_OPEN, 3, 0, PS_LIST, false}, {PS_BACK, 0, 0, PS_CATALOGUE, false},
                       {PS_OPEN, 4, 0, PS_LIST, true}}},
        {"back from a gallery opened in an article returns to the article",
         SEC_RUBRICS, {{PS_OPEN, 3, 0, PS_LIST, true}, {PS_OPEN, 5, 0, PS_DOCUMENT, true},
                       {PS_PHOTO, 9, 1, PS_PHOTO, true}, {PS_BACK, 0, 0, PS_DOCUMENT, false}}},
        {"a forced refresh of the same list loads", SEC_RUBRICS, {{PS_OPEN, 3, 0, PS_LIST, true},
                                                                  {PS_LIST, 3, 1, PS_LIST, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMainPage fresh(parent.Get(), nullptr);
        fresh.Create();
        fresh.SetSize(240, 320);
        fresh.SwitchSection(c.section, PS_REFRESH, 0);
        CContentPage& content = fresh.Section(c.section);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i);
            g_Requests.clear();
            content.SetState(step.request, step.id, step.force);
            EXPECT_EQ(content.state, step.state);
            EXPECT_EQ(!g_Requests.empty(), step.loads);
            if (!g_Requests.empty()) {
                EXPECT_EQ(std::get<1>(g_Requests.back()), step.state);
            }
        }
        if (c.section == SEC_SEARCH) {
            EXPECT_EQ(fresh.CommandBar().State(), CB_KEYBOARD);
        }
        if (c.name[0] == 'b' && c.section == SEC_RUBRICS) {
            EXPECT_EQ(content.documentId, 5);
        }
    }
}

TEST_F(MainPageTest, TheCommandBarActionFollowsSectionAndState) {
    struct Case {
        int32_t section;
        std::vector<std::pair<int32_t, int32_t>> opens;  // (request, id) from the start state
        bool deleteMode;
        int32_t action;
    };
    const std::vector<Case> cases = {
        {SEC_NEWS, {}, false, CB_UPDATE},
        {SEC_NEWS, {{PS_OPEN, 11}}, false, CB_ADD_TO_ARCHIVE},
        {SEC_RUBRICS, {}, false, CB_UPDATE},
        {SEC_RUBRICS, {{PS_OPEN, 3}}, false, CB_UPDATE},
        {SEC_PHOTO, {{PS_OPEN, 7}}, false, CB_UPDATE},
        {SEC_SEARCH, {{PS_LIST, 0}}, false, CB_UPDATE},
        {SEC_SEARCH, {{PS_LIST, 0}, {PS_OPEN, 11}}, false, CB_ADD_TO_ARCHIVE},
        {SEC_SEARCH, {{PS_LIST, 0}, {PS_BACK, 0}}, false, CB_KEYBOARD},
        {SEC_ARCHIVE, {}, false, CToolBarControl::kNoAction},
        {SEC_ARCHIVE, {{PS_OPEN, 1}}, false, CB_DELETE},
        {SEC_ARCHIVE, {{PS_OPEN, 1}}, true, CB_DELETE_DONE},
        // An article that the archive does not hold (a saved article's
        // link leads there) may be saved from it.
        {SEC_ARCHIVE, {{PS_OPEN, 1}, {PS_OPEN, 11}}, true, CB_ADD_TO_ARCHIVE},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        CMainPage fresh(parent.Get(), nullptr);
        fresh.Create();
        fresh.SetSize(240, 320);
        fresh.SwitchSection(c.section, PS_REFRESH, 0);
        CContentPage& content = fresh.Section(c.section);
        for (const auto& open : c.opens) content.SetState(open.first, open.second, 1);
        content.DocumentList()->deleteMode = c.deleteMode;
        content.UpdateView(0);
        EXPECT_EQ(fresh.CommandBar().State(), c.action);
        // Leaving the archive's list ends delete mode.
        if (c.section == SEC_ARCHIVE && content.state != PS_LIST) {
            EXPECT_FALSE(content.DocumentList()->deleteMode);
        }
    }
}

TEST_F(MainPageTest, DataReadyFillsTheCurrentSectionAndStaleIdsFillNothing) {
    page.SwitchSection(SEC_NEWS, PS_REFRESH, 0);
    g_NewsItems.Replace({Article(11, L"Первая"), Article(12, L"Вторая")});
    page.OnUserMessage(parent.Get(), WM_DATA_READY, DataReadyParam(SEC_CURRENT, PS_LIST), 0);
    CItemListCtrl& news = *page.Section(SEC_NEWS).DocumentList();
    ASSERT_EQ(news.RowCount(), 2);
    ListRow row;
    ASSERT_TRUE(news.CopyRow(1, row));
    EXPECT_EQ(row.title, L"Вторая");
    EXPECT_TRUE(IsWindowVisible(news.GetHwnd()));

    // A rubric list that is no longer the page's: the progress line goes, the rows stay.
    page.SwitchSection(SEC_RUBRICS, PS_REFRESH, 0);
    page.Section(SEC_RUBRICS).SetState(PS_OPEN, 3, 0);
    g_RubricDocs.Replace({Article(21, L"Чужая")});
    page.OnUserMessage(parent.Get(), WM_SET_PROGRESS, 2, 0);
    ASSERT_TRUE(IsWindowVisible(page.ProgressLine().GetHwnd()));
    page.OnUserMessage(parent.Get(), WM_DATA_READY, DataReadyParam(SEC_RUBRICS, PS_LIST), 4);
    EXPECT_EQ(page.Section(SEC_RUBRICS).DocumentList()->RowCount(), 0);
    EXPECT_FALSE(IsWindowVisible(page.ProgressLine().GetHwnd()));
    page.OnUserMessage(parent.Get(), WM_DATA_READY, DataReadyParam(SEC_RUBRICS, PS_LIST), 3);
    EXPECT_EQ(page.Section(SEC_RUBRICS).DocumentList()->RowCount(), 1);
}

TEST_F(MainPageTest, AListRowTapOpensItsArticleAndTheBannerRowTapAloneDoesNothing) {
    page.SwitchSection(SEC_NEWS, PS_REFRESH, 0);
    g_Requests.clear();
    page.OnUserMessage(parent.Get(), WM_CHANGE_PAGE_STATE, static_cast<WPARAM>(-1), MAKELPARAM(10, 100));
    EXPECT_TRUE(g_Requests.empty());
    EXPECT_EQ(page.Section(SEC_NEWS).state, PS_LIST);
    page.OnUserMessage(parent.Get(), WM_CHANGE_PAGE_STATE, 11, PS_OPEN);
    EXPECT_EQ(page.Section(SEC_NEWS).state, PS_DOCUMENT);
    EXPECT_EQ(g_Requests, (std::vector<Request>{{SEC_NEWS, PS_DOCUMENT, 11}}));
}

// A document list of the ids (-1: the banner row) with the article of
// currentId open.
void OpenArticleIn(CContentPage& content, const std::vector<int32_t>& ids, int32_t currentId) {
    CItemListCtrl& list = *content.DocumentList();
    list.Clear();
    for (int32_t id : ids) {
        ListRow row;
        row.id = id;
        list.AddRow(-1, row);
    }
    content.SetState(PS_DOCUMENT, currentId, 1);
}

TEST_F(MainPageTest, NextAndPreviousArticleSkipOneBannerRowAndWrapOnce) {
    page.SwitchSection(SEC_NEWS, PS_REFRESH, 0);
    CContentPage& news = page.Section(SEC_NEWS);
    struct Case {
        std::vector<int32_t> ids;
        int32_t current;
        bool next;
        int32_t opened;  // 0: nothing
    };
    const Case cases[] = {
        {{11, 12, 13}, 12, true, 13},
        {{11, 12, 13}, 13, true, 11},        // wraps
        {{11, 12, 13}, 11, false, 13},       // wraps back
        {{11, -1, 12}, 11, true, 12},        // skips the banner row
        {{11, 12, -1}, 12, true, 0},         // the banner row last: no second wrap
        {{-1, 11, 12}, 11, false, 0},        // the banner row first
        {{11, 12, -1}, 11, false, 12},       // wraps back over the banner row to the last article
        {{11}, 11, true, 0},                 // alone
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        OpenArticleIn(news, c.ids, c.current);
        g_Requests.clear();
        if (c.next) {
            news.ShowNext();
        } else {
            news.ShowPrevious();
        }
        if (c.opened == 0) {
            EXPECT_TRUE(g_Requests.empty());
            EXPECT_EQ(news.documentId, c.current);
        } else {
            EXPECT_EQ(g_Requests, (std::vector<Request>{{SEC_NEWS, PS_DOCUMENT, c.opened}}));
            EXPECT_EQ(news.documentId, c.opened);
        }
    }
}

// The reader asked for an article or a gallery, then went Back before it
// came: its late arrival leaves the page as the reader left it.
TEST_F(MainPageTest, AnArticleOrAGalleryThatArrivesAfterBackFillsNothing) {
    struct Case {
        const char* name;
        int32_t level;         // what is asked for and arrives
        int32_t stateAfterBack;
    };
    const Case cases[] = {
        {"an article, back in its list", PS_DOCUMENT, PS_LIST},
        {"a gallery of an article, back in the article", PS_PHOTO, PS_DOCUMENT},
    };
    page.SwitchSection(SEC_NEWS, PS_REFRESH, 0);
    CContentPage& news = page.Section(SEC_NEWS);
    ArticleRecord arrived;
    arrived.id = 12;
    arrived.title = L"Пришла поздно";
    arrived.date = L"01.01.2020 10:00";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The article of row 1 open; rows 0 and 1 in the list.
        OpenArticleIn(news, {11, 12}, 12);
        news.article = ArticleRecord();
        if (c.level == PS_PHOTO) news.SetState(PS_PHOTO, 7, 1);  // a worker fetches the gallery
        news.SetState(PS_BACK, 0, 0);
        ASSERT_EQ(news.state, c.stateAfterBack);
        g_Requests.clear();
        g_CurrentArticle.Set(arrived);
        g_GalleryPhotos.Replace(GalleryPhotos(7, 2));
        page.OnUserMessage(parent.Get(), WM_DATA_READY, DataReadyParam(SEC_NEWS, c.level),
                           c.level == PS_PHOTO ? 7 : 12);
        EXPECT_EQ(news.state, c.stateAfterBack);
        // Nothing built unseen, no row's article opened, no photos taken.
        EXPECT_EQ(news.article.id, 0);
        EXPECT_EQ(news.documentId, 12);
        EXPECT_TRUE(g_Requests.empty());
        EXPECT_TRUE(news.photos.empty());
    }
}

TEST_F(MainPageTest, OfflineAGalleryThatCouldNotComeGivesTheNoticeAndGoesBack) {
    const struct {
        const char* name;
        const wchar_t* connection;
        bool photosCame;
        int boxes;
        int32_t state;
    } cases[] = {
        {"offline, nothing came", L"connection = offline", false, 1, PS_LIST},
        {"offline, the stored photos came", L"connection = offline", true, 0, PS_PHOTO},
        {"online, an empty gallery", L"connection = connected", false, 0, PS_PHOTO},
    };
    page.SwitchSection(SEC_PHOTO, PS_REFRESH, 0);
    CContentPage& photo = page.Section(SEC_PHOTO);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeardConnection device(c.connection);
        if (photo.state == PS_PHOTO) photo.SetState(PS_BACK, 0, 0);
        ASSERT_EQ(photo.state, PS_LIST);
        g_Answer = -1;  // a worker was started for the gallery
        photo.SetState(PS_OPEN, 7, 0);
        ASSERT_EQ(photo.state, PS_PHOTO);
        if (c.photosCame) g_GalleryPhotos.Replace(GalleryPhotos(7, 2));
        g_Boxes = 0;
        g_LastBoxText.clear();
        page.OnUserMessage(parent.Get(), WM_DATA_READY, MAKEWPARAM(PS_PHOTO, SEC_PHOTO), 7);
        EXPECT_EQ(g_Boxes, c.boxes);
        if (c.boxes != 0) {
            EXPECT_EQ(g_LastBoxText, GetStringTable().GetString(L"noinet"));
        }
        EXPECT_EQ(photo.state, c.state);
        // Back where the gallery was opened, the list shown and usable.
        if (c.state == PS_LIST) {
            EXPECT_TRUE(IsWindowVisible(photo.DocumentList()->GetHwnd()));
        }
    }
}

// Offline, a list that nothing was stored for gives the notice that Refresh
// gives; a stored list, the reader's own archive and an online page do not.
TEST_F(MainPageTest, OfflineAListThatCouldNotComeGivesTheNoticeAndStaysUsable) {
    const struct {
        const char* name;
        int32_t section;
        const wchar_t* connection;
        bool stored;
        int boxes;
    } cases[] = {
        {"offline, a rubric list not stored", SEC_RUBRICS, L"connection = offline", false, 1},
        {"offline, a stored rubric list", SEC_RUBRICS, L"connection = offline", true, 0},
        {"online, an empty rubric list", SEC_RUBRICS, L"connection = connected", false, 0},
        {"offline, an empty archive", SEC_ARCHIVE, L"connection = offline", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeardConnection device(c.connection);
        page.SwitchSection(c.section, PS_REFRESH, 0);
        CContentPage& content = page.Section(c.section);
        g_Answer = -1;  // a worker was started for the list
        content.SetState(PS_LIST, 1, 1);
        ASSERT_EQ(content.state, PS_LIST);
        g_RubricDocs.Replace(c.stored ? std::vector<ListItem>{Article(21, L"Сохранённая")} : std::vector<ListItem>{});
        g_Boxes = 0;
        g_LastBoxText.clear();
        page.OnUserMessage(parent.Get(), WM_DATA_READY, DataReadyParam(c.section, PS_LIST), 1);
        EXPECT_EQ(g_Boxes, c.boxes);
        if (c.boxes != 0) {
            EXPECT_EQ(g_LastBoxText, GetStringTable().GetString(L"noinet"));
        }
        EXPECT_EQ(content.state, PS_LIST);
        EXPECT_TRUE(IsWindowVisible(content.DocumentList()->GetHwnd()));
    }
}

// The first load fills the catalogues of sections nobody looks at yet:
// offline with nothing stored, only the section the reader is on says so,
// once, and not one box per hidden section.
TEST_F(MainPageTest, OfflineOnlyTheSectionShownGivesTheNotice) {
    HeardConnection device(L"connection = offline");
    for (int32_t section : {SEC_RUBRICS, SEC_THEMES, SEC_ISSUES}) page.Section(section).Fill(PS_CATALOGUE);
    EXPECT_EQ(g_Boxes, 0);
    g_Answer = 0;  // read from the store at once, as offline
    g_BehindTheBox = page.Section(SEC_RUBRICS).ContentList()->GetHwnd();
    page.SwitchSection(SEC_RUBRICS, PS_REFRESH, 0);
    ASSERT_EQ(page.Section(SEC_RUBRICS).state, PS_CATALOGUE);
    EXPECT_EQ(g_Boxes, 1);
    // The box comes over the (empty) catalogue, not over the black behind it.
    EXPECT_TRUE(g_ShownBehindTheBox);
    g_BehindTheBox = nullptr;
    // Another section's catalogue filled meanwhile stays silent.
    page.Section(SEC_THEMES).Fill(PS_CATALOGUE);
    EXPECT_EQ(g_Boxes, 1);
}

// The news that the first load opens is not the reader's asking: its fill
// stays silent, whenever it comes; the next load, the reader's, speaks.
TEST_F(MainPageTest, OfflineTheNewsTheFirstLoadOpensIsQuietOnce) {
    HeardConnection device(L"connection = offline");
    CContentPage& news = page.Section(SEC_NEWS);
    news.QuietNextLoad();
    g_Answer = -1;  // a worker was started for the news
    page.SwitchSection(SEC_NEWS, PS_LIST, 0);
    ASSERT_EQ(news.state, PS_LIST);
    // The worker, offline, did not bring the news.
    NoteListNotCome(SEC_NEWS, PS_LIST, 0);
    page.OnUserMessage(parent.Get(), WM_DATA_READY, DataReadyParam(SEC_NEWS, PS_LIST), 0);
    EXPECT_EQ(g_Boxes, 0);
    // Nothing stored came, and the list says it could not be loaded.
    EXPECT_EQ(news.DocumentList()->emptyNote.load(), EmptyNote::NotLoaded);
    news.SetState(PS_LIST, 0, 1);
    page.OnUserMessage(parent.Get(), WM_DATA_READY, DataReadyParam(SEC_NEWS, PS_LIST), 0);
    EXPECT_EQ(g_Boxes, 1);
}

// The end of update all fills the issues catalogue without a redraw: a fill
// that no redraw follows arms no notice for a later, unrelated redraw.
TEST_F(MainPageTest, OfflineAFillThatNoRedrawFollowsGivesNoNoticeLater) {
    HeardConnection device(L"connection = offline");
    g_Answer = 0;
    g_IssueList.Replace({});
    page.SwitchSection(SEC_ISSUES, PS_REFRESH, 0);
    ASSERT_EQ(page.Section(SEC_ISSUES).state, PS_CATALOGUE);
    g_Boxes = 0;
    g_LastBoxText.clear();
    page.OnUserMessage(parent.Get(), WM_UPDATE_ALL_DONE, 0, kPassNoConnection);
    EXPECT_EQ(g_Boxes, 1);
    page.Section(SEC_ISSUES).UpdateView(0);
    EXPECT_EQ(g_Boxes, 1);
}

// An article whose text was never downloaded cannot come offline: its head
// shows and the reader gets the notice that Refresh gives.
TEST_F(MainPageTest, OfflineAnArticleWithoutItsTextGivesTheNoticeAndStaysOpen) {
    const int32_t id = 424242;
    const struct {
        const char* name;
        const wchar_t* connection;
        bool textStored;
        int boxes;
    } cases[] = {
        {"offline, no text", L"connection = offline", false, 1},
        {"offline, the text stored", L"connection = offline", true, 0},
        {"online, no text yet", L"connection = connected", false, 0},
    };
    page.SwitchSection(SEC_NEWS, PS_REFRESH, 0);
    CContentPage& news = page.Section(SEC_NEWS);
    CreateDirectoryW((GetOptions().ProgramFolder() + L"\\data").c_str(), nullptr);
    const std::wstring textPath = ArticleTextPath(id);
    ArticleRecord arrived;
    arrived.id = id;
    arrived.title = L"Без текста";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeardConnection device(c.connection);
        DeleteFileW(textPath.c_str());
        if (c.textStored) {
            ASSERT_TRUE(WriteWholeFile(textPath, std::string("<\0p\0>\0", 6)));
        }
        if (news.state == PS_DOCUMENT) news.SetState(PS_BACK, 0, 0);
        g_Answer = -1;  // a worker was started for the article
        OpenArticleIn(news, {id}, id);
        ASSERT_EQ(news.state, PS_DOCUMENT);
        g_CurrentArticle.Set(arrived);
        g_Boxes = 0;
        g_LastBoxText.clear();
        page.OnUserMessage(parent.Get(), WM_DATA_READY, DataReadyParam(SEC_NEWS, PS_DOCUMENT), id);
        EXPECT_EQ(g_Boxes, c.boxes);
        if (c.boxes != 0) {
            EXPECT_EQ(g_LastBoxText, GetStringTable().GetString(L"noinet"));
        }
        // The article stays open with its head, usable as any other.
        EXPECT_EQ(news.state, PS_DOCUMENT);
        EXPECT_EQ(news.article.id, id);
    }
    DeleteFileW(textPath.c_str());
}

TEST_F(MainPageTest, APhotoGalleryMovesOnTheDarkBarAndOnePhotoStays) {
    g_Answer = 0;  // the photos are in the global list already
    page.SwitchSection(SEC_PHOTO, PS_REFRESH, 0);
    std::vector<PhotoRecord> photos = GalleryPhotos(7, 3);
    for (size_t i = 0; i < photos.size(); ++i) photos[i].comment = L"Снимок " + std::to_wstring(i + 1);
    g_GalleryPhotos.Replace(std::vector<PhotoRecord>(photos));
    CContentPage& photo = page.Section(SEC_PHOTO);
    photo.SetState(PS_OPEN, 7, 0);
    ASSERT_EQ(photo.state, PS_PHOTO);
    EXPECT_EQ(photo.photos.size(), 3u);
    EXPECT_EQ(g_GalleryPhotos.Size(), 0u);
    EXPECT_TRUE(photo.NavBar().dark);
    EXPECT_TRUE(IsWindowVisible(photo.PhotoView().GetHwnd()));
    RECT bar{};
    GetWindowRect(photo.NavBar().GetHwnd(), &bar);
    MapWindowPoints(nullptr, parent.Get(), reinterpret_cast<POINT*>(&bar), 2);
    EXPECT_EQ(bar.top, 0);  // over the tab bar
    EXPECT_EQ(photo.PhotoView().caption, L"Снимок 1");
    // Photos of a gallery not saved yet: the bar offers saving.
    EXPECT_EQ(photo.NavBar().Elements(), 0x3F);

    page.OnUserMessage(parent.Get(), WM_NAVIGATE, 0, NAV_NEXT);
    EXPECT_EQ(photo.PhotoView().photoIndex, 1);
    EXPECT_EQ(photo.NavBar().Elements(), 0x3F);
    page.OnUserMessage(parent.Get(), WM_NAVIGATE, 0, NAV_PREV);
    page.OnUserMessage(parent.Get(), WM_NAVIGATE, 0, NAV_PREV);
    EXPECT_EQ(photo.PhotoView().photoIndex, 2);  // wrapped to the last

    photo.photos.resize(1);
    photo.ShowPhoto(0);
    EXPECT_EQ(photo.ShowNext(), 0);
    EXPECT_EQ(photo.ShowPrevious(), 0);

    // Nothing to save without photos, whether a photo is shown or the view redrawn.
    photo.photos.clear();
    photo.ShowPhoto(0);
    EXPECT_EQ(photo.NavBar().Elements(), 0x3B);
    photo.NavBar().SetElements(0x3F);
    photo.UpdateView(0);
    EXPECT_EQ(photo.NavBar().Elements(), 0x3B);

    page.OnUserMessage(parent.Get(), WM_NAVIGATE, 0, NAV_BACK);
    EXPECT_EQ(photo.state, PS_LIST);
    EXPECT_FALSE(photo.NavBar().dark);
    EXPECT_FALSE(IsWindowVisible(photo.PhotoView().GetHwnd()));
}

}  // namespace
