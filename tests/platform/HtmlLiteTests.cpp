// htmlayout.dll through its import library, as the banner view uses it: a
// host that answers pictures from files and records every request.
#include "platform/htmlayout/htmlayout.h"

#include "DeviceSettingsFile.h"
#include "PictureFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Request {
    std::wstring url;
    uint32_t dataType;
    bool operator==(const Request& other) const { return url == other.url && dataType == other.dataType; }
};

// The host: pictures by URL, answered with their bytes inside the request.
struct TestHost {
    std::map<std::wstring, std::string> pictures;
    std::vector<Request> requests;
    std::vector<NotificationHeader> headers;
    int nestedDestroy = -1;
    int nestedLoad = -1;
    bool tryNested = false;
    // Measures inside the request for this picture (once): the measure may
    // ask for more, a notification inside the notification.
    std::wstring measureInside;
};

uint32_t CALLBACK Notified(HTMLITE instance, NotificationHeader* record) {
    void* tag = nullptr;
    if (HTMLiteGetTag(instance, &tag) != 0 || tag == nullptr) return 0;
    TestHost& host = *static_cast<TestHost*>(tag);
    host.headers.push_back(*record);
    if (record->code != NotifyLoadData) return 0;
    const LoadDataNotification& load = *reinterpret_cast<LoadDataNotification*>(record);
    host.requests.push_back({load.url, load.dataType});
    if (!host.measureInside.empty() && host.measureInside == load.url) {
        host.measureInside.clear();
        HTMLiteMeasure(instance, 200, 60);
    }
    if (host.tryNested) {
        host.nestedDestroy = HTMLiteDestroyInstance(instance);
        host.nestedLoad = HTMLiteLoadHtmlFromMemory(instance, L"", reinterpret_cast<const uint8_t*>("x"), 1);
    }
    if (load.dataType != HTMLITE_DATA_IMAGE) return 0;
    auto found = host.pictures.find(load.url);
    if (found == host.pictures.end()) {
        HTMLiteSetDataReady(instance, nullptr, nullptr, 0);
    } else {
        HTMLiteSetDataReady(instance, nullptr, found->second.data(), static_cast<uint32_t>(found->second.size()));
    }
    return 1;
}

class HtmlLiteTest : public testing::Test {
protected:
    void SetUp() override {
        instance_ = HTMLiteCreateInstance();
        ASSERT_NE(instance_, nullptr);
        ASSERT_EQ(HTMLiteSetTag(instance_, &host_), 0);
        ASSERT_EQ(HTMLiteSetMediaType(instance_, "screen"), 0);
        ASSERT_EQ(HTMLiteSetCallback(instance_, Notified), 0);
    }
    void TearDown() override {
        if (instance_ != nullptr) {
            EXPECT_EQ(HTMLiteDestroyInstance(instance_), 0);
        }
    }

    int Load(const std::string& bytes) {
        return HTMLiteLoadHtmlFromMemory(instance_, L"", reinterpret_cast<const uint8_t*>(bytes.data()),
                                         static_cast<uint32_t>(bytes.size()));
    }
    SIZE ContentSize() {
        HELEMENT root = nullptr;
        EXPECT_EQ(HTMLiteGetRootElement(instance_, &root), 0);
        SIZE size{-1, -1};
        EXPECT_EQ(HTMLayoutGetScrollInfo(root, nullptr, nullptr, &size), 0);
        return size;
    }
    // The document laid out at width, rendered into a 24-bit DIB of its
    // content size; pixels as 0x00RRGGBB.
    HBITMAP Render(const std::string& bytes, int width = 200) {
        EXPECT_EQ(Load(bytes), 0);
        EXPECT_EQ(HTMLiteMeasure(instance_, width, 60), 0);
        const SIZE size = ContentSize();
        EXPECT_EQ(HTMLiteMeasure(instance_, size.cx, size.cy), 0);
        if (size.cx <= 0 || size.cy <= 0) return nullptr;
        void* bits = nullptr;
        HBITMAP dib = CreateTopDownDib(size.cx, size.cy, &bits);
        EXPECT_EQ(HTMLiteRenderOnBitmap(instance_, dib, 0, 0, size.cx, size.cy), 0);
        return dib;
    }

    TestHost host_;
    HTMLITE instance_ = nullptr;
};

const std::string kPage = "<html><head><link rel=\"stylesheet\" href=\"s.css\"></head>"
                          "<body style=\"margin:0\"><img src=\"red.png\">"
                          "<div style=\"background:url('b.png'); height:4px\"></div>"
                          "<p style='background-image:url(\"c.png\")'>x</p>"
                          "<img src=\"missing.png\"></body></html>";

TEST_F(HtmlLiteTest, EveryPictureAndStyleSheetIsAskedForOnceAsWritten) {
    host_.pictures[L"red.png"] = EncodePicture(SolidPixels(20, 10, 0xFFFF0000), PictureFormat::Png);
    ASSERT_EQ(Load(kPage), 0);
    const std::vector<Request> expected = {{L"s.css", HTMLITE_DATA_STYLE},
                                           {L"red.png", HTMLITE_DATA_IMAGE},
                                           {L"'b.png'", HTMLITE_DATA_IMAGE},
                                           {L"\"c.png\"", HTMLITE_DATA_IMAGE},
                                           {L"missing.png", HTMLITE_DATA_IMAGE}};
    EXPECT_EQ(host_.requests, expected);
    for (const NotificationHeader& header : host_.headers) {
        EXPECT_EQ(header.reserved, 0u);
        EXPECT_EQ(header.tag, &host_);
        EXPECT_EQ(header.code, static_cast<uint32_t>(NotifyLoadData));
    }
    // Answered outside a request, without an address: nothing to answer.
    EXPECT_NE(HTMLiteSetDataReady(instance_, nullptr, nullptr, 0), 0);
}

TEST_F(HtmlLiteTest, AnsweredPicturesAreDrawnAtTheirSize) {
    host_.pictures[L"red.png"] = EncodePicture(SolidPixels(20, 10, 0xFFFF0000), PictureFormat::Png);
    const HBITMAP dib = Render("<body style=\"margin:0\"><img src=\"red.png\"><img src=\"missing.png\"></body>");
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(BitmapSize(dib).cx, 200);  // the viewport's width
    EXPECT_EQ(BitmapSize(dib).cy, 10);   // the picture's height
    EXPECT_EQ(BitmapPixel(dib, 0, 0), 0xFF0000u);
    EXPECT_EQ(BitmapPixel(dib, 19, 9), 0xFF0000u);
    EXPECT_EQ(BitmapPixel(dib, 25, 5), 0xFFFFFFu);
    DeleteObject(dib);

    // A later answer by address replaces the picture.
    const std::string blue = EncodePicture(SolidPixels(20, 10, 0xFF0000FF), PictureFormat::Png);
    EXPECT_EQ(HTMLiteSetDataReady(instance_, L"red.png", blue.data(), static_cast<uint32_t>(blue.size())), 0);
    void* bits = nullptr;
    const HBITMAP again = CreateTopDownDib(200, 10, &bits);
    ASSERT_EQ(HTMLiteRenderOnBitmap(instance_, again, 0, 0, 200, 10), 0);
    EXPECT_EQ(BitmapPixel(again, 5, 5), 0x0000FFu);
    DeleteObject(again);
    EXPECT_NE(HTMLiteSetDataReady(instance_, L"elsewhere.png", blue.data(), static_cast<uint32_t>(blue.size())), 0);
}

// A picture answered by address after the measure, at a size of its own,
// is drawn in a layout that holds it: the render after the answer shows it
// whole and the content is as high as it.
TEST_F(HtmlLiteTest, APictureAnsweredAfterTheMeasureIsLaidOutAtItsSize) {
    const HBITMAP before = Render("<body style=\"margin:0\"><img src=\"late.png\"><p style=\"margin:0\">x</p></body>");
    ASSERT_NE(before, nullptr);
    const LONG textOnly = ContentSize().cy;
    DeleteObject(before);
    const std::string red = EncodePicture(SolidPixels(20, 30, 0xFFFF0000), PictureFormat::Png);
    ASSERT_EQ(HTMLiteSetDataReady(instance_, L"late.png", red.data(), static_cast<uint32_t>(red.size())), 0);
    EXPECT_EQ(ContentSize().cy, textOnly + 30);
    void* bits = nullptr;
    const HBITMAP after = CreateTopDownDib(200, 30, &bits);
    ASSERT_EQ(HTMLiteRenderOnBitmap(instance_, after, 0, 0, 200, 30), 0);
    EXPECT_EQ(BitmapPixel(after, 10, 29), 0xFF0000u);
    DeleteObject(after);
}

// A banner covers the same share of every screen: lengths, attribute sizes
// and pictures' own sizes are CSS pixels, dpi / 96 screen pixels each.
TEST_F(HtmlLiteTest, CssPixelsAndPicturesScaleWithTheScreensDpi) {
    host_.pictures[L"red.png"] = EncodePicture(SolidPixels(20, 10, 0xFFFF0000), PictureFormat::Png);
    host_.pictures[L"blue.png"] = EncodePicture(SolidPixels(24, 6, 0xFF0000FF), PictureFormat::Png);
    const std::string page = "<body style=\"margin:0\"><div style=\"height:8px; background:#00FF00\"></div>"
                             "<img src=\"blue.png\" width=\"240\" height=\"60\"><br><img src=\"red.png\"></body>";
    for (const int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        DeviceSettingsFile settings(L"dpi = " + std::to_wstring(dpi));
        const int scale = dpi / 96;
        const HBITMAP dib = Render(page, 240 * scale);
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(BitmapSize(dib).cx, 240 * scale);
        EXPECT_EQ(BitmapPixel(dib, 0, 8 * scale - 1), 0x00FF00u);
        // The sized picture spans the whole width and its 60 CSS pixels.
        const int top = 8 * scale;
        EXPECT_EQ(BitmapPixel(dib, 0, top), 0x0000FFu);
        EXPECT_EQ(BitmapPixel(dib, 240 * scale - 1, top + 60 * scale - 1), 0x0000FFu);
        // The unsized one at its own size in CSS pixels, below it.
        int redRows = 0, redColumns = 0;
        for (int y = top + 60 * scale; y < BitmapSize(dib).cy; ++y) redRows += BitmapPixel(dib, 1, y) == 0xFF0000u;
        for (int x = 0; x < BitmapSize(dib).cx; ++x) {
            redColumns += BitmapPixel(dib, x, BitmapSize(dib).cy - 2) == 0xFF0000u;
        }
        EXPECT_EQ(redRows, 10 * scale);
        EXPECT_EQ(redColumns, 20 * scale);
        DeleteObject(dib);
    }
}

// The host answers style sheets with 0: the kit loads nothing itself, so
// the rules of a sheet that exists on disk never apply.
TEST_F(HtmlLiteTest, AStyleSheetAnswered0IsNeverRead) {
    TempFolder folder;
    const std::wstring sheet = folder.File(L"green.css");
    ASSERT_TRUE(WriteBytes(sheet, "body { background: #00FF00; color: #00FF00 }"));
    std::string path(sheet.begin(), sheet.end());
    const HBITMAP dib = Render("<link rel=\"stylesheet\" href=\"" + path + "\"><body style=\"margin:0\">"
                               "<div style=\"height:8px\"></div></body>");
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(host_.requests, (std::vector<Request>{{std::wstring(path.begin(), path.end()), HTMLITE_DATA_STYLE}}));
    EXPECT_EQ(BitmapPixel(dib, 3, 3), 0xFFFFFFu);
    DeleteObject(dib);
}

// Dark pixels of a rendering, and the rendering itself for comparison.
std::vector<uint32_t> Pixels(HBITMAP dib) {
    std::vector<uint32_t> pixels;
    const SIZE size = BitmapSize(dib);
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x) pixels.push_back(BitmapPixel(dib, x, y));
    }
    return pixels;
}

TEST_F(HtmlLiteTest, BytesAreReadAsCodePage1251) {
    // "Жук" in code page 1251, and what a failed conversion would show.
    const HBITMAP cyrillic = Render("<body style=\"margin:0\"><p style=\"margin:0\">\xC6\xF3\xEA</p></body>");
    const HBITMAP marks = Render("<body style=\"margin:0\"><p style=\"margin:0\">?\?\?</p></body>");
    ASSERT_NE(cyrillic, nullptr);
    ASSERT_NE(marks, nullptr);
    const std::vector<uint32_t> drawn = Pixels(cyrillic);
    size_t dark = 0;
    for (uint32_t pixel : drawn) dark += (pixel & 0xFF) < 0x80;
    EXPECT_GT(dark, 10u);
    EXPECT_NE(drawn, Pixels(marks));
    DeleteObject(cyrillic);
    DeleteObject(marks);
}

TEST_F(HtmlLiteTest, ElementsAtAPointTheirTextParentsAndAttributes) {
    const HBITMAP dib = Render("<body style=\"margin:0\"><div><a href=\"tel:+7 495\"><span>call us</span></a>"
                               "</div><img src=\"none.png\" width=\"30\" height=\"20\"></body>");
    ASSERT_NE(dib, nullptr);
    DeleteObject(dib);

    HELEMENT span = nullptr;
    ASSERT_EQ(HTMLiteFindElement(instance_, 3, 3, &span), 0);
    wchar_t text[260] = {};
    uint32_t length = 255;
    ASSERT_EQ(HTMLayoutGetElementText(span, text, &length), 0);
    EXPECT_EQ(length, 7u);
    EXPECT_STREQ(text, L"call us");
    const wchar_t* href = L"unset";
    ASSERT_EQ(HTMLayoutGetAttributeByName(span, "href", &href), 0);
    EXPECT_EQ(href, nullptr);  // the span itself has none

    HELEMENT anchor = nullptr;
    ASSERT_EQ(HTMLayoutGetParentElement(span, &anchor), 0);
    ASSERT_EQ(HTMLayoutGetAttributeByName(anchor, "HREF", &href), 0);
    ASSERT_NE(href, nullptr);
    EXPECT_STREQ(href, L"tel:+7 495");
    HELEMENT again = nullptr;
    ASSERT_EQ(HTMLiteFindElement(instance_, 4, 4, &again), 0);
    EXPECT_EQ(again, span);  // one element, one handle

    // Up to the root, whose parent is none.
    HELEMENT root = nullptr, element = anchor, parent = nullptr;
    ASSERT_EQ(HTMLiteGetRootElement(instance_, &root), 0);
    int steps = 0;
    while (HTMLayoutGetParentElement(element, &parent) == 0 && parent != nullptr && steps < 10) {
        element = parent;
        ++steps;
    }
    EXPECT_EQ(element, root);
    EXPECT_EQ(steps, 2);  // div, body

    // A picture without text; below the content nothing at all.
    HELEMENT picture = nullptr;
    const SIZE size = ContentSize();
    ASSERT_EQ(HTMLiteFindElement(instance_, 10, size.cy - 5, &picture), 0);
    length = 255;
    ASSERT_EQ(HTMLayoutGetElementText(picture, text, &length), 0);
    EXPECT_EQ(length, 0u);
    HELEMENT none = nullptr;
    EXPECT_NE(HTMLiteFindElement(instance_, 10, size.cy + 50, &none), 0);

    // The text is cut to the length given, the zero included.
    wchar_t guarded[8];
    std::fill(std::begin(guarded), std::end(guarded), L'#');
    length = 4;
    ASSERT_EQ(HTMLayoutGetElementText(span, guarded, &length), 0);
    EXPECT_EQ(std::wstring(guarded, 8), std::wstring(L"cal\0####", 8));
    EXPECT_EQ(length, 7u);
}

TEST_F(HtmlLiteTest, StaleAndNullHandlesFail) {
    const HBITMAP dib = Render("<body><p>text</p></body>");
    DeleteObject(dib);
    HELEMENT element = nullptr;
    ASSERT_EQ(HTMLiteFindElement(instance_, 10, 10, &element), 0);
    ASSERT_EQ(Load("<body><p>another</p></body>"), 0);  // the old document is gone
    wchar_t text[260];
    uint32_t length = 255;
    HELEMENT parent = nullptr;
    const wchar_t* value = nullptr;
    SIZE size{};
    EXPECT_NE(HTMLayoutGetElementText(element, text, &length), 0);
    EXPECT_NE(HTMLayoutGetParentElement(element, &parent), 0);
    EXPECT_NE(HTMLayoutGetAttributeByName(element, "href", &value), 0);
    EXPECT_NE(HTMLayoutGetScrollInfo(element, nullptr, nullptr, &size), 0);
    EXPECT_NE(HTMLayoutGetElementText(nullptr, text, &length), 0);
    EXPECT_NE(HTMLayoutGetElementText(reinterpret_cast<HELEMENT>(0x7FFF1234), text, &length), 0);

    void* tag = nullptr;
    EXPECT_NE(HTMLiteSetTag(nullptr, &host_), 0);
    EXPECT_NE(HTMLiteGetTag(nullptr, &tag), 0);
    EXPECT_NE(HTMLiteSetMediaType(nullptr, "screen"), 0);
    EXPECT_NE(HTMLiteSetCallback(nullptr, Notified), 0);
    EXPECT_NE(HTMLiteLoadHtmlFromMemory(nullptr, L"", reinterpret_cast<const uint8_t*>("<p>"), 3), 0);
    EXPECT_NE(HTMLiteMeasure(nullptr, 10, 10), 0);
    EXPECT_NE(HTMLiteRenderOnBitmap(nullptr, nullptr, 0, 0, 1, 1), 0);
    EXPECT_NE(HTMLiteGetRootElement(nullptr, &element), 0);
    EXPECT_NE(HTMLiteFindElement(nullptr, 0, 0, &element), 0);
    EXPECT_NE(HTMLiteSetDataReady(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_NE(HTMLiteDestroyInstance(nullptr), 0);

    // A destroyed instance and its elements.
    HTMLITE other = HTMLiteCreateInstance();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(HTMLiteLoadHtmlFromMemory(other, L"", reinterpret_cast<const uint8_t*>("<p>x</p>"), 8), 0);
    HELEMENT otherRoot = nullptr;
    ASSERT_EQ(HTMLiteGetRootElement(other, &otherRoot), 0);
    ASSERT_EQ(HTMLiteDestroyInstance(other), 0);
    EXPECT_NE(HTMLiteDestroyInstance(other), 0);
    EXPECT_NE(HTMLiteMeasure(other, 10, 10), 0);
    EXPECT_NE(HTMLayoutGetParentElement(otherRoot, &parent), 0);

    EXPECT_NE(HTMLiteSetMediaType(instance_, "print"), 0);
}

TEST_F(HtmlLiteTest, TheDocumentStaysWhileItsNotificationRuns) {
    host_.tryNested = true;
    ASSERT_EQ(Load("<img src=\"a.png\">"), 0);
    EXPECT_EQ(host_.nestedDestroy, HTMLITE_BUSY);
    EXPECT_EQ(host_.nestedLoad, HTMLITE_BUSY);
    EXPECT_EQ(host_.requests.size(), 1u);
}

TEST_F(HtmlLiteTest, AnEmptyDocumentHasNoContent) {
    for (const char* page : {"", "<html><body></body></html>", "<body style=\"margin:0\"><div></div></body>"}) {
        ASSERT_EQ(Load(page), 0) << page;
        ASSERT_EQ(HTMLiteMeasure(instance_, 480, 60), 0);
        const SIZE size = ContentSize();
        EXPECT_EQ(int64_t(size.cx) * size.cy, 0) << page;
    }
}

// The banner kit loads through the viewer's engine: a banner of a stray
// table row shows its text.
TEST_F(HtmlLiteTest, ABannerOfAStrayTableRowShowsItsText) {
    for (const char* page : {"<tr>news</tr>", "<tr><table><tr><td>x</td></tr></table>"}) {
        ASSERT_EQ(Load(page), 0) << page;
        ASSERT_EQ(HTMLiteMeasure(instance_, 480, 60), 0);
        EXPECT_GT(ContentSize().cy, 0) << page;
    }
}

}  // namespace

namespace {

// A fresh instance knows no view when it loads: a background named only in
// an @media rule that the first layout makes hold is asked for then, and
// shown; pictures of one source are asked for once.
TEST_F(HtmlLiteTest, APictureNamedOnlyForTheLaidOutViewIsAskedForAndShown) {
    host_.pictures[L"wide.png"] = EncodePicture(SolidPixels(4, 4, 0xFF0000FF), PictureFormat::Png);
    const std::string page =
        "<html><head><style>@media (min-width:150px){div{background:url(wide.png)}}</style></head>"
        "<body style=\"margin:0\"><img src=\"a.png\" width=2 height=2><img src=\"a.png\" width=2 height=2>"
        "<div style=\"height:10px\"></div></body></html>";
    HBITMAP dib = Render(page, 200);
    ASSERT_NE(dib, nullptr);
    const std::vector<Request> expected = {{L"a.png", HTMLITE_DATA_IMAGE}, {L"wide.png", HTMLITE_DATA_IMAGE}};
    EXPECT_EQ(host_.requests, expected);
    EXPECT_EQ(BitmapPixel(dib, 1, BitmapSize(dib).cy - 2), 0x0000FFu);
    DeleteObject(dib);
}

// A notification inside another (a measure that asks for a picture while
// the host answers one) leaves the outer one still running: the document
// stays until the outermost returns.
TEST_F(HtmlLiteTest, TheDocumentStaysWhileANestedNotificationRuns) {
    host_.tryNested = true;
    host_.measureInside = L"a.png";
    ASSERT_EQ(Load("<style>@media (min-width:100px){div{background:url(m.png)}}</style>"
                   "<img src=\"a.png\"><div style=\"height:4px\"></div>"),
              0);
    const std::vector<Request> expected = {{L"a.png", HTMLITE_DATA_IMAGE}, {L"m.png", HTMLITE_DATA_IMAGE}};
    EXPECT_EQ(host_.requests, expected);
    // Tried last inside the outer request, after the inner one returned.
    EXPECT_EQ(host_.nestedDestroy, HTMLITE_BUSY);
    EXPECT_EQ(host_.nestedLoad, HTMLITE_BUSY);
}

// A banner is loaded in the view measured last: one written wide-first,
// shown again in a narrow view, asks only for its narrow picture; shown in
// another view, the first measure asks for what that view adds.
TEST_F(HtmlLiteTest, ALoadGuessesTheLastMeasuredView) {
    host_.pictures[L"narrow.png"] = EncodePicture(SolidPixels(4, 4, 0xFF0000FF), PictureFormat::Png);
    host_.pictures[L"wide.png"] = EncodePicture(SolidPixels(4, 4, 0xFF00FF00), PictureFormat::Png);
    const std::string page =
        "<html><head><style>div{background:url(wide.png)}@media (max-width:300px){div{background:url(narrow.png)}}"
        "</style></head><body style=\"margin:0\"><img src=\"a.png\" width=2 height=2><div style=\"height:10px\"></div>"
        "</body></html>";
    DeleteObject(Render(page, 200));
    host_.requests.clear();
    HBITMAP again = Render(page, 200);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(BitmapPixel(again, 1, BitmapSize(again).cy - 2), 0x0000FFu);
    DeleteObject(again);
    const std::vector<Request> narrow = {{L"a.png", HTMLITE_DATA_IMAGE}, {L"narrow.png", HTMLITE_DATA_IMAGE}};
    EXPECT_EQ(host_.requests, narrow);
    host_.requests.clear();
    HBITMAP wide = Render(page, 400);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(BitmapPixel(wide, 1, BitmapSize(wide).cy - 2), 0x00FF00u);
    DeleteObject(wide);
    const std::vector<Request> widened = {
        {L"a.png", HTMLITE_DATA_IMAGE}, {L"narrow.png", HTMLITE_DATA_IMAGE}, {L"wide.png", HTMLITE_DATA_IMAGE}};
    EXPECT_EQ(host_.requests, widened);
}

// The banner kit draws with the viewer's engine: a banner as the banner
// view wraps it (a body that clips its overflow) gets the same colours and
// hides the same content, and a video's poster is asked for as a picture.
TEST_F(HtmlLiteTest, ABannerGetsTheViewersColoursAndHiddenContent) {
    host_.pictures[L"still.png"] = EncodePicture(SolidPixels(20, 10, 0xFF00FF00), PictureFormat::Png);
    const HBITMAP dib = Render(
        "<html><body style=\"margin: 0px; overflow:hidden;\"><style>:root{--sky:rgba(0,0,255,.5)}</style>"
        "<div style=\"height:10px;background:var(--sky)\"></div><p hidden>hidden</p>"
        "<template><p>template</p></template><video poster=\"still.png\">fallback</video></body></html>");
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(BitmapSize(dib).cy, 20);  // the block and the poster, nothing hidden
    EXPECT_EQ(BitmapPixel(dib, 0, 0), 0x7F7FFFu);
    EXPECT_EQ(BitmapPixel(dib, 5, 15), 0x00FF00u);
    EXPECT_EQ(host_.requests, (std::vector<Request>{{L"still.png", HTMLITE_DATA_IMAGE}}));
    DeleteObject(dib);
}

}  // namespace
