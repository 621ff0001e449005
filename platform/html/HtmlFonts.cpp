/*
 * Makes, measures and holds the GDI fonts of one document. Index folds a key's family to one the
 * system has, files the key in byKey_ and reads its metrics once by selecting it into the
 * measuring DC. Handle makes fonts lazily and keeps at most kMaxRealised alive, deleting from the
 * back of the most-recently-used list used_. Select records the DC's original object so that the
 * destructor can put it back before the handles are deleted. MeasureRun keeps the extents of short
 * runs by font and text.
 */
#include "platform/html/HtmlFonts.h"

#include <algorithm>
#include <functional>

namespace html {

// Each part is folded in as hash * 31 + part, after the family's hash; italic and underline alone
// pack to 8 + 4 = 12.
size_t FontKeyHash::operator()(const FontKey& key) const {
    size_t hash = std::hash<std::wstring>()(key.family);
    for (size_t part : {static_cast<size_t>(key.size), static_cast<size_t>(key.weight),
                        static_cast<size_t>(key.italic) * 8 + key.underline * 4 + key.strikeout * 2 + key.monospace,
                        static_cast<size_t>(key.letterSpacing)}) {
        hash = hash * 31 + part;
    }
    return hash;
}

HtmlFonts::HtmlFonts(HDC measureDc, int zoomLevel) : dc_(measureDc), zoom_(zoomLevel < 0 ? 0 : zoomLevel) {}

HtmlFonts::~HtmlFonts() {
    if (original_) SelectObject(dc_, original_);
    for (auto& entry : fonts_) {
        if (entry.handle) DeleteObject(entry.handle);
    }
}

HFONT HtmlFonts::Create(const FontKey& key) const {
    LOGFONTW lf = {};
    // A negative height asks for the character height; size 16 at zoom 2 gives -(16 * 6 / 4) =
    // -24, with integer division.
    lf.lfHeight = -(key.size * (4 + zoom_) / 4);
    lf.lfWeight = key.weight;
    lf.lfItalic = key.italic;
    lf.lfUnderline = key.underline;
    lf.lfStrikeOut = key.strikeout;
    lf.lfPitchAndFamily = key.monospace ? FIXED_PITCH | FF_MODERN : DEFAULT_PITCH;
    lf.lfCharSet = RUSSIAN_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(lf.lfFaceName, key.family.c_str(), LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    // When the face cannot be made, Tahoma is tried once; the result may still be null.
    if (!font) {
        lstrcpynW(lf.lfFaceName, L"Tahoma", LF_FACESIZE);
        font = CreateFontIndirectW(&lf);
    }
    return font;
}

namespace {

const wchar_t kProportionalStandIn[] = L"Tahoma";
const wchar_t kFixedPitchStandIn[] = L"Courier New";

std::wstring Lower(std::wstring text) {
    CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

int CALLBACK AddFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM set) {
    // Returning 1 keeps the enumeration going; each face is stored in lower case so that lookups
    // ignore case.
    reinterpret_cast<std::unordered_set<std::wstring>*>(set)->insert(Lower(font->lfFaceName));
    return 1;
}

}  // namespace

bool HtmlFonts::Installed(const std::wstring& family) {
    if (!installedRead_) {
        installedRead_ = true;
        LOGFONTW all = {};
        all.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(dc_, &all, AddFamily, reinterpret_cast<LPARAM>(&installed_), 0);
    }
    return installed_.count(Lower(family)) != 0;
}

const FontKey& HtmlFonts::Folded(const FontKey& key) {
    auto has = [&](const std::wstring& family) {
        return family == kProportionalStandIn || family == kFixedPitchStandIn || Installed(family);
    };
    // With nothing to fold, the caller's own key comes back; otherwise folded_ does, and the next
    // call overwrites it.
    if (key.fallbacks.empty() && (key.family.empty() || has(key.family))) return key;
    folded_ = key;
    // Cleared so that keys differing only in their lists share one entry.
    folded_.fallbacks.clear();
    if (key.family.empty() || has(key.family)) return folded_;
    // The first family of the list that the system has, else the stand-in.
    folded_.family = key.monospace ? kFixedPitchStandIn : kProportionalStandIn;
    for (size_t start = 0; start < key.fallbacks.size();) {
        // For "Arial,Verdana", the first pass takes "Arial" (comma at 5, start becomes 6); the
        // second finds no comma, so min gives the size, 13, and the family is "Verdana". Spaces
        // are not trimmed.
        const size_t comma = std::min(key.fallbacks.find(L',', start), key.fallbacks.size());
        std::wstring family = key.fallbacks.substr(start, comma - start);
        start = comma + 1;
        if (has(family)) {
            folded_.family = std::move(family);
            break;
        }
    }
    return folded_;
}

int HtmlFonts::Find(const FontKey& key) {
    auto known = byKey_.find(Folded(key));
    return known == byKey_.end() ? -1 : known->second;
}

int HtmlFonts::Index(const FontKey& wanted) {
    const FontKey& key = Folded(wanted);
    auto known = byKey_.find(key);
    if (known != byKey_.end()) return known->second;
    // Entries are never removed, so an index stays valid for the life of the object.
    int index = static_cast<int>(fonts_.size());
    Entry entry;
    entry.key = key;
    fonts_.push_back(std::move(entry));
    byKey_.emplace(key, index);
    // Selecting makes and selects the font, so the metrics and the space width read below are its
    // own.
    Select(index);
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc_, &tm);
    SIZE space = {};
    GetTextExtentPoint32W(dc_, L" ", 1, &space);
    fonts_[index].metrics = {tm.tmAscent, tm.tmDescent, tm.tmHeight, space.cx};
    return index;
}

HFONT HtmlFonts::Handle(int index) {
    Entry& entry = fonts_[index];
    if (entry.handle) {
        // splice moves the entry to the front without invalidating the iterator kept in entry.use.
        used_.splice(used_.begin(), used_, entry.use);
        return entry.handle;
    }
    if (used_.size() >= kMaxRealised) {
        int oldest = used_.back();
        used_.pop_back();
        if (oldest == selected_) {  // a selected font cannot be deleted
            SelectObject(dc_, original_);
            selected_ = -1;
        }
        DeleteObject(fonts_[oldest].handle);
        fonts_[oldest].handle = nullptr;
    }
    entry.handle = Create(entry.key);
    used_.push_front(index);
    entry.use = used_.begin();
    return entry.handle;
}

void HtmlFonts::Select(int index) {
    HFONT font = Handle(index);
    // Handle runs before the check, so even the selected font moves to the front of used_.
    if (selected_ == index) return;
    HGDIOBJ previous = SelectObject(dc_, font);
    // Only the first selection returns the DC's original object.
    if (!original_) original_ = previous;
    selected_ = index;
}

size_t HtmlFonts::RunKeyHash::operator()(const std::pair<int, std::wstring>& key) const {
    return std::hash<std::wstring>()(key.second) * 31 + static_cast<size_t>(key.first);
}

int HtmlFonts::MeasureRun(int index, const wchar_t* text, int length, std::vector<int>& extents) {
    const int kShortRun = 16;
    const size_t kRemembered = 65536;
    // Resized first, so the empty and remembered paths also leave exactly length extents.
    extents.resize(length);
    if (length == 0) return 0;
    if (length <= kShortRun) {
        runKey_.first = index;
        // Reuses runKey_'s storage instead of building a new key for each lookup.
        runKey_.second.assign(text, length);
        auto known = runs_.find(runKey_);
        if (known != runs_.end()) {
            std::copy(known->second.begin(), known->second.end(), extents.begin());
            // Gives 0 because nothing was measured; callers charge work by this count.
            return 0;
        }
    }
    Select(index);
    SIZE size = {};
    int fitted = 0;
    if (!GetTextExtentExPointW(dc_, text, length, 0, &fitted, extents.data(), &size)) {
        std::fill(extents.begin(), extents.end(), 0);
    }
    if (const int spacing = fonts_[index].key.letterSpacing) {
        // Spacing accumulates per character: with spacing 2, the third extent gains 6.
        for (int i = 0; i < length; ++i) extents[i] += (i + 1) * spacing;
    }
    if (length <= kShortRun) {
        // At the limit the whole cache is dropped at once, not run by run.
        if (runs_.size() >= kRemembered) runs_.clear();
        runs_.emplace(runKey_, extents);
    }
    return length;
}

int HtmlFonts::Width(int index, const wchar_t* text, int length) {
    MeasureRun(index, text, length, scratch_);
    // The last extent is the width of the whole run.
    return length ? scratch_[length - 1] : 0;
}

}  // namespace html
