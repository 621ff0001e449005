// The message boxes of the service client and the version check ("noinet",
// the version offers) go through one replaceable function, so that tests can
// answer and count them instead of waiting for a user. They appear on
// whatever thread runs the request and block it until answered; callers hold
// no lock meanwhile.
#pragma once

#include "core/FittedMessageBox.h"

// The shape of MessageBoxW; FittedMessageBox is the function used unless replaced.
using ServiceMessageBoxFunction = MessageBoxFunction;

// Installs the function (FittedMessageBox when null) and returns the one it replaces.
ServiceMessageBoxFunction SetServiceMessageBoxFunction(ServiceMessageBoxFunction function);

// Shows the language text of the key with the language text "title" as the
// caption, owned by the request notify window; returns the button pressed.
// Once stopping has begun (StopThreadsEvent set or the workers stopping) no
// box appears and the answer is 0, which no caller takes for a "Yes".
int ShowServiceMessageBox(const wchar_t* textKey, UINT flags);
