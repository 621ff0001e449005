// Reading and writing files in one piece. A file is written under a
// temporary name beside it, flushed to the disk and then moved over the old
// one, so a crash, a power cut or a full disk never leaves a half-written or
// empty file behind.
#pragma once

#include <string>

// False when the file cannot be opened or read; bytes then stay empty.
bool ReadWholeFile(const std::wstring& path, std::string& bytes);

// False when the temporary file cannot be written or moved into place; the
// old file is then left as it was. A file that already holds exactly these
// bytes is left untouched.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes);
