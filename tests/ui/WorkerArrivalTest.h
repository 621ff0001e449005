// What the tests of arrivals share: a headless main page on the in-process
// sample service, with a scripted advertising manager whose banners are
// ready; the real workers run on the test's thread, and their WM_DATA_READY
// is kept and handed to the page as the main window would, when the test
// says.
#pragma once

#include "DeviceSettingsFile.h"
#include "HeadlessMainPage.h"
#include "ScriptedAdvMgr.h"
#include "ShellTestSupport.h"
#include "sample/SampleService.h"
#include "store/DbManager.h"

#include <memory>
#include <vector>

class WorkerArrivalTest : public ProgramFolderTest {
protected:
    // The application object on the sample service and the advertising
    // manager; the page comes with NewShell, once the store holds what the
    // test wants listed.
    void SetUp() override;
    void TearDown() override;

    // A fresh page in place of the last (which puts its replaced functions
    // back first), with nothing kept for it.
    void NewShell();
    CMainPage& Page() { return shell->page; }
    CContentPage& Section(int32_t section) { return shell->page.Section(section); }
    // The dispatcher's answer to the page's next requests: -1 a worker was
    // started (the test runs it), 0 the data are in the global lists.
    static void Answer(int32_t answer) { HeadlessMainPage::answer = answer; }
    // Runs a worker to its end and keeps its data message for Deliver.
    void RunWorker(LPTHREAD_START_ROUTINE worker, LPVOID parameter);
    // Hands the kept data messages to the page, oldest first.
    void Deliver();
    // Stores the sample's reply to the request with the store's import.
    void Store(const wchar_t* request, int32_t (DbManager::*import)(const std::wstring&));

    SampleService service;
    DeviceSettingsFile device{L"connection = connected"};
    CApplication* application = nullptr;
    ScriptedAdvMgr* adv = nullptr;
    std::unique_ptr<HeadlessMainPage> shell;
    // The data messages kept for Deliver.
    std::vector<RecordedMessage> arrivals;
};
