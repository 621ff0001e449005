// The help text's download: a worker thread of its own per download,
// started by the version check, which does not wait for it. Shut-down stops
// it with the other workers before the options that it saves go.
#pragma once

#include <windows.h>

// Thread procedure; the parameter is the help version (a pointer-sized
// integer). Fetches "GetHelp", writes "\user\help.html" whole and, when that
// worked, records the version in the options and saves them. Exit code 0.
DWORD WINAPI DownloadHelp(LPVOID version);
