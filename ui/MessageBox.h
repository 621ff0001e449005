// The screens' message boxes ("disk_full" at start-up and every box of the
// pages and dialogs) go through one replaceable function, so that tests can
// answer and count them instead of waiting for a user.
#pragma once

#include "core/FittedMessageBox.h"

// The shape of MessageBoxW; FittedMessageBox is the function used unless replaced.
using ScreenMessageBoxFunction = MessageBoxFunction;

// Installs the function (FittedMessageBox when null) and returns the one it replaces.
ScreenMessageBoxFunction SetScreenMessageBoxFunction(ScreenMessageBoxFunction function);

// Shows the box through the installed function; returns the button pressed.
int ShowScreenMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);
