// The about and help dialogs: their pages, links, the about page's logo and
// every way out.
#include "DeviceSettingsFile.h"
#include "DialogDriver.h"
#include "LoopbackHttpServer.h"
#include "MessagePump.h"
#include "RecordingPage.h"
#include "ShellTestSupport.h"

#include "core/FileSystem.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/StringTable.h"
#include "core/TextUtils.h"
#include "platform/htmlview/htmlview.h"
#include "service/HelpDownload.h"
#include "service/WorkerThreads.h"
#include "ui/BitmapCache.h"
#include "ui/Dialogs.h"
#include "ui/InfoPages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One dialog to run: a name for the trace, and the function that shows it and returns its result.
struct InfoDialogKind {
    const char* name;
    INT_PTR (*show)();
};
// Tests that loop over this table run the same checks on both dialogs.
const InfoDialogKind kKinds[] = {{"about", &ShowAboutDialog}, {"help", &ShowHelpDialog}};

class InfoDialogs : public ProgramFolderTest {
protected:
    // Each test gets a program folder whose options point the service at a loopback port that
    // refuses, an initialised application, and the recording page as the active view.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // A help page without its file asks for it: refused at once.
        WriteOptions(0, "<servicehost>127.0.0.1:1</servicehost>");
        application.environment = Environment();
        // Init runs after the options are written, so it reads that service host.
        application.Init();
        // The viewer hands its keys and taps to the program only while a
        // view is active, as in the running program.
        process = GetApplication();
        ASSERT_NE(process, nullptr);
        process->activeView = &page;
    }
    void TearDown() override {
        // A help page without its file started a download: it ends here.
        EXPECT_TRUE(PumpMessagesUntil([] { return RunningWorkerCount() == 0; }, 15000));
        if (process != nullptr) process->activeView = nullptr;
        ProgramFolderTest::TearDown();
    }
    void WritePage(const wchar_t* name, const std::wstring& page) const {
        folder.WriteBytes(std::wstring(L"program\\user\\") + name, WideToAnsi(page, 1251));
    }
    // A pen tap at the top left of the viewer's page.
    static void TapPageCorner() {
        HWND display = g_InfoHtmlView.GetDisplayWindow();
        SendMessageW(display, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        SendMessageW(display, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    }
    // The viewer's laid-out height; a positive value means the page shows something.
    static int32_t PageHeight() {
        return static_cast<int32_t>(SendMessageW(g_InfoHtmlView.GetHwnd(), DTM_LAYOUTHEIGHT, 0, 0));
    }

    CApplication application;
    CApplication* process = nullptr;
    CRecordingPage page{nullptr, 3};
};

TEST_F(InfoDialogs, EveryWayOutEndsTheDialogAndTakesTheViewerWithIt) {
    struct Way {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        INT_PTR result;
    };
    // Done and every WM_NAVIGATE, whatever its action, end the dialog with 1; WM_CLOSE ends it
    // with 16.
    const Way ways[] = {
        {"Done", WM_COMMAND, IDOK, 0, 1},
        {"navigate back", WM_NAVIGATE, 0, NAV_BACK, 1},
        {"navigate next", WM_NAVIGATE, 0, NAV_NEXT, 1},
        {"navigate with any action", WM_NAVIGATE, 0, 12345, 1},
        {"close", WM_CLOSE, 0, 0, 16},
    };
    for (const InfoDialogKind& kind : kKinds) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(kind.name) + ": " + way.name);
            // Runs with the open dialog; the way out is posted, so it is handled only after the
            // checks here.
            DialogDriver driver([&](HWND dialog) {
                EXPECT_NE(g_InfoHtmlView.GetHwnd(), nullptr);
                EXPECT_EQ(GetParent(g_InfoHtmlView.GetHwnd()), dialog);
                EXPECT_EQ(GetDlgCtrlID(g_InfoHtmlView.GetHwnd()), IDC_INFO_VIEW);
                // A command of its own is not a way out.
                SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                PostMessageW(dialog, way.message, way.wParam, way.lParam);
            });
            // The show function returns once the dialog has ended, with the way's result.
            EXPECT_EQ(kind.show(), way.result);
            // The shared viewer is destroyed along with the dialog, so its window handle reads
            // null.
            EXPECT_EQ(g_InfoHtmlView.GetHwnd(), nullptr);
        }
    }
}

TEST_F(InfoDialogs, BackEscapeLeftAndRightInThePageCloseIt) {
    for (const InfoDialogKind& kind : kKinds) {
        for (WPARAM key : {VK_BACK, VK_ESCAPE, VK_LEFT, VK_RIGHT}) {
            SCOPED_TRACE(std::string(kind.name) + " key " + std::to_string(key));
            // The key goes to the viewer's display window, where a real key arrives; each of the
            // four keys ends the dialog with 1.
            DialogDriver driver([&](HWND) { PostMessageW(g_InfoHtmlView.GetDisplayWindow(), WM_KEYUP, key, 0); });
            EXPECT_EQ(kind.show(), 1);
        }
    }
}

TEST_F(InfoDialogs, TheViewerFillsTheClientAreaBelowTheTitleBarAndNothingCoversIt) {
    DialogDriver driver([](HWND dialog) {
        // The template's frames stay hidden.
        for (int32_t id : {201, 202, 203}) {
            HWND frame = GetDlgItem(dialog, id);
            ASSERT_NE(frame, nullptr) << id;
            EXPECT_FALSE(IsWindowVisible(frame)) << id;
        }
        RECT client{};
        GetClientRect(dialog, &client);
        RECT viewer{};
        GetWindowRect(g_InfoHtmlView.GetHwnd(), &viewer);
        // Maps both corners of the viewer's screen rectangle into the dialog's client coordinates.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&viewer), 2);
        // The viewer starts right under the drawn title and reaches the bottom of the client area.
        EXPECT_EQ(viewer.top, DialogTitleHeight());
        EXPECT_EQ(viewer.left, 0);
        EXPECT_EQ(viewer.bottom, client.bottom);
        // Wider than the dialog: the viewer's scroll bar lies beyond it.
        EXPECT_GT(viewer.right, client.right);
        EXPECT_TRUE(IsWindowVisible(g_InfoHtmlView.GetHwnd()));
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(ShowAboutDialog(), 1);
}

TEST_F(InfoDialogs, TheAboutPageOfTheLanguageIsShownAndItsLinksWork) {
    // With recording settings, the device's calls are kept as lines made of the call's name and
    // its argument, separated by tabs.
    DeviceSettingsFile device(DeviceSettingsFile::Recording());
    WritePage(L"about_ru.html", L"<body style=\"margin:0\"><a href=\"tel:+74950000001\">О программе</a>");
    WritePage(L"about_en.html", L"<body style=\"margin:0\"><a href=\"http://a/?x=tel:1\">About</a>");
    // Language 0 shows about_ru.html, whose tel: link dials; language 1 shows about_en.html, whose
    // link only has tel: inside its query and so goes to the shell.
    const struct {
        int32_t language;
        const wchar_t* recorded;
    } cases[] = {
        {0, L"PhoneMakeCall\t+74950000001\t"},
        {1, L"ShellExecuteEx\thttp://a/?x=tel:1\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The language option decides which about file is read.
        GetOptions().language = c.language;
        const size_t before = device.Recorded().size();
        DialogDriver driver([](HWND dialog) {
            TapPageCorner();
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(ShowAboutDialog(), 1);
        const std::vector<std::wstring> recorded = device.Recorded();
        ASSERT_EQ(recorded.size(), before + 1);
        // rfind at position 0 checks that the recorded line starts with the expected text.
        EXPECT_EQ(recorded.back().rfind(c.recorded, 0), 0u) << recorded.back();
    }
}

TEST_F(InfoDialogs, TheAboutPageGrowsByTheIdBlockOnlyWithADeviceId) {
    WritePage(L"about_ru.html", L"<body style=\"margin:0\"><p>О программе</p>");
    // Replaces the device settings, rereads the device info, then measures the about page while it
    // shows.
    auto heightWith = [&](const wchar_t* device) {
        DeviceSettingsFile settings(device);
        process->GetDeviceInfo();
        int32_t height = 0;
        DialogDriver driver([&](HWND dialog) {
            height = PageHeight();
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(ShowAboutDialog(), 1);
        return height;
    };
    // With an IMEI the unique id is not what identifies the device.
    const int32_t withoutId = heightWith(L"imei = 356938035643809\nunique_id = 9f3c2a71");
    ASSERT_TRUE(process->Device().deviceIdHex.empty());
    // With a failing IMEI, the unique id becomes the device id, and the about page gains its id
    // block.
    const int32_t withId = heightWith(L"imei = fail\nunique_id = 9f3c2a71");
    EXPECT_FALSE(process->Device().deviceIdHex.empty());
    EXPECT_GT(withoutId, 0);
    EXPECT_GT(withId, withoutId);
    // Puts back default settings and rereads them, so later tests see an ordinary device.
    DeviceSettingsFile defaults(L"");
    process->GetDeviceInfo();
}

// Never an empty page: without a help file (offline, nothing asked) one
// line says that help needs a connection.
TEST_F(InfoDialogs, HelpShowsItsFileElseALine) {
    // Offline, nothing is downloaded, and the corner tap records nothing because the line page has
    // no link.
    DeviceSettingsFile device(L"connection = offline\n" + DeviceSettingsFile::Recording());
    int32_t height = -1;
    auto showHelp = [&]() {
        DialogDriver driver([&](HWND dialog) {
            height = PageHeight();
            TapPageCorner();
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(ShowHelpDialog(), 1);
    };
    showHelp();
    // Even the page that holds only the line has height.
    EXPECT_GT(height, 0);
    EXPECT_TRUE(device.Recorded().empty());
    const std::wstring line = GetStringTable().GetString(L"help_needs_connection");
    // The text must differ from its key, which shows the table holds a text for it.
    EXPECT_NE(line, L"help_needs_connection");
    for (int32_t language : {0, 1}) {
        // The fallback page of each language carries the line.
        EXPECT_NE(HelpPageHtml(language, line).find(line), std::wstring::npos) << language;
    }

    WritePage(L"help.html", L"<body style=\"margin:0\"><a href=\"mailto:help@example.org\">Справка</a>");
    showHelp();
    EXPECT_GT(height, 0);
    const std::vector<std::wstring> recorded = device.Recorded();
    ASSERT_EQ(recorded.size(), 1u);
    // Once help.html exists it is shown instead of the line, and its mailto link goes to the
    // shell.
    EXPECT_EQ(recorded[0].rfind(L"ShellExecuteEx\tmailto:help@example.org\t", 0), 0u) << recorded[0];
}

// The reader's language's help missing (a switch made offline), the other
// language's stored help shows instead of the line.
TEST_F(InfoDialogs, WithoutItsOwnHelpTheOtherLanguagesShows) {
    DeviceSettingsFile device(L"connection = offline\n" + DeviceSettingsFile::Recording());
    const struct {
        int32_t language;
        const wchar_t* stored;
        const wchar_t* link;
    } cases[] = {{1, L"help.html", L"mailto:ru@example.org"}, {0, L"help_en.html", L"mailto:en@example.org"}};
    for (const auto& c : cases) {
        for (const wchar_t* name : {L"help.html", L"help_en.html"}) {
            // Both stored files are removed, so only the one written below exists.
            DeleteFileW((ProgramFolder() + L"\\user\\" + name).c_str());
        }
        const std::wstring link = c.link;
        WritePage(c.stored, L"<body style=\"margin:0\"><a href=\"" + link + L"\">Help</a>");
        GetOptions().language = c.language;
        DialogDriver driver([&](HWND dialog) {
            TapPageCorner();
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(ShowHelpDialog(), 1);
        const std::vector<std::wstring> recorded = device.Recorded();
        ASSERT_FALSE(recorded.empty()) << c.language;
        EXPECT_NE(recorded.back().find(link), std::wstring::npos) << recorded.back();
        // While a stored file is there, the fallback line is not used.
        EXPECT_EQ(HelpPageHtml(c.language, L"line").find(L"line"), std::wstring::npos);
    }
}

// The reader's help that a download brings while the dialog shows what
// stood in for it replaces it there and then.
TEST_F(InfoDialogs, HelpThatArrivesWhileTheDialogIsOpenShowsAtOnce) {
    DeviceSettingsFile device(DeviceSettingsFile::Recording());
    LoopbackHttpServer service;
    ASSERT_TRUE(service.IsListening());
    // The reply carries the help as escaped HTML inside HelpHTML; its link differs from the stored
    // file's, so the tap shows which page is on screen.
    service.Script("/services/WinMobile.svc/GetHelp",
                   ScriptedReply::Ok("<Reply><Technik><Errors/></Technik><Body><HelpHTML>&lt;body style=&quot;"
                                     "margin:0&quot;&gt;&lt;a href=&quot;mailto:en@example.org&quot;&gt;Help&lt;/a&gt;"
                                     "</HelpHTML></Body></Reply>"));
    const std::wstring savedHost = GetOptions().ServiceHost();
    GetOptions().SetServiceHost(service.Address());
    WritePage(L"help.html", L"<body style=\"margin:0\"><a href=\"mailto:ru@example.org\">Справка</a>");
    // Language 1's own help is missing, so the stored Russian file stands in while the download
    // runs.
    GetOptions().language = 1;
    DialogDriver driver([&](HWND dialog) {
        // Waits for the download started at opening to end, then handles what it posted, so the
        // page has been swapped before the tap.
        EXPECT_TRUE(PumpMessagesUntil([] { return RunningWorkerCount() == 0; }, 15000));
        PumpMessages();
        TapPageCorner();
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(ShowHelpDialog(), 1);
    // The host is put back before the checks, so a failure does not leave the loopback address in
    // the options.
    GetOptions().SetServiceHost(savedHost);
    // Exactly one request, made when the dialog opened.
    EXPECT_EQ(service.RequestsTo("/services/WinMobile.svc/GetHelp").size(), 1u);
    const std::vector<std::wstring> recorded = device.Recorded();
    ASSERT_FALSE(recorded.empty());
    EXPECT_NE(recorded.back().find(L"mailto:en@example.org"), std::wstring::npos) << recorded.back();
}

// Help opened while the service does not answer shows the line that stands
// in for it; once the service answers again, the open dialog brings the
// help and shows it, without being closed and opened again.
TEST_F(InfoDialogs, HelpOpenedWithoutTheServiceShowsOnceTheServiceAnswersAgain) {
    const std::string helpPath = "/services/WinMobile.svc/GetHelp";
    DeviceSettingsFile device(DeviceSettingsFile::Recording());
    LoopbackHttpServer service;
    ASSERT_TRUE(service.IsListening());
    // A 503 makes the download asked at the opening fail.
    service.Script(helpPath, ScriptedReply::Status(503));
    const std::wstring savedHost = GetOptions().ServiceHost();
    GetOptions().SetServiceHost(service.Address());
    GetOptions().language = 1;
    // Where the help for language 1 is stored once it is downloaded.
    const std::wstring helpFile = HelpFilePath(1);
    DialogDriver driver([&](HWND dialog) {
        // The download asked at the opening fails.
        EXPECT_TRUE(PumpMessagesUntil([&] { return !service.RequestsTo(helpPath).empty() && RunningWorkerCount() == 0; },
                                      15000));
        // The failed download left no file behind.
        EXPECT_FALSE(FileExists(helpFile));
        service.Script(helpPath, ScriptedReply::Ok("<Reply><Technik><Errors/></Technik><Body><HelpHTML>&lt;body style="
                                                   "&quot;margin:0&quot;&gt;&lt;a href=&quot;mailto:en@example.org&quot;"
                                                   "&gt;Help&lt;/a&gt;</HelpHTML></Body></Reply>"));
        // With no reopening, the open dialog asks again and stores the file; the wait allows 30
        // seconds for that.
        EXPECT_TRUE(PumpMessagesUntil([&] { return FileExists(helpFile) && RunningWorkerCount() == 0; }, 30000));
        PumpMessages();
        TapPageCorner();
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(ShowHelpDialog(), 1);
    GetOptions().SetServiceHost(savedHost);
    const std::vector<std::wstring> recorded = device.Recorded();
    ASSERT_FALSE(recorded.empty());
    EXPECT_NE(recorded.back().find(L"mailto:en@example.org"), std::wstring::npos) << recorded.back();
}

TEST_F(InfoDialogs, HelpIsTheReadersLanguages) {
    DeviceSettingsFile device(DeviceSettingsFile::Recording());
    WritePage(L"help.html", L"<body style=\"margin:0\"><a href=\"mailto:ru@example.org\">Справка</a>");
    WritePage(L"help_en.html", L"<body style=\"margin:0\"><a href=\"mailto:en@example.org\">Help</a>");
    const struct {
        int32_t language;
        const wchar_t* link;
    } cases[] = {{1, L"mailto:en@example.org"}, {0, L"mailto:ru@example.org"}};
    for (const auto& c : cases) {
        GetOptions().language = c.language;
        DialogDriver driver([&](HWND dialog) {
            TapPageCorner();
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(ShowHelpDialog(), 1);
        const std::vector<std::wstring> recorded = device.Recorded();
        ASSERT_FALSE(recorded.empty());
        EXPECT_NE(recorded.back().find(c.link), std::wstring::npos) << recorded.back();
    }
}

// Stands in for the viewer's window: keeps the pictures handed to it.
std::vector<HtmlViewImage> g_Handed;

// Keeps a copy of every image handed to it with DTM_SETIMAGE and answers 1.
LRESULT CALLBACK PictureTakerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == DTM_SETIMAGE) {
        g_Handed.push_back(*reinterpret_cast<const HtmlViewImage*>(lParam));
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(InfoDialogs, TheLogoIsTheCachesPictureAtHalfItsSizeOnAHighResolutionScreen) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PictureTakerProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"InfoDialogsPictureTaker";
    RegisterClassW(&windowClass);
    HWND taker = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 windowClass.hInstance, nullptr);
    ASSERT_NE(taker, nullptr);
    // Sends the dialog a viewer notice as if from the taker window, and returns both the handler's
    // return value and DWLP_MSGRESULT, which is cleared first so a stale value cannot pass.
    auto ask = [&](HWND dialog, const wchar_t* source, UINT code) {
        HtmlViewNotify notify{};
        notify.hdr.hwndFrom = taker;
        notify.hdr.idFrom = IDC_INFO_VIEW;
        notify.hdr.code = code;
        notify.target = source;
        // The same cookie must come back in the handed image.
        notify.cookie = 77;
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        const LRESULT handled = SendMessageW(dialog, WM_NOTIFY, IDC_INFO_VIEW, reinterpret_cast<LPARAM>(&notify));
        return std::make_pair(handled, GetWindowLongPtrW(dialog, DWLP_MSGRESULT));
    };
    // Runs with high resolution on first, then off.
    for (int32_t high : {1, 0}) {
        SCOPED_TRACE(high);
        GetOptions().highResolution = high;
        // The cache is dropped, so each pass loads the logo again under that setting.
        DestroyBitmapCache();
        g_Handed.clear();
        DialogDriver driver([&](HWND dialog) {
            // The logo source is handled, and its result is 1.
            EXPECT_EQ(ask(dialog, L"res://tlvlogo", NM_INLINE_IMAGE), std::make_pair(LRESULT(1), LONG_PTR(1)));
            // Any other source is left alone.
            EXPECT_EQ(ask(dialog, L"img:other", NM_INLINE_IMAGE).first, 0);
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(ShowAboutDialog(), 1);
        // Help pages get no pictures.
        DialogDriver helpDriver([&](HWND dialog) {
            EXPECT_EQ(ask(dialog, L"tlvlogo", NM_INLINE_IMAGE).first, 0);
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(ShowHelpDialog(), 1);

        // Over both dialogs only one picture was handed: the about dialog's logo.
        ASSERT_EQ(g_Handed.size(), 1u);
        const HtmlViewImage& image = g_Handed[0];
        HBITMAP kept = GetBitmapCache().GetBitmap(332, 1);
        ASSERT_NE(kept, nullptr);
        // The handed bitmap is the cache's own one.
        EXPECT_EQ(image.bitmap, kept);
        EXPECT_EQ(image.own, 0);
        EXPECT_EQ(image.cookie, 77u);
        BITMAP size{};
        ASSERT_NE(GetObjectW(kept, sizeof(size), &size), 0);
        // On a high resolution screen the picture is handed at half the bitmap's size: a bitmap
        // 200 wide is handed as 100.
        const int32_t scale = high != 0 ? 2 : 1;
        EXPECT_EQ(image.width, size.bmWidth / scale);
        EXPECT_EQ(image.height, size.bmHeight / scale);
    }
    DestroyWindow(taker);
}

TEST_F(InfoDialogs, PaintingLeavesNothingToRepaint) {
    for (const InfoDialogKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        DialogDriver driver([](HWND dialog) {
            InvalidateRect(dialog, nullptr, TRUE);
            UpdateWindow(dialog);
            // No region is left invalid once the repaint is done.
            EXPECT_FALSE(GetUpdateRect(dialog, nullptr, FALSE));
            PostMessageW(dialog, WM_CLOSE, 0, 0);
        });
        // Closed by WM_CLOSE, so both dialogs end with 16.
        EXPECT_EQ(kind.show(), 16);
    }
}

}  // namespace
