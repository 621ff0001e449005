#include "installer/FreeSpace.h"

#include "installer/InstallFolder.h"

namespace {

const DWORD kNeededKb = 20480;

// "В каталоге установки свободно %d Kб.\r\nДля работы приложения понадобится
// до 20Мб свободного места на диске." ("The installation folder has %d KB
// free. The application needs up to 20 MB of free disk space."); the K of
// "Kб" is the Latin letter, the М of "20Мб" the Cyrillic one.
const wchar_t kLowSpaceFormat[] =
    L"\u0412 \u043a\u0430\u0442\u0430\u043b\u043e\u0433\u0435 \u0443\u0441\u0442\u0430\u043d\u043e"
    L"\u0432\u043a\u0438 \u0441\u0432\u043e\u0431\u043e\u0434\u043d\u043e %d K\u0431.\r\n"
    L"\u0414\u043b\u044f \u0440\u0430\u0431\u043e\u0442\u044b \u043f\u0440\u0438\u043b\u043e\u0436"
    L"\u0435\u043d\u0438\u044f \u043f\u043e\u043d\u0430\u0434\u043e\u0431\u0438\u0442\u0441\u044f "
    L"\u0434\u043e 20\u041c\u0431 \u0441\u0432\u043e\u0431\u043e\u0434\u043d\u043e\u0433\u043e "
    L"\u043c\u0435\u0441\u0442\u0430 \u043d\u0430 \u0434\u0438\u0441\u043a\u0435.";
// "Квиллмарч"
const wchar_t kCaption[] = L"\u041a\u0432\u0438\u043b\u043b\u043c\u0430\u0440\u0447";

}  // namespace

DWORD GetFreeSpaceKb(const wchar_t* folder) {
    if (!IsRootedFolder(folder)) return 0;
    ULONGLONG bytes = 0;
    if (!CallerFreeBytes(NearestExistingFolder(folder), bytes)) return 0;
    const ULONGLONG kb = bytes >> 10;
    return kb > 0xFFFFFFFFull ? 0xFFFFFFFF : DWORD(kb);
}

void WarnWhenSpaceIsLow(HWND parent, const wchar_t* folder) {
    const DWORD freeKb = GetFreeSpaceKb(folder);
    if (freeKb >= kNeededKb) return;
    // The formatted number has at most five digits here, far inside the box.
    wchar_t text[300] = {};
    wsprintfW(text, kLowSpaceFormat, int(freeKb));
    MessageBoxW(parent, text, kCaption, MB_OK | MB_ICONEXCLAMATION);
}
