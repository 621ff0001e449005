/*
 * Draws the sample service's placeholder pictures on demand and encodes them as JPEG or PNG.
 * MakeSamplePicture parses a "<kind>-<key>.<ext>" name and looks the kind up in a size table. It
 * seeds the colours with the CRC-32 of the whole name and renders through DrawPicture, or
 * DrawCover for issue covers. Graphics elements then get a transparent surround and picture
 * banners get key-coloured corners. SamplePictureScale turns the reader's "screen" header into the
 * factor that doubles only the kinds marked as scaled.
 */
#include "sample/SamplePictures.h"

#include "PictureFiles.h"
#include "core/Digest.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// Sizes at scale 1; MakeSamplePicture compares the kind with each entry in turn and uses the first
// that matches.
const struct {
    const char* kind;
    uint32_t width;
    uint32_t height;
    bool scaled;  // drawn at its own size: comes at the screen's scale
} kKinds[] = {
    {"thumb", 112, 112, false},      {"rubric", 112, 112, false},     {"cover", 80, 50, true},
    {"galthumb", 112, 112, false},   {"galbig", 320, 240, false},     {"photothumb", 112, 112, false},
    {"photo", 640, 480, false},      {"inner", 320, 240, false},      {"inline", 200, 150, false},
    {"banner", 240, 60, true},       {"bannerl", 320, 60, true},      {"htmlbanner", 240, 60, false},
    {"htmlbannerl", 320, 60, false}, {"docbanner", 240, 80, false},   {"full", 240, 320, false},
    {"fulll", 320, 240, false},      {"graphic", 64, 64, false},
};

// Picture banners have parts in the key colour (magenta), which the program
// leaves out when it draws them: here the rounded-off corners.
void KeyColourCorners(TestPixels& pixels) {
    // For a 60-pixel-high banner the radius is 15, so each corner's 15 x 15 square is tested
    // against a circle centred at (15, 15).
    const int radius = int(pixels.height / 4);
    for (int y = 0; y < radius; ++y) {
        for (int x = 0; x < radius; ++x) {
            const int dx = radius - x;
            const int dy = radius - y;
            // Pixels inside the quarter circle keep the picture; only those beyond it become key
            // colour, e.g. (0, 0) with 15² + 15² = 450 > 225.
            if (dx * dx + dy * dy <= radius * radius) continue;
            // One pass over the top-left square paints all four corners by mirroring x and y.
            for (const uint32_t px : {uint32_t(x), pixels.width - 1 - uint32_t(x)}) {
                pixels.Set(px, uint32_t(y), 0xFFFF00FFu);
                pixels.Set(px, pixels.height - 1 - uint32_t(y), 0xFFFF00FFu);
            }
        }
    }
}

// Graphics elements of animated banners are drawn over the banner: a disc
// with a soft edge, transparent around it.
void CutOutDisc(TestPixels& pixels) {
    // The disc is centred at (radius, radius) on the shorter side; for the 64 x 64 graphic, radius
    // 32 and centre (32, 32).
    const int radius = int(pixels.width < pixels.height ? pixels.width : pixels.height) / 2;
    for (uint32_t y = 0; y < pixels.height; ++y) {
        for (uint32_t x = 0; x < pixels.width; ++x) {
            const int dx = int(x) - radius;
            const int dy = int(y) - radius;
            const int distance = dx * dx + dy * dy;
            const uint32_t colour = pixels.At(x, y) & 0x00FFFFFFu;
            // Outside the disc the pixel becomes fully transparent black; in the outer 4-pixel
            // ring (784 to 1023 for radius 32) it keeps its colour at alpha 0x80; inside it is
            // left opaque.
            if (distance >= radius * radius) {
                pixels.Set(x, y, 0);
            } else if (distance >= (radius - 4) * (radius - 4)) {
                pixels.Set(x, y, 0x80000000u | colour);
            }
        }
    }
}

// Blends the three low bytes of a and b linearly by part/whole, channel by channel, leaving the
// top byte 0; e.g. 0x20 towards 0x10 at part 1 of 2 gives 0x18.
uint32_t Mix(uint32_t a, uint32_t b, int part, int whole) {
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int from = (a >> shift) & 0xFF;
        const int to = (b >> shift) & 0xFF;
        // A one-pixel-high picture gives whole 0, which is treated as 1 to avoid dividing by zero.
        result |= uint32_t(from + (to - from) * part / (whole > 0 ? whole : 1)) << shift;
    }
    return result;
}

// A vertical gradient, a few discs and the key, drawn by GDI into 32-bit
// pixels (blue, green, red, unused).
TestPixels DrawPicture(int width, int height, const std::wstring& label, uint32_t seed) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // If GDI cannot make the bitmap, the caller still gets a picture of the right size, in opaque
    // black.
    TestPixels pixels = SolidPixels(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0xFF000000);
    if (bitmap == nullptr || bits == nullptr) {
        DeleteDC(dc);
        return pixels;
    }
    const HGDIOBJ previousBitmap = SelectObject(dc, bitmap);

    // Each channel of the top colour is at least 0x20 and the bottom at least 0x10, so the label
    // stays readable and the gradient varies with the seed.
    const uint32_t top = 0x202020 | (seed & 0xC0C0C0);
    const uint32_t bottom = 0x101010 | ((seed >> 8) & 0x7F7F7F);
    // With the negative height, row y starts at y * width in the DIB bits, both here and in the
    // copy below.
    uint32_t* row = static_cast<uint32_t*>(bits);
    for (int y = 0; y < height; ++y) {
        const uint32_t colour = Mix(top, bottom, y, height - 1);
        for (int x = 0; x < width; ++x) row[size_t(y) * width + x] = colour;
    }
    SelectObject(dc, GetStockObject(NULL_PEN));
    for (int disc = 0; disc < 3; ++disc) {
        // Each disc takes colour, radius and centre from a different shift of the seed; for height
        // 60 the radius runs from 12 to 32.
        const uint32_t value = seed >> (disc * 7);
        const HBRUSH brush = CreateSolidBrush(RGB(value & 0xFF, (value >> 5) & 0xFF, (value >> 11) & 0xFF));
        const HGDIOBJ previousBrush = SelectObject(dc, brush);
        const int radius = height / 5 + int(value % (height / 3 + 1));
        const int cx = int((value >> 3) % uint32_t(width));
        const int cy = int((value >> 9) % uint32_t(height));
        Ellipse(dc, cx - radius, cy - radius, cx + radius, cy + radius);
        SelectObject(dc, previousBrush);
        DeleteObject(brush);
    }
    // A negative height asks for the character height: a fifth of the picture, but at least 9.
    const HFONT font = CreateFontW(-(height / 5 > 9 ? height / 5 : 9), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0,
                                   0, ANTIALIASED_QUALITY, 0, L"Tahoma");
    const HGDIOBJ previousFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT box{0, 0, width, height};
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, previousFont);
    DeleteObject(font);
    // The GDI drawing must reach the DIB memory before its bits are read back into the pixels.
    GdiFlush();

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // GDI leaves the fourth byte alone: the picture is opaque.
            pixels.Set(uint32_t(x), uint32_t(y), row[size_t(y) * width + x] | 0xFF000000u);
        }
    }
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

// An issue cover holds the issue row's two looks side by side, the selected
// one on the left, each a cover as high as the row (the picture's height) on
// the key colour of the top-left pixel, which the row leaves out; the
// selected cover is framed in white.
TestPixels DrawCover(const std::wstring& label, uint32_t seed, uint32_t width, uint32_t height) {
    // For the 80 x 50 cover: frame 2, margin 4, each cover 31 x 42, half 40; at scale 2 (160 x
    // 100): frame 4, margin 8, cover 63 x 84.
    const uint32_t half = width / 2;
    const uint32_t frame = height / 25;
    const uint32_t margin = 2 * frame;
    const uint32_t coverHeight = height - 2 * margin;
    const uint32_t coverWidth = coverHeight * 3 / 4;
    TestPixels pixels = SolidPixels(width, height, 0xFFFF00FFu);
    const TestPixels cover = DrawPicture(int(coverWidth), int(coverHeight), label, seed);
    for (uint32_t look = 0; look < 2; ++look) {
        // Each cover is centred in its half, so at 80 x 50 it starts at x 4 (selected) and x 44;
        // the white frame spans x 2 to 36 and y 2 to 47.
        const uint32_t left = look * half + (half - coverWidth) / 2;
        if (look == 0) {
            for (uint32_t y = margin - frame; y < margin + coverHeight + frame; ++y) {
                for (uint32_t x = left - frame; x < left + coverWidth + frame; ++x) pixels.Set(x, y, 0xFFFFFFFFu);
            }
        }
        for (uint32_t y = 0; y < coverHeight; ++y) {
            for (uint32_t x = 0; x < coverWidth; ++x) pixels.Set(left + x, margin + y, cover.At(x, y));
        }
    }
    return pixels;
}

}  // namespace

// strtol stops at the 'x', so "480x640" gives 480 and 640 and scale 2; a header without 'x' gives
// 1.
int SamplePictureScale(const std::string& screenHeader) {
    const size_t x = screenHeader.find('x');
    if (x == std::string::npos) return 1;
    const long width = std::strtol(screenHeader.c_str(), nullptr, 10);
    const long height = std::strtol(screenHeader.c_str() + x + 1, nullptr, 10);
    return width >= 480 && height >= 480 ? 2 : 1;
}

bool MakeSamplePicture(const std::string& name, int scale, std::string& bytes, std::string& contentType) {
    const size_t dash = name.find('-');
    const size_t dot = name.rfind('.');
    // The dash is the first and the dot the last; the key between them must be 1 to 19 characters.
    if (dash == std::string::npos || dot == std::string::npos || dot < dash + 2 || dot - dash > 20) return false;
    const std::string kind = name.substr(0, dash);
    const std::string key = name.substr(dash + 1, dot - dash - 1);
    const std::string extension = name.substr(dot + 1);
    // Only digits and dashes may form the key, as in "banner-201.png".
    if (key.find_first_not_of("0123456789-") != std::string::npos) return false;
    PictureFormat format;
    if (extension == "jpg" || extension == "jpeg") {
        format = PictureFormat::Jpeg;
        contentType = "image/jpeg";
    } else if (extension == "png") {
        format = PictureFormat::Png;
        contentType = "image/png";
    } else {
        return false;
    }
    for (const auto& known : kKinds) {
        if (kind != known.kind) continue;
        const std::wstring label(key.begin(), key.end());
        // The seed covers the whole name, so the same key under another kind or extension gets
        // other colours.
        const uint32_t seed = Crc32(std::wstring(name.begin(), name.end()));
        // Only kinds drawn at their own size double at scale 2; every other kind keeps its table
        // size.
        const uint32_t factor = known.scaled && scale == 2 ? 2 : 1;
        const uint32_t width = known.width * factor;
        const uint32_t height = known.height * factor;
        TestPixels pixels =
            kind == "cover" ? DrawCover(label, seed, width, height) : DrawPicture(int(width), int(height), label, seed);
        if (kind == "graphic") CutOutDisc(pixels);
        if (kind == "banner" || kind == "bannerl") KeyColourCorners(pixels);
        bytes = EncodePicture(pixels, format);
        // An encoder that yields no bytes makes the picture fail like an unknown name.
        return !bytes.empty();
    }
    return false;
}
