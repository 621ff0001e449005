// The main page's links, banners and article pictures, headless: a page on a
// recording window, the dispatcher and the message boxes replaced, a
// scripted advertising manager in place, the shell's actions recorded by
// the platform stand-ins.
#include "DeviceSettingsFile.h"
#include "HeadlessMainPage.h"
#include "ItemListTestSupport.h"
#include "PictureFiles.h"
#include "ScratchFolder.h"
#include "ScriptedAdvMgr.h"
#include "ViewerWindow.h"
#include "adv/ArgbSurface.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/SqlFormat.h"
#include "core/SqliteDb.h"
#include "core/ScreenState.h"
#include "platform/htmlview/htmlview.h"
#include "service/PictureCache.h"
#include "service/WebImageMgr.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Request = HeadlessMainPage::Request;
std::vector<Request>& g_Requests = HeadlessMainPage::requests;

std::vector<std::wstring> g_Boxes;
int WINAPI RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT) {
    g_Boxes.push_back(text != nullptr ? text : L"");
    return IDOK;
}

ListItem Article(int32_t id) {
    ListItem item;
    item.id = id;
    item.title = L"t" + std::to_wstring(id);
    item.date = L"17.05.2024 10:00";
    return item;
}

class MainPageLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Boxes.clear();
        shell.Create();
        g_NewsItems.Replace({Article(11), Article(12), Article(13)}, 0);  // a page of its own, whatever an earlier test left
        page.SwitchSection(SEC_NEWS, PS_REFRESH, 0);
        page.Section(SEC_NEWS).Fill(PS_LIST);
        g_Requests.clear();
    }
    void TearDown() override {
        DestroyAdvMgr();
        g_NewsItems.Clear();
        g_LinkedThemeTitle.clear();
        GetOptions().autoimages = 1;
        GetOptions().forceUpdate = 0;
        GetOptions().SetProgramFolder(L"");
    }
    void SetConnected(bool connected) {
        device.Rewrite(std::wstring(L"connection = ") + (connected ? L"connected" : L"offline") + L"\n" +
                       DeviceSettingsFile::Recording());
    }
    // The shell actions recorded since the last call, each its kind and target.
    std::vector<std::wstring> Actions() {
        std::vector<std::wstring> kinds;
        const std::vector<std::wstring> lines = device.Recorded();
        for (size_t i = seenActions_; i < lines.size(); ++i) {
            const size_t tab = lines[i].find(L'\t', lines[i].find(L'\t') + 1);
            kinds.push_back(lines[i].substr(0, tab));
        }
        seenActions_ = lines.size();
        return kinds;
    }
    size_t seenActions_ = 0;
    // The news article's viewer, whose links are the article's.
    HWND ArticleViewer() { return page.Section(SEC_NEWS).Viewer().GetHwnd(); }

    DeviceSettingsFile device{L"connection = connected\n" + DeviceSettingsFile::Recording()};
    ScriptedAdvMgr& adv = ScriptedAdvMgr::Install();
    HeadlessMainPage shell{&RecordBox};
    RecordingParent& parent = shell.parent;
    CMainPage& page = shell.page;
};

TEST_F(MainPageLinkTest, LinksOpenGalleriesThemesAndBannersAndLeaveTheProgramOnlyThroughCheckedActions) {
    struct Case {
        const wchar_t* link;
        const wchar_t* action;  // recorded shell action, or null for none
    };
    const Case cases[] = {
        {L"http://example.org/a", L"ShellExecuteEx\thttp://example.org/a"},
        {L"mailto:desk@example.org", L"ShellExecuteEx\tmailto:desk@example.org"},
        {L"maps.example.org/x", L"ShellExecuteEx\thttp://maps.example.org/x"},
        {L"tel:+74951234567", L"PhoneMakeCall\t+74951234567"},
        // Kinds match at the start only: this is a web address.
        {L"http://h/?a=doc://5", L"ShellExecuteEx\thttp://h/?a=doc://5"},
        {L"sms:+79001234567", nullptr},
        {L"html:http://example.org/form", nullptr},
        {L"close", nullptr},
        {L"file:///C:/windows/notepad.exe", nullptr},
        {L"C:\\Windows\\notepad.exe", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.link);
        EXPECT_EQ(page.OnHotspot(ArticleViewer(), c.link), 1);
        const std::vector<std::wstring> actions = Actions();
        if (c.action == nullptr) {
            EXPECT_TRUE(actions.empty());
        } else {
            EXPECT_EQ(actions, std::vector<std::wstring>{c.action});
        }
    }
    EXPECT_TRUE(adv.actions.empty());
    EXPECT_EQ(page.CurrentPage()->state, PS_LIST);

    // "doc://" without a number opens nothing.
    EXPECT_EQ(page.OnHotspot(ArticleViewer(), L"doc://abc"), 1);
    EXPECT_TRUE(g_Requests.empty());

    // A gallery opens in the current page, forced.
    EXPECT_EQ(page.OnHotspot(ArticleViewer(), L"gal:7"), 1);
    EXPECT_EQ(page.CurrentPage()->state, PS_PHOTO);
    EXPECT_EQ(g_Requests, (std::vector<Request>{{SEC_NEWS, PS_PHOTO, 7}}));

    // The article's banner picture was tapped.
    page.OnHotspot(ArticleViewer(), L"adv:");
    ASSERT_EQ(adv.clicks.size(), 1u);
    EXPECT_EQ(adv.clicks[0].source, 2);
    EXPECT_EQ(adv.clicks[0].x, 0);
    EXPECT_EQ(adv.clicks[0].y, 0);
}

// An article link opens through the page state, which fetches what the
// article lacks; the article the page shows already is left as it is. From a
// full-screen banner page the reader leaves the banner for the article:
// nothing is built into the viewer hidden behind it.
TEST_F(MainPageLinkTest, AnArticleLinkOpensThroughThePageStateAndLeavesABannerPage) {
    CContentPage& news = page.Section(SEC_NEWS);
    HeadlessMainPage::answer = -1;  // a worker brings each article
    news.SetState(PS_OPEN, 12, 0);
    ASSERT_EQ(news.state, PS_DOCUMENT);
    g_Requests.clear();
    EXPECT_EQ(page.OnHotspot(ArticleViewer(), L"doc://13"), 1);
    EXPECT_EQ(g_Requests, (std::vector<Request>{{SEC_NEWS, PS_DOCUMENT, 13}}));
    EXPECT_EQ(news.state, PS_DOCUMENT);
    EXPECT_EQ(news.documentId, 13);
    g_Requests.clear();
    EXPECT_EQ(page.OnHotspot(ArticleViewer(), L"doc://13"), 1);
    EXPECT_TRUE(g_Requests.empty());

    news.SetState(PS_BACK, 0, 0);
    ASSERT_EQ(news.state, PS_LIST);
    page.BannerViewer().Show();
    ASSERT_NE(page.BannerViewer().IsVisible(), 0);
    g_Requests.clear();
    EXPECT_EQ(page.OnHotspot(page.BannerViewer().GetHwnd(), L"doc://11"), 1);
    EXPECT_EQ(page.BannerViewer().IsVisible(), 0);
    EXPECT_EQ(news.state, PS_DOCUMENT);
    EXPECT_EQ(news.documentId, 11);
    EXPECT_EQ(g_Requests, (std::vector<Request>{{SEC_NEWS, PS_DOCUMENT, 11}}));
    EXPECT_TRUE(adv.pixels.empty());
    EXPECT_TRUE(adv.actions.empty());
}

TEST_F(MainPageLinkTest, AThemeLinkOpensTheThemeWithItsTitleAndAnUnknownThemeOfflineSaysNoInet) {
    const struct {
        const wchar_t* link;
        const wchar_t* title;
    } cases[] = {{L"the:12|Цены", L"Цены"}, {L"the:12", L""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.link);
        page.SwitchSection(SEC_NEWS, PS_LIST, 0);
        g_Requests.clear();
        page.OnHotspot(ArticleViewer(), c.link);
        EXPECT_EQ(page.CurrentPage()->section, SEC_THEMES);
        EXPECT_EQ(page.CurrentPage()->state, PS_LIST);
        EXPECT_EQ(page.CurrentPage()->listId, 12);
        EXPECT_EQ(g_LinkedThemeTitle, c.title);
        EXPECT_EQ(g_Requests, (std::vector<Request>{{SEC_THEMES, PS_LIST, 12}}));
    }
    // The database knows no theme 13 and there is no connection.
    page.SwitchSection(SEC_NEWS, PS_LIST, 0);
    SetConnected(false);
    g_Requests.clear();
    page.OnHotspot(ArticleViewer(), L"the:13|X");
    EXPECT_EQ(page.CurrentPage()->section, SEC_NEWS);
    EXPECT_TRUE(g_Requests.empty());
    EXPECT_EQ(g_Boxes.size(), 1u);
}

// Only a viewer's own notifications are read as links; a link is the
// banner's action only when the banner page's viewer was tapped, whatever is
// shown over the article.
TEST_F(MainPageLinkTest, LinksAreTakenOnlyFromTheViewersAndFollowTheViewerTapped) {
    const auto notify = [&](HWND from, const wchar_t* link) {
        HtmlViewNotify tap{};
        tap.hdr.hwndFrom = from;
        tap.hdr.code = NM_HOTSPOT;
        tap.target = link;
        return page.OnNotify(parent.Get(), 0, reinterpret_cast<LPARAM>(&tap));
    };
    // Another control's notification of the same code is no link.
    EXPECT_EQ(notify(page.TabBar().GetHwnd(), L"gal:7"), 0);
    EXPECT_EQ(page.CurrentPage()->state, PS_LIST);
    EXPECT_TRUE(g_Requests.empty());

    // An article's web link while a banner page is shown goes to the browser.
    page.BannerViewer().Show();
    EXPECT_EQ(notify(ArticleViewer(), L"http://example.org/a"), 1);
    EXPECT_EQ(Actions(), std::vector<std::wstring>{L"ShellExecuteEx\thttp://example.org/a"});
    EXPECT_TRUE(adv.actions.empty());
    EXPECT_TRUE(page.BannerViewer().IsVisible());
    // The banner page's own link is the banner's action.
    EXPECT_EQ(notify(page.BannerViewer().GetHwnd(), L"http://example.org/a"), 1);
    EXPECT_EQ(adv.actions, std::vector<std::wstring>{L"http://example.org/a"});
    EXPECT_TRUE(Actions().empty());

    // The article viewer's gallery link opens the gallery.
    EXPECT_EQ(notify(ArticleViewer(), L"gal:7"), 1);
    EXPECT_EQ(page.CurrentPage()->state, PS_PHOTO);
}

TEST_F(MainPageLinkTest, LinksOfTheFullScreenBannerPageAreTheBannersActionsAndCloseHidesIt) {
    page.BannerViewer().Show();
    page.OnHotspot(page.BannerViewer().GetHwnd(), L"tel:+74951234567");
    EXPECT_TRUE(page.BannerViewer().IsVisible());
    page.OnHotspot(page.BannerViewer().GetHwnd(), L"close");
    EXPECT_FALSE(page.BannerViewer().IsVisible());
    EXPECT_EQ(adv.actions, (std::vector<std::wstring>{L"tel:+74951234567", L"close"}));
    // Over a list, the place is the list's.
    EXPECT_EQ(adv.actionPlaces, (std::vector<int32_t>{1, 1}));
    EXPECT_TRUE(Actions().empty());
}

TEST_F(MainPageLinkTest, TheBannerRowTapReportsThePointInsideTheBanner) {
    adv.bannersReady = 1;
    adv.place = 2;
    // With LOGPIXELSY 96 the banner is 77 px high: y 100 lies 23 px into it.
    page.Section(SEC_NEWS).Fill(PS_LIST);
    ASSERT_EQ(page.Section(SEC_NEWS).DocumentList()->FindRow(-1), 1);
    page.OnUserMessage(parent.Get(), WM_CHANGE_PAGE_STATE, static_cast<WPARAM>(-1), MAKELPARAM(30, 100));
    // A point above the row's band reads as a negative y: the remainder stays in the banner.
    page.OnUserMessage(parent.Get(), WM_CHANGE_PAGE_STATE, static_cast<WPARAM>(-1), MAKELPARAM(30, -10));
    ASSERT_EQ(adv.clicks.size(), 2u);
    EXPECT_EQ(adv.clicks[0].source, 1);
    EXPECT_EQ(adv.clicks[0].x, 30);
    EXPECT_EQ(adv.clicks[0].y, 23);
    EXPECT_EQ(adv.clicks[1].y, 67);
    EXPECT_EQ(page.CurrentPage()->state, PS_LIST);
}

TEST_F(MainPageLinkTest, TheBannerRowStandsAtItsPlaceClampedAndGoesWithKindZero) {
    CContentPage& news = page.Section(SEC_NEWS);
    CItemListCtrl& list = *news.DocumentList();
    adv.bannersReady = 1;
    struct Case {
        int32_t place;
        int32_t rows;
        int32_t position;  // -1: none
    };
    const Case cases[] = {{5, 3, 1}, {3, 5, 2}, {1, 3, 0}, {0, 3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "place " << c.place << " in " << c.rows);
        std::vector<ListItem> items;
        for (int32_t i = 0; i < c.rows; ++i) items.push_back(Article(20 + i));
        g_NewsItems.Replace(std::move(items));
        news.Fill(PS_LIST);
        while (list.FindRow(-1) >= 0) list.DeleteRow(list.FindRow(-1));
        adv.place = c.place;
        news.UpdateListBanner(1);
        EXPECT_EQ(list.FindRow(-1), c.position);
        news.UpdateListBanner(0);
        EXPECT_EQ(list.FindRow(-1), -1);
    }
    // While the schemes are updated, a list is filled without a banner row.
    adv.bannersReady = 0;
    adv.place = 2;
    news.Fill(PS_LIST);
    EXPECT_EQ(list.FindRow(-1), -1);
    adv.bannersReady = 1;
    news.Fill(PS_LIST);
    EXPECT_EQ(list.FindRow(-1), 1);
}

TEST_F(MainPageLinkTest, TheSlideTimersRunInHoldOutAndEndWithTheViewHidden) {
    HWND window = parent.Get();
    // The slide runs over an article.
    page.Section(SEC_NEWS).SetState(PS_OPEN, 11, 0);
    ASSERT_TRUE(page.Section(SEC_NEWS).Viewer().IsVisible());
    page.StartBannerSlide();
    // The view slides in until it is up, then the hold begins.
    for (int i = 0; i < 1000 && page.SlideDirection() == 1; ++i) page.OnTimer(IDT_BANNER_STEP);
    EXPECT_TRUE(page.BannerView().IsVisible());
    EXPECT_EQ(page.SlideDirection(), 0);
    EXPECT_FALSE(KillTimer(window, IDT_BANNER_STEP));
    page.OnTimer(IDT_BANNER_HOLD);
    EXPECT_FALSE(KillTimer(window, IDT_BANNER_HOLD));
    // It slides out until the step timer takes over again.
    bool out = false;
    for (int i = 0; i < 1000 && !out; ++i) {
        page.OnTimer(IDT_BANNER_SLIDE);
        out = KillTimer(window, IDT_BANNER_STEP) != 0;
    }
    EXPECT_TRUE(out);
    EXPECT_FALSE(KillTimer(window, IDT_BANNER_SLIDE));
    // The slide is over: the banner goes into the page.
    page.OnTimer(IDT_BANNER_STEP);
    EXPECT_FALSE(page.BannerView().IsVisible());
    EXPECT_EQ(page.SlideDirection(), 1);
    EXPECT_FALSE(KillTimer(window, IDT_BANNER_STEP));

    // A user action mid-slide ends it at once, with every timer stopped.
    page.StartBannerSlide();
    page.OnTimer(IDT_BANNER_STEP);
    ASSERT_TRUE(page.BannerView().IsVisible());
    page.OnUserMessage(window, WM_USER_ACTIVITY, 0, 0);
    EXPECT_FALSE(page.BannerView().IsVisible());
    EXPECT_EQ(page.SlideDirection(), 1);
    EXPECT_FALSE(KillTimer(window, IDT_BANNER_HOLD));
    // Without a slide, the next article's banner goes straight in.
    page.OnUserMessage(window, WM_USER_ACTIVITY, 0, 0);
    EXPECT_EQ(page.SlideDirection(), 0);
}

TEST_F(MainPageLinkTest, PicturesOfThePageComeFromTheCacheTheResourcesOrThePlaceholder) {
    ViewerWindow viewer;
    HWND target = viewer.window;
    // Switched-off pictures show the placeholder, owned by the viewer.
    GetOptions().autoimages = 0;
    EXPECT_EQ(page.OnInlineImage(target, L"img:http://h/p.jpg", 5), 1);
    // Pager arrows on white, owned; the camera lent.
    EXPECT_EQ(page.OnInlineImage(target, L"pgl", 6), 1);
    EXPECT_EQ(page.OnInlineImage(target, L"photo", 7), 1);
    // The banner's place: a placeholder now, the cookie kept for the banner.
    EXPECT_EQ(page.OnInlineImage(target, L"adv:", 8), 1);
    EXPECT_EQ(page.CurrentPage()->bannerCookie, 8u);
    // An unknown name leaves the viewer its own placeholder.
    EXPECT_EQ(page.OnInlineImage(target, L"logo.png", 9), 0);
    const std::vector<HtmlViewImage>& given = ViewerWindow::Given();
    ASSERT_EQ(given.size(), 4u);
    EXPECT_EQ(given[0].cookie, 5u);
    EXPECT_EQ(given[0].own, 1);
    EXPECT_EQ(given[1].own, 1);
    EXPECT_EQ(BitmapPixel(given[1].bitmap, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(given[2].own, 0);
    EXPECT_EQ(given[3].cookie, 8u);
    for (const HtmlViewImage& image : given) {
        EXPECT_EQ(BitmapSize(image.bitmap).cx, image.width);
        EXPECT_EQ(BitmapSize(image.bitmap).cy, image.height);
    }
}

// A banner page's "background-image:url('" picture is rewritten inside the
// quotes, so the viewer names it "'advhtml:...'"; "background:url(" puts the
// quotes after "advhtml:", and the cache holds that quoted text's file.
TEST_F(MainPageLinkTest, BannerPagePicturesNamedInQuotesComeFromTheBannerCache) {
    ScratchFolder program;
    program.MakeFolder(L"stat");
    const std::wstring keptFolder = GetOptions().ProgramFolder();
    GetOptions().SetProgramFolder(program.Path());
    ASSERT_TRUE(WritePicture(BannerPicturePath(L"http://h/full.png", L"\\stat\\"), SolidPixels(6, 4, 0xFFFF0000),
                             PictureFormat::Png));
    ASSERT_TRUE(WritePicture(BannerPicturePath(L"'http://h/back.png'", L"\\stat\\"),
                             SolidPixels(6, 4, 0xFFFF0000), PictureFormat::Png));
    ViewerWindow viewer;
    const wchar_t* names[] = {L"'advhtml:http://h/full.png'", L"\"advhtml:http://h/full.png\"",
                              L"advhtml:'http://h/back.png'"};
    for (const wchar_t* name : names) {
        SCOPED_TRACE(testing::Message() << name);
        ViewerWindow::Given().clear();
        EXPECT_EQ(page.OnInlineImage(viewer.window, name, 30), 1);
        ASSERT_EQ(ViewerWindow::Given().size(), 1u);
        const HtmlViewImage image = ViewerWindow::Given()[0];
        EXPECT_EQ(image.own, 1);
        EXPECT_EQ(BitmapPixel(image.bitmap, 1, 1), 0xFF0000u);
        DeleteObject(image.bitmap);
    }
    ViewerWindow::Given().clear();
    GetOptions().SetProgramFolder(keptFolder);
}

// A saved article's picture shows offline from the archive's copy, the
// picture cache gone: nothing is awaited from the image thread. Anything
// else, an article linked from it and shown in the archive too, reads only
// the cache.
TEST_F(MainPageLinkTest, AnArchivedArticlesPictureComesFromTheArchivesCopy) {
    ScratchFolder program;
    program.MakeFolder(L"data");
    ScratchFolder documents;
    const std::wstring keptFolder = GetOptions().ProgramFolder();
    const std::wstring keptDocuments = GetOptions().DocumentsFolder();
    GetOptions().SetProgramFolder(program.Path());
    GetOptions().SetDocumentsFolder(documents.Path());
    GetDbManager()->OpenArchiveDatabase(documents.Path() + L"\\archive.db");
    constexpr int32_t kSaved = 5, kLinked = 6;
    {
        SqliteDb db;
        db.Open(documents.Path() + L"\\archive.db");
        db.Execute(FormatSql("INSERT INTO Docs (DocId, Date, Title, SubTitle, Thumb, RubricID) "
                             "VALUES (%d, '', 't', '', '', 0);",
                             kSaved));
    }
    SetConnected(false);
    const std::wstring url = L"http://127.0.0.1:9/kept.png";
    ASSERT_TRUE(WritePicture(ArchivedPicturePath(url), SolidPixels(6, 4, 0xFF00FF00), PictureFormat::Png));
    ASSERT_TRUE(CWebImageMgr::InitImaging());
    ViewerWindow viewer;
    const struct {
        const char* name;
        int32_t section;
        int32_t article;
        bool archivesCopy;
    } rows[] = {
        {"the saved article in the archive", SEC_ARCHIVE, kSaved, true},
        {"a linked article in the archive", SEC_ARCHIVE, kLinked, false},
        {"the saved article in the news", SEC_NEWS, kSaved, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        page.SwitchSection(row.section, PS_DOCUMENT, row.article);
        CContentPage& shown = page.Section(row.section);
        ASSERT_EQ(shown.state, PS_DOCUMENT);
        shown.awaitedPictures.clear();
        ViewerWindow::Given().clear();
        EXPECT_EQ(page.OnInlineImage(viewer.window, L"img:" + url, 40), 1);
        EXPECT_EQ(shown.awaitedPictures.empty(), row.archivesCopy);
        ASSERT_EQ(ViewerWindow::Given().size(), row.archivesCopy ? 1u : 0u);
        if (row.archivesCopy) {
            EXPECT_EQ(BitmapPixel(ViewerWindow::Given()[0].bitmap, 1, 1), 0x00FF00u);
            DeleteObject(ViewerWindow::Given()[0].bitmap);
        }
        shown.SetState(PS_BACK, 0, 0);
    }
    ViewerWindow::Given().clear();
    CWebImageMgr::ReleaseImaging();
    ReleaseDbManager();
    GetOptions().SetDocumentsFolder(keptDocuments);
    GetOptions().SetProgramFolder(keptFolder);
}

TEST_F(MainPageLinkTest, ArticlePicturesThatAreDueReachTheirOwnCookiesAndNeverAnotherArticle) {
    CContentPage& news = page.Section(SEC_NEWS);
    ViewerWindow viewer;
    // Two pictures not in the cache; a URL with ")" keeps it whole.
    const std::wstring first = L"http://127.0.0.1:9/none-a.jpg";
    const std::wstring second = L"http://127.0.0.1:9/none-(b).jpg";
    EXPECT_EQ(page.OnInlineImage(viewer.window, L"img:" + first, 21), 1);
    EXPECT_EQ(page.OnInlineImage(viewer.window, L"img:(3)" + second, 22), 1);
    EXPECT_EQ(news.awaitedPictures,
              (std::vector<AwaitedPicture>{{21, PictureKey(first), 0}, {22, PictureKey(second), 3}}));
    EXPECT_TRUE(ViewerWindow::Given().empty());

    // A rubric picture or cover of the same address, come or failed, is the
    // catalogue's: the article still waits for its own.
    HDC screen = GetDC(nullptr);
    HBITMAP cover = CreateCompatibleBitmap(screen, 8, 6);
    EXPECT_EQ(page.OnUserMessage(parent.Get(), WM_COVER_READY, PictureKey(first), reinterpret_cast<LPARAM>(cover)), 0);
    EXPECT_EQ(page.OnUserMessage(parent.Get(), WM_COVER_READY, PictureKey(second), 0), 0);
    EXPECT_EQ(news.awaitedPictures.size(), 2u);
    EXPECT_TRUE(ViewerWindow::Given().empty());
    DeleteObject(cover);

    // Each arrives; the page owns and deletes what the image thread gave.
    HBITMAP a = CreateCompatibleBitmap(screen, 8, 6);
    HBITMAP b = CreateCompatibleBitmap(screen, 8, 6);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(page.OnUserMessage(parent.Get(), WM_IMAGE_READY, PictureKey(second), reinterpret_cast<LPARAM>(b)), 1);
    EXPECT_EQ(GetObjectType(b), 0u);
    EXPECT_EQ(news.awaitedPictures, (std::vector<AwaitedPicture>{{21, PictureKey(first), 0}}));
    // A new article page forgets what the old one waited for.
    news.BuildDocumentHtml(ArticleRecord(), false);
    EXPECT_TRUE(news.awaitedPictures.empty());
    EXPECT_EQ(page.OnUserMessage(parent.Get(), WM_IMAGE_READY, PictureKey(first), reinterpret_cast<LPARAM>(a)), 0);
    EXPECT_NE(GetObjectType(a), 0u);
    DeleteObject(a);
}

TEST_F(MainPageLinkTest, FullScreenBannersOpenOnlyWhatCanBeShown) {
    BannerRecord picture;
    picture.BannerKind = 1;
    // The big banner refuses what it cannot play.
    EXPECT_EQ(page.ShowFullScreenBanner(picture), 0);
    EXPECT_FALSE(page.BigBanner().IsVisible());
    BannerRecord html;
    html.BannerKind = 2;
    EXPECT_EQ(page.ShowFullScreenBanner(html), 0);
    EXPECT_FALSE(page.BannerViewer().IsVisible());
    adv.html = L"<p><a href=\"close\">x</a></p>";
    EXPECT_EQ(page.ShowFullScreenBanner(html), 1);
    EXPECT_TRUE(page.BannerViewer().IsVisible());
    // A rotation closes it.
    page.SetSize(320, 240);
    EXPECT_FALSE(page.BannerViewer().IsVisible());
    EXPECT_EQ(GetAdvMgr()->GetBannerHost(), &page);
}

// Closing the big banner refreshes a list only while no banners are ready
// (its banner row goes); the full-screen action only hides it. Both give
// the list its keys back.
TEST_F(MainPageLinkTest, TheBigBannersFullScreenActionHidesItWithoutRefreshingThePage) {
    CContentPage& news = page.Section(SEC_NEWS);
    CItemListCtrl& list = *news.DocumentList();
    BannerRecord record;
    record.BannerKind = 1;
    for (int i = 0; i < 2; ++i) {
        GraphicsElement element;
        element.picture = new CArgbSurface(40, 20, 0xFF0000FF);
        element.ActionID = 10;
        record.portrait.graphics.push_back(std::move(element));
    }
    AnimationStep still;
    still.NextAnimation = -1;
    still.objects.resize(2);
    record.portrait.animations = {still};
    HWND banner = page.BigBanner().GetHwnd();
    const struct {
        const char* name;
        int32_t bannersReady;
        std::vector<std::pair<UINT, WPARAM>> keys;
        bool rowStays;
    } cases[] = {
        {"full-screen action", 0, {{WM_KEYUP, VK_RIGHT}, {WM_KEYUP, VK_RETURN}}, true},
        {"Back with no banners ready", 0, {{WM_KEYDOWN, VK_BACK}, {WM_KEYUP, VK_BACK}}, false},
        {"Back with banners ready", 1, {{WM_KEYDOWN, VK_BACK}, {WM_KEYUP, VK_BACK}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        adv.bannersReady = 1;
        adv.place = 2;
        news.Fill(PS_LIST);
        ASSERT_EQ(list.FindRow(-1), 1);
        adv.bannersReady = c.bannersReady;
        adv.pixels.clear();
        ASSERT_EQ(page.ShowFullScreenBanner(record), 1);
        ASSERT_EQ(GetFocus(), banner);
        for (const auto& key : c.keys) SendMessageW(banner, key.first, key.second, 0);
        EXPECT_FALSE(page.BigBanner().IsVisible());
        EXPECT_EQ(list.FindRow(-1) == 1, c.rowStays);
        // No refresh ever rotates the list banner.
        EXPECT_TRUE(adv.pixels.empty());
        EXPECT_EQ(GetFocus(), list.GetHwnd());
    }
    page.BigBanner().Close();
    for (BannerImageSlot* slot : {&record.portrait, &record.landscape}) {
        for (GraphicsElement& element : slot->graphics) {
            CArgbSurface* picture = element.picture;
            if (picture != nullptr) picture->Free();
            delete picture;
        }
    }
}

// Watches the pictures given to a real viewer window: each record's cookie,
// ownership and corner pixels, taken as it arrives (the viewer may delete
// an owned picture later).
struct ViewerPictureWatch {
    struct Given {
        uint32_t cookie;
        int32_t own;
        HBITMAP bitmap;
        uint32_t pixel;      // top left
        uint32_t lastPixel;  // bottom right
    };
    explicit ViewerPictureWatch(HWND viewer) : window(viewer) {
        Watched() = this;
        original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(viewer, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
    }
    ~ViewerPictureWatch() {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        Watched() = nullptr;
    }
    static ViewerPictureWatch*& Watched() {
        static ViewerPictureWatch* watched = nullptr;
        return watched;
    }
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        ViewerPictureWatch* self = Watched();
        if (message == DTM_SETIMAGE) {
            const auto* image = reinterpret_cast<const HtmlViewImage*>(lParam);
            const SIZE size = BitmapSize(image->bitmap);
            self->given.push_back({image->cookie, image->own, image->bitmap, BitmapPixel(image->bitmap, 0, 0),
                                   BitmapPixel(image->bitmap, size.cx - 1, size.cy - 1)});
        }
        return CallWindowProcW(self->original, window, message, wParam, lParam);
    }
    HWND window;
    WNDPROC original = nullptr;
    std::vector<Given> given;
};

// The article's banner reaches the page once, as a copy the viewer owns,
// under the cookie of the page's banner place: at the end of the slide, and
// a user action after it sends nothing more.
TEST_F(MainPageLinkTest, TheArticleBannerGoesIntoThePageOnceAsTheViewersOwnCopy) {
    CContentPage& news = page.Section(SEC_NEWS);
    news.SetState(PS_OPEN, 11, 0);
    ASSERT_TRUE(news.Viewer().IsVisible());
    HDC screen = GetDC(nullptr);
    adv.bitmap = CreateCompatibleBitmap(screen, 40, 20);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, adv.bitmap);
    const RECT all = {0, 0, 40, 20};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    DeleteObject(red);
    SelectObject(dc, old);
    DeleteDC(dc);
    adv.bannersReady = 1;
    adv.kind = 1;
    ArticleRecord article;
    article.id = 11;
    news.BuildDocumentHtml(article, false);
    ASSERT_NE(news.bannerId, -1);

    ViewerPictureWatch watch(news.Viewer().GetHwnd());
    // The page names the banner's place as the viewer lays it out.
    page.OnInlineImage(news.Viewer().GetHwnd(), L"adv:", 8);
    ASSERT_EQ(watch.given.size(), 1u);  // the placeholder
    page.StartBannerSlide();
    for (int i = 0; i < 1000 && page.SlideDirection() == 1; ++i) page.OnTimer(IDT_BANNER_STEP);
    page.OnTimer(IDT_BANNER_HOLD);
    for (int i = 0; i < 1000 && KillTimer(parent.Get(), IDT_BANNER_STEP) == 0; ++i) page.OnTimer(IDT_BANNER_SLIDE);
    page.OnTimer(IDT_BANNER_STEP);
    EXPECT_FALSE(page.BannerView().IsVisible());
    page.OnUserMessage(parent.Get(), WM_USER_ACTIVITY, 0, 0);
    page.OnUserMessage(parent.Get(), WM_USER_ACTIVITY, 0, 0);
    ASSERT_EQ(watch.given.size(), 2u);
    EXPECT_EQ(watch.given[1].cookie, 8u);
    EXPECT_EQ(watch.given[1].own, 1);
    EXPECT_NE(watch.given[1].bitmap, adv.bitmap);
    EXPECT_EQ(watch.given[1].pixel, 0xFF0000u);
    // The banner's picture was lent and stays the manager's.
    EXPECT_NE(GetObjectType(adv.bitmap), 0u);
    news.BuildDocumentHtml(ArticleRecord(), true);
    DeleteObject(adv.bitmap);
}

// A banner made for one orientation only (a portrait banner on a screen
// turned to landscape) is laid out at that orientation's width, so the view
// is as wide as the banner, and stands centred over the article; a tap is
// looked up in that same layout.
TEST_F(MainPageLinkTest, AnArticleBannerOfTheOtherOrientationIsLaidOutForItAndCentred) {
    CContentPage& news = page.Section(SEC_NEWS);
    news.SetState(PS_OPEN, 11, 0);
    ASSERT_TRUE(news.Viewer().IsVisible());
    adv.bannersReady = 1;
    adv.kind = 2;
    // Taller than any viewer: the banner slides in over the article.
    adv.html = L"<div style=\"height:3000px\"><a href=\"tel:123\"><b>CALL US NOW</b></a></div>";
    const int32_t shown = IsPortrait() ? 1 : 0;
    adv.htmlPortrait = 1 - shown;
    const int32_t shorter = std::min(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    const int32_t longer = std::max(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    ASSERT_NE(shorter, longer);
    ArticleRecord article;
    article.id = 11;
    news.BuildDocumentHtml(article, false);
    ASSERT_NE(news.bannerId, -1);
    CAdvView& view = page.BannerView();
    EXPECT_EQ(view.GetWidth(), adv.htmlPortrait != 0 ? shorter : longer);
    RECT client{};
    GetClientRect(parent.Get(), &client);
    RECT placed{};
    GetWindowRect(view.GetHwnd(), &placed);
    POINT topLeft{placed.left, placed.top};
    ScreenToClient(parent.Get(), &topLeft);
    EXPECT_EQ(topLeft.x, (client.right - view.GetWidth()) / 2);
    std::wstring link;
    EXPECT_EQ(page.HitTestAdvLink(5, 5, link), 1);
    EXPECT_EQ(link, L"tel:123");
    page.StopBannerSlide();
    news.BuildDocumentHtml(ArticleRecord(), true);
}

// The list banner is drawn for the orientation shown and then for the other
// one (for a rotation); a tap still finds the link of the layout shown.
TEST_F(MainPageLinkTest, ABannerTapLooksInTheLayoutShownNotTheOneDrawnLast) {
    adv.bannersReady = 1;
    adv.kind = 2;
    adv.html = L"<a href=\"tel:123\"><b>CALL US NOW</b></a>";
    adv.landscapeHtml = L"<a href=\"sms:456\"><b>SEND AN SMS</b></a>";
    const int32_t shown = IsPortrait() ? 1 : 0;
    ASSERT_EQ(page.RenderHtmlBanner(shown, 1), 2);
    ASSERT_EQ(page.RenderHtmlBanner(1 - shown, 0), 2);
    std::wstring link;
    EXPECT_EQ(page.HitTestAdvLink(5, 5, link), 1);
    EXPECT_EQ(link, shown != 0 ? L"tel:123" : L"sms:456");
}

// A banner of two picture links, a call first and a shop second: a tap on
// each picture finds that picture's link.
TEST_F(MainPageLinkTest, ATapOnABannerPictureFindsThatPicturesLink) {
    adv.bannersReady = 1;
    adv.kind = 2;
    adv.html = adv.landscapeHtml =
        L"<a href=\"tel:+74951234567\"><img width=\"60\" height=\"30\"></a>"
        L"<a href=\"http://shop.example/\"><img width=\"60\" height=\"30\"></a>";
    ASSERT_EQ(page.RenderHtmlBanner(IsPortrait() ? 1 : 0, 1), 2);
    std::wstring link;
    EXPECT_EQ(page.HitTestAdvLink(90, 10, link), 1);
    EXPECT_EQ(link, L"http://shop.example/");
    EXPECT_EQ(page.HitTestAdvLink(10, 10, link), 1);
    EXPECT_EQ(link, L"tel:+74951234567");
}

// An HTML banner's show counts only once the page has drawn it, in a list
// and in an article; one that cannot be drawn is let go uncounted.
TEST_F(MainPageLinkTest, AnHtmlBannerCountsItsShowOnlyOnceItIsDrawn) {
    CContentPage& news = page.Section(SEC_NEWS);
    adv.bannersReady = 1;
    adv.kind = 2;
    const struct {
        const wchar_t* html;
        int32_t counted;
    } cases[] = {{L"", 0}, {L"<p style=\"height:20px\">banner</p>", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        adv.html = c.html;
        adv.showsCounted = 0;
        adv.releases = 0;
        page.OnUserMessage(parent.Get(), WM_SHOW_LIST_BANNER, 0, 0);
        EXPECT_EQ(adv.showsCounted, c.counted);
        EXPECT_EQ(adv.releases, 1 - c.counted);

        adv.showsCounted = 0;
        adv.releases = 0;
        ArticleRecord article;
        article.id = 11;
        news.BuildDocumentHtml(article, false);
        EXPECT_EQ(adv.showsCounted, c.counted);
        EXPECT_EQ(adv.releases, 1 - c.counted);
        EXPECT_EQ(news.bannerId != -1, c.counted == 1);
        EXPECT_EQ(page.BannerView().GetBannerType(), c.counted == 1 ? 2 : 0);
    }
}

// An article picture shows its number at its top left on the number's
// background, from the cache at once as well as when it arrives from the
// image thread; one without a number, or a failed download, shows none.
TEST_F(MainPageLinkTest, ArticlePicturesShowTheirNumberFromTheCacheAndWhenTheyArrive) {
    ScratchFolder folder;
    folder.MakeFolder(L"data");
    GetOptions().SetProgramFolder(folder.Path());
    ImagingFactory imaging;
    HeldPictureQueue queue;
    CContentPage& news = page.Section(SEC_NEWS);
    ViewerPictureWatch watch(news.Viewer().GetHwnd());
    constexpr uint32_t kGreen = 0x00FF00u;
    constexpr uint32_t kNumberBackground = 0xC8C8FFu;  // RGB(200, 200, 255)
    const struct Case {
        const wchar_t* kind;
        bool cached;
        bool arrives;  // a download's picture (false: the download failed)
        bool numbered;
    } cases[] = {
        {L"img:(4)", true, false, true},  {L"img:", true, false, false},   {L"img:(7)", false, true, true},
        {L"img:", false, true, false},    {L"img:(2)", false, false, false},
    };
    uint32_t cookie = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.kind) + (c.cached ? L" cached" : c.arrives ? L" arrives" : L" fails"));
        const std::wstring url = L"http://127.0.0.1:9/number-" + std::to_wstring(cookie) + L".png";
        const uint32_t key = PictureKey(url);
        if (c.cached) {
            ASSERT_TRUE(WritePicture(PictureCachePath(key), SolidPixels(60, 40, 0xFF000000u | kGreen),
                                     PictureFormat::Png));
        }
        const size_t given = watch.given.size();
        const std::vector<ImageRequest> queued =
            queue.Hold([&] { EXPECT_EQ(page.OnInlineImage(news.Viewer().GetHwnd(), c.kind + url, cookie), 1); });
        if (!c.cached) {
            ASSERT_EQ(queued.size(), 1u);
            EXPECT_EQ(queued[0].url, url);
            EXPECT_EQ(watch.given.size(), given);
            HBITMAP arrived = c.arrives ? MakeBitmap(60, 40, [](int32_t, int32_t) { return kGreen; }) : nullptr;
            EXPECT_EQ(page.OnUserMessage(parent.Get(), WM_IMAGE_READY, key, reinterpret_cast<LPARAM>(arrived)), 1);
        } else {
            EXPECT_TRUE(queued.empty());
        }
        ASSERT_EQ(watch.given.size(), given + 1);
        const ViewerPictureWatch::Given& image = watch.given.back();
        EXPECT_EQ(image.cookie, cookie);
        if (c.numbered) {
            EXPECT_EQ(image.pixel, kNumberBackground);
        } else {
            EXPECT_NE(image.pixel, kNumberBackground);
        }
        if (c.cached || c.arrives) {
            EXPECT_EQ(image.lastPixel, kGreen);
        }
        ++cookie;
    }
}

}  // namespace
