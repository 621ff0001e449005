// The program's own window messages, the command bar's commands and the
// navigation actions. WM_USER is the platform's base. The main window hands
// WM_USER+80 to +90, +100 to +102 and +104 to +111 to the active view's
// message operation and WM_COMMAND_BAR to its command-bar operation.
#pragma once

#include <windows.h>

#include <cstdint>

// --- Window messages ---------------------------------------------------------
// Handled by the main page; nobody sends it.
constexpr UINT WM_SEARCH_DONE = WM_USER + 80;
// wParam a command id or 0, lParam a navigation action (NAV_*): lists, the
// HTML viewer host, the photo view and the navigation bar.
constexpr UINT WM_NAVIGATE = WM_USER + 81;
// Posted by the tab bar: wParam its control id, lParam the tapped tab's index.
constexpr UINT WM_TAB_SELECTED = WM_USER + 82;
// Posted (wParam 0, lParam 0) at the end of every GET that got a connection.
constexpr UINT WM_REQUEST_DONE = WM_USER + 83;
// To the main window: wParam 0 hide (lParam nonzero: at once), 1 show, lock
// input and move to lParam per cent, 2 show without locking.
constexpr UINT WM_SET_PROGRESS = WM_USER + 84;
// Sent by the update-all pass and the progress controls: wParam 0 locks the
// main page's input, 1 unlocks it; lParam names the holder. Each holder
// locks and unlocks only its own hold, and the input stays locked while any
// holds it, so that a download ending during an update-all pass does not
// open the page.
constexpr UINT WM_LOCK_INPUT = WM_USER + 85;
constexpr LPARAM kLockByProgressLine = 0;
constexpr LPARAM kLockByUpdateAll = 1;
constexpr LPARAM kLockByUpdateIndicator = 2;
// Any user activity on the bars, the viewer host or the banner view;
// lParam 1 keeps the sliding banner.
constexpr UINT WM_USER_ACTIVITY = WM_USER + 86;
// Sent by the image thread to the window that asked for a picture: wParam
// the picture key, lParam the bitmap (0 for a one-shot request that failed).
// A receiver that keeps the bitmap answers nonzero and owns it from then on;
// an answer of 0 makes the image thread delete it.
constexpr UINT WM_IMAGE_READY = WM_USER + 87;
// Posted by a content page: show the list's banner.
constexpr UINT WM_SHOW_LIST_BANNER = WM_USER + 88;
// Posted by the advertising scheme thread when its pass has ended.
constexpr UINT WM_BANNERS_READY = WM_USER + 89;
// Sent by the advertising scheme update: lParam the scheme kind.
constexpr UINT WM_BANNERS_RELOAD = WM_USER + 90;
// Posted by a list worker when its data are stored: wParam section << 16 |
// level (DataReadyParam in core/Sections.h), lParam the list or document id.
constexpr UINT WM_DATA_READY = WM_USER + 100;
// From the item list: wParam the item id (-1: the banner row), lParam the
// page state (banner row: x | y << 16).
constexpr UINT WM_CHANGE_PAGE_STATE = WM_USER + 101;
// From an item list in delete mode: wParam the id, lParam the row.
constexpr UINT WM_DELETE_ITEM = WM_USER + 102;
// Sent by the update-all pass to the update indicator: (1, text) shows the
// text, (0, 0) hides the indicator.
constexpr UINT WM_UPDATE_STATUS = WM_USER + 103;
// Sent by the update-all pass at its end: wParam 1 when everything was
// fetched, else 0 with lParam saying why (UpdateAllShortfall).
constexpr UINT WM_UPDATE_ALL_DONE = WM_USER + 104;
enum UpdateAllShortfall : LPARAM {
    kPassIncomplete = 0,   // some of it was not fetched or not stored
    kPassNoConnection = 1, // offline, or the service gave no reply at all
    kPassCancelled = 2,    // the reader's cancel
};
// From the item list and the edit box: the next or the previous section.
constexpr UINT WM_NEXT_SECTION = WM_USER + 105;
constexpr UINT WM_PREV_SECTION = WM_USER + 106;
// From the item list and the viewer host: wParam '1', '2' or '3'.
constexpr UINT WM_HOTKEY_DIGIT = WM_USER + 107;
// The main window to itself on activation.
constexpr UINT WM_RESTORE_FOCUS = WM_USER + 108;
// Posted by the refresh's change-counter worker once its request has ended:
// wParam the section whose page asked, lParam the refresh's ticket.
constexpr UINT WM_COUNTERS_READY = WM_USER + 109;
// Sent by the image thread to the main window for a catalogue picture (a
// rubric's picture or an issue's cover), as WM_IMAGE_READY is for the
// pictures of a page: an article may show a picture of the same address.
constexpr UINT WM_COVER_READY = WM_USER + 110;
// Posted to the main window when the service answers again after an outage
// (a request of the program got a reply after one found none) or the
// connection manager reports the connection back: what the program asked
// at its start and could not get is asked for again.
constexpr UINT WM_SERVICE_BACK = WM_USER + 111;
// Posted by a help download to the help dialog once it has written the help
// file of the language in wParam.
constexpr UINT WM_HELP_WRITTEN = WM_USER + 131;
// Posted by the command bar (and by the main page to itself): wParam the
// control id, lParam the command (CB_*).
constexpr UINT WM_COMMAND_BAR = WM_USER + 200;

// --- Command bar commands (lParam of WM_COMMAND_BAR) ---------------------------
constexpr int32_t CB_ARCHIVE = 0;         // left tab
constexpr int32_t CB_SEARCH = 1;          // right tab
constexpr int32_t CB_UPDATE = 2;          // action: refresh
constexpr int32_t CB_ADD_TO_ARCHIVE = 3;  // action: save the article or gallery
constexpr int32_t CB_KEYBOARD = 4;        // action: the input panel
constexpr int32_t CB_DELETE = 5;          // action: delete mode of the archive
constexpr int32_t CB_DELETE_DONE = 6;     // action: leave delete mode
constexpr int32_t CB_MENU = 7;            // menu button

// --- Navigation actions (lParam of WM_NAVIGATE) --------------------------------
constexpr int32_t NAV_BACK = 0;
constexpr int32_t NAV_ADD_TO_ARCHIVE = 1;
constexpr int32_t NAV_PREV = 2;
constexpr int32_t NAV_NEXT = 3;
constexpr int32_t NAV_TITLE = 4;  // the navigation bar's title area, handled as NAV_BACK
constexpr int32_t NAV_DELETE = 5;

// --- Timers of the main window -------------------------------------------------
// Set by the advertising manager while its statistics thread makes its last
// upload at shut-down (500 ms); no view acts on it.
constexpr UINT_PTR IDT_ADV_SHUTDOWN = 55;
// Gives the focus back to the page half a second after the full-screen
// banner viewer's Back key or tap.
constexpr UINT_PTR IDT_FOCUS = 22;

// --- Dialog messages -------------------------------------------------------------
// To the settings dialog: draw one of its buttons; wParam the button (drawn
// inside its own paint) or 0 with lParam its DRAWITEMSTRUCT.
constexpr UINT WM_PAINT_BUTTON = WM_APP + 100;
