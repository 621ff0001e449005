/*
 * Drives the settings dialog. Each test hands DialogDriver a step that acts on the open dialog's
 * handle and ends it, then checks what ShowSettingsDialog returned. The tests check the options in
 * memory and in options.xml, and where the title bar's OK button sits. They also cover re-layout
 * on WM_SIZE, painting, and whether the buttons' property is gone before the buttons are
 * destroyed.
 */
#include "DialogDriver.h"
#include "ShellTestSupport.h"

#include "core/Messages.h"
#include "core/Options.h"
#include "ui/Dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Sent, not posted, so the click is handled before the next step. The lParam carries the control's
// handle, as a real button notification does.
void Click(HWND dialog, int32_t id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class SettingsDialog : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Language 0 with the defaults WriteOptions writes: newstimeout 1, autoupdate 1,
        // autoimages 1, which is where the test cases start from.
        WriteOptions(0, "");
        application.environment = Environment();
        application.Init();
    }
    std::string OptionsFile() const { return folder.ReadBytes(L"program\\user\\options.xml"); }

    CApplication application;
};

TEST_F(SettingsDialog, OkSavesTheChosenButtons) {
    struct Case {
        const char* name;
        std::vector<int32_t> clicks;
        int32_t language, newstimeout, autoupdate, autoimages;
    };
    // The expected values are those after the clicks. For example, {IDC_THREE_DAYS, IDC_ONE_DAY}
    // ends with newstimeout 1 because the last choice wins, and clicking a check turns it from 1
    // to 0.
    const Case cases[] = {
        {"english and three days", {IDC_ENGLISH, IDC_THREE_DAYS}, 1, 3, 1, 1},
        {"seven days: neither one nor three", {IDC_SEVEN_DAYS}, 0, 7, 1, 1},
        {"one day after three", {IDC_THREE_DAYS, IDC_ONE_DAY}, 0, 1, 1, 1},
        {"both checks off", {IDC_AUTOUPDATE, IDC_AUTOIMAGES}, 0, 1, 0, 0},
        {"russian after english", {IDC_ENGLISH, IDC_RUSSIAN}, 0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same application runs every case, so the options are set back to the starting values
        // before each dialog.
        Options& options = GetOptions();
        options.language = 0;
        options.newstimeout = 1;
        options.autoupdate = 1;
        options.autoimages = 1;
        DialogDriver driver([&](HWND dialog) {
            for (int32_t id : c.clicks) Click(dialog, id);
            // IDOK is posted, so it waits in the queue until the step returns and reaches the
            // dialog after all the clicks.
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(ShowSettingsDialog(), 1);
        EXPECT_EQ(GetOptions().language.load(), c.language);
        EXPECT_EQ(GetOptions().newstimeout.load(), c.newstimeout);
        EXPECT_EQ(GetOptions().autoupdate.load(), c.autoupdate);
        EXPECT_EQ(GetOptions().autoimages.load(), c.autoimages);
        // And so the file.
        Options saved;
        // A fresh Options read from the folders shows what was written to the file, apart from
        // what stays in memory.
        LoadOptionsFromFolders(saved, ProgramFolder(), PersonalFolder());
        EXPECT_EQ(saved.language.load(), c.language);
        EXPECT_EQ(saved.newstimeout.load(), c.newstimeout);
        EXPECT_EQ(saved.autoupdate.load(), c.autoupdate);
        EXPECT_EQ(saved.autoimages.load(), c.autoimages);
    }
}

// A Backspace key-up on a button ends the dialog with 1 and saves, as OK does. WM_CLOSE ends it
// with 16 and leaves both the options and the file as they were.
TEST_F(SettingsDialog, BackOnAButtonSavesAndCloseSavesNothing) {
    {
        DialogDriver driver([](HWND dialog) {
            Click(dialog, IDC_ENGLISH);
            SendMessageW(GetDlgItem(dialog, IDC_ENGLISH), WM_KEYUP, VK_BACK, 0);
        });
        EXPECT_EQ(ShowSettingsDialog(), 1);
        EXPECT_EQ(GetOptions().language.load(), 1);
    }
    // This is the file as the first dialog saved it, which the closed second dialog must leave
    // byte for byte.
    const std::string saved = OptionsFile();
    {
        DialogDriver driver([](HWND dialog) {
            Click(dialog, IDC_RUSSIAN);
            Click(dialog, IDC_SEVEN_DAYS);
            PostMessageW(dialog, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(ShowSettingsDialog(), 16);
    }
    EXPECT_EQ(GetOptions().language.load(), 1);
    EXPECT_EQ(OptionsFile(), saved);
}

TEST_F(SettingsDialog, TheTitleBarsOkTargetEndsTheDialog) {
    DialogDriver driver([](HWND dialog) {
        HWND done = GetDlgItem(dialog, IDOK);
        ASSERT_NE(done, nullptr);
        RECT place{};
        GetWindowRect(done, &place);
        RECT client{};
        GetClientRect(dialog, &client);
        // Converts the two corners from screen to dialog client coordinates, so they compare with
        // the client rectangle.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        // The OK button must lie in the title band, within 20 pixels below DialogTitleHeight(),
        // and reach within 4 pixels of the client area's right edge.
        EXPECT_LE(place.bottom, DialogTitleHeight() + 20);
        EXPECT_GE(place.right, client.right - 4);
        SendMessageW(done, BM_CLICK, 0, 0);
    });
    EXPECT_EQ(ShowSettingsDialog(), 1);
}

TEST_F(SettingsDialog, ANewSizeLaysTheControlsOutAgainAndKeepsTheChecks) {
    DialogDriver driver([](HWND dialog) {
        Click(dialog, IDC_ENGLISH);
        Click(dialog, IDC_AUTOUPDATE);
        HWND english = GetDlgItem(dialog, IDC_ENGLISH);
        RECT before{};
        GetWindowRect(english, &before);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&before), 2);
        // Spoils the English button's place, size and text; the WM_SIZE below, at the same client
        // size, must restore all three.
        SetWindowPos(english, nullptr, 300, 300, 5, 5, SWP_NOZORDER);
        SetWindowTextW(english, L"changed");
        RECT client{};
        GetClientRect(dialog, &client);
        SendMessageW(dialog, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        RECT after{};
        GetWindowRect(english, &after);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&after), 2);
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(after.right - after.left, before.right - before.left);
        wchar_t text[64] = {};
        GetWindowTextW(english, text, 64);
        EXPECT_STREQ(text, L"English");
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(ShowSettingsDialog(), 1);
    EXPECT_EQ(GetOptions().language.load(), 1);
    // The checks made before the resize survive it: English is chosen and autoupdate is off.
    EXPECT_EQ(GetOptions().autoupdate.load(), 0);
}

}  // namespace

namespace {

TEST_F(SettingsDialog, PaintingLeavesNothingToRepaint) {
    DialogDriver driver([](HWND dialog) {
        InvalidateRect(dialog, nullptr, TRUE);
        UpdateWindow(dialog);
        // After UpdateWindow, neither the dialog nor a button may leave an update region behind.
        EXPECT_FALSE(GetUpdateRect(dialog, nullptr, FALSE));
        HWND english = GetDlgItem(dialog, IDC_ENGLISH);
        InvalidateRect(english, nullptr, TRUE);
        UpdateWindow(english);
        EXPECT_FALSE(GetUpdateRect(english, nullptr, FALSE));
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(ShowSettingsDialog(), 16);
}

}  // namespace

namespace {

// The window properties that a button still holds when its last message
// (WM_NCDESTROY) arrives, by name.
std::map<HWND, std::vector<std::wstring>> g_PropertiesAtEnd;

BOOL CALLBACK NoteProperty(HWND window, LPWSTR name, HANDLE, ULONG_PTR) {
    // Properties named by an atom (IS_INTRESOURCE) are skipped and only string names are kept.
    // Returning TRUE continues the enumeration.
    if (!IS_INTRESOURCE(name)) g_PropertiesAtEnd[window].push_back(name);
    return TRUE;
}

// A WH_CALLWNDPROC hook sees each message before the window procedure does, so the names it
// records are those still set when WM_NCDESTROY arrives.
LRESULT CALLBACK WatchEnds(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_NCDESTROY) {
        // Makes an entry even for a window with no string properties, so count() later finds every
        // destroyed button.
        g_PropertiesAtEnd[message->hwnd];
        EnumPropsExW(message->hwnd, NoteProperty, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The checks live in the buttons' properties while the dialog is open; a
// window must lose its properties before it is gone.
TEST_F(SettingsDialog, TheButtonsLoseTheirCheckedPropertyWithTheDialog) {
    const std::wstring checked = L"{2409D058-BBF2-4788-A7C3-8C6F62AA8E0F}";
    std::vector<HWND> buttons;
    g_PropertiesAtEnd.clear();
    // The hook covers only the calling thread, which is the one that calls ShowSettingsDialog.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, WatchEnds, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    DialogDriver driver([&](HWND dialog) {
        Click(dialog, IDC_ENGLISH);
        for (int32_t id : {IDC_AUTOUPDATE, IDC_ONE_DAY, IDC_THREE_DAYS, IDC_SEVEN_DAYS, IDC_RUSSIAN, IDC_ENGLISH,
                           IDC_AUTOIMAGES}) {
            buttons.push_back(GetDlgItem(dialog, id));
        }
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(ShowSettingsDialog(), 1);
    // Unhooked only after the dialog has returned, so every button's WM_NCDESTROY has been seen.
    UnhookWindowsHookEx(hook);
    ASSERT_EQ(buttons.size(), 7u);
    for (HWND button : buttons) {
        ASSERT_EQ(g_PropertiesAtEnd.count(button), 1u);
        const std::vector<std::wstring>& left = g_PropertiesAtEnd[button];
        EXPECT_EQ(std::count(left.begin(), left.end(), checked), 0) << GetDlgCtrlID(button);
    }
}

}  // namespace
