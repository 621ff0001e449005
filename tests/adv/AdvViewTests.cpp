// The banner view over the HTML kit: pictures from "\stat", rendering at the
// two layout widths, links under taps, sliding, painting, taps and who
// deletes which bitmap.
#include "adv/AdvMgr.h"
#include "ui/banners/AdvView.h"
#include "ui/banners/BannerScreen.h"
#include "ui/banners/HtmlLiteHost.h"
#include "core/Options.h"
#include "store/DbManager.h"
#include "service/PictureCache.h"
#include "core/Messages.h"

#include "PictureFiles.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A window of the test's thread standing in for the main window: it counts
// WM_USER_ACTIVITY.
class ParentWindow {
public:
    // Registers the window class once per process, since the atom is static. AdjustWindowRect then
    // sizes the popup so that its client area is width by height.
    ParentWindow(int width, int height) {
        static ATOM atom = 0;
        if (atom == 0) {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = &ParentWindow::Procedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"AdvViewTestParent";
            atom = RegisterClassW(&windowClass);
        }
        RECT frame = {0, 0, width, height};
        AdjustWindowRect(&frame, WS_POPUP, FALSE);
        window = CreateWindowExW(0, L"AdvViewTestParent", L"", WS_POPUP, 0, 0, frame.right - frame.left,
                                 frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // Stores this for Procedure. Messages that arrive during CreateWindowExW, before this
        // line, find no pointer.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~ParentWindow() { DestroyWindow(window); }

    HWND window = nullptr;
    int activity = 0;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<ParentWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // Counts WM_USER_ACTIVITY only once the pointer is set; every message goes on to default
        // handling.
        if (message == WM_USER_ACTIVITY && self != nullptr) ++self->activity;
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

// The manager's tap handling, recorded.
class TapRecorder : public CAdvMgr {
public:
    struct Tap {
        int32_t statPage, source, x, y;
    };
    // Records the arguments instead of handling the tap, so the test can read the page, source and
    // point that the view passed.
    void OnBannerClick(int32_t statPage, int32_t source, int32_t x, int32_t y) override {
        taps.push_back({statPage, source, x, y});
    }
    std::vector<Tap> taps;
};

// Records the kit's requests and answers them as the view's host does.
class RecordingHost : public CAdvViewLiteHost {
public:
    // Answers through the view's real LoadImageForHtml, and records the URL, the data type and
    // that answer in call order.
    uint32_t OnLoadData(LoadDataNotification* record) override {
        const uint32_t answer = LoadImageForHtml(record);
        requests.push_back({record->url, record->dataType, answer});
        return answer;
    }
    struct Request {
        std::wstring url;
        uint32_t dataType;
        uint32_t answer;
    };
    std::vector<Request> requests;
};

// Opaque red in ARGB, which reads as 0xFF0000 from a 24-bit pixel.
const uint32_t kRed = 0xFFFF0000;

class AdvViewTest : public testing::Test {
protected:
    // Each test gets an empty stat folder, a 480 by 640 screen at 96 dpi, and the view as a child
    // of the 480 by 600 parent.
    void SetUp() override {
        folder.scratch.MakeFolder(L"stat");
        BannerScreen().SetSize(480, 640);
        BannerScreen().Dpi().Set(96, 96);
        view.Create(L"advview", parent.window, GetModuleHandleW(nullptr), 314, WS_CHILD | WS_VISIBLE);
    }
    void TearDown() override {
        // Restores the zero screen size and dpi, so these settings do not reach other tests.
        BannerScreen().SetSize(0, 0);
        BannerScreen().Dpi().Set(0, 0);
    }
    // A picture in the banner picture cache under the name for that URL.
    void CachePicture(const std::wstring& url, uint32_t width, uint32_t height, uint32_t argb) {
        // Written as a PNG under the name that BannerPicturePath derives from the URL in the stat
        // folder, where the view's host looks.
        ASSERT_TRUE(WritePicture(BannerPicturePath(url, L"\\stat\\"), SolidPixels(width, height, argb),
                                 PictureFormat::Png));
    }
    // 0 by 0 when the view holds no bitmap.
    SIZE HeldSize() { return view.GetBitmap() != nullptr ? BitmapSize(view.GetBitmap()) : SIZE{0, 0}; }

    ProgramFolder folder;
    ParentWindow parent{480, 600};
    // Members are destroyed in reverse order, so the view goes before its parent window.
    CAdvView view;
};

TEST_F(AdvViewTest, PicturesComeFromTheStatFolderAndNothingElseIsLoaded) {
    CachePicture(L"http://ads.example/red.png", 30, 20, kRed);
    TempFolder sheets;
    const std::wstring sheet = sheets.File(L"green.css");
    ASSERT_TRUE(WriteBytes(sheet, "body { background: #00FF00 }"));
    RecordingHost host;
    const std::wstring page = L"<html><head><link rel=\"stylesheet\" href=\"" + sheet +
                              L"\"></head><body style=\"margin:0\"><img src=\"http://ads.example/red.png\">"
                              L"<img src=\"http://ads.example/absent.png\" width=\"10\" height=\"10\"></body></html>";
    const std::string bytes(page.begin(), page.end());
    ASSERT_EQ(HTMLiteLoadHtmlFromMemory(host.instance, L"", reinterpret_cast<const uint8_t*>(bytes.data()),
                                        static_cast<uint32_t>(bytes.size())),
              0);
    // Three loads in document order: the style sheet, the cached picture and the missing one.
    ASSERT_EQ(host.requests.size(), 3u);
    EXPECT_EQ(host.requests[0].url, sheet);
    EXPECT_EQ(host.requests[0].dataType, uint32_t(HTMLITE_DATA_STYLE));
    // The sheet is refused with 0, so it never applies.
    EXPECT_EQ(host.requests[0].answer, 0u);
    EXPECT_EQ(host.requests[1].url, L"http://ads.example/red.png");
    EXPECT_EQ(host.requests[1].answer, 1u);
    EXPECT_EQ(host.requests[2].url, L"http://ads.example/absent.png");
    EXPECT_EQ(host.requests[2].answer, 1u);  // answered without data

    // Lays the page out at width 100, then renders it into a 100 by 20 top-down bitmap.
    HTMLiteMeasure(host.instance, 100, 60);
    void* bits = nullptr;
    const HBITMAP dib = CreateTopDownDib(100, 20, &bits);
    ASSERT_EQ(HTMLiteRenderOnBitmap(host.instance, dib, 0, 0, 100, 20), 0);
    EXPECT_EQ(BitmapPixel(dib, 5, 5), 0xFF0000u);
    // (29, 19) is the far corner of the 30 by 20 red picture, so the picture is drawn at full size
    // from the top left.
    EXPECT_EQ(BitmapPixel(dib, 29, 19), 0xFF0000u);
    EXPECT_EQ(BitmapPixel(dib, 80, 2), 0xFFFFFFu);  // the sheet never applied
    DeleteObject(dib);
}

// The banner text reaches the kit in code page 1251 as it is: an apostrophe
// escaped as "&quote;" would change the url('...') text, under whose digest
// (quotes included) the media cached the picture, and it would be lost.
TEST_F(AdvViewTest, RenderedBannersShowTheirPicturesAndCyrillicText) {
    // The cache name includes the apostrophes.
    CachePicture(L"'http://ads.example/b.png'", 8, 8, kRed);
    ASSERT_EQ(view.RenderHtml(L"<div style=\"background:url('http://ads.example/b.png'); height:16px\"></div>"
                              L"<p style=\"margin:0\">\x0416\x0443\x043A</p>",
                              1),
              1);
    const HBITMAP bitmap = view.GetBitmap();
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION section{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof(section), &section), int(sizeof(section)));
    // The view keeps a 24-bit DIB.
    EXPECT_EQ(section.dsBm.bmBitsPixel, 24);
    EXPECT_GT(section.dsBmih.biHeight, 0);  // bottom-up rows
    EXPECT_EQ(BitmapPixel(bitmap, 3, 3), 0xFF0000u);
    // x = 200 is far past the 8-pixel picture, so the background was tiled.
    EXPECT_EQ(BitmapPixel(bitmap, 200, 12), 0xFF0000u);  // tiled across
    size_t dark = 0;
    // Below the 16 px background strip, the first 40 columns must hold more than ten pixels whose
    // blue byte is under 0x80.
    for (int y = 16; y < BitmapSize(bitmap).cy; ++y) {
        for (int x = 0; x < 40; ++x) dark += (BitmapPixel(bitmap, x, y) & 0xFF) < 0x80;
    }
    EXPECT_GT(dark, 10u);  // glyphs, not question marks on nothing
}

// Each CSS form of a quoted picture finds the file its prefetch cached: the
// quoted text for "background:url('", the address inside the quotes for
// "background-image:url('" (the sample list banner 204 showed only its link).
TEST_F(AdvViewTest, QuotedStyleSheetPicturesShowWhicheverNameTheirPrefetchCachedThemUnder) {
    CachePicture(L"'http://ads.example/b.png'", 8, 8, kRed);
    CachePicture(L"http://ads.example/c.png", 8, 8, kRed);
    const wchar_t* pages[] = {
        L"<div style=\"background:url('http://ads.example/b.png'); height:16px\"></div>",
        L"<div style=\"background-image:url('http://ads.example/c.png'); height:16px\"></div>",
        L"<div style='background-image:url(\"http://ads.example/c.png\"); height:16px'></div>",
    };
    for (const wchar_t* page : pages) {
        SCOPED_TRACE(testing::Message() << page);
        ASSERT_EQ(view.RenderHtml(page, 1), 1);
        ASSERT_NE(view.GetBitmap(), nullptr);
        EXPECT_EQ(BitmapPixel(view.GetBitmap(), 3, 3), 0xFF0000u);
    }
}

// Width is the screen's shorter side for portrait and its longer side for landscape. Height
// follows the formula with the dpi that the case comments name. The + 48 is half of 96, so the
// division rounds to nearest: at 192 dpi, (60 x 192 + 48) / 96 = 11568 / 96 = 120.
TEST_F(AdvViewTest, TheLayoutWidthAndTheBannerHeightFollowTheOrientationAsked) {
    // A box as high as the first layout's view: (60 x dpi + 48) / 96.
    const std::wstring fragment = L"<div style=\"height:100%; background:#0000FF\"></div>";
    const struct {
        int32_t screenWidth, screenHeight, dpiX, dpiY, portrait;
        LONG width, height;
    } cases[] = {
        {640, 480, 96, 192, 1, 480, 60},    // portrait on landscape: shorter side, LOGPIXELSX
        {640, 480, 96, 192, 0, 640, 120},   // landscape on landscape: longer side, LOGPIXELSY
        {480, 640, 131, 192, 1, 480, 120},  // portrait on portrait: LOGPIXELSY
        {480, 640, 131, 192, 0, 640, 82},   // landscape on portrait: (60 x 131 + 48) / 96
    };
    for (const auto& c : cases) {
        BannerScreen().SetSize(c.screenWidth, c.screenHeight);
        BannerScreen().Dpi().Set(c.dpiX, c.dpiY);
        ASSERT_EQ(view.RenderHtml(fragment, c.portrait), 1);
        EXPECT_EQ(HeldSize().cx, c.width) << c.screenWidth << "x" << c.screenHeight << " " << c.portrait;
        EXPECT_EQ(HeldSize().cy, c.height) << c.screenWidth << "x" << c.screenHeight << " " << c.portrait;
        EXPECT_EQ(view.GetWidth(), c.width);
        EXPECT_EQ(view.GetHeight(), c.height);
        RECT window{};
        GetWindowRect(view.GetHwnd(), &window);
        // The view's window is resized to the banner height.
        EXPECT_EQ(window.bottom - window.top, c.height);
    }
}

TEST_F(AdvViewTest, NothingToDrawKeepsTheBitmapHeld) {
    ASSERT_EQ(view.RenderHtml(L"<div style=\"height:10px\"></div>", 1), 1);
    const HBITMAP held = view.GetBitmap();
    // Empty text, an empty element and a hidden element all have nothing to draw.
    for (const wchar_t* empty : {L"", L"<div></div>", L"<p style=\"display:none\">x</p>"}) {
        EXPECT_EQ(view.RenderHtml(empty, 1), 0) << empty;
        EXPECT_EQ(view.GetBitmap(), held);
    }
    // The held bitmap is still a live GDI object.
    EXPECT_EQ(GetObjectType(held), DWORD(OBJ_BITMAP));
}

TEST_F(AdvViewTest, LinksAreFoundOnTheElementAndItsFiveNearestAncestorsOnly) {
    // The tap at (2, 3) lands on the innermost element. Case four puts the anchor six levels above
    // the span (em, s, u, i, b, a), one more than the search climbs, while case three has it five
    // levels up.
    const struct {
        const wchar_t* fragment;
        int32_t found;
        const wchar_t* link;
    } cases[] = {
        {L"<a href=\"tel:+74951234567\"><span>call</span></a>", 1, L"tel:+74951234567"},
        {L"<a href=\"self\">the element itself</a>", 1, L"self"},
        {L"<a href=\"fifth\"><b><i><u><s><span>deep</span></s></u></i></b></a>", 1, L"fifth"},
        {L"<a href=\"sixth\"><b><i><u><s><em><span>deeper</span></em></s></u></i></b></a>", 0, L""},
        {L"<a href=\"picture\"><img width=\"40\" height=\"20\"></a>", 1, L"picture"},  // no text
        {L"<img width=\"40\" height=\"20\">", 0, L""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(view.RenderHtml(c.fragment, 1), 1) << c.fragment;
        // Starts non-empty, so the test sees HitTestLink clear it when nothing is found.
        std::wstring link = L"stale";
        EXPECT_EQ(view.HitTestLink(2, 3, link), c.found) << c.fragment;
        EXPECT_EQ(link, c.link) << c.fragment;
    }
    std::wstring link = L"stale";
    // A point below the rendered banner finds nothing and empties the link.
    EXPECT_EQ(view.HitTestLink(5, 500, link), 0);  // below the banner
    EXPECT_EQ(link, L"");
}

TEST_F(AdvViewTest, SlidingStepsByTwoScaledPixelsBetweenTheLimits) {
    for (int32_t dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        BannerScreen().Dpi().Set(dpi, dpi);
        // The step is 2 at 96 dpi and 4 at 192 dpi.
        const int32_t step = dpi / 48;
        // For example, 600 - 2 - 25 = 573 at 96 dpi.
        const int32_t limit = 600 - step - 25;  // client bottom, step, bottom bar
        ASSERT_EQ(view.RenderHtml(L"<div style=\"height:40px\"></div>", 1), 1);
        SetWindowPos(view.GetHwnd(), nullptr, 0, limit, 480, 40, SWP_NOZORDER);
        auto top = [&] {
            RECT window{};
            GetWindowRect(view.GetHwnd(), &window);
            POINT point = {window.left, window.top};
            ScreenToClient(parent.window, &point);
            return point.y;
        };

        // With sliding off, a step reports 0 and the window stays where it is.
        view.SetSlidingOff(1);
        EXPECT_EQ(view.SlideStep(1), 0);
        EXPECT_EQ(top(), limit);
        view.SetSlidingOff(0);

        int up = 0;
        // Each step raises the window by one step and adds that many rows to the visible height.
        // At 96 dpi, 20 steps of 2 reveal all 40 rows; at 192 dpi, 10 steps of 4 do.
        while (view.SlideStep(1) != 0 && up < 100) {
            ++up;
            EXPECT_EQ(top(), limit - up * step);
            EXPECT_EQ(view.GetVisibleHeight(), up * step);
        }
        EXPECT_EQ(up, 40 / step);  // stops when fewer than a step's rows are left below the line
        int down = 0;
        // Sliding back lowers the window one step at a time until it rests at the limit again with
        // nothing visible.
        while (view.SlideStep(0) != 0 && down < 100) {
            ++down;
            EXPECT_EQ(top(), limit - 40 + down * step);
        }
        EXPECT_EQ(down, 40 / step);  // the next step would pass the line
        EXPECT_EQ(top(), limit);
        EXPECT_EQ(view.GetVisibleHeight(), 0);
    }
}

TEST_F(AdvViewTest, PaintShowsTheVisibleRowsFromTheTop) {
    ASSERT_EQ(view.RenderHtml(L"<div style=\"height:10px; background:#FF0000\"></div>"
                              L"<div style=\"height:30px; background:#00FF00\"></div>",
                              1),
              1);
    // At 96 dpi the step is 2, so the limit is 573.
    const int32_t limit = 600 - 2 - 25;
    SetWindowPos(view.GetHwnd(), nullptr, 0, limit, 480, 40, SWP_NOZORDER);
    view.SetSlidingOff(0);
    // Six steps of 2 leave 12 rows visible.
    for (int i = 0; i < 6; ++i) ASSERT_EQ(view.SlideStep(1), 1);
    ASSERT_EQ(view.GetVisibleHeight(), 12);
    void* bits = nullptr;
    const HBITMAP target = CreateTopDownDib(480, 40, &bits);
    // A white fill makes untouched rows easy to spot.
    std::fill_n(static_cast<uint32_t*>(bits), 480 * 40, 0x00FFFFFFu);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, target);
    // Paint copies only the visible height of rendered rows, from the top of the bitmap: 10 red
    // rows, then 2 green ones.
    EXPECT_EQ(view.OnPaint(dc, nullptr), 1);
    SelectObject(dc, previous);
    DeleteDC(dc);
    EXPECT_EQ(BitmapPixel(target, 10, 0), 0xFF0000u);
    EXPECT_EQ(BitmapPixel(target, 10, 9), 0xFF0000u);
    EXPECT_EQ(BitmapPixel(target, 10, 11), 0x00FF00u);
    EXPECT_EQ(BitmapPixel(target, 10, 12), 0xFFFFFFu);  // not shown yet
    DeleteObject(target);
}

TEST_F(AdvViewTest, ATapIsUserActivityAndAnArticleBannerClick) {
    // The recorder is installed as the manager that the view reports taps to, and it is destroyed
    // at the end.
    auto* manager = new TapRecorder();
    InstallAdvMgr(manager);
    // The query gives the page number that is reported with the tap.
    view.SetShownPageQuery([] { return 3007; });
    EXPECT_EQ(view.OnLButtonUp(12, 34), 1);
    // Counted at once with no message pump, so the activity notice has reached the parent by the
    // time OnLButtonUp returns.
    EXPECT_EQ(parent.activity, 1);
    ASSERT_EQ(manager->taps.size(), 1u);
    EXPECT_EQ(manager->taps[0].statPage, 3007);
    // In this test, a tap on the view is reported with source 2.
    EXPECT_EQ(manager->taps[0].source, 2);
    EXPECT_EQ(manager->taps[0].x, 12);
    EXPECT_EQ(manager->taps[0].y, 34);
    DestroyAdvMgr();
}

// Each bitmap has one owner: the view deletes what it rendered, never what
// it was lent, and hands out copies.
TEST_F(AdvViewTest, ALentBitmapIsLetGoWhenItsOwnerReleasesIt) {
    void* bits = nullptr;
    const HBITMAP lent = CreateTopDownDib(50, 20, &bits);
    view.SetBitmap(lent);
    // Letting go of a lent bitmap leaves the view without one. The bitmap stays alive for its
    // owner to delete.
    view.DropLentBitmap();
    EXPECT_EQ(view.GetBitmap(), nullptr);
    EXPECT_EQ(GetObjectType(lent), DWORD(OBJ_BITMAP));
    DeleteObject(lent);

    ASSERT_EQ(view.RenderHtml(L"<div style=\"height:8px\"></div>", 1), 1);
    const HBITMAP rendered = view.GetBitmap();
    // A rendered bitmap is not lent, so DropLentBitmap keeps it.
    view.DropLentBitmap();
    EXPECT_EQ(view.GetBitmap(), rendered);
    EXPECT_EQ(GetObjectType(rendered), DWORD(OBJ_BITMAP));
}

TEST_F(AdvViewTest, TheViewDeletesOnlyWhatItRendered) {
    // The GDI object count before the test, checked at the end to show that nothing is left over.
    const DWORD objectsBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    HBITMAP rendered[3] = {};
    for (HBITMAP& bitmap : rendered) {
        ASSERT_EQ(view.RenderHtml(L"<div style=\"height:8px\"></div>", 1), 1);
        bitmap = view.GetBitmap();
    }
    // GetObjectType returns 0 for a handle that no longer names an object.
    EXPECT_EQ(GetObjectType(rendered[0]), 0u);  // replaced by the next rendering
    EXPECT_EQ(GetObjectType(rendered[1]), 0u);

    // CopyBitmap hands out a new bitmap with the banner's 480-pixel width, which the caller must
    // delete.
    const HBITMAP copy = view.CopyBitmap();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, rendered[2]);
    EXPECT_EQ(BitmapSize(copy).cx, 480);

    void* bits = nullptr;
    const HBITMAP lent = CreateTopDownDib(50, 20, &bits);
    view.SetBitmap(lent);  // the rendered one goes
    EXPECT_EQ(GetObjectType(rendered[2]), 0u);
    // The view takes its width and height from the lent bitmap and starts hidden again.
    EXPECT_EQ(view.GetWidth(), 50);
    EXPECT_EQ(view.GetHeight(), 20);
    EXPECT_EQ(view.GetVisibleHeight(), 0);
    ASSERT_EQ(view.RenderHtml(L"<div style=\"height:8px\"></div>", 1), 1);
    EXPECT_EQ(GetObjectType(lent), DWORD(OBJ_BITMAP));  // dropped, not deleted
    view.SetBitmap(lent);
    // DeleteBitmap clears a lent bitmap from the view without deleting it.
    view.DeleteBitmap();
    EXPECT_EQ(GetObjectType(lent), DWORD(OBJ_BITMAP));
    EXPECT_EQ(view.GetBitmap(), nullptr);

    HBITMAP last = nullptr;
    {
        // A second view that never gets a window still renders.
        CAdvView other;
        ASSERT_EQ(other.RenderHtml(L"<div style=\"height:8px\"></div>", 1), 1);
        last = other.GetBitmap();
    }
    EXPECT_EQ(GetObjectType(last), 0u);  // destroyed with its view
    DeleteObject(lent);
    DeleteObject(copy);
    // Everything the test made has been deleted, so the count is no higher than at the start.
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), objectsBefore);
}

}  // namespace
