/*
 * Builds what every search panel test starts from. It makes the data folder, scripts the loopback
 * service's publication list, and points the options at that service. It also sets the device
 * connected, initialises an application and empties the search globals. The panel itself is made
 * lazily by Panel(). TearDown undoes things in order: the panel first, then the globals and the
 * application, then the device file, and the base folder last.
 */
#include "SearchTestSupport.h"

#include "core/Globals.h"
#include "core/SqliteDb.h"

// The publishings text is placed verbatim inside <Publishings>, next to an empty <Errors/>, so
// callers pass whole <Publishing> elements.
std::string PublicationsReply(const std::string& publishings) {
    return "<GetPublishingListForSearchResult><Technik><Errors/></Technik><Body><Publishings>" + publishings +
           "</Publishings></Body></GetPublishingListForSearchResult>";
}

void SearchPanelTest::SetUp() {
    ProgramFolderTest::SetUp();
    folder.MakeFolder(L"program\\data");
    // Two publications, with ids 3 and 5, one of them named in Cyrillic.
    service.Script("/services/WinMobile.svc/GetPublishingListForSearch",
                   ScriptedReply::Ok(PublicationsReply("<Publishing><ID>3</ID><Name>Weekly</Name></Publishing>"
                                                       "<Publishing><ID>5</ID><Name>Деньги</Name></Publishing>")));
    // The options must be written before Init, which reads the service host from them.
    WriteServiceOptions(service.Address());
    SetConnected(true);
    application = std::make_unique<CApplication>();
    application->environment = Environment();
    application->Init();
    g_SearchItems.clear();
    g_SearchText.clear();
    g_SearchPath.clear();
}

void SearchPanelTest::TearDown() {
    panel.reset();
    g_SearchItems.clear();
    g_SearchText.clear();
    g_SearchPath.clear();
    application.reset();
    device.reset();
    ProgramFolderTest::TearDown();
}

void SearchPanelTest::SetConnected(bool connected) {
    const std::wstring lines = std::wstring(L"connection = ") + (connected ? L"connected" : L"offline");
    // The first call creates the settings file; later calls rewrite that same object, which lives
    // until TearDown resets it.
    if (device == nullptr) {
        device = std::make_unique<DeviceSettingsFile>(lines);
    } else {
        device->Rewrite(lines);
    }
}

void SearchPanelTest::AddRubric(int32_t id, const std::string& name) {
    SqliteDb main;
    main.Open(ProgramFolder() + L"\\data\\database.db");
    // nOrder takes the id as well, and toDelete is 0.
    main.Execute(("INSERT INTO RubricList (ID, Rub_Name, nOrder, toDelete) VALUES (" + std::to_string(id) + ", '" +
                  name + "', " + std::to_string(id) + ", 0);")
                     .c_str());
}

CSearchPanel& SearchPanelTest::Panel() {
    // The panel is made once and returned again on later calls until TearDown resets it; its list
    // is refilled only here, at creation.
    if (panel == nullptr) {
        panel = std::make_unique<CSearchPanel>();
        panel->Create(parent.Get(), GetModuleHandleW(nullptr), 312);
        panel->CreateChildren();
        RECT client{};
        GetClientRect(parent.Get(), &client);
        panel->Layout(client);
        panel->Show();
        panel->RefillList();
    }
    return *panel;
}

bool SearchPanelTest::TakePostedCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    MSG message;
    bool found = false;
    // Every WM_COMMAND queued for the window is removed, matching or not, so a second call finds
    // nothing left.
    while (PeekMessageW(&message, window, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
        if (message.wParam == wParam && message.lParam == lParam) found = true;
    }
    return found;
}
