// "No banner" answers for the banner parts that the screens call and that
// are not built yet: no current banner, no place, kind, HTML or bitmap; taps
// and actions do nothing. Each body leaves this file when its real one is
// written; the file goes when none is left.
#include "adv/AdvMgr.h"

// --- Rotation and display -----------------------------------------------------

void CAdvMgr::TrySelectBanner(int32_t, int32_t) {}

int32_t CAdvMgr::LoadNextBanner(int32_t, int32_t) {
    return 0;
}

int32_t CAdvMgr::LoadDocBanner(int32_t) {
    return 0;
}

int32_t CAdvMgr::GetBannerType() const {
    return 0;
}

HBITMAP CAdvMgr::GetBannerBitmap(int32_t) const {
    return nullptr;
}

HBITMAP CAdvMgr::GetSchemeBannerBitmap(int32_t, int32_t, int32_t) const {
    return nullptr;
}

bool CAdvMgr::SetBannerBitmap(HBITMAP, int32_t) {
    return false;  // no current banner: the caller keeps the bitmap
}

std::wstring CAdvMgr::GetBannerHtml(int32_t, int32_t, int32_t, int32_t) const {
    return {};
}

void CAdvMgr::SetClickPoint(int32_t, int32_t) {}

// --- Actions --------------------------------------------------------------------

void CAdvMgr::OnBannerClick(int32_t, int32_t, int32_t, int32_t) {}

int32_t CAdvMgr::RunBannerAction(int32_t, int32_t, const std::wstring&) {
    return 1;  // no current banner
}
