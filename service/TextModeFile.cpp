/*
 * Line ends are converted around whole-file reads and writes. Each line feed becomes CR LF when
 * written, and each CR LF becomes a line feed when read.
 */
#include "service/TextModeFile.h"

#include "core/TextUtils.h"
#include "core/WholeFile.h"

bool WriteTextModeFile(const std::wstring& path, const std::string& text) {
    return WriteWholeFile(path, ReplaceAll(text, "\n", "\r\n"));
}

bool ReadTextModeFile(const std::wstring& path, std::string& text) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    text = ReplaceAll(bytes, "\r\n", "\n");
    return true;
}
