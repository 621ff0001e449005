// Pictures made for tests: pixel patterns, encoded in the common file
// formats through the desktop's imaging component.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

enum class PictureFormat { Bmp, Png, Jpeg, Gif };

// Pixels: rows top-down, 4 bytes a pixel (blue, green, red, alpha).
struct TestPixels {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bgra;

    uint32_t At(uint32_t x, uint32_t y) const;  // 0xAARRGGBB
    void Set(uint32_t x, uint32_t y, uint32_t argb);
};

TestPixels SolidPixels(uint32_t width, uint32_t height, uint32_t argb);
// Each column has its own colour: a picture that shows any shear between rows.
TestPixels ColumnStripes(uint32_t width, uint32_t height);
uint32_t ColumnStripeColour(uint32_t x);  // 0xFFRRGGBB

// The encoded file bytes; empty when the format cannot be written. GIF
// keeps at most 256 colours and no transparency.
std::string EncodePicture(const TestPixels& pixels, PictureFormat format);
bool WritePicture(const std::wstring& path, const TestPixels& pixels, PictureFormat format);
// The picture of a file in any of the formats; false when it cannot be read.
bool ReadPicture(const std::wstring& path, TestPixels& pixels);
// How many different colours the picture holds (alpha ignored).
size_t DistinctColours(const TestPixels& pixels);
bool WriteBytes(const std::wstring& path, const std::string& bytes);

// The pixel of a bitmap (DIB section or device-dependent) as 0x00RRGGBB.
uint32_t BitmapPixel(HBITMAP bitmap, int x, int y);
SIZE BitmapSize(HBITMAP bitmap);
bool IsDibSection(HBITMAP bitmap);
// A top-down 32-bit DIB section; its pixels (blue, green, red, unused) at *bits.
HBITMAP CreateTopDownDib(int width, int height, void** bits);

// A fresh folder under the temporary folder, removed with its files.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};
