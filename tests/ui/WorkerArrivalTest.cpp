/*
 * Runs the page's workers on the test's thread: NewShell builds a headless page whose parent
 * window records posted messages, RunWorker calls a worker directly and keeps its WM_DATA_READY
 * messages, and Deliver hands them to the page's OnUserMessage in the order they came.
 */
#include "WorkerArrivalTest.h"

#include "core/Messages.h"
#include "service/ServiceWindow.h"

namespace {

int WINAPI NoBox(HWND, LPCWSTR, LPCWSTR, UINT) {
    return IDOK;
}

}  // namespace

void WorkerArrivalTest::SetUp() {
    ProgramFolderTest::SetUp();
    ASSERT_TRUE(service.IsListening());
    application = InitApplicationFor(service.Address());
    adv = &ScriptedAdvMgr::Install();
    adv->bannersReady = 1;
}

void WorkerArrivalTest::TearDown() {
    // Cleared before the shell goes, so the notify window never points at its destroyed parent.
    SetRequestNotifyWindow(nullptr);
    shell.reset();
    DestroyAdvMgr();
    ProgramFolderTest::TearDown();
}

void WorkerArrivalTest::NewShell() {
    shell.reset();
    shell = std::make_unique<HeadlessMainPage>(&NoBox);
    shell->Create();
    SetRequestNotifyWindow(shell->parent.Get());
    arrivals.clear();
}

void WorkerArrivalTest::RunWorker(LPTHREAD_START_ROUTINE worker, LPVOID parameter) {
    worker(parameter);
    for (const RecordedMessage& m : shell->parent.Take()) {
        // Every other recorded message is dropped.
        if (m.message == WM_DATA_READY) arrivals.push_back(m);
    }
}

void WorkerArrivalTest::Store(const wchar_t* request, int32_t (DbManager::*import)(const std::wstring&)) {
    SampleDataSet data({DefaultSampleDataFolder(), L"", service.Address()});
    std::wstring reply;
    ASSERT_TRUE(data.Reply(request, reply));
    ASSERT_EQ((GetDbManager()->*import)(reply), 1);
}

void WorkerArrivalTest::Deliver() {
    for (const RecordedMessage& m : arrivals) {
        Page().OnUserMessage(shell->parent.Get(), m.message, m.wParam, m.lParam);
    }
    // Cleared so a second Deliver does not hand the same messages over again.
    arrivals.clear();
}
