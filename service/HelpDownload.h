// The help text's download: a worker thread of its own per download,
// started by the version check, which does not wait for it. Shut-down stops
// it with the other workers before the options that it saves go.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Thread procedure; the parameter is the help version (a pointer-sized
// integer). Fetches "GetHelp" (the service answers in the language that the
// request headers name), writes it whole as the help of the options'
// language and, when that worked, records the version in the options and
// saves them. Exit code 0.
DWORD WINAPI DownloadHelp(LPVOID version);

// The help text of the language (the options' language number): the
// program folder + "\user\help.html", or "\user\help_en.html" for English.
std::wstring HelpFilePath(int32_t language);
