// The text files that the program keeps from the service (the style sheet
// and the help page): code page 1251 bytes whose line ends are CR LF on
// disk and line feeds in memory, as the C runtime's text mode has them.
#pragma once

#include <string>

// Writes the text whole (temporary file, then moved into place), each line
// feed as CR LF. False when it could not be written; the old file then stays.
bool WriteTextModeFile(const std::wstring& path, const std::string& text);
// Reads the file with every CR LF as a line feed; false when it cannot be
// opened or read.
bool ReadTextModeFile(const std::wstring& path, std::string& text);
