// The run command's helper inside the Wine desktop:
//
//   norvale_desktop shot FILE.png
//       saves the desktop as it shows now;
//   norvale_desktop run FILE.png REPORT.txt PROGRAM.exe [--check]
//       starts the program, saves the desktop once its first list row
//       shows (see FirstRow.h; its main window at the latest after a time-
//       out), closes the window and ends with the program's exit code; with
//       --check it also starts the program a second time while the first
//       runs. What it saw goes to the report, one "name values" line each:
//       first-row MILLISECONDS (-1: none) / desktop W H / window L T R B /
//       second-start CODE WINDOWS / closed CODE MILLISECONDS / exit CODE;
//   norvale_desktop first-row PROGRAM.exe
//       starts the program, prints "first-row MILLISECONDS" from its start
//       to its first list row on the screen, closes its window and ends
//       with 0 (1 when no row showed);
//   norvale_desktop close
//       closes every main window of the program (WM_CLOSE);
//   norvale_desktop inspect FILE.png
//       prints "png W H COLOURS" for a saved picture;
//   norvale_desktop tap X Y [X2 [Y2]]
//       a pen down at the desktop point (X, Y) and up at (X2, Y2) (the same
//       point: a tap; another: a swipe or a drag) as the mouse's input,
//       ending once the program has taken the pen's lift (see Tap);
//   norvale_desktop boxes
//       prints the texts of the program's message boxes on the screen, one
//       line each ("box TEXT"), each followed by its buttons' captions
//       ("button CAPTION", as the system wrote them) and, once the box is the
//       foreground window that the keys go to, "focused"; ends with 1 when
//       there is none;
//   norvale_desktop type TEXT
//       the text as the keyboard's input to the focused window;
//   norvale_desktop press X Y
//       a longer touch at the point, which opens a list's row at once
//       (see Press);
//   norvale_desktop key NAME
//       one of the handheld's hardware keys (back, up, down, left, right,
//       enter) pressed and let go as the keyboard's input to the focused
//       window.
#include "ProgramWindows.h"
#include "tools/desktop/DesktopCapture.h"
#include "tools/desktop/FirstRow.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWindowWaitMs = 120000;
constexpr DWORD kFirstRowWaitMs = 30000;
// After the first row: the list's thumbnails come from the picture cache.
constexpr DWORD kSettleMs = 500;
constexpr DWORD kSecondStartWaitMs = 20000;
constexpr DWORD kCloseWaitMs = 20000;

bool Start(const std::wstring& program, PROCESS_INFORMATION& started) {
    return StartProgram(program, program.substr(0, program.find_last_of(L"\\/")), started);
}

DWORD ExitCodeAfter(HANDLE process, DWORD timeoutMs, bool& ended) {
    ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return code;
}

int Shot(const std::wstring& file) {
    if (!WritePicture(file, CaptureDesktop(), PictureFormat::Png)) {
        fwprintf(stderr, L"cannot write %ls\n", file.c_str());
        return 1;
    }
    return 0;
}

int Run(const std::wstring& file, const std::wstring& reportPath, const std::wstring& program, bool check) {
    // Unix line ends: the run command reads the report.
    FILE* report = _wfopen(reportPath.c_str(), L"wb");
    if (report == nullptr) return 2;
    PROCESS_INFORMATION first{};
    const ULONGLONG started = GetTickCount64();
    if (!Start(program, first)) {
        fprintf(report, "error cannot start the program\n");
        fclose(report);
        return 2;
    }
    HWND window = nullptr;
    const ULONGLONG deadline = GetTickCount64() + kWindowWaitMs;
    while (window == nullptr && GetTickCount64() < deadline) {
        if (WaitForSingleObject(first.hProcess, 20) == WAIT_OBJECT_0) break;
        const std::vector<HWND> windows = ProgramMainWindows(first.dwProcessId);
        if (!windows.empty()) window = windows.front();
    }
    if (window == nullptr) {
        bool ended = false;
        const DWORD code = ExitCodeAfter(first.hProcess, 0, ended);
        fprintf(report, "error no main window%s\n", ended ? " (the program ended)" : "");
        fprintf(report, "exit %lu\n", ended ? code : 3ul);
        fclose(report);
        if (!ended) TerminateProcess(first.hProcess, 3);
        CloseHandle(first.hProcess);
        return 3;
    }
    const int64_t firstRow = WaitForFirstRow(first.hProcess, first.dwProcessId, started, kFirstRowWaitMs);
    fprintf(report, "first-row %lld\n", static_cast<long long>(firstRow));
    Sleep(kSettleMs);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Sleep(200);
    const TestPixels desktop = CaptureDesktop();
    if (!WritePicture(file, desktop, PictureFormat::Png)) fprintf(report, "error cannot write the picture\n");
    RECT rect{};
    GetWindowRect(window, &rect);
    fprintf(report, "desktop %u %u\nwindow %ld %ld %ld %ld\n", desktop.width, desktop.height, rect.left, rect.top,
            rect.right, rect.bottom);

    if (check) {
        PROCESS_INFORMATION second{};
        if (Start(program, second)) {
            bool ended = false;
            const DWORD code = ExitCodeAfter(second.hProcess, kSecondStartWaitMs, ended);
            fprintf(report, "second-start %ld %zu\n", ended ? static_cast<long>(code) : -1L,
                    ProgramMainWindows(0).size());
            if (!ended) TerminateProcess(second.hProcess, 3);
            CloseHandle(second.hProcess);
        } else {
            fprintf(report, "error cannot start the program a second time\n");
        }
    }

    const ULONGLONG closing = GetTickCount64();
    PostMessageW(window, WM_CLOSE, 0, 0);
    bool ended = false;
    const DWORD code = ExitCodeAfter(first.hProcess, kCloseWaitMs, ended);
    if (!ended) {
        fprintf(report, "error the program did not end after WM_CLOSE\n");
        TerminateProcess(first.hProcess, 3);
    }
    fprintf(report, "closed %ld %llu\n", ended ? static_cast<long>(code) : -1L, GetTickCount64() - closing);
    fprintf(report, "exit %lu\n", ended ? code : 3ul);
    fclose(report);
    CloseHandle(first.hProcess);
    return ended ? static_cast<int>(code) : 3;
}

int FirstRow(const std::wstring& program) {
    PROCESS_INFORMATION started{};
    const ULONGLONG start = GetTickCount64();
    if (!Start(program, started)) {
        fwprintf(stderr, L"cannot start %ls\n", program.c_str());
        return 2;
    }
    const int64_t firstRow = WaitForFirstRow(started.hProcess, started.dwProcessId, start, kWindowWaitMs);
    printf("first-row %lld\n", static_cast<long long>(firstRow));
    HWND list = ListWindowOf(started.dwProcessId);
    if (list != nullptr) PostMessageW(GetAncestor(list, GA_ROOT), WM_CLOSE, 0, 0);
    bool ended = false;
    ExitCodeAfter(started.hProcess, kCloseWaitMs, ended);
    if (!ended) TerminateProcess(started.hProcess, 3);
    CloseHandle(started.hProcess);
    return firstRow >= 0 ? 0 : 1;
}

int Close() {
    const std::vector<HWND> windows = ProgramMainWindows(0);
    for (HWND window : windows) PostMessageW(window, WM_CLOSE, 0, 0);
    return windows.empty() ? 1 : 0;
}

// How long a tap waits for the program to take each of the pen's moves.
constexpr DWORD kInputTakenWaitMs = 30000;

// The pen at the desktop point as the mouse's input: moved there, and its
// button pressed or let go there when `button` says so. Each event carries
// its own point: a pointer move that the desktop reports in between (the
// display's own pointer stays where it was) cannot shift it.
bool PenInput(POINT point, DWORD button) {
    const int32_t width = GetSystemMetrics(SM_CXSCREEN);
    const int32_t height = GetSystemMetrics(SM_CYSCREEN);
    if (width <= 0 || height <= 0) return false;
    INPUT input{};
    input.type = INPUT_MOUSE;
    // The smallest normalised value that lands on the pixel.
    input.mi.dx = static_cast<LONG>((int64_t{point.x} * 65536 + width - 1) / width);
    input.mi.dy = static_cast<LONG>((int64_t{point.y} * 65536 + height - 1) / height);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
    return SendInput(1, &input, sizeof(INPUT)) == 1;
}

// True once the thread of the window has looked into its queue again (or
// the window is gone: a popup menu's that the input closed took it too).
bool Answered(HWND window) {
    DWORD_PTR answer = 0;
    if (window != nullptr &&
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kInputTakenWaitMs, &answer) == 0 &&
        IsWindow(window)) {
        fwprintf(stderr, L"the program did not take the pen's input\n");
        return false;
    }
    return true;
}

// The pen's button pressed or let go at the point; true once the thread of
// the window is about to take it: a message sent after the input is
// answered when that thread next looks into its queue, where the input is
// what it takes next (sent messages are answered first). The handler of the
// input may run on for long (a message box that it opens runs a loop of its
// own): the tap does not wait for it.
bool Pen(POINT point, DWORD button, HWND window) {
    return PenInput(point, button) && Answered(window);
}

// A finger's tap as the reader gives it: the pen down at the desktop point
// (X, Y) and up at (X2, Y2) (the same point: a tap; another: a swipe or a
// drag through the middle), as the mouse's input, so that the system routes
// it as it routes a finger's (a disabled window behind a message box gets
// none; popup menus and the viewers' links see it). The window under the
// pen's first touch takes the whole gesture (it captures the pen or lies
// under it throughout).
int Tap(int32_t x, int32_t y, int32_t upX, int32_t upY) {
    const POINT touch{x, y};
    HWND window = WindowFromPoint(touch);
    if (!Pen(touch, MOUSEEVENTF_LEFTDOWN, window)) return 1;
    if (upX != x || upY != y) {
        PenInput(POINT{(x + upX) / 2, (y + upY) / 2}, 0);
        Sleep(20);
    }
    return Pen(POINT{upX, upY}, MOUSEEVENTF_LEFTUP, window) ? 0 : 1;
}

// How long a longer touch holds the pen once the program has handled its
// press: well over the touch after which a list opens a row that was not
// selected (a shorter one only selects it).
constexpr DWORD kLongTouchMs = 300;

// A longer touch at the desktop point, as the reader opens a list's row
// with one touch: the pen pressed there, held until the program has handled
// the press (the thread that was about to take it has looked into its queue
// again) and a moment more, then lifted there.
int Press(int32_t x, int32_t y) {
    const POINT touch{x, y};
    HWND window = WindowFromPoint(touch);
    if (!Pen(touch, MOUSEEVENTF_LEFTDOWN, window) || !Answered(window)) return 1;
    Sleep(kLongTouchMs);
    return Pen(touch, MOUSEEVENTF_LEFTUP, window) ? 0 : 1;
}

int Type(const std::wstring& text) {
    std::vector<INPUT> input;
    for (wchar_t c : text) {
        for (DWORD up : {DWORD(0), DWORD(KEYEVENTF_KEYUP)}) {
            INPUT key{};
            key.type = INPUT_KEYBOARD;
            key.ki.wScan = c;
            key.ki.dwFlags = KEYEVENTF_UNICODE | up;
            input.push_back(key);
        }
    }
    const UINT count = static_cast<UINT>(input.size());
    return count == 0 || SendInput(count, input.data(), sizeof(INPUT)) == count ? 0 : 1;
}

struct HardwareKey {
    const wchar_t* name;
    WORD key;
    DWORD extended;  // KEYEVENTF_EXTENDEDKEY for the direction keys
};

// The handheld's keys as the device reports them: Back and the direction pad.
constexpr HardwareKey kHardwareKeys[] = {
    {L"back", VK_BACK, 0},
    {L"up", VK_UP, KEYEVENTF_EXTENDEDKEY},
    {L"down", VK_DOWN, KEYEVENTF_EXTENDEDKEY},
    {L"left", VK_LEFT, KEYEVENTF_EXTENDEDKEY},
    {L"right", VK_RIGHT, KEYEVENTF_EXTENDEDKEY},
    {L"enter", VK_RETURN, 0},
};

int Key(const std::wstring& name) {
    for (const HardwareKey& hardware : kHardwareKeys) {
        if (name != hardware.name) continue;
        INPUT input[2] = {};
        for (DWORD i = 0; i < 2; ++i) {
            input[i].type = INPUT_KEYBOARD;
            input[i].ki.wVk = hardware.key;
            input[i].ki.wScan = static_cast<WORD>(MapVirtualKeyW(hardware.key, MAPVK_VK_TO_VSC));
            input[i].ki.dwFlags = hardware.extended | (i == 1 ? KEYEVENTF_KEYUP : 0);
        }
        return SendInput(2, input, sizeof(INPUT)) == 2 ? 0 : 1;
    }
    fwprintf(stderr, L"unknown key %ls\n", name.c_str());
    return 2;
}

struct BoxSearch {
    DWORD processId;
    int found;
};

// A window's text as UTF-8.
std::string WindowTextUtf8(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring value(static_cast<size_t>(length) + 1, L'\0');
    value.resize(static_cast<size_t>(GetWindowTextW(window, &value[0], length + 1)));
    std::string utf8(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, value.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, value.c_str(), -1, &utf8[0], static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(std::strlen(utf8.c_str()));
    return utf8;
}

BOOL CALLBACK PrintButtonText(HWND window, LPARAM) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (_wcsicmp(name, L"Button") == 0 && IsWindowVisible(window)) {
        printf("button %s\n", WindowTextUtf8(window).c_str());
    }
    return TRUE;
}

BOOL CALLBACK PrintBoxText(HWND window, LPARAM search) {
    auto* boxes = reinterpret_cast<BoxSearch*>(search);
    wchar_t name[16] = {};
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    GetClassNameW(window, name, 16);
    if (processId != boxes->processId || wcscmp(name, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    // A message box's text is its static control 0xFFFF.
    HWND text = GetDlgItem(window, 0xFFFF);
    if (text == nullptr) return TRUE;
    printf("box %s\n", WindowTextUtf8(text).c_str());
    EnumChildWindows(window, &PrintButtonText, 0);
    if (GetForegroundWindow() == window) printf("focused\n");
    ++boxes->found;
    return TRUE;
}

int Boxes() {
    const std::vector<HWND> windows = ProgramMainWindows(0);
    if (windows.empty()) return 1;
    BoxSearch search{0, 0};
    GetWindowThreadProcessId(windows[0], &search.processId);
    EnumWindows(&PrintBoxText, reinterpret_cast<LPARAM>(&search));
    return search.found > 0 ? 0 : 1;
}

int Inspect(const std::wstring& file) {
    TestPixels pixels;
    if (!ReadPicture(file, pixels)) {
        fwprintf(stderr, L"cannot read %ls\n", file.c_str());
        return 1;
    }
    printf("png %u %u %zu\n", pixels.width, pixels.height, DistinctColours(pixels));
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == L"shot") return Shot(args[1]);
    if (args.size() == 2 && args[0] == L"inspect") return Inspect(args[1]);
    if (args.size() == 1 && args[0] == L"close") return Close();
    if (args.size() >= 3 && args.size() <= 5 && args[0] == L"tap") {
        const int32_t x = _wtoi(args[1].c_str());
        const int32_t y = _wtoi(args[2].c_str());
        return Tap(x, y, args.size() >= 4 ? _wtoi(args[3].c_str()) : x, args.size() == 5 ? _wtoi(args[4].c_str()) : y);
    }
    if (args.size() == 1 && args[0] == L"boxes") return Boxes();
    if (args.size() == 2 && args[0] == L"first-row") return FirstRow(args[1]);
    if (args.size() == 2 && args[0] == L"type") return Type(args[1]);
    if (args.size() == 2 && args[0] == L"key") return Key(args[1]);
    if (args.size() == 3 && args[0] == L"press") {
        const int32_t x = _wtoi(args[1].c_str());
        const int32_t y = _wtoi(args[2].c_str());
        return Press(x, y);
    }
    if ((args.size() == 4 || args.size() == 5) && args[0] == L"run") {
        return Run(args[1], args[2], args[3], args.size() == 5 && args[4] == L"--check");
    }
    fwprintf(stderr, L"usage: norvale_desktop shot FILE.png | run FILE.png REPORT.txt PROGRAM.exe [--check] | "
                     L"first-row PROGRAM.exe | close | inspect FILE.png | tap X Y [X2 [Y2]] | press X Y | boxes | type TEXT | key NAME\n");
    return 2;
}
