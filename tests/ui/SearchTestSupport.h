// A program folder started as the program starts (options, databases,
// language texts) with a loopback service and rubrics in the database, and
// a search panel in a window: what the search panel's tests share.
#pragma once

#include "DeviceSettingsFile.h"
#include "LoopbackHttpServer.h"
#include "ShellTestSupport.h"
#include "WindowTestSupport.h"

#include "ui/SearchPanel.h"

#include <memory>
#include <string>

class SearchPanelTest : public ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // connection = connected or offline.
    void SetConnected(bool connected);
    // Rows of RubricList: id and name, in this order.
    void AddRubric(int32_t id, const std::string& name);
    // The panel, created, laid out over the parent's client area and shown.
    CSearchPanel& Panel();
    std::wstring SearchFile() const { return ProgramFolder() + L"\\data\\search.xml"; }
    // Removes a WM_COMMAND posted to the window; true when there was one
    // with these parameters.
    static bool TakePostedCommand(HWND window, WPARAM wParam, LPARAM lParam);

    LoopbackHttpServer service;
    std::unique_ptr<DeviceSettingsFile> device;
    std::unique_ptr<CApplication> application;
    TestParentWindow parent;
    std::unique_ptr<CSearchPanel> panel;
};

// The publication list reply with these <Publishing> elements.
std::string PublicationsReply(const std::string& publishings);
