// Window objects: every window of the program is owned by one. Custom-drawn
// controls share the window class "lumCustomControl", whose procedure finds
// the object through the window's user data.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

class CWindowBase {
public:
    CWindowBase() = default;
    CWindowBase(const CWindowBase&) = delete;
    CWindowBase& operator=(const CWindowBase&) = delete;
    virtual ~CWindowBase();

    virtual void Create() {}
    virtual LRESULT OnDrawItem(HWND parent, WPARAM wParam, LPARAM lParam) { return 0; }
    virtual LRESULT OnMeasureItem(HWND parent, WPARAM wParam, LPARAM lParam) { return 0; }
    virtual LRESULT OnCtlColor(HWND parent, WPARAM wParam, LPARAM lParam) { return 0; }
    virtual LRESULT OnPaint(HDC dc, PAINTSTRUCT* paint) { return 0; }
    virtual void SetSize(int32_t newWidth, int32_t newHeight);
    // The names below are those of Win32 functions; the API is called as ::Name.
    virtual void SetRect(const RECT& rect);
    virtual HFONT CreateFont(const wchar_t* face, int32_t pointSize);

    void SetText(const wchar_t* text);
    // Shows the window on top of its siblings and paints it at once.
    void Show();
    // The same, with its paint left to the next paint that reaches it.
    void ShowUnpainted();
    void Hide();
    void SetVisible(int32_t flag);
    void Invalidate(HWND window);
    void SetFocus();
    // Lets the pen go only when this window holds it: another control's
    // capture is that control's to release.
    void ReleaseOwnCapture();

    HWND GetHwnd() const { return hwnd; }
    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    // The window's own visibility (WS_VISIBLE), whoever showed or hid it:
    // no flag of the object's may tell another story.
    int32_t IsVisible() const;
    HFONT GetFont() const { return font; }

    // The window is gone (WM_NCDESTROY): forget its handle so that the
    // destructor never destroys a stale or reused one.
    void DetachWindow() { hwnd = nullptr; }

protected:
    HWND hwnd = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    HFONT font = nullptr;
};

class CCustomControl : public CWindowBase {
public:
    CCustomControl();
    ~CCustomControl() override;

    virtual LRESULT OnLButtonDown(int32_t x, int32_t y) { return 0; }
    virtual LRESULT OnLButtonUp(int32_t x, int32_t y) { return 0; }
    virtual LRESULT OnMouseMove(int32_t x, int32_t y) { return 0; }
    virtual LRESULT OnEraseBkgnd(HDC dc) { return 0; }
    // Nonzero when handled; *result is then the window procedure's answer.
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
        return 0;
    }
    virtual void OnMoved() {}
    virtual void OnCreated() {}

    // Creates the control's window, destroying an earlier one first.
    HWND Create(const wchar_t* caption, HWND parentWindow, HINSTANCE instanceHandle, int32_t id,
                DWORD style);
    using CWindowBase::Create;
    void Move(int32_t left, int32_t top, int32_t right, int32_t bottom);

    HWND GetParent() const { return parent; }
    int32_t GetControlId() const { return controlId; }

protected:
    HWND parent = nullptr;
    HINSTANCE instance = nullptr;
    int32_t controlId = 0;
};

LRESULT CALLBACK CustomControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The window class name shared by every custom control.
extern const wchar_t kCustomControlClass[];

// The object of a program window: its user data holds it as a CWindowBase*;
// null before it is set.
CWindowBase* ObjectOf(HWND window);

// Registers a control's window class (CS_HREDRAW | CS_VREDRAW, the stock
// brush as background) once per process, keeping its atom; a failed
// registration is tried again at the next call.
void RegisterControlClass(std::atomic<ATOM>& atom, const wchar_t* name, WNDPROC procedure, HINSTANCE instanceHandle,
                          int stockBrush);
