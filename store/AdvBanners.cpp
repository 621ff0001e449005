// Choosing banners for a place and reading one back for display, as the
// rotation and the banner object ask.
#include "store/DbManager.h"

#include "core/DateTime.h"
#include "core/SqlFormat.h"
#include "core/TextUtils.h"
#include "store/ColumnText.h"

namespace {


// Reads a date column kept as UTC text (UpdateBannerShows writes LastTime that way) and turns it
// into the time units that the rotation record holds.
int64_t DateField(const SqliteQuery& query, const char* name) {
    return UtcTextToUnits(Utf8Text(query.TextFieldByName(name)));
}

// The column's UTF-8 text as a wide string.
std::wstring WideField(const SqliteQuery& query, const char* name) { return Utf8Text(query.TextFieldByName(name)); }

// The key frames and the clickable pictures of one orientation.
void ReadSlotDrawing(SqliteDb& db, int32_t bannerRowId, int32_t portrait, BannerImageSlot& slot) {
    // Rows come by step; consecutive rows of one AnimID are one step's
    // objects in element order.
    int32_t currentStep = 0;
    // Inner join: a step is read back only when it has at least one Objects row, which is why
    // AddAnimationStep refuses a step without objects. isPortrait 1 selects the portrait slot, 0
    // the landscape one.
    for (SqliteQuery query = db.Query(FormatSql("SELECT * FROM Animations, Objects WHERE ID_B = %i AND isPortrait = "
                                                "%i AND Animations.AnimID = Objects.AnimID ORDER BY AnimID;",
                                                bannerRowId, portrait));
         !query.Eof(); query.NextRow()) {
        const int32_t step = query.IntFieldByName("AnimID");
        // A new step opens on the first row and whenever AnimID changes; the empty() test covers a
        // first AnimID that happens to equal the starting 0. Example: rows with AnimID 5, 5, 7
        // give two steps, the first holding two objects and the second one.
        if (slot.animations.empty() || step != currentStep) {
            AnimationStep added;
            // The step's own fields come from the first row of its AnimID; later rows of the same
            // AnimID repeat them through the join.
            added.IDAnimation = query.IntFieldByName("IDAnimation");
            added.AnimationTime = query.IntFieldByName("nAnimationTime");
            added.NextAnimation = query.IntFieldByName("nNextAnimation");
            slot.animations.push_back(std::move(added));
            currentStep = step;
        }
        // Every row, the first of a step included, adds one object to the step opened last.
        ObjectState object;
        object.X = query.IntFieldByName("nX");
        object.Y = query.IntFieldByName("nY");
        object.Alpha = query.IntFieldByName("fAlpha");
        object.Rotate = query.IntFieldByName("fRotate");
        object.Size = query.IntFieldByName("fSize");
        slot.animations.back().objects.push_back(object);
    }
    // One clickable element per Graphs row in ID order; like the steps above, these are appended
    // to whatever the slot already holds, nothing is cleared.
    for (SqliteQuery query = db.Query(
             FormatSql("SELECT * FROM Graphs WHERE ID_B = %i AND isPortrait = %i ORDER BY ID;", bannerRowId, portrait));
         !query.Eof(); query.NextRow()) {
        GraphicsElement element;
        element.SourceURL = WideField(query, "szSourceURL");
        element.ActionID = query.IntFieldByName("nActionID");
        element.ActionURL = WideField(query, "szActionURL");
        slot.graphics.push_back(std::move(element));
    }
}

}  // namespace

// Returns 1 and replaces banners with what matched, or 0 and leaves banners as it was. A banner
// matches when its kind's scheme is loaded, it has ShortBanners and StatPageT rows, at least one
// orientation is downloaded (the three OR cases), and its page is 0, meaning any page, or
// statPage.
int32_t DbManager::SelectBanners(int32_t kind, int32_t statPage, std::vector<ShortBannerRecord>& banners) {
    std::vector<ShortBannerRecord> found;
    {
        LockedTransaction transaction = BeginAdvTransaction();
        for (SqliteQuery query = advDb.Query(FormatSql(
                 "SELECT Banners.BannerID AS BANNERID, Banners.ID_B AS IDB,Banners.nBannerKind AS NBANNERKIND, "
                 "Banners.BannerPlatformID AS PLATFORM, ShortBanners.LastTime AS LASTTIME, ShortBanners.DeltaTime AS "
                 "DELTATIME,ShortBanners.nShowForBanner AS N1, ShortBanners.nShowCount AS N2, "
                 "ShortBanners.nShowForSession AS N3, ShortBanners.nShowPerCompaign AS N4, "
                 "ShortBanners.ShowBannerBeginDate AS BEGINDATE, ShortBanners.ShowBannerEndDate AS ENDDATE, "
                 "ShortBanners.CampaignEndDate AS CENDDATE FROM Banners, ShortBanners, StatPageT,SchemeLoaded WHERE "
                 "SchemeLoaded.nSchemeType = %i AND SchemeLoaded.isLoaded = 1 AND Banners.nSchemeType = %i AND "
                 "Banners.ID_B = ShortBanners.ID_B AND Banners.ID_B = StatPageT.ID_B AND ((Banners.isDownloaded = 1 "
                 "AND Banners.isDownloaded_L = 0) OR (Banners.isDownloaded = 1 AND Banners.isDownloaded_L = 1)OR "
                 "(Banners.isDownloaded = 0 AND Banners.isDownloaded_L = 1))AND (StatPageT.StatPage = 0  OR "
                 "StatPageT.StatPage = %i);",
                 kind, kind, statPage));
             !query.Eof(); query.NextRow()) {
            ShortBannerRecord banner;
            banner.BannerID = query.IntFieldByName("BANNERID");
            banner.ID_B = query.IntFieldByName("IDB");
            banner.BannerPlatformID = query.IntFieldByName("PLATFORM");
            banner.nBannerKind = query.IntFieldByName("NBANNERKIND");
            banner.LastTime = DateField(query, "LASTTIME");
            banner.ShowBannerBeginDate = DateField(query, "BEGINDATE");
            banner.ShowBannerEndDate = DateField(query, "ENDDATE");
            banner.CampaignEndDate = DateField(query, "CENDDATE");
            banner.DeltaTime = query.IntFieldByName("DELTATIME");
            banner.nShowForBanner = query.IntFieldByName("N1");
            banner.nShowCount = query.IntFieldByName("N2");
            banner.nShowForSession = query.IntFieldByName("N3");
            banner.nShowPerCompaign = query.IntFieldByName("N4");
            found.push_back(std::move(banner));
        }
        // The rows are copied into found before the block ends and the transaction gives up the
        // advertising lock, so the caller's vector is filled outside the lock.
        transaction.Commit();
    }
    if (found.empty()) return 0;
    banners = std::move(found);
    return 1;
}

// Stores the rotation counters of one banner row; LastTime goes back as UTC text, the form
// DateField reads. A row id with no ShortBanners row changes nothing. ResetSessionShows can set
// nShowForSession back to 0 for every banner when the database opens.
void DbManager::UpdateBannerShows(int32_t bannerRowId, int32_t showCount, int32_t sessionCount, int64_t lastShow) {
    LockedTransaction transaction = BeginAdvTransaction();
    advDb.Execute(FormatSql("UPDATE  ShortBanners SET  nShowCount = %i, nShowForSession = %i, LastTime = '%s'  WHERE "
                            "ID_B = %i",
                            showCount, sessionCount, WideToAnsi(UtcDateText(lastShow), CP_UTF8).c_str(),
                            bannerRowId));
    transaction.Commit();
}

// Fills record with the banner of that BannerID in the loaded scheme of that kind and returns 1,
// or returns 0 with record left as it was when there is none. Only orientations marked downloaded
// get their texts, pictures and drawing.
int32_t DbManager::LoadBannerDrawing(int32_t kind, int32_t bannerId, BannerRecord& record) {
    LockedTransaction transaction = BeginAdvTransaction();
    int32_t bannerRowId = 0;
    bool portraitDone = false;
    bool landscapeDone = false;
    std::wstring small, big, smallLandscape, bigLandscape;
    {
        // The Banners row is read in its own block so that its query is finished before the slot
        // queries run on the same connection.
        SqliteQuery query = advDb.Query(FormatSql("SELECT * FROM Banners, SchemeLoaded  WHERE SchemeLoaded.nSchemeType "
                                                  "= %i AND SchemeLoaded.isLoaded = 1 AND Banners.nSchemeType = %i AND "
                                                  "Banners.BannerID = %i;",
                                                  kind, kind, bannerId));
        if (query.Eof()) return 0;
        record.BannerID = bannerId;
        record.BannerPlatformID = query.IntFieldByName("BannerPlatformID");
        record.BannerKind = query.IntFieldByName("nBannerKind");
        record.BackgroundColor = WideField(query, "clBackgroundColor");
        bannerRowId = query.IntFieldByName("ID_B");
        portraitDone = query.IntFieldByName("isDownloaded") != 0;
        landscapeDone = query.IntFieldByName("isDownloaded_L") != 0;
        small = WideField(query, "szForBannerSmall");
        big = WideField(query, "szForHtmlBig");
        smallLandscape = WideField(query, "szForBannerSmall_L");
        bigLandscape = WideField(query, "szForHtmlBig_L");
    }
    // HTML banners get both texts of each downloaded orientation, and no key frames or clickable
    // pictures are read for them.
    if (record.BannerKind == BannerKindHtml) {
        if (landscapeDone) {
            record.bannerhtml2_L = bigLandscape;
            record.bannerhtml1_L = smallLandscape;
        }
        if (portraitDone) {
            record.bannerhtml1 = small;
            record.bannerhtml2 = big;
        }
    } else {
        // The screens fetch nothing: an orientation whose pictures are not
        // cached shows the other's.
        if (portraitDone) record.portrait.ImageURL = small;
        if (landscapeDone) record.landscape.ImageURL = smallLandscape;
        // True means the orientation's pictures are not in the cache yet; its ImageURL then stays
        // as the record had it.
        record.portrait.awaitsDownload = !portraitDone;
        record.landscape.awaitsDownload = !landscapeDone;
        // Each downloaded orientation is read on its own, so one without key
        // frames still leaves the other complete.
        if (landscapeDone) ReadSlotDrawing(advDb, bannerRowId, 0, record.landscape);
        if (portraitDone) ReadSlotDrawing(advDb, bannerRowId, 1, record.portrait);
    }
    transaction.Commit();
    return 1;
}
