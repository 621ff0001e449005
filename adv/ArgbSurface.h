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
    // A move hands the pixels over and leaves the source empty.
    CArgbSurface(CArgbSurface&& other) noexcept;
    CArgbSurface& operator=(CArgbSurface&& other) noexcept;
    ~CArgbSurface() = default;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool IsEmpty() const { return pixels_ == nullptr; }
    // Row-major, width x height values; null when empty.
    uint32_t* Pixels() { return pixels_.get(); }
    const uint32_t* Pixels() const { return pixels_.get(); }

    // Releases the pixels: width and height 0.
    void Free();

    // Every pixel set to the colour.
    void Fill(uint32_t colour);

    // A top-down 24-bit DIB section with each pixel's colour, alpha dropped;
    // the caller owns it. None when empty or the DIB cannot be made.
    HBITMAP ToBitmap() const;
    // The same colours copied straight to (x, y) of the device context,
    // without a bitmap of their own.
    void CopyTo(HDC dc, int32_t x, int32_t y) const;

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
    // Blends this surface onto destination centred at (centreX, centreY),
    // as it would be after Scale(scale), Rotate(angle), Fade(alpha) and,
    // with border, DrawBorder, clipped to the destination, whose alpha bytes
    // stay. The surface itself is left as it is. Alpha 0 draws nothing.
    void DrawTransformed(CArgbSurface* destination, int32_t centreX, int32_t centreY, int32_t scale,
                         int32_t alpha, int32_t angle, bool border) const;

private:
    // What Scale makes of a surface: kept, emptied, or resampled to a new
    // size, each pixel the source pixel at (k x stepX / 100, r x stepY / 100).
    struct ScalePlan {
        enum Kind { Keep, Empty, Resample } kind = Keep;
        int64_t width = 0, height = 0, stepX = 100, stepY = 100;
        int64_t SourceColumn(int64_t k) const { return k * stepX / 100; }
        int64_t SourceRow(int64_t r) const { return r * stepY / 100; }
    };
    // What Rotate makes of a surface: kept, or the bounding box whose pixel
    // (k, r) is the source pixel at ((X cK + Y sK) / 1000, (Y cK - X sK) /
    // 1000) with X = minX + k, Y = minY + r, truncated toward zero.
    struct RotatePlan {
        bool keep = true;
        int64_t width = 0, height = 0, minX = 0, minY = 0, cK = 1000, sK = 0;
        // The two numerators along a row, stepped by integer increments.
        struct Walk {
            int64_t column, row, cK, sK;
            void Next() {
                column += cK;
                row -= sK;
            }
            bool Source(int64_t width, int64_t height, int64_t& x, int64_t& y) const {
                x = column / 1000;
                y = row / 1000;
                return x >= 0 && x < width && y >= 0 && y < height;
            }
        };
        Walk At(int64_t k, int64_t r) const {
            const int64_t x = minX + k;
            const int64_t y = minY + r;
            return Walk{x * cK + y * sK, y * cK - x * sK, cK, sK};
        }
    };
    static ScalePlan PlanScale(int64_t width, int64_t height, int32_t factor);
    static RotatePlan PlanRotate(int64_t width, int64_t height, int32_t angle);

    // A zeroed array of width x height, or none when the size is not
    // positive, above kMaxPixels or cannot be had.
    static std::unique_ptr<uint32_t[]> Allocate(int64_t width, int64_t height);
    void Take(std::unique_ptr<uint32_t[]> pixels, int32_t width, int32_t height);

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::unique_ptr<uint32_t[]> pixels_;
};
