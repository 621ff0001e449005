// The full-screen animated banner: 200 frames of a 480 x 640 banner whose
// three elements (160 x 120 pictures with soft alpha) grow, turn and fade,
// each frame drawn by CBigBannerControl::Paint into a screen-compatible
// bitmap standing in for the window. The floor draws the same frames with
// plain GDI: the same pictures already scaled, turned and faded (done before
// timing), one background fill, one AlphaBlend per element at the same
// place and one BitBlt to the window. Prints both medians per frame, the
// slowest frame, and their ratio.
#include "BenchTiming.h"
#include "adv/ArgbSurface.h"
#include "core/PictureLoading.h"
#include "ui/banners/BannerScreen.h"
#include "ui/banners/BigBannerControl.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 640;
constexpr int kFrames = 200;
constexpr int kElements = 3;

CArgbSurface* Picture(uint32_t seed) {
    auto* picture = new CArgbSurface(160, 120, 0);
    for (int32_t y = 0; y < 120; ++y) {
        for (int32_t x = 0; x < 160; ++x) {
            const uint32_t alpha = 128 + (x + y) % 128;
            picture->Pixels()[y * 160 + x] = (alpha << 24) | ((seed * 2654435761u ^ uint32_t(x * 7 + y * 3)) & 0xFFFFFF);
        }
    }
    return picture;
}

// 10 s from the first key frame to the second: exactly 200 frames.
BannerRecord Banner() {
    BannerRecord banner;
    banner.BannerID = 1;
    banner.BackgroundColor = L"#406080";
    for (int i = 0; i < kElements; ++i) {
        GraphicsElement element;
        element.picture = Picture(uint32_t(i + 1));
        element.ActionID = 1;
        banner.portrait.graphics.push_back(std::move(element));
    }
    AnimationStep from, to;
    from.NextAnimation = 1;
    to.IDAnimation = 1;
    to.NextAnimation = -1;
    to.AnimationTime = 10;
    // X, Y, Alpha, Rotate, Size of each element.
    from.objects = {{-120, -200, 1000, 0, 600}, {0, 0, 900, 300, 1000}, {120, 200, 700, -200, 800}};
    to.objects = {{120, -100, 400, 1000, 1400}, {0, 150, 500, 1400, 1500}, {-120, 100, 1000, 800, 1200}};
    banner.portrait.animations = {from, to};
    return banner;
}

// One element as the floor draws it: a premultiplied 32-bit DIB of the
// transformed picture, at its top-left corner, with its constant alpha.
struct Prepared {
    HBITMAP bitmap;
    int32_t left, top, width, height;
    BYTE alpha;
};

Prepared Prepare(const CArgbSurface& picture, int32_t centreX, int32_t centreY, int32_t size, int32_t alpha,
                 int32_t rotate) {
    CArgbSurface copy(picture);
    copy.Scale(size);
    copy.Rotate(rotate);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateTopDownDib(copy.Width(), copy.Height(), &bits, 32);
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int32_t i = 0; i < copy.Width() * copy.Height(); ++i) {
        const uint32_t p = copy.Pixels()[i];
        const uint32_t a = p >> 24;
        pixels[i] = (a << 24) | ((((p >> 16) & 0xFF) * a / 255) << 16) | ((((p >> 8) & 0xFF) * a / 255) << 8) |
                    ((p & 0xFF) * a / 255);
    }
    const BYTE constant = BYTE(std::clamp(alpha, 0, 1000) * 255 / 1000);
    Prepared prepared{bitmap, centreX - copy.Width() / 2, centreY - copy.Height() / 2, copy.Width(), copy.Height(),
                      constant};
    copy.Free();
    return prepared;
}

}  // namespace

int main() {
    BannerScreen().SetSize(kWidth, kHeight);
    BannerScreen().Dpi().Set(96, 96);
    const HDC screen = GetDC(nullptr);
    const HBITMAP window = CreateCompatibleBitmap(screen, kWidth, kHeight);
    const HDC windowDc = CreateCompatibleDC(screen);
    const HGDIOBJ windowPrevious = SelectObject(windowDc, window);

    // The control's frames, and the states it drew them at.
    BannerRecord banner = Banner();
    CBigBannerControl control;
    if (control.SetBanner(banner) != 1) {
        std::fprintf(stderr, "the banner does not play\n");
        return 1;
    }
    std::vector<double> ours;
    std::vector<std::vector<Prepared>> floorFrames;
    const AnimationStep& from = banner.portrait.animations[0];
    const AnimationStep& to = banner.portrait.animations[1];
    const int32_t cx = kWidth / 2, cy = kHeight / 2 - 13;
    for (int frame = 0; frame < kFrames; ++frame) {
        Stopwatch watch;
        control.Paint(windowDc, control.DrawnSlot());
        ours.push_back(watch.Milliseconds());
        // The same element states, worked out as the control steps them.
        std::vector<Prepared> prepared;
        for (int i = 0; i < kElements; ++i) {
            const ObjectState& a = from.objects[i];
            const ObjectState& b = to.objects[i];
            auto at = [&](int64_t start, int64_t end, int64_t scale) {
                return start * scale + (end * scale - start * scale) / kFrames * frame;
            };
            const int32_t x = int32_t(at(a.X, b.X, 1000) / 1000), y = int32_t(at(a.Y, b.Y, 1000) / 1000);
            prepared.push_back(Prepare(*static_cast<CArgbSurface*>(banner.portrait.graphics[i].picture), cx + x,
                                       cy + y, int32_t(at(a.Size, b.Size, 1)), int32_t(at(a.Alpha, b.Alpha, 1)),
                                       int32_t(at(a.Rotate, b.Rotate, 1))));
        }
        floorFrames.push_back(std::move(prepared));
    }

    // The floor: background, one AlphaBlend per element, one BitBlt.
    void* backBits = nullptr;
    const HBITMAP back = CreateTopDownDib(kWidth, kHeight, &backBits, 32);
    const HDC backDc = CreateCompatibleDC(screen);
    const HGDIOBJ backPrevious = SelectObject(backDc, back);
    const HDC sourceDc = CreateCompatibleDC(screen);
    const HBRUSH brush = CreateSolidBrush(RGB(0x40, 0x60, 0x80));
    const RECT whole = {0, 0, kWidth, kHeight};
    std::vector<double> floor;
    for (const std::vector<Prepared>& frame : floorFrames) {
        Stopwatch watch;
        FillRect(backDc, &whole, brush);
        for (const Prepared& element : frame) {
            const HGDIOBJ previous = SelectObject(sourceDc, element.bitmap);
            const BLENDFUNCTION blend = {AC_SRC_OVER, 0, element.alpha, AC_SRC_ALPHA};
            AlphaBlend(backDc, element.left, element.top, element.width, element.height, sourceDc, 0, 0,
                       element.width, element.height, blend);
            SelectObject(sourceDc, previous);
        }
        BitBlt(windowDc, 0, 0, kWidth, kHeight, backDc, 0, 0, SRCCOPY);
        GdiFlush();
        floor.push_back(watch.Milliseconds());
    }

    const double oursMs = Median(ours), floorMs = Median(floor);
    const double slowest = *std::max_element(ours.begin(), ours.end());
    std::printf("banner: %d frames of %d x %d, %d elements of 160 x 120 scaled, turned and faded\n", kFrames, kWidth,
                kHeight, kElements);
    std::printf("CBigBannerControl::Paint: median %.2f ms, slowest %.2f ms (the step is 50 ms)\n", oursMs, slowest);
    std::printf("floor (fill, pre-transformed AlphaBlend per element, BitBlt): median %.2f ms\n", floorMs);
    std::printf("ratio %.2f\n", oursMs / floorMs);

    for (std::vector<Prepared>& frame : floorFrames) {
        for (Prepared& element : frame) DeleteObject(element.bitmap);
    }
    DeleteObject(brush);
    DeleteDC(sourceDc);
    SelectObject(backDc, backPrevious);
    DeleteDC(backDc);
    DeleteObject(back);
    SelectObject(windowDc, windowPrevious);
    DeleteDC(windowDc);
    DeleteObject(window);
    ReleaseDC(nullptr, screen);
    for (GraphicsElement& element : banner.portrait.graphics) {
        CArgbSurface* picture = element.picture;
        picture->Free();
        delete picture;
    }
    return 0;
}
