// A small log-line writer that stamps each line with the local time.
#pragma once

#include "core/Lock.h"

#include <string>

struct LogFile {
    CLock lock;
    // Empty: the lines go to the program's trace output instead of a file.
    std::wstring path;
};

// Appends "hh:mm:ss| " + text + "\n" under the log's lock.
void AppendLogLine(LogFile& log, const std::string& text);
