// The floor of the start benchmark (scripts/bench start): the least a
// Win32 program does to show one list row, one window of the desktop's size
// with a list child (id 1001, the id of the news list that the benchmark
// looks for) that paints white with a selected row and its line of text.
// It ends when its window is closed.
#include <windows.h>

namespace {

const wchar_t kClassName[] = L"NorvaleStartFloor";
constexpr int kListId = 1001;

LRESULT CALLBACK FloorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT && GetDlgCtrlID(window) == kListId) {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        RECT client{};
        GetClientRect(window, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        RECT row{client.left, client.top, client.right, client.top + 120};
        HBRUSH selected = CreateSolidBrush(RGB(122, 156, 188));
        FillRect(dc, &row, selected);
        DeleteObject(selected);
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, L"17.05.2024 18:40", -1, &row, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_DESTROY && GetParent(window) == nullptr) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = FloorWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    if (RegisterClassW(&windowClass) == 0) return 1;
    HWND window = CreateWindowExW(0, kClassName, L"floor", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                  GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    RECT client{};
    GetClientRect(window, &client);
    CreateWindowExW(0, kClassName, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, window,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), instance, nullptr);
    ShowWindow(window, show);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
