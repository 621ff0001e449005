/*
 * Routes the database manager's message boxes through one seam in this file, whose show function
 * callers can swap.
 */
#include "store/DbMessageBox.h"

namespace {

MessageBoxSeam g_DbMessageBox;

}  // namespace

MessageBoxFunction SetDbMessageBoxFunction(MessageBoxFunction function) {
    // Passing the returned function back in here puts the earlier one back in place.
    return g_DbMessageBox.Replace(function);
}

void ShowDbMessageBox(const wchar_t* text, const wchar_t* caption) {
    g_DbMessageBox.Show(nullptr, text, caption, MB_OK);
}
