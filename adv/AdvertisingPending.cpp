// "No banner" answers for the banner parts that the screens call and that
// are not built yet: no current banner, no place, kind, HTML or bitmap; taps
// and actions do nothing; the banner view holds nothing and never slides; the
// big banner refuses every banner. Each body leaves this file when its real
// one is written; the file goes when none is left.
#include "adv/AdvMgr.h"
#include "adv/AdvView.h"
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

// --- The banner view --------------------------------------------------------------

CAdvView::CAdvView() = default;

CAdvView::~CAdvView() {
    DeleteBitmap();
}

int32_t CAdvView::RenderHtml(const std::wstring&, int32_t, int32_t) {
    return 0;
}

void CAdvView::SetBitmap(HBITMAP given, int32_t keep) {
    // The view holds nothing; a bitmap handed over with it is freed.
    if (keep == 0 && given != nullptr) DeleteObject(given);
    visibleHeight = 0;
}

HBITMAP CAdvView::GetBitmap() const {
    return bitmap;
}

void CAdvView::DeleteBitmap() {
    if (bitmap != nullptr) DeleteObject(bitmap);
    bitmap = nullptr;
}

int32_t CAdvView::SlideStep(int32_t) {
    return 0;
}

int32_t CAdvView::HitTestLink(int32_t, int32_t, std::wstring& link) {
    link.clear();
    return 0;
}

LRESULT CAdvView::OnPaint(HDC, PAINTSTRUCT*) {
    return 1;
}

LRESULT CAdvView::OnLButtonUp(int32_t, int32_t) {
    return 1;
}

LRESULT CAdvView::OnEraseBkgnd(HDC) {
    return 1;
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
