// The message boxes of the database manager (a database that cannot be
// opened or created) go through one replaceable function, so that tests can
// record them instead of waiting for a user.
#pragma once

#include "core/FittedMessageBox.h"

// The caption of the boxes that name the program.
inline constexpr wchar_t kProgramCaption[] = L"Квиллмарч";

// Installs the function (FittedMessageBox when null) and returns the one it replaces.
MessageBoxFunction SetDbMessageBoxFunction(MessageBoxFunction function);

// Shows the text with only an OK button and no owner window. Callers hold no
// database lock while it waits.
void ShowDbMessageBox(const wchar_t* text, const wchar_t* caption);
