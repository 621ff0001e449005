#include "adv/ArgbSurface.h"

#include "core/PictureLoading.h"
#include "platform/imaging/imaging.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

const uint32_t kBorderGrey = 0xFF909090;
// A quarter turn as the rotation reduces it.
const double kQuarterTurn = 1.57079633;

uint32_t Alpha(uint32_t pixel) {
    return pixel >> 24;
}

// (source x a + destination x (255 - a)) / 255, truncated, per colour byte.
uint32_t Blend(uint32_t source, uint32_t destination, uint32_t a) {
    uint32_t result = destination & 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (source >> shift) & 0xFF;
        const uint32_t d = (destination >> shift) & 0xFF;
        result |= ((s * a + d * (255 - a)) / 255) << shift;
    }
    return result;
}

}  // namespace

std::unique_ptr<uint32_t[]> CArgbSurface::Allocate(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0 || width > kMaxPixels || height > kMaxPixels ||
        width * height > kMaxPixels) {
        return nullptr;
    }
    return std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[size_t(width * height)]());
}

void CArgbSurface::Take(std::unique_ptr<uint32_t[]> pixels, int32_t width, int32_t height) {
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
}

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
                std::memcpy(pixels_.get() + size_t(y) * width, from + ptrdiff_t(y) * data.Stride, rowBytes);
            }
        }
        bitmap->UnlockBits(&data);
    }
    bitmap->Release();
}

void CArgbSurface::Free() {
    Take(nullptr, 0, 0);
}

HBITMAP CArgbSurface::ToBitmap() const {
    if (pixels_ == nullptr) return nullptr;
    void* bits = nullptr;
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
            to[0] = uint8_t(pixel);
            to[1] = uint8_t(pixel >> 8);
            to[2] = uint8_t(pixel >> 16);
        }
    }
    GdiFlush();
    return dib;
}

void CArgbSurface::Scale(int32_t factor) {
    if (factor == 1000) return;
    const int64_t width = int64_t(width_) * factor / 1000;
    const int64_t height = int64_t(height_) * factor / 1000;
    if (width == width_ && height == height_) return;
    if (width <= 0 || height <= 0) {
        Free();
        return;
    }
    std::unique_ptr<uint32_t[]> pixels = Allocate(width, height);
    if (pixels == nullptr) return;
    const int64_t stepX = int64_t(width_) * 100 / width;
    const int64_t stepY = int64_t(height_) * 100 / height;
    uint32_t* to = pixels.get();
    for (int64_t r = 0; r < height; ++r) {
        const int64_t row = r * stepY / 100;
        for (int64_t k = 0; k < width; ++k, ++to) {
            const int64_t column = k * stepX / 100;
            if (row < height_ && column < width_) *to = pixels_[size_t(row * width_ + column)];
        }
    }
    Take(std::move(pixels), int32_t(width), int32_t(height));
}

void CArgbSurface::Rotate(int32_t angle) {
    if (angle == 0) return;
    // Single precision where the device's routines used it: the truncations
    // below depend on it.
    float theta = float(angle) * 0.001f;
    if (double(theta) > kQuarterTurn) theta = float(double(theta) - kQuarterTurn);
    const float c = float(std::cos(double(theta)));
    const float s = float(std::sin(double(theta)));
    const int64_t cK = int32_t(c * 1000.0f);
    const int64_t sK = int32_t(s * 1000.0f);
    const float w = float(width_);
    const float h = float(height_);
    const int32_t xs[4] = {0, int32_t(w * c), int32_t(-h * s), int32_t(w * c - h * s)};
    const int32_t ys[4] = {0, int32_t(w * s), int32_t(h * c), int32_t(w * s + h * c)};
    const int64_t minX = *std::min_element(xs, xs + 4);
    const int64_t maxX = *std::max_element(xs, xs + 4);
    const int64_t minY = *std::min_element(ys, ys + 4);
    const int64_t maxY = *std::max_element(ys, ys + 4);
    const int64_t width = std::max<int64_t>(maxX - minX, width_);
    const int64_t height = std::max<int64_t>(maxY - minY, height_);
    std::unique_ptr<uint32_t[]> pixels = Allocate(width, height);
    if (pixels == nullptr) return;
    uint32_t* to = pixels.get();
    for (int64_t r = 0; r < height; ++r) {
        const int64_t y = minY + r;
        // The numerators step by cK and -sK along a row.
        int64_t columnTimes1000 = minX * cK + y * sK;
        int64_t rowTimes1000 = y * cK - minX * sK;
        for (int64_t k = 0; k < width; ++k, ++to, columnTimes1000 += cK, rowTimes1000 -= sK) {
            const int64_t column = columnTimes1000 / 1000;
            const int64_t row = rowTimes1000 / 1000;
            if (column >= 0 && column < width_ && row >= 0 && row < height_) {
                *to = pixels_[size_t(row * width_ + column)];
            }
        }
    }
    Take(std::move(pixels), int32_t(width), int32_t(height));
}

void CArgbSurface::Fade(int32_t factor) {
    factor = std::clamp(factor, 0, 1000);
    if (factor == 1000 || factor == 0 || height_ == 0) return;
    uint32_t* pixel = pixels_.get();
    for (size_t n = size_t(width_) * size_t(height_); n > 0; --n, ++pixel) {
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
    std::fill_n(pixels_.get(), width_, kBorderGrey);
    std::fill_n(pixels_.get() + size_t(height_ - 1) * width_, width_, kBorderGrey);
}

void CArgbSurface::DrawTransformed(CArgbSurface* destination, int32_t centreX, int32_t centreY,
                                   int32_t scale, int32_t alpha, int32_t angle, bool border) {
    if (destination == nullptr || destination->pixels_ == nullptr || alpha == 0) return;
    Scale(scale);
    Rotate(angle);
    Fade(alpha);
    if (border) DrawBorder();
    if (pixels_ == nullptr) return;

    const int64_t left = int64_t(centreX) - width_ / 2;
    const int64_t top = int64_t(centreY) - height_ / 2;
    // The visible part: rows and columns of this surface that land inside.
    const int64_t firstRow = std::max<int64_t>(0, -top);
    const int64_t endRow = std::min<int64_t>(height_, destination->height_ - top);
    const int64_t firstColumn = std::max<int64_t>(0, -left);
    const int64_t endColumn = std::min<int64_t>(width_, destination->width_ - left);
    for (int64_t r = firstRow; r < endRow; ++r) {
        const uint32_t* from = pixels_.get() + r * width_ + firstColumn;
        uint32_t* to = destination->pixels_.get() + (top + r) * destination->width_ + left + firstColumn;
        for (int64_t k = firstColumn; k < endColumn; ++k, ++from, ++to) {
            const uint32_t a = Alpha(*from);
            if (a == 255) {
                *to = (*to & 0xFF000000) | (*from & 0x00FFFFFF);
            } else if (a != 0) {
                *to = Blend(*from, *to, a);
            }
        }
    }
}
