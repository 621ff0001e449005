// Small core-library calls: events, transparent copies, and the mapping of
// Windows CE numbers to desktop ones.
#include "platform/coredll/coredll.h"

extern "C" BOOL WINAPI EventModify(HANDLE event, DWORD function) {
    switch (function) {
        case EVENT_PULSE: return PulseEvent(event);
        case EVENT_RESET: return ResetEvent(event);
        case EVENT_SET: return SetEvent(event);
        default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}

extern "C" BOOL WINAPI TransparentImage(HDC target, int x, int y, int width, int height,
                                        HANDLE source, int sourceX, int sourceY, int sourceWidth,
                                        int sourceHeight, COLORREF transparent) {
    const DWORD type = GetObjectType(source);
    if (type == OBJ_DC || type == OBJ_MEMDC) {
        return GdiTransparentBlt(target, x, y, width, height, static_cast<HDC>(source), sourceX,
                                 sourceY, sourceWidth, sourceHeight, transparent);
    }
    if (type != OBJ_BITMAP) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const HDC memory = CreateCompatibleDC(target);
    if (memory == nullptr) return FALSE;
    const HGDIOBJ previous = SelectObject(memory, source);
    BOOL result = FALSE;
    // Selecting fails when another device context holds the bitmap.
    if (previous != nullptr && previous != HGDI_ERROR) {
        result = GdiTransparentBlt(target, x, y, width, height, memory, sourceX, sourceY,
                                   sourceWidth, sourceHeight, transparent);
        SelectObject(memory, previous);
    }
    DeleteDC(memory);
    return result;
}

extern "C" int WINAPI DesktopThreadPriority(int cePriority) {
    // Indexed by the Windows CE level; the desktop has no "above idle".
    static const int kDesktop[] = {THREAD_PRIORITY_TIME_CRITICAL, THREAD_PRIORITY_HIGHEST,
                                   THREAD_PRIORITY_ABOVE_NORMAL,  THREAD_PRIORITY_NORMAL,
                                   THREAD_PRIORITY_BELOW_NORMAL,  THREAD_PRIORITY_LOWEST,
                                   THREAD_PRIORITY_LOWEST,        THREAD_PRIORITY_IDLE};
    if (cePriority < 0 || cePriority > 7) return THREAD_PRIORITY_NORMAL;
    return kDesktop[cePriority];
}

extern "C" int WINAPI DesktopStretchMode(int ceMode) {
    switch (ceMode) {
        case BLACKONWHITE:
        case WHITEONBLACK:
        case COLORONCOLOR: return ceMode;
        case 5:  // bilinear: the desktop's smoothing mode is HALFTONE
        case HALFTONE: return HALFTONE;
        default: return COLORONCOLOR;
    }
}
