// The texts that the user sees, in the chosen interface language, from
// "\user\languages.dat": a top element holding one "language" element per
// language (attribute "id": 0 Russian, 1 English), whose child elements are
// the entries (name = key, first text = text, "\n" = line break). The file
// may start with an XML declaration.
//
// Lookups come from the UI thread and from workers while the settings command
// may reload the table, so the table is guarded and lookups return copies.
#pragma once

#include "core/Lock.h"

#include <cstdint>
#include <map>
#include <string>

class StringTable {
public:
    void SetFile(const std::wstring& path);
    // Replaces the texts with those of the language; a missing file or
    // language leaves the table empty.
    void LoadLanguage(int32_t language);
    // The text of the key, or the key itself when the table has none.
    std::wstring GetString(const std::wstring& key) const;

private:
    mutable CLock lock_;
    std::map<std::wstring, std::wstring> texts_;
    std::wstring path_;
};

StringTable& GetStringTable();
void DestroyStringTable();
