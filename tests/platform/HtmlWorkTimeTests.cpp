// What a page's units of work stand for: each kind of work is charged as it
// is done, so a page's load and layout take about the time its units say,
// measured as the thread's CPU time (which other processes of a busy
// machine do not add to), and one screen's paint takes the time of what it
// draws.
#include "HostilePageNamed.h"
#include "PaintedScreen.h"

#include "platform/html/HtmlDocument.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using html::HtmlDocument;
using html::Work;

constexpr int kWidth = 480;
constexpr int kHeight = 640;

double ThreadMilliseconds() {
    FILETIME created, ended, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    auto value = [](const FILETIME& time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(value(kernel) + value(user)) / 1e4;
}

// The CPU milliseconds that one run of work takes: run again until a tenth
// of a second has gone by, as the system counts a thread's time in ticks.
double CpuMillisecondsOf(const std::function<void()>& work) {
    const double start = ThreadMilliseconds();
    int runs = 0;
    double spent = 0;
    do {
        work();
        ++runs;
        spent = ThreadMilliseconds() - start;
    } while (spent < 100 && runs < 50);
    return spent / runs;
}

// What one screen's paint drew, recorded in a metafile.
struct Drawn {
    HENHMETAFILE record = nullptr;
    size_t characters = 0;

    explicit Drawn(const HtmlDocument& document) {
        HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
        document.Paint(dc, {0, 0, kWidth, kHeight}, 0);
        record = CloseEnhMetaFile(dc);
        EnumEnhMetaFile(nullptr, record, Count, this, nullptr);
    }
    ~Drawn() { DeleteEnhMetaFile(record); }
    Drawn(const Drawn&) = delete;
    Drawn& operator=(const Drawn&) = delete;

    static int CALLBACK Count(HDC, HANDLETABLE*, const ENHMETARECORD* entry, int, LPARAM self) {
        if (entry->iType == EMR_EXTTEXTOUTW) {
            reinterpret_cast<Drawn*>(self)->characters += reinterpret_cast<const EMREXTTEXTOUTW*>(entry)->emrtext.nChars;
        }
        return 1;
    }
};

struct Measured {
    uint64_t units = 0;
    double loadAndLayoutMs = 0;
    double paintMs = 0;   // one screen
    double drawingMs = 0; // the same screen's drawing, played back from its record
    size_t characters = 0;
};

Measured Measure(HtmlDocument& document, const std::wstring& source) {
    Measured measured;
    measured.loadAndLayoutMs = CpuMillisecondsOf([&] {
        document.Load(source, 96);
        document.Layout(kWidth, kHeight, 0);
    });
    measured.units = document.WorkDone().Used();
    Screen screen(kWidth, kHeight);
    const RECT clip = {0, 0, kWidth, kHeight};
    measured.paintMs = CpuMillisecondsOf([&] { document.Paint(screen.dc, clip, 0); });
    const Drawn drawn(document);
    measured.characters = drawn.characters;
    measured.drawingMs = CpuMillisecondsOf([&] { PlayEnhMetaFile(screen.dc, drawn.record, &clip); });
    return measured;
}

// How many boxes the page's inline-blocks (its spans) moved at the least:
// each box, once by every inline-block that holds it, its own included.
uint64_t InlineBlockMoves(const HtmlDocument& document) {
    uint64_t moves = 0;
    for (const html::ElementBox& box : document.Display().boxes) {
        for (const html::HtmlNode* up = box.element; up; up = up->parent) moves += up->tag == L"span";
    }
    return moves;
}

// Each hostile page's load and layout cost at most a few times what the
// units of a long real page cost (the bench keeps them within three
// times; here on a machine that may be busy, within five), and its
// screen's paint a few times the drawing it records: work that a page does
// without its units shows as time beyond them. The long real page itself
// fits the budget and is not cut; every page ends within its budget.
TEST(HtmlWorkTimeTest, UnitsStandForTheTimeTheyCost) {
    constexpr double kDearest = 5;
    // A paint finds what it draws in less time than the drawing takes.
    constexpr double kPaintOverDrawing = 3;
    HtmlDocument reference;
    const Measured changelog = Measure(reference, hostile::LongChangelog());
    EXPECT_FALSE(reference.Truncated());
    ASSERT_GT(changelog.units, 0u);
    const double referenceNs = changelog.loadAndLayoutMs * 1e6 / static_cast<double>(changelog.units);

    struct Row {
        const char* page;
        // What the page does that no time shows reliably, counted against
        // the units: 0 where the time says it all.
        std::function<uint64_t(const HtmlDocument&)> uncharged;
    } rows[] = {
        {"long background", nullptr},
        {"long border", nullptr},
        {"long margin", nullptr},
        {"long references", nullptr},
        {"long style sheet", nullptr},
        {"long selector groups", nullptr},
        {"long selector chains", nullptr},
        {"long word", nullptr},
        {"tall decorations", nullptr},
        {"decorations x lines", nullptr},
        {"nested inline-blocks",
         [](const HtmlDocument& document) {
             const uint64_t charged = document.WorkDone().Done(Work::Move) * 8;
             const uint64_t moved = InlineBlockMoves(document);
             return moved > charged ? moved - charged : 0;
         }},
    };
    const std::vector<hostile::Page> pages = hostile::Pages();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        HtmlDocument document;
        const Measured page = Measure(document, hostile::PageNamed(pages, row.page).source);
        ASSERT_GT(page.units, 0u);
        const double ns = page.loadAndLayoutMs * 1e6 / static_cast<double>(page.units);
        EXPECT_LE(ns, kDearest * referenceNs) << page.loadAndLayoutMs << " ms for " << page.units << " units";
        EXPECT_LE(page.paintMs, kPaintOverDrawing * page.drawingMs + 5) << "drawing " << page.drawingMs << " ms";
        // No more characters than a screen can show.
        EXPECT_LE(page.characters, static_cast<size_t>(kWidth * kHeight / 16));
        if (row.uncharged) {
            EXPECT_EQ(row.uncharged(document), 0u);
        }
        EXPECT_LE(document.WorkDone().Used(), document.WorkDone().Limit() + document.WorkDone().Limit() / 100);
    }
}

}  // namespace
