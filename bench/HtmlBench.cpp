// The HTML viewer on a long article: 300 paragraphs with links, a table and
// sized pictures, 480 pixels wide on a 192-dpi screen. Timed: clear, add,
// end of source (parse, style, layout, picture requests), the layout height
// and the first screen's paint. The floor is what GDI alone needs for the
// same text: DrawTextW with DT_CALCRECT | DT_WORDBREAK for every paragraph
// in the same fonts, and the first screen drawn with DrawTextW.
#include "BenchTiming.h"
#include "WordGenerator.h"
#include "platform/htmlview/htmlview.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kParagraphs = 300;
constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr int kDpi = 192;
constexpr int kRuns = 15;

const wchar_t* const kWords[] = {
    L"новости", L"правительство", L"город", L"экономика", L"спорт", L"выборы", L"рынок",
    L"компания", L"заявил", L"в", L"и", L"президент", L"2010", L"депутаты", L"кампания",
    L"бюджет", L"решение", L"заседании", L"после", L"журналистам",
};

std::vector<std::wstring> Paragraphs() {
    WordGenerator words(kWords);
    std::vector<std::wstring> paragraphs;
    for (int i = 0; i < kParagraphs; ++i) paragraphs.push_back(words.Next(40 + i % 30));
    return paragraphs;
}

std::wstring Article(const std::vector<std::wstring>& paragraphs) {
    std::wstring html =
        L"<html><style type=\"text/css\">body { font-family: Tahoma; font-size: 10pt; margin: 4px; }"
        L".title { font-size: 13pt; font-weight: bold; } p { margin: 0 0 6px 0; } a { color: #1a5fb4; }</style>"
        L"<BODY ><div class=\"title\">Заголовок статьи</div><br><br>";
    for (int i = 0; i < kParagraphs; ++i) {
        html += L"<p>" + paragraphs[i];
        if (i % 10 == 0) html += L" <a href=\"doc://" + std::to_wstring(1000 + i) + L"\">ссылка на статью</a>";
        html += L"</p>";
        if (i % 50 == 25) html += L"<p><img src=\"http://h/p" + std::to_wstring(i) + L".png\" width=\"200\" height=\"150\"></p>";
        if (i == 100) {
            html += L"<table border=1><tr><td>Показатель</td><td>2009</td><td>2010</td></tr>"
                    L"<tr><td>Бюджет</td><td>1200</td><td>1350</td></tr>"
                    L"<tr><td colspan=3 align=center>млн рублей</td></tr></table>";
        }
    }
    return html + L"</BODY></html>";
}

HBITMAP g_picture = nullptr;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const auto* notify = reinterpret_cast<const HtmlViewNotify*>(lParam);
        if (notify->hdr.code == NM_INLINE_IMAGE) {
            HtmlViewImage image = {notify->cookie, 75, 100, g_picture, 0};
            SendMessageW(notify->hdr.hwndFrom, DTM_SETIMAGE, 0, reinterpret_cast<LPARAM>(&image));
        }
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::wstring ExeFolder() {
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::wstring folder(path, n);
    return folder.substr(0, folder.rfind(L'\\'));
}

HFONT Font(int points, int weight) {
    LOGFONTW lf = {};
    lf.lfHeight = -MulDiv(points, kDpi, 72);
    lf.lfWeight = weight;
    lf.lfCharSet = RUSSIAN_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    return CreateFontIndirectW(&lf);
}

}  // namespace

int main() {
    const std::vector<std::wstring> paragraphs = Paragraphs();
    const std::wstring html = Article(paragraphs);

    // The viewer reads the screen's dpi from the device settings beside
    // the program; the DLL lives with the test programs.
    const std::wstring settings = ExeFolder() + L"\\bench_html.device.ini";
    HANDLE file = CreateFileW(settings.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, "dpi = 192\n", 10, &written, nullptr);
    CloseHandle(file);
    HMODULE library = LoadLibraryW((ExeFolder() + L"\\..\\tests\\htmlview.dll").c_str());
    auto init = library ? reinterpret_cast<InitHtmlControlProc>(
                              reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(1))))
                        : nullptr;
    if (!init || !init(GetModuleHandleW(nullptr))) {
        std::fprintf(stderr, "htmlview.dll not found beside the tests\n");
        return 1;
    }
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"HtmlBenchParent";
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 800, 800, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    HWND frame = CreateWindowExW(0, HTMLVIEW_CLASS, L"htmlview1", WS_CHILD | WS_VISIBLE | 0x2000384, 0, 0,
                                 kWidth + GetSystemMetrics(SM_CXVSCROLL), kHeight, parent, nullptr, wc.hInstance,
                                 nullptr);
    HWND display = GetWindow(frame, GW_CHILD);
    DeleteFileW(settings.c_str());

    HDC screen = GetDC(nullptr);
    g_picture = CreateCompatibleBitmap(screen, 100, 75);
    HDC canvasDc = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldCanvas = SelectObject(canvasDc, canvas);

    std::vector<double> viewer, floor;
    int height = 0;
    for (int run = 0; run < kRuns; ++run) {
        Stopwatch watch;
        SendMessageW(frame, DTM_CLEAR, 0, 0);
        SendMessageW(frame, DTM_ADDTEXTW, 0, reinterpret_cast<LPARAM>(html.c_str()));
        SendMessageW(frame, DTM_ENDOFSOURCE, 0, 0);
        height = static_cast<int>(SendMessageW(frame, DTM_LAYOUTHEIGHT, 0, 0));
        SendMessageW(display, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvasDc), PRF_CLIENT);
        GdiFlush();
        viewer.push_back(watch.Milliseconds());
    }

    HFONT body = Font(10, FW_NORMAL);
    int floorHeight = 0;
    const int textWidth = kWidth - 2 * (4 * kDpi / 96);
    for (int run = 0; run < kRuns; ++run) {
        Stopwatch watch;
        HDC dc = CreateCompatibleDC(canvasDc);  // a fresh context, as a fresh layout has
        HGDIOBJ old = SelectObject(dc, body);
        int y = 0;
        std::vector<RECT> boxes;
        for (const auto& paragraph : paragraphs) {
            RECT box = {0, y, textWidth, y};
            DrawTextW(dc, paragraph.c_str(), static_cast<int>(paragraph.size()), &box,
                      DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            boxes.push_back(box);
            y = box.bottom + 6 * kDpi / 96;
        }
        SelectObject(dc, old);
        DeleteDC(dc);
        HGDIOBJ previous = SelectObject(canvasDc, body);
        for (size_t i = 0; i < paragraphs.size() && boxes[i].top < kHeight; ++i) {
            DrawTextW(canvasDc, paragraphs[i].c_str(), static_cast<int>(paragraphs[i].size()), &boxes[i],
                      DT_WORDBREAK | DT_NOPREFIX);
        }
        SelectObject(canvasDc, previous);
        GdiFlush();
        floorHeight = y;
        floor.push_back(watch.Milliseconds());
    }

    const double viewerMs = Median(viewer), floorMs = Median(floor);
    std::printf("article: %d paragraphs, %zu characters, %d x %d at %d dpi\n", kParagraphs, html.size(), kWidth,
                kHeight, kDpi);
    std::printf("viewer (clear, add, end of source, height, first screen): %.2f ms, height %d\n", viewerMs, height);
    std::printf("floor (DrawTextW measure of every paragraph, first screen drawn): %.2f ms, height %d\n", floorMs,
                floorHeight);
    std::printf("ratio %.2f\n", viewerMs / floorMs);

    SelectObject(canvasDc, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(canvasDc);
    DeleteObject(body);
    DestroyWindow(parent);
    DeleteObject(g_picture);
    return 0;
}
