// htmlview.dll as the program drives it: the window class from ordinal 1,
// DTM_ messages, picture requests and their answers, link taps, scrolling.
#include "platform/htmlview/htmlview.h"

#include "DeviceSettingsFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// A copy of one WM_NOTIFY the parent received, kept so a test can check it after the
// notification's own memory is gone.
struct Notice {
    UINT code;
    HWND from;
    std::wstring target;
    uint32_t cookie;
};

// The viewer's parent: records every notification and lets a test answer it.
class ViewerParent {
public:
    // Every notification, in the order it arrived. Tests filter it with Of and clear it between
    // the phases of a test.
    std::vector<Notice> notices;
    // Runs after the notice is recorded and inside the SendMessage that carried it. A test can
    // therefore answer, clear or destroy the viewer while the viewer is still inside its request.
    std::function<void(const HtmlViewNotify&)> onNotify;

    // The result of RegisterClassW is not checked, so a class already registered by an earlier
    // fixture is reused. Passing this as the create parameter is what lets Proc find the object.
    ViewerParent() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HtmlViewTestParent";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 600, 800, nullptr, nullptr,
                                 wc.hInstance, this);
    }
    ~ViewerParent() { DestroyWindow(window); }
    HWND window;

private:
    // GWLP_USERDATA stays 0 until WM_NCCREATE stores the pointer, so self is null for any message
    // before it and those messages go straight to DefWindowProcW. Every WM_NOTIFY is answered with
    // 1.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        }
        auto* self = reinterpret_cast<ViewerParent*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (message == WM_NOTIFY && self) {
            const auto* notify = reinterpret_cast<const HtmlViewNotify*>(lParam);
            self->notices.push_back({notify->hdr.code, notify->hdr.hwndFrom, notify->target, notify->cookie});
            if (self->onNotify) self->onNotify(*notify);
            return 1;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

// The caller owns the returned bitmap. The old object is selected back before the DC is deleted,
// so the bitmap is selected into no DC and can be handed to the viewer or deleted.
HBITMAP SolidBitmap(int width, int height, COLORREF color) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// GetObjectType gives 0 for a handle that has been deleted, so this tells whether the viewer or
// the test has freed a bitmap.
bool Alive(HBITMAP bitmap) { return GetObjectType(bitmap) == OBJ_BITMAP; }

class HtmlViewTest : public testing::Test {
protected:
    void SetUp() override { Create(96); }
    void TearDown() override {
        if (frame_) DestroyWindow(frame_);
    }

    // Destroys any earlier viewer first, so a test can call this again for another dpi. settings
    // stays in scope while init runs and the window is made. A failed ASSERT returns only from
    // this helper, not from the test.
    void Create(int dpi) {
        if (frame_) DestroyWindow(frame_);
        DeviceSettingsFile settings(L"dpi = " + std::to_wstring(dpi));
        // The window class comes from the export with ordinal 1, registered against the
        // executable's instance.
        HMODULE library = LoadLibraryW(L"htmlview.dll");
        ASSERT_NE(library, nullptr);
        auto init = reinterpret_cast<InitHtmlControlProc>(
            reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(1))));
        ASSERT_NE(init, nullptr);
        ASSERT_TRUE(init(GetModuleHandleW(nullptr)));
        frame_ = CreateWindowExW(0, HTMLVIEW_CLASS, L"htmlview1", WS_CHILD | WS_VISIBLE | 0x2000384, 0, 0, 480,
                                 640, parent_.window, reinterpret_cast<HMENU>(316), GetModuleHandleW(nullptr),
                                 nullptr);
        ASSERT_NE(frame_, nullptr);
        // The frame's first child is the display window, which gets input, focus and the scroll
        // bar.
        display_ = GetWindow(frame_, GW_CHILD);
        ASSERT_NE(display_, nullptr);
    }

    // Clear, text, end of source is the full load sequence. target lets a test load through the
    // display window instead of the frame.
    void Load(const std::wstring& html, HWND target = nullptr) {
        HWND to = target ? target : frame_;
        SendMessageW(to, DTM_CLEAR, 0, 0);
        SendMessageW(to, DTM_ADDTEXTW, 0, reinterpret_cast<LPARAM>(html.c_str()));
        SendMessageW(to, DTM_ENDOFSOURCE, 0, 0);
    }
    int Height() { return static_cast<int>(SendMessageW(frame_, DTM_LAYOUTHEIGHT, 0, 0)); }
    // HtmlViewImage takes height before width. own 1 hands the bitmap to the viewer. The result is
    // 1 for a cookie the viewer knows and 0 for a stale one.
    LRESULT Answer(HWND to, uint32_t cookie, HBITMAP bitmap, int width, int height, int own) {
        HtmlViewImage image = {cookie, height, width, bitmap, own};
        return SendMessageW(to, DTM_SETIMAGE, 0, reinterpret_cast<LPARAM>(&image));
    }
    // The distance from the down point to the up point decides whether the viewer takes this as a
    // tap or a drag.
    void Tap(int x, int y, int upX, int upY) {
        SendMessageW(display_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(display_, WM_LBUTTONUP, 0, MAKELPARAM(upX, upY));
    }
    // The host's way to scroll: set the position, then report it.
    void ScrollTo(int position) {
        // WM_VSCROLL carries no position in wParam here, so the viewer must read the new position
        // back from the scroll bar that SetScrollInfo set.
        SCROLLINFO info = {};
        info.cbSize = sizeof(info);
        info.fMask = SIF_POS;
        info.nPos = position;
        SetScrollInfo(display_, SB_VERT, &info, TRUE);
        SendMessageW(display_, WM_VSCROLL, SB_THUMBPOSITION, 0);
    }
    // Notices with the given code, in the order they arrived.
    std::vector<Notice> Of(UINT code) const {
        std::vector<Notice> out;
        for (const auto& n : parent_.notices) {
            if (n.code == code) out.push_back(n);
        }
        return out;
    }

    ViewerParent parent_;
    HWND frame_ = nullptr;
    HWND display_ = nullptr;
};

// Three pictures from three kinds of source: an img with an entity, a CSS background url and a
// sized img. The test expects the entity decoded but the url's quotes kept.
const wchar_t kPictures[] =
    L"<body style=\"margin:0\"><style>div.b{background-image:url('advhtml:x.png')}</style>"
    L"<img src=\"img:a&amp;b\"><div class=\"b\">t</div><img src=\"pgl\" width=\"20\" height=\"10\">";

// The second load goes through the display window. Six distinct cookies over two loads show that a
// clear does not bring old cookies back.
TEST_F(HtmlViewTest, PicturesAreAskedInOrderWithCookiesNeverReused) {
    Load(kPictures);
    std::vector<Notice> first = Of(NM_INLINE_IMAGE);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].target, L"img:a&b");
    EXPECT_EQ(first[1].target, L"'advhtml:x.png'");
    EXPECT_EQ(first[2].target, L"pgl");
    for (const auto& n : first) EXPECT_EQ(n.from, frame_);
    // Cleared so that Of returns only the second load's requests.
    parent_.notices.clear();
    Load(kPictures, display_);
    std::set<uint32_t> cookies;
    for (const auto& n : first) cookies.insert(n.cookie);
    for (const auto& n : Of(NM_INLINE_IMAGE)) cookies.insert(n.cookie);
    EXPECT_EQ(cookies.size(), 6u);
}

// A viewer emptied while it asks for a picture asks for none of the rest:
// they belong to a document that is gone.
TEST_F(HtmlViewTest, AClearDuringARequestEndsTheRequests) {
    // Clears the viewer from inside the first picture request, so the later pictures must not be
    // asked for.
    parent_.onNotify = [&](const HtmlViewNotify& n) {
        if (n.hdr.code == NM_INLINE_IMAGE) SendMessageW(n.hdr.hwndFrom, DTM_CLEAR, 0, 0);
    };
    Load(kPictures);
    EXPECT_EQ(Of(NM_INLINE_IMAGE).size(), 1u);
}

// A picture that an @media rule names only for a wider view is asked for
// once the viewer is made that wide (a rotation), with a cookie of its own.
TEST_F(HtmlViewTest, APictureNamedOnlyForAWiderViewIsAskedForWhenTheViewWidens) {
    // At 240 pixels wide, min-width:400px does not match, so only "a" is asked for. Widening to
    // 480 asks for wide.png. Narrowing and widening again must not ask a second time.
    MoveWindow(frame_, 0, 0, 240, 320, FALSE);
    Load(L"<style>@media (min-width:400px){div{background:url(wide.png)}}</style><img src=\"a\"><div>t</div>");
    ASSERT_EQ(Of(NM_INLINE_IMAGE).size(), 1u);
    MoveWindow(frame_, 0, 0, 480, 320, FALSE);
    const std::vector<Notice> asked = Of(NM_INLINE_IMAGE);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].target, L"wide.png");
    EXPECT_NE(asked[1].cookie, asked[0].cookie);
    MoveWindow(frame_, 0, 0, 240, 320, FALSE);
    MoveWindow(frame_, 0, 0, 480, 320, FALSE);
    EXPECT_EQ(Of(NM_INLINE_IMAGE).size(), 2u);  // asked once
}

TEST_F(HtmlViewTest, RecordSizesAreScaledToTheScreen) {
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        Create(dpi);
        // The answer is 75 rows high. At 96 dpi the layout is 75, and at 192 dpi it is 75*192/96 =
        // 150.
        parent_.onNotify = [&](const HtmlViewNotify& n) {
            // Answered inside the request, on the notifying window.
            Answer(n.hdr.hwndFrom, n.cookie, SolidBitmap(100, 75, RGB(0, 0, 255)), 100, 75, 1);
        };
        Load(L"<body style=\"margin:0\"><img src=\"a\">");
        EXPECT_EQ(Height(), 75 * dpi / 96);
        // Without a handler the second picture stays unanswered, so its height comes from
        // height="30": 30 at 96 dpi, 60 at 192.
        parent_.onNotify = nullptr;
        Load(L"<body style=\"margin:0\"><img src=\"a\" width=\"40\" height=\"30\">");
        EXPECT_EQ(Height(), 30 * dpi / 96);  // unanswered: the attributes' size
    }
}

TEST_F(HtmlViewTest, LateAndSecondAnswersReplaceAndOwnershipHolds) {
    Load(L"<body style=\"margin:0\"><img src=\"late\"><br><img src=\"kept\">");
    std::vector<Notice> asked = Of(NM_INLINE_IMAGE);
    ASSERT_EQ(asked.size(), 2u);
    const int before = Height();
    HBITMAP first = SolidBitmap(10, 10, RGB(255, 0, 0));
    // Answered through the display window, not the frame that asked. The height grows by exactly
    // the answered 100.
    EXPECT_EQ(Answer(display_, asked[0].cookie, first, 10, 100, 1), 1);
    EXPECT_EQ(Height(), before + 100);
    HBITMAP second = SolidBitmap(10, 10, RGB(0, 255, 0));
    Answer(frame_, asked[0].cookie, second, 10, 200, 1);  // "adv:" answers twice
    // before + 200 rather than + 300: the second answer replaces the first instead of adding to
    // it.
    EXPECT_EQ(Height(), before + 200);
    EXPECT_FALSE(Alive(first));  // own 1: deleted when replaced
    EXPECT_TRUE(Alive(second));
    HBITMAP shared = SolidBitmap(10, 10, RGB(0, 0, 255));
    Answer(frame_, asked[1].cookie, shared, 10, 10, 0);
    HBITMAP stale = SolidBitmap(5, 5, 0);
    // 0xFFFFFF was never handed out as a cookie, so the answer is refused with 0.
    EXPECT_EQ(Answer(frame_, 0xFFFFFF, stale, 5, 5, 1), 0);
    EXPECT_FALSE(Alive(stale));  // own 1 with a stale cookie: deleted at once
    HBITMAP staleShared = SolidBitmap(5, 5, 0);
    Answer(frame_, 0xFFFFFF, staleShared, 5, 5, 0);
    EXPECT_TRUE(Alive(staleShared));
    // A clear frees the owned bitmaps, leaves bitmaps with own 0 alone, empties the layout and
    // makes every cookie already handed out stale.
    SendMessageW(frame_, DTM_CLEAR, 0, 0);
    EXPECT_FALSE(Alive(second));  // cleared
    EXPECT_TRUE(Alive(shared));   // own 0: never the viewer's
    EXPECT_EQ(Height(), 0);
    Answer(frame_, asked[0].cookie, staleShared, 5, 5, 0);  // the old document's cookie is stale now
    EXPECT_TRUE(Alive(staleShared));

    Load(L"<img src=\"x\">");
    HBITMAP owned = SolidBitmap(5, 5, 0);
    Answer(frame_, Of(NM_INLINE_IMAGE).back().cookie, owned, 5, 5, 1);
    // Destroying the viewer frees its owned bitmap. frame_ is nulled so TearDown does not destroy
    // it again.
    DestroyWindow(frame_);
    frame_ = nullptr;
    EXPECT_FALSE(Alive(owned));  // destroyed with the viewer
    // Bitmaps answered with own 0 are still the test's to delete.
    DeleteObject(shared);
    DeleteObject(staleShared);
}

TEST_F(HtmlViewTest, TapsOnLinksReportTheirTargetsAfterScrolling) {
    Load(L"<body style=\"margin:0\"><div style=\"height:1000px\">plain text</div>"
         L"<a href=\"doc://1002\">next article</a><br>"
         L"<a href=\"gal:5\"><img src=\"img:x\" width=\"100\" height=\"50\"></a><br>"
         L"<a href=\"the:11|&quot;Q&quot; &amp; A\">theme</a><div style=\"height:1000px\"></div>");
    // Subtracting the two 1000px divs and the 50px image leaves two text lines. Halving gives one
    // line's height: a layout height of 2086 gives (2086-2050)/2 = 18.
    int line = static_cast<int>(SendMessageW(frame_, DTM_LAYOUTHEIGHT, 0, 0)) - 2000 - 50;
    ASSERT_GT(line, 0);
    line /= 2;
    // At position 900, document y 1000, where the first link starts, shows at client y 100. The
    // image lies one line lower and the third link 50 pixels below that.
    ScrollTo(900);
    // Moves 1 and 3 pixels, which must still count as a tap.
    Tap(5, 100 + line / 2, 6, 100 + line / 2 + 3);  // within the slop
    Tap(20, 100 + line + 25, 20, 100 + line + 25);
    Tap(5, 100 + line + 50 + line / 2, 5, 100 + line + 50 + line / 2);
    // Client y 50 is document y 950, inside the plain div, so it reports nothing.
    Tap(5, 50, 5, 50);                               // plain text
    // A 20 pixel move is a drag, so it reports nothing.
    Tap(5, 100 + line / 2, 5, 100 + line / 2 + 20);  // a drag
    std::vector<Notice> hits = Of(NM_HOTSPOT);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].target, L"doc://1002");
    EXPECT_EQ(hits[1].target, L"gal:5");
    // Entities in the href reach the parent decoded.
    EXPECT_EQ(hits[2].target, L"the:11|\"Q\" & A");
    EXPECT_EQ(hits[0].from, frame_);
}

TEST_F(HtmlViewTest, ADocumentReplacedOrDestroyedInsideTheTapIsLeftAlone) {
    Load(L"<body style=\"margin:0\"><a href=\"doc://1\">one</a>");
    parent_.onNotify = [&](const HtmlViewNotify& n) {
        // Replaces the document inside the hotspot notification. Height 77 afterwards shows that
        // the new document stood.
        if (n.hdr.code == NM_HOTSPOT) Load(L"<body style=\"margin:0\"><div style=\"height:77px\"></div>");
    };
    Tap(3, 3, 3, 3);
    EXPECT_EQ(Height(), 77);
    Load(L"<body style=\"margin:0\"><a href=\"doc://1\">one</a><img src=\"a\"><img src=\"b\">");
    parent_.onNotify = [&](const HtmlViewNotify& n) {
        // Destroys the viewer inside whichever notification comes first. frame_ is nulled here so
        // that Create and TearDown skip it.
        DestroyWindow(n.hdr.hwndFrom);
        frame_ = nullptr;
    };
    Tap(3, 3, 3, 3);
    EXPECT_EQ(frame_, nullptr);
    Create(96);
    parent_.notices.clear();
    // The handler is still set, so the new viewer is destroyed inside its first picture request
    // and must not ask for the second picture.
    Load(L"<img src=\"a\"><img src=\"b\">");  // destroyed inside the first picture request
    EXPECT_EQ(Of(NM_INLINE_IMAGE).size(), 1u);
}

// A page focuses the viewer by its frame; the keys must still reach the
// display window, where the program listens for them.
TEST_F(HtmlViewTest, FocusGivenToTheFrameGoesToTheDisplay) {
    SetFocus(parent_.window);
    ASSERT_EQ(GetFocus(), parent_.window);
    // Focus set on the frame has to end on the display window.
    SetFocus(frame_);
    EXPECT_EQ(GetFocus(), display_);
}

TEST_F(HtmlViewTest, ScrollBarKeysAndPainting) {
    Load(L"<body style=\"margin:0;background-color:#ffffff\"><div style=\"height:2000px\"></div>"
         L"<img src=\"p\" width=\"50\" height=\"50\">");
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(display_, SB_VERT, &info);
    RECT client;
    GetClientRect(display_, &client);
    // nMax + 1 is the content height, 2000 plus the 50px image. nPage is the client height.
    EXPECT_EQ(info.nMax + 1, 2050);
    EXPECT_EQ(static_cast<int>(info.nPage), client.bottom);
    // DLGC_WANTALLKEYS keeps a dialog from taking the arrow and End keys away from the viewer.
    EXPECT_NE(SendMessageW(display_, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);

    // Keys scroll through WM_VSCROLL sent to the display window itself.
    static int vscrolls = 0;
    // Static because the unary + turns the lambda into a plain window procedure, which cannot
    // capture. kept holds the previous procedure the lambda chains to.
    static WNDPROC kept = nullptr;
    kept = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        display_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_VSCROLL) ++vscrolls;
            return CallWindowProcW(kept, w, m, wp, lp);
        })));
    // End has to scroll by sending the display window exactly one WM_VSCROLL, which leaves the
    // position at the last page, 2050 minus the client height.
    SendMessageW(display_, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(vscrolls, 1);
    info.fMask = SIF_POS;
    GetScrollInfo(display_, SB_VERT, &info);
    EXPECT_EQ(info.nPos, 2050 - client.bottom);
    // Puts the original procedure back before the lambda's statics could be used again.
    SetWindowLongPtrW(display_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(kept));

    HBITMAP picture = SolidBitmap(50, 50, RGB(0, 0, 255));
    // Answered with own 0, so the test deletes picture itself.
    Answer(display_, Of(NM_INLINE_IMAGE).back().cookie, picture, 50, 50, 0);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, canvas);
    // Painted into a memory canvas. At the last scroll position the 50x50 picture sits in the
    // bottom 50 rows, where (25, bottom-25) falls. (100, 10) is the white body.
    SendMessageW(display_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    EXPECT_EQ(GetPixel(dc, 25, client.bottom - 25), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 100, 10), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    DeleteObject(picture);
}

}  // namespace

namespace {

TEST_F(HtmlViewTest, OneSourceIsAskedForOnceAndItsAnswerShowsEverywhere) {
    std::wstring page = L"<body style=\"margin:0\">";
    // 300 copies of one source in one page.
    for (int i = 0; i < 300; ++i) page += L"<img src=\"same\"><br>";
    Load(page);
    const std::vector<Notice> asked = Of(NM_INLINE_IMAGE);
    ASSERT_EQ(asked.size(), 1u);
    HBITMAP picture = SolidBitmap(10, 10, RGB(0, 0, 255));
    EXPECT_EQ(Answer(display_, asked[0].cookie, picture, 10, 10, 1), 1);
    // A single answer fills all 300 places, each the answer's 10 pixels high.
    EXPECT_EQ(Height(), 300 * 10);
}

}  // namespace
