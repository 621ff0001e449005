// Where a message box's parts go once the box must fit a work area narrower
// than the one the system laid it out for: the system wraps the text at a
// width in dialog units that grows with the message font (about 570 pixels
// at 192 dpi), wider than a handheld's screen.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

struct MessageBoxLayout {
    RECT window{};              // screen coordinates
    SIZE frame{};               // the window's size less its client area's
    RECT icon{};                // client coordinates; empty when the box has none
    RECT text{};                // client coordinates
    std::vector<RECT> buttons;  // client coordinates, left to right
};

// The height the text needs when wrapped at the width.
using TextHeightMeasure = std::function<int(int width)>;

// The box unchanged when it is no wider than the work area; else as wide as
// the work area with the text wrapped to the narrower width, the icon and
// text as high as the taller of them needs, the buttons below them centred
// (closer together, then narrower, when their row would not fit), the
// height capped to the work area and the box centred in it. The margins and
// gaps are the system's own.
MessageBoxLayout FitMessageBoxLayout(const MessageBoxLayout& box, const RECT& workArea,
                                     const TextHeightMeasure& textHeight);
