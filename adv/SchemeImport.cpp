#include "adv/SchemeImport.h"

#include "adv/PropertyList.h"
#include "core/BannerRecords.h"
#include "core/DateTime.h"
#include "core/ErrorReport.h"
#include "core/ReplyReading.h"
#include "core/TextUtils.h"
#include "core/XmlNode.h"
#include "store/DbManager.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <vector>

namespace {

const wchar_t kSchemeError[] = L"Ошибки в схеме с рекламой.";
const wchar_t kStepPrefix[] = L"AnimationStep";

// The bounds of an element's offsets (pixels) and of its per-mille values:
// far beyond any screen and any sensible scale, and small enough that the
// full-screen banner's sums and products stay well inside their integers.
constexpr int32_t kMaxOffset = 1000000;
constexpr int32_t kMaxPerMille = 1000000;

// The leading decimal digits (after an optional sign); 0 without any.
int32_t Number(const std::wstring& text) {
    return static_cast<int32_t>(wcstol(text.c_str(), nullptr, 10));
}

int32_t Offset(const std::wstring& text) {
    return std::clamp(Number(text), -kMaxOffset, kMaxOffset);
}

// A real number as thousandths, truncated toward zero and kept within the
// bounds; 0 when it does not read or is no number.
int32_t PerMille(const std::wstring& text) {
    float value = 0.0f;
    if (swscanf(text.c_str(), L"%f", &value) != 1 || std::isnan(value)) return 0;
    const double thousandths = std::clamp(double(value) * 1000.0, double(-kMaxPerMille), double(kMaxPerMille));
    return static_cast<int32_t>(thousandths);
}

// The banner array: after a byte-order mark the parse gives the document
// root above the declaration, without one the declaration itself, and
// without a declaration the "plist" element.
XmlNodeHandle BannerArray(const XmlNodeHandle& top) {
    XmlNodeHandle array = top.ChildByPath(L"xml/plist/dict/array");
    if (array.IsEmpty()) array = top.ChildByPath(L"plist/dict/array");
    if (array.IsEmpty() && top.Name() != nullptr && wcscmp(top.Name(), L"plist") == 0) {
        array = top.ChildByPath(L"dict/array");
    }
    return array;
}

// The text after the banner dict's first "key" when that key is "BannerID"
// (ParseId: none when it is no id the program can hold).
bool FindBannerId(const XmlNodeHandle& banner, std::optional<int32_t>& bannerId) {
    for (int32_t i = 0; i < banner.ChildCount(); ++i) {
        const XmlNodeHandle child = banner.ChildAt(i);
        if (child.Name() == nullptr || wcscmp(child.Name(), L"key") != 0) continue;
        if (MakeWString(child.Text(0)) != L"BannerID") return false;
        bannerId = ElementId(banner.ChildAt(i + 1));
        return true;
    }
    return false;
}

// What one scheme's import leaves to report once the advertising lock is
// left: the reports go over the network.
struct SchemeFaults {
    ReplyListFaults banners;
    std::vector<int32_t> duplicates;  // BannerIDs refused as repeats
    size_t stored = 0;
};

// One date: its text as written, and its time when "y-m-dTh:m" reads into
// the record shared by the banner's dates (fields that do not read keep the
// previous date's values); a time that cannot be converted stays as it was.
void ReadDate(const std::wstring& text, SYSTEMTIME& record, std::wstring& storedText, int64_t& time) {
    storedText = text;
    int fields[5] = {record.wYear, record.wMonth, record.wDay, record.wHour, record.wMinute};
    swscanf(text.c_str(), L"%d-%d-%dT%d:%d", &fields[0], &fields[1], &fields[2], &fields[3], &fields[4]);
    record.wYear = static_cast<WORD>(fields[0]);
    record.wMonth = static_cast<WORD>(fields[1]);
    record.wDay = static_cast<WORD>(fields[2]);
    record.wHour = static_cast<WORD>(fields[3]);
    record.wMinute = static_cast<WORD>(fields[4]);
    record.wSecond = 0;
    record.wMilliseconds = 0;
    // Out-of-range values must not wrap into a valid date.
    const bool inRange = fields[0] > 0 && fields[0] <= 30827 && fields[1] >= 0 && fields[1] <= 12 && fields[2] >= 0 &&
                         fields[2] <= 31 && fields[3] >= 0 && fields[3] < 24 && fields[4] >= 0 && fields[4] < 60;
    FILETIME converted{};
    if (inRange && SystemTimeToFileTime(&record, &converted)) time = FileTimeUnits(converted);
}

// "AnimationStepN" with N in decimal; -1 for a text without "Animation".
int32_t NextStep(const std::wstring& text) {
    if (text.find(L"Animation") == std::wstring::npos) return -1;
    const size_t prefix = wcslen(kStepPrefix);
    if (text.compare(0, prefix, kStepPrefix) != 0) return 0;
    wchar_t* end = nullptr;
    const long step = wcstol(text.c_str() + prefix, &end, 10);
    return end == text.c_str() + prefix ? 0 : static_cast<int32_t>(step);
}

void ImportAnimation(DbManager& db, const PlistDict& banner, int32_t bannerRowId, int32_t portrait) {
    const std::wstring prefix = portrait != 0 ? L"Animation" : L"Animation_L";
    for (int32_t i = 0;; ++i) {
        const std::wstring step = prefix + L"/" + kStepPrefix + std::to_wstring(i);
        const std::vector<PlistDict> states = PlistGetArray(banner, step + L"/ObjectState");
        if (states.empty()) return;
        AnimationStep record;
        for (const PlistDict& state : states) {
            ObjectState object;
            object.X = Offset(PlistGetString(state, L"X"));
            object.Y = Offset(PlistGetString(state, L"Y"));
            object.Alpha = PerMille(PlistGetString(state, L"Alpha"));
            object.Rotate = PerMille(PlistGetString(state, L"Rotate"));
            object.Size = PerMille(PlistGetString(state, L"Size"));
            record.objects.push_back(object);
        }
        record.IDAnimation = i;
        record.NextAnimation = NextStep(PlistGetString(banner, step + L"/NextAnimation"));
        record.AnimationTime = Number(PlistGetString(banner, step + L"/AnimationTime"));
        db.AddAnimationStep(bannerRowId, portrait, record);
    }
}

void ImportGraphics(DbManager& db, const PlistDict& banner, int32_t bannerRowId, int32_t portrait) {
    for (const PlistDict& element : PlistGetArray(banner, portrait != 0 ? L"GraphicsElement" : L"GraphicsElement_L")) {
        GraphicsElement record;
        record.ActionURL = PlistGetString(element, L"ActionURL");
        if (record.ActionURL.empty()) {
            record.ActionID = -1;
        } else if (record.ActionURL == L"close") {
            record.ActionID = -2;
        } else {
            record.ActionID = Number(PlistGetString(element, L"ActionID"));
        }
        record.SourceURL = PlistGetString(element, L"SourceURL");
        db.AddGraphicsElement(bannerRowId, portrait, record);
    }
}

void ImportBanner(DbManager& db, const XmlNodeHandle& node, int32_t kind, SchemeFaults& faults) {
    std::optional<int32_t> id;
    if (!FindBannerId(node, id)) return;
    if (!faults.banners.Admit(id, faults.stored)) return;
    const int32_t bannerId = *id;
    PlistDict banner;
    ParsePlistDict(node, banner);

    BannerRecord record;
    record.Reset();
    record.BannerID = bannerId;
    ShortBannerRecord rotation;
    rotation.Reset();
    rotation.BannerID = bannerId;

    const auto text = [&banner](const wchar_t* key) { return PlistGetString(banner, key); };
    const auto number = [&banner](const wchar_t* key) { return Number(PlistGetString(banner, key)); };
    record.bannerhtml1 = text(L"bannerhtml1");
    record.bannerhtml2 = text(L"bannerhtml2");
    record.bannerhtml1_L = text(L"bannerhtml1_L");
    record.bannerhtml2_L = text(L"bannerhtml2_L");
    record.BannerKind = number(L"BannerKind");
    if (record.BannerKind == 0) record.BannerKind = number(L"BannerType");
    record.BackgroundColor = text(L"BackgroundColor");
    record.BannerPlatformID = number(L"BannerPlatformID");
    record.portrait.ImageURL = text(L"ImageURL");
    record.landscape.ImageURL = text(L"ImageURL_L");
    rotation.nBannerKind = record.BannerKind;
    rotation.BannerPlatformID = record.BannerPlatformID;
    rotation.nShowPerCompaign = number(L"ShowPerCompaign");
    rotation.LastTime = 0;
    rotation.nShowForBanner = number(L"ShowForBanner");
    if (rotation.nShowForBanner == 0) rotation.nShowForBanner = -1;
    const int32_t count = number(L"FrequencyTargetingCount");
    // In 64 bits: a long period times 60 would overflow.
    const int64_t spacing = count == 0 ? 0 : int64_t(number(L"FrequencyTargetingPeriod")) * 60 / count;
    rotation.DeltaTime = static_cast<int32_t>(std::clamp<int64_t>(spacing, INT32_MIN, INT32_MAX));
    SYSTEMTIME dates{};
    ReadDate(text(L"ShowBannerBeginDate"), dates, rotation.beginDateText, rotation.ShowBannerBeginDate);
    ReadDate(text(L"ShowBannerEndDate"), dates, rotation.endDateText, rotation.ShowBannerEndDate);
    ReadDate(text(L"CampaignEndDate"), dates, rotation.campaignEndDateText, rotation.CampaignEndDate);

    int32_t bannerRowId = 0;
    if (db.AddBanner(kind, record, rotation, bannerRowId, &faults.duplicates) == 0) return;
    ++faults.stored;

    // Every piece between commas is a page, an empty one too (page 0: every page).
    const std::wstring targeting = text(L"UserTargeting");
    for (size_t start = 0;;) {
        const size_t comma = targeting.find(L',', start);
        const int32_t page = Number(targeting.substr(start, comma - start));
        rotation.UserTargeting.push_back(page);
        db.AddBannerStatPage(bannerRowId, page);
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    ImportAnimation(db, banner, bannerRowId, 1);
    ImportAnimation(db, banner, bannerRowId, 0);
    ImportGraphics(db, banner, bannerRowId, 1);
    ImportGraphics(db, banner, bannerRowId, 0);
}

}  // namespace

int32_t ImportBannerScheme(const std::wstring& text, int32_t kind, bool replacesKind) {
    // No property list holds a zero byte; a text with one is damaged, and
    // the parser would end it there.
    XmlParseResult parse;
    const XmlNodeHandle top = text.find(L'\0') == std::wstring::npos ? XmlNodeHandle::ParseText(text, &parse)
                                                                     : XmlNodeHandle();
    if (top.IsEmpty() || parse.error != XmlErrorNone) {
        SendErrorReport(kSchemeError);
        return 0;
    }
    const XmlNodeHandle array = BannerArray(top);
    if (array.IsEmpty()) return 0;
    SchemeFaults faults;
    try {
        DbManager& db = *GetDbManager();
        // One transaction: the readers see the old scheme until the new one
        // is whole, and a failure keeps the old one.
        LockedTransaction transaction = db.BeginAdvTransaction();
        if (replacesKind) {
            db.DeleteSchemeBanners(kind);
            db.MarkSchemeImages(kind);
        }
        for (int32_t i = 0; i < array.ChildCount(); ++i) ImportBanner(db, array.ChildAt(i), kind, faults);
        transaction.Commit();
    } catch (...) {
        // Database failures and anything else that stops the walk.
        SendErrorReport(kSchemeError);
        return 0;
    }
    if (!faults.duplicates.empty()) SendErrorReport(DuplicateBannersReport(kind, faults.duplicates));
    faults.banners.Report(L"ImportBannerScheme");
    return 1;
}
