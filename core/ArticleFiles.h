// Where an article's files live: its full text under the program folder and
// its saved page in the documents folder.
#pragma once

#include <cstdint>
#include <string>

// "\data\d" + id: UTF-16LE code units, no byte-order mark or terminator.
std::wstring ArticleTextPath(int32_t id);
// "\d" + id + ".html" in the documents folder, code page 1251.
std::wstring ArchivedPagePath(int32_t id);
