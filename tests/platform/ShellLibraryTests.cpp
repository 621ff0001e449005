/*
 * Tests the shell library's full-screen, dialog-setup, input-panel, activation and picture-loading
 * calls through the exported functions. The window and dialog tests make their shell call inside
 * WM_CREATE or WM_INITDIALOG and copy what they see into a record passed as the creation
 * parameter. Creation returns only after that handler has run, so the helper can destroy the
 * window at once and return the record. The input panel is shared state between tests: SetPanel
 * changes it, and the dialog and activation tests raise it first so that they can watch it being
 * lowered or restored. The picture tests write files into a temporary folder with the encoders
 * from PictureFiles.h and read pixels back as 0x00RRGGBB.
 */
#include "platform/aygshell/aygshell.h"

#include "PictureFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// The tests compare client sizes with the right-minus-left and bottom-minus-top extents, because
// the work area need not start at 0,0.
RECT WorkArea() {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// Compares the three low bytes one at a time and ignores the top byte. For example, 0xF00008
// against 0xFF0000 with tolerance 48 gives differences of 8, 0 and 15, so it passes; with
// tolerance 0 it fails.
bool NearColour(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int((actual >> shift) & 0xFF);
        const int e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) return false;
    }
    return true;
}

// A failed ASSERT here returns only from this helper, and the calling test goes on.
void SetPanel(bool shown) {
    SIPINFO info{};
    info.cbSize = sizeof(info);
    info.fdwFlags = shown ? SIPF_ON : SIPF_OFF;
    ASSERT_TRUE(SHSipInfo(SPI_SETSIPINFO, 0, &info, 0));
}

// A non-fatal check is used so that the helper can return the record. cbSize must be set first,
// because the call refuses records of any other size.
SIPINFO Panel() {
    SIPINFO info{};
    info.cbSize = sizeof(info);
    EXPECT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
    return info;
}

// ---- Full screen ---------------------------------------------------------------

struct CreateObservation {
    // flags is the input for SHFullScreen; client and style are filled in during WM_CREATE.
    DWORD flags = 0;
    RECT client{};
    LONG_PTR style = 0;
};

LRESULT CALLBACK FullScreenOnCreate(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // lpCreateParams is the &seen that CreateFullScreenWindow passes as the last argument to
        // CreateWindowExW.
        auto* seen = static_cast<CreateObservation*>(
            reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SHFullScreen(window, seen->flags);
        GetClientRect(window, &seen->client);
        seen->style = GetWindowLongPtrW(window, GWL_STYLE);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

CreateObservation CreateFullScreenWindow(DWORD flags) {
    // Registered once, on the first call, because registering the same class name again in this
    // process fails.
    static const ATOM kClass = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = FullScreenOnCreate;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"FullScreenTest";
        return RegisterClassW(&windowClass);
    }();
    (void)kClass;
    CreateObservation seen;
    seen.flags = flags;
    const HWND window = CreateWindowExW(0, L"FullScreenTest", L"t", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), &seen);
    EXPECT_NE(window, nullptr);
    // Everything the test needs was recorded during WM_CREATE, so the window can go at once.
    DestroyWindow(window);
    return seen;
}

TEST(ShellFullScreen, WindowIsBorderlessAndFillsTheWorkAreaWhileStillInCreate) {
    const CreateObservation seen =
        CreateFullScreenWindow(SHFS_SHOWTASKBAR | SHFS_HIDESIPBUTTON | SHFS_SHOWSTARTICON);
    const RECT work = WorkArea();
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    EXPECT_EQ(seen.client.right, work.right - work.left);
    EXPECT_EQ(seen.client.bottom, work.bottom - work.top);
    // WS_OVERLAPPEDWINDOW included both bits, so zero here shows the call removed the border.
    EXPECT_EQ(seen.style & (WS_CAPTION | WS_THICKFRAME), 0);
}

TEST(ShellFullScreen, HiddenTaskBarGivesTheWholeScreen) {
    const CreateObservation seen = CreateFullScreenWindow(SHFS_HIDETASKBAR);
    // With the taskbar hidden, the client area should equal the full screen metrics rather than
    // the work area.
    EXPECT_EQ(seen.client.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(seen.client.bottom, GetSystemMetrics(SM_CYSCREEN));
}

TEST(ShellFullScreen, RefusesWhatIsNoWindow) {
    EXPECT_FALSE(SHFullScreen(nullptr, SHFS_SHOWTASKBAR));
}

// ---- Dialog initialisation -------------------------------------------------------

struct DialogObservation {
    DWORD flags = 0;
    BOOL result = FALSE;
    RECT client{};
};

INT_PTR CALLBACK InitDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    // For WM_INITDIALOG, lParam is the value given to CreateDialogIndirectParamW, here &seen.
    auto* seen = reinterpret_cast<DialogObservation*>(lParam);
    // The mask SHIDIM_FLAGS marks the flags field as filled in.
    SHINITDLGINFO info{SHIDIM_FLAGS, dialog, seen->flags};
    seen->result = SHInitDialog(&info);
    GetClientRect(dialog, &seen->client);
    return TRUE;
}

DialogObservation RunInitDialog(DWORD flags) {
    // A captioned 100 x 50 dialog without controls.
    struct alignas(4) Template {
        // A dialog template must be DWORD aligned. The three zero WORDs after the header mean no
        // menu, the default dialog class and an empty title; the zero control count comes from
        // value-initialisation.
        DLGTEMPLATE header;
        WORD menu, windowClass, title;
    } dialogTemplate{};
    dialogTemplate.header.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    dialogTemplate.header.cx = 100;
    dialogTemplate.header.cy = 50;
    DialogObservation seen;
    seen.flags = flags;
    // The dialog is modeless, and WM_INITDIALOG runs before this call returns, so seen is already
    // filled in.
    const HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &dialogTemplate.header,
                                                   nullptr, InitDialogProc,
                                                   reinterpret_cast<LPARAM>(&seen));
    EXPECT_NE(dialog, nullptr);
    DestroyWindow(dialog);
    return seen;
}

TEST(ShellInitDialog, FullScreenDialogFillsTheWorkAreaAndLowersThePanel) {
    // The panel is raised first, so that the test can see SHIDIF_SIPDOWN lower it.
    SetPanel(true);
    const DialogObservation seen =
        RunInitDialog(SHIDIF_DONEBUTTON | SHIDIF_SIPDOWN | SHIDIF_FULLSCREENNOMENUBAR);
    const RECT work = WorkArea();
    EXPECT_TRUE(seen.result);
    EXPECT_EQ(seen.client.right, work.right - work.left);
    EXPECT_EQ(seen.client.bottom, work.bottom - work.top);
    EXPECT_EQ(Panel().fdwFlags & SIPF_ON, 0u);
}

TEST(ShellInitDialog, WithoutSizingFlagsTheDialogKeepsItsSize) {
    const DialogObservation seen = RunInitDialog(SHIDIF_DONEBUTTON);
    EXPECT_TRUE(seen.result);
    // A strict comparison: the 100-unit-wide dialog must stay narrower than the work area.
    EXPECT_LT(seen.client.right, WorkArea().right - WorkArea().left);
}

TEST(ShellInitDialog, RefusesARecordWithoutFlags) {
    // With a mask of 0 no field counts as filled in, so the flags are ignored and the call fails.
    SHINITDLGINFO info{0, nullptr, SHIDIF_SIPDOWN};
    EXPECT_FALSE(SHInitDialog(&info));
}

// ---- Input panel -----------------------------------------------------------------

TEST(ShellInputPanel, ShownPanelCoversTheBottomOfTheVisibleDesktop) {
    SetPanel(true);
    const SIPINFO shown = Panel();
    EXPECT_EQ(shown.fdwFlags & SIPF_ON, DWORD(SIPF_ON));
    // When the panel is shown, the visible desktop ends exactly where the panel begins.
    EXPECT_EQ(shown.rcVisibleDesktop.bottom, shown.rcSipRect.top);
    EXPECT_GT(shown.rcSipRect.bottom, shown.rcSipRect.top);

    SetPanel(false);
    const SIPINFO hidden = Panel();
    EXPECT_EQ(hidden.fdwFlags & SIPF_ON, 0u);
    // When the panel is hidden, the visible desktop reaches down to the bottom of the work area.
    EXPECT_EQ(hidden.rcVisibleDesktop.bottom, WorkArea().bottom);
}

TEST(ShellInputPanel, RecordOfTheWrongSizeOrUnknownActionFails) {
    SIPINFO info{};
    // Eight bytes short, so both actions must refuse it.
    info.cbSize = sizeof(info) - 8;
    EXPECT_FALSE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
    EXPECT_FALSE(SHSipInfo(SPI_SETSIPINFO, 0, &info, 0));
    info.cbSize = sizeof(info);
    // The size is correct again, but SPI_GETWORKAREA is not an action that SHSipInfo takes.
    EXPECT_FALSE(SHSipInfo(SPI_GETWORKAREA, 0, &info, 0));
    EXPECT_FALSE(SHSipInfo(SPI_GETSIPINFO, 0, nullptr, 0));
}

TEST(ShellActivation, PanelStateIsRememberedAtDeactivationAndRestoredAtActivation) {
    SHACTIVATEINFO record{};
    record.cbSize = sizeof(record);
    SetPanel(true);
    // Deactivation stores the current panel state in the record as fSipUp.
    ASSERT_TRUE(SHHandleWMActivate(nullptr, MAKEWPARAM(WA_INACTIVE, 0), 0, &record, 0));
    EXPECT_EQ(record.fSipUp, 1u);

    SetPanel(false);  // another window lowered it meanwhile
    // Activation restores the state stored in the record, whatever the panel is now.
    ASSERT_TRUE(SHHandleWMActivate(nullptr, MAKEWPARAM(WA_ACTIVE, 0), 0, &record, 0));
    EXPECT_EQ(Panel().fdwFlags & SIPF_ON, DWORD(SIPF_ON));

    SHACTIVATEINFO wrongSize{};
    wrongSize.cbSize = 12;
    EXPECT_FALSE(SHHandleWMActivate(nullptr, MAKEWPARAM(WA_ACTIVE, 0), 0, &wrongSize, 0));
    // Leaves the panel lowered for whatever test runs next.
    SetPanel(false);
}

// ---- Picture loaders -------------------------------------------------------------

// Two solid halves, red and blue: large enough blocks to survive JPEG.
TestPixels RedAndBlue() {
    // Opaque red fills the left half, x from 0 to 15, and opaque blue the right half, x from 16 to
    // 31.
    TestPixels pixels = SolidPixels(32, 16, 0xFFFF0000);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 16; x < 32; ++x) pixels.Set(x, y, 0xFF0000FF);
    }
    return pixels;
}

TEST(ShellImageFile, DecodesEveryFormatAtItsOwnSize) {
    TempFolder folder;
    const struct {
        PictureFormat format;
        const wchar_t* name;
        int tolerance;
    } cases[] = {{PictureFormat::Bmp, L"p.bmp", 0},
                 {PictureFormat::Png, L"p.png", 0},
                 {PictureFormat::Gif, L"p.gif", 0},
                 {PictureFormat::Jpeg, L"p.jpg", 48}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WritePicture(folder.File(c.name), RedAndBlue(), c.format)) << c.name;
        const HBITMAP bitmap = SHLoadImageFile(folder.File(c.name).c_str());
        ASSERT_NE(bitmap, nullptr) << c.name;
        EXPECT_EQ(BitmapSize(bitmap).cx, 32) << c.name;
        EXPECT_EQ(BitmapSize(bitmap).cy, 16) << c.name;
        // The sample points (4,8) and (28,8) lie well inside each half, away from the edge at x =
        // 16 where JPEG blurs colours.
        EXPECT_TRUE(NearColour(BitmapPixel(bitmap, 4, 8), 0xFF0000, c.tolerance)) << c.name;
        EXPECT_TRUE(NearColour(BitmapPixel(bitmap, 28, 8), 0x0000FF, c.tolerance)) << c.name;
        DeleteObject(bitmap);
    }
}

TEST(ShellImageFile, TransparentPartsComeOutWhite) {
    TempFolder folder;
    TestPixels pixels = SolidPixels(4, 1, 0x00000000);   // fully transparent
    pixels.Set(1, 0, 0x80000000);                        // half-transparent black
    pixels.Set(2, 0, 0xFF00FF00);                        // opaque green
    ASSERT_TRUE(WritePicture(folder.File(L"a.png"), pixels, PictureFormat::Png));
    const HBITMAP bitmap = SHLoadImageFile(folder.File(L"a.png").c_str());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(BitmapPixel(bitmap, 0, 0), 0xFFFFFFu);
    // Black at alpha 0x80 over white gives 255 - 128 = 127, or 0x7F, in each channel; a tolerance
    // of 1 allows 0x7E to 0x80.
    EXPECT_TRUE(NearColour(BitmapPixel(bitmap, 1, 0), 0x7F7F7F, 1));
    EXPECT_EQ(BitmapPixel(bitmap, 2, 0), 0x00FF00u);
    DeleteObject(bitmap);
}

TEST(ShellImageFile, NothingComesOfWhatIsNoPicture) {
    TempFolder folder;
    ASSERT_TRUE(WriteBytes(folder.File(L"empty.png"), ""));
    ASSERT_TRUE(WriteBytes(folder.File(L"text.jpg"), "<html><body>Not found</body></html>"));
    std::string cut = EncodePicture(RedAndBlue(), PictureFormat::Png);
    // A PNG cut to a third of its bytes, so its header is valid but its data is not complete.
    cut.resize(cut.size() / 3);
    ASSERT_TRUE(WriteBytes(folder.File(L"cut.png"), cut));
    for (const wchar_t* name : {L"empty.png", L"text.jpg", L"cut.png", L"missing.png"}) {
        const HBITMAP bitmap = SHLoadImageFile(folder.File(name).c_str());
        EXPECT_EQ(bitmap, nullptr) << name;
        if (bitmap != nullptr) DeleteObject(bitmap);
    }
    // A null path also gives no bitmap.
    EXPECT_EQ(SHLoadImageFile(nullptr), nullptr);
}

TEST(ShellImageResource, LoadsPicturesStoredAsGifResources) {
    TempFolder folder;
    // A copy of a library of ours with pictures added as resources.
    wchar_t phone[MAX_PATH];
    GetModuleFileNameW(nullptr, phone, MAX_PATH);
    std::wstring source(phone);
    // phone.dll is taken from the test executable's own folder, found by cutting the path at its
    // last backslash.
    source = source.substr(0, source.find_last_of(L'\\')) + L"\\phone.dll";
    const std::wstring library = folder.File(L"pictures.dll");
    ASSERT_TRUE(CopyFileW(source.c_str(), library.c_str(), FALSE));
    std::string png = EncodePicture(RedAndBlue(), PictureFormat::Png);
    const HANDLE update = BeginUpdateResourceW(library.c_str(), FALSE);
    ASSERT_NE(update, nullptr);
    // The same PNG bytes are stored twice, as id 7 of type "GIF" and as id 9 of type RT_RCDATA.
    ASSERT_TRUE(UpdateResourceW(update, L"GIF", MAKEINTRESOURCEW(7), 0, &png[0], DWORD(png.size())));
    ASSERT_TRUE(UpdateResourceW(update, RT_RCDATA, MAKEINTRESOURCEW(9), 0, &png[0], DWORD(png.size())));
    ASSERT_TRUE(EndUpdateResourceW(update, FALSE));

    // Loaded as a data file, so only the library's resources are read and none of its code runs.
    const HMODULE module = LoadLibraryExW(library.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const HBITMAP bitmap = SHLoadImageResource(module, 7);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(BitmapSize(bitmap).cx, 32);
    // PNG is lossless, so the blue half must match exactly.
    EXPECT_EQ(BitmapPixel(bitmap, 28, 8), 0x0000FFu);
    DeleteObject(bitmap);
    EXPECT_EQ(SHLoadImageResource(module, 8), nullptr);  // no such resource
    EXPECT_EQ(SHLoadImageResource(module, 9), nullptr);  // not of the type "GIF"
    FreeLibrary(module);
}

}  // namespace
