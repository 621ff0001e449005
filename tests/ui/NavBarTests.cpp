// The navigation bar drawn headless at 240 px / 96 dpi and at 480 px / 192
// dpi with the high-resolution pictures; taps through a recording parent.
#include "ui/NavBar.h"

#include "DrawingTestSupport.h"
#include "core/Messages.h"
#include "ui/BitmapCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

const uint32_t kBackground = 0xC0D9E6;  // COLORREF 0xE6D9C0 read back as RGB
const uint32_t kBlack = 0x000000;
const uint32_t kPressedText = 0x002B6B;
// Pixels of this colour in a cached picture count as transparent: the icon and back-picture checks
// skip them rather than compare them with the painted bar.
const uint32_t kMagenta = 0xFF00FF;

// The content page's set-up of the bar.
void Configure(CNavBar& bar, HWND parent, bool highResolution, int32_t width = 0) {
    bar.Create(L"navbar", parent, GetModuleHandleW(nullptr), 302, WS_CHILD);
    bar.SetNotifyMessage(WM_NAVIGATE);
    // Both font slots get the same face and size, so any pixel difference in the text tests comes
    // from the text and not from the font.
    bar.SetFont(0, L"Tahoma", 11);
    bar.SetFont(1, L"Tahoma", 11);
    const struct {
        int32_t index, id;
    } icons[] = {{0, 100}, {1, 103}, {2, 101}, {3, 102}, {5, 115}};
    for (const auto& icon : icons) bar.SetImage(icon.index, GetBitmapCache().GetBitmap(icon.id, 1), true);
    CBitmapCache& cache = GetBitmapCache();
    bar.SetBackImages(cache.GetBitmap(318, 1), cache.GetBitmap(319, 1), cache.GetBitmap(320, 1));
    bar.SetDarkBackImage(cache.GetBitmap(328, 0));
    // A zero width picks the screen's default of 240 or 480; the height is 24 or 43 to match, and
    // Move comes after all the pictures and fonts are set.
    if (width == 0) width = highResolution ? 480 : 240;
    bar.Move(0, 0, width, highResolution ? 43 : 24);
}

// Parameterised by screen: GetParam false runs at normal resolution, true at high, and the same
// value feeds both HighResolution and the BarScreen set-up.
class NavBarTest : public testing::TestWithParam<bool> {
protected:
    bool HighResolution() const { return GetParam(); }
    // Members are built in declaration order, so the language texts and the screen exist before
    // the recording parent window is made.
    BarLanguageTexts texts_;
    BarScreen screen_{GetParam()};
    RecordingParent parent_;
};

// The same fixture fixed at normal resolution, for checks whose pixel positions assume the 240 px
// bar.
class NormalNavBarTest : public testing::Test {
protected:
    BarLanguageTexts texts_;
    BarScreen screen_{false};
    RecordingParent parent_;
};

// A length mismatch fails first, so an empty want matches only an empty recording; after that,
// message, wParam and lParam must agree pair by pair.
bool SameMessages(const std::vector<RecordedMessage>& got, const std::vector<RecordedMessage>& want) {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i].message != want[i].message || got[i].wParam != want[i].wParam || got[i].lParam != want[i].lParam) {
            return false;
        }
    }
    return true;
}

// Builds the failure text; e.g. a message WM_USER+5 with wParam 0 and lParam 2 prints "(WM_USER+5,
// 0, 2) ".
std::string Describe(const std::vector<RecordedMessage>& messages) {
    std::string text;
    for (const RecordedMessage& m : messages) {
        text += "(WM_USER+" + std::to_string(m.message - WM_USER) + ", " + std::to_string(m.wParam) + ", " +
                std::to_string(m.lParam) + ") ";
    }
    return text;
}

TEST_F(NormalNavBarTest, LeftHalfIsTheBackButtonFromTheStart) {
    CNavBar bar;
    Configure(bar, parent_.Get(), false);
    // This mask is what Configure leaves before any SetElements call.
    EXPECT_EQ(bar.Elements(), 0x3B);
    bar.SetTitle(L"Экономика");
    // Painting builds the hit rectangles that the taps below rely on.
    PaintToPixels(bar);
    // x = 119 is the last pixel of the left half of the 240 px bar, so the pen-up reports activity
    // and then NAV_BACK.
    bar.OnLButtonUp(119, 10);
    const auto back = parent_.Take();
    EXPECT_TRUE(SameMessages(back, {{WM_USER_ACTIVITY, 0, 0}, {WM_NAVIGATE, 0, NAV_BACK}})) << Describe(back);
    // x = 120 is the right half: the title rectangle ends before it and no
    // icon is there.
    bar.OnLButtonUp(120, 10);
    EXPECT_TRUE(parent_.Take().empty());
}

TEST_F(NormalNavBarTest, TitleAreaWithoutTheBackHalf) {
    CNavBar bar;
    Configure(bar, parent_.Get(), false);
    bar.SetTitle(L"Экономика");
    bar.SetElements(0x3A);
    bar.OnLButtonUp(20, 10);
    EXPECT_TRUE(parent_.Take().empty()) << "hit rectangles exist only after a paint";
    PaintToPixels(bar);
    // With the back half left out of the elements, the same point now falls in the title rectangle
    // and yields NAV_TITLE.
    bar.OnLButtonUp(20, 10);
    const auto title = parent_.Take();
    EXPECT_TRUE(SameMessages(title, {{WM_USER_ACTIVITY, 0, 0}, {WM_NAVIGATE, 0, NAV_TITLE}})) << Describe(title);
}

TEST_P(NavBarTest, IconsFromTheRightEdgeWithTheirHitRectanglesOnePixelLeft) {
    CNavBar bar;
    Configure(bar, parent_.Get(), HighResolution());
    bar.SetElements(0x3F);  // icon 1 as well
    bar.SetTitle(L"Экономика");
    const BitmapPixels pixels = PaintToPixels(bar);
    // One design pixel in screen pixels: 1 at 96 dpi, 2 at 192 dpi.
    const int32_t px = HighResolution() ? 2 : 1;
    const int32_t w = bar.GetWidth(), h = bar.GetHeight();
    // Icons 3, 2, 1 are pictures 102, 101, 103.
    const int32_t ids[] = {0, 103, 101, 102};
    // The walk starts one px in from the right edge and moves leftwards one picture at a time.
    int32_t x = w - px;
    for (int32_t icon = 3; icon >= 1; --icon) {
        const BitmapPixels picture = ReadPixels(GetBitmapCache().GetBitmap(ids[icon], 1));
        // Each picture is centred vertically; e.g. a 16-pixel picture in the 24-pixel bar starts
        // at top 4.
        const int32_t left = x - picture.width, top = (h - picture.height) / 2;
        size_t drawn = 0;
        for (int32_t py = 0; py < picture.height; ++py) {
            for (int32_t pxl = 0; pxl < picture.width; ++pxl) {
                if (picture.At(pxl, py) == kMagenta) continue;
                ++drawn;
                ASSERT_EQ(pixels.At(left + pxl, top + py), picture.At(pxl, py)) << "icon " << icon;
            }
        }
        // Guards against a picture that is almost all transparent, which would make the pixel
        // match prove nothing.
        EXPECT_GT(drawn, 10u);
        // x moves to one px left of the picture; e.g. at 240 px with a 20-pixel icon: x = 239,
        // picture columns 219 to 238, then x = 218, so the rectangle spans 218 to 237, one pixel
        // left of the picture.
        x = x - px - picture.width;
        const RECT& rect = bar.HitRect(icon);
        EXPECT_EQ(rect.left, x) << icon;
        EXPECT_EQ(rect.right, x + picture.width) << icon;
        // Hit rectangles reach down to the bar's bottom edge.
        EXPECT_EQ(rect.bottom, h) << icon;
    }
    // Rectangle 3 ends one px(x) left of its picture's right edge.
    const RECT next = bar.HitRect(3);
    // One tap per rectangle edge: the last pixel inside icon 3, its exclusive right edge, icon 2's
    // left edge and one pixel inside icon 1; the two paging icons report lParam 1 in their
    // activity message, the archive icon 0.
    const struct {
        int32_t x;
        std::vector<RecordedMessage> want;
    } taps[] = {
        {int32_t(next.right) - 1, {{WM_USER_ACTIVITY, 0, 1}, {WM_NAVIGATE, 0, NAV_NEXT}}},
        {int32_t(next.right), {}},
        {int32_t(bar.HitRect(2).left), {{WM_USER_ACTIVITY, 0, 1}, {WM_NAVIGATE, 0, NAV_PREV}}},
        {int32_t(bar.HitRect(1).left) + 1, {{WM_USER_ACTIVITY, 0, 0}, {WM_NAVIGATE, 0, NAV_ADD_TO_ARCHIVE}}},
    };
    for (const auto& tap : taps) {
        bar.OnLButtonUp(tap.x, h / 2);
        const auto got = parent_.Take();
        EXPECT_TRUE(SameMessages(got, tap.want)) << "x " << tap.x << ": " << Describe(got);
    }
}

TEST_F(NormalNavBarTest, MissingIconIsSkippedWithItsHitArea) {
    CNavBar bar;
    Configure(bar, parent_.Get(), false);
    // Clearing slot 3's picture must leave its hit rectangle empty after the paint.
    bar.SetImage(3, nullptr, true);
    PaintToPixels(bar);
    const RECT empty{0, 0, 0, 0};
    EXPECT_TRUE(EqualRect(&bar.HitRect(3), &empty));
    // Icon 2 now takes the right edge.
    EXPECT_EQ(bar.HitRect(2).right, 240 - 1 - 1);
}

TEST_F(NormalNavBarTest, KeysResolveAndLiteralTextsShowAsWritten) {
    CNavBar bar;
    Configure(bar, parent_.Get(), false);
    bar.SetElements(0x02);
    bar.SetTitleKey(L"photo");
    // The key is looked up through the loaded language texts, so it must paint the same pixels as
    // the literal text that follows.
    const BitmapPixels byKey = PaintToPixels(bar);
    bar.SetTitle(L"Фото");
    const BitmapPixels literal = PaintToPixels(bar);
    EXPECT_TRUE(byKey.rgb == literal.rgb);
    // A leading '#' in a literal text is drawn as it stands and is not taken as a key.
    bar.SetTitle(L"#photo");
    EXPECT_TRUE(PaintToPixels(bar).rgb != byKey.rgb) << "a rubric called \"#photo\" is not a key";
    // The same for the second text.
    bar.SetElements(0x20);
    bar.SetSubtitleKey(L"photo");
    const BitmapPixels subtitleByKey = PaintToPixels(bar);
    bar.SetSubtitle(L"Фото");
    EXPECT_TRUE(PaintToPixels(bar).rgb == subtitleByKey.rgb);
    bar.SetSubtitle(L"#photo");
    EXPECT_TRUE(PaintToPixels(bar).rgb != subtitleByKey.rgb);
}

// An article opened by a link renames the bar without changing its elements:
// the new texts must reach the screen, and an unchanged one costs no paint.
TEST_F(NormalNavBarTest, ANewTextRepaintsTheShownBar) {
    CNavBar bar;
    Configure(bar, parent_.Get(), false);
    bar.SetTitle(L"Политика");
    bar.SetSubtitle(L"17.05.2024 06:30");
    bar.Show();
    // After Show and UpdateWindow no update region is pending, so any region found later came from
    // a setter.
    UpdateWindow(bar.GetHwnd());
    // The key cases show that a key replacing a literal text repaints, while setting the same key
    // again does not.
    const struct {
        void (CNavBar::*set)(const wchar_t*);
        const wchar_t* text;
        bool repaints;
    } cases[] = {
        {&CNavBar::SetSubtitle, L"17.05.2024 06:30", false},
        {&CNavBar::SetSubtitle, L"16.05.2024 15:10", true},
        {&CNavBar::SetTitle, L"Политика", false},
        {&CNavBar::SetTitle, L"Экономика", true},
        {&CNavBar::SetTitleKey, L"photo", true},
        {&CNavBar::SetSubtitleKey, L"photo", true},
        {&CNavBar::SetSubtitleKey, L"photo", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text);
        (bar.*c.set)(c.text);
        // With a null rectangle, GetUpdateRect returns nonzero only while an update region is
        // pending.
        EXPECT_EQ(GetUpdateRect(bar.GetHwnd(), nullptr, FALSE) != FALSE, c.repaints);
        // Validates the window so that the next case starts with no pending region.
        UpdateWindow(bar.GetHwnd());
    }
}

TEST_F(NormalNavBarTest, LongTitleIsKeptWhole) {
    // Wide enough that half the bar holds the whole title.
    CNavBar bar;
    // A width of 8000 leaves 4000 pixels for the title, enough for 300 characters.
    Configure(bar, parent_.Get(), false, 8000);
    bar.SetElements(0x02);
    std::wstring title;
    while (title.size() < 300) title += L"Заголовок ";
    // Exactly 300 characters; a change at index 280 must alter the pixels, so the text is not cut
    // at 280.
    title.resize(300);
    bar.SetTitle(title.c_str());
    const BitmapPixels whole = PaintToPixels(bar);
    title[280] = L'Ж';
    bar.SetTitle(title.c_str());
    EXPECT_TRUE(PaintToPixels(bar).rgb != whole.rgb) << "the 281st character is drawn";
}

TEST_F(NormalNavBarTest, LongTitleEndsAtHalfTheBar) {
    CNavBar bar;
    Configure(bar, parent_.Get(), false);
    bar.SetTitle(L"Очень длинное название рубрики, которое не помещается");
    bar.SetSubtitle(L"1 из 9");
    const BitmapPixels pixels = PaintToPixels(bar);
    // The title button ends at half of the 240 px bar.
    EXPECT_EQ(bar.HitRect(4).right, 120);
    // The button's right picture (3 px) follows 2 px after the text, then
    // the bar's own background.
    EXPECT_EQ(pixels.At(120 + 2 + 3 + 1, 4), kBackground);
    // The last pixel before the half still belongs to the button, not to the bare background.
    EXPECT_NE(pixels.At(119, 4), kBackground);
}

TEST_P(NavBarTest, AnArticlesDateIsKeptWholeBesideALongTitle) {
    // An article's bar: back button, title, the two paging icons and the date.
    CNavBar bar;
    Configure(bar, parent_.Get(), HighResolution());
    bar.SetElements(0x3B);
    bar.SetTitle(L"Вестник Квиллмарча для читателей");
    bar.SetSubtitle(L"17.05.2024 18:40");
    const BitmapPixels date = PaintToPixels(bar);
    bar.SetSubtitle(L"17.05.2024 18:47");
    // Changes at both ends of the second text must show, so the date is neither clipped nor
    // shortened.
    EXPECT_TRUE(PaintToPixels(bar).rgb != date.rgb) << "the date's last digit is drawn";
    bar.SetSubtitle(L"07.05.2024 18:40");
    EXPECT_TRUE(PaintToPixels(bar).rgb != date.rgb) << "the date's first digit is drawn";
    // The title gave way but still shows as a button.
    EXPECT_GT(bar.HitRect(4).right - bar.HitRect(4).left, 0);
    // Squeezed by the date, the title stays inside the left half of the bar.
    EXPECT_LE(bar.HitRect(4).right, (HighResolution() ? 480 : 240) / 2);
}

TEST_P(NavBarTest, ALongListNameLeavesTheBackCaptionReadable) {
    // A list's bar: back button, title and the list's name.
    CNavBar bar;
    Configure(bar, parent_.Get(), HighResolution());
    bar.SetElements(0x23);
    bar.SetTitle(L"Рубрики");
    bar.SetSubtitle(L"Экономика");
    PaintToPixels(bar);
    // The title's width with a short list name, used as the floor below.
    const int32_t whole = bar.HitRect(4).right - bar.HitRect(4).left;
    ASSERT_GT(whole, 0);
    std::wstring name;
    while (name.size() < 200) name += L"Очень длинное название рубрики ";
    bar.SetSubtitle(name.c_str());
    PaintToPixels(bar);
    // A long name may shrink the title, but not below the smaller of its first width and 60 design
    // pixels (120 at high resolution).
    EXPECT_GE(bar.HitRect(4).right - bar.HitRect(4).left, std::min(whole, HighResolution() ? 120 : 60));
    EXPECT_LE(bar.HitRect(4).right, (HighResolution() ? 480 : 240) / 2);
}

TEST_F(NormalNavBarTest, PressedBackButtonDrawsItsTitleDark) {
    CNavBar bar;
    Configure(bar, parent_.Get(), false);
    bar.SetElements(0x03);
    bar.SetTitle(L"Экономика");
    // Counts pixels of exactly the pressed-text colour, which appears only while the back button
    // is down.
    const auto pressedPixels = [](const BitmapPixels& p) {
        size_t n = 0;
        for (uint32_t c : p.rgb) n += c == kPressedText;
        return n;
    };
    EXPECT_EQ(pressedPixels(PaintToPixels(bar)), 0u);
    // A pen-down in the left half sets the pressed state, and the next paint draws the dark title.
    bar.OnLButtonDown(10, 10);
    EXPECT_TRUE(bar.BackPressed());
    EXPECT_GT(pressedPixels(PaintToPixels(bar)), 10u);
    // Pen-down on the right half, and every pen-up, clear it.
    bar.OnLButtonDown(200, 10);
    EXPECT_FALSE(bar.BackPressed());
    bar.OnLButtonDown(10, 10);
    bar.OnLButtonUp(10, 10);
    EXPECT_FALSE(bar.BackPressed());
}

TEST_P(NavBarTest, RulesOfTheLightForm) {
    CNavBar bar;
    Configure(bar, parent_.Get(), HighResolution());
    bar.SetElements(0);
    const BitmapPixels p = PaintToPixels(bar);
    // With no elements, column 100 crosses only the background and its edge lines.
    const int32_t h = bar.GetHeight(), x = 100;
    // At high resolution the top line is two rows below one background row and the bottom edge is
    // five rows; at normal resolution they are one and three rows.
    if (HighResolution()) {
        EXPECT_EQ(p.At(x, 0), kBackground);
        EXPECT_EQ(p.At(x, 1), 0xE4EDF6u);
        EXPECT_EQ(p.At(x, 2), 0xE4EDF6u);
        EXPECT_EQ(p.At(x, 3), kBackground);
        const uint32_t bottom[] = {0xE2E0DF, 0xCBCDCF, 0xCBCDCF, 0xA6B3BA, 0x81A4B8};
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(p.At(x, h - 1 - i), bottom[i]) << i;
        EXPECT_EQ(p.At(x, h - 6), kBackground);
    } else {
        EXPECT_EQ(p.At(x, 0), 0xE4EDF6u);
        EXPECT_EQ(p.At(x, 1), kBackground);
        EXPECT_EQ(p.At(x, h - 3), 0x88A3BCu);
        EXPECT_EQ(p.At(x, h - 2), 0xD3D3D3u);
        EXPECT_EQ(p.At(x, h - 1), 0xF0F0F0u);
        EXPECT_EQ(p.At(x, h - 4), kBackground);
    }
}

TEST_P(NavBarTest, DarkFormWithItsBackPicture) {
    CNavBar bar;
    Configure(bar, parent_.Get(), HighResolution());
    // The field is set directly, before the first paint, and the texts below are drawn in the dark
    // form.
    bar.dark = true;
    bar.SetTitleKey(L"photo");
    bar.SetSubtitle(L"3 из 12");
    const BitmapPixels p = PaintToPixels(bar);
    const int32_t px = HighResolution() ? 2 : 1;
    const int32_t h = bar.GetHeight();
    EXPECT_EQ(p.At(bar.GetWidth() / 2, 0), kBlack);
    // The bottom px rows are a grey line with black just above it.
    for (int32_t y = h - px; y < h; ++y) EXPECT_EQ(p.At(100, y), 0x7A7A7Eu) << y;
    EXPECT_EQ(p.At(100, h - px - 1), kBlack);
    // The dark back picture at (0, 3 px(y)), one pixel higher at high
    // resolution; the title area is the picture.
    const BitmapPixels back = ReadPixels(GetBitmapCache().GetBitmap(328, 1));
    // E.g. 3 * 2 - 1 = 5 at 192 dpi, and 3 at 96 dpi.
    const int32_t top = 3 * px - (HighResolution() ? 1 : 0);
    // The title area spans from 5 px to the back picture's right edge.
    EXPECT_EQ(bar.HitRect(4).right, back.width);
    EXPECT_EQ(bar.HitRect(4).left, 5 * px);
    size_t same = 0, opaque = 0;
    for (int32_t y = 0; y < back.height; ++y) {
        for (int32_t x = 0; x < back.width; ++x) {
            if (back.At(x, y) == kMagenta) continue;
            ++opaque;
            same += p.At(x, top + y) == back.At(x, y);
        }
    }
    // The title is written over the picture.
    EXPECT_GT(opaque, 100u);
    // At least half of the picture's opaque pixels must come through unchanged; the rest may be
    // covered by the title text.
    EXPECT_GT(same, opaque / 2);
}

TEST_P(NavBarTest, SavesTheDrawnBars) {
    // Each form gets a fresh bar, so state from the light run never reaches the dark one.
    for (bool dark : {false, true}) {
        CNavBar bar;
        Configure(bar, parent_.Get(), HighResolution());
        bar.dark = dark;
        if (dark) {
            bar.SetTitleKey(L"photo");
        } else {
            bar.SetTitle(L"Экономика");
        }
        bar.SetSubtitle(L"3 из 12");
        const BitmapPixels pixels = PaintToPixels(bar);
        const std::wstring size = HighResolution() ? L"480" : L"240";
        // The file name joins form and width, e.g. "navbar-dark-480".
        EXPECT_TRUE(SaveDrawnPng(pixels, (dark ? L"navbar-dark-" : L"navbar-") + size));
        // Title and counter are drawn: text pixels in both areas.
        const RECT title = bar.HitRect(4);
        size_t titleText = 0, counterText = 0;
        for (int32_t y = 0; y < bar.GetHeight(); ++y) {
            for (int32_t x = title.left; x < title.right; ++x) titleText += pixels.At(x, y) == 0xFFFFFF;
            // The counter area starts 8 pixels right of the title rectangle and ends at icon 2;
            // its text is white in the dark form and black in the light one.
            for (int32_t x = title.right + 8; x < bar.HitRect(2).left; ++x) {
                counterText += pixels.At(x, y) == (dark ? 0xFFFFFFu : kBlack);
            }
        }
        EXPECT_GT(titleText, 10u);
        EXPECT_GT(counterText, 10u);
    }
}

// Each TEST_P runs twice, with GetParam false and then true.
INSTANTIATE_TEST_SUITE_P(Screens, NavBarTest, testing::Bool());

}  // namespace
