// The platform's edit box behind a window object. Its keys are taken over
// for the main page: Enter starts the search, and Left and Right switch the
// page's section only from the ends of the text.
#pragma once

#include "ui/WindowBase.h"

#include <string>

class CStdEdit : public CWindowBase {
public:
    ~CStdEdit() override;

    void Create(HWND parent, int32_t id, DWORD style);
    using CWindowBase::Create;

    int32_t GetText(wchar_t* buffer, int32_t count) const;
    // The whole text.
    std::wstring GetText() const;
    // (-1, -1) puts the caret at the end of the text.
    void SetSel(int32_t start, int32_t end);
    void LimitText(int32_t count);

    WNDPROC OriginalProc() const { return originalProc_; }

private:
    WNDPROC originalProc_ = nullptr;
};

LRESULT CALLBACK EditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
