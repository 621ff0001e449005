/*
 * Ties window objects to their windows through GWLP_USERDATA and routes the custom control class's
 * messages to their virtual handlers. CCustomControl::Create registers the class on first use and
 * creates the window. It stores the object pointer only after CreateWindowExW returns, so messages
 * sent during creation reach DefWindowProcW. CustomControlWndProc looks up the object on each
 * message. It clears the link at WM_NCDESTROY and calls DetachWindow. DestroyOwnedWindow clears
 * the link before destroying, so an object that is being destroyed gets no messages.
 */
#include "ui/WindowBase.h"

#include "ui/ScreenMetrics.h"

#include <atomic>
#include <cwchar>

const wchar_t kCustomControlClass[] = L"lumCustomControl";

namespace {

// Registered once per process; a failed registration is retried at the next
// creation.
std::atomic<ATOM> g_customControlAtom{0};

// Both destructors call this. The base one then finds a null handle after the derived one has run.
void DestroyOwnedWindow(HWND& window) {
    if (window == nullptr) return;
    // Detach first: the destroy messages must not reach an object that is
    // being torn down.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
    window = nullptr;
}

}  // namespace

CWindowBase* ObjectOf(HWND window) {
    return reinterpret_cast<CWindowBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void RegisterControlClass(std::atomic<ATOM>& atom, const wchar_t* name, WNDPROC procedure, HINSTANCE instanceHandle,
                          int stockBrush) {
    // Once an atom is stored, later calls return here. A failed registration stores 0, so the next
    // Create tries again.
    if (atom.load() != 0) return;
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instanceHandle;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(stockBrush));
    windowClass.lpszClassName = name;
    ATOM registered = RegisterClassW(&windowClass);
    // A class of this name that is already registered is taken over, and its lookup result is
    // stored instead of 0.
    if (registered == 0 && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
        WNDCLASSW existing{};
        registered = static_cast<ATOM>(GetClassInfoW(instanceHandle, name, &existing));
    }
    atom.store(registered);
}

CWindowBase::~CWindowBase() {
    DestroyOwnedWindow(hwnd);
    // The font from CreateFont is owned by the object and deleted with it.
    if (font != nullptr) DeleteObject(font);
}

void CWindowBase::SetSize(int32_t newWidth, int32_t newHeight) {
    // Only the stored size changes; the window is not resized.
    width = newWidth;
    height = newHeight;
}

void CWindowBase::SetRect(const RECT& rect) {
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    // Unlike Move, this does not call OnMoved.
    SetWindowPos(hwnd, HWND_TOP, rect.left, rect.top, width, height, 0);
}

HFONT CWindowBase::CreateFont(const wchar_t* face, int32_t pointSize) {
    LOGFONTW logFont{};
    // At most LF_FACESIZE - 1 characters are copied. The zeroed LOGFONTW supplies the terminator,
    // and a null face leaves the name empty.
    if (face != nullptr) wcsncpy(logFont.lfFaceName, face, LF_FACESIZE - 1);
    // A negative height asks for a character height. For example, 10 pt at 144 dpi gives -15.
    logFont.lfHeight = -MulDivRound(pointSize, ScreenDpiY(), 96);
    logFont.lfCharSet = RUSSIAN_CHARSET;
    logFont.lfQuality = CLEARTYPE_QUALITY;
    HFONT created = CreateFontIndirectW(&logFont);
    // The object owns one font at a time.
    if (font != nullptr) DeleteObject(font);
    font = created;
    return font;
}

void CWindowBase::SetText(const wchar_t* text) {
    SetWindowTextW(hwnd, text);
}

void CWindowBase::Show() {
    ShowUnpainted();
    if (hwnd != nullptr) UpdateWindow(hwnd);
}

void CWindowBase::ShowUnpainted() {
    if (hwnd == nullptr) return;
    // The window is also raised to the top of its siblings. The paint waits for the message loop;
    // Show adds the immediate UpdateWindow.
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void CWindowBase::Hide() {
    if (hwnd == nullptr) return;
    ShowWindow(hwnd, SW_HIDE);
}

int32_t CWindowBase::IsVisible() const {
    if (hwnd == nullptr) return 0;
    // Reads only this window's own WS_VISIBLE style, so a shown child of a hidden parent still
    // counts as visible.
    return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0 ? 1 : 0;
}

void CWindowBase::SetVisible(int32_t flag) {
    if (flag != 0) {
        Show();
    } else {
        Hide();
    }
}

void CWindowBase::Invalidate(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    // The visibility tested is this object's own window, whichever window is passed in.
    if (IsVisible() != 0) UpdateWindow(window);
}

void CWindowBase::SetFocus() {
    ::SetFocus(hwnd);
}

void CWindowBase::ReleaseOwnCapture() {
    if (hwnd != nullptr && GetCapture() == hwnd) ReleaseCapture();
}

CCustomControl::CCustomControl() {
    // This is the size that Create gives the window until the first Move or SetRect.
    width = 100;
    height = 100;
}

CCustomControl::~CCustomControl() {
    DestroyOwnedWindow(hwnd);
}

HWND CCustomControl::Create(const wchar_t* caption, HWND parentWindow, HINSTANCE instanceHandle,
                            int32_t id, DWORD style) {
    parent = parentWindow;
    instance = instanceHandle;
    controlId = id;
    RegisterControlClass(g_customControlAtom, kCustomControlClass, CustomControlWndProc, instanceHandle,
                         WHITE_BRUSH);
    // Calling Create again replaces the earlier window with a new one.
    DestroyOwnedWindow(hwnd);
    hwnd = CreateWindowExW(0, kCustomControlClass, caption != nullptr ? caption : kCustomControlClass,
                           style, 0, 0, width, height, parentWindow,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instanceHandle,
                           nullptr);
    if (hwnd != nullptr) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(static_cast<CWindowBase*>(this)));
    }
    // Runs even when CreateWindowExW returned null.
    OnCreated();
    return hwnd;
}

void CCustomControl::Move(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    width = right - left;
    height = bottom - top;
    SetWindowPos(hwnd, HWND_TOP, left, top, width, height, 0);
    OnMoved();
}

LRESULT CALLBACK CustomControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only custom controls own windows of this class.
    CCustomControl* control = static_cast<CCustomControl*>(ObjectOf(window));
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            // BeginPaint and EndPaint run even with no object, so the update region is still
            // validated.
            if (control != nullptr) control->OnPaint(dc, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            // Without an object, the background is reported as not erased.
            if (control == nullptr) return 0;
            if (control->OnEraseBkgnd(reinterpret_cast<HDC>(wParam)) != 0) return 1;
            return DefWindowProcW(window, message, wParam, lParam);
        case WM_DRAWITEM:
        case WM_MEASUREITEM: {
            // The child is found by the control id in wParam and gets the message. An id that
            // matches no object is answered with 0.
            CWindowBase* child = ObjectOf(GetDlgItem(window, static_cast<int>(wParam)));
            if (child == nullptr) return 0;
            return message == WM_DRAWITEM ? child->OnDrawItem(window, wParam, lParam)
                                          : child->OnMeasureItem(window, wParam, lParam);
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE: {
            // Unsigned 16-bit: a captured pointer left of or above the
            // control arrives as 32768..65535.
            const int32_t x = LOWORD(lParam);
            const int32_t y = HIWORD(lParam);
            if (control != nullptr) {
                if (message == WM_LBUTTONDOWN) {
                    control->OnLButtonDown(x, y);
                } else if (message == WM_LBUTTONUP) {
                    control->OnLButtonUp(x, y);
                } else {
                    control->OnMouseMove(x, y);
                }
            }
            return 0;
        }
        case WM_NCDESTROY:
            // Clearing the link here means no later message reaches the object. DetachWindow lets
            // the object drop its handle to the dead window.
            if (control != nullptr) {
                SetWindowLongPtrW(window, GWLP_USERDATA, 0);
                control->DetachWindow();
            }
            return DefWindowProcW(window, message, wParam, lParam);
        default:
            if (control != nullptr) {
                LRESULT result = 0;
                // A nonzero return means the control handled the message, and the value it wrote
                // into result is returned. Otherwise the default handling applies.
                if (control->OnMessage(message, wParam, lParam, &result) != 0) return result;
            }
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
