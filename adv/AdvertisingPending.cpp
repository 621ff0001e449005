// "No banner" answers for the banner parts that the screens call and that
// are not built yet: no current banner, no place, kind, HTML or bitmap; taps
// and actions do nothing; the big banner refuses every banner. Each body
// leaves this file when its real one is written; the file goes when none is
// left.
#include "adv/AdvMgr.h"
#include "adv/BigBannerControl.h"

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

// --- The full-screen banner -----------------------------------------------------------

CBigBannerControl::CBigBannerControl() = default;

CBigBannerControl::~CBigBannerControl() = default;

void CBigBannerControl::Create(HWND parentWindow, HINSTANCE instanceHandle, int32_t id) {
    CCustomControl::Create(L"BigBannerControl", parentWindow, instanceHandle, id, WS_CHILD);
}

int32_t CBigBannerControl::SetBanner(BannerRecord&) {
    return 0;
}

void CBigBannerControl::Close() {
    Hide();
}

int32_t CBigBannerControl::GetItemAction(int32_t, int32_t defaultAction) const {
    return defaultAction;
}

int32_t CBigBannerControl::GetSelectedAction(std::wstring& url) const {
    url.clear();
    return -2;  // no banner
}

int32_t CBigBannerControl::SelectNextItem() {
    return -1;
}

int32_t CBigBannerControl::SelectPrevItem() {
    return -1;
}

void CBigBannerControl::OnEnter() {}

LRESULT CBigBannerControl::OnLButtonDown(int32_t, int32_t) {
    return 1;
}

LRESULT CBigBannerControl::OnLButtonUp(int32_t, int32_t) {
    return 1;
}
