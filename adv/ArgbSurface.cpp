/*
 * Implements the banner animation's ARGB raster. Two planning helpers turn a scale factor or an
 * angle into a target size and a per-pixel source lookup, and Scale, Rotate and DrawTransformed
 * all follow those same plans, so the one-pass composition puts each source pixel where the
 * separate transforms would. Every new array comes from Allocate and is installed through Take,
 * which frees the old one. A failed allocation returns before Take, leaving width, height and
 * pixels as they were.
 */
#include "adv/ArgbSurface.h"

#include "core/PictureLoading.h"
#include "platform/imaging/imaging.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Opaque (alpha 0xFF), so a framed pixel always replaces the destination's colour rather than
// blending with it.
const uint32_t kBorderGrey = 0xFF909090;
// A quarter turn as the rotation reduces it.
const double kQuarterTurn = 1.57079633;

uint32_t Alpha(uint32_t pixel) {
    return pixel >> 24;
}

// (source x a + destination x (255 - a)) / 255, truncated, per colour byte.
uint32_t Blend(uint32_t source, uint32_t destination, uint32_t a) {
    // The destination's own alpha byte is carried over, so composing never changes the
    // destination's transparency. For one byte, source 200 over destination 100 at a = 128 gives
    // (25600 + 12700) / 255 = 150.
    uint32_t result = destination & 0xFF000000;
    // Shifts 0, 8 and 16 are blue, green and red; the loop never touches the alpha byte.
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (source >> shift) & 0xFF;
        const uint32_t d = (destination >> shift) & 0xFF;
        result |= ((s * a + d * (255 - a)) / 255) << shift;
    }
    return result;
}

}  // namespace

CArgbSurface::ScalePlan CArgbSurface::PlanScale(int64_t width, int64_t height, int32_t factor) {
    ScalePlan plan;
    if (factor == 1000) return plan;
    // Factor 1000, and any factor that leaves both sides unchanged, keeps the surface; a side that
    // truncates to 0 or below empties it. Example: 300 x 200 at factor 500 gives 150 x 100 with
    // steps of 200, so target column k reads source column 2k.
    plan.width = width * factor / 1000;
    plan.height = height * factor / 1000;
    if (plan.width == width && plan.height == height) return plan;
    if (plan.width <= 0 || plan.height <= 0) {
        plan.kind = ScalePlan::Empty;
        return plan;
    }
    // A size past the limit is never allocated: the surface stays.
    if (plan.width > kMaxPixels || plan.height > kMaxPixels || plan.width * plan.height > kMaxPixels) return plan;
    plan.kind = ScalePlan::Resample;
    // The step is truncated, so the last target column, (width - 1) x step / 100, stays below the
    // source width. A surface 10 wide at factor 333 gives 3 columns with step 333, reading source
    // columns 0, 3 and 6.
    plan.stepX = width * 100 / plan.width;
    plan.stepY = height * 100 / plan.height;
    return plan;
}

CArgbSurface::RotatePlan CArgbSurface::PlanRotate(int64_t width, int64_t height, int32_t angle) {
    RotatePlan plan;
    // An angle of 0 or an empty surface leaves keep true, so Rotate and DrawTransformed use the
    // surface unturned.
    if (angle == 0 || width <= 0 || height <= 0) return plan;
    // Single precision where the device's routines used it: the truncations
    // below depend on it.
    float theta = float(angle) * 0.001f;
    // An angle above the quarter turn is reduced by one quarter turn: 2000 becomes about 0.429
    // radians.
    if (double(theta) > kQuarterTurn) theta = float(double(theta) - kQuarterTurn);
    const float c = float(std::cos(double(theta)));
    const float s = float(std::sin(double(theta)));
    // The rotation's factors in thousandths, truncated: 0.5 radians gives cK 877 and sK 479.
    plan.cK = int32_t(c * 1000.0f);
    plan.sK = int32_t(s * 1000.0f);
    const float w = float(width);
    const float h = float(height);
    // The turned corners of the w x h box, each truncated; their least x and y become the box's
    // origin. For 100 x 50 at 0.5 radians, x is 0, 87, -23, 63 and y is 0, 47, 43, 91, so minX is
    // -23, minY is 0 and the box is 110 x 91.
    const int32_t xs[4] = {0, int32_t(w * c), int32_t(-h * s), int32_t(w * c - h * s)};
    const int32_t ys[4] = {0, int32_t(w * s), int32_t(h * c), int32_t(w * s + h * c)};
    plan.minX = *std::min_element(xs, xs + 4);
    plan.minY = *std::min_element(ys, ys + 4);
    plan.width = std::max<int64_t>(*std::max_element(xs, xs + 4) - plan.minX, width);
    plan.height = std::max<int64_t>(*std::max_element(ys, ys + 4) - plan.minY, height);
    // Set from the size alone: a box that is too large leaves the surface unturned.
    plan.keep = plan.width * plan.height > kMaxPixels;
    return plan;
}

// The bounds are checked before the product is used, and with both sides within kMaxPixels the
// product fits in int64_t. The trailing () zeroes the array, so untouched pixels read as
// transparent black; nothrow turns a failed allocation into null.
std::unique_ptr<uint32_t[]> CArgbSurface::Allocate(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0 || width > kMaxPixels || height > kMaxPixels ||
        width * height > kMaxPixels) {
        return nullptr;
    }
    return std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[size_t(width * height)]());
}

// Moving into pixels_ frees the array held before; callers pass the size that matches the array.
void CArgbSurface::Take(std::unique_ptr<uint32_t[]> pixels, int32_t width, int32_t height) {
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
}

// A non-positive or too large size, or no memory, leaves the default empty 0 x 0 surface.
CArgbSurface::CArgbSurface(int32_t width, int32_t height, uint32_t fill) {
    std::unique_ptr<uint32_t[]> pixels = Allocate(width, height);
    if (pixels == nullptr) return;
    std::fill_n(pixels.get(), size_t(width) * size_t(height), fill);
    Take(std::move(pixels), width, height);
}

CArgbSurface::CArgbSurface(const CArgbSurface& other) {
    if (other.pixels_ == nullptr) return;
    std::unique_ptr<uint32_t[]> pixels = Allocate(other.width_, other.height_);
    if (pixels == nullptr) return;
    std::memcpy(pixels.get(), other.pixels_.get(), size_t(other.width_) * size_t(other.height_) * 4);
    Take(std::move(pixels), other.width_, other.height_);
}

CArgbSurface::CArgbSurface(IImage* picture) {
    if (picture == nullptr) return;
    ImageInfo info{};
    if (FAILED(picture->GetImageInfo(&info))) return;
    std::unique_ptr<uint32_t[]> pixels = Allocate(info.Width, info.Height);
    if (pixels == nullptr) return;
    const int32_t width = int32_t(info.Width);
    const int32_t height = int32_t(info.Height);
    // Installed before the conversion, so any later failure still leaves transparent pixels of the
    // picture's size.
    Take(std::move(pixels), width, height);

    IImagingFactory* factory = g_ImagingFactory;
    IBitmapImage* bitmap = nullptr;
    if (factory == nullptr ||
        FAILED(factory->CreateBitmapFromImage(picture, info.Width, info.Height, PixelFormat32bppARGB,
                                              InterpolationHintDefault, &bitmap)) ||
        bitmap == nullptr) {
        return;
    }
    RECT whole = {0, 0, width, height};
    BitmapData data{};
    if (SUCCEEDED(bitmap->LockBits(&whole, ImageLockModeRead, PixelFormat32bppARGB, &data))) {
        // Rows are read at the lock's own stride, and only from a lock that
        // covers the whole picture: a short one leaves the pixels transparent.
        const size_t rowBytes = size_t(width) * 4;
        if (data.Scan0 != nullptr && data.PixelFormat == PixelFormat32bppARGB &&
            data.Width >= UINT(width) && data.Height >= UINT(height) &&
            size_t(std::abs(int64_t(data.Stride))) >= rowBytes) {
            const uint8_t* from = static_cast<const uint8_t*>(data.Scan0);
            for (int32_t y = 0; y < height; ++y) {
                // A bottom-up lock has a negative stride, and y times the signed stride still
                // reaches row y. Only rowBytes of each row are copied, which skips any padding.
                std::memcpy(pixels_.get() + size_t(y) * width, from + ptrdiff_t(y) * data.Stride, rowBytes);
            }
        }
        // Unlocked only after a successful lock; the bitmap is released on every path after it was
        // created.
        bitmap->UnlockBits(&data);
    }
    bitmap->Release();
}

// The members start default-initialised (empty), so the move assignment's Take only fills them in.
CArgbSurface::CArgbSurface(CArgbSurface&& other) noexcept {
    *this = std::move(other);
}

CArgbSurface& CArgbSurface::operator=(CArgbSurface&& other) noexcept {
    // Without this guard, Take would hand the pixels to itself and other.Take(nullptr, ...) would
    // then empty the surface.
    if (this != &other) {
        Take(std::move(other.pixels_), other.width_, other.height_);
        other.Take(nullptr, 0, 0);
    }
    return *this;
}

void CArgbSurface::Fill(uint32_t colour) {
    if (pixels_ != nullptr) std::fill_n(pixels_.get(), size_t(width_) * size_t(height_), colour);
}

void CArgbSurface::CopyTo(HDC dc, int32_t x, int32_t y) const {
    if (pixels_ == nullptr) return;
    // 32-bit rows as they are: blue, green, red, and a fourth byte that
    // uncompressed DIBs ignore.
    const BITMAPINFO info = TopDownDibInfo(width_, height_, 32);
    SetDIBitsToDevice(dc, x, y, DWORD(width_), DWORD(height_), 0, 0, 0, UINT(height_), pixels_.get(), &info,
                      DIB_RGB_COLORS);
}

void CArgbSurface::Free() {
    Take(nullptr, 0, 0);
}

HBITMAP CArgbSurface::ToBitmap() const {
    if (pixels_ == nullptr) return nullptr;
    void* bits = nullptr;
    // Rows of a 24-bit DIB are padded to a multiple of four bytes, so each row starts at
    // bmWidthBytes. The source rows have no padding, so from advances without gaps. Example: 5
    // pixels need 15 bytes and are stored in 16.
    const HBITMAP dib = CreateTopDownDib(width_, height_, &bits, 24);
    if (dib == nullptr) return nullptr;
    DIBSECTION section{};
    if (GetObjectW(dib, sizeof(section), &section) != sizeof(section)) {
        DeleteObject(dib);
        return nullptr;
    }
    const size_t stride = size_t(section.dsBm.bmWidthBytes);
    const uint32_t* from = pixels_.get();
    for (int32_t y = 0; y < height_; ++y) {
        uint8_t* to = static_cast<uint8_t*>(bits) + size_t(y) * stride;
        for (int32_t x = 0; x < width_; ++x, ++from, to += 3) {
            const uint32_t pixel = *from;
            // Little-endian 0xAARRGGBB puts blue in the lowest byte, so blue, green, red is the
            // DIB's byte order; alpha is dropped.
            to[0] = uint8_t(pixel);
            to[1] = uint8_t(pixel >> 8);
            to[2] = uint8_t(pixel >> 16);
        }
    }
    // Any batched GDI work on the thread is finished before the bitmap goes to the caller.
    GdiFlush();
    return dib;
}

void CArgbSurface::Scale(int32_t factor) {
    const ScalePlan plan = PlanScale(width_, height_, factor);
    // Keep covers factor 1000, an unchanged size and a target that is too large.
    if (plan.kind == ScalePlan::Keep) return;
    if (plan.kind == ScalePlan::Empty) {
        Free();
        return;
    }
    std::unique_ptr<uint32_t[]> pixels = Allocate(plan.width, plan.height);
    if (pixels == nullptr) return;
    uint32_t* to = pixels.get();
    for (int64_t r = 0; r < plan.height; ++r) {
        const uint32_t* row = pixels_.get() + plan.SourceRow(r) * width_;
        for (int64_t k = 0; k < plan.width; ++k, ++to) *to = row[plan.SourceColumn(k)];
    }
    Take(std::move(pixels), int32_t(plan.width), int32_t(plan.height));
}

void CArgbSurface::Rotate(int32_t angle) {
    const RotatePlan plan = PlanRotate(width_, height_, angle);
    // Keep means an angle of 0, an empty surface or a box that is too large.
    if (plan.keep) return;
    std::unique_ptr<uint32_t[]> pixels = Allocate(plan.width, plan.height);
    if (pixels == nullptr) return;
    uint32_t* to = pixels.get();
    for (int64_t r = 0; r < plan.height; ++r) {
        // The walk starts at column 0 of row r. Each step adds cK to the column numerator and
        // subtracts sK from the row numerator, which matches the plan's formula as X grows by one,
        // with no multiplying.
        RotatePlan::Walk walk = plan.At(0, r);
        for (int64_t k = 0; k < plan.width; ++k, ++to, walk.Next()) {
            int64_t column = 0, row = 0;
            // Targets whose source lies outside the surface stay zero, that is transparent.
            // Division truncates toward zero, so numerators from -999 to 999 all read index 0.
            if (walk.Source(width_, height_, column, row)) *to = pixels_[size_t(row * width_ + column)];
        }
    }
    Take(std::move(pixels), int32_t(plan.width), int32_t(plan.height));
}

void CArgbSurface::Fade(int32_t factor) {
    factor = std::clamp(factor, 0, 1000);
    // height_ is 0 whenever the surface is empty, so the null pixels are never touched.
    if (factor == 1000 || factor == 0 || height_ == 0) return;
    uint32_t* pixel = pixels_.get();
    for (size_t n = size_t(width_) * size_t(height_); n > 0; --n, ++pixel) {
        // Only alpha is scaled and the colour bytes stay: alpha 200 at factor 500 becomes 100, and
        // alpha 255 at factor 1 becomes 0.
        const uint32_t alpha = Alpha(*pixel) * uint32_t(factor) / 1000;
        *pixel = (*pixel & 0x00FFFFFF) | (alpha << 24);
    }
}

void CArgbSurface::TurnClockwise() {
    if (pixels_ == nullptr) return;
    std::unique_ptr<uint32_t[]> pixels = Allocate(height_, width_);
    if (pixels == nullptr) return;
    // The new surface is height_ wide: old (x, y) goes to (height_ - 1 - y, x).
    const uint32_t* from = pixels_.get();
    for (int32_t y = 0; y < height_; ++y) {
        // Source row y fills target column height_ - 1 - y, and each x step moves down one target
        // row, hence += height_. Example for 3 x 2: source (0, 0) lands at index 1 and source (2,
        // 1) at index 4.
        uint32_t* to = pixels.get() + (height_ - 1 - y);
        for (int32_t x = 0; x < width_; ++x, ++from, to += height_) *to = *from;
    }
    Take(std::move(pixels), height_, width_);
}

void CArgbSurface::DrawBorder() {
    if (pixels_ == nullptr || width_ < 1 || height_ < 1) return;
    for (int32_t y = 0; y < height_; ++y) {
        pixels_[size_t(y) * width_] = kBorderGrey;
        pixels_[size_t(y) * width_ + width_ - 1] = kBorderGrey;
    }
    // The top and bottom rows are filled last. With one row, both fills hit the same row; with one
    // column, both side writes hit the same pixel.
    std::fill_n(pixels_.get(), width_, kBorderGrey);
    std::fill_n(pixels_.get() + size_t(height_ - 1) * width_, width_, kBorderGrey);
}

void CArgbSurface::DrawTransformed(CArgbSurface* destination, int32_t centreX, int32_t centreY,
                                   int32_t scale, int32_t alpha, int32_t angle, bool border) const {
    if (destination == nullptr || destination->pixels_ == nullptr || alpha == 0 || pixels_ == nullptr) return;
    // One pass over the drawn pixels: each is looked up through the rotation
    // and the scaling, faded and framed, exactly as Scale, Rotate, Fade and
    // DrawBorder would have left it, without making those surfaces.
    const ScalePlan scaled = PlanScale(width_, height_, scale);
    // A scale that empties draws nothing. A kept plan (factor 1000, the same size or too large a
    // result) draws at the source size, as Scale would leave it.
    if (scaled.kind == ScalePlan::Empty) return;
    const bool resample = scaled.kind == ScalePlan::Resample;
    const int64_t scaledWidth = resample ? scaled.width : width_;
    const int64_t scaledHeight = resample ? scaled.height : height_;
    // The rotation is planned on the scaled size, as Rotate after Scale would be; a kept plan
    // draws unturned.
    const RotatePlan turned = PlanRotate(scaledWidth, scaledHeight, angle);
    const int64_t width = turned.keep ? scaledWidth : turned.width;
    const int64_t height = turned.keep ? scaledHeight : turned.height;
    const uint32_t fade = uint32_t(std::clamp(alpha, 0, 1000));
    const bool fading = fade != 0 && fade != 1000;

    // Lookup tables so the inner loop needs no division: sourceRow holds each scaled row's
    // starting offset in the source (row times width_) and sourceColumn its column, so a scaled
    // (column, row) is a single index sum.
    std::vector<int64_t> sourceColumn(static_cast<size_t>(scaledWidth));
    std::vector<int64_t> sourceRow(static_cast<size_t>(scaledHeight));
    for (int64_t k = 0; k < scaledWidth; ++k) sourceColumn[size_t(k)] = resample ? scaled.SourceColumn(k) : k;
    for (int64_t r = 0; r < scaledHeight; ++r) sourceRow[size_t(r)] = (resample ? scaled.SourceRow(r) : r) * width_;

    // The box's top-left is placed so that its middle lands on the centre: a box 110 wide at
    // centreX 50 starts at -5, and the clip below skips its first 5 columns.
    const int64_t left = int64_t(centreX) - width / 2;
    const int64_t top = int64_t(centreY) - height / 2;
    // The visible part: rows and columns that land inside the destination.
    const int64_t firstRow = std::max<int64_t>(0, -top);
    const int64_t endRow = std::min<int64_t>(height, destination->height_ - top);
    const int64_t firstColumn = std::max<int64_t>(0, -left);
    const int64_t endColumn = std::min<int64_t>(width, destination->width_ - left);
    for (int64_t r = firstRow; r < endRow; ++r) {
        uint32_t* to = destination->pixels_.get() + (top + r) * destination->width_ + left + firstColumn;
        // The walk begins at the first visible column, so its numerators equal those of At(k, r)
        // for every column k that is drawn.
        RotatePlan::Walk walk = turned.At(firstColumn, r);
        const bool edgeRow = r == 0 || r == height - 1;
        for (int64_t k = firstColumn; k < endColumn; ++k, ++to, walk.Next()) {
            uint32_t pixel = 0;
            // The frame sits on the outermost pixels of the box, the rotated box included, as with
            // DrawBorder after Rotate. The tests use box coordinates, so an edge that is clipped
            // off is never drawn.
            if (border && (edgeRow || k == 0 || k == width - 1)) {
                pixel = kBorderGrey;
            } else {
                int64_t column = k, row = r;
                // Where the turned source is missed, the destination pixel stays as it was,
                // matching the transparent pixels Rotate would have made.
                if (!turned.keep && !walk.Source(scaledWidth, scaledHeight, column, row)) continue;
                pixel = pixels_[size_t(sourceRow[size_t(row)] + sourceColumn[size_t(column)])];
                if (fading) pixel = (pixel & 0x00FFFFFF) | ((Alpha(pixel) * fade / 1000) << 24);
            }
            const uint32_t a = Alpha(pixel);
            // An opaque pixel replaces the colour but keeps the destination's alpha byte; a fully
            // transparent one leaves the destination as it is.
            if (a == 255) {
                *to = (*to & 0xFF000000) | (pixel & 0x00FFFFFF);
            } else if (a != 0) {
                *to = Blend(pixel, *to, a);
            }
        }
    }
}
