// The files that the artwork goes into: 24-bit BMPs for the resources and
// the splash page, a 32-bit icon for the program, a PNG for looking at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace artwork {

// Pixels as 0xAARRGGBB, rows top-down.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Image() = default;
    Image(int w, int h, uint32_t fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    uint32_t& At(int x, int y) { return pixels[size_t(y) * width + x]; }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

bool WriteBmp24(const std::string& path, const Image& image);
// One icon with several sizes, each 32-bit with alpha.
bool WriteIcon(const std::string& path, const std::vector<Image>& sizes);
bool WritePng(const std::string& path, const Image& image);

}  // namespace artwork
