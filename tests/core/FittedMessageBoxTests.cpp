#include "core/FittedMessageBox.h"

#include "MessageBoxWatcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

const wchar_t kLongText[] =
    L"Загрузить все новости, рубрики, темы, номера и статьи? Это может занять несколько минут";

// The message font four times its size, as a handheld's 192 dpi does to the
// boxes: they then come out wider than the work area.
class FittedMessageBoxTest : public testing::Test {
protected:
    void SetUp() override {
        kept_.cbSize = sizeof(kept_);
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(kept_), &kept_, 0));
        NONCLIENTMETRICSW large = kept_;
        large.lfMessageFont.lfHeight *= 4;
        ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(large), &large, 0));
    }
    void TearDown() override { SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(kept_), &kept_, 0); }

    // Shows the box from a thread of its own, answered by the watcher.
    static SeenMessageBox ShowFromThread(MessageBoxFunction show, int button, int& answer) {
        MessageBoxWatcher watcher(button);
        std::thread thread([&] { answer = show(nullptr, kLongText, L"Квиллмарч", MB_OKCANCEL | MB_ICONQUESTION); });
        thread.join();
        const std::vector<SeenMessageBox> seen = watcher.Seen();
        EXPECT_EQ(seen.size(), 1u);
        return seen.empty() ? SeenMessageBox{} : seen[0];
    }

    NONCLIENTMETRICSW kept_{};
};

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

int Width(const RECT& rect) { return rect.right - rect.left; }

TEST_F(FittedMessageBoxTest, TheBoxAndItsWrappedTextLieInsideTheWorkArea) {
    int answer = 0;
    // The system's own box does not fit; the case below is not a vacuous one.
    const SeenMessageBox plain = ShowFromThread(&MessageBoxW, IDOK, answer);
    ASSERT_GT(Width(plain.window), Width(plain.workArea));

    const SeenMessageBox fitted = ShowFromThread(&FittedMessageBox, IDCANCEL, answer);
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(fitted.text, kLongText);
    EXPECT_TRUE(Inside(fitted.window, fitted.workArea));
    EXPECT_EQ(Width(fitted.window), Width(fitted.workArea));
    EXPECT_TRUE(Inside(fitted.textControl, fitted.window));
    EXPECT_LE(fitted.textHeight, fitted.textControl.bottom - fitted.textControl.top);
    // OK and Cancel below the text, their row centred in the box.
    ASSERT_EQ(fitted.buttons.size(), 2u);
    for (const RECT& button : fitted.buttons) {
        EXPECT_TRUE(Inside(button, fitted.window));
        EXPECT_GE(button.top, fitted.textControl.bottom);
    }
    const RECT& first = fitted.buttons[0].left < fitted.buttons[1].left ? fitted.buttons[0] : fitted.buttons[1];
    const RECT& last = fitted.buttons[0].left < fitted.buttons[1].left ? fitted.buttons[1] : fitted.buttons[0];
    EXPECT_LE(std::abs((first.left - fitted.window.left) - (fitted.window.right - last.right)), 2);
    // Wrapped to the narrower width: more lines than the system's box had.
    EXPECT_GT(fitted.textControl.bottom - fitted.textControl.top, plain.textControl.bottom - plain.textControl.top);
}

TEST_F(FittedMessageBoxTest, ABoxThatFitsStaysAsTheSystemLaidItOut) {
    TearDown();  // the usual message font
    int answer = 0;
    const SeenMessageBox plain = ShowFromThread(&MessageBoxW, IDOK, answer);
    const SeenMessageBox fitted = ShowFromThread(&FittedMessageBox, IDOK, answer);
    ASSERT_LE(Width(plain.window), Width(plain.workArea));
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(EqualRect(&plain.window, &fitted.window));
    EXPECT_TRUE(EqualRect(&plain.textControl, &fitted.textControl));
}

}  // namespace
