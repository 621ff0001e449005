// Sample article 1001 as the reader sees it: imported from the sample
// service, built into its page and shown by the viewer host at 480 x 640 on
// a 192-dpi screen, its pictures answered as the main page answers them:
// the article pictures, fetched from the service into the picture cache as
// the image thread leaves them, read from the cache and decoded into half
// the viewer, the body's picture with its number drawn.
// The screen is saved as "article-1001.png" beside the test program.
#include "SampleTestSupport.h"

#include "DeviceSettingsFile.h"
#include "PictureFiles.h"
#include "core/PictureLoading.h"
#include "core/ReplyReading.h"
#include "platform/htmlview/htmlview.h"
#include "service/Application.h"
#include "service/PictureCache.h"
#include "service/SingleFileDownload.h"
#include "service/WebImageMgr.h"
#include "ui/ArticlePageBuilder.h"
#include "ui/HtmlViewHost.h"
#include "ui/Page.h"
#include "ui/ViewerPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int kDpi = 192;
constexpr int kWidth = 480;
constexpr int kHeight = 640;

// The viewer's parent: hands every notification to the test.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* handler = reinterpret_cast<std::function<void(const HtmlViewNotify&)>*>(
        GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NOTIFY && handler) {
        (*handler)(*reinterpret_cast<const HtmlViewNotify*>(lParam));
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Small drawings in place of the resource library's pager arrows and
// camera (it ships with the device build, not with the tests).
HBITMAP Drawing(int width, int height, const std::function<void(HDC)>& draw) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBRUSH brush = CreateSolidBrush(RGB(0x1a, 0x3d, 0x6d));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    draw(dc);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

HBITMAP Arrow(bool right) {
    return Drawing(24, 24, [right](HDC dc) {
        POINT points[3] = {{right ? 4 : 20, 2}, {right ? 20 : 4, 12}, {right ? 4 : 20, 22}};
        Polygon(dc, points, 3);
    });
}

HBITMAP Camera() {
    return Drawing(28, 20, [](HDC dc) {
        RoundRect(dc, 1, 4, 27, 19, 4, 4);
        Rectangle(dc, 9, 1, 19, 5);
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Ellipse(dc, 9, 7, 19, 17);
    });
}

// The page the viewer's host needs to be active; it does nothing itself.
class ArticleViewPage : public CPage {
public:
    ArticleViewPage() : CPage(nullptr, 3) {}
    void Create() override {}
    void Activate() override {}
    void Deactivate(int32_t) override {}
    void OnCommand(HWND, WPARAM, LPARAM) override {}
    LRESULT OnNotify(HWND, WPARAM, LPARAM) override { return 0; }
};

// Runs the frame's timers (the host's scroll to the top) for a while.
void PumpFor(HWND window, int milliseconds) {
    const DWORD end = GetTickCount() + milliseconds;
    MSG msg;
    while (GetTickCount() < end) {
        while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(2);
    }
}

SIZE SizeOf(HBITMAP bitmap) {
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    return {info.bmWidth, info.bmHeight};
}

class ArticlePageViewTest : public SampleTest {};

TEST_F(ArticlePageViewTest, SampleArticle1001IsShownWithItsPicturesPagerAndTheme) {
    ImportArticles(ImportAllLists());
    ArticleRecord article;
    ASSERT_EQ(1, manager.ReadArticle(1001, article));
    ArticlePageTexts texts;
    texts.stylesheet = ElementText(ParseCleanReplyBytes(service.Reply(L"Getcss")).ChildByName(L"Body"));
    texts.noText = L"Текст статьи не загружен";
    texts.links = L"Ссылки по теме:";
    ASSERT_FALSE(texts.stylesheet.empty());
    const std::wstring page = BuildArticleViewerPage(article, false, texts, ArticleBannerFragment(0));

    DeviceSettingsFile settings(L"dpi = 192");
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ArticlePageViewParent";
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 800, 800, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    ShowWindow(parent, SW_SHOWNOACTIVATE);
    // The content page's article viewer, as the program makes it.
    ArticleViewPage view;
    GetApplication()->activeView = &view;
    CHtmlViewHost host;
    host.Create(parent, 0, 903, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    ASSERT_NE(host.GetHwnd(), nullptr);
    host.SetRect({0, 0, kWidth, kHeight});
    host.Resize();
    const HWND frame = host.GetHwnd();
    const HWND display = host.GetDisplayWindow();

    // The body's picture, named as the service names it: its number, then its address.
    const std::wstring inlineUrl = L"http://" + service.Address() + L"/pictures/inline-1001.png";
    const std::wstring inlineName = L"img:(1)" + inlineUrl;
    struct Imaging {
        Imaging() { CWebImageMgr::InitImaging(); }
        ~Imaging() { CWebImageMgr::ReleaseImaging(); }
    } imaging;
    for (const std::wstring& url : {article.innerUrl, inlineUrl}) {
        std::wstring host;
        std::wstring target;
        ASSERT_TRUE(SplitPictureUrl(url, host, target));
        ASSERT_EQ(1, GetSingleFile(host, target, PictureCachePath(PictureKey(url)), 60000)) << url;
    }
    std::vector<std::wstring> asked;
    std::function<void(const HtmlViewNotify&)> answer = [&](const HtmlViewNotify& n) {
        if (n.hdr.code != NM_INLINE_IMAGE) return;
        const std::wstring target = n.target;
        asked.push_back(target);
        HBITMAP bitmap = nullptr;
        SIZE record = {};
        if (target == L"img:" + article.innerUrl || target == inlineName) {
            // Decoded from the cache into half the viewer (high resolution)
            // by the program's image manager; its pixels are the record's.
            const bool numbered = target == inlineName;
            bitmap = CWebImageMgr::Instance().StoredImage(numbered ? inlineUrl : article.innerUrl, kWidth / 2,
                                                          (kHeight - 20) / 2, true);
            if (bitmap != nullptr && numbered) DrawPictureNumber(bitmap, 1);
            record = SizeOf(bitmap);
        } else if (target == L"pgl" || target == L"pgr") {
            bitmap = Arrow(target == L"pgr");
            record = {12, 12};
        } else if (target == L"photo") {
            bitmap = Camera();
            record = {14, 10};
        }
        HtmlViewImage image = {n.cookie, record.cy, record.cx, bitmap, 1};
        SendMessageW(n.hdr.hwndFrom, DTM_SETIMAGE, 0, reinterpret_cast<LPARAM>(&image));
    };
    SetWindowLongPtrW(parent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&answer));
    host.SetHtml(L"", 0);
    host.SetHtml(page.c_str(), 1);
    PumpFor(frame, 50);

    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0], L"img:" + article.innerUrl);
    EXPECT_EQ(asked[1], L"photo");
    EXPECT_EQ(asked[2], inlineName);
    EXPECT_EQ(asked[3], L"pgr");  // page 1 of 2: the next arrow only
    const int height = static_cast<int>(SendMessageW(frame, DTM_LAYOUTHEIGHT, 0, 0));
    EXPECT_GT(height, kHeight);

    // Screen by screen to the end: the first screen is the picture that
    // matters, the whole page shows the rest.
    TestPixels whole;
    whole.width = kWidth;
    whole.height = static_cast<uint32_t>(height);
    whole.bgra.resize(size_t(kWidth) * height * 4);
    for (int top = 0; top < height; top += kHeight) {
        const int position = std::min(top, height - kHeight);
        // Scrolled as the host scrolls, so that it redraws its strip.
        SCROLLINFO info = {};
        info.cbSize = sizeof(info);
        info.fMask = SIF_POS;
        info.nPos = position;
        SetScrollInfo(display, SB_VERT, &info, TRUE);
        SendMessageW(display, WM_VSCROLL, SB_THUMBPOSITION, 0);
        UpdateWindow(display);
        // What the screen shows: the viewer's painting and the host's strip.
        void* bits = nullptr;
        HBITMAP canvas = CreateTopDownDib(kWidth, kHeight, &bits, 32);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, canvas);
        HDC windowDc = GetDC(frame);
        BitBlt(dc, 0, 0, kWidth, kHeight, windowDc, 0, 0, SRCCOPY);
        ReleaseDC(frame, windowDc);
        GdiFlush();
        memcpy(&whole.bgra[size_t(position) * kWidth * 4], bits, size_t(kWidth) * kHeight * 4);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(canvas);
    }
    for (size_t i = 3; i < whole.bgra.size(); i += 4) whole.bgra[i] = 0xFF;
    // The body's picture is on the page with its number's background.
    bool numberShown = false;
    for (size_t i = 0; i + 3 < whole.bgra.size() && !numberShown; i += 4) {
        numberShown = whole.bgra[i] == 255 && whole.bgra[i + 1] == 200 && whole.bgra[i + 2] == 200;
    }
    EXPECT_TRUE(numberShown);
    TestPixels first = whole;
    first.height = kHeight;
    first.bgra.resize(size_t(kWidth) * kHeight * 4);
    const std::wstring folder = DeviceSettingsFile::ProgramFolder();
    EXPECT_TRUE(WritePicture(folder + L"\\article-1001.png", first, PictureFormat::Png));
    EXPECT_TRUE(WritePicture(folder + L"\\article-1001-page.png", whole, PictureFormat::Png));

    // The theme link at the end: a tap on it names the theme.
    std::vector<std::wstring> taps;
    answer = [&](const HtmlViewNotify& n) {
        if (n.hdr.code == NM_HOTSPOT) taps.push_back(n.target);
    };
    for (int y = kHeight - 1; y >= 0 && taps.empty(); y -= 4) {
        SendMessageW(display, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, y));
        SendMessageW(display, WM_LBUTTONUP, 0, MAKELPARAM(40, y));
    }
    ASSERT_FALSE(taps.empty());
    EXPECT_EQ(taps[0].find(L"the:11|"), 0u) << taps[0].c_str();
    host.Destroy();
    GetApplication()->activeView = nullptr;
    DestroyWindow(parent);
}

}  // namespace
