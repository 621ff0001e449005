// Fetching the pictures that the banners' orientations still miss, and the
// image table that records which scheme kind uses each cached picture.
#include "store/DbManager.h"

#include "core/SqlFormat.h"
#include "core/TextUtils.h"
#include "store/BannerDownloadSeam.h"
#include "store/ColumnText.h"
#include "store/WideTextBlob.h"

namespace {

// Scheme kind 1 owns ImgTable's nSchemeType_1 column and kind 2 owns nSchemeType_2;
// RegisterSchemeImage and MarkSchemeImages ignore any other kind.
const int32_t kListScheme = 1;
const int32_t kArticleScheme = 2;
const int kLandscape = 0;  // isPortrait values, and indexes of PendingBanner's arrays
const int kPortrait = 1;

// One banner of the pass as it was read before any download.
struct PendingBanner {
    int32_t rowId = 0;
    int32_t schemeKind = 0;
    int32_t bannerKind = 0;
    // Indexed by kLandscape and kPortrait.
    bool complete[2] = {false, false};  // before this pass
    std::wstring small[2];  // small HTML, or the picture banner's address
    std::wstring big[2];    // big HTML page
    std::vector<std::wstring> graphics[2];  // addresses of the clickable pictures
};

// Takes each banner with isDownloaded or isDownloaded_L at 0 and copies its texts first:
// unsuffixed columns fill the kPortrait slots, the _L columns the kLandscape ones. Then each
// banner's flags are read again, and for non-HTML banners the clickable picture addresses of each
// orientation.
std::vector<PendingBanner> ReadPendingBanners(SqliteDb& db) {
    std::vector<PendingBanner> pending;
    SqliteTable rows = db.QueryTable(FormatSql("SELECT ID_B, BannerID,nSchemeType, nBannerKind, szForBannerSmall, "
                                               "szForHtmlBig, szForBannerSmall_L, szForHtmlBig_L FROM Banners WHERE "
                                               "isDownloaded = %i OR isDownloaded_L = %i;",
                                               0, 0));
    for (int row = 0; row < rows.RowCount(); ++row) {
        rows.SetRow(row);
        PendingBanner banner;
        banner.rowId = rows.IntFieldByName("ID_B");
        banner.schemeKind = rows.IntFieldByName("nSchemeType");
        banner.bannerKind = rows.IntFieldByName("nBannerKind");
        banner.small[kPortrait] = Utf8Text(rows.TextFieldByName("szForBannerSmall"));
        banner.big[kPortrait] = Utf8Text(rows.TextFieldByName("szForHtmlBig"));
        banner.small[kLandscape] = Utf8Text(rows.TextFieldByName("szForBannerSmall_L"));
        banner.big[kLandscape] = Utf8Text(rows.TextFieldByName("szForHtmlBig_L"));
        pending.push_back(std::move(banner));
    }
    for (PendingBanner& banner : pending) {
        // An orientation that is complete already is left as it is: its page
        // was rewritten by an earlier pass.
        SqliteQuery state = db.Query(
            FormatSql("SELECT isDownloaded, isDownloaded_L FROM Banners WHERE ID_B = %i;", banner.rowId));
        // Only 1 counts as complete, so an orientation whose flag is 0 is fetched again even when
        // the other one is done.
        banner.complete[kPortrait] = state.IntField(0) == 1;
        banner.complete[kLandscape] = state.IntField(1) == 1;
        state.Finalize();
        // HTML banners get no picture rows: their pictures are cached through rewriteHtml and
        // prefetchHtml instead.
        if (banner.bannerKind == BannerKindHtml) continue;
        for (int portrait : {kLandscape, kPortrait}) {
            // Graphs rows belong to the banner by ID_B and to an orientation by isPortrait.
            for (SqliteQuery query = db.Query(FormatSql(
                     "SELECT ID_B, szSourceURL FROM Graphs WHERE ID_B = %i AND isPortrait = %i;", banner.rowId,
                     portrait));
                 !query.Eof(); query.NextRow()) {
                banner.graphics[portrait].push_back(Utf8Text(query.TextFieldByName("szSourceURL")));
            }
        }
    }
    return pending;
}

// A cached picture's file name as the cache makes it: an MD5 digest in 32
// lower-case hexadecimal digits. Nothing else is deleted from the folder.
bool IsCacheFileName(const std::wstring& name) {
    if (name.size() != 32) return false;
    for (wchar_t c : name) {
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
    }
    return true;
}

// WHERE tail for pictures that no scheme uses: -1 is a use that MarkSchemeImages dropped and no
// registration restored, and 0 is no use. A row (1,0) marked for kind 1 becomes (-1,0) and
// matches; (-1,1) does not. The string ends the statement, so it must come last.
const char kUnusedImages[] =
    "(nSchemeType_1 = -1 AND nSchemeType_2 = -1) OR (nSchemeType_1 = -1 AND nSchemeType_2 = 0) OR "
    "((nSchemeType_1 = 0 AND nSchemeType_2 = -1));";

}  // namespace

// The media are copied once and used without the lock. Pending banners are read in one short
// transaction, and the downloads run with no transaction open. Each banner's result is then
// written in its own transaction.
void DbManager::DownloadPendingBanners() {
    const BannerDownloadSeam media = InstalledBannerDownloadSeam();
    if (!media.Complete()) return;
    std::vector<PendingBanner> pending;
    {
        LockedTransaction transaction = BeginAdvTransaction();
        pending = ReadPendingBanners(advDb);
        transaction.Commit();
    }
    // With nothing pending or no connection, no row changes and the banners stay pending for a
    // later pass.
    if (pending.empty() || !media.isConnected()) return;

    for (PendingBanner& banner : pending) {
        const int32_t kind = banner.schemeKind;
        // Caches one picture and records its use; false when it is missing.
        auto cachePicture = [&](const std::wstring& url) {
            std::wstring fileName;
            media.fetchImage(url, fileName);
            if (fileName.empty()) return false;
            RegisterSchemeImage(kind, fileName);
            return true;
        };
        // Flags start at 1, so an orientation that is already complete, or has nothing to fetch,
        // is written back as downloaded.
        int32_t flags[2] = {1, 1};
        bool rewritten[2] = {false, false};
        if (banner.bannerKind == BannerKindHtml) {
            for (int portrait : {kPortrait, kLandscape}) {
                if (banner.complete[portrait]) continue;
                // Work is done on copies: the small HTML only decides the flag and is never
                // stored. If rewriteHtml returns 1 and prefetchHtml returns 0, the flag is 0 and
                // the rewritten page is dropped.
                std::wstring page = banner.big[portrait];
                if (!page.empty()) flags[portrait] = media.rewriteHtml(page, kind) != 0 ? 1 : 0;
                std::wstring small = banner.small[portrait];
                if (flags[portrait] == 1 && !small.empty()) flags[portrait] = media.prefetchHtml(small, kind) != 0 ? 1 : 0;
                // Only a page whose every picture is cached replaces the stored one.
                if (flags[portrait] == 1 && !page.empty()) {
                    banner.big[portrait] = page;
                    rewritten[portrait] = true;
                }
            }
        } else {
            // The picture at the small address comes first. If it fails, the flag becomes 0 and
            // the next loop skips that orientation's clickable pictures.
            for (int portrait : {kPortrait, kLandscape}) {
                if (banner.complete[portrait] || banner.small[portrait].empty()) continue;
                if (!cachePicture(banner.small[portrait])) flags[portrait] = 0;
            }
            for (int portrait : {kLandscape, kPortrait}) {
                if (banner.complete[portrait] || flags[portrait] == 0) continue;
                for (const std::wstring& url : banner.graphics[portrait]) {
                    if (url.empty()) continue;
                    // The first missing clickable picture ends the orientation with flag 0, and
                    // the pictures after it are not fetched.
                    if (!cachePicture(url)) {
                        flags[portrait] = 0;
                        break;
                    }
                }
            }
        }
        // A banner fetched while the connection went is tried again later.
        if (!media.isConnected()) return;
        // With a new page, the other orientation's page goes back as it was.
        const bool newPage = rewritten[kPortrait] || rewritten[kLandscape];
        // For example, when portrait is rewritten and landscape's prefetch fails, the row gets the
        // new szForHtmlBig, the szForHtmlBig_L read at the start, and flags 1 and 0.
        SetBannerDownloaded(banner.rowId, newPage ? banner.big[kPortrait] : std::wstring(),
                            newPage ? banner.big[kLandscape] : std::wstring(), flags[kPortrait], flags[kLandscape]);
    }
}

// Two empty pages update only the flags. Otherwise both page columns are written through bound
// parameters, so quotes in the HTML never enter the SQL text.
void DbManager::SetBannerDownloaded(int32_t bannerRowId, const std::wstring& bigPortrait,
                                    const std::wstring& bigLandscape, int32_t portrait, int32_t landscape) {
    LockedTransaction transaction = BeginAdvTransaction();
    if (bigPortrait.empty() && bigLandscape.empty()) {
        advDb.Execute(FormatSql("UPDATE  Banners SET  isDownloaded = %i ,isDownloaded_L = %i WHERE ID_B = %i;",
                                portrait, landscape, bannerRowId));
    } else {
        SqliteStatement update = advDb.Prepare(FormatSql(
            "UPDATE  Banners SET  isDownloaded = %i,isDownloaded_L = %i, szForHtmlBig = ?, szForHtmlBig_L = ? WHERE "
            "ID_B = %i;",
            portrait, landscape, bannerRowId));
        BindWideText(update, 1, bigPortrait);
        BindWideText(update, 2, bigLandscape);
        update.Execute();
        update.Finalize();
    }
    transaction.Commit();
}

// A non-zero portrait resets isDownloaded, and zero resets isDownloaded_L. Rows are matched by
// scheme kind and BannerID, not ID_B, so every such row is reset and the next
// DownloadPendingBanners takes them again.
void DbManager::SetBannerPicturesMissing(int32_t kind, int32_t bannerId, int32_t portrait) {
    LockedTransaction transaction = BeginAdvTransaction();
    advDb.Execute(FormatSql("UPDATE  Banners SET  %s = 0 WHERE nSchemeType = %i AND BannerID = %i;",
                            portrait != 0 ? "isDownloaded" : "isDownloaded_L", kind, bannerId));
    transaction.Commit();
}

void DbManager::RegisterSchemeImage(int32_t kind, const std::wstring& fileName) {
    if (kind != kListScheme && kind != kArticleScheme) return;
    const std::string name = WideToAnsi(fileName, CP_UTF8);
    LockedTransaction transaction = BeginAdvTransaction();
    bool known = false;
    int32_t listUse = 0;
    int32_t articleUse = 0;
    {
        SqliteQuery row = advDb.Query(FormatSql("SELECT * FROM ImgTable WHERE szSourceURL = '%s'; ", name.c_str()));
        if (!row.Eof()) {
            known = true;
            listUse = row.IntFieldByName("nSchemeType_1");
            articleUse = row.IntFieldByName("nSchemeType_2");
        }
    }
    // Only this kind's flag becomes 1 and the other is kept. For example, an existing (-1,1)
    // registered for kind 1 becomes (1,1), and a new name for kind 2 is inserted as (0,1).
    if (kind == kListScheme) listUse = 1;
    if (kind == kArticleScheme) articleUse = 1;
    if (known) {
        advDb.Execute(FormatSql("UPDATE ImgTable SET nSchemeType_1 = %i, nSchemeType_2 = %i WHERE  szSourceURL = '%s';",
                                listUse, articleUse, name.c_str()));
    } else {
        advDb.Execute(FormatSql("INSERT INTO ImgTable (szSourceURL, nSchemeType_1, nSchemeType_2) VALUES ('%s',%i,%i);",
                                name.c_str(), listUse, articleUse));
    }
    transaction.Commit();
}

// Marks each picture of the kind as -1. RegisterSchemeImage sets it back to 1 for each picture
// used again. CleanSchemeImages then deletes what is still unused and turns the remaining -1 into
// 0.
void DbManager::MarkSchemeImages(int32_t kind) {
    const char* mark = nullptr;
    if (kind == kListScheme) mark = "UPDATE ImgTable SET nSchemeType_1 = -1 WHERE  nSchemeType_1 = 1;";
    if (kind == kArticleScheme) mark = "UPDATE ImgTable SET nSchemeType_2 = -1 WHERE nSchemeType_2 = 1;";
    if (mark == nullptr) return;
    LockedTransaction transaction = BeginAdvTransaction();
    advDb.Execute(mark);
    transaction.Commit();
}

void DbManager::CleanSchemeImages(const std::wstring& statFolder) {
    std::vector<std::wstring> unused;
    {
        LockedTransaction transaction = BeginAdvTransaction();
        // Names are read and their rows deleted in one transaction, so the files to delete match
        // exactly the rows that went.
        SqliteTable rows = advDb.QueryTable(std::string("SELECT * FROM ImgTable WHERE  ") + kUnusedImages);
        for (int row = 0; row < rows.RowCount(); ++row) {
            rows.SetRow(row);
            unused.push_back(Utf8Text(rows.TextFieldByName("szSourceURL")));
        }
        if (!unused.empty()) advDb.Execute(std::string("DELETE FROM ImgTable WHERE ") + kUnusedImages);
        // Pictures still used by one scheme lose the other's mark: (-1,1) becomes (0,1) and (1,-1)
        // becomes (1,0). The next mark then starts from 0 or 1.
        advDb.Execute("UPDATE ImgTable SET nSchemeType_1 = 0, nSchemeType_2 = 1 WHERE  nSchemeType_1 = -1 AND "
                      "nSchemeType_2 = 1;");
        advDb.Execute("UPDATE ImgTable SET nSchemeType_1 = 1, nSchemeType_2 = 0 WHERE  nSchemeType_1 = 1 AND "
                      "nSchemeType_2 = -1;");
        transaction.Commit();
    }
    // The files go once their rows are gone for good, also after a power
    // loss; one that cannot be deleted stays behind unnamed.
    if (!unused.empty() && !SyncAdvCommits()) return;
    for (const std::wstring& name : unused) {
        // Names that are not cache file names never become paths; each file is looked for directly
        // in statFolder.
        if (IsCacheFileName(name)) DeleteFileW((statFolder + L"\\" + name).c_str());
    }
}
