/*
 * Files each rect under the fixed-height horizontal bands it touches, so that a query reads only
 * the bands it crosses. Build sizes the bands from the document height and counts each band's
 * rects. It turns the counts into offsets in starts_, then fills entries_ in a second pass. Rects
 * that would take too many bands go to tall_ instead. Band maps a y to its band, clamped into
 * range, and relies on Build having run.
 */
#include "platform/html/BandIndex.h"

#include <algorithm>

namespace html {

namespace {

// At most this many bands.
constexpr long long kMaxBands = 4096;
constexpr int kSmallestBand = 256;

}  // namespace

int BandIndex::Band(long long y) const {
    const long long bands = static_cast<long long>(starts_.size()) - 1;
    return static_cast<int>(std::min(std::max(y / band_, 0LL), bands - 1));
}

void BandIndex::Build(const RECT* rects, size_t count, size_t stride, int height) {
    Clear();
    // Bands are at least kSmallestBand tall and few enough to stay within kMaxBands: a height of
    // 2,000,000 gives ceil(2,000,000 / 4096) = 489 pixels per band.
    band_ = static_cast<int>(std::max<long long>(kSmallestBand, (static_cast<long long>(height) + kMaxBands - 1) / kMaxBands));
    const size_t bands = static_cast<size_t>(std::max<long long>(1, (static_cast<long long>(height) + band_ - 1) / band_));
    starts_.assign(bands + 1, 0);
    auto rectAt = [&](size_t i) -> const RECT& {
        return *reinterpret_cast<const RECT*>(reinterpret_cast<const char*>(rects) + i * stride);
    };
    auto span = [&](const RECT& r) {
        // Bottom is exclusive, so its last row is bottom - 1; an empty rect is filed in its top's
        // band.
        return std::make_pair(Band(r.top), Band(std::max<long long>(r.top, static_cast<long long>(r.bottom) - 1)));
    };
    // Counted, then filed: two passes instead of a vector per band. Each
    // rect takes at most kMostBandsFiled entries, so the counts are at most
    // that many times the rects.
    for (size_t i = 0; i < count; ++i) {
        const RECT& r = rectAt(i);
        const auto [first, last] = span(r);
        if (last - first >= kMostBandsFiled) {
            tall_.push_back({static_cast<uint32_t>(i), r.top, r.bottom});
            continue;
        }
        for (int b = first; b <= last; ++b) ++starts_[b + 1];
    }
    for (size_t b = 0; b < bands; ++b) starts_[b + 1] += starts_[b];
    entries_.resize(starts_[bands]);
    // Filling in ascending i keeps each band's entries ascending, which both queries rely on.
    std::vector<size_t> next(starts_.begin(), starts_.end() - 1);
    for (size_t i = 0; i < count; ++i) {
        const auto [first, last] = span(rectAt(i));
        if (last - first >= kMostBandsFiled) continue;
        for (int b = first; b <= last; ++b) entries_[next[b]++] = static_cast<uint32_t>(i);
    }
}

void BandIndex::Clear() {
    starts_.clear();
    entries_.clear();
    tall_.clear();
    found_.clear();
}

void BandIndex::ReleaseUnused() {
    if (entries_.capacity() > 2 * entries_.size()) entries_.shrink_to_fit();
    if (tall_.capacity() > 2 * tall_.size()) tall_.shrink_to_fit();
    found_.shrink_to_fit();
}

}  // namespace html
