// The fonts of one document: each style's font is measured once and its
// metrics kept until the document goes; text is measured a run at a time.
// Only a few hundred GDI fonts are held at once, the least recently used
// given back first, so that no page can use up the process's GDI objects.
#pragma once

#include "platform/html/HtmlStyle.h"

#include <windows.h>

#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace html {

struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int height = 0;  // ascent + descent
    int spaceWidth = 0;
};

struct FontKeyHash {
    size_t operator()(const FontKey& key) const;
};

class HtmlFonts {
public:
    // How many GDI fonts one document holds at most.
    static constexpr size_t kMaxRealised = 256;

    // zoomLevel 0 keeps the styled sizes; each step above it adds a quarter.
    HtmlFonts(HDC measureDc, int zoomLevel);
    ~HtmlFonts();
    HtmlFonts(const HtmlFonts&) = delete;
    HtmlFonts& operator=(const HtmlFonts&) = delete;

    // The font of the key, made when it is new. A family that the system
    // lacks is read as the first installed family of its list after it, else
    // as the one that stands in for it (Tahoma, or Courier New for a
    // fixed-pitch list), before any font is made, so that a page
    // naming thousands of missing faces makes one font, not thousands.
    int Index(const FontKey& key);
    // The font of the key, or -1 when Index would make one.
    int Find(const FontKey& key);
    size_t Count() const { return fonts_.size(); }
    // The font made again when it was given back; valid until the next
    // call of Handle or MeasureRun (the one before stays valid as well, so
    // a painter may select the next font before it lets go of the last).
    HFONT Handle(int index);
    const FontMetrics& Metrics(int index) const { return fonts_[index].metrics; }
    // What a painter adds after each character (SetTextCharacterExtra);
    // measured runs include it.
    int LetterSpacing(int index) const { return fonts_[index].key.letterSpacing; }
    // extents[i] = the width of text[0..i] drawn as one run. Gives how many
    // characters the system measured (none when the run was remembered).
    int MeasureRun(int index, const wchar_t* text, int length, std::vector<int>& extents);
    int Width(int index, const wchar_t* text, int length);

private:
    struct Entry {
        FontKey key;
        HFONT handle = nullptr;
        FontMetrics metrics;
        std::list<int>::iterator use;  // in used_ while the handle lives
    };
    HFONT Create(const FontKey& key) const;
    void Select(int index);
    // The key with its family as the system has it.
    const FontKey& Folded(const FontKey& key);
    bool Installed(const std::wstring& family);

    HDC dc_;
    int zoom_;
    int selected_ = -1;
    HGDIOBJ original_ = nullptr;
    std::vector<Entry> fonts_;
    std::unordered_map<FontKey, int, FontKeyHash> byKey_;
    std::list<int> used_;  // realised fonts, most recently used first
    std::vector<int> scratch_;
    // The families the system has, in lower case, read at the first family
    // that is not a stand-in; and the key Folded gave last.
    std::unordered_set<std::wstring> installed_;
    bool installedRead_ = false;
    FontKey folded_;
    // Short runs measured before, by font and text: table cells and list
    // items repeat the same few words, and GDI is the dear part of a layout.
    struct RunKeyHash {
        size_t operator()(const std::pair<int, std::wstring>& key) const;
    };
    std::unordered_map<std::pair<int, std::wstring>, std::vector<int>, RunKeyHash> runs_;
    std::pair<int, std::wstring> runKey_;  // the run looked up, its storage reused
};

}  // namespace html
