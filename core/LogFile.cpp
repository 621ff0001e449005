/*
 * Stamps a line with the local time and appends it to the log's file, or to the trace output when
 * the path is empty.
 */
#include "core/LogFile.h"

#include "core/DateTime.h"
#include "core/Trace.h"

#include <cstdio>

namespace {

// The last two decimal digits of the value; for example, 7 gives "07" and 125 gives "25".
std::string TwoDigits(int value) {
    return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
           static_cast<char>('0' + value % 10);
}

}  // namespace

void AppendLogLine(LogFile& log, const std::string& text) {
    SYSTEMTIME now = {};
    GetCurrentLocalTime(now);
    const std::string line = TwoDigits(now.wHour) + ":" + TwoDigits(now.wMinute) + ":" +
                             TwoDigits(now.wSecond) + "| " + text + "\n";

    CLockHolder holder(log.lock);
    if (log.path.empty()) {
        Trace(L"%hs", line.c_str());
        return;
    }
    FILE* file = _wfopen(log.path.c_str(), L"a");
    // A file that cannot be opened drops the line without notice.
    if (file == nullptr) return;
    fwrite(line.data(), 1, line.size(), file);
    fclose(file);
}
