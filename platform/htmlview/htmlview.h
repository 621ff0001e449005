// The device's HTML viewer control as the program sees it: a window class
// "DISPLAYCLASS" registered by the library's ordinal 1, its messages and
// its notifications (WM_NOTIFY to the viewer's parent).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HTMLVIEW_CLASS L"DISPLAYCLASS"

// Ordinal 1: registers the window class for the given module; TRUE on success.
typedef BOOL(WINAPI* InitHtmlControlProc)(HINSTANCE instance);

#define DTM_ADDTEXTW (WM_USER + 102)      // wParam 0, lParam: the text to append
#define DTM_ENDOFSOURCE (WM_USER + 104)   // lays the document out and asks for its pictures
#define DTM_CLEAR (WM_USER + 113)         // empties the viewer
#define DTM_ZOOMLEVEL (WM_USER + 116)     // lParam: 0 keeps the styled sizes
#define DTM_LAYOUTHEIGHT (WM_USER + 118)  // answers the document's height in pixels
#define DTM_SETIMAGE (WM_USER + 140)      // lParam: HtmlViewImage*

#define NM_HOTSPOT (WM_USER + 101)       // a link was tapped
#define NM_INLINE_IMAGE (WM_USER + 102)  // a picture is wanted

// The answer to NM_INLINE_IMAGE. height and width are 96-dpi units (the
// viewer scales them to the screen). own 1 hands the bitmap to the viewer,
// which deletes it when it is replaced, cleared or destroyed, or at once
// when the cookie is stale; own 0 leaves it with the caller.
typedef struct HtmlViewImage {
    uint32_t cookie;
    int32_t height;
    int32_t width;
    HBITMAP bitmap;
    int32_t own;
} HtmlViewImage;

// NM_HOTSPOT: target is the link's decoded href. NM_INLINE_IMAGE: target is
// the picture's decoded src or a CSS url() as written, cookie names the
// picture in DTM_SETIMAGE. The texts live until the handler returns.
typedef struct HtmlViewNotify {
    NMHDR hdr;
    const wchar_t* target;
    const wchar_t* data;
    uint32_t cookie;
} HtmlViewNotify;

#ifdef __cplusplus
}
#endif
