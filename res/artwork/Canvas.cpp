/*
 * Rasterises Shape inside-tests into four double planes (red, green, blue, coverage) that start at
 * the surface colour. Shapes are closures over design units, built by the factories below and
 * combined with Union and Minus. Fill maps each output pixel's 4 x 4 sample points back to design
 * units by dividing by the scale, counts the hits, and moves every channel toward the fill colour
 * by that fraction. Later fills paint over earlier ones, so the order of calls matters. Colour
 * rounds the planes back to 0xRRGGBB.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace artwork {

namespace {

const int kSamples = 4;
const double kPi = 3.14159265358979323846;

double SegmentDistance(double x, double y, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double length = dx * dx + dy * dy;
    // t is the projection of the point onto the segment, clamped to its ends. Points beyond an end
    // are therefore measured to that end point, which gives round caps. A zero-length segment
    // measures to its single point.
    double t = length > 0 ? ((x - x0) * dx + (y - y0) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = x0 + t * dx - x, py = y0 + t * dy - y;
    return std::sqrt(px * px + py * py);
}

}  // namespace

Shape Rect(double left, double top, double right, double bottom) {
    // The test is half-open on the right and bottom, so two rectangles sharing an edge never both
    // take a sample.
    return [=](double x, double y) { return x >= left && x < right && y >= top && y < bottom; };
}

Shape RoundRect(double left, double top, double right, double bottom, double radius) {
    return [=](double x, double y) {
        if (x < left || x >= right || y < top || y >= bottom) return false;
        // Finds the nearest point of the rectangle inset by radius. Inside that inset it is the
        // point itself (distance 0); near a corner the distance test rounds the corner off.
        const double cx = std::clamp(x, left + radius, right - radius);
        const double cy = std::clamp(y, top + radius, bottom - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

Shape Circle(double cx, double cy, double radius) {
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

Shape Ring(double cx, double cy, double radius, double width) {
    return [=](double x, double y) {
        const double d = std::hypot(x - cx, y - cy);
        return std::fabs(d - radius) <= width / 2;
    };
}

Shape Arc(double cx, double cy, double radius, double width, double startDegrees,
          double endDegrees) {
    const Shape ring = Ring(cx, cy, radius, width);
    return [=](double x, double y) {
        if (!ring(x, y)) return false;
        // atan2 gives -180..180 degrees, growing clockwise on screen because y runs down, and +720
        // keeps fmod's argument positive. From start 350 to end 10 the span is 20; a point at 0
        // degrees lies 10 past the start, so it is inside.
        double angle = std::atan2(y - cy, x - cx) * 180 / kPi;
        double from = std::fmod(angle - startDegrees + 720, 360.0);
        return from <= std::fmod(endDegrees - startDegrees + 720, 360.0);
    };
}

Shape Segment(double x0, double y0, double x1, double y1, double width) {
    return [=](double x, double y) { return SegmentDistance(x, y, x0, y0, x1, y1) <= width / 2; };
}

Shape Polyline(const std::vector<double>& xy, double width) {
    return [=](double x, double y) {
        // Consecutive x, y pairs form the segments, so fewer than two points match nothing.
        for (size_t i = 0; i + 3 < xy.size(); i += 2) {
            if (SegmentDistance(x, y, xy[i], xy[i + 1], xy[i + 2], xy[i + 3]) <= width / 2) return true;
        }
        return false;
    };
}

Shape Polygon(const std::vector<double>& xy) {
    return [=](double x, double y) {
        bool inside = false;
        const size_t n = xy.size() / 2;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            // Casts a ray to the right and counts an edge when it straddles y and crosses right of
            // x. The straddle test also rules out horizontal edges, so the division never divides
            // by zero.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside;
    };
}

Shape Union(Shape a, Shape b) {
    return [=](double x, double y) { return a(x, y) || b(x, y); };
}

Shape Minus(Shape a, Shape b) {
    return [=](double x, double y) { return a(x, y) && !b(x, y); };
}

// Sizes are rounded and never drop below 1: a design 20 wide at scale 1.5 gives 30 pixels.
Canvas::Canvas(int designWidth, int designHeight, double scale, uint32_t surface, bool opaque)
    // A strip one pixel wide is stretched across its bar: it stays one
    // pixel wide at every scale.
    : width_(designWidth == 1 ? 1 : std::max(1, int(std::lround(designWidth * scale)))),
      height_(std::max(1, int(std::lround(designHeight * scale)))),
      scale_(scale) {
    const size_t size = size_t(width_) * height_;
    red_.assign(size, (surface >> 16) & 0xFF);
    green_.assign(size, (surface >> 8) & 0xFF);
    blue_.assign(size, surface & 0xFF);
    alpha_.assign(size, opaque ? 1.0 : 0.0);
}

void Canvas::Fill(const Shape& shape, uint32_t colour) {
    const double r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Sample points sit at 1/8, 3/8, 5/8 and 7/8 of the pixel and are then divided
                    // by the scale. At scale 2, pixel 3 samples design x 1.5625 to 1.9375.
                    const double dx = (x + (sx + 0.5) / kSamples) / scale_;
                    const double dy = (y + (sy + 0.5) / kSamples) / scale_;
                    if (shape(dx, dy)) ++hits;
                }
            }
            if (hits == 0) continue;
            const double c = double(hits) / (kSamples * kSamples);
            const size_t i = Index(x, y);
            // Coverage c blends over what is already there, so a half-covered pixel filled twice
            // reaches alpha 0.75.
            red_[i] += (r - red_[i]) * c;
            green_[i] += (g - green_[i]) * c;
            blue_[i] += (b - blue_[i]) * c;
            alpha_[i] += (1 - alpha_[i]) * c;
        }
    }
}

// Sets colour and full coverage with no sampling. y must lie within the canvas.
void Canvas::SetRow(int y, uint32_t colour) {
    for (int x = 0; x < width_; ++x) {
        const size_t i = Index(x, y);
        red_[i] = (colour >> 16) & 0xFF;
        green_[i] = (colour >> 8) & 0xFF;
        blue_[i] = colour & 0xFF;
        alpha_[i] = 1;
    }
}

uint32_t Canvas::Colour(int x, int y) const {
    const size_t i = Index(x, y);
    // Rounds and clamps each plane to 0..255. Coverage is not part of the result.
    const auto channel = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
    return channel(red_[i]) << 16 | channel(green_[i]) << 8 | channel(blue_[i]);
}

}  // namespace artwork
