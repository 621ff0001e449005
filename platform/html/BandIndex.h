// Which of a list's rectangles lie in a horizontal band of the document:
// painting a screen and hitting a point then look at what is there, not
// at every item of a page of a million cells.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace html {

class BandIndex {
public:
    // Files the rects (document coordinates) of a document of that height.
    void Build(const RECT* rects, size_t count, size_t stride, int height);
    // Calls visit(i) once for each rect i that may meet [top, bottom),
    // in ascending i.
    template <typename Visit>
    void ForEach(long long top, long long bottom, Visit&& visit) const;
    // As ForEach, for the last most of those rects only: the rest are not
    // read, however many there are.
    template <typename Visit>
    void ForEachLast(long long top, long long bottom, size_t most, Visit&& visit) const;
    // How many entries the rects take: one per band a rect is filed in,
    // one for each tall rect.
    size_t Entries() const { return entries_.size() + tall_.size(); }
    void Clear();
    void ReleaseUnused();

private:
    // A rect that spans more bands than this is kept apart, not filed in
    // each: a page of many tall rects would otherwise cost their count
    // times the bands.
    static constexpr int kMostBandsFiled = 4;
    int Band(long long y) const;
    int band_ = 1;                    // pixels of one band
    std::vector<size_t> starts_;      // band b's entries are [starts_[b], starts_[b + 1])
    std::vector<uint32_t> entries_;   // rect indexes, ascending within a band
    struct Tall {
        uint32_t index;
        LONG top, bottom;
    };
    std::vector<Tall> tall_;          // ascending index
    mutable std::vector<uint32_t> found_;
    mutable std::vector<size_t> ends_;  // per band, of ForEachLast's walk
};

template <typename Visit>
void BandIndex::ForEach(long long top, long long bottom, Visit&& visit) const {
    if (starts_.size() < 2 || bottom <= top) return;
    const int first = Band(top), last = Band(bottom - 1);
    found_.clear();
    for (int b = first; b <= last; ++b) {
        found_.insert(found_.end(), entries_.begin() + starts_[b], entries_.begin() + starts_[b + 1]);
    }
    bool merged = first != last;
    for (const Tall& tall : tall_) {
        if (tall.top < bottom && tall.bottom > top) {
            found_.push_back(tall.index);
            merged = true;
        }
    }
    // A rect that spans bands is filed in each: visited once, in list order.
    if (merged) {
        std::sort(found_.begin(), found_.end());
        found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    }
    for (uint32_t i : found_) visit(static_cast<size_t>(i));
}

template <typename Visit>
void BandIndex::ForEachLast(long long top, long long bottom, size_t most, Visit&& visit) const {
    if (starts_.size() < 2 || bottom <= top) return;
    const int first = Band(top), last = Band(bottom - 1);
    found_.clear();
    // Each band's entries and the tall rects ascend: walked back from their
    // ends together, the highest indexes come first, each once.
    ends_.clear();
    for (int b = first; b <= last; ++b) ends_.push_back(starts_[b + 1]);
    size_t tall = tall_.size();
    auto nextTall = [&] {
        while (tall > 0 && !(tall_[tall - 1].top < bottom && tall_[tall - 1].bottom > top)) --tall;
    };
    nextTall();
    while (found_.size() < most) {
        long long highest = -1;
        for (int b = first; b <= last; ++b) {
            const size_t end = ends_[b - first];
            if (end > starts_[b]) highest = std::max<long long>(highest, entries_[end - 1]);
        }
        if (tall > 0) highest = std::max<long long>(highest, tall_[tall - 1].index);
        if (highest < 0) break;
        found_.push_back(static_cast<uint32_t>(highest));
        for (int b = first; b <= last; ++b) {
            size_t& end = ends_[b - first];
            if (end > starts_[b] && entries_[end - 1] == highest) --end;
        }
        if (tall > 0 && tall_[tall - 1].index == highest) {
            --tall;
            nextTall();
        }
    }
    for (size_t i = found_.size(); i-- > 0;) visit(static_cast<size_t>(found_[i]));
}

}  // namespace html
