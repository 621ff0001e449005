// The help text's download: a worker thread of its own per download, started
// whenever the help of the language shown is due (CApplication::
// FetchHelpWhenDue: at the version check, the settings' OK, a connection
// that came back, a help page opened without its file), which does not wait
// for it. The reader asked for none of these: the download is a background
// one (StartBackgroundWorker), which shows no box and fails no request of
// the reader's. Shut-down stops it with the other workers before the options
// that it saves go.
//
// Each language has its help file and the help version recorded for that
// file (the options' helpver for Russian, helpverEn for English): a new
// version reaches each file once that language is shown.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// One help download: the language it was asked in and the version to record
// once its file is written.
struct HelpAsked {
    int32_t language = 0;
    int32_t version = 0;
};

// Thread procedure; the parameter is a HelpAsked made with new, which the
// procedure deletes. Fetches "GetHelp" with the request headers naming the
// language asked in (the service answers in it), writes it whole as that
// language's help and, when that worked, records the version for that file
// and saves the options. Exit code 0.
DWORD WINAPI DownloadHelp(LPVOID asked);

// The window that a help download tells, once its file is written, with
// WM_HELP_WRITTEN (wParam the language); null for none. The help dialog is
// it while open, so that help that arrives meanwhile shows at once.
void SetHelpWrittenWindow(HWND window);

// The help text of the language (the options' language number): the
// program folder + "\user\help.html", or "\user\help_en.html" for English.
std::wstring HelpFilePath(int32_t language);
