// The photo view headless: pictures handed over as the image thread does
// (WM_IMAGE_READY sent to the view's window), taps, swipes and keys through
// a recording parent, and the view painted into memory.
#include "ui/PhotoView.h"

#include "DeviceSettingsFile.h"
#include "HeardConnection.h"
#include "DrawingTestSupport.h"
#include "core/Messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Pixels read back through BitmapPixels are compared as 0xRRGGBB values; kWhite also tells
// MakePicture to fill the inside pure white.
const uint32_t kWhite = 0xFFFFFF;
const uint32_t kBlack = 0x000000;

// The failure texts are tagged by state (loading, noinet, noimage). The connection test relies on
// the noimage text being much longer than the noinet one.
const wchar_t kFailureTexts[] = L"<loading>Загрузка</loading><noinet>Нет связи</noinet>"
                                L"<noimage>Изображение недоступно на сервере</noimage>";

// A picture of one colour with a darker frame, as the image thread hands
// one over.
HBITMAP MakePicture(int32_t width, int32_t height, COLORREF colour) {
    // The picture is drawn through a memory DC compatible with the screen. The bitmap is
    // deselected before returning, so the receiver can select it elsewhere or delete it.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    HBRUSH frame = CreateSolidBrush(RGB(60, 90, 40));
    RECT whole{0, 0, width, height};
    FillRect(dc, &whole, frame);
    DeleteObject(frame);
    // The inner loop starts at 4 and stops 4 short of each edge, leaving a 4-pixel frame in the
    // frame colour.
    for (int32_t y = 4; y < height - 4; ++y) {
        // A sky-to-ground gradient, so that the picture reads as a photo.
        const int32_t shade = 255 * y / height;
        HBRUSH row = CreateSolidBrush(colour == kWhite ? RGB(255, 255, 255)
                                                        : RGB(120 + shade / 3, 170 - shade / 4, 230 - shade / 2));
        RECT line{4, y, width - 4, y + 1};
        FillRect(dc, &line, row);
        DeleteObject(row);
    }
    // The old object is restored before DeleteDC, so the bitmap is no longer selected into any DC
    // when it is handed over.
    SelectObject(dc, previous);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// GetObjectW returns 0 once the handle no longer names a GDI bitmap, so this tells whether the
// view has deleted a picture.
bool Alive(HBITMAP bitmap) {
    BITMAP info{};
    return GetObjectW(bitmap, sizeof(info), &info) != 0;
}

class PhotoViewTest : public testing::Test {
protected:
    // The BarScreen is emplaced before the view is created and moved, so the view is laid out at
    // the resolution the test chose.
    void SetUpView(bool highResolution, int32_t width, int32_t height) {
        screen_.emplace(highResolution);
        view_.Create(L"photoview", parent_.Get(), GetModuleHandleW(nullptr), 904, WS_CHILD);
        view_.Move(0, 0, width, height);
    }
    // SendMessageW runs the view's handler before returning. Its result, 1 when the picture is
    // taken and 0 when it is refused, becomes the test's value.
    LRESULT SendPicture(uint32_t key, HBITMAP bitmap) {
        return SendMessageW(view_.GetHwnd(), WM_IMAGE_READY, key, reinterpret_cast<LPARAM>(bitmap));
    }
    // Drains what the recording parent has received since the previous call, so each check sees
    // only the messages of the step before it.
    std::vector<RecordedMessage> Posted() { return parent_.Take(); }

    // Members are destroyed in reverse order, so the view goes before the parent window and the
    // text table it draws from.
    BarLanguageTexts texts_{kFailureTexts};
    RecordingParent parent_;
    std::optional<BarScreen> screen_;
    CPhotoView view_;
};

TEST_F(PhotoViewTest, KeepsOnlyTheAwaitedPictureUntilCleared) {
    SetUpView(false, 240, 240);
    // With a key awaited, a picture under any other key is refused and stays with the caller,
    // which then deletes it.
    view_.awaitedKey = 0xC0FFEE;
    HBITMAP stray = MakePicture(40, 40, 0);
    EXPECT_EQ(SendPicture(0xBEEF, stray), 0);
    EXPECT_EQ(view_.Picture(), nullptr);
    EXPECT_TRUE(Alive(stray)) << "refused pictures stay the sender's";
    DeleteObject(stray);
    // Every answer first hides the progress line.
    auto messages = Posted();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_SET_PROGRESS);
    EXPECT_EQ(messages[0].wParam, 0u);
    EXPECT_EQ(messages[0].lParam, 0);

    HBITMAP awaited = MakePicture(40, 40, 0);
    EXPECT_EQ(SendPicture(0xC0FFEE, awaited), 1);
    EXPECT_EQ(view_.Picture(), awaited);
    // Taking the awaited picture resets awaitedKey to 0, so the same key arriving again later is
    // refused.
    EXPECT_EQ(view_.awaitedKey, 0u);
    EXPECT_EQ(Posted().size(), 1u);
    // The key is no longer awaited.
    HBITMAP late = MakePicture(40, 40, 0);
    EXPECT_EQ(SendPicture(0xC0FFEE, late), 0);
    DeleteObject(late);
    EXPECT_EQ(view_.Picture(), awaited);

    view_.caption = L"Подпись";
    view_.description = L"Описание";
    // Clear deletes the held bitmap, which is why Alive turns false, and empties both texts.
    view_.Clear();
    EXPECT_FALSE(Alive(awaited));
    EXPECT_EQ(view_.Picture(), nullptr);
    EXPECT_TRUE(view_.caption.empty());
    EXPECT_TRUE(view_.description.empty());
}

TEST_F(PhotoViewTest, SwipesAndTaps) {
    for (bool highResolution : {false, true}) {
        SetUpView(highResolution, 240, 240);
        const int32_t px = highResolution ? 2 : 1;
        // A horizontal move of more than 20*px (20, or 40 at high resolution) posts NAV_PREV to
        // the right or NAV_NEXT to the left. It must also be wider than it is tall, which is why
        // 21/21 posts nothing but 30/29 does. Moves smaller than 20*px both ways toggle the
        // captions.
        const struct {
            int32_t dx, dy;
            int32_t action;  // -1 none
            bool toggles;
        } cases[] = {
            {20 * px, 0, -1, false},       {20 * px + 1, 0, NAV_PREV, false},
            {-20 * px, 0, -1, false},      {-20 * px - 1, 0, NAV_NEXT, false},
            {20 * px + 1, 20 * px + 1, -1, false},  // diagonal: not horizontal
            {30 * px, 29 * px, NAV_PREV, false},
            {0, 0, -1, true},              {3, 19 * px, -1, true},
            {0, 20 * px, -1, false},       {5, -5, -1, true},
        };
        for (const auto& c : cases) {
            // Comparing against the state before each case makes the toggle check independent of
            // the cases that ran earlier.
            const bool hiddenBefore = view_.CaptionsHidden();
            view_.OnLButtonDown(100, 100);
            view_.OnLButtonUp(100 + c.dx, 100 + c.dy);
            const auto posted = Posted();
            const std::string what = std::to_string(c.dx) + "," + std::to_string(c.dy) + " at " +
                                     std::to_string(96 * px) + " dpi";
            if (c.action < 0) {
                EXPECT_TRUE(posted.empty()) << what;
            } else {
                ASSERT_EQ(posted.size(), 1u) << what;
                EXPECT_EQ(posted[0].message, WM_NAVIGATE) << what;
                EXPECT_EQ(posted[0].lParam, c.action) << what;
            }
            EXPECT_EQ(view_.CaptionsHidden() != hiddenBefore, c.toggles) << what;
        }
        // Destroying the BarScreen lets the next pass emplace one for the other resolution.
        screen_.reset();
    }
}

TEST_F(PhotoViewTest, TapTogglesTheCaptionBandButNotTheDescription) {
    SetUpView(false, 240, 240);
    view_.SetBitmap(MakePicture(240, 240, kWhite));
    view_.caption = L"Москва";
    view_.description = L"Фото: Иван Петров";
    const BitmapPixels shown = PaintToPixels(view_);
    // Right of the caption's text the band darkens the white picture to
    // half; the description band at the bottom is black.
    const uint32_t half = shown.At(230, 8);
    EXPECT_GE(half & 0xFF, 0x7Eu);
    EXPECT_LE(half & 0xFF, 0x81u);
    EXPECT_EQ(shown.At(5, 239), kBlack);
    // A press and release at the same point is a tap, which hides the caption band.
    view_.OnLButtonDown(50, 120);
    view_.OnLButtonUp(50, 120);
    ASSERT_TRUE(view_.CaptionsHidden());
    const BitmapPixels hidden = PaintToPixels(view_);
    EXPECT_EQ(hidden.At(230, 8), kWhite);
    EXPECT_EQ(hidden.At(5, 239), kBlack);
    // The bottom 40 rows hold the description band and must match pixel for pixel before and after
    // the tap.
    for (int32_t y = 200; y < 240; ++y) {
        for (int32_t x = 0; x < 240; ++x) ASSERT_EQ(hidden.At(x, y), shown.At(x, y)) << x << "," << y;
    }
}

TEST_F(PhotoViewTest, TheCaptionStandsClearOfTheEdges) {
    SetUpView(false, 240, 240);
    // Lines long enough to reach both edges of the band.
    view_.caption = L"ШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШ";
    const BitmapPixels p = PaintToPixels(view_);
    size_t text = 0;
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 240; ++x) {
            const bool light = (p.At(x, y) & 0xFF) > 0x80;
            text += light;
            if (light) {
                // Light text must keep at least 3 pixels from the left and right edges and 2 from
                // the top.
                ASSERT_GE(x, 3) << "at the left edge, row " << y;
                ASSERT_LT(x, 240 - 3) << "at the right edge, row " << y;
                ASSERT_GE(y, 2) << "at the top, column " << x;
            }
        }
    }
    // More than 100 light pixels shows that the caption was actually drawn, so the margin checks
    // were not passed vacuously.
    EXPECT_GT(text, 100u);
}

TEST_F(PhotoViewTest, KeyUps) {
    SetUpView(false, 240, 240);
    const struct {
        WPARAM key;
        int32_t action;  // -1: not handled
    } keys[] = {{'2', NAV_ADD_TO_ARCHIVE}, {VK_LEFT, NAV_PREV}, {VK_RIGHT, NAV_NEXT},
                {VK_BACK, NAV_BACK},       {'1', -1},           {VK_UP, -1}};
    for (const auto& k : keys) {
        LRESULT result = 0;
        const LRESULT handled = view_.OnMessage(WM_KEYUP, k.key, 0, &result);
        const auto posted = Posted();
        if (k.action < 0) {
            EXPECT_EQ(handled, 0) << k.key;
            EXPECT_TRUE(posted.empty()) << k.key;
            continue;
        }
        EXPECT_NE(handled, 0) << k.key;
        ASSERT_EQ(posted.size(), 1u) << k.key;
        EXPECT_EQ(posted[0].message, WM_NAVIGATE);
        EXPECT_EQ(posted[0].wParam, 0u);
        EXPECT_EQ(posted[0].lParam, k.action) << k.key;
    }
    // Enter toggles the captions and still goes on.
    LRESULT result = 0;
    // Enter toggles the captions but returns 0, so the key is still treated as unhandled, and it
    // posts nothing.
    EXPECT_EQ(view_.OnMessage(WM_KEYUP, VK_RETURN, 0, &result), 0);
    EXPECT_TRUE(view_.CaptionsHidden());
    EXPECT_EQ(view_.OnMessage(WM_KEYUP, VK_RETURN, 0, &result), 0);
    EXPECT_FALSE(view_.CaptionsHidden());
    EXPECT_TRUE(Posted().empty());
}

// Counts pixels whose low byte is above 0x80. This gives a rough measure of how much light text
// was drawn on the dark background.
size_t LightPixels(const BitmapPixels& p) {
    size_t n = 0;
    for (uint32_t c : p.rgb) n += (c & 0xFF) > 0x80;
    return n;
}

TEST_F(PhotoViewTest, FailedPictureTextFollowsTheConnection) {
    SetUpView(false, 240, 240);
    view_.awaitedKey = 7;
    const size_t loading = LightPixels(PaintToPixels(view_));
    EXPECT_GT(loading, 20u);
    size_t online = 0;
    {
        // A null bitmap for the awaited key is accepted with 1. The text that follows depends on
        // the connection heard at that moment: connected shows noimage, offline shows noinet.
        HeardConnection device(L"connection = connected");
        EXPECT_EQ(SendPicture(7, nullptr), 1);
        online = LightPixels(PaintToPixels(view_));
    }
    view_.awaitedKey = 8;
    HeardConnection device(L"connection = offline");
    EXPECT_EQ(SendPicture(8, nullptr), 1);
    const size_t offline = LightPixels(PaintToPixels(view_));
    // "noimage" is the long text, "noinet" the short one.
    EXPECT_GT(offline, 20u);
    // The online text must give more than 1.5 times the offline count; for example, an offline
    // count of 200 needs more than 300 online.
    EXPECT_GT(online, offline + offline / 2);
}

TEST_F(PhotoViewTest, AGalleryWithoutPhotosSaysWhyInTheReadersLanguage) {
    SetUpView(false, 240, 240);
    // photoIndex -1 with no bitmap yet shows the loading state.
    view_.photoIndex = -1;
    const BitmapPixels waiting = PaintToPixels(view_);
    {
        // The gallery could not come (the content page marks it failed): no
        // "loading" for ever, but the no-connection text.
        HeardConnection device(L"connection = offline");
        // SetBitmap(nullptr) in this state marks the gallery as failed; while offline, the view
        // shows the no-connection text instead of loading.
        view_.SetBitmap(nullptr);
        const BitmapPixels failed = PaintToPixels(view_);
        EXPECT_TRUE(failed.rgb != waiting.rgb);
        EXPECT_GT(LightPixels(failed), 20u);
        // Clear followed by setting photoIndex again restores the waiting state for the last
        // check.
        view_.Clear();
        view_.photoIndex = -1;
    }
    // Another language's "loading" is what shows, not a fixed text.
    BarLanguageTexts english{L"<loading>Loading, please wait</loading>"};
    // The loading state now paints differently from before, so the text is read from the table in
    // effect at paint time.
    EXPECT_TRUE(PaintToPixels(view_).rgb != waiting.rgb);
}

TEST_F(PhotoViewTest, AnEmptyGalleryOnlineSaysItHasNoPhotos) {
    SetUpView(false, 240, 240);
    HeardConnection device(L"connection = offline");
    // The gallery before failed offline; the next one is cleared first.
    view_.photoIndex = -1;
    view_.SetBitmap(nullptr);
    view_.Clear();
    device.Rewrite(L"connection = connected");
    // As the content page marks a gallery that came without photos.
    view_.photoIndex = -1;
    view_.SetBitmap(nullptr);
    // Each call installs a text table only for the duration of one paint.
    const auto paintWith = [this](const wchar_t* texts) {
        BarLanguageTexts table{texts};
        return PaintToPixels(view_);
    };
    const BitmapPixels noPhotos = paintWith(L"<nophotos>Нет фото</nophotos><noinet>Нет связи</noinet>");
    EXPECT_GT(LightPixels(noPhotos), 20u);
    // Changing the nophotos text changes the picture, while changing the noinet text below does
    // not. Online, an empty gallery therefore shows its own nophotos text.
    EXPECT_TRUE(paintWith(L"<nophotos>Фотографий нет</nophotos><noinet>Нет связи</noinet>").rgb != noPhotos.rgb)
        << "the gallery's own text is what shows";
    EXPECT_TRUE(paintWith(L"<nophotos>Нет фото</nophotos><noinet>Связи нет совсем</noinet>").rgb == noPhotos.rgb)
        << "not the no-connection text";
}

TEST_F(PhotoViewTest, NoPhotoShowsOnlyTheStateText) {
    SetUpView(false, 240, 240);
    view_.photoIndex = -1;
    view_.caption = L"Подпись";
    view_.description = L"Описание";
    const BitmapPixels p = PaintToPixels(view_);
    // Nothing in the caption and description bands; text in the middle.
    for (int32_t x = 0; x < 240; ++x) {
        // Rows 3 and 236 lie in the caption and description bands; all black there means neither
        // band was drawn.
        ASSERT_EQ(p.At(x, 3), kBlack) << x;
        ASSERT_EQ(p.At(x, 236), kBlack) << x;
    }
    size_t middle = 0;
    for (int32_t y = 100; y < 140; ++y) {
        for (int32_t x = 0; x < 240; ++x) middle += (p.At(x, y) & 0xFF) > 0x80;
    }
    EXPECT_GT(middle, 20u);
}

TEST_F(PhotoViewTest, MeasureDescriptionLeavesRoomForTheBand) {
    SetUpView(false, 240, 300);
    int32_t w = 0, h = 0;
    // With no description, the measurement leaves the whole view's size.
    view_.MeasureDescription(w, h);
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 300);
    view_.description = L"Фото: Иван Петров";
    view_.MeasureDescription(w, h);
    // A description takes between 8 and 30 pixels off the height for its band.
    EXPECT_LT(h, 300 - 8);
    EXPECT_GT(h, 300 - 30);
}

TEST_F(PhotoViewTest, SavesTheDrawnPhoto) {
    SetUpView(true, 480, 560);
    view_.awaitedKey = 42;
    // The picture is smaller than the high-resolution view, leaving a black margin around it.
    ASSERT_EQ(SendPicture(42, MakePicture(440, 480, 0)), 1);
    view_.caption = L"Москва. Красная площадь на рассвете, вид с Васильевского спуска";
    view_.description = L"Фото: Иван Петров, агентство «Квиллмарч»";
    const BitmapPixels p = PaintToPixels(view_);
    EXPECT_TRUE(SaveDrawnPng(p, L"photoview-480"));
    // The picture's centre, the black margin, the bands.
    EXPECT_NE(p.At(240, 280), kBlack);
    EXPECT_EQ(p.At(5, 100), kBlack);
    EXPECT_EQ(p.At(5, 559), kBlack);
}

}  // namespace
