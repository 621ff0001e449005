#include "platform/html/HtmlFonts.h"

namespace html {

HtmlFonts::HtmlFonts(HDC measureDc, int zoomLevel) : dc_(measureDc), zoom_(zoomLevel < 0 ? 0 : zoomLevel) {}

HtmlFonts::~HtmlFonts() {
    if (original_) SelectObject(dc_, original_);
    for (auto& entry : fonts_) DeleteObject(entry.handle);
}

int HtmlFonts::Index(const FontKey& key) {
    for (size_t i = 0; i < fonts_.size(); ++i) {
        if (fonts_[i].key == key) return static_cast<int>(i);
    }
    LOGFONTW lf = {};
    lf.lfHeight = -(key.size * (4 + zoom_) / 4);
    lf.lfWeight = key.weight;
    lf.lfItalic = key.italic;
    lf.lfUnderline = key.underline;
    lf.lfStrikeOut = key.strikeout;
    lf.lfPitchAndFamily = key.monospace ? FIXED_PITCH | FF_MODERN : DEFAULT_PITCH;
    lf.lfCharSet = RUSSIAN_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(lf.lfFaceName, key.family.c_str(), LF_FACESIZE);
    Entry entry{key, CreateFontIndirectW(&lf), {}};
    if (!entry.handle) {
        lstrcpynW(lf.lfFaceName, L"Tahoma", LF_FACESIZE);
        entry.handle = CreateFontIndirectW(&lf);
    }
    fonts_.push_back(entry);
    int index = static_cast<int>(fonts_.size() - 1);
    Select(index);
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc_, &tm);
    SIZE space = {};
    GetTextExtentPoint32W(dc_, L" ", 1, &space);
    fonts_[index].metrics = {tm.tmAscent, tm.tmDescent, tm.tmHeight, space.cx};
    return index;
}

void HtmlFonts::Select(int index) {
    if (selected_ == index) return;
    HGDIOBJ previous = SelectObject(dc_, fonts_[index].handle);
    if (!original_) original_ = previous;
    selected_ = index;
}

void HtmlFonts::MeasureRun(int index, const wchar_t* text, int length, std::vector<int>& extents) {
    extents.resize(length);
    if (length == 0) return;
    Select(index);
    SIZE size = {};
    int fitted = 0;
    if (!GetTextExtentExPointW(dc_, text, length, 0, &fitted, extents.data(), &size)) {
        std::fill(extents.begin(), extents.end(), 0);
    }
}

int HtmlFonts::Width(int index, const wchar_t* text, int length) {
    MeasureRun(index, text, length, scratch_);
    return length ? scratch_[length - 1] : 0;
}

}  // namespace html
