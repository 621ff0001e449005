// The title bar's Done target of full-screen dialogs (see DoneButton.cpp).
#pragma once

#include <windows.h>

// Adds the "OK" button (id IDOK) to the dialog unless it has a control of
// that id already.
void AddDoneButton(HWND dialog);
