// A small anti-aliasing rasteriser for the program's artwork: shapes are
// inside-tests in design units (the picture's 1x pixels), sampled 4 x 4 per
// output pixel at the picture's scale. Every picture is drawn over the
// colour of the surface that it will be shown on, so partly covered edge
// pixels blend toward that surface; pixels that stay (almost) uncovered
// become the picture's transparent key.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace artwork {

// Colours here are 0xRRGGBB.
using Shape = std::function<bool(double x, double y)>;

Shape Rect(double left, double top, double right, double bottom);
Shape RoundRect(double left, double top, double right, double bottom, double radius);
Shape Circle(double cx, double cy, double radius);
Shape Ring(double cx, double cy, double radius, double width);
// A ring part from startDegrees clockwise (y grows downwards) to endDegrees.
Shape Arc(double cx, double cy, double radius, double width, double startDegrees,
          double endDegrees);
// A line with round ends.
Shape Segment(double x0, double y0, double x1, double y1, double width);
// A polyline with round joints.
Shape Polyline(const std::vector<double>& xy, double width);
// Even-odd filled polygon of x, y pairs.
Shape Polygon(const std::vector<double>& xy);
Shape Union(Shape a, Shape b);
Shape Minus(Shape a, Shape b);

class Canvas {
public:
    // A picture of design size w x h drawn at the scale: transparent over
    // the surface, or opaque when filled with a background colour. A design
    // width of 1 (a strip) stays one pixel wide.
    Canvas(int designWidth, int designHeight, double scale, uint32_t surface, bool opaque);

    void Fill(const Shape& shape, uint32_t colour);
    // Sets one pixel row outright (strips and gradients).
    void SetRow(int y, uint32_t colour);

    int Width() const { return width_; }
    int Height() const { return height_; }
    double Scale() const { return scale_; }

    // Coverage 0..1 and the colour composited over the surface.
    double Alpha(int x, int y) const { return alpha_[Index(x, y)]; }
    uint32_t Colour(int x, int y) const;

private:
    size_t Index(int x, int y) const { return size_t(y) * width_ + x; }

    int width_;
    int height_;
    double scale_;
    std::vector<double> red_, green_, blue_, alpha_;
};

}  // namespace artwork
