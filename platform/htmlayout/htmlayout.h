// The windowless HTML kit ("htmlayout.dll") as the program sees it: an
// instance holds one document, lays it out for a viewport, draws it on a
// bitmap and answers element queries. It never loads anything itself: every
// picture and style sheet the document names is asked of the host through
// its callback (NotifyLoadData), and only the host's answers are used.
//
// Every call answers 0 on success. A null or destroyed instance and a stale
// element (its document replaced or its instance destroyed) fail.
#pragma once

#include <windows.h>

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HtmlLiteInstance* HTMLITE;
typedef struct HtmlLiteElement* HELEMENT;

enum HtmlLiteResult {
    HTMLITE_OK = 0,
    HTMLITE_FAILED = 1,
    HTMLITE_BAD_HANDLE = 2,
    HTMLITE_BUSY = 3  // the instance is inside one of its own notifications
};

enum HtmlLiteNotification {
    NotifyLoadData = 0xB01,
    NotifyDataLoaded = 0xB03,
    NotifyViewUpdated = 0xB05,
    NotifyAttachBehavior = 0xB07,
    NotifyRefreshArea = 0xB1F,
    NotifySetTimer = 0xB20,
    NotifySetCursor = 0xB21
};

// What a NotifyLoadData request wants.
enum HtmlLiteDataType {
    HTMLITE_DATA_DOCUMENT = 0,
    HTMLITE_DATA_IMAGE = 1,
    HTMLITE_DATA_STYLE = 2,
    HTMLITE_DATA_CURSOR = 3
};

// The start of every notification record.
typedef struct NotificationHeader {
    uintptr_t reserved;  // 0
    void* tag;           // the instance's tag (HTMLiteSetTag)
    uint32_t code;
} NotificationHeader;

// NotifyLoadData: url is the address exactly as the document wrote it
// (quotes of a CSS url() included), valid during the notification. The host
// answers with HTMLiteSetDataReady inside the notification, or not at all.
typedef struct LoadDataNotification {
    NotificationHeader header;
    const wchar_t* url;
    uint32_t dataType;
} LoadDataNotification;

// Called on the caller's thread, during the kit call that causes the
// notification.
typedef uint32_t(CALLBACK* HtmlLiteCallback)(HTMLITE instance, NotificationHeader* record);

// A new instance, or null when none can be made.
HTMLITE WINAPI HTMLiteCreateInstance(void);
int WINAPI HTMLiteDestroyInstance(HTMLITE instance);
int WINAPI HTMLiteSetTag(HTMLITE instance, void* tag);
int WINAPI HTMLiteGetTag(HTMLITE instance, void** tag);
// 8-bit text; only "screen" (the rules of @media screen and all) is known.
int WINAPI HTMLiteSetMediaType(HTMLITE instance, const char* mediaType);
int WINAPI HTMLiteSetCallback(HTMLITE instance, HtmlLiteCallback callback);
// The bytes are code page 1251 and are read during the call; the linked
// style sheets and then the pictures are asked for, in document order. The
// base URL is not used: the kit resolves nothing.
int WINAPI HTMLiteLoadHtmlFromMemory(HTMLITE instance, const wchar_t* baseUrl, const uint8_t* bytes,
                                     uint32_t count);
// Lays the document out for a viewport of width x height pixels (CSS pixels
// are device pixels; percentage heights are of the viewport).
int WINAPI HTMLiteMeasure(HTMLITE instance, int width, int height);
// Draws the laid-out document's top-left width x height pixels at (x, y) of
// the bitmap.
int WINAPI HTMLiteRenderOnBitmap(HTMLITE instance, HBITMAP bitmap, int x, int y, int width, int height);
int WINAPI HTMLiteGetRootElement(HTMLITE instance, HELEMENT* element);
// The deepest element at a point of the last layout; fails where there is none.
int WINAPI HTMLiteFindElement(HTMLITE instance, int x, int y, HELEMENT* element);
// The data of a request: url null answers the request in progress (inside
// its notification); a url answers every picture of that address. The kit
// copies the bytes; none (or count 0) answers without data.
int WINAPI HTMLiteSetDataReady(HTMLITE instance, const wchar_t* url, const void* data, uint32_t count);

// Any of the three may be null. The root answers the document's content
// size (the viewport's width, or more where something reaches past it, and
// the document's height); another element its own laid-out extent.
int WINAPI HTMLayoutGetScrollInfo(HELEMENT element, POINT* scrollPosition, RECT* viewRect, SIZE* contentSize);
// Writes at most *length characters, the zero included, and sets *length to
// the length of the element's whole text (0: the element has none).
int WINAPI HTMLayoutGetElementText(HELEMENT element, wchar_t* buffer, uint32_t* length);
// The parent, or null for the root.
int WINAPI HTMLayoutGetParentElement(HELEMENT element, HELEMENT* parent);
// The attribute's text, valid until the next call on the instance, or null
// when the element has no attribute of that (8-bit, case-insensitive) name.
int WINAPI HTMLayoutGetAttributeByName(HELEMENT element, const char* name, const wchar_t** value);

#ifdef __cplusplus
}
#endif
