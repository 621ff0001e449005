// Helpers for the drawing tests: pixels of bitmaps, PNG copies of what was
// drawn, the program folder, a parent window that records the program's
// messages, and the language texts the bars show.
#pragma once

#include "PictureFiles.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The bitmap's pixels as 0x00RRGGBB, rows top-down; empty without one.
struct BitmapPixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> rgb;

    uint32_t At(int32_t x, int32_t y) const { return rgb[size_t(y) * width + x]; }
};
BitmapPixels ReadPixels(HBITMAP bitmap);

// Writes the pixels as "<test program folder>\drawn\<name>.png".
bool SaveDrawnPng(const BitmapPixels& pixels, const std::wstring& name);

// The folder of the test program, and norres.dll in it.
std::wstring ProgramFolder();
std::wstring NorresPath();

struct RecordedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A top-level window that keeps WM_COMMAND and every message from WM_USER
// on, sent or posted (posted ones once the queue is pumped), in the order they arrive.
class RecordingParent {
public:
    RecordingParent();
    ~RecordingParent();
    RecordingParent(const RecordingParent&) = delete;
    RecordingParent& operator=(const RecordingParent&) = delete;

    HWND Get() const { return window_; }
    // Pumps the queue (unless told not to: a pump would also run timers
    // that are due), then hands over what arrived and forgets it.
    std::vector<RecordedMessage> Take(bool pump = true);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
    std::vector<RecordedMessage> messages_;
};

// Russian texts for the bars' language keys in a languages.dat of their
// own, loaded into the string table for the fixture's life; more entries
// ("<key>text</key>...") may be added.
class BarLanguageTexts {
public:
    explicit BarLanguageTexts(const std::wstring& moreEntries = std::wstring());
    ~BarLanguageTexts();

private:
    TempFolder folder_;
};

class CWindowBase;

// The control's OnPaint into a fresh bitmap of its size, as pixels.
BitmapPixels PaintToPixels(CWindowBase& control);

// A normal screen (96 dpi, the program's pictures) or a high-resolution one
// (192 dpi, the high-resolution flag, norres.dll) for the bars, views and
// progress controls, undone at the end.
class BarScreen {
public:
    explicit BarScreen(bool highResolution);
    ~BarScreen();
    BarScreen(const BarScreen&) = delete;
    BarScreen& operator=(const BarScreen&) = delete;
};
