/*
 * The main page paints black and shows the string table's title centred in white. Activating it
 * ends the start-up's wait cursor.
 */
#include "ui/PlaceholderPage.h"

#include "core/ScreenState.h"
#include "core/StringTable.h"
#include "ui/ScopedGdiObject.h"
#include "ui/ScreenMetrics.h"

namespace {

// The title's height in pixels of a 96-dpi screen.
constexpr int32_t kTitleHeight = 24;

}  // namespace

void CPlaceholderPage::Activate() {
    ShowWaitCursor(false);
}

void CPlaceholderPage::OnPaint(HWND window, WPARAM, LPARAM) {
    PAINTSTRUCT paint{};
    // BeginPaint and EndPaint validate the update region, although Draw repaints the whole page.
    HDC dc = BeginPaint(window, &paint);
    Draw(dc, GetStringTable().GetString(L"title"));
    EndPaint(window, &paint);
}

void CPlaceholderPage::Draw(HDC dc, const std::wstring& title) const {
    RECT page{0, 0, width, height};
    FillRect(dc, &page, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The height is 24 design pixels scaled by the screen's vertical dpi and passed as a negative
    // number; at 192 dpi it is -48.
    CScopedFont font(dc, L"Tahoma", -MulDivRound(kTitleHeight, ScreenDpiY(), 96), FONT_CLEARTYPE);
    // The previous mode and colour are saved and restored afterwards, so the caller's context is
    // left as found.
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF previousColour = SetTextColor(dc, RGB(255, 255, 255));
    // DT_VCENTER only takes effect together with DT_SINGLELINE, which also keeps the title on one
    // line.
    DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &page, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, previousColour);
    SetBkMode(dc, previousMode);
}
