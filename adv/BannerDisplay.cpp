// The current banner as the screens see it: its drawn bitmaps, HTML, colour
// and tap point. The banner keeps every bitmap; the screens borrow them.
#include "adv/AdvMgr.h"

#include "adv/BannerMedia.h"
#include "core/TextUtils.h"

namespace {

// A nonzero portrait picks the portrait bitmap; any other value picks the landscape one.
HandedOver<HBITMAP>& DrawnBitmap(BannerRecord& record, int32_t portrait) {
    return portrait != 0 ? record.portraitBitmap : record.landscapeBitmap;
}

}  // namespace

HBITMAP CAdvMgr::MakeBannerBitmap(int32_t, int32_t place, int32_t portrait) {
    // Nothing is drawn until banners are ready (bannersReady 1) and a painter has been handed
    // over; the first parameter is not used.
    if (currentBanner_ == nullptr || bannersReady != 1 || bannerPainter_ == nullptr) return nullptr;
    const HBITMAP picture = LoadBannerImages(*currentBanner_, portrait);
    if (picture == nullptr) return nullptr;
    const HBITMAP bitmap = bannerPainter_->DrawPictureBanner(picture, place, portrait,
                                                             ParseColor(currentBanner_->record.BackgroundColor));
    // Drawn: the slot that held the picture lets it go.
    BannerRecord& record = currentBanner_->record;
    // LoadBannerImages left the picture in the orientation's slot, so it is freed and the slot
    // cleared, leaving no stale handle; this happens whether or not drawing gave a bitmap.
    DeleteObject(picture);
    (portrait != 0 ? record.portrait : record.landscape).picture = nullptr;
    return bitmap;
}

bool CAdvMgr::MakeBannerBitmaps(int32_t statPage, int32_t place) {
    bool any = false;
    // Portrait first, then landscape; true when at least one orientation got a bitmap, so a banner
    // with only one orientation's picture still shows.
    for (int32_t portrait : {1, 0}) {
        const HBITMAP bitmap = MakeBannerBitmap(statPage, place, portrait);
        if (bitmap == nullptr) continue;
        DrawnBitmap(currentBanner_->record, portrait) = bitmap;
        any = true;
    }
    return any;
}

int32_t CAdvMgr::GetBannerType() const {
    if (currentBanner_ == nullptr) return 0;
    const int32_t kind = currentBanner_->record.BannerKind;
    // 2 for an HTML banner, 1 for a picture kind, 0 without a banner or for any other kind.
    return kind == BannerKindHtml ? 2 : IsPictureBannerKind(kind) ? 1 : 0;
}

HBITMAP CAdvMgr::GetBannerBitmap(int32_t portrait) const {
    if (currentBanner_ == nullptr) return nullptr;
    return DrawnBitmap(currentBanner_->record, portrait);
}

HBITMAP CAdvMgr::GetSchemeBannerBitmap(int32_t, int32_t kind, int32_t portrait) const {
    // Only when the current banner came from the asked scheme type; the first parameter is not
    // used.
    if (currentBanner_ == nullptr || currentBanner_->schemeType != kind) return nullptr;
    return GetBannerBitmap(portrait);
}

bool CAdvMgr::SetBannerBitmap(HBITMAP bitmap, int32_t portrait) {
    if (bitmap == nullptr || currentBanner_ == nullptr) return false;
    HandedOver<HBITMAP>& field = DrawnBitmap(currentBanner_->record, portrait);
    // An occupied slot is kept and the call refused, so a second bitmap never replaces the first.
    if (field != nullptr) return false;
    field = bitmap;
    return true;
}

std::wstring CAdvMgr::GetBannerHtml(int32_t, int32_t, int32_t smallHtml, int32_t portrait) const {
    if (currentBanner_ == nullptr) return std::wstring();
    return PickBannerHtml(currentBanner_->record, smallHtml, portrait);
}

int32_t CAdvMgr::GetBannerHtmlPortrait(int32_t smallHtml, int32_t portrait) const {
    // Without a banner, the asked orientation comes back as 0 or 1.
    if (currentBanner_ == nullptr) return portrait != 0 ? 1 : 0;
    return PickedHtmlPortrait(currentBanner_->record, smallHtml, portrait);
}

COLORREF CAdvMgr::GetBannerColor() const {
    if (currentBanner_ == nullptr) return RGB(0, 0, 0);
    return ParseColor(currentBanner_->record.BackgroundColor);
}

void CAdvMgr::SetClickPoint(int32_t x, int32_t y) {
    // Tap points are kept only for HTML banners; for other kinds the call does nothing.
    if (currentBanner_ == nullptr || currentBanner_->record.BannerKind != BannerKindHtml) return;
    currentBanner_->record.tapX = x;
    currentBanner_->record.tapY = y;
}
