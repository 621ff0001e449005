/*
 * Exercises the banner download pass and the image-table bookkeeping of the advertising store
 * without a network. FakeMedia installs callbacks into the download seam that answer from an
 * address-to-file table, log every attempted address in order, register each cached picture in the
 * image table under the caller's kind, and can go offline after a set number of fetches. A fetch
 * made while the log is empty also starts a background database call, which shows whether the pass
 * holds the database while fetching. BannerDownloadTest fills that table and reads back each
 * banner's two download flags, while the last two tests drive the register, mark and clean steps
 * directly.
 */
#include "AdvTestSupport.h"

#include "core/TextUtils.h"
#include "store/BannerDownloadSeam.h"

#include <map>
#include <memory>

namespace {

// The address part of every src="..." of the HTML.
std::vector<std::wstring> PictureAddresses(const std::wstring& html) {
    std::vector<std::wstring> addresses;
    const std::wstring pattern = L"src=\"";
    // Searching again from at + 1 moves past the match just used, so every occurrence is visited
    // once and in order.
    for (size_t at = html.find(pattern); at != std::wstring::npos; at = html.find(pattern, at + 1)) {
        const size_t start = at + pattern.size();
        addresses.push_back(html.substr(start, html.find(L'"', start) - start));
    }
    return addresses;
}

// Stands in for the network and the banner media: an address is in the
// cache when the table names its file; the connection can drop after a
// number of fetches. Pictures are registered in the image table as the real
// media do, and the first fetch checks that the pass left the database free.
class FakeMedia {
public:
    // Only a reference is kept, so the manager must outlive this object and every seam callback it
    // installs.
    explicit FakeMedia(DbManager& manager) : manager(manager) {}
    // The installed callbacks capture this, so a default seam is put back before the object goes
    // away and no later pass can call into it.
    ~FakeMedia() { SetBannerDownloadSeam(BannerDownloadSeam()); }

    // Until Install runs, the fake has no effect; the fixture calls it from its constructor.
    void Install() {
        BannerDownloadSeam media;
        media.isConnected = [this] { return online; };
        media.fetchImage = [this](const std::wstring& url, std::wstring& name) { name = Fetch(url); };
        media.rewriteHtml = [this](std::wstring& html, int32_t kind) {
            const int32_t cached = CacheAll(html, kind);
            html = L"<w>" + (cached == 1 ? ReplaceAll(html, L"src=\"", L"src=\"advhtml:") : html) + L"</w>";
            return cached;
        };
        // Unlike the rewrite, a failed prefetch empties the page and returns 0, while a successful
        // one leaves the page as it came.
        media.prefetchHtml = [this](std::wstring& html, int32_t kind) {
            const int32_t cached = CacheAll(html, kind);
            if (cached == 0) html.clear();
            return cached;
        };
        SetBannerDownloadSeam(media);
    }

    std::map<std::wstring, std::wstring> files;  // address -> cache file name
    // Number of logged fetches after which the connection drops; -1 keeps it up.
    int dropAfterFetches = -1;                   // -1: never
    bool online = true;
    // Every address asked for, in order, including those that failed or came after the drop.
    std::vector<std::wstring> fetched;
    // Written on each fetch made while the log is empty, so clearing the log lets the next pass
    // check again.
    bool databaseFreeWhileFetching = true;

private:
    std::wstring Fetch(const std::wstring& url) {
        // A background call to IsSchemeLoaded starts here; if it ends at once, the pass was not
        // holding the database while it fetched.
        if (fetched.empty()) {
            check.reset(new BackgroundCall([this] { manager.IsSchemeLoaded(1); }));
            databaseFreeWhileFetching = check->EndsAtOnce();
        }
        // Checked before the address is logged, so with dropAfterFetches 1 the first fetch
        // succeeds and the second and every later one find the connection gone; online stays false
        // until a test sets it again.
        if (dropAfterFetches >= 0 && static_cast<int>(fetched.size()) >= dropAfterFetches) online = false;
        fetched.push_back(url);
        // An empty name is how a failed fetch is reported, both offline and for an address missing
        // from the table.
        if (!online) return std::wstring();
        const auto file = files.find(url);
        return file != files.end() ? file->second : std::wstring();
    }

    int32_t CacheAll(const std::wstring& html, int32_t kind) {
        // Stops at the first picture that fails and reports 0; pictures before it stay registered.
        for (const std::wstring& url : PictureAddresses(html)) {
            const std::wstring name = Fetch(url);
            if (name.empty()) return 0;
            manager.RegisterSchemeImage(kind, name);
        }
        return 1;
    }

    DbManager& manager;
    // Ends once the pass leaves the database, at the latest.
    std::unique_ptr<BackgroundCall> check;
};

// A 32-character name of one repeated character, so each picture's cache file is easy to tell
// apart in the image table.
std::wstring Digest(wchar_t digit) { return std::wstring(32, digit); }

class BannerDownloadTest : public AdvTest {
protected:
    // Addresses containing missing are absent from the table, so fetching them yields an empty
    // name.
    BannerDownloadTest() : media(manager) {
        media.files = {{L"http://a/p", Digest(L'1')}, {L"http://a/l", Digest(L'2')}, {L"http://b/p", Digest(L'3')},
                       {L"http://b/l", Digest(L'4')}, {L"http://g/1", Digest(L'5')}, {L"http://g/2", Digest(L'6')},
                       {L"http://h/p", Digest(L'7')}, {L"http://h/s", Digest(L'8')}};
        media.Install();
    }

    // "portrait,landscape" download flags of the banner.
    std::string Flags(int32_t id) {
        // Joins the portrait and landscape flags, for example "0,1"; gives "no row" when the
        // banner is absent.
        const std::vector<std::string> rows = Column(
            adv, "SELECT isDownloaded||','||isDownloaded_L FROM Banners WHERE ID_B = " + std::to_string(id) + ";");
        return rows.empty() ? "no row" : rows[0];
    }

    FakeMedia media;
};

// The first banner's portrait address is missing, so only its portrait flag drops, while its
// landscape and the whole second banner complete.
TEST_F(BannerDownloadTest, AFailedPictureOnlyLowersItsOwnOrientation) {
    const int32_t first = Add(1, PictureBanner(1, L"http://a/missing", L"http://a/l"));
    const int32_t second = Add(1, PictureBanner(2, L"http://b/p", L"http://b/l"));
    manager.AddGraphicsElement(second, 0, Graphic(L"http://g/1", -1, L""));
    manager.AddGraphicsElement(second, 1, Graphic(L"http://g/2", -1, L""));
    manager.DownloadPendingBanners();
    EXPECT_EQ(Flags(first), "0,1");
    EXPECT_EQ(Flags(second), "1,1");
    EXPECT_TRUE(media.databaseFreeWhileFetching);
    // Pictures first, then the landscape and the portrait clickable ones.
    EXPECT_EQ(media.fetched, (std::vector<std::wstring>{L"http://a/missing", L"http://a/l", L"http://b/p",
                                                        L"http://b/l", L"http://g/1", L"http://g/2"}));
    EXPECT_EQ(Column(adv, "SELECT szSourceURL||','||nSchemeType_1||','||nSchemeType_2 FROM ImgTable ORDER BY ID;"),
              (std::vector<std::string>{"22222222222222222222222222222222,1,0", "33333333333333333333333333333333,1,0",
                                        "44444444444444444444444444444444,1,0", "55555555555555555555555555555555,1,0",
                                        "66666666666666666666666666666666,1,0"}));
    // Complete banners leave the pass; the failed orientation is tried again.
    media.fetched.clear();
    manager.DownloadPendingBanners();
    // Only the failed portrait address is fetched again; complete orientations and banners are
    // skipped.
    EXPECT_EQ(media.fetched, std::vector<std::wstring>{L"http://a/missing"});
}

// The landscape has no address, so it needs no fetch and its flag is set as on success; kind 2
// registers the picture in the second column.
TEST_F(BannerDownloadTest, NothingToFetchCountsAsComplete) {
    const int32_t id = Add(2, PictureBanner(1, L"http://a/p", L""));
    manager.DownloadPendingBanners();
    EXPECT_EQ(Flags(id), "1,1");
    EXPECT_EQ(media.fetched, std::vector<std::wstring>{L"http://a/p"});
    EXPECT_EQ(IntColumn(adv, "SELECT nSchemeType_2 FROM ImgTable;"), std::vector<int>{1});
}

TEST_F(BannerDownloadTest, AMissingClickablePictureEndsItsOrientation) {
    const int32_t id = Add(1, PictureBanner(1, L"http://a/p", L"http://a/l"));
    manager.AddGraphicsElement(id, 0, Graphic(L"", -1, L""));
    manager.AddGraphicsElement(id, 0, Graphic(L"http://g/missing", -1, L""));
    manager.AddGraphicsElement(id, 0, Graphic(L"http://g/1", -1, L""));
    manager.AddGraphicsElement(id, 1, Graphic(L"http://g/2", -1, L""));
    manager.DownloadPendingBanners();
    EXPECT_EQ(Flags(id), "1,0");
    EXPECT_EQ(media.fetched,
              (std::vector<std::wstring>{L"http://a/p", L"http://a/l", L"http://g/missing", L"http://g/2"}));
}

TEST_F(BannerDownloadTest, LosingTheConnectionKeepsOnlyTheBannersBefore) {
    const int32_t first = Add(1, PictureBanner(1, L"http://a/p", L""));
    const int32_t second = Add(1, PictureBanner(2, L"http://b/p", L"http://b/l"));
    media.dropAfterFetches = 1;
    manager.DownloadPendingBanners();
    EXPECT_EQ(Flags(first), "1,1");
    EXPECT_EQ(Flags(second), "0,0");
    EXPECT_EQ(media.fetched.size(), 3u);
}

// Offline the pass fetches nothing, and with a default seam, which has no media, it fetches
// nothing either.
TEST_F(BannerDownloadTest, WithoutMediaOrConnectionNothingIsFetched) {
    const int32_t id = Add(1, PictureBanner(1, L"http://a/p", L""));
    media.online = false;
    manager.DownloadPendingBanners();
    media.online = true;
    SetBannerDownloadSeam(BannerDownloadSeam());
    manager.DownloadPendingBanners();
    EXPECT_EQ(Flags(id), "0,0");
    EXPECT_TRUE(media.fetched.empty());
}

TEST_F(BannerDownloadTest, APageIsRewrittenOnceAndOnlyWhenItsOrientationSucceeds) {
    const std::wstring portraitPage = L"<img src=\"http://h/p\">";
    const std::wstring landscapePage = L"<img src=\"http://h/l\">";
    const int32_t id = Add(2, HtmlBanner(1, L"<img src=\"http://h/s\">", portraitPage, L"", landscapePage));
    manager.SetSchemeLoaded(2, 1);
    const std::wstring rewritten = L"<w><img src=\"advhtml:http://h/p\"></w>";
    for (int pass = 0; pass < 2; ++pass) {
        manager.DownloadPendingBanners();
        EXPECT_EQ(Flags(id), "1,0") << pass;
        BannerRecord banner;
        ASSERT_EQ(manager.LoadBannerDrawing(2, 1, banner), 1);
        EXPECT_EQ(banner.bannerhtml2, rewritten) << pass;
        EXPECT_EQ(banner.bannerhtml1, L"<img src=\"http://h/s\">");
    }
    EXPECT_EQ(Column(adv, "SELECT count(*) FROM Banners WHERE CAST(szForHtmlBig_L AS TEXT) = '" +
                              WideToAnsi(landscapePage, CP_UTF8) + "';"),
              std::vector<std::string>{"1"})
        << "the failed landscape page is kept as it came";

    // Once the landscape picture is in the table, the next pass rewrites that page and leaves the
    // portrait page as it was.
    media.files[L"http://h/l"] = Digest(L'9');
    manager.DownloadPendingBanners();
    EXPECT_EQ(Flags(id), "1,1");
    BannerRecord banner;
    ASSERT_EQ(manager.LoadBannerDrawing(2, 1, banner), 1);
    EXPECT_EQ(banner.bannerhtml2, rewritten);
    EXPECT_EQ(banner.bannerhtml2_L, L"<w><img src=\"advhtml:http://h/l\"></w>");
}

// The small HTML's picture fails and lowers the portrait flag, yet the big portrait page is stored
// unchanged, and the landscape, with no pages, counts as complete.
TEST_F(BannerDownloadTest, AMissingPictureOfTheSmallHtmlKeepsTheBigPage) {
    const std::wstring page = L"<img src=\"http://h/p\">";
    const int32_t id = Add(2, HtmlBanner(1, L"<img src=\"http://h/missing\">", page, L"", L""));
    manager.DownloadPendingBanners();
    EXPECT_EQ(Flags(id), "0,1");
    EXPECT_EQ(Column(adv, "SELECT count(*) FROM Banners WHERE CAST(szForHtmlBig AS TEXT) = '" +
                              WideToAnsi(page, CP_UTF8) + "';"),
              std::vector<std::string>{"1"});
}

// One kind's import cycle on the image table: "R1" registers the picture
// for kind 1, "M2" marks kind 2's pictures, "C" cleans up.
TEST_F(AdvTest, ImageTableFollowsTheImportsOfBothKinds) {
    // Each case runs space-separated three-character steps, then checks the single image-table row
    // and whether the picture file survived.
    struct Case {
        const char* steps;
        const char* row;  // "list,article" after the steps, "" when gone
        bool fileKept;
    };
    const Case cases[] = {
        {"R1 R2 M1 C", "0,1", true},     // both used it, the new list scheme does not
        {"R2 M2 C", "", false},          // only the previous article scheme used it
        {"R2 R1", "1,1", true},          // a known picture gains a kind
        {"R1 M1 R1 C", "1,0", true},     // the new list scheme confirms it
        {"R1 R2 M2 C", "1,0", true},
        {"R1 M1", "-1,0", true},         // marked, not yet cleaned
        {"R0 R3", "", true},             // kinds without pictures record nothing
    };
    const std::wstring name = Digest(L'a');
    const std::wstring file = StatFolder() + L"\\" + name;
    for (const Case& c : cases) {
        // Written again for each case because a clean step can delete it.
        folder.scratch.WriteBytes(L"stat\\" + name, "picture");
        std::string steps = c.steps;
        for (size_t at = 0; at < steps.size(); at += 3) {
            // The digit after the letter gives the kind; a step at the end of the string with no
            // digit gets 0, which the clean step does not use.
            const int32_t kind = at + 1 < steps.size() ? steps[at + 1] - '0' : 0;
            if (steps[at] == 'R') manager.RegisterSchemeImage(kind, name);
            if (steps[at] == 'M') manager.MarkSchemeImages(kind);
            if (steps[at] == 'C') manager.CleanSchemeImages(StatFolder());
        }
        // The columns are the list kind and the article kind; the case "R1 M1" shows that a marked
        // picture holds -1 until it is cleaned.
        const std::vector<std::string> rows = Column(adv, "SELECT nSchemeType_1||','||nSchemeType_2 FROM ImgTable;");
        EXPECT_EQ(rows, c.row[0] != '\0' ? std::vector<std::string>{c.row} : std::vector<std::string>{}) << c.steps;
        EXPECT_EQ(GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES, c.fileKept) << c.steps;
        // Emptied so each case starts with no row.
        adv.Execute("DELETE FROM ImgTable;");
    }
}

// Every name is registered, marked and cleaned, so all rows go, but only the lowercase
// 32-character hexadecimal name loses its file; the upper-case one, the configuration file and the
// names reaching outside the folder keep theirs.
TEST_F(AdvTest, CleaningDeletesOnlyDigestNamedFilesInTheStatFolder) {
    folder.scratch.WriteBytes(L"x", "outside");
    folder.scratch.WriteBytes(L"stat\\GetAdvUrls.adv", "configuration");
    const std::wstring upper = L"FEDCBA9876543210FEDCBA9876543210";
    folder.scratch.WriteBytes(L"stat\\" + upper, "upper case");
    const std::wstring digest = L"0123456789abcdef0123456789abcdef";
    folder.scratch.WriteBytes(L"stat\\" + digest, "picture");
    for (const std::wstring& name : {std::wstring(L"..\\x"), std::wstring(L"GetAdvUrls.adv"), upper,
                                     std::wstring(L"\\x"), digest}) {
        manager.RegisterSchemeImage(1, name);
    }
    manager.MarkSchemeImages(1);
    manager.CleanSchemeImages(StatFolder());
    EXPECT_TRUE(folder.scratch.Exists(L"x"));
    EXPECT_TRUE(folder.scratch.Exists(L"stat\\GetAdvUrls.adv"));
    EXPECT_TRUE(folder.scratch.Exists(L"stat\\" + upper));
    EXPECT_FALSE(folder.scratch.Exists(L"stat\\" + digest));
    EXPECT_EQ(Column(adv, "SELECT count(*) FROM ImgTable;"), std::vector<std::string>{"0"});
}

}  // namespace
