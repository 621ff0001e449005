#include "platform/html/BandIndex.h"

#include <algorithm>

namespace html {

namespace {

// At most this many bands: a rect as tall as the page is filed this often.
constexpr long long kMaxBands = 4096;
constexpr int kSmallestBand = 256;

}  // namespace

int BandIndex::Band(long long y) const {
    const long long bands = static_cast<long long>(starts_.size()) - 1;
    return static_cast<int>(std::min(std::max(y / band_, 0LL), bands - 1));
}

void BandIndex::Build(const RECT* rects, size_t count, size_t stride, int height) {
    Clear();
    band_ = static_cast<int>(std::max<long long>(kSmallestBand, (static_cast<long long>(height) + kMaxBands - 1) / kMaxBands));
    const size_t bands = static_cast<size_t>(std::max<long long>(1, (static_cast<long long>(height) + band_ - 1) / band_));
    starts_.assign(bands + 1, 0);
    auto rectAt = [&](size_t i) -> const RECT& {
        return *reinterpret_cast<const RECT*>(reinterpret_cast<const char*>(rects) + i * stride);
    };
    // Counted, then filed: two passes instead of a vector per band.
    for (size_t i = 0; i < count; ++i) {
        const RECT& r = rectAt(i);
        const int first = Band(r.top), last = Band(std::max<long long>(r.top, static_cast<long long>(r.bottom) - 1));
        for (int b = first; b <= last; ++b) ++starts_[b + 1];
    }
    for (size_t b = 0; b < bands; ++b) starts_[b + 1] += starts_[b];
    entries_.resize(starts_[bands]);
    std::vector<uint32_t> next(starts_.begin(), starts_.end() - 1);
    for (size_t i = 0; i < count; ++i) {
        const RECT& r = rectAt(i);
        const int first = Band(r.top), last = Band(std::max<long long>(r.top, static_cast<long long>(r.bottom) - 1));
        for (int b = first; b <= last; ++b) entries_[next[b]++] = static_cast<uint32_t>(i);
    }
}

void BandIndex::Clear() {
    starts_.clear();
    entries_.clear();
    found_.clear();
}

void BandIndex::ReleaseUnused() {
    if (entries_.capacity() > 2 * entries_.size()) entries_.shrink_to_fit();
    found_.shrink_to_fit();
}

}  // namespace html
