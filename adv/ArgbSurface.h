// The software raster of the full-screen animated banner: 32-bit ARGB pixels
// (0xAARRGGBB, top row first) with the few transforms the animation needs and
// one alpha-blended composition onto another surface. A finished frame
// becomes a 24-bit DIB for the screen.
//
// All arithmetic is integer except the rotation's two trigonometric values
// and its corners; the truncations below decide which source pixel lands
// where, so they are part of the behaviour.
//
// A surface is a plain value: copying makes a deep copy. Every operation
// that needs a new pixel array leaves the surface as it was when the array
// cannot be had; arrays of more than kMaxPixels are never asked for.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

struct IImage;

class CArgbSurface {
public:
    static constexpr int64_t kMaxPixels = 0x3FFFFFFF;

    CArgbSurface() = default;
    // Every pixel set to fill; empty when the pixels cannot be had.
    CArgbSurface(int32_t width, int32_t height, uint32_t fill);
    // The decoded picture in ARGB through the process's imaging factory.
    // No picture: empty. A picture that cannot be converted: transparent
    // pixels of its size.
    explicit CArgbSurface(IImage* picture);
    CArgbSurface(const CArgbSurface& other);
    CArgbSurface& operator=(const CArgbSurface&) = delete;
    ~CArgbSurface() = default;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool IsEmpty() const { return pixels_ == nullptr; }
    // Row-major, width x height values; null when empty.
    uint32_t* Pixels() { return pixels_.get(); }
    const uint32_t* Pixels() const { return pixels_.get(); }

    // Releases the pixels: width and height 0.
    void Free();

    // A top-down 24-bit DIB section with each pixel's colour, alpha dropped;
    // the caller owns it. None when empty or the DIB cannot be made.
    HBITMAP ToBitmap() const;

    // Nearest neighbour to factor per mille of each side; a side of 0 or
    // less empties the surface.
    void Scale(int32_t factor);
    // Turns by angle thousandths of a radian (positive: clockwise on the
    // screen), nearest neighbour, into a bounding box never smaller than
    // the surface; the picture lies in its top-left corner.
    void Rotate(int32_t angle);
    // Alpha times factor per mille (clamped to 0..1000); 0 and 1000 leave
    // the surface alone.
    void Fade(int32_t factor);
    // A quarter turn clockwise.
    void TurnClockwise();
    // An opaque grey frame on the outermost pixels.
    void DrawBorder();
    // Scales, rotates, fades and (with border) frames this surface, then
    // blends it centred at (centreX, centreY) onto destination, clipped to
    // it; the destination's alpha bytes stay. Consumes this surface's
    // picture, so callers pass a copy. Alpha 0 draws nothing and changes
    // nothing.
    void DrawTransformed(CArgbSurface* destination, int32_t centreX, int32_t centreY, int32_t scale,
                         int32_t alpha, int32_t angle, bool border);

private:
    // A zeroed array of width x height, or none when the size is not
    // positive, above kMaxPixels or cannot be had.
    static std::unique_ptr<uint32_t[]> Allocate(int64_t width, int64_t height);
    void Take(std::unique_ptr<uint32_t[]> pixels, int32_t width, int32_t height);

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::unique_ptr<uint32_t[]> pixels_;
};
