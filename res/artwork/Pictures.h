// The catalogue of the program's pictures: resource id, 1x design size,
// where it ships, the surface it is shown on and how it is drawn.
#pragma once

#include "Canvas.h"

#include <cstdint>
#include <vector>

namespace artwork {

enum class Ships {
    Both,        // 1x in the program, 2x in norres.dll
    NorresOnly,  // only in norres.dll, at 2x
};

enum class Backdrop {
    MagentaKey,  // transparent parts are 0xFF00FF
    WhiteKey,    // transparent parts are white (the list's camera)
    Opaque,      // every pixel drawn, over the surface colour
};

struct Picture {
    int id;
    const char* name;
    int width;  // design size: the 1x size in pixels
    int height;
    Ships ships;
    Backdrop backdrop;
    uint32_t surface;  // 0xRRGGBB of what the picture is shown on
    void (*draw)(Canvas& canvas);
};

const std::vector<Picture>& Catalogue();

// The splash picture and the program's emblem (the icon), drawn on their
// own surfaces.
extern const Picture kSplash;
extern const Picture kIcon;

constexpr uint32_t kMagenta = 0xFF00FF;

// The pixel as it goes into a file: the key where the picture stays
// transparent, else the colour over the surface.
uint32_t FilePixel(const Picture& picture, const Canvas& canvas, int x, int y);

}  // namespace artwork
