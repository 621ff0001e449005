// Store calls from the UI thread: a database failure is traced and the
// screen goes on; none crosses a window procedure.
#pragma once

#include "core/SqliteException.h"
#include "core/Trace.h"

#include <exception>

// Runs action; false when it threw (traced under the name).
template <typename Action>
bool GuardStore(const wchar_t* what, Action&& action) {
    try {
        action();
        return true;
    } catch (const CppSQLite3Exception& failure) {
        Trace(L"%ls: %hs\r", what, failure.Message());
    } catch (const std::exception& failure) {
        Trace(L"%ls: %hs\r", what, failure.what());
    }
    return false;
}
