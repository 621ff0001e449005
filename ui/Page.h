// Views of the main window: a page has no window of its own; it draws on the
// main window and owns child controls whose ids derive from its view id.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>

class CPage {
public:
    CPage(HWND mainWindow, int32_t viewId);
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;
    virtual ~CPage() = default;

    virtual void Create() = 0;
    virtual void Activate() = 0;
    virtual void Deactivate(int32_t newViewId) = 0;
    virtual void SetSize(int32_t newWidth, int32_t newHeight);
    virtual void OnTimer(UINT_PTR timerId) {}
    virtual void OnCommand(HWND window, WPARAM wParam, LPARAM lParam) = 0;
    virtual LRESULT OnNotify(HWND window, WPARAM wParam, LPARAM lParam) = 0;
    virtual void OnKey(HWND window, WPARAM key, LPARAM lParam) {}
    virtual void OnPaint(HWND window, WPARAM wParam, LPARAM lParam) {}
    virtual void OnCommandBar(HWND window, int32_t controlId, int32_t command) {}
    virtual int32_t OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        return 0;
    }

    HWND GetHwnd() const { return mainWindow; }
    int32_t GetViewId() const { return viewId; }
    int32_t GetPreviousViewId() const { return previousViewId; }
    // The view that was active before this one (the main window's activation).
    void SetPreviousViewId(int32_t id) { previousViewId = id; }
    int32_t ChildId(int32_t k) const { return viewId * 100 + k; }

    // Show or hide the children with ids view*100+from+2 .. view*100+to-1;
    // the children view*100+k for the k in keptHidden are not shown.
    void ShowChildren(int32_t from, int32_t to, std::initializer_list<int32_t> keptHidden = {});
    void HideChildren(int32_t from, int32_t to);

protected:
    int32_t viewId;
    int32_t width = 0;
    int32_t height = 0;
    HWND mainWindow;
    int32_t previousViewId = -1;

private:
    void ShowChildWindows(int32_t from, int32_t to, int command, std::initializer_list<int32_t> skipped);
};
