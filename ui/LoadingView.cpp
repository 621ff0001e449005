#include "ui/LoadingView.h"

#include "core/StringTable.h"
#include "ui/BitmapCache.h"
#include "ui/ControlDpi.h"
#include "ui/MemoryDC.h"
#include "ui/ScopedGdiObject.h"

#include <string>

namespace {

const int32_t kEmblem = 119;
const COLORREF kBackground = 0xDFDFDF;

}  // namespace

LRESULT CLoadingView::OnPaint(HDC dc, PAINTSTRUCT* paint) {
    // Asked unkept: the emblem is shown only until the first load, so the
    // cache does not hold it for the rest of the run.
    HBITMAP emblem = GetBitmapCache().GetBitmap(kEmblem, 0);
    if (emblem == nullptr) return 0;
    FillSolid(dc, paint->rcPaint, kBackground);
    const int32_t lift = MulDivRound(5, ViewsDpiY(), 96);
    {
        CMemoryDC source(dc, emblem);
        if (source.dc != nullptr) {
            BitBlt(dc, (width - source.width) / 2, (height - source.height) / 2 - lift, source.width,
                   source.height, source.dc, 0, 0, SRCCOPY);
        }
    }
    DeleteObject(emblem);
    CScopedFont font(dc, L"Tahoma", -MulDivRound(10, ViewsDpiY(), 96), 0);
    SetBkMode(dc, TRANSPARENT);
    const std::wstring text = GetStringTable().GetString(L"loading");
    RECT rect{0, 0, width, height - lift};
    // DT_BOTTOM works on single lines only.
    DrawTextW(dc, text.c_str(), int(text.size()), &rect, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
    return 0;
}

LRESULT CLoadingView::OnLButtonUp(int32_t x, int32_t y) {
    if (tapped_) return 0;
    tapped_ = true;
    PostMessageW(parent, WM_COMMAND, WPARAM(controlId), reinterpret_cast<LPARAM>(hwnd));
    return 0;
}
