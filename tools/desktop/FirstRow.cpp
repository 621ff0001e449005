#include "tools/desktop/FirstRow.h"

#include "tools/desktop/DesktopCapture.h"

#include <cwchar>
#include <unordered_set>

namespace {

constexpr DWORD kPollMs = 5;
// The news list of the main window: the news section's document list.
constexpr int kListId = 1001;
// At most this share of black, in percent: the rows' text is black, the
// main page behind a list not yet painted is all black.
constexpr uint64_t kMostBlackPercent = 25;

struct TopWindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindTopWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<TopWindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (owner != search->processId || !IsWindowVisible(window) || wcscmp(className, L"#32770") == 0) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND ListWindowOf(DWORD processId) {
    TopWindowSearch search{processId, nullptr};
    EnumWindows(FindTopWindow, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr ? GetDlgItem(search.found, kListId) : nullptr;
}

bool ShowsListRow(HWND list) {
    if (list == nullptr || !IsWindowVisible(list)) return false;
    RECT rect{};
    GetWindowRect(list, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return false;
    // Not under a sibling (the loading view lies over the lists until the
    // first load is done).
    const POINT middle{rect.left + width / 2, rect.top + height / 2};
    const HWND shown = WindowFromPoint(middle);
    if (shown != list && !IsChild(list, shown)) return false;
    const TestPixels pixels = CaptureScreen(rect);
    const uint64_t count = uint64_t(width) * uint64_t(height);
    uint64_t black = 0;
    std::unordered_set<uint32_t> colours;
    for (uint32_t y = 0; y < pixels.height; ++y) {
        for (uint32_t x = 0; x < pixels.width; ++x) {
            const uint32_t colour = pixels.At(x, y) & 0xFFFFFF;
            if (colour == 0) ++black;
            if (colours.size() < 3) colours.insert(colour);
        }
    }
    return colours.size() >= 3 && black * 100 <= count * kMostBlackPercent;
}

int64_t WaitForFirstRow(HANDLE process, DWORD processId, ULONGLONG start, DWORD timeoutMs) {
    for (;;) {
        if (ShowsListRow(ListWindowOf(processId))) return int64_t(GetTickCount64() - start);
        if (GetTickCount64() - start >= timeoutMs) return -1;
        if (WaitForSingleObject(process, kPollMs) == WAIT_OBJECT_0) return -1;
    }
}
