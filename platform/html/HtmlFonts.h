// The fonts of one document: each style's font is made once and kept until
// the document goes; text is measured a run at a time.
#pragma once

#include "platform/html/HtmlStyle.h"

#include <windows.h>

#include <vector>

namespace html {

struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int height = 0;  // ascent + descent
    int spaceWidth = 0;
};

class HtmlFonts {
public:
    // zoomLevel 0 keeps the styled sizes; each step above it adds a quarter.
    HtmlFonts(HDC measureDc, int zoomLevel);
    ~HtmlFonts();
    HtmlFonts(const HtmlFonts&) = delete;
    HtmlFonts& operator=(const HtmlFonts&) = delete;

    int Index(const FontKey& key);
    HFONT Handle(int index) const { return fonts_[index].handle; }
    const FontMetrics& Metrics(int index) const { return fonts_[index].metrics; }
    // extents[i] = the width of text[0..i] drawn as one run.
    void MeasureRun(int index, const wchar_t* text, int length, std::vector<int>& extents);
    int Width(int index, const wchar_t* text, int length);

private:
    struct Entry {
        FontKey key;
        HFONT handle;
        FontMetrics metrics;
    };
    void Select(int index);

    HDC dc_;
    int zoom_;
    int selected_ = -1;
    HGDIOBJ original_ = nullptr;
    std::vector<Entry> fonts_;
    std::vector<int> scratch_;
};

}  // namespace html
