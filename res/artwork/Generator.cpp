// Draws the program's artwork into the current folder:
//   1x/<id>.bmp and artwork_1x.rc  the pictures linked into the program,
//   2x/<id>.bmp and norres.rc      the resource library of high-resolution
//                                  screens (with its own ids),
//   splash.bmp, norvale.ico        the splash page's picture, the icon.
// With "--sheet <file.png>" it also writes a contact sheet of every picture
// at both sizes over its surface, for people to look at.
#include "FileWriters.h"
#include "Pictures.h"

#include <direct.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace artwork;

namespace {

Image Render(const Picture& picture, double scale) {
    Canvas canvas(picture.width, picture.height, scale, picture.surface,
                  picture.backdrop == Backdrop::Opaque);
    picture.draw(canvas);
    Image image(canvas.Width(), canvas.Height(), 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) image.At(x, y) = FilePixel(picture, canvas, x, y);
    }
    return image;
}

// The icon keeps the coverage as alpha instead of a key.
Image RenderIcon(int size) {
    Canvas canvas(kIcon.width, kIcon.height, double(size) / kIcon.width, 0xFFFFFF, false);
    kIcon.draw(canvas);
    Image image(size, size, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double alpha = canvas.Alpha(x, y);
            if (alpha <= 0) continue;
            // Un-premultiply: the canvas blended toward white.
            const uint32_t c = canvas.Colour(x, y);
            uint32_t out = uint32_t(std::lround(alpha * 255)) << 24;
            for (int shift = 0; shift <= 16; shift += 8) {
                const double v = ((c >> shift) & 0xFF) - 255 * (1 - alpha);
                out |= uint32_t(std::clamp(std::lround(v / alpha), 0L, 255L)) << shift;
            }
            image.At(x, y) = out;
        }
    }
    return image;
}

// Norres-only pictures are designed at half their size, like the others.
bool Ships1x(const Picture& p) { return p.ships == Ships::Both; }

bool WriteResources() {
    _mkdir("1x");
    _mkdir("2x");
    std::string rc1 = "// Drawn by norvale_artwork: the program's 1x pictures.\n";
    std::string rc2 = "// Drawn by norvale_artwork: the 2x pictures of norres.dll.\n";
    for (const Picture& p : Catalogue()) {
        const std::string id = std::to_string(p.id);
        if (Ships1x(p)) {
            if (!WriteBmp24("1x/" + id + ".bmp", Render(p, 1.0))) return false;
            rc1 += id + " BITMAP \"1x/" + id + ".bmp\"\n";
        }
        if (!WriteBmp24("2x/" + id + ".bmp", Render(p, 2.0))) return false;
        rc2 += id + " BITMAP \"2x/" + id + ".bmp\"\n";
    }
    if (!WriteBmp24("splash.bmp", Render(kSplash, 1.0))) return false;
    if (!WriteIcon("norvale.ico", {RenderIcon(16), RenderIcon(32), RenderIcon(48)})) return false;
    // Written last: the build takes the resource scripts as the sign that
    // everything is there.
    FILE* file1 = std::fopen("artwork_1x.rc", "wb");
    FILE* file2 = std::fopen("norres.rc", "wb");
    bool ok = file1 != nullptr && file2 != nullptr;
    if (file1 != nullptr) ok = std::fputs(rc1.c_str(), file1) >= 0 && std::fclose(file1) == 0 && ok;
    if (file2 != nullptr) ok = std::fputs(rc2.c_str(), file2) >= 0 && std::fclose(file2) == 0 && ok;
    return ok;
}

// --- Contact sheet ----------------------------------------------------------

// 3 x 5 digits for the ids.
const char* const kDigits[10] = {"111101101101111", "010110010010111", "111001111100111",
                                 "111001111001111", "101101111001001", "111100111001111",
                                 "111100111101111", "111001001001001", "111101111101111",
                                 "111101111001111"};

void DrawNumber(Image& sheet, int x, int y, int number, int zoom) {
    const std::string text = std::to_string(number);
    for (char ch : text) {
        const char* glyph = kDigits[ch - '0'];
        for (int gy = 0; gy < 5; ++gy) {
            for (int gx = 0; gx < 3; ++gx) {
                if (glyph[gy * 3 + gx] != '1') continue;
                for (int zy = 0; zy < zoom; ++zy) {
                    for (int zx = 0; zx < zoom; ++zx) sheet.At(x + gx * zoom + zx, y + gy * zoom + zy) = 0x000000;
                }
            }
        }
        x += 4 * zoom;
    }
}

// The picture at the zoom, its key pixels shown as its surface, framed by
// the surface so that edges can be judged.
void Blit(Image& sheet, int x, int y, const Image& image, const Picture& p, int zoom) {
    const uint32_t key = p.backdrop == Backdrop::WhiteKey ? 0xFFFFFF : kMagenta;
    for (int sy = 0; sy < image.height * zoom; ++sy) {
        for (int sx = 0; sx < image.width * zoom; ++sx) {
            uint32_t c = image.At(sx / zoom, sy / zoom);
            if (p.backdrop != Backdrop::Opaque && c == key) c = p.surface;
            sheet.At(x + sx, y + sy) = c;
        }
    }
}

bool WriteSheet(const std::string& path) {
    std::vector<Picture> all = Catalogue();
    all.push_back(kSplash);
    const int kZoom = 2, kGap = 12, kWidth = 1400;
    struct Cell { const Picture* p; Image small, large; int x, y, w, h; };
    std::vector<Cell> cells;
    int x = kGap, y = kGap, rowHeight = 0;
    for (const Picture& p : all) {
        Cell cell{&p, Ships1x(p) ? Render(p, 1.0) : Image(), Render(p, 2.0), 0, 0, 0, 0};
        const int zoom = p.width >= 120 ? 1 : kZoom;
        cell.w = cell.small.width * zoom + 8 + cell.large.width * zoom + 8;
        cell.h = 16 + std::max(cell.small.height, cell.large.height) * zoom + 8;
        if (x + cell.w > kWidth) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        cell.x = x;
        cell.y = y;
        x += cell.w + kGap;
        rowHeight = std::max(rowHeight, cell.h);
        cells.push_back(std::move(cell));
    }
    Image sheet(kWidth, y + rowHeight + kGap, 0xC8C8C8);
    for (const Cell& cell : cells) {
        const Picture& p = *cell.p;
        const int zoom = p.width >= 120 ? 1 : kZoom;
        for (int cy = 0; cy < cell.h; ++cy) {
            for (int cx = 0; cx < cell.w; ++cx) sheet.At(cell.x + cx, cell.y + cy) = p.surface;
        }
        // A white band for the id, legible over dark surfaces too.
        for (int cy = 0; cy < 13; ++cy) {
            for (int cx = 0; cx < cell.w; ++cx) sheet.At(cell.x + cx, cell.y + cy) = 0xFFFFFF;
        }
        DrawNumber(sheet, cell.x + 3, cell.y + 2, p.id, 2);
        int px = cell.x + 4;
        if (cell.small.width > 0) {
            Blit(sheet, px, cell.y + 16, cell.small, p, zoom);
            px += cell.small.width * zoom + 8;
        }
        Blit(sheet, px, cell.y + 16, cell.large, p, zoom);
    }
    return WritePng(path, sheet);
}

}  // namespace

int main(int argc, char** argv) {
    if (!WriteResources()) {
        std::fprintf(stderr, "norvale_artwork: cannot write the pictures\n");
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--sheet") == 0 && !WriteSheet(argv[2])) {
        std::fprintf(stderr, "norvale_artwork: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
