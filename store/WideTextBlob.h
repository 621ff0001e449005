// The advertising database keeps long texts (banner HTML, picture addresses)
// in BLOB columns as the UTF-16LE code units of the wide text, without a
// terminator. In a UTF-16 database SQLite reads such a value back as text and
// hands it out as UTF-8, so readers take it like any other text column.
#pragma once

#include "core/SqliteStatement.h"

#include <string>

inline void BindWideText(SqliteStatement& statement, int parameter, const std::wstring& text) {
    static_assert(sizeof(wchar_t) == 2, "wide texts are UTF-16");
    statement.BindBlob(parameter, text.data(), static_cast<int>(text.size() * sizeof(wchar_t)));
}
