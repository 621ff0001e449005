/*
 * Refits a message box laid out wider than the work area, keeping the margins and gaps measured
 * from the system's layout. The text is rewrapped at the new width through the caller's measure.
 * The icon and text share one block, each centred in it. The button row goes beneath the block,
 * and the window's height follows from the parts.
 */
#include "core/MessageBoxLayout.h"

#include <algorithm>

namespace {

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }
bool HasIcon(const MessageBoxLayout& box) { return Width(box.icon) > 0 && Height(box.icon) > 0; }

// Lays the buttons out in a row centred in the client width, each keeping
// its width and height, nearer to each other and then narrower when the row
// is wider than the client width less the margins.
void PlaceButtons(std::vector<RECT>& buttons, int clientWidth, int margin, int top) {
    if (buttons.empty()) return;
    const int count = int(buttons.size());
    // The spacing is read from the gap between the first two buttons; a single button has none.
    int spacing = count > 1 ? std::max<int>(0, buttons[1].left - buttons[0].right) : 0;
    int widths = 0;
    for (const RECT& button : buttons) widths += Width(button);
    // The room never falls below the button count, so a zero spacing still leaves each narrowed
    // button at least one pixel.
    const int room = std::max(count, clientWidth - 2 * margin);
    if (widths + spacing * (count - 1) > room && count > 1) {
        // For example, three 80-wide buttons with spacing 10 in a room of 250 need 260, so the
        // spacing becomes min(10, (250-240)/2) = 5.
        spacing = std::max(0, std::min(spacing, (room - widths) / (count - 1)));
    }
    int narrowed = 0;  // each button's width when the row is still too wide
    if (widths + spacing * (count - 1) > room) {
        // With a room of 200 instead, the spacing drops to 0, still 240 > 200, so each button
        // becomes 200/3 = 66 wide.
        narrowed = std::max(1, (room - spacing * (count - 1)) / count);
        widths = narrowed * count;
    }
    // The row is centred in the whole client width, not only in the room within the margins.
    int left = (clientWidth - (widths + spacing * (count - 1))) / 2;
    for (RECT& button : buttons) {
        const int width = narrowed > 0 ? narrowed : Width(button);
        const int height = Height(button);
        button = {left, top, left + width, top + height};
        left += width + spacing;
    }
}

}  // namespace

MessageBoxLayout FitMessageBoxLayout(const MessageBoxLayout& box, const RECT& workArea,
                                     const TextHeightMeasure& textHeight) {
    const int workWidth = Width(workArea);
    const int workHeight = Height(workArea);
    // Only the width is checked: a box that fits across is returned unchanged, even when it is
    // taller than the work area.
    if (Width(box.window) <= workWidth) return box;

    const bool hasIcon = HasIcon(box);
    const int oldClientWidth = Width(box.window) - box.frame.cx;
    const int oldClientHeight = Height(box.window) - box.frame.cy;
    const int margin = hasIcon ? box.icon.left : box.text.left;
    const int rightMargin = std::max<int>(0, oldClientWidth - box.text.right);
    const int blockTop = hasIcon ? std::min(box.icon.top, box.text.top) : box.text.top;
    const int blockBottom = hasIcon ? std::max(box.icon.bottom, box.text.bottom) : box.text.bottom;
    const int buttonsTop = box.buttons.empty() ? blockBottom : box.buttons.front().top;
    int buttonsHeight = 0;
    for (const RECT& button : box.buttons) buttonsHeight = std::max(buttonsHeight, Height(button));
    const int gapBelowBlock = std::max<int>(0, buttonsTop - blockBottom);
    const int bottomPad = std::max(0, oldClientHeight - buttonsTop - buttonsHeight);
    const int iconHeight = hasIcon ? Height(box.icon) : 0;

    MessageBoxLayout fitted = box;
    const int clientWidth = workWidth - box.frame.cx;
    const int textWidth = std::max<int>(1, clientWidth - box.text.left - rightMargin);
    const int maxClientHeight = workHeight - box.frame.cy;
    const int neededTextHeight = textHeight(textWidth);
    // Everything but the icon and text: the gaps and the buttons' row.
    const int around = blockTop + gapBelowBlock + buttonsHeight + bottomPad;
    // The block is as tall as the icon or the rewrapped text, whichever is taller. It is capped by
    // the height left after the gaps and buttons, so text beyond the cap is cut off.
    const int blockHeight = std::max(0, std::min(std::max(iconHeight, neededTextHeight), maxClientHeight - around));
    const int shownTextHeight = std::min(neededTextHeight, blockHeight);

    const int textTop = blockTop + (blockHeight - shownTextHeight) / 2;
    fitted.text = {box.text.left, textTop, box.text.left + textWidth, textTop + shownTextHeight};
    if (hasIcon) {
        const int iconTop = blockTop + std::max(0, (blockHeight - iconHeight) / 2);
        fitted.icon = {box.icon.left, iconTop, box.icon.right, iconTop + iconHeight};
    }
    PlaceButtons(fitted.buttons, clientWidth, margin, blockTop + blockHeight + gapBelowBlock);

    // The window spans the whole work-area width and is centred vertically in it.
    const int height = std::min<int>(workHeight, around + blockHeight + box.frame.cy);
    const int top = workArea.top + (workHeight - height) / 2;
    fitted.window = {workArea.left, top, workArea.right, top + height};
    return fitted;
}
