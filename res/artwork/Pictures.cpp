/*
 * Draws each of the program's pictures as filled vector shapes on a Canvas, in coordinates of the
 * picture's 1x design box, and lists them all in one table. Each table entry holds a resource id
 * and name, the design size, where the picture ships, how its background is keyed, the colour of
 * the surface it sits on, and a draw function that takes only the canvas. Shared drawers that need
 * colours or sizes are wrapped by small per-state functions or a template so they fit that
 * signature. A caller takes an entry from Catalogue(), or the splash or icon entry, runs its draw
 * on a canvas, and then reads each output pixel through FilePixel.
 */
#include "Pictures.h"

#include <cmath>

namespace artwork {

namespace {

// Palette: light glyphs on the dark bars, pressed and selected in the
// bars' selected blue, dark blue on the light navigation bar and lists.
const uint32_t kBar = 0x282828;        // bars' fill
// Passed as the surface to the unselected tab icons and named as their table surface, so the
// knock-outs that the issues and photo icons paint match the strip.
const uint32_t kTabSurface = 0x555555;  // the tab bar's strip behind its icons
// The surface of every selected tab icon and of the selected magnifier; the selected tab drawers
// paint their knock-outs in it.
const uint32_t kPlate = 0x000000;       // selected plate
const uint32_t kGlyph = 0xF0F0F0;
const uint32_t kTabGlyph = 0xD0D0D0;
const uint32_t kBlue = 0x94C0F7;  // RGB(148, 192, 247)
const uint32_t kNavSurface = 0xC0D9E6;
const uint32_t kInk = 0x002B6B;  // dark blue
const uint32_t kBackButton = 0x2D5A8C;
const uint32_t kWhite = 0xFFFFFF;
const uint32_t kGrey = 0x5A5A5A;
const uint32_t kLightGrey = 0xAAAAAA;
const uint32_t kLoadingSurface = 0xDFDFDF;
const uint32_t kSplashSurface = 0xFFFF37;  // the splash page's yellow
const uint32_t kRed = 0xD22828;

const double kPi = 3.14159265358979323846;

// --- Bars ------------------------------------------------------------------

// The bar strip: grey 0x72 at the top to 0x3F at the middle, then the fill.
void DrawStrip(Canvas& c) {
    // Rows from half downward are the solid fill. For a height of 25, half is 12, so rows 12 to 24
    // take kBar and rows 0 to 11 are shaded.
    const int half = c.Height() / 2;
    for (int y = 0; y < c.Height(); ++y) {
        if (y >= half) {
            c.SetRow(y, kBar);
            continue;
        }
        // A linear step from 0x72 toward 0x3F in integer arithmetic. With half at 12, row 6 gives
        // 0x72 + (-51 * 6) / 12 = 0x72 - 25 = 0x59, because the division truncates toward zero.
        // std::max keeps the divisor at least 1.
        const int grey = 0x72 + (0x3F - 0x72) * y / std::max(1, half);
        // Multiplying by 0x010101 copies the grey byte into red, green and blue, so 0x59 becomes
        // 0x595959.
        c.SetRow(y, uint32_t(grey) * 0x010101);
    }
}

// A circular arrow around (cx, cy), clockwise, its head at the arc's end.
Shape RefreshArrow(double cx, double cy, double r, double w) {
    // The arc runs from 10 to 290 degrees and the head sits at 290; the next line converts that to
    // radians.
    const double end = 290;
    const double a = end * kPi / 180;
    const double px = cx + r * std::cos(a), py = cy + r * std::sin(a);
    const double tx = -std::sin(a), ty = std::cos(a);  // direction of travel
    // The radial unit vector at the end point; the head's two base corners lie along it, one on
    // each side of the arc.
    const double nx = std::cos(a), ny = std::sin(a);
    // The head scales with the stroke width. For w = 2.2, the base reaches 3.52 on either side of
    // the arc and the point lies 4.576 ahead along the tangent.
    const double head = w * 1.6;
    const Shape tip = Polygon({px + tx * head * 1.3, py + ty * head * 1.3, px + nx * head,
                               py + ny * head, px - nx * head, py - ny * head});
    // Union joins the arc and the head into one shape, so a single Fill paints both.
    return Union(Arc(cx, cy, r, w, 10, end), tip);
}

// The centre, radius and stroke are fixed for the 24 x 20 box that both update entries use.
void DrawUpdate(Canvas& c, uint32_t ink) { c.Fill(RefreshArrow(12, 10.5, 6.2, 2.2), ink); }
void DrawUpdateNormal(Canvas& c) { DrawUpdate(c, kGlyph); }
void DrawUpdatePressed(Canvas& c) { DrawUpdate(c, kBlue); }

// A tray with an arrow dropping into it, fitted to the picture's box.
void DrawAddToArchive(Canvas& c, double w, double h, uint32_t ink) {
    // The drawing is laid out on a 24 x 20 grid and scaled by the smaller ratio so that it fits
    // the box. For 18 x 18, s = min(0.75, 0.9) = 0.75.
    const double s = std::min(w / 24, h / 20);
    // Centres the scaled grid. For 18 x 18 this gives ox = 0 and oy = (18 - 15) / 2 = 1.5; for 24
    // x 18, s = 0.9 gives ox = 1.2 and oy = 0.
    const double ox = (w - 24 * s) / 2, oy = (h - 20 * s) / 2;
    const auto X = [&](double v) { return ox + v * s; };
    const auto Y = [&](double v) { return oy + v * s; };
    // Stroke widths are scaled by s as well, so the smaller pressed and navigation versions keep
    // their proportions.
    c.Fill(Polyline({X(5), Y(10), X(5), Y(17.5), X(19), Y(17.5), X(19), Y(10)}, 2 * s), ink);
    c.Fill(Segment(X(12), Y(2.5), X(12), Y(10), 2.2 * s), ink);
    // The arrow head overlaps the lower end of the shaft between y 9 and 10, so no gap shows
    // between them.
    c.Fill(Polygon({X(7.8), Y(9), X(16.2), Y(9), X(12), Y(14.2)}), ink);
}
// The three callers differ only in box and ink, and each box matches its table entry's width and
// height.
void DrawAddNormal(Canvas& c) { DrawAddToArchive(c, 24, 20, kGlyph); }
void DrawAddPressed(Canvas& c) { DrawAddToArchive(c, 18, 18, kBlue); }
void DrawAddNav(Canvas& c) { DrawAddToArchive(c, 24, 18, kInk); }

// A keyboard: a frame, two rows of keys and a space bar.
void DrawKeyboard(Canvas& c, uint32_t ink) {
    // Subtracting one rounded rectangle from the other leaves a frame about 1.6 units thick, so
    // the keys inside stay separate from it.
    c.Fill(Minus(RoundRect(2, 4.5, 22, 16.5, 2), RoundRect(3.6, 6.1, 20.4, 14.9, 1)), ink);
    for (int row = 0; row < 2; ++row) {
        for (int k = 0; k < 6; ++k) {
            // Six keys per row, each 1.5 wide at a 2.5 pitch, span x 5 to 19.5; the two rows start
            // at y 7.6 and 9.9.
            const double x = 5 + k * 2.5, y = 7.6 + row * 2.3;
            c.Fill(Rect(x, y, x + 1.5, y + 1.4), ink);
        }
    }
    // The space bar sits below both rows of keys, from y 12.2 to 13.5.
    c.Fill(Rect(7.5, 12.2, 16.5, 13.5), ink);
}
void DrawKeyboardNormal(Canvas& c) { DrawKeyboard(c, kGlyph); }
void DrawKeyboardPressed(Canvas& c) { DrawKeyboard(c, kBlue); }

// A bin with its lid; done adds a tick.
void DrawBin(Canvas& c, uint32_t ink, bool done) {
    // The lid is a stroked line across the top. The handle above it is a rounded rectangle with a
    // rectangle cut from its lower middle, which leaves an arch.
    c.Fill(Segment(3, 6, 15, 6, 1.8), ink);
    c.Fill(Minus(RoundRect(6.5, 2.5, 11.5, 6, 1), Rect(8, 4, 10, 6)), ink);
    const Shape outer = Polygon({4, 8, 14, 8, 13, 21.5, 5, 21.5});
    const Shape inner = Polygon({5.8, 9.5, 12.2, 9.5, 11.4, 19.9, 6.6, 19.9});
    // Subtracting the inner trapezoid leaves only the bin's tapered outline, so the slats or tick
    // drawn next stand against the background.
    c.Fill(Minus(outer, inner), ink);
    // done replaces the two vertical slats with a tick inside the same body; the rest of the
    // picture is identical.
    if (done) {
        c.Fill(Polyline({6.6, 14.6, 8.6, 17, 11.6, 11.6}, 1.8), ink);
    } else {
        c.Fill(Segment(8, 11.5, 8, 18, 1.1), ink);
        c.Fill(Segment(10, 11.5, 10, 18, 1.1), ink);
    }
}
void DrawDeleteNormal(Canvas& c) { DrawBin(c, kGlyph, false); }
void DrawDeletePressed(Canvas& c) { DrawBin(c, kBlue, false); }
void DrawDoneNormal(Canvas& c) { DrawBin(c, kGlyph, true); }
void DrawDonePressed(Canvas& c) { DrawBin(c, kBlue, true); }

void DrawMagnifier(Canvas& c, uint32_t ink) {
    c.Fill(Ring(7, 7, 4.6, 2), ink);
    // The handle starts on the lens's lower-right diagonal and runs out at 45 degrees to 14.8,
    // inside the 17 x 17 box.
    c.Fill(Segment(10.4, 10.4, 14.8, 14.8, 2.6), ink);
}
void DrawMagnifierNormal(Canvas& c) { DrawMagnifier(c, kGlyph); }
void DrawMagnifierSelected(Canvas& c) { DrawMagnifier(c, kBlue); }

// --- Section icons (18 x 18 design units) ---------------------------------------

void DrawNewsIcon(Canvas& c, uint32_t ink, uint32_t) {
    // A frame holding a heading bar and two text lines, the last one shorter. The surface is
    // unused, so its parameter is unnamed to fit the shared icon signature.
    c.Fill(Minus(RoundRect(2, 2.5, 16, 15.5, 1.2), Rect(3.5, 4, 14.5, 14)), ink);
    c.Fill(Rect(5, 5.5, 13, 7.8), ink);
    c.Fill(Rect(5, 9.2, 13, 10.3), ink);
    c.Fill(Rect(5, 11.6, 10.5, 12.7), ink);
}

void DrawRubricsIcon(Canvas& c, uint32_t ink, uint32_t) {
    c.Fill(RoundRect(2, 2, 8, 8, 1.2), ink);
    c.Fill(RoundRect(10, 2, 16, 8, 1.2), ink);
    c.Fill(RoundRect(2, 10, 8, 16, 1.2), ink);
    c.Fill(RoundRect(10, 10, 16, 16, 1.2), ink);
}

void DrawIssuesIcon(Canvas& c, uint32_t ink, uint32_t surface) {
    // The back sheet is drawn first, as an outline.
    c.Fill(Minus(Rect(5.5, 1.5, 16, 13), Rect(7, 3, 14.5, 11.5)), ink);
    // Filling the front sheet's area with the surface colour hides the back sheet's lines where
    // they pass behind it. This must come before the front outline, and it needs the surface
    // passed in to match the icon's background.
    c.Fill(Rect(2, 5, 12.5, 16.5), surface);
    c.Fill(Minus(Rect(2, 5, 12.5, 16.5), Rect(3.5, 6.5, 11, 15)), ink);
    c.Fill(Rect(4.8, 8, 9.7, 9.6), ink);
    c.Fill(Rect(4.8, 11, 9.7, 12), ink);
}

void DrawThemesIcon(Canvas& c, uint32_t ink, uint32_t) {
    c.Fill(Segment(7.2, 2.5, 5.6, 15.5, 1.8), ink);
    c.Fill(Segment(12.4, 2.5, 10.8, 15.5, 1.8), ink);
    c.Fill(Segment(3, 6.5, 15.5, 6.5, 1.8), ink);
    c.Fill(Segment(2.5, 11.5, 15, 11.5, 1.8), ink);
}

void DrawPhotoIcon(Canvas& c, uint32_t ink, uint32_t surface) {
    // The top bump and the body are drawn in ink. The lens is then cut back with a
    // surface-coloured disc and refilled with a smaller ink disc, which leaves a ring.
    c.Fill(RoundRect(6, 2.8, 12, 6, 1), ink);
    c.Fill(RoundRect(1.5, 4.8, 16.5, 15.5, 1.8), ink);
    c.Fill(Circle(9, 10.2, 3.6), surface);
    c.Fill(Circle(9, 10.2, 2.1), ink);
}

// Taking the function as a template argument makes each instantiation a plain void(Canvas&) that
// fits Picture::draw. The colours are fixed to the unselected tab's glyph and strip.
template <void (*Icon)(Canvas&, uint32_t, uint32_t)>
void DrawTabIcon(Canvas& c) {
    Icon(c, kTabGlyph, kTabSurface);
}
// The selected variant uses blue ink, and paints its knock-outs in the plate colour that the
// selected entries name as their surface.
template <void (*Icon)(Canvas&, uint32_t, uint32_t)>
void DrawTabIconSelected(Canvas& c) {
    Icon(c, kBlue, kPlate);
}

// --- Navigation and loading -----------------------------------------------------

void DrawBack(Canvas& c) { c.Fill(Polyline({8, 3, 3, 9, 8, 15}, 2.4), kInk); }
// previous and next are the same triangle, flipped vertically, in a 20 x 11 box.
void DrawPrevious(Canvas& c) { c.Fill(Polygon({4, 9.2, 16, 9.2, 10, 1.8}), kInk); }
void DrawNext(Canvas& c) { c.Fill(Polygon({4, 1.8, 16, 1.8, 10, 9.2}), kInk); }

// The back button: a pointed left end, a middle that is stretched, a
// rounded right end; all on the navigation bar.
void DrawBackLeft(Canvas& c) { c.Fill(Polygon({0.3, 9, 9.5, 0.5, 9.5, 17.5}), kBackButton); }
// Drawn one unit wide; its table entry is the only one of the three button pieces marked Opaque.
void DrawBackMiddle(Canvas& c) { c.Fill(Rect(0, 0.5, 1, 17.5), kBackButton); }
// The rounded rectangle is centred on x = 0, so the 3-wide box shows only its right half, whose
// corners form the rounded end.
void DrawBackRight(Canvas& c) { c.Fill(RoundRect(-3, 0.5, 3, 17.5, 2.5), kBackButton); }

void DrawDarkBack(Canvas& c) {
    // The outer outline is mid grey. The polygon drawn next is inset by about one unit, so the mid
    // grey remains as a border around a dark face.
    const Shape button = Polygon({0.5, 8, 8, 0.5, 59.5, 0.5, 59.5, 15.5, 8, 15.5});
    c.Fill(button, 0x8A8A8A);
    c.Fill(Polygon({1.9, 8, 8.5, 1.5, 58.5, 1.5, 58.5, 14.5, 8.5, 14.5}), 0x464646);
}

// The emblem: a "Q" whose tail is a quill, in a 240-unit box.
void DrawEmblemShapes(Canvas& c) {
    // Later fills cover earlier ones, so the blue line and the centre disc come last to sit on top
    // of the ink ring and quill.
    c.Fill(Ring(120, 110, 66, 22), kInk);
    const Shape quill = Polygon({112, 118, 126, 104, 210, 196, 204, 202, 196, 204});
    c.Fill(quill, kInk);
    c.Fill(Segment(129, 117, 196, 190, 3), kBlue);
    c.Fill(Circle(120, 110, 20), kBlue);
}
// Wraps the shared shapes under the name used by the emblem entry and by the splash and icon
// entries.
void DrawEmblem(Canvas& c) { DrawEmblemShapes(c); }

// --- Lists ----------------------------------------------------------------------

void DrawPlaceholder(Canvas& c) {
    // The first fill covers the whole 56 x 56 box, so no surface shows through this opaque entry.
    c.Fill(Rect(0, 0, 56, 56), 0xE8E8E8);
    c.Fill(Minus(RoundRect(14, 15, 42, 41, 2), Rect(17, 18, 39, 38)), kLightGrey);
    c.Fill(Rect(20, 21, 36, 26), kLightGrey);
    c.Fill(Rect(20, 29, 36, 31), kLightGrey);
    c.Fill(Rect(20, 33, 31, 35), kLightGrey);
}

void DrawDeleteMark(Canvas& c) {
    // A white disc under a slightly smaller red one leaves a white rim 1.5 units wide; the white
    // cross is drawn last, over the red.
    c.Fill(Circle(13, 13, 12), kWhite);
    c.Fill(Circle(13, 13, 10.5), kRed);
    c.Fill(Segment(9, 9, 17, 17, 2.6), kWhite);
    c.Fill(Segment(17, 9, 9, 17, 2.6), kWhite);
}

void DrawCamera(Canvas& c) {
    c.Fill(Rect(5, 0.5, 10.5, 3), kGrey);
    c.Fill(RoundRect(0.5, 2.2, 15.5, 11.5, 1.5), kGrey);
    c.Fill(Circle(8, 6.9, 3.1), 0xE6E6E6);
    c.Fill(Circle(8, 6.9, 1.7), kGrey);
}

void DrawArchiveTexts(Canvas& c) {
    // The page outline has its top-right corner cut off. The white polygon inside is notched at
    // that corner, so the fold shows in ink.
    const Shape page = Polygon({8, 3, 23, 3, 30, 10, 30, 34, 8, 34});
    c.Fill(page, kInk);
    c.Fill(Polygon({10, 5, 22, 5, 22, 11, 28, 11, 28, 32, 10, 32}), kWhite);
    for (int i = 0; i < 5; ++i) c.Fill(Rect(13, 15 + i * 3.4, i == 4 ? 21 : 25, 16.6 + i * 3.4), kInk);
}

void DrawArchivePhotos(Canvas& c) {
    c.Fill(RoundRect(3, 7, 34, 31, 2), kInk);
    c.Fill(Rect(5.5, 9.5, 31.5, 28.5), kBlue);
    c.Fill(Circle(25, 14.5, 3), kWhite);
    // A mountain line closes the photo's lower edge, drawn over the blue sky and the sun.
    c.Fill(Polygon({5.5, 28.5, 14, 17, 20, 24, 24, 20, 31.5, 28.5}), kInk);
}

// --- Article, search, dialogs -------------------------------------------------------

void DrawMissingPicture(Canvas& c) {
    // A light-grey frame, sun and mountain line, laid out like the archive photo picture but with
    // no filled sky.
    c.Fill(Minus(RoundRect(3, 3, 37, 29, 2), Rect(5, 5, 35, 27)), kLightGrey);
    c.Fill(Circle(27, 11, 3), kLightGrey);
    c.Fill(Polygon({5, 27, 15, 13, 22, 21, 26, 17, 35, 27}), kLightGrey);
}

// right picks which way the chevron points; the two callers produce the pager's left and right
// pictures.
void DrawPager(Canvas& c, bool right) {
    c.Fill(Circle(12, 12, 11), kInk);
    if (right) {
        c.Fill(Polyline({10, 6.5, 15.5, 12, 10, 17.5}, 2.6), kWhite);
    } else {
        c.Fill(Polyline({14, 6.5, 8.5, 12, 14, 17.5}, 2.6), kWhite);
    }
}
void DrawPagerLeft(Canvas& c) { DrawPager(c, false); }
void DrawPagerRight(Canvas& c) { DrawPager(c, true); }

void DrawCheckBoxes(Canvas& c) {
    // The 32 x 16 picture holds two boxes side by side: the left half unchecked, and the right
    // half (half == 1) with the tick.
    for (int half = 0; half < 2; ++half) {
        const double x = half * 16;
        c.Fill(RoundRect(x + 1.5, 1.5, x + 14.5, 14.5, 1.5), kGrey);
        c.Fill(Rect(x + 3, 3, x + 13, 13), kWhite);
        if (half == 1) c.Fill(Polyline({x + 4.5, 8, x + 7, 10.8, x + 11.6, 4.8}, 2), kInk);
    }
}

void DrawRadios(Canvas& c) {
    for (int half = 0; half < 2; ++half) {
        // The circle centres are at x 8 and 24; only the right one gets the inner dot.
        const double x = half * 16 + 8;
        c.Fill(Circle(x, 8, 6.6), kGrey);
        c.Fill(Circle(x, 8, 5.1), kWhite);
        if (half == 1) c.Fill(Circle(x, 8, 2.9), kInk);
    }
}

// "GO" from rings and bars, centred on (cx, cy).
void DrawGoLetters(Canvas& c, double cx, double cy, uint32_t ink) {
    // The G sits 6.8 to the left of the centre and the O 6.8 to the right.
    const double r = 5.2, w = 2.2, gx = cx - 6.8, ox = cx + 6.8;
    // The G is an open ring from 40 to 330 degrees; the two rectangles add its crossbar and the
    // spur down its right side.
    c.Fill(Arc(gx, cy, r, w, 40, 330), ink);
    c.Fill(Rect(gx + 0.4, cy - 0.6, gx + r + w / 2, cy + 1.4), ink);
    c.Fill(Rect(gx + r - w / 2, cy - 0.6, gx + r + w / 2, cy + r), ink);
    c.Fill(Ring(ox, cy, r, w), ink);
}

void DrawGoButton(Canvas& c) {
    // Two states are stacked in the 50 x 42 box. The top half is ink with white letters, the
    // bottom half blue with ink letters, and each set of letters is centred at its own cy.
    c.Fill(RoundRect(1, 1, 49, 20, 4), kInk);
    DrawGoLetters(c, 25, 10.5, kWhite);
    c.Fill(RoundRect(1, 22, 49, 41, 4), kBlue);
    DrawGoLetters(c, 25, 31.5, kInk);
}

void DrawMakersMark(Canvas& c) {
    c.Fill(RoundRect(0, 0, 88, 31, 4), 0x3C3C3C);
    c.Fill(Circle(15.5, 15.5, 9), kBlue);
    c.Fill(Circle(15.5, 15.5, 4.5), 0x3C3C3C);
    // Three bars 6 units apart, each 12 shorter than the one above: 49, 37 and 25 wide.
    for (int i = 0; i < 3; ++i) c.Fill(RoundRect(31, 8 + i * 6, 80 - i * 12, 11 + i * 6, 1.5), kGlyph);
}

// Each row follows Picture's field order: id, name, 1x width and height, where it ships, backdrop,
// surface colour and drawer. The surface named here is the colour the shared drawers paint their
// knock-outs in, so the two must change together.
const std::vector<Picture> kPictures = {
    {108, "strip", 1, 25, Ships::Both, Backdrop::Opaque, kBar, DrawStrip},
    {127, "strip-50", 1, 25, Ships::NorresOnly, Backdrop::Opaque, kBar, DrawStrip},
    {120, "update", 24, 20, Ships::Both, Backdrop::MagentaKey, kBar, DrawUpdateNormal},
    {322, "update-pressed", 24, 20, Ships::Both, Backdrop::MagentaKey, kBar, DrawUpdatePressed},
    {121, "add", 24, 20, Ships::Both, Backdrop::MagentaKey, kBar, DrawAddNormal},
    {323, "add-pressed", 18, 18, Ships::Both, Backdrop::MagentaKey, kBar, DrawAddPressed},
    {122, "keyboard", 24, 20, Ships::Both, Backdrop::MagentaKey, kBar, DrawKeyboardNormal},
    {324, "keyboard-pressed", 24, 20, Ships::Both, Backdrop::MagentaKey, kBar, DrawKeyboardPressed},
    {124, "delete", 18, 24, Ships::Both, Backdrop::MagentaKey, kBar, DrawDeleteNormal},
    {326, "delete-pressed", 18, 24, Ships::Both, Backdrop::MagentaKey, kBar, DrawDeletePressed},
    {125, "delete-done", 18, 24, Ships::Both, Backdrop::MagentaKey, kBar, DrawDoneNormal},
    {327, "delete-done-pressed", 18, 24, Ships::Both, Backdrop::MagentaKey, kBar, DrawDonePressed},
    {321, "magnifier", 17, 17, Ships::Both, Backdrop::MagentaKey, kBar, DrawMagnifierNormal},
    {325, "magnifier-selected", 17, 17, Ships::Both, Backdrop::MagentaKey, kPlate, DrawMagnifierSelected},
    {210, "news", 18, 18, Ships::NorresOnly, Backdrop::MagentaKey, kTabSurface, DrawTabIcon<DrawNewsIcon>},
    {211, "rubrics", 18, 18, Ships::NorresOnly, Backdrop::MagentaKey, kTabSurface, DrawTabIcon<DrawRubricsIcon>},
    {212, "issues", 18, 18, Ships::NorresOnly, Backdrop::MagentaKey, kTabSurface, DrawTabIcon<DrawIssuesIcon>},
    {213, "themes", 18, 18, Ships::NorresOnly, Backdrop::MagentaKey, kTabSurface, DrawTabIcon<DrawThemesIcon>},
    {214, "photo", 18, 18, Ships::NorresOnly, Backdrop::MagentaKey, kTabSurface, DrawTabIcon<DrawPhotoIcon>},
    {310, "news-selected", 18, 18, Ships::NorresOnly, Backdrop::MagentaKey, kPlate, DrawTabIconSelected<DrawNewsIcon>},
    {311, "rubrics-selected", 18, 18, Ships::NorresOnly, Backdrop::MagentaKey, kPlate, DrawTabIconSelected<DrawRubricsIcon>},
    {312, "issues-selected", 18, 18, Ships::NorresOnly, Backdrop::MagentaKey, kPlate, DrawTabIconSelected<DrawIssuesIcon>},
    {313, "themes-selected", 18, 18, Ships::NorresOnly, Backdrop::MagentaKey, kPlate, DrawTabIconSelected<DrawThemesIcon>},
    {314, "photo-selected", 18, 18, Ships::NorresOnly, Backdrop::MagentaKey, kPlate, DrawTabIconSelected<DrawPhotoIcon>},
    {100, "back", 11, 18, Ships::Both, Backdrop::MagentaKey, kNavSurface, DrawBack},
    {101, "previous", 20, 11, Ships::Both, Backdrop::MagentaKey, kNavSurface, DrawPrevious},
    {102, "next", 20, 11, Ships::Both, Backdrop::MagentaKey, kNavSurface, DrawNext},
    {103, "nav-add", 24, 18, Ships::Both, Backdrop::MagentaKey, kNavSurface, DrawAddNav},
    {318, "back-left", 9, 18, Ships::Both, Backdrop::MagentaKey, kNavSurface, DrawBackLeft},
    {319, "back-middle", 1, 18, Ships::Both, Backdrop::Opaque, kNavSurface, DrawBackMiddle},
    {320, "back-right", 3, 18, Ships::Both, Backdrop::MagentaKey, kNavSurface, DrawBackRight},
    {328, "dark-back", 60, 16, Ships::Both, Backdrop::MagentaKey, 0x000000, DrawDarkBack},
    {119, "emblem", 240, 240, Ships::Both, Backdrop::Opaque, kLoadingSurface, DrawEmblem},
    {329, "placeholder", 56, 56, Ships::Both, Backdrop::Opaque, kWhite, DrawPlaceholder},
    {116, "delete-mark", 26, 26, Ships::Both, Backdrop::MagentaKey, kWhite, DrawDeleteMark},
    {123, "camera", 16, 12, Ships::Both, Backdrop::WhiteKey, kWhite, DrawCamera},
    {113, "archive-texts", 37, 37, Ships::Both, Backdrop::Opaque, kWhite, DrawArchiveTexts},
    {114, "archive-photos", 37, 37, Ships::Both, Backdrop::Opaque, kWhite, DrawArchivePhotos},
    {99, "missing-picture", 40, 32, Ships::Both, Backdrop::MagentaKey, kWhite, DrawMissingPicture},
    {330, "pager-left", 24, 24, Ships::Both, Backdrop::MagentaKey, kWhite, DrawPagerLeft},
    {331, "pager-right", 24, 24, Ships::Both, Backdrop::MagentaKey, kWhite, DrawPagerRight},
    {117, "check-box", 32, 16, Ships::Both, Backdrop::MagentaKey, kWhite, DrawCheckBoxes},
    {118, "radio", 32, 16, Ships::Both, Backdrop::MagentaKey, kWhite, DrawRadios},
    {126, "go", 50, 42, Ships::Both, Backdrop::Opaque, kWhite, DrawGoButton},
    {332, "makers-mark", 88, 31, Ships::Both, Backdrop::Opaque, kWhite, DrawMakersMark},
};

}  // namespace

// Returns the table itself; the reference stays valid for the life of the program because the
// table is a namespace-scope constant.
const std::vector<Picture>& Catalogue() { return kPictures; }

// Kept outside the catalogue with id 0. Both entries reuse the emblem drawer and differ only in
// surface and in whether the background is keyed.
const Picture kSplash = {0, "splash", 240, 240, Ships::Both, Backdrop::Opaque, kSplashSurface, DrawEmblem};
const Picture kIcon = {0, "icon", 240, 240, Ships::Both, Backdrop::MagentaKey, kWhite, DrawEmblem};

uint32_t FilePixel(const Picture& picture, const Canvas& canvas, int x, int y) {
    // Below a quarter covered, a pixel is background: keyed out rather than
    // kept as a faint smudge of the surface colour.
    const double kCovered = 0.25;
    // For example, a MagentaKey pixel with alpha 0.2 becomes 0xFF00FF, while one with alpha 0.3
    // keeps its colour.
    switch (picture.backdrop) {
        case Backdrop::MagentaKey:
            return canvas.Alpha(x, y) < kCovered ? kMagenta : canvas.Colour(x, y);
        case Backdrop::WhiteKey:
            return canvas.Alpha(x, y) < kCovered ? 0xFFFFFF : canvas.Colour(x, y);
        case Backdrop::Opaque:
            break;
    }
    // Opaque pictures take every pixel's colour, however little the shapes cover it.
    return canvas.Colour(x, y);
}

}  // namespace artwork
