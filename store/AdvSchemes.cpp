// The banner schemes in the advertising database: whether a kind is loaded,
// storing a scheme's banners as the import hands them over, and clearing a
// kind before its next import.
#include "store/DbManager.h"

#include "core/ErrorReport.h"
#include "core/SqlFormat.h"
#include "core/TextUtils.h"
#include "core/Trace.h"
#include "store/DbMessageBox.h"
#include "store/WideTextBlob.h"

#include <algorithm>

namespace {

// Keeps the Banners insert within what the column is meant to hold.
const size_t kMaxColourBytes = 100;

// True when the query yields at least one row; used as the test before an update or a delete.
bool HasRow(SqliteDb& db, const std::string& sql) { return !db.Query(sql).Eof(); }

std::string Utf8(const std::wstring& text) { return WideToAnsi(text, CP_UTF8); }

// The per-banner rows that go with the banner's Banners row.
struct BannerRowTable {
    // Each string takes the banner's ID_B as its one %i.
    const char* select;
    const char* remove;
};

// The tables keyed by ID_B. Animations and Objects are cleared separately, since Objects is keyed
// by the step's AnimID.
const BannerRowTable kBannerRowTables[] = {
    {"SELECT ID_B FROM ShortBanners WHERE ID_B =%i; ", "DELETE FROM ShortBanners WHERE ID_B =%i;"},
    {"SELECT ID_B FROM StatPageT WHERE ID_B =%i; ", "DELETE FROM StatPageT WHERE ID_B =%i;"},
    {"SELECT ID_B FROM Graphs WHERE ID_B =%i; ", "DELETE FROM Graphs WHERE ID_B =%i;"},
};

}  // namespace

// Returns 1 only when a SchemeLoaded row for the kind exists with isLoaded equal to 1. Returns 0
// when the database never opened, when there is no row, or after any exception, which is traced
// and shown in a box.
int32_t DbManager::IsSchemeLoaded(int32_t kind) {
    if (advDbOpen == 0) return 0;
    int32_t loaded = 0;
    bool failed = false;
    try {
        LockedTransaction transaction = BeginAdvTransaction();
        {
            SqliteQuery query =
                advDb.Query(FormatSql("SELECT isLoaded FROM SchemeLoaded WHERE nSchemeType = %i; ", kind));
            loaded = !query.Eof() && query.IntField(0) == 1 ? 1 : 0;
        }
        transaction.Commit();
    } catch (...) {
        failed = true;
    }
    // The box comes after the try block, so the transaction and its hold on the advertising lock
    // are gone before the box waits for the reader.
    if (!failed) return loaded;
    Trace(L"[DbManager] exception\r");
    ShowDbMessageBox(L"ADV error!", kProgramCaption);
    return 0;
}

// Updates the kind's SchemeLoaded row, or inserts it when missing; the test and the write share
// one locked transaction, so no other writer through BeginAdvTransaction comes between them.
void DbManager::SetSchemeLoaded(int32_t kind, int32_t value) {
    LockedTransaction transaction = BeginAdvTransaction();
    if (HasRow(advDb, FormatSql("SELECT isLoaded FROM SchemeLoaded WHERE nSchemeType = %i; ", kind))) {
        advDb.Execute(FormatSql("UPDATE  SchemeLoaded SET isLoaded =%i WHERE nSchemeType =%i;", value, kind));
    } else {
        advDb.Execute(FormatSql("INSERT INTO SchemeLoaded (nSchemeType, isLoaded) VALUES (%i, %i);", kind, value));
    }
    transaction.Commit();
}

// Removes every banner of the kind together with its steps, objects, rotation, page and picture
// rows. Child rows go first and Banners last, since the earlier deletes find the banners through
// Banners. SchemeLoaded is left as it is.
void DbManager::DeleteSchemeBanners(int32_t kind) {
    LockedTransaction transaction = BeginAdvTransaction();
    // Each list of ids is read whole before anything is deleted from the
    // tables it was read from.
    SqliteTable steps = advDb.QueryTable(
        FormatSql("SELECT Banners.ID_B AS IDB, Animations.AnimID AS ANIMID FROM Banners, Animations WHERE "
                  "Banners.nSchemeType =%i AND Banners.ID_B = Animations.ID_B;",
                  kind));
    // One row per step of a banner of the kind. Example: banner 12 with steps 40 and 41 gives two
    // rows; the Objects of 40 and then of 41 go, and the Animations delete for banner 12 runs
    // twice, the second time finding nothing.
    for (int row = 0; row < steps.RowCount(); ++row) {
        steps.SetRow(row);
        advDb.Execute(FormatSql("DELETE FROM Objects WHERE  Objects.AnimID=%i;", steps.IntFieldByName("ANIMID")));
        advDb.Execute(FormatSql("DELETE FROM Animations WHERE Animations.ID_B =%i;", steps.IntFieldByName("IDB")));
    }
    SqliteTable banners =
        advDb.QueryTable(FormatSql("SELECT Banners.ID_B AS IDB FROM Banners WHERE Banners.nSchemeType =%i;", kind));
    for (int row = 0; row < banners.RowCount(); ++row) {
        banners.SetRow(row);
        const int32_t bannerRowId = banners.IntFieldByName("IDB");
        for (const BannerRowTable& table : kBannerRowTables) {
            // A delete runs only where the select found rows for the banner.
            if (HasRow(advDb, FormatSql(table.select, bannerRowId))) advDb.Execute(FormatSql(table.remove, bannerRowId));
        }
    }
    if (HasRow(advDb, FormatSql("SELECT nSchemeType FROM Banners WHERE nSchemeType = %i; ", kind))) {
        advDb.Execute(FormatSql("DELETE FROM Banners WHERE  Banners.nSchemeType =%i;", kind));
    }
    transaction.Commit();
}

// Stores one banner and its rotation row. Returns 1 with bannerRowId set to the new ID_B. Returns
// 0, with nothing written and bannerRowId unchanged, when the colour exceeds kMaxColourBytes in
// UTF-8 or the kind already has this BannerID.
int32_t DbManager::AddBanner(int32_t kind, const BannerRecord& banner, const ShortBannerRecord& rotation,
                             int32_t& bannerRowId, std::vector<int32_t>* refusedDuplicates) {
    const std::string colour = Utf8(banner.BackgroundColor);
    // Checked before the lock is taken; the colour is formatted into the SQL text itself, unlike
    // the four texts bound below.
    if (colour.size() > kMaxColourBytes) return 0;
    bool duplicate = false;
    {
        LockedTransaction transaction = BeginAdvTransaction();
        duplicate = HasRow(advDb, FormatSql("SELECT BannerID FROM Banners WHERE BannerID = %i AND nSchemeType = %i;",
                                            banner.BannerID, kind));
        if (!duplicate) {
            const bool html = banner.BannerKind == BannerKindHtml;
            // The pixel scheme has no pictures: its banners are complete at once.
            const int32_t downloaded = kind == 0 ? 1 : 0;
            SqliteStatement insert = advDb.Prepare(FormatSql(
                "INSERT OR IGNORE INTO Banners (BannerID, nBannerKind, BannerPlatformID, clBackgroundColor, "
                "nSchemeType, isDownloaded, isDownloaded_L, szForBannerSmall, szForHtmlBig, szForBannerSmall_L, "
                "szForHtmlBig_L) VALUES (%i, %i,%i, '%s',%i,%i,%i, ?, ?, ?, ?);",
                banner.BannerID, banner.BannerKind, banner.BannerPlatformID, colour.c_str(), kind, downloaded,
                downloaded));
            // HTML banners keep their first text in the small columns, other banners their picture
            // address. The big columns always take the second HTML text, which LoadBannerDrawing
            // reads back only for HTML banners.
            BindWideText(insert, 1, html ? banner.bannerhtml1 : banner.portrait.ImageURL);
            BindWideText(insert, 2, banner.bannerhtml2);
            BindWideText(insert, 3, html ? banner.bannerhtml1_L : banner.landscape.ImageURL);
            BindWideText(insert, 4, banner.bannerhtml2_L);
            insert.Execute();
            insert.Finalize();
            // The new row is taken to be the one with the largest ID_B; the held lock keeps other
            // inserts through BeginAdvTransaction out between the insert and this read.
            bannerRowId = advDb.QueryInt("select MAX(ID_B) from Banners");
            // LastTime starts empty and nShowCount at 0, so the banner starts with no shows; the
            // three dates are stored as the text the import handed over.
            advDb.Execute(FormatSql(
                "INSERT OR IGNORE INTO ShortBanners (ID_B, LastTime, DeltaTime, nShowForBanner, nShowCount, "
                "nShowPerCompaign, ShowBannerBeginDate, ShowBannerEndDate,CampaignEndDate) VALUES (%i,'%s', %i, "
                "%i, %i, %i, '%s', '%s', '%s');",
                bannerRowId, "", rotation.DeltaTime, rotation.nShowForBanner, 0, rotation.nShowPerCompaign,
                Utf8(rotation.beginDateText).c_str(), Utf8(rotation.endDateText).c_str(),
                Utf8(rotation.campaignEndDateText).c_str()));
        }
        transaction.Commit();
    }
    if (!duplicate) return 1;
    // Reported once the lock is left: the report goes over the network.
    if (refusedDuplicates != nullptr) {
        refusedDuplicates->push_back(banner.BannerID);
    } else {
        SendErrorReport(DuplicateBannersReport(kind, {banner.BannerID}));
    }
    return 0;
}

// Distinct ids keep the order of their first refusal, and at most ten are named, followed by an
// ellipsis when there are more. The total count is added when more than one banner was refused.
// Example: ids 5, 5, 7 name 5 and 7 and give a count of 3; a single id gives no count.
std::wstring DuplicateBannersReport(int32_t kind, const std::vector<int32_t>& bannerIds) {
    // A scheme that repeats banners by the hundred still tells it in one
    // report of a bounded length: the first ids it repeats, and how many
    // banners were refused.
    const size_t kNamedIds = 10;
    std::vector<int32_t> named;
    for (const int32_t id : bannerIds) {
        if (std::find(named.begin(), named.end(), id) == named.end()) named.push_back(id);
    }
    std::wstring report = L"Ошибка. В схеме рекаламы обнаружено повторение Id баннера: ";
    for (size_t i = 0; i < named.size() && i < kNamedIds; ++i) {
        if (i > 0) report += L", ";
        report += L"(BannerID =" + std::to_wstring(named[i]) + L", Тип схемы =" + std::to_wstring(kind) + L")";
    }
    if (named.size() > kNamedIds) report += L", ...";
    if (bannerIds.size() > 1) report += L"; повторов: " + std::to_wstring(bannerIds.size());
    return report;
}

// Each call adds a row, with no test for a pair already stored; StatPage 0 makes SelectBanners
// offer the banner on every page.
int32_t DbManager::AddBannerStatPage(int32_t bannerRowId, int32_t statPage) {
    LockedTransaction transaction = BeginAdvTransaction();
    advDb.Execute(FormatSql("INSERT INTO StatPageT (ID_B, StatPage) VALUES (%i, %i);", bannerRowId, statPage));
    transaction.Commit();
    return 1;
}

int32_t DbManager::AddAnimationStep(int32_t bannerRowId, int32_t portrait, const AnimationStep& step) {
    // A step with no objects would never be read back, since ReadSlotDrawing joins Animations with
    // Objects; it is refused with 0 and nothing is written.
    if (step.objects.empty()) return 0;
    LockedTransaction transaction = BeginAdvTransaction();
    advDb.Execute(FormatSql("INSERT INTO Animations (ID_B, isPortrait, IDAnimation, nNextAnimation, "
                            "nAnimationTime)VALUES (%i, %i, %i, %i, %i);",
                            bannerRowId, portrait, step.IDAnimation, step.NextAnimation, step.AnimationTime));
    // The new step's AnimID, taken as the largest one and read while the insert's lock is still
    // held; every object row below points at it.
    const int32_t stepRowId = advDb.QueryInt("select MAX(AnimID) from Animations");
    for (const ObjectState& object : step.objects) {
        advDb.Execute(FormatSql("INSERT INTO Objects (AnimID, nX, nY, fAlpha, fRotate, fSize) VALUES (%i, %i, %i, "
                                "%i, %i, %i);",
                                stepRowId, object.X, object.Y, object.Alpha, object.Rotate, object.Size));
    }
    transaction.Commit();
    return 1;
}

// Stores one clickable picture of an orientation: its source address, action id and action
// address, formatted into the SQL as UTF-8. Always returns 1. ReadSlotDrawing returns these rows
// in ID order.
int32_t DbManager::AddGraphicsElement(int32_t bannerRowId, int32_t portrait, const GraphicsElement& element) {
    LockedTransaction transaction = BeginAdvTransaction();
    advDb.Execute(FormatSql("INSERT INTO Graphs (ID_B, isPortrait, szSourceURL, nActionID, szActionURL) VALUES (%i, "
                            "%i, '%s', %i, '%s');",
                            bannerRowId, portrait, Utf8(element.SourceURL).c_str(), element.ActionID,
                            Utf8(element.ActionURL).c_str()));
    transaction.Commit();
    return 1;
}
