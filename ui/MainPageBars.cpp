#include "ui/MainPageBars.h"

#include "core/Messages.h"
#include "ui/BitmapCache.h"

namespace {

constexpr const wchar_t* kTabKeys[] = {L"news", L"rubrics", L"issues", L"themes", L"photo"};
constexpr int32_t kTabBackground = 108;
constexpr int32_t kButtonImages[2][6] = {{120, 121, 122, 124, 125, 321}, {322, 323, 324, 326, 327, 325}};
// The photo view lies over both bars: the device clips every child by the
// siblings above it; desktop windows do so only with WS_CLIPSIBLINGS, and
// without it a bar repainting beside the photo view draws over it.
constexpr DWORD kBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

// Both bars draw their two fonts one point apart.
struct BarFont {
    int32_t pointSize;
    COLORREF text;
    COLORREF highlight;
};
constexpr BarFont kLowResolutionFont{10, RGB(255, 255, 255), RGB(148, 192, 247)};

template <class Bar>
void CreateBar(Bar& bar, const wchar_t* name, HWND parent, int32_t id, UINT notifyMessage, const BarFont& font) {
    bar.Create(name, parent, GetModuleHandleW(nullptr), id, kBarStyle);
    bar.SetNotifyMessage(notifyMessage);
    bar.SetFont(0, L"Tahoma", font.pointSize, font.text, font.highlight);
    bar.SetFont(1, L"Tahoma", font.pointSize + 1, font.text, font.highlight);
}

}  // namespace

void SetUpTabBar(CTabBar& bar, HWND parent, int32_t id, bool highResolution) {
    CreateBar(bar, L"topbar", parent, id, WM_TAB_SELECTED,
              highResolution ? BarFont{9, RGB(174, 174, 174), RGB(255, 255, 255)} : kLowResolutionFont);
    for (const wchar_t* key : kTabKeys) bar.AddTab(key);
    bar.SetColors(RGB(40, 40, 40), 0);
    bar.background = GetBitmapCache().GetBitmap(kTabBackground, 1);
}

void SetUpCommandBar(CToolBarControl& bar, HWND parent, int32_t id, bool highResolution) {
    CreateBar(bar, L"cmdbar", parent, id, WM_COMMAND_BAR,
              highResolution ? BarFont{10, RGB(192, 192, 192), RGB(255, 255, 255)} : kLowResolutionFont);
    bar.SetColors(RGB(40, 40, 40), 0, RGB(40, 40, 40));
    CBitmapCache& cache = GetBitmapCache();
    for (int32_t set = 0; set < 2; ++set) {
        const int32_t* ids = kButtonImages[set];
        bar.SetButtonImages(set, cache.GetBitmap(ids[0], 0), cache.GetBitmap(ids[1], 0), cache.GetBitmap(ids[2], 0),
                            cache.GetBitmap(ids[3], 0), cache.GetBitmap(ids[4], 0), cache.GetBitmap(ids[5], 0));
    }
}
