/*
 * Turns picture files and imaging objects into GDI bitmaps through the shared imaging factory.
 * Stretched and fitted loads lock the imaging bitmap's pixels as 24-bit RGB and copy them row by
 * row into a new top-down DIB section. For fitted loads the factory first resamples the picture to
 * a computed size. Pictures at their own size are drawn with the image's Draw onto a
 * screen-compatible bitmap over a filled background. Each path releases the imaging objects it
 * created and deletes a half-made bitmap on failure.
 */
#include "core/PictureLoading.h"

#include "platform/aygshell/aygshell.h"
#include "platform/imaging/imaging.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

std::atomic<IImagingFactory*> g_ImagingFactory{nullptr};

namespace {

// COLORREF is 0x00BBGGRR, so all three channels at 255 give white.
const COLORREF kWhite = 0xFFFFFF;

// Bytes per DIB row, rounded up to a multiple of 4: for width 10 at 24 bits, (240 + 31) / 32 = 8
// words, 32 bytes, of which 30 hold pixels.
size_t DibStride(int32_t width, uint16_t bitsPerPixel) {
    return ((size_t(width) * bitsPerPixel + 31) / 32) * 4;
}

// Locked 24-bit pixels that cover at least width x height.
bool CoversArea(const BitmapData& data, int32_t width, int32_t height) {
    // The absolute stride is compared because a bottom-up lock reports a negative one; a row of at
    // least width x 3 bytes keeps every memcpy in CopyRows inside the source row.
    return data.PixelFormat == PixelFormat24bppRGB && data.Scan0 != nullptr &&
           data.Width >= UINT(width) && data.Height >= UINT(height) &&
           size_t(std::abs(data.Stride)) >= size_t(width) * 3;
}

void CopyRows(const BitmapData& data, void* bits, size_t dibStride, int32_t height, size_t rowBytes) {
    const uint8_t* from = static_cast<const uint8_t*>(data.Scan0);
    uint8_t* to = static_cast<uint8_t*>(bits);
    for (int32_t y = 0; y < height; ++y) {
        // Source rows step by the signed stride, so a bottom-up lock still lands top row first in
        // the top-down DIB; only rowBytes are copied, and the DIB's row padding is left untouched.
        std::memcpy(to + y * dibStride, from + ptrdiff_t(y) * data.Stride, rowBytes);
    }
    GdiFlush();
}

}  // namespace

BITMAPINFO TopDownDibInfo(int32_t width, int32_t height, uint16_t bitsPerPixel) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, with its first row at the top, which is the order
    // CopyRows writes.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitsPerPixel;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

HBITMAP CreateTopDownDib(int32_t width, int32_t height, void** bits, uint16_t bitsPerPixel) {
    if (width <= 0 || height <= 0 || bits == nullptr) return nullptr;
    const BITMAPINFO info = TopDownDibInfo(width, height, bitsPerPixel);
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

HBITMAP LoadImageAsDib(const std::wstring& path, int32_t width, int32_t height) {
    IImagingFactory* factory = g_ImagingFactory;
    if (factory == nullptr || width <= 0 || height <= 0) return nullptr;
    IImage* image = nullptr;
    if (FAILED(factory->CreateImageFromFile(path.c_str(), &image)) || image == nullptr) return nullptr;
    IBitmapImage* bitmap = nullptr;
    if (FAILED(factory->CreateBitmapFromImage(image, UINT(width), UINT(height), PixelFormat24bppRGB,
                                              InterpolationHintBilinear, &bitmap)) ||
        bitmap == nullptr) {
        image->Release();
        return nullptr;
    }
    HBITMAP dib = nullptr;
    RECT area = {0, 0, width, height};
    BitmapData data{};
    // The lock converts to 24-bit RGB. The DIB is made only when the lock covers the whole area,
    // and UnlockBits follows every successful lock whether or not a DIB was made.
    if (SUCCEEDED(bitmap->LockBits(&area, ImageLockModeRead, PixelFormat24bppRGB, &data))) {
        void* bits = nullptr;
        if (CoversArea(data, width, height)) dib = CreateTopDownDib(width, height, &bits, 24);
        if (dib != nullptr) CopyRows(data, bits, DibStride(width, 24), height, size_t(width) * 3);
        bitmap->UnlockBits(&data);
    }
    bitmap->Release();
    image->Release();
    return dib;
}

HBITMAP BitmapImageToDib(IBitmapImage* bitmap) {
    if (bitmap == nullptr) return nullptr;
    SIZE size{};
    if (FAILED(bitmap->GetSize(&size)) || size.cx <= 0 || size.cy <= 0) return nullptr;
    void* bits = nullptr;
    HBITMAP dib = CreateTopDownDib(size.cx, size.cy, &bits, 24);
    if (dib == nullptr) return nullptr;
    DIBSECTION section{};
    RECT whole = {0, 0, size.cx, size.cy};
    BitmapData data{};
    // The DIBSECTION gives the new DIB's real row length, which is used below as its stride.
    if (GetObjectW(dib, sizeof(section), &section) != sizeof(section) ||
        FAILED(bitmap->LockBits(&whole, ImageLockModeRead, PixelFormat24bppRGB, &data))) {
        // A bitmap without its pixels would be drawn as a black box.
        DeleteObject(dib);
        return nullptr;
    }
    const bool covered = CoversArea(data, size.cx, size.cy);
    if (covered) {
        const size_t dibStride = size_t(section.dsBm.bmWidthBytes);
        // Each row copies the smaller of the two strides, so neither buffer is overrun; with
        // CoversArea true both are at least width x 3 bytes.
        CopyRows(data, bits, dibStride, size.cy, std::min(dibStride, size_t(std::abs(data.Stride))));
    }
    bitmap->UnlockBits(&data);
    // The DIB is deleted only after UnlockBits, so the imaging bitmap is unlocked on every path.
    if (!covered) {
        DeleteObject(dib);
        return nullptr;
    }
    return dib;
}

HBITMAP RenderImageToBitmap(IImage* image, COLORREF background) {
    if (image == nullptr) return nullptr;
    ImageInfo info{};
    if (FAILED(image->GetImageInfo(&info)) || info.Width == 0 || info.Height == 0) return nullptr;
    const int width = static_cast<int>(info.Width);
    const int height = static_cast<int>(info.Height);
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) return nullptr;
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HDC memory = CreateCompatibleDC(screen);
    bool drawn = false;
    if (bitmap != nullptr && memory != nullptr) {
        // The previous object is selected back before DeleteDC, so the bitmap is no longer held by
        // a DC when it is returned or deleted.
        const HGDIOBJ previous = SelectObject(memory, bitmap);
        HBRUSH brush = CreateSolidBrush(background);
        const bool ownBrush = brush != nullptr;
        // Without a brush of the requested colour, the stock white brush fills instead; stock
        // objects are not deleted, hence ownBrush.
        if (!ownBrush) brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RECT area = {0, 0, width, height};
        FillRect(memory, &area, brush);
        if (ownBrush) DeleteObject(brush);
        drawn = SUCCEEDED(image->Draw(memory, &area, nullptr));
        SelectObject(memory, previous);
    }
    if (memory != nullptr) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!drawn && bitmap != nullptr) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

HBITMAP ScaleImageToFit(IImage* image, int32_t boxWidth, int32_t boxHeight) {
    if (image == nullptr || boxWidth <= 0 || boxHeight <= 0) return nullptr;
    ImageInfo info{};
    if (FAILED(image->GetImageInfo(&info)) || info.Width == 0 || info.Height == 0) return nullptr;
    const int64_t pictureWidth = info.Width;
    const int64_t pictureHeight = info.Height;
    if (pictureWidth == boxWidth && pictureHeight == boxHeight) {
        return RenderImageToBitmap(image, kWhite);
    }
    const double ratio = double(pictureWidth) / double(pictureHeight);
    int64_t width = pictureWidth;
    int64_t height = pictureHeight;
    // A 200 x 100 picture in a 100 x 100 box has no smaller side, so only the width cut applies
    // and gives 100 x 50. A 300 x 50 picture in the same box is first enlarged by its ratio of 6
    // to 100 x 16.
    if (pictureWidth < boxWidth || pictureHeight < boxHeight) {
        // Smaller than the box in a side: enlarge first.
        if (ratio > 1) {
            width = boxWidth;
            height = int64_t(boxWidth / ratio);
        } else {
            height = boxHeight;
            width = int64_t(boxHeight * ratio);
        }
    }
    if (width > boxWidth) {
        height = int64_t(boxWidth / ratio);
        width = boxWidth;
    }
    if (height > boxHeight) {
        width = int64_t(boxHeight * ratio);
        height = boxHeight;
    }
    // A very thin picture would truncate to nothing.
    width = std::max<int64_t>(width, 1);
    // A 1000 x 1 picture in a 100 x 100 box is enlarged to 100 x 0 by truncation, then raised here
    // to 100 x 1.
    height = std::max<int64_t>(height, 1);

    IImagingFactory* factory = g_ImagingFactory;
    if (factory == nullptr) return nullptr;
    IBitmapImage* bitmap = nullptr;
    // Any pixel format will do here, since BitmapImageToDib converts to 24-bit RGB when it locks
    // the bits.
    if (FAILED(factory->CreateBitmapFromImage(image, UINT(width), UINT(height), PixelFormatDontCare,
                                              InterpolationHintBicubic, &bitmap)) ||
        bitmap == nullptr) {
        return nullptr;
    }
    HBITMAP dib = BitmapImageToDib(bitmap);
    bitmap->Release();
    return dib;
}

HBITMAP LoadImageFile(const std::wstring& path) {
    IImagingFactory* factory = g_ImagingFactory;
    if (factory == nullptr) return SHLoadImageFile(path.c_str());
    IImage* image = nullptr;
    if (FAILED(factory->CreateImageFromFile(path.c_str(), &image)) || image == nullptr) return nullptr;
    HBITMAP bitmap = RenderImageToBitmap(image, kWhite);
    image->Release();
    return bitmap;
}
