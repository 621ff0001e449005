/*
 * Builds article file paths from the option folders and the id in decimal: id 42 gives "\data\d42"
 * and "\d42.html".
 */
#include "core/ArticleFiles.h"

#include "core/Options.h"

std::wstring ArticleTextPath(int32_t id) {
    return GetOptions().ProgramFolder() + L"\\data\\d" + std::to_wstring(id);
}

std::wstring ArchivedPagePath(int32_t id) {
    return GetOptions().DocumentsFolder() + L"\\d" + std::to_wstring(id) + L".html";
}
