// The main page's commands headless: a page on a window that hands the
// program's messages to it, the update dispatcher and the popup menu
// replaced by recorders, boxes answered through the seam, the device
// described by the stand-ins' settings file, the archive in a scratch
// folder with the sample data set's articles.
#include "DeviceSettingsFile.h"
#include "HeardConnection.h"
#include "DialogDriver.h"
#include "DrawingTestSupport.h"
#include "LoopbackHttpServer.h"
#include "MainPageWindow.h"
#include "MessagePump.h"
#include "PictureFiles.h"
#include "ShellTestSupport.h"
#include "ViewerWindow.h"

#include "core/ArticleFiles.h"
#include "core/Globals.h"
#include "core/Hashes.h"
#include "core/Options.h"
#include "core/StringTable.h"
#include "core/SqliteDb.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"
#include "sample/SampleDataSet.h"
#include "sample/SampleService.h"
#include "service/AppEvents.h"
#include "service/PictureCache.h"
#include "service/ServiceWindow.h"
#include "service/WebImageMgr.h"
#include "service/WorkerThreads.h"
#include "store/DbManager.h"
#include "ui/ArticlePageBuilder.h"
#include "ui/ContentPage.h"
#include "ui/Dialogs.h"
#include "ui/MainPage.h"
#include "ui/MainPageCommands.h"
#include "ui/MessageBox.h"
#include "core/Messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Request = std::tuple<int32_t, int32_t, int32_t>;  // section, level, id
std::vector<Request> g_Requests;
int32_t g_RequestAnswer = 0;

int32_t RecordRequest(int32_t section, int32_t level, int32_t id) {
    g_Requests.emplace_back(section, level, id);
    return g_RequestAnswer;
}

struct Box {
    std::wstring text;
    UINT flags;
};
std::vector<Box> g_Boxes;
int g_BoxAnswer = IDYES;

int WINAPI AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT flags) {
    g_Boxes.push_back(Box{text, flags});
    return g_BoxAnswer;
}

// The popup menu's items as shown, and the command to choose.
struct MenuEntry {
    int32_t command;  // 0 for a separator
    std::wstring text;
};
std::vector<std::vector<MenuEntry>> g_Menus;
int32_t g_MenuChoice = 0;
HWND g_DismissTapTarget = nullptr;  // a pen-down posted here while the menu closes
POINT g_DismissTapPoint{};

int32_t RecordMenu(HMENU menu, UINT flags, int32_t, int32_t, HWND) {
    EXPECT_EQ(flags, static_cast<UINT>(TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTALIGN));
    std::vector<MenuEntry> entries;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 64;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        entries.push_back(MenuEntry{(info.fType & MFT_SEPARATOR) != 0 ? 0 : static_cast<int32_t>(info.wID), text});
    }
    g_Menus.push_back(entries);
    if (g_DismissTapTarget != nullptr) {
        PostMessageW(g_DismissTapTarget, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(g_DismissTapPoint.x, g_DismissTapPoint.y));
    }
    return g_MenuChoice;
}

// The handheld as the update-all panel meets it there: a child window
// cannot be topmost, so a raise to HWND_TOPMOST only brings the panel to the
// top of its siblings, and a sibling raised later covers it. (Wine keeps a
// topmost child above every later HWND_TOP sibling, which would hide a
// missing raise.) For the control's life, from the start of the pass.
class HandheldZOrder {
public:
    explicit HandheldZOrder(HWND control) : control_(control) {
        kept_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(control_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
        SetPropW(control_, kKeptProcedure, reinterpret_cast<HANDLE>(kept_));
        // The topmost state that the pass's start gave it goes; it stays on
        // top of its siblings, as the start's raise leaves it there.
        SetWindowPos(control_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    ~HandheldZOrder() {
        SetWindowLongPtrW(control_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(kept_));
        RemovePropW(control_, kKeptProcedure);
    }
    HandheldZOrder(const HandheldZOrder&) = delete;
    HandheldZOrder& operator=(const HandheldZOrder&) = delete;

private:
    static constexpr const wchar_t* kKeptProcedure = L"NorvaleHandheldZOrder";
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_WINDOWPOSCHANGING) {
            auto* place = reinterpret_cast<WINDOWPOS*>(lParam);
            if ((place->flags & SWP_NOZORDER) == 0 && place->hwndInsertAfter == HWND_TOPMOST) {
                place->hwndInsertAfter = HWND_TOP;
            }
        }
        const auto kept = reinterpret_cast<WNDPROC>(GetPropW(window, kKeptProcedure));
        return CallWindowProcW(kept, window, message, wParam, lParam);
    }

    HWND control_;
    WNDPROC kept_ = nullptr;
};

class MainPageCommands : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        WriteOptions(0, "<servicehost>127.0.0.1:9</servicehost>");
        application.environment = Environment();
        application.Init();
        g_Requests.clear();
        g_RequestAnswer = 0;
        g_Boxes.clear();
        g_BoxAnswer = IDYES;
        g_Menus.clear();
        g_MenuChoice = 0;
        g_DismissTapTarget = nullptr;
        keptRequest_ = SetUpdateRequestFunction(&RecordRequest);
        keptBox_ = SetScreenMessageBoxFunction(&AnswerBox);
        keptMenu_ = SetPopupMenuFunction(&RecordMenu);
        window = mainWindow.Get();
        page = std::make_unique<CMainPage>(window, nullptr);
        mainWindow.RouteTo(page.get());
        page->Create();
        page->SetSize(480, 640);
    }
    void TearDown() override {
        SetRequestNotifyWindow(nullptr);
        mainWindow.RouteTo(nullptr);
        page.reset();
        SetUpdateRequestFunction(keptRequest_);
        SetScreenMessageBoxFunction(keptBox_);
        SetPopupMenuFunction(keptMenu_);
        g_ArchivedDocs.Clear();
        g_ArchivedGalleries.Clear();
        g_CurrentArticle.Set(ArticleRecord());
        ProgramFolderTest::TearDown();
    }
    std::vector<std::wstring> BoxTexts() const {
        std::vector<std::wstring> texts;
        for (const Box& box : g_Boxes) texts.push_back(box.text);
        return texts;
    }
    static std::wstring Text(const wchar_t* key) { return GetStringTable().GetString(key); }
    // The article in the main database, as the news list and the document
    // request bring it.
    static void StoreSampleArticle(int32_t id) {
        SampleDataSet data({DefaultSampleDataFolder(), L"", L"127.0.0.1:8080"});
        std::wstring reply;
        ASSERT_TRUE(data.Reply(L"GetNewsAllShort/1", reply));
        GetDbManager()->UpdateNews(reply, nullptr);
        ASSERT_TRUE(data.Reply(L"GetDocsByDocIdList/" + std::to_wstring(id), reply));
        GetDbManager()->AddFullArticleToDB(reply, nullptr);
    }
    std::wstring PageFile(int32_t id) const {
        return GetOptions().DocumentsFolder() + L"\\d" + std::to_wstring(id) + L".html";
    }
    static bool FileExists(const std::wstring& path) {
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // The page asks for the article and a worker is to bring it.
    void AwaitArticle(int32_t section, int32_t id) {
        ShowArticle(section, id);
        const int32_t kept = g_RequestAnswer;
        g_RequestAnswer = -1;
        page->Section(section).SetState(PS_DOCUMENT, id, 1);
        g_RequestAnswer = kept;
    }
    void ShowArticle(int32_t section, int32_t id) {
        CContentPage& shown = page->Section(section);
        page->SwitchSection(section, PS_LIST, 0);
        shown.state = PS_DOCUMENT;
        shown.documentId = id;
        page->CommandBar().SetState(CB_ADD_TO_ARCHIVE);
    }
    // An update-all pass started from the menu against a service that holds
    // every reply (by default: answers nothing for a minute): once its first
    // request has arrived, the pass runs and holds the input until EndPass.
    static ScriptedReply HeldReply() {
        ScriptedReply held = ScriptedReply::Status(503);
        held.delayBeforeReplyMs = 60000;
        return held;
    }
    void StartHeldPass(LoopbackHttpServer& service, const ScriptedReply& held = HeldReply()) {
        service.SetHandler([held](const RecordedRequest&) { return held; });
        GetOptions().SetServiceHost(service.Address());
        // The pass reports to the page's window, as to the main window.
        SetRequestNotifyWindow(window);
        g_MenuChoice = IDM_UPDATE_ALL;
        g_BoxAnswer = IDOK;
        page->OnCommandBar(window, 308, CB_MENU);
        ASSERT_TRUE(page->UpdateAllRunning());
        // The pass locks through the window before its first request.
        ASSERT_TRUE(PumpMessagesUntil([&] { return !service.Requests().empty(); }, 30000));
    }
    void EndPass() {
        StopWorkers();
        AllowWorkers();
        PumpMessages();
        SetRequestNotifyWindow(nullptr);
    }
    // No shown sibling lies over the control: it is on top where it stands.
    static bool NothingShownOver(HWND control) {
        RECT own{};
        GetWindowRect(control, &own);
        for (HWND above = GetWindow(control, GW_HWNDPREV); above != nullptr; above = GetWindow(above, GW_HWNDPREV)) {
            RECT other{};
            RECT common{};
            GetWindowRect(above, &other);
            if (IsWindowVisible(above) && IntersectRect(&common, &own, &other)) return false;
        }
        return true;
    }

    CApplication application;
    MainPageWindow mainWindow;
    HWND window = nullptr;
    std::unique_ptr<CMainPage> page;
    UpdateRequestFunction keptRequest_ = nullptr;
    ScreenMessageBoxFunction keptBox_ = nullptr;
    PopupMenuFunction keptMenu_ = nullptr;
};

TEST_F(MainPageCommands, TheRefreshButtonAsksForTheShownListOnlyWhenItMay) {
    struct Case {
        const char* name;
        bool locked;
        int32_t command;
        int32_t section;
        bool offline;
        int32_t answer;
        std::vector<Request> requests;
        bool noInternetBox;
        bool progressShown;
    };
    const Case cases[] = {
        {"input locked", true, CB_UPDATE, SEC_RUBRICS, false, -1, {}, false, false},
        {"command 8", false, 8, SEC_RUBRICS, false, -1, {}, false, false},
        {"in the archive", false, CB_UPDATE, SEC_ARCHIVE, false, -1, {}, false, false},
        {"offline", false, CB_UPDATE, SEC_RUBRICS, true, -1, {}, true, false},
        {"a worker started", false, CB_UPDATE, SEC_RUBRICS, false, -1, {{SEC_RUBRICS, PS_LIST, 12}}, false, true},
        {"loaded at once", false, CB_UPDATE, SEC_RUBRICS, false, 0, {{SEC_RUBRICS, PS_LIST, 12}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeardConnection device(c.offline ? L"connection = offline" : L"connection = connected");
        page->SwitchSection(c.section, PS_LIST, 12);
        page->Section(c.section).state = PS_LIST;
        page->Section(c.section).listId = 12;
        page->ProgressLine().Finish(1);
        GetOptions().forceUpdate = 0;
        g_Requests.clear();
        g_Boxes.clear();
        g_RequestAnswer = c.answer;
        page->OnUserMessage(window, WM_LOCK_INPUT, c.locked ? 0 : 1, 0);
        page->OnCommandBar(window, 308, c.command);
        EXPECT_EQ(g_Requests, c.requests);
        EXPECT_EQ(GetOptions().forceUpdate.load(), c.requests.empty() ? 0 : 1);
        EXPECT_EQ(BoxTexts(), c.noInternetBox ? std::vector<std::wstring>{Text(L"noinet")} : std::vector<std::wstring>{});
        EXPECT_EQ(page->ProgressLine().IsVisible() != 0, c.progressShown);
        page->OnUserMessage(window, WM_LOCK_INPUT, 1, 0);
    }
}

TEST_F(MainPageCommands, TheMenuHoldsTheClearItemsOnlyInTheArchive) {
    const std::vector<int32_t> archive = {IDM_CLEAR_LIST, IDM_CLEAR_ALL, 0, IDM_UPDATE_ALL, IDM_SETTINGS, 0,
                                          IDM_HELP,       IDM_ABOUT,     0, IDM_EXIT};
    const std::vector<int32_t> elsewhere = {IDM_UPDATE_ALL, IDM_SETTINGS, 0, IDM_HELP, IDM_ABOUT, 0, IDM_EXIT};
    for (int32_t section : {SEC_ARCHIVE, SEC_NEWS, SEC_SEARCH}) {
        SCOPED_TRACE(section);
        g_Menus.clear();
        EXPECT_EQ(page->ShowMenu(section), 0);
        ASSERT_EQ(g_Menus.size(), 1u);
        std::vector<int32_t> commands;
        for (const MenuEntry& entry : g_Menus[0]) {
            commands.push_back(entry.command);
            if (entry.command == IDM_EXIT) {
                EXPECT_EQ(entry.text, Text(L"menu1"));
            }
            if (entry.command == IDM_CLEAR_LIST) {
                EXPECT_EQ(entry.text, Text(L"menu6"));
            }
        }
        EXPECT_EQ(commands, section == SEC_ARCHIVE ? archive : elsewhere);
    }
}

TEST_F(MainPageCommands, TheTapThatDismissedTheMenuOnTheMenuButtonDoesNotOpenItAgain) {
    PaintToPixels(page->CommandBar());  // the bar's hit rectangles
    const RECT menuButton = page->CommandBar().HitRect(CToolBarControl::kMenuRect);
    ASSERT_GT(menuButton.right, menuButton.left);
    struct Case {
        const char* name;
        bool tapOnMenuButton;
        std::vector<int32_t> next;  // the next two ShowMenu answers
    };
    const Case cases[] = {
        {"dismissed by a tap on the menu button", true, {-1, 0}},
        {"dismissed elsewhere", false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_DismissTapTarget = c.tapOnMenuButton ? page->CommandBar().GetHwnd() : nullptr;
        g_DismissTapPoint = {(menuButton.left + menuButton.right) / 2, (menuButton.top + menuButton.bottom) / 2};
        g_Menus.clear();
        EXPECT_EQ(page->ShowMenu(SEC_NEWS), 0);
        g_DismissTapTarget = nullptr;
        PumpMessages();
        std::vector<int32_t> next;
        for (int i = 0; i < 2; ++i) next.push_back(page->ShowMenu(SEC_NEWS));
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(g_Menus.size(), c.tapOnMenuButton ? 2u : 3u);
    }
    // A chosen command leaves the menu armed.
    g_MenuChoice = IDM_HELP;
    EXPECT_EQ(page->ShowMenu(SEC_NEWS), IDM_HELP);
    g_MenuChoice = 0;
    EXPECT_EQ(page->ShowMenu(SEC_NEWS), 0);
}

TEST_F(MainPageCommands, UpdateAllAsksFirstAndRunsTheCountedPass) {
    g_MenuChoice = IDM_UPDATE_ALL;
    // Cancel.
    g_BoxAnswer = IDCANCEL;
    page->OnCommandBar(window, 308, CB_MENU);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(L"update_all")});
    EXPECT_EQ(g_Boxes[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_FALSE(page->UpdateIndicator().IsVisible());
    // OK offline.
    g_Boxes.clear();
    g_BoxAnswer = IDOK;
    {
        HeardConnection device(L"connection = offline");
        page->OnCommandBar(window, 308, CB_MENU);
    }
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{Text(L"update_all"), Text(L"noinet")}));
    EXPECT_FALSE(page->UpdateIndicator().IsVisible());
    EXPECT_FALSE(page->UpdateAllRunning());
    // OK online: the pass runs as a worker that shut-down waits for.
    g_Boxes.clear();
    page->OnCommandBar(window, 308, CB_MENU);
    EXPECT_TRUE(page->UpdateAllRunning());
    EXPECT_TRUE(page->InputLocked());
    EXPECT_GE(RunningWorkerCount(), 1u);
    StopWorkers();
    AllowWorkers();
    PumpMessages();
    // The pass ended (the service is unreachable) and unlocked the input.
    EXPECT_EQ(RunningWorkerCount(), 0u);
    EXPECT_FALSE(page->InputLocked());
    // Its report to the main window.
    g_Boxes.clear();
    page->OnUserMessage(window, WM_UPDATE_ALL_DONE, 1, 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(L"update_completed")});
    EXPECT_FALSE(page->UpdateAllRunning());
}

// One box per pass, saying what happened; the reader's own cancel is no
// warning.
TEST_F(MainPageCommands, APassEndsWithABoxThatSaysWhetherItUpdated) {
    const struct {
        WPARAM success;
        LPARAM shortfall;
        const wchar_t* key;
        UINT icon;
    } cases[] = {
        {1, 0, L"update_completed", MB_ICONINFORMATION},
        {0, kPassIncomplete, L"update_failed", MB_ICONEXCLAMATION},
        {0, kPassNoConnection, L"noinet", MB_ICONEXCLAMATION},
        {0, kPassCancelled, L"update_cancelled", MB_ICONINFORMATION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        g_Boxes.clear();
        page->OnUserMessage(window, WM_UPDATE_ALL_DONE, c.success, c.shortfall);
        ASSERT_EQ(g_Boxes.size(), 1u);
        EXPECT_EQ(g_Boxes[0].text, Text(c.key));
        EXPECT_NE(g_Boxes[0].text, std::wstring(c.key)) << "a text of the language table";
        EXPECT_EQ(g_Boxes[0].flags & MB_ICONMASK, c.icon);
        EXPECT_FALSE(page->UpdateAllRunning());
    }
}

TEST_F(MainPageCommands, APassThatCannotStartLeavesTheInputUnlocked) {
    g_MenuChoice = IDM_UPDATE_ALL;
    g_BoxAnswer = IDOK;
    StopWorkers();
    page->OnCommandBar(window, 308, CB_MENU);
    AllowWorkers();
    EXPECT_FALSE(page->UpdateIndicator().IsVisible());
    EXPECT_FALSE(page->InputLocked());
    EXPECT_FALSE(page->UpdateAllRunning());
    // The page takes commands again.
    page->OnCommandBar(window, 308, CB_ARCHIVE);
    EXPECT_EQ(page->CurrentPage(), &page->Section(SEC_ARCHIVE));
}

// What ends a download's line or lays the page out again, run while an
// update-all pass holds the input: the pass keeps its lock, its panel the
// pen and the keys and stays over the page (no list under it takes an
// Enter), and the menu's update all starts no second pass.
TEST_F(MainPageCommands, WhileAPassRunsNothingElseOpensTheInputOrStartsASecondPass) {
    LoopbackHttpServer service;
    const std::wstring keptHost = GetOptions().ServiceHost();
    ShowWindow(window, SW_SHOW);
    StoreSampleArticle(1001);
    const auto articleArrives = [&] {
        page->OnUserMessage(window, WM_DATA_READY, DataReadyParam(SEC_NEWS, PS_DOCUMENT), 1001);
    };
    const auto article = [&] { AwaitArticle(SEC_NEWS, 1001); };
    const auto rubrics = [&] { page->SwitchSection(SEC_RUBRICS, PS_CATALOGUE, 0); };
    const auto rotation = [&] { page->SetSize(640, 480); };
    struct Case {
        const char* name;
        bool lineShown;  // the article's download shows its line
        std::function<void()> show;  // what the page shows when the pass starts
        std::function<void()> unlocker;
    };
    const Case cases[] = {
        {"the article arrives", false, article, articleArrives},
        {"the article arrives under its line", true, article, articleArrives},
        {"the size changes", false, article, rotation},
        {"a rotation over a catalogue", false, rubrics, rotation},
        {"a rotation under a download's line", true, rubrics, rotation},
        {"a search ends", false, article, [&] { page->OnUserMessage(window, WM_SEARCH_DONE, 0, 0); }},
        {"a search ends under its line", true, article, [&] { page->OnUserMessage(window, WM_SEARCH_DONE, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        StartHeldPass(service);
        const HWND indicator = page->UpdateIndicator().GetHwnd();
        const HandheldZOrder handheld(indicator);
        ASSERT_TRUE(NothingShownOver(indicator));
        if (c.lineShown) page->OnUserMessage(window, WM_SET_PROGRESS, 1, 50);
        ASSERT_TRUE(page->InputLocked());
        c.unlocker();
        EXPECT_TRUE(page->InputLocked());
        EXPECT_EQ(GetCapture(), indicator);
        EXPECT_EQ(GetFocus(), indicator);
        EXPECT_TRUE(NothingShownOver(indicator));
        g_Boxes.clear();
        page->OnCommandBar(window, 308, CB_MENU);
        EXPECT_TRUE(g_Boxes.empty());
        EXPECT_EQ(RunningWorkerCount(), 1u);
        EndPass();
        if (page->ProgressLine().IsVisible() != 0) page->ProgressLine().Finish(1);
        EXPECT_FALSE(page->InputLocked());
        EXPECT_FALSE(page->UpdateAllRunning());
        page->SetSize(480, 640);
    }
    GetOptions().SetServiceHost(keptHost);
}

// Between the pass's unlock and its report the input is open again, but the
// pass has not ended: update all is still refused.
TEST_F(MainPageCommands, UpdateAllIsRefusedUntilTheRunningPassHasReported) {
    LoopbackHttpServer service;
    const std::wstring keptHost = GetOptions().ServiceHost();
    StartHeldPass(service);
    // The first two of the pass's last three messages.
    page->OnUserMessage(window, WM_LOCK_INPUT, 1, kLockByUpdateAll);
    SendMessageW(page->UpdateIndicator().GetHwnd(), WM_UPDATE_STATUS, 0, 0);
    ASSERT_FALSE(page->InputLocked());
    g_Boxes.clear();
    page->OnCommandBar(window, 308, CB_MENU);
    EXPECT_TRUE(g_Boxes.empty());
    EXPECT_FALSE(page->UpdateIndicator().IsVisible());
    EXPECT_EQ(RunningWorkerCount(), 1u);
    EndPass();
    EXPECT_FALSE(page->UpdateAllRunning());
    GetOptions().SetServiceHost(keptHost);
}

// A list's Enter or tap (the page change or deletion it asks for) while a
// download's line or an update-all pass holds the input opens and deletes
// nothing; once the input is free again the same request is served.
TEST_F(MainPageCommands, WhileTheInputIsLockedAListOpensAndDeletesNothing) {
    struct Holder {
        const char* name;
        std::function<void()> lock;
        std::function<void()> unlock;
    };
    const Holder holders[] = {
        {"a download's line", [&] { page->OnUserMessage(window, WM_SET_PROGRESS, 1, 50); },
         [&] { page->OnUserMessage(window, WM_SET_PROGRESS, 0, 1); }},
        {"an update-all pass", [&] { page->OnUserMessage(window, WM_LOCK_INPUT, 0, kLockByUpdateAll); },
         [&] { page->OnUserMessage(window, WM_LOCK_INPUT, 1, kLockByUpdateAll); }},
    };
    const Request opened{SEC_NEWS, PS_DOCUMENT, 1001};
    g_BoxAnswer = IDNO;
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.name);
        page->SwitchSection(SEC_NEWS, PS_LIST, 0);
        g_Requests.clear();
        g_Boxes.clear();
        holder.lock();
        ASSERT_TRUE(page->InputLocked());
        page->OnUserMessage(window, WM_CHANGE_PAGE_STATE, 1001, PS_OPEN);
        page->OnUserMessage(window, WM_DELETE_ITEM, 1001, 0);
        EXPECT_EQ(page->CurrentPage()->state, PS_LIST);
        EXPECT_TRUE(g_Requests.empty());
        EXPECT_TRUE(g_Boxes.empty()) << "no delete was asked";
        holder.unlock();
        ASSERT_FALSE(page->InputLocked());
        page->OnUserMessage(window, WM_CHANGE_PAGE_STATE, 1001, PS_OPEN);
        page->OnUserMessage(window, WM_DELETE_ITEM, 1001, 0);
        EXPECT_EQ(page->CurrentPage()->state, PS_DOCUMENT);
        EXPECT_EQ(g_Requests, std::vector<Request>{opened});
        EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(L"delitem")});
    }
}

// A cancel while the pass waits in a request whose reply trickles in for a
// minute: the request is broken off, no other goes out, and the pass ends
// at once with its lock, pen and panel gone and its failure reported.
TEST_F(MainPageCommands, CancelEndsAPassThatWaitsInATricklingReply) {
    // The cancel's event, as the program's start makes it (kept when an
    // earlier test made it).
    const bool eventsMade = g_AppEvents[StopUpdateAllEvent] == nullptr;
    if (eventsMade) CreateAppEvents();
    LoopbackHttpServer service;
    const std::wstring keptHost = GetOptions().ServiceHost();
    ScriptedReply trickle = ScriptedReply::Ok(std::string(600, ' '));
    trickle.pieceSize = 1;
    trickle.pieceDelayMs = 100;
    StartHeldPass(service, trickle);
    const HWND indicator = page->UpdateIndicator().GetHwnd();
    const RECT& button = page->UpdateIndicator().CancelRect();
    const LPARAM point = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    g_Boxes.clear();
    SendMessageW(indicator, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(indicator, WM_LBUTTONUP, 0, point);
    EXPECT_TRUE(PumpMessagesUntil([] { return RunningWorkerCount() == 0; }, 30000))
        << "the pass still waits in its request";
    EXPECT_EQ(service.Requests().size(), 1u);
    EXPECT_FALSE(page->InputLocked());
    EXPECT_NE(GetCapture(), indicator);
    EXPECT_EQ(page->UpdateIndicator().IsVisible(), 0);
    EXPECT_FALSE(page->UpdateAllRunning());
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(L"update_cancelled")});
    EndPass();
    GetOptions().SetServiceHost(keptHost);
    if (eventsMade) CloseAppEvents();
}

// A rotation while a download's line runs: the line keeps its lock and the pen.
TEST_F(MainPageCommands, ARotationDuringADownloadKeepsTheLinesLockAndPen) {
    page->OnUserMessage(window, WM_SET_PROGRESS, 1, 50);
    ASSERT_TRUE(page->InputLocked());
    ASSERT_EQ(GetCapture(), page->ProgressLine().GetHwnd());
    page->SetSize(640, 480);
    EXPECT_TRUE(page->InputLocked());
    EXPECT_EQ(GetCapture(), page->ProgressLine().GetHwnd());
    page->OnUserMessage(window, WM_DATA_READY, DataReadyParam(SEC_NEWS, PS_LIST), 0);
    EXPECT_FALSE(page->InputLocked());
    EXPECT_EQ(GetCapture(), nullptr);
}

// The article slot is shared with the document downloads: an article that
// arrives while another download has put its own there shows the page's
// article, read from the store (the archive's in the archive).
TEST_F(MainPageCommands, AnArrivingArticleIsThePagesEvenWhenTheSharedSlotHoldsAnother) {
    StoreSampleArticle(1001);
    ShowArticle(SEC_NEWS, 1001);
    g_BoxAnswer = IDYES;
    page->OnCommandBar(window, 308, CB_ADD_TO_ARCHIVE);
    ASSERT_TRUE(GetDbManager()->IsDocArchived(1001));
    ArticleRecord stored;
    ASSERT_EQ(GetDbManager()->ReadArticle(1001, stored), 1);
    ArticleRecord other;
    other.id = 1002;
    other.title = L"Чужая статья";
    for (int32_t section : {SEC_NEWS, SEC_ARCHIVE}) {
        SCOPED_TRACE(section);
        AwaitArticle(section, 1001);
        page->Section(section).article = ArticleRecord();
        g_CurrentArticle.Set(other);
        page->OnUserMessage(window, WM_DATA_READY, DataReadyParam(section, PS_DOCUMENT), 1001);
        EXPECT_EQ(page->Section(section).article.id, 1001);
        EXPECT_EQ(page->Section(section).article.title, stored.title);
    }
}

TEST_F(MainPageCommands, AddingAnArticleWritesItsPageAndRowOnlyOnYes) {
    StoreSampleArticle(1001);
    const std::wstring file = PageFile(1001);
    // No: nothing.
    ShowArticle(SEC_NEWS, 1001);
    g_BoxAnswer = IDNO;
    page->OnCommandBar(window, 308, CB_ADD_TO_ARCHIVE);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(L"addtoarchive")});
    EXPECT_FALSE(GetDbManager()->IsDocArchived(1001));
    EXPECT_FALSE(FileExists(file));
    // Yes: page file, row, flags, no action button.
    GetHashes().archivedDocsDirty = 0;
    GetHashes().archivedGalleriesDirty = 0;
    g_BoxAnswer = IDYES;
    page->OnUserMessage(window, WM_NAVIGATE, 0, NAV_ADD_TO_ARCHIVE);
    EXPECT_TRUE(GetDbManager()->IsDocArchived(1001));
    EXPECT_TRUE(FileExists(file));
    EXPECT_NE(ReadArchivedArticlePage(file).find(L"<html>"), std::wstring::npos);
    EXPECT_EQ(GetHashes().archivedDocsDirty.load(), 1);
    EXPECT_EQ(GetHashes().archivedGalleriesDirty.load(), 1);
    EXPECT_EQ(page->CommandBar().State(), CToolBarControl::kNoAction);
    // Already archived: nothing is written again.
    ASSERT_TRUE(DeleteFileW(file.c_str()));
    page->CommandBar().SetState(CB_ADD_TO_ARCHIVE);
    page->OnCommandBar(window, 308, CB_ADD_TO_ARCHIVE);
    EXPECT_FALSE(FileExists(file));
    EXPECT_EQ(page->CommandBar().State(), CB_ADD_TO_ARCHIVE);
}

// The archive is read offline: an article whose text has not come is not
// kept without it, and the reader is told why.
TEST_F(MainPageCommands, AnArticleWhoseTextHasNotComeIsNotSavedAndTheReaderIsTold) {
    StoreSampleArticle(1001);
    const std::wstring text = ArticleTextPath(1001);
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(text, kept));
    ASSERT_TRUE(DeleteFileW(text.c_str()));
    ShowArticle(SEC_NEWS, 1001);
    page->OnCommandBar(window, 308, CB_ADD_TO_ARCHIVE);
    ASSERT_EQ(BoxTexts(), std::vector<std::wstring>{Text(L"archive_needs_text")});
    EXPECT_NE(Text(L"archive_needs_text"), L"archive_needs_text");
    EXPECT_EQ(g_Boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_FALSE(GetDbManager()->IsDocArchived(1001));
    EXPECT_FALSE(FileExists(PageFile(1001)));
    EXPECT_EQ(page->CommandBar().State(), CB_ADD_TO_ARCHIVE);

    // Once the text has come, the article is saved with it.
    ASSERT_TRUE(WriteWholeFile(text, kept));
    g_Boxes.clear();
    page->OnCommandBar(window, 308, CB_ADD_TO_ARCHIVE);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(L"addtoarchive")});
    EXPECT_TRUE(GetDbManager()->IsDocArchived(1001));
    EXPECT_EQ(ReadArchivedArticlePage(PageFile(1001)).find(Text(L"no_text")), std::wstring::npos);
}

// A link of a saved article ("Читайте также", the pager) to an article that
// is not saved shows that article as it does elsewhere, not an empty page.
TEST_F(MainPageCommands, ALinkInASavedArticleOpensAnArticleThatIsNotSaved) {
    StoreSampleArticle(1001);
    StoreSampleArticle(1005);
    ShowArticle(SEC_NEWS, 1001);
    page->OnCommandBar(window, 308, CB_ADD_TO_ARCHIVE);
    ASSERT_TRUE(GetDbManager()->IsDocArchived(1001));
    ArticleRecord saved;
    ASSERT_EQ(GetDbManager()->ReadArchivedDoc(1001, saved), 1);
    ArticleRecord linked;
    ASSERT_EQ(GetDbManager()->ReadArticle(1005, linked), 1);
    ASSERT_FALSE(linked.title.empty());

    // The program's own dispatcher.
    SetUpdateRequestFunction(nullptr);
    CContentPage& archive = page->Section(SEC_ARCHIVE);
    page->SwitchSection(SEC_ARCHIVE, PS_LIST, 1);
    archive.SetState(PS_DOCUMENT, 1001, 1);
    EXPECT_EQ(archive.article.id, 1001);
    EXPECT_EQ(archive.article.title, saved.title);
    EXPECT_EQ(page->CommandBar().State(), CB_DELETE);

    EXPECT_EQ(page->OnHotspot(archive.Viewer().GetHwnd(), L"doc://1005"), 1);
    EXPECT_EQ(archive.state, PS_DOCUMENT);
    EXPECT_EQ(archive.documentId, 1005);
    EXPECT_EQ(archive.article.id, 1005);
    EXPECT_EQ(archive.article.title, linked.title);
    // It may be saved from there.
    EXPECT_EQ(page->CommandBar().State(), CB_ADD_TO_ARCHIVE);
}

// The image thread, as the program's start runs it, for one test.
class RunningImageThread {
public:
    RunningImageThread() : eventsMade_(g_AppEvents[StopThreadsEvent] == nullptr) {
        if (eventsMade_) CreateAppEvents();
        CWebImageMgr::InitImaging();
        Start();
    }
    ~RunningImageThread() {
        CWebImageMgr::StopImagesThread();
        CWebImageMgr::ReleaseImaging();
        if (eventsMade_) {
            CloseAppEvents();
        } else {
            ResetEvent(g_AppEvents[StopThreadsEvent]);
        }
    }
    RunningImageThread(const RunningImageThread&) = delete;
    RunningImageThread& operator=(const RunningImageThread&) = delete;
    // After a stop: what was queued is gone, as after the program's restart.
    static void Start() {
        ResetEvent(g_AppEvents[StopThreadsEvent]);
        CWebImageMgr::StartImagesThread();
    }

private:
    bool eventsMade_;
};

// A saved article's picture, the one its page shows, is the article's own,
// whether or not it has a gallery, and whatever became of its download at
// the save: the next read of the archive's copy online brings what the
// archive lacks into it, and then it shows offline with the picture cache
// gone; deleting the article deletes it, and a gallery saved with the
// article keeps its photos.
TEST_F(MainPageCommands, ASavedArticlesPictureShowsOfflineAndGoesWithTheArticle) {
    enum class AtSave { Cached, Fetched, Failing, FailingThenCached };
    struct Case {
        const char* name;
        bool gallery;
        AtSave atSave;
    };
    const Case cases[] = {
        {"gallery, cached at the save", true, AtSave::Cached},
        {"no gallery, cached at the save", false, AtSave::Cached},
        {"gallery, fetched after the save", true, AtSave::Fetched},
        {"no gallery, fetched after the save", false, AtSave::Fetched},
        {"gallery, failing at the save, online at the next read", true, AtSave::Failing},
        {"no gallery, failing at the save, online at the next read", false, AtSave::Failing},
        {"no gallery, failing at the save, cached by the next read", false, AtSave::FailingThenCached},
    };
    constexpr int32_t kArticle = 1001;
    constexpr int32_t kGallery = 2001;
    StoreSampleArticle(kArticle);
    SqliteDb db;
    db.Open(ProgramFolder() + L"\\data\\database.db");
    RunningImageThread images;
    // One try: the save's request is given up at its first failure.
    struct OneTry {
        OneTry() { CWebImageMgr::SetRetryPolicy(1, 0); }
        ~OneTry() { CWebImageMgr::SetRetryPolicy(5, 2000); }
    } oneTry;
    ViewerWindow viewer;
    CContentPage& archive = page->Section(SEC_ARCHIVE);
    uint32_t colour = 0xFF102030u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        colour += 0x00101010u;
        const std::string picture = EncodePicture(SolidPixels(8, 6, colour), PictureFormat::Png);
        auto service = std::make_unique<LoopbackHttpServer>();
        const std::wstring host = L"http://" + service->Address();
        const std::wstring url = host + L"/pictures/inner.png";
        const std::wstring photo = host + L"/pictures/photo.png";
        db.Execute("DELETE FROM Gallery;");
        // Its thumbnail is the gallery's cover (not served, so not kept).
        db.Execute("UPDATE Content SET URL_Thumb='" + WideToAnsi(host, CP_UTF8) + "/pictures/thumb.png', URL_Inner='" +
                   WideToAnsi(url, CP_UTF8) + "', GallID=" + std::to_string(c.gallery ? kGallery : 0) +
                   " WHERE Base_Id=1001;");
        if (c.gallery) {
            // Its photo was seen, so it is saved with it.
            db.Execute("INSERT INTO Gallery(GallId, nOrder, Owner, Comment, URL_BigPic, URL_Thumb, toDelete) VALUES "
                       "(2001, 1, 'o', 'c', '" + WideToAnsi(photo, CP_UTF8) + "', '', 0);");
            ASSERT_TRUE(WriteWholeFile(PictureCachePath(PictureKey(photo)), picture));
        }
        if (c.atSave == AtSave::Cached) ASSERT_TRUE(WriteWholeFile(PictureCachePath(PictureKey(url)), picture));
        service->Script("/pictures/inner.png", c.atSave == AtSave::Fetched ? ScriptedReply::Ok(picture)
                                                                            : ScriptedReply::Status(404));

        ShowArticle(SEC_NEWS, kArticle);
        page->OnCommandBar(window, 308, CB_ADD_TO_ARCHIVE);
        ASSERT_TRUE(GetDbManager()->IsDocArchived(kArticle));
        if (c.atSave == AtSave::Fetched) {
            EXPECT_TRUE(PumpMessagesUntil([&] { return FileExists(ArchivedPicturePath(url)); }, 30000));
        } else if (c.atSave != AtSave::Cached) {
            ASSERT_TRUE(PumpMessagesUntil([&] { return !service->RequestsTo("/pictures/inner.png").empty(); }, 30000));
        }
        // Whatever the save's request did is over; the program goes on.
        CWebImageMgr::StopImagesThread();
        RunningImageThread::Start();
        if (c.atSave == AtSave::Failing) service->Script("/pictures/inner.png", ScriptedReply::Ok(picture));
        if (c.atSave == AtSave::FailingThenCached) {
            ASSERT_TRUE(WriteWholeFile(PictureCachePath(PictureKey(url)), picture));
        }

        // The next read, online.
        page->SwitchSection(SEC_ARCHIVE, PS_LIST, 1);
        archive.SetState(PS_DOCUMENT, kArticle, 1);
        ASSERT_TRUE(archive.ShowsArchivedCopy());
        EXPECT_EQ(page->OnInlineImage(viewer.window, L"img:" + url, 40), 1);
        EXPECT_TRUE(PumpMessagesUntil(
            [&] { return FileExists(ArchivedPicturePath(url)) && archive.awaitedPictures.empty(); }, 30000));

        // Offline, the cache gone: the archive's copy, nothing awaited.
        service.reset();
        DeleteFileW(PictureCachePath(PictureKey(url)).c_str());
        DeleteFileW(PictureCachePath(PictureKey(photo)).c_str());
        archive.awaitedPictures.clear();
        ViewerWindow::Given().clear();
        EXPECT_EQ(page->OnInlineImage(viewer.window, L"img:" + url, 41), 1);
        EXPECT_TRUE(archive.awaitedPictures.empty());
        EXPECT_EQ(ViewerWindow::Given().size(), 1u);
        if (!ViewerWindow::Given().empty()) {
            EXPECT_EQ(BitmapPixel(ViewerWindow::Given()[0].bitmap, 1, 1), colour & 0xFFFFFFu);
        }

        // Deleted with the article; the gallery stays with its photo.
        GetDbManager()->DeleteArchivedDoc(kArticle);
        GetDbManager()->DeleteArchivedGalleriesOfDoc(kArticle);
        EXPECT_FALSE(FileExists(ArchivedPicturePath(url)));
        EXPECT_EQ(GetDbManager()->IsGalleryArchived(kGallery), c.gallery);
        EXPECT_EQ(FileExists(ArchivedPicturePath(photo)), c.gallery);
        GetDbManager()->ClearArchive(2);
        page->SwitchSection(SEC_NEWS, PS_LIST, 0);
    }
}

// An archived gallery of which nothing was kept (saved before its photos
// were known), opened offline: its page says so in its own words, with no
// connection box and no page that waits for ever.
TEST_F(MainPageCommands, OfflineAnArchivedGalleryWithNothingKeptSaysSo) {
    ASSERT_EQ(GetDbManager()->SaveGalleryToArchive(70, 0, 0), 1);
    HeardConnection device(L"connection = offline");
    SetUpdateRequestFunction(nullptr);
    CContentPage& archive = page->Section(SEC_ARCHIVE);
    page->SwitchSection(SEC_ARCHIVE, PS_LIST, 2);
    archive.SetState(PS_PHOTO, 70, 1);
    EXPECT_EQ(archive.state, PS_PHOTO);
    EXPECT_EQ(std::wstring(archive.PhotoView().StateTextKey()), L"gallery_not_saved");
    EXPECT_NE(Text(L"gallery_not_saved"), L"gallery_not_saved");
    EXPECT_TRUE(g_Boxes.empty());
}

TEST_F(MainPageCommands, APageThatCannotBeWrittenLeavesNeitherRowNorFile) {
    StoreSampleArticle(1001);
    const std::wstring file = PageFile(1001);
    // A folder in the page's place: the page cannot be moved there.
    ASSERT_TRUE(CreateDirectoryW(file.c_str(), nullptr));
    ShowArticle(SEC_NEWS, 1001);
    page->OnCommandBar(window, 308, CB_ADD_TO_ARCHIVE);
    EXPECT_FALSE(GetDbManager()->IsDocArchived(1001));
    EXPECT_EQ(page->CommandBar().State(), CB_ADD_TO_ARCHIVE);
    RemoveDirectoryW(file.c_str());
    // An article that the store does not have: no page either.
    ShowArticle(SEC_NEWS, 99999);
    page->OnCommandBar(window, 308, CB_ADD_TO_ARCHIVE);
    EXPECT_FALSE(GetDbManager()->IsDocArchived(99999));
    EXPECT_FALSE(FileExists(PageFile(99999)));
}

TEST_F(MainPageCommands, AStoreFailureWhileSavingLeavesNoPageBehindAndCrossesNoWindowProcedure) {
    StoreSampleArticle(1001);
    {
        SqliteDb archive;
        archive.Open(GetOptions().DocumentsFolder() + L"\\archive.db");
        archive.Execute("CREATE TRIGGER refuse BEFORE INSERT ON Docs BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    }
    // The manager's connection meets the new schema once; after that the save fails.
    ShowArticle(SEC_NEWS, 1001);
    page->OnCommandBar(window, 308, CB_ADD_TO_ARCHIVE);
    page->OnCommandBar(window, 308, CB_ADD_TO_ARCHIVE);
    EXPECT_FALSE(GetDbManager()->IsDocArchived(1001));
    EXPECT_FALSE(FileExists(PageFile(1001)));
    EXPECT_EQ(page->CommandBar().State(), CB_ADD_TO_ARCHIVE);
}

TEST_F(MainPageCommands, ClearingTheArchiveFollowsTheShownList) {
    StoreSampleArticle(1001);
    ShowArticle(SEC_NEWS, 1001);
    page->OnCommandBar(window, 308, CB_ADD_TO_ARCHIVE);
    ASSERT_TRUE(GetDbManager()->IsDocArchived(1001));
    g_MenuChoice = IDM_CLEAR_LIST;
    struct Case {
        const char* name;
        int32_t listId;
        int answer;
        bool stillArchived;
    };
    const Case cases[] = {
        {"no", 1, IDNO, true},
        {"the catalogue (list 0)", 0, IDYES, true},
        {"photos", 2, IDYES, true},
        {"texts", 1, IDYES, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->OnCommandBar(window, 308, CB_ARCHIVE);
        CContentPage& archive = page->Section(SEC_ARCHIVE);
        archive.state = PS_LIST;
        archive.listId = c.listId;
        g_BoxAnswer = c.answer;
        g_Boxes.clear();
        page->OnCommandBar(window, 308, CB_MENU);
        EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(L"clear_list")});
        EXPECT_EQ(GetDbManager()->IsDocArchived(1001), c.stillArchived);
        EXPECT_EQ(archive.state, c.answer == IDYES ? PS_CATALOGUE : PS_LIST);
    }
    // Clear all, from another section.
    ShowArticle(SEC_NEWS, 1001);
    page->OnCommandBar(window, 308, CB_ADD_TO_ARCHIVE);
    ASSERT_TRUE(GetDbManager()->IsDocArchived(1001));
    g_MenuChoice = IDM_CLEAR_ALL;
    g_BoxAnswer = IDYES;
    g_Boxes.clear();
    page->OnCommandBar(window, 308, CB_MENU);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(L"clear_all")});
    EXPECT_FALSE(GetDbManager()->IsDocArchived(1001));
}

TEST_F(MainPageCommands, TheDeleteButtonTogglesDeleteModeAndDeletingAnArticleAsks) {
    page->OnCommandBar(window, 308, CB_ARCHIVE);
    CContentPage& archive = page->Section(SEC_ARCHIVE);
    archive.state = PS_LIST;
    ASSERT_NE(archive.DocumentList(), nullptr);
    page->OnCommandBar(window, 308, CB_DELETE);
    EXPECT_TRUE(archive.DocumentList()->deleteMode.load());
    EXPECT_EQ(page->CommandBar().State(), CB_DELETE_DONE);
    page->OnCommandBar(window, 308, CB_DELETE_DONE);
    EXPECT_FALSE(archive.DocumentList()->deleteMode.load());
    EXPECT_EQ(page->CommandBar().State(), CB_DELETE);
    page->OnUserMessage(window, WM_NAVIGATE, 0, NAV_DELETE);
    EXPECT_TRUE(archive.DocumentList()->deleteMode.load());
    page->OnCommandBar(window, 308, CB_DELETE);
    EXPECT_FALSE(archive.DocumentList()->deleteMode.load());
    EXPECT_TRUE(g_Boxes.empty());
    archive.state = PS_DOCUMENT;
    g_BoxAnswer = IDNO;
    page->OnCommandBar(window, 308, CB_DELETE);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(L"delitem")});
    EXPECT_EQ(g_Boxes[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND));
}

TEST_F(MainPageCommands, EnglishChosenInTheSettingsRenamesTheWindowAndTheTabs) {
    ASSERT_NE(Text(L"news"), L"News");
    g_MenuChoice = IDM_SETTINGS;
    {
        DialogDriver driver([](HWND dialog) {
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_ENGLISH, BN_CLICKED), 0);
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        page->OnCommandBar(window, 308, CB_MENU);
    }
    EXPECT_EQ(GetOptions().language.load(), 1);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_EQ(std::wstring(title), Text(L"title"));
    EXPECT_EQ(Text(L"news"), L"News");
}

TEST_F(MainPageCommands, ChildCommandsAndNavigation) {
    // The search panel's GO: searching in the search section's list.
    page->OnCommand(window, MAKEWPARAM(312, 0), 0);
    EXPECT_EQ(page->CurrentPage(), &page->Section(SEC_SEARCH));
    EXPECT_EQ(page->Section(SEC_SEARCH).state, PS_LIST);
    // IDM_CLOSE closes the main window.
    MSG message;
    while (PeekMessageW(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
    }
    page->OnCommand(window, MAKEWPARAM(IDM_CLOSE, 0), 0);
    EXPECT_TRUE(PeekMessageW(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    // Navigation does nothing while input is locked.
    page->SwitchSection(SEC_NEWS, PS_LIST, 0);
    page->Section(SEC_NEWS).state = PS_DOCUMENT;
    page->OnUserMessage(window, WM_LOCK_INPUT, 0, 0);
    page->OnUserMessage(window, WM_NAVIGATE, 0, NAV_BACK);
    EXPECT_EQ(page->Section(SEC_NEWS).state, PS_DOCUMENT);
    page->OnUserMessage(window, WM_LOCK_INPUT, 1, 0);
    page->OnUserMessage(window, WM_NAVIGATE, 0, NAV_TITLE);
    EXPECT_NE(page->Section(SEC_NEWS).state, PS_DOCUMENT);
}

}  // namespace
