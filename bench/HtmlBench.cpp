// The HTML viewer on a long article: 300 paragraphs with links, a table and
// sized pictures, 480 pixels wide on a 192-dpi screen. Timed: clear, add,
// end of source (parse, style, layout, picture requests), the layout height
// and the first screen's paint. The floor is what GDI alone needs for the
// same text: DrawTextW with DT_CALCRECT | DT_WORDBREAK for every paragraph
// in the same fonts, and the first screen drawn with DrawTextW.
//
// Then the hostile pages, each in a process of its own so that its peak
// memory is its own: a table of 1000 x 1000 one-word cells, 3,000 class
// rules over 300 paragraphs that carry 3,000 classes each, a table of
// 5,000 x 5,000 cells, a page of 100 MB of text and a page whose font-family
// names 65,536 families, and 50,000 floated pictures in one paragraph and
// between paragraphs, and a long real page (a changelog). Their floors
// measure text with DrawTextW (every cell's word, every paragraph; the huge
// pages a sample of their text).
// Then the review's hostile pages (tests/support/HostileHtmlPages.h), each
// against the floor of the article's paragraphs. Each line tells the page's
// time, its peak memory, the paint of a scroll step against drawing one
// screen of its text, and the engine's own CPU time (the thread's, median of
// three) for the load, layout and one screen's paint, and the load and
// layout beside the units of work its budget was charged for them, stage by
// stage and kind by kind (so that what a unit costs can be compared between
// pages; the paint is bounded by what one screen shows, not charged); a page
// whose process fails or crashes fails the benchmark. Then the engine
// alone on each page, in five rounds over all of them, one process a page
// and round ("unit" lines); a line after them gives the cheapest and the
// dearest unit over the hostile pages, each page's the median of its rounds.
#include "BenchTiming.h"
#include "WordGenerator.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/ScreenDib.h"
#include "platform/htmlview/htmlview.h"
#include "tests/support/HostileHtmlPages.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kParagraphs = 300;
constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr int kDpi = 192;
constexpr int kRuns = 15;
constexpr int kHostileRuns = 3;
constexpr int kEngineRuns = 3;  // the engine's figures, as the thread's CPU time: the median of three
constexpr int kUnitRounds = 5;  // the cost of a unit: the median of a page's rounds over every page
constexpr int kTableSide = 1000;
constexpr int kHugeTableSide = 5000;
constexpr size_t kHugePageBytes = size_t(100) << 20;  // UTF-16
constexpr int kFamilies = 65536;
constexpr int kFloats = 50000;
constexpr int kClasses = 3000;
constexpr int kScrollSteps = 20;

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

std::wstring HostileTable(std::vector<std::wstring>& cells) {
    WordGenerator words(kWords);
    std::wstring html = L"<html><body><table border=1>";
    for (int r = 0; r < kTableSide; ++r) {
        html += L"<tr>";
        for (int c = 0; c < kTableSide; ++c) {
            cells.push_back(words.Next(1));
            html += L"<td>" + cells.back();
        }
    }
    return html + L"</table></body></html>";
}

// A page sent in pieces, as a host adds text: the huge pages are never
// held whole by this process either.
struct Source {
    std::wstring head;
    std::wstring body;  // sent count times
    size_t count = 1;
    std::wstring tail;
    size_t Characters() const { return head.size() + body.size() * count + tail.size(); }
};

Source HugeTable(std::vector<std::wstring>& sample) {
    WordGenerator words(kWords);
    Source source;
    source.head = L"<html><body><table border=1>";
    source.body = L"<tr>";
    for (int c = 0; c < kHugeTableSide; ++c) {
        std::wstring word = words.Next(1);
        if (sample.size() < 100000) sample.push_back(word);
        source.body += L"<td>" + word;
    }
    source.count = kHugeTableSide;
    source.tail = L"</table></body></html>";
    return source;
}

Source HugePage(const std::vector<std::wstring>& paragraphs) {
    Source source;
    source.head = L"<html><body>";
    for (const auto& paragraph : paragraphs) source.body += L"<p>" + paragraph + L"</p>";
    source.count = kHugePageBytes / sizeof(wchar_t) / source.body.size();
    source.tail = L"</body></html>";
    return source;
}

std::wstring ManyFamilies(const std::vector<std::wstring>& paragraphs) {
    std::wstring html = L"<html><style>p{font-family:";
    for (int i = 0; i < kFamilies; ++i) html += L"family" + std::to_wstring(i) + L", ";
    html += L"Tahoma}</style><body>";
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        html += L"<p id=\"p" + std::to_wstring(i) + L"\">" + paragraphs[i] + L"</p>";
    }
    return html + L"</body></html>";
}

std::wstring HostileClasses(const std::vector<std::wstring>& paragraphs) {
    std::wstring html = L"<html><style>";
    std::wstring classes;
    for (int i = 0; i < kClasses; ++i) {
        html += L".c" + std::to_wstring(i) + L"{color:#" + std::to_wstring(100000 + i % 900000) + L"}";
        classes += L" c" + std::to_wstring(i);
    }
    html += L"</style><body>";
    for (const auto& paragraph : paragraphs) html += L"<p class=\"" + classes + L"\">" + paragraph + L"</p>";
    return html + L"</body></html>";
}

// Floated 1-pixel pictures, a gallery's worth many times over: half in one
// paragraph, half each in a paragraph of its own beside text.
std::wstring ManyFloats(const std::vector<std::wstring>& paragraphs) {
    std::wstring html = L"<html><body><p>";
    for (int i = 0; i < kFloats / 2; ++i) html += L"<img src=\"dot\" align=left width=1 height=1>";
    html += L"</p>";
    for (int i = 0; i < kFloats / 2; ++i) {
        html += L"<p><img src=\"dot\" align=left width=2 height=8>" + paragraphs[size_t(i) % paragraphs.size()] + L"</p>";
    }
    return html + L"</body></html>";
}

struct Viewer {
    HWND parent = nullptr;
    HWND frame = nullptr;
    HWND display = nullptr;
    HDC canvasDc = nullptr;
    HBITMAP canvas = nullptr;
    HGDIOBJ oldCanvas = nullptr;

    bool Open() {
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
            return false;
        }
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HtmlBenchParent";
        RegisterClassW(&wc);
        parent = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 800, 800, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        frame = CreateWindowExW(0, HTMLVIEW_CLASS, L"htmlview1", WS_CHILD | WS_VISIBLE | 0x2000384, 0, 0,
                                kWidth + GetSystemMetrics(SM_CXVSCROLL), kHeight, parent, nullptr, wc.hInstance,
                                nullptr);
        display = GetWindow(frame, GW_CHILD);
        DeleteFileW(settings.c_str());

        HDC screen = GetDC(nullptr);
        g_picture = html::CreateScreenDib(screen, 100, 75);  // as the program gives its pictures
        canvasDc = CreateCompatibleDC(screen);
        canvas = CreateCompatibleBitmap(screen, kWidth, kHeight);
        ReleaseDC(nullptr, screen);
        oldCanvas = SelectObject(canvasDc, canvas);
        return true;
    }

    ~Viewer() {
        if (!canvasDc) return;
        SelectObject(canvasDc, oldCanvas);
        DeleteObject(canvas);
        DeleteDC(canvasDc);
        DestroyWindow(parent);
        DeleteObject(g_picture);
    }

    // Median milliseconds of clear, add, end of source, height and the first
    // screen's paint; first, when asked, gets the first run's (the only one
    // that the viewer does not build in the memory of the run before).
    double Time(const std::wstring& html, int runs, int& height, double* first = nullptr) const {
        Source source;
        source.body = html;
        return Time(source, runs, height, first);
    }
    double Time(const Source& source, int runs, int& height, double* first = nullptr) const {
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            Stopwatch watch;
            SendMessageW(frame, DTM_CLEAR, 0, 0);
            SendMessageW(frame, DTM_ADDTEXTW, 0, reinterpret_cast<LPARAM>(source.head.c_str()));
            for (size_t i = 0; i < source.count; ++i) {
                SendMessageW(frame, DTM_ADDTEXTW, 0, reinterpret_cast<LPARAM>(source.body.c_str()));
            }
            SendMessageW(frame, DTM_ADDTEXTW, 0, reinterpret_cast<LPARAM>(source.tail.c_str()));
            SendMessageW(frame, DTM_ENDOFSOURCE, 0, 0);
            height = static_cast<int>(SendMessageW(frame, DTM_LAYOUTHEIGHT, 0, 0));
            SendMessageW(display, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvasDc), PRF_CLIENT);
            GdiFlush();
            times.push_back(watch.Milliseconds());
        }
        if (first) *first = times.front();
        return Median(times);
    }

    // Median milliseconds of one scroll step's paint: a line down from
    // the middle of the page, and the screen painted.
    double TimeScrollStep(int height) const {
        std::vector<double> times;
        SCROLLINFO info = {};
        info.cbSize = sizeof(info);
        info.fMask = SIF_POS;
        info.nPos = height / 2;
        SetScrollInfo(display, SB_VERT, &info, TRUE);
        SendMessageW(display, WM_VSCROLL, SB_THUMBPOSITION, 0);
        for (int step = 0; step < kScrollSteps; ++step) {
            Stopwatch watch;
            SendMessageW(display, WM_VSCROLL, SB_LINEDOWN, 0);
            SendMessageW(display, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvasDc), PRF_CLIENT);
            GdiFlush();
            times.push_back(watch.Milliseconds());
        }
        return Median(times);
    }
};

// The floor of a scroll step: what plain GDI does to show one screen of
// the texts as the viewer shows it, through a 32-bit DIB of the screen's
// size: the texts drawn with DrawTextW where they were measured, then the
// DIB copied to the canvas.
double TimeScreenFloor(HDC canvasDc, HFONT font, const std::vector<std::wstring>& texts, int width) {
    std::vector<double> times;
    for (int run = 0; run < kScrollSteps; ++run) {
        Stopwatch watch;
        HDC memory = CreateCompatibleDC(canvasDc);
        HBITMAP buffer = html::CreateScreenDib(canvasDc, kWidth, kHeight);
        HGDIOBJ oldBuffer = SelectObject(memory, buffer);
        const RECT screen = {0, 0, kWidth, kHeight};
        FillRect(memory, &screen, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HGDIOBJ previous = SelectObject(memory, font);
        SetBkMode(memory, TRANSPARENT);
        int y = 0;
        for (size_t i = 0; i < texts.size() && y < kHeight; ++i) {
            RECT box = {0, y, width, kHeight};
            y += DrawTextW(memory, texts[i].c_str(), static_cast<int>(texts[i].size()), &box, DT_WORDBREAK | DT_NOPREFIX);
        }
        SelectObject(memory, previous);
        BitBlt(canvasDc, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
        GdiFlush();
        SelectObject(memory, oldBuffer);
        DeleteObject(buffer);
        DeleteDC(memory);
        times.push_back(watch.Milliseconds());
    }
    return Median(times);
}

// The floor of a text set: every text measured with DrawTextW at the width
// in a fresh context, then the first screen's texts drawn.
double TimeFloor(HDC canvasDc, HFONT font, const std::vector<std::wstring>& texts, int width, int gap, int runs,
                 int& height) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        Stopwatch watch;
        HDC dc = CreateCompatibleDC(canvasDc);  // a fresh context, as a fresh layout has
        HGDIOBJ old = SelectObject(dc, font);
        int y = 0;
        std::vector<RECT> boxes;
        boxes.reserve(texts.size());
        for (const auto& text : texts) {
            RECT box = {0, y, width, y};
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            boxes.push_back(box);
            y = box.bottom + gap;
        }
        SelectObject(dc, old);
        DeleteDC(dc);
        HGDIOBJ previous = SelectObject(canvasDc, font);
        for (size_t i = 0; i < texts.size() && boxes[i].top < kHeight; ++i) {
            DrawTextW(canvasDc, texts[i].c_str(), static_cast<int>(texts[i].size()), &boxes[i],
                      DT_WORDBREAK | DT_NOPREFIX);
        }
        SelectObject(canvasDc, previous);
        GdiFlush();
        height = y;
        times.push_back(watch.Milliseconds());
    }
    return Median(times);
}

double WorkingSetMegabytes(bool peak) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return (peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize) / (1024.0 * 1024.0);
}

// The engine's stages, each timed apart by the thread's CPU time, with the
// work its budget was charged for each.
struct EngineStages {
    static constexpr int kCount = 3;  // load (parse, style, pictures), layout, one full-screen paint
    double ms[kCount] = {};
    html::WorkBudget after[kCount];  // the budget as each stage left it
    bool cut = false;                // whether the document kept less than its source
};

// The engine alone on a source, as much of it as a document keeps: the
// median milliseconds of the thread's CPU time for its load, layout at the
// view and one full-screen paint, and the units of work its budget was
// charged for them. CPU time, as a shared machine's other work would
// otherwise make one page's units dearer than another's.
double TimeEngine(HDC canvasDc, const Source& source, EngineStages& stages) {
    std::wstring text = source.head;
    for (size_t i = 0; i < source.count && text.size() < html::kKeptSourceCharacters; ++i) text += source.body;
    text += source.tail;
    const bool sourceCut = text.size() > html::kKeptSourceCharacters;
    if (sourceCut) text.resize(html::kKeptSourceCharacters);
    std::vector<double> times, stageTimes[EngineStages::kCount];
    for (int run = 0; run < kEngineRuns; ++run) {
        html::HtmlDocument document;
        ThreadCpuWatch watch;
        document.Load(text, kDpi);
        stageTimes[0].push_back(watch.Milliseconds());
        stages.after[0] = document.WorkDone();
        document.Layout(kWidth, kHeight, 0);
        stageTimes[1].push_back(watch.Milliseconds() - stageTimes[0].back());
        stages.after[1] = document.WorkDone();
        document.Paint(canvasDc, {0, 0, kWidth, kHeight}, 0);
        GdiFlush();
        times.push_back(watch.Milliseconds());
        stageTimes[2].push_back(times.back() - stageTimes[0].back() - stageTimes[1].back());
        stages.after[2] = document.WorkDone();
        stages.cut = sourceCut || document.Truncated();
    }
    for (int i = 0; i < EngineStages::kCount; ++i) stages.ms[i] = Median(stageTimes[i]);
    return Median(times);
}

// For each stage, its time and which kinds of work its units went to, so
// that a page whose units cost more or less than the others' points at the
// stage and the kinds to price again.
void PrintStages(const std::wstring& label, const EngineStages& stages) {
    static const char* const kStages[] = {"load", "layout", "paint"};
    static const char* const kKinds[] = {"rule", "declaration", "node", "item",  "band entry", "line",  "float look", "font",
                                         "picture", "text", "key",  "style", "piece", "glyph", "scan", "sheet", "move",
                                         "font look"};
    static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == static_cast<size_t>(html::Work::Count), "a name per kind");
    for (int stage = 0; stage < EngineStages::kCount; ++stage) {
        const html::WorkBudget* before = stage ? &stages.after[stage - 1] : nullptr;
        const html::WorkBudget& after = stages.after[stage];
        const uint64_t units = after.Used() - (before ? before->Used() : 0);
        std::printf("  %ls %s: %.1f ms of CPU for %llu units", label.c_str(), kStages[stage], stages.ms[stage],
                    static_cast<unsigned long long>(units));
        for (size_t kind = 0; kind < static_cast<size_t>(html::Work::Count); ++kind) {
            const html::Work work = static_cast<html::Work>(kind);
            const uint64_t steps = after.Done(work) - (before ? before->Done(work) : 0);
            if (steps) std::printf(", %s %llu", kKinds[kind], static_cast<unsigned long long>(steps * html::WorkBudget::Cost(work)));
        }
        std::printf("\n");
    }
}

// A hostile page: its source, the texts its floor measures and the width
// they are measured at, and the name its lines give it.
struct HostilePage {
    Source source;
    std::vector<std::wstring> texts;
    int floorWidth = kWidth;
    std::wstring label;
};

// The hostile page of that name; false for a name it does not know.
bool ReadHostilePage(const std::wstring& name, HostilePage& page) {
    page.label = name;
    if (name == L"table") {
        page.source.body = HostileTable(page.texts);
        page.floorWidth = 1;  // one word a cell: each measured on its own line
    } else if (name == L"table5000") {
        page.source = HugeTable(page.texts);
        page.floorWidth = 1;
    } else if (name == L"classes") {
        page.texts = Paragraphs();
        page.source.body = HostileClasses(page.texts);
    } else if (name == L"page100mb") {
        page.texts = Paragraphs();
        page.source = HugePage(page.texts);
    } else if (name == L"families") {
        page.texts = Paragraphs();
        page.source.body = ManyFamilies(page.texts);
    } else if (name == L"floats") {
        page.texts = Paragraphs();
        page.source.body = ManyFloats(page.texts);
        page.label = L"floated pictures";  // apart from the review's page of floats
    } else if (name == L"changelog") {
        // Not hostile: a long real page, whose work fits the budget.
        page.texts = Paragraphs();
        page.source.body = hostile::LongChangelog();
    } else if (name.compare(0, 7, L"review ") == 0) {
        const std::vector<hostile::Page> pages = hostile::Pages();
        const size_t index = wcstoul(name.c_str() + 7, nullptr, 10);
        if (index >= pages.size()) return false;
        page.texts = Paragraphs();
        page.source.body = pages[index].source;
        page.label = std::wstring(pages[index].name, pages[index].name + std::strlen(pages[index].name));
    } else {
        std::fprintf(stderr, "no hostile page %ls\n", name.c_str());
        return false;
    }
    return true;
}

// One hostile page, in this process: its line of figures.
int RunHostile(const std::wstring& name) {
    HostilePage page;
    if (!ReadHostilePage(name, page)) return 2;
    const Source& source = page.source;
    const std::wstring& label = page.label;
    Viewer viewer;
    if (!viewer.Open()) return 1;
    const double before = WorkingSetMegabytes(false);
    int height = 0, floorHeight = 0;
    double firstMs = 0;
    const double viewerMs = viewer.Time(source, kHostileRuns, height, &firstMs);
    const double grown = WorkingSetMegabytes(true) - before;
    const double scrollMs = viewer.TimeScrollStep(height);
    HFONT body = Font(10, FW_NORMAL);
    const double floorMs = TimeFloor(viewer.canvasDc, body, page.texts, page.floorWidth, 0, kHostileRuns, floorHeight);
    const double screenMs = TimeScreenFloor(viewer.canvasDc, body, page.texts, page.floorWidth);
    DeleteObject(body);
    EngineStages stages;
    const double engineMs = TimeEngine(viewer.canvasDc, source, stages);
    // The budget is charged by the load and the layout; a paint is bounded
    // by the items it may draw instead, as it comes again at every scroll.
    const uint64_t units = stages.after[EngineStages::kCount - 1].Used();
    const double chargedMs = stages.ms[0] + stages.ms[1];
    std::printf("hostile %ls: %zu characters; viewer %.0f ms (first run %.0f ms), height %d, peak +%.0f MB; floor %.0f ms; "
                "ratio %.2f; scroll step %.2f ms, screen floor %.2f ms, ratio %.2f; engine %.0f ms of CPU: load and layout "
                "%.0f ms for %llu units, %.1f ns a unit, one paint %.0f ms; %s\n",
                label.c_str(), source.Characters(), viewerMs, firstMs, height, grown, floorMs, viewerMs / floorMs,
                scrollMs, screenMs, scrollMs / screenMs, engineMs, chargedMs, static_cast<unsigned long long>(units),
                units ? chargedMs * 1e6 / static_cast<double>(units) : 0.0, stages.ms[2], stages.cut ? "cut" : "whole");
    PrintStages(label, stages);
    return 0;
}

// One round of the engine alone on a hostile page, in this process: the
// CPU time of its load and layout (the median of three) and the units they
// were charged.
int RunUnit(const std::wstring& name) {
    HostilePage page;
    if (!ReadHostilePage(name, page)) return 2;
    Viewer viewer;
    if (!viewer.Open()) return 1;
    EngineStages stages;
    TimeEngine(viewer.canvasDc, page.source, stages);
    std::printf("unit %ls: %.1f ms for %llu units\n", page.label.c_str(), stages.ms[0] + stages.ms[1],
                static_cast<unsigned long long>(stages.after[EngineStages::kCount - 1].Used()));
    return 0;
}

// What a unit of work cost over the hostile pages: each page's rounds are
// far apart, so that a slow spell of a shared machine falls on one round
// of a page and not on all of them; a page's cost is the median of its
// rounds. A page whose load and layout take less than a tenth of a second
// is left out: the system counts a thread's time in ticks of 10 ms, which
// would make its figure a guess.
struct UnitCosts {
    static constexpr double kLeastMs = 100;
    std::map<std::string, std::vector<double>> ms, ns;

    void Read(const std::string& output) {
        if (output.compare(0, 5, "unit ") != 0) return;
        const size_t colon = output.find(": ");
        const size_t units = output.find(" ms for ");
        if (colon == std::string::npos || units == std::string::npos) return;
        const double time = std::atof(output.c_str() + colon + 2);
        const double count = std::atof(output.c_str() + units + 8);
        if (count <= 0) return;
        const std::string page = output.substr(5, colon - 5);
        ms[page].push_back(time);
        ns[page].push_back(time * 1e6 / count);
    }

    void Print() const {
        double least = 0, most = 0;
        std::string cheapest, dearest;
        for (const auto& page : ns) {
            if (Median(ms.at(page.first)) < kLeastMs) continue;
            const double cost = Median(page.second);
            if (cheapest.empty() || cost < least) least = cost, cheapest = page.first;
            if (dearest.empty() || cost > most) most = cost, dearest = page.first;
        }
        if (cheapest.empty()) return;
        std::printf("a unit of work costs from %.1f ns (%s) to %.1f ns (%s), the median of %d rounds: the dearest %.2f "
                    "times the cheapest\n",
                    least, cheapest.c_str(), most, dearest.c_str(), kUnitRounds, most / least);
    }
};

// Runs this program again with the argument, echoes its lines and waits
// for it; false when it could not start, failed or crashed.
bool RunHostileProcess(const std::wstring& name, UnitCosts& costs) {
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::wstring command = L"\"" + std::wstring(path, n) + L"\" " + name;
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
        std::printf("hostile %ls: could not start\n", name.c_str());
        return false;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    std::fflush(stdout);
    const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        std::printf("hostile %ls: could not start\n", name.c_str());
        return false;
    }
    std::string output;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read > 0) output.append(buffer, read);
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::fwrite(output.data(), 1, output.size(), stdout);
    for (size_t line = 0; line < output.size();) {
        const size_t next = std::min(output.find('\n', line), output.size());
        costs.Read(output.substr(line, next - line));
        line = next + 1;
    }
    if (exitCode != 0) std::printf("hostile %ls: failed, exit status 0x%lx\n", name.c_str(), static_cast<unsigned long>(exitCode));
    return exitCode == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 1) {
        const std::wstring argument = argv[1];
        return argument.compare(0, 5, L"unit ") == 0 ? RunUnit(argument.substr(5)) : RunHostile(argument);
    }
    bool hostileOk = true;
    std::vector<std::wstring> pages = {L"table", L"classes", L"table5000", L"page100mb", L"families", L"floats", L"changelog"};
    for (size_t i = 0; i < hostile::Pages().size(); ++i) pages.push_back(L"review " + std::to_wstring(i));
    UnitCosts costs;
    for (const std::wstring& page : pages) hostileOk = RunHostileProcess(L"\"" + page + L"\"", costs) && hostileOk;
    for (int round = 0; round < kUnitRounds; ++round) {
        for (const std::wstring& page : pages) {
            hostileOk = RunHostileProcess(L"\"unit " + page + L"\"", costs) && hostileOk;
        }
    }
    costs.Print();

    const std::vector<std::wstring> paragraphs = Paragraphs();
    const std::wstring html = Article(paragraphs);
    Viewer viewer;
    if (!viewer.Open()) return 1;
    int height = 0, floorHeight = 0;
    const double viewerMs = viewer.Time(html, kRuns, height);
    HFONT body = Font(10, FW_NORMAL);
    const int textWidth = kWidth - 2 * (4 * kDpi / 96);
    const double floorMs = TimeFloor(viewer.canvasDc, body, paragraphs, textWidth, 6 * kDpi / 96, kRuns, floorHeight);
    std::printf("article: %d paragraphs, %zu characters, %d x %d at %d dpi\n", kParagraphs, html.size(), kWidth,
                kHeight, kDpi);
    std::printf("viewer (clear, add, end of source, height, first screen): %.2f ms, height %d\n", viewerMs, height);
    std::printf("floor (DrawTextW measure of every paragraph, first screen drawn): %.2f ms, height %d\n", floorMs,
                floorHeight);
    const double scrollMs = viewer.TimeScrollStep(height);
    const double screenMs = TimeScreenFloor(viewer.canvasDc, body, paragraphs, textWidth);
    std::printf("scroll step %.2f ms, screen floor %.2f ms, ratio %.2f\n", scrollMs, screenMs, scrollMs / screenMs);
    DeleteObject(body);
    std::printf("ratio %.2f\n", viewerMs / floorMs);
    return hostileOk ? 0 : 1;
}
