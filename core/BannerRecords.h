// The records in which a banner travels between the scheme import, the
// advertising database, the rotation, the media and the full-screen banner,
// and the counted statistics event. They live in core because the store
// fills them; the banner object that owns their bitmaps and surfaces is the
// advertising code's.
//
// The records that carry a bitmap or a surface are move-only: a copy would
// share the picture, and both copies would free it. A move hands the picture
// over and leaves the source without it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CArgbSurface;

// A picture field that one record at a time holds: a move leaves the source
// null, a copy is not possible. It converts to the handle and takes a new
// one by assignment; it never frees what it holds.
template <typename Handle>
class HandedOver {
public:
    HandedOver() = default;
    HandedOver(Handle value) : value(value) {}
    HandedOver(HandedOver&& source) noexcept : value(std::exchange(source.value, Handle{})) {}
    HandedOver& operator=(HandedOver&& source) noexcept {
        value = std::exchange(source.value, Handle{});
        return *this;
    }
    HandedOver(const HandedOver&) = delete;
    HandedOver& operator=(const HandedOver&) = delete;

    HandedOver& operator=(Handle handle) {
        value = handle;
        return *this;
    }
    operator Handle() const { return value; }

private:
    Handle value{};
};

// The three banner schemes, each with banners of its own.
enum SchemeKind : int32_t {
    SchemePixel = 0,   // counting pixels, never drawn
    SchemeInList = 1,  // the banner row of article lists
    SchemeInDoc = 2,   // the banner of article pages
};

// What a banner is drawn from (BannerRecord::BannerKind).
enum BannerKind : int32_t {
    BannerKindPicture = 1,
    BannerKindHtml = 2,    // its HTML, rendered by the banner view
    BannerKindPicture3 = 3,  // a picture banner as well
};

inline bool IsPictureBannerKind(int32_t kind) {
    return kind == BannerKindPicture || kind == BannerKindPicture3;
}

// One graphics element's state in one key frame.
struct ObjectState {
    int32_t X = 0;       // centre's offset from the frame's centre, pixels
    int32_t Y = 0;
    int32_t Alpha = 0;   // per mille: 0 hidden, 1000 opaque
    int32_t Rotate = 0;  // thousandths of a radian
    int32_t Size = 0;    // per mille of the picture's own size
};

// One key frame of an animated banner.
struct AnimationStep {
    int32_t IDAnimation = 0;    // index of the step in its orientation
    int32_t NextAnimation = 0;  // the step that follows, -1 to stop
    int32_t AnimationTime = 0;  // seconds to move to the next step
    std::vector<ObjectState> objects;  // one per graphics element, in element order
};

// A picture of the full-screen banner that may be tapped.
struct GraphicsElement {
    std::wstring SourceURL;
    // Decoded only once the banner opens full screen; the banner owns it.
    HandedOver<CArgbSurface*> picture;
    int32_t ActionID = 0;  // -1 not tappable, -2 close, other action codes
    std::wstring ActionURL;
};

// Everything of one orientation of a picture banner.
struct BannerImageSlot {
    std::wstring ImageURL;
    // The orientation's pictures are not cached yet: the display record
    // leaves its address empty, which is then no fault of the scheme.
    bool awaitsDownload = false;
    HandedOver<HBITMAP> picture;  // the banner picture once loaded
    std::vector<GraphicsElement> graphics;
    std::vector<AnimationStep> animations;
};

// The display record of one banner.
struct BannerRecord {
    int32_t BannerID = 0;
    int32_t BannerKind = 0;  // a BannerKind
    int32_t BannerPlatformID = 0;
    std::wstring BackgroundColor;  // "#RRGGBB"
    BannerImageSlot portrait;
    BannerImageSlot landscape;
    std::wstring bannerhtml1;  // small HTML, portrait
    HandedOver<HBITMAP> portraitBitmap;
    std::wstring bannerhtml2;  // big HTML page, portrait
    std::wstring bannerhtml1_L;
    HandedOver<HBITMAP> landscapeBitmap;
    std::wstring bannerhtml2_L;
    int32_t tapX = 0;  // where an HTML banner was tapped last
    int32_t tapY = 0;

    // Everything but BannerID back to 0, null or empty, both slots without
    // graphics and animations. It frees nothing: only records that hold no
    // picture are reset (the import's, before each banner).
    void Reset();
};

// The rotation record of one banner.
struct ShortBannerRecord {
    ShortBannerRecord() { Reset(); }

    int32_t BannerID = 0;
    int32_t ID_B = 0;  // row id in the advertising database
    int32_t nBannerKind = -1;
    int32_t BannerPlatformID = 0;
    int64_t LastTime = 0;  // file time (UTC); 0 never shown
    int32_t DeltaTime = 0;  // minimum seconds between two shows
    int32_t nShowForBanner = 0;  // show limit, -1 none
    int32_t nShowForSession = 0;  // shows since the database was opened
    int32_t nShowCount = 0;
    int32_t nShowPerCompaign = 0;
    std::vector<int32_t> UserTargeting;  // statistics pages; 0 every page
    int64_t ShowBannerBeginDate = 0;  // file times
    int64_t ShowBannerEndDate = 0;
    int64_t CampaignEndDate = 0;
    // The three dates as the scheme wrote them.
    std::wstring beginDateText;
    std::wstring endDateText;
    std::wstring campaignEndDateText;

    // BannerID 0, kind -1, counters 0, no pages, texts empty, and the four
    // times the current local time; ID_B and BannerPlatformID stay.
    void Reset();
};

// The statistics event codes (AdvEvent::EventID). Codes 3, 4 and 6 are not
// used. A graphics element of the full-screen banner records its ActionID.
enum AdvEventCode : int32_t {
    EventShow = 0,        // a pixel show or a banner loaded for display
    EventOpenLink = 1,    // an "http:" or "mailto:" link opened
    EventCall = 2,        // a "tel:" link
    EventOpenMap = 5,     // a "maps." link
    EventOpenUrl = 7,     // a graphics element's address opened
    EventSms = 8,         // an "sms:" link
    EventPost = 9,        // an "html:" form post that succeeded
    EventFullScreen = 10, // a banner opened full screen
};

// One counted statistics event.
struct AdvEvent {
    int32_t BannerID = 0;
    int64_t EventBeginDate = 0;  // file time (UTC) of the first such event
    int32_t EventID = 0;
    int32_t AdvPlatformID = 0;
    std::wstring Hash;  // 32 lower-case hexadecimal digits
    int32_t Count = 0;  // how often since the last upload
};
