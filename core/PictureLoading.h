// Picture files and decoded pictures turned into GDI bitmaps for drawing:
// stretched 24-bit DIBs for list thumbnails, pictures fitted into a box for
// the photo view and the picture cache, pictures drawn at their own size on
// a background, and a plain file loader. Every bitmap returned belongs to
// the caller, who deletes it with DeleteObject; none means the picture
// could not be had, and callers draw a placeholder.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

struct IBitmapImage;
struct IImage;
struct IImagingFactory;

// The platform's imaging factory, created by the web image manager at
// start-up and released at shut-down; none when it could not be created.
// The functions below only create objects through it, from any thread.
extern std::atomic<IImagingFactory*> g_ImagingFactory;

// The header of a top-down, uncompressed DIB of that size and depth.
BITMAPINFO TopDownDibInfo(int32_t width, int32_t height, uint16_t bitsPerPixel);
// A top-down, uncompressed DIB section (rows padded to 4 bytes); bits
// receives its pixels.
HBITMAP CreateTopDownDib(int32_t width, int32_t height, void** bits, uint16_t bitsPerPixel);

// The picture in the file stretched to exactly width x height, 24 bits.
HBITMAP LoadImageAsDib(const std::wstring& path, int32_t width, int32_t height);

// A 24-bit top-down copy of the imaging bitmap at its size; the imaging
// bitmap stays the caller's.
HBITMAP BitmapImageToDib(IBitmapImage* bitmap);

// The picture at its size, drawn on a screen-compatible bitmap filled with
// the background colour.
HBITMAP RenderImageToBitmap(IImage* image, COLORREF background);

// The picture at the largest size that fits the box with its proportions
// kept, enlarged or reduced (never a side of 0). A picture of exactly the
// box's size comes drawn on white, as RenderImageToBitmap makes it.
HBITMAP ScaleImageToFit(IImage* image, int32_t boxWidth, int32_t boxHeight);

// The picture in the file at its size, on white: through the imaging
// factory, or the shell's picture loader when there is no factory.
HBITMAP LoadImageFile(const std::wstring& path);
