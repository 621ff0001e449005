/*
 * Checks FitMessageBoxLayout, which takes the system's layout of a message box, a work area and a
 * function giving the text height at a width, and returns a layout that fits the work area.
 * SystemBox builds the system's layout and Lines a fake text measure. Each case checks exact
 * rectangles, then rules that must hold in every case.
 */
#include "core/MessageBoxLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A box as the system lays it out at 192 dpi: 570 pixels wide, an icon,
// the text in two lines of 26 pixels, OK and Cancel.
MessageBoxLayout SystemBox(bool icon, int buttons) {
    // The window is 570 wide and the frame takes 8 by 50, leaving a client of 562 by 170. Two
    // buttons make a row 302 wide (2 × 130 + 42), so the first starts at (562 − 302) / 2 = 130.
    MessageBoxLayout box;
    box.window = {-45, 200, 525, 420};
    box.frame = {8, 50};
    if (icon) box.icon = {14, 16, 78, 80};
    box.text = {icon ? 106 : 14, 22, 548, 74};
    const int first = (562 - (172 * buttons - 42)) / 2;  // 130 wide, 42 apart, centred
    for (int i = 0; i < buttons; ++i) box.buttons.push_back({first + 172 * i, 96, first + 130 + 172 * i, 146});
    return box;
}

// Lines of 26 pixels holding text 884 pixels long (or long, 20000).
TextHeightMeasure Lines(int textLength) {
    // Ceiling division: 884 pixels of text at the system's width of 442 make 2 lines (52 pixels),
    // and at the narrowed 352 make 3 lines (78).
    return [textLength](int width) { return 26 * ((textLength + width - 1) / width); };
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string Text(const RECT& rect) {
    return "{" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " + std::to_string(rect.right) +
           ", " + std::to_string(rect.bottom) + "}";
}

// Traced for the portrait screen: the window takes the 480 width, giving a client of 472 and a
// text right edge of 458, so 3 lines from 16 to 94. The buttons sit 16 below the text with a 24
// margin under them, so the height is 234, centred at (640 − 234) / 2 = 203. The row is centred at
// (472 − 302) / 2 = 85. In the three-button case the row runs from 14 to 278 with the gaps closed,
// and the 172-wide text takes 6 lines.
TEST(MessageBoxLayout, ABoxWiderThanTheWorkAreaIsNarrowedToItWithItsTextWrappedAnew) {
    const struct {
        const char* name;
        MessageBoxLayout box;
        RECT workArea;
        int textLength;
        RECT window;    // expected
        RECT text;      // expected, client coordinates
        RECT firstButton;
        RECT lastButton;
    } cases[] = {
        {"portrait screen", SystemBox(true, 2), {0, 0, 480, 640}, 884,
         {0, 203, 480, 437}, {106, 16, 458, 94}, {85, 110, 215, 160}, {257, 110, 387, 160}},
        {"work area away from the screen's corner", SystemBox(true, 2), {100, 30, 580, 610}, 884,
         {100, 203, 580, 437}, {106, 16, 458, 94}, {85, 110, 215, 160}, {257, 110, 387, 160}},
        {"no icon: the text starts at the margin", SystemBox(false, 1), {0, 0, 480, 640}, 884,
         {0, 210, 480, 430}, {14, 22, 458, 74}, {171, 96, 301, 146}, {171, 96, 301, 146}},
        {"text taller than the screen: capped, buttons kept", SystemBox(true, 2), {0, 0, 480, 640}, 20000,
         {0, 0, 480, 640}, {106, 16, 458, 500}, {85, 516, 215, 566}, {257, 516, 387, 566}},
        {"three buttons wider than the screen: closer, then narrower", SystemBox(true, 3), {0, 0, 300, 400}, 884,
         {0, 44, 300, 356}, {106, 16, 278, 172}, {14, 188, 102, 238}, {190, 188, 278, 238}},
        {"box no wider than the work area stays", SystemBox(true, 2), {0, 0, 1024, 768}, 884,
         {-45, 200, 525, 420}, {106, 22, 548, 74}, {130, 96, 260, 146}, {302, 96, 432, 146}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MessageBoxLayout fitted = FitMessageBoxLayout(c.box, c.workArea, Lines(c.textLength));
        EXPECT_EQ(Text(fitted.window), Text(c.window));
        EXPECT_EQ(Text(fitted.text), Text(c.text));
        ASSERT_EQ(fitted.buttons.size(), c.box.buttons.size());
        EXPECT_EQ(Text(fitted.buttons.front()), Text(c.firstButton));
        EXPECT_EQ(Text(fitted.buttons.back()), Text(c.lastButton));

        // Whatever the case: everything inside the box, the buttons below
        // the icon and text, their row centred.
        const RECT client{0, 0, (fitted.window.right - fitted.window.left) - c.box.frame.cx,
                          (fitted.window.bottom - fitted.window.top) - c.box.frame.cy};
        // A box left unchanged may stay where the system put it, even partly off the work area
        // (left −45).
        EXPECT_TRUE(Inside(fitted.window, c.workArea) || Text(fitted.window) == Text(c.box.window));
        EXPECT_TRUE(Inside(fitted.text, client)) << Text(fitted.text);
        EXPECT_TRUE(Inside(fitted.icon, client) || IsRectEmpty(&fitted.icon)) << Text(fitted.icon);
        for (const RECT& button : fitted.buttons) {
            EXPECT_TRUE(Inside(button, client)) << Text(button);
            EXPECT_GE(button.top, fitted.text.bottom);
            EXPECT_GE(button.top, fitted.icon.bottom);
        }
        // The button row must be centred to within one pixel.
        EXPECT_LE(std::abs(fitted.buttons.front().left - (client.right - fitted.buttons.back().right)), 1);
    }
}

// The 3 lines run from 16 to 94, with their middle at 55, so the 64-pixel icon spans 23 to 87 and
// keeps its left edge.
TEST(MessageBoxLayout, TheIconKeepsItsSizeBesideTheMiddleOfTheText) {
    const MessageBoxLayout fitted = FitMessageBoxLayout(SystemBox(true, 2), {0, 0, 480, 640}, Lines(884));
    // Three lines (78 pixels) beside a 64-pixel icon.
    EXPECT_EQ(Text(fitted.icon), Text(RECT{14, 23, 78, 87}));
}

}  // namespace
