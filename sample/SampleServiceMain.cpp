// norvale_sample_service.exe: the sample service in a process of its own,
// for running the program against it (scripts/sample-service starts it).
//
//   norvale_sample_service.exe [--port N] [--data FOLDER] [--variant NAME]
//                              [--cmdsignal N] [--error-log FILE] [--stat-log FILE]
//                              [--pictures answer|stall]
//
// "--pictures stall" takes every picture request and never answers it (a
// picture host that has hung); the service's other requests are answered.
// It prints the service host for the program's options and serves until
// "/sample/stop" is requested or the console is closed.
#include "sample/SampleService.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

HANDLE g_StopEvent = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD) {
    SetEvent(g_StopEvent);
    return TRUE;
}

int Usage() {
    fwprintf(stderr,
             L"usage: norvale_sample_service [--port N] [--data FOLDER] [--variant NAME] [--cmdsignal N] "
             L"[--error-log FILE] [--stat-log FILE] [--pictures answer|stall]\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    unsigned long port = 8080;
    std::wstring dataFolder = DefaultSampleDataFolder();
    std::wstring variant;
    std::wstring errorLog;
    std::wstring statLog;
    long commandSignal = 0;
    bool picturesStalled = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring option = argv[i];
        if (i + 1 >= argc) return Usage();
        const wchar_t* value = argv[++i];
        if (option == L"--port") {
            port = wcstoul(value, nullptr, 10);
            if (port == 0 || port > 65535) return Usage();
        } else if (option == L"--data") {
            dataFolder = value;
        } else if (option == L"--variant") {
            variant = value;
        } else if (option == L"--cmdsignal") {
            commandSignal = wcstol(value, nullptr, 10);
        } else if (option == L"--error-log") {
            errorLog = value;
        } else if (option == L"--stat-log") {
            statLog = value;
        } else if (option == L"--pictures") {
            if (std::wstring(value) != L"answer" && std::wstring(value) != L"stall") return Usage();
            picturesStalled = std::wstring(value) == L"stall";
        } else {
            return Usage();
        }
    }

    g_StopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
    SampleService service(dataFolder, static_cast<uint16_t>(port));
    if (!service.IsListening()) {
        fwprintf(stderr, L"cannot listen on 127.0.0.1:%lu\n", port);
        return 1;
    }
    if (!service.UseVariant(variant)) {
        fwprintf(stderr, L"no data set variant \"%ls\" beside %ls\n", variant.c_str(), dataFolder.c_str());
        return 1;
    }
    service.SetCommandSignal(static_cast<int32_t>(commandSignal));
    service.SetErrorLogFile(errorLog);
    service.SetStatisticsLogFile(statLog);
    service.SetPicturesStalled(picturesStalled);
    service.SetStopHandler([] { SetEvent(g_StopEvent); });
    wprintf(L"servicehost %ls\n", service.Address().c_str());
    fflush(stdout);
    WaitForSingleObject(g_StopEvent, INFINITE);
    // Lets the answer to the stop request leave before the server closes.
    Sleep(200);
    return 0;
}
