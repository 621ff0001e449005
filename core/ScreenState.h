// Small screen matters: orientation, the input panel and the wait cursor.
#pragma once

// The screen is narrower than it is high.
bool IsPortrait();

// The input panel is shown; false also when its state cannot be read.
bool IsSipVisible();
// Show or hide the input panel; false when its state cannot be read or set.
bool ShowSip();
bool HideSip();

// Shows the system's wait cursor, or hides the cursor.
void ShowWaitCursor(bool show);
