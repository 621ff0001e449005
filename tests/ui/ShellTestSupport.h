// What the tests of the application object's start-up and shut-down share:
// a program folder (with the installed language texts) and a personal
// documents folder in a scratch folder, a disk and a screen of the test's
// choosing, and the screen's message boxes recorded instead of shown.
#pragma once

#include "ScratchFolder.h"
#include "service/Application.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

struct ShownBox {
    std::wstring text;
    std::wstring caption;
    UINT flags;
};

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The system as the application object will see it.
    static void PoseAsScreen(int width, int height);
    static void PoseAsFreeBytes(ULONGLONG bytes);
    static void PoseAsFailingFreeSpaceQuery();
    // The environment for an object's Init: the folders below and the poses above.
    StartupEnvironment Environment() const;

    std::wstring ProgramFolder() const { return folder.Path() + L"\\program"; }
    std::wstring PersonalFolder() const { return folder.Path() + L"\\personal"; }
    bool ProgramFileExists(const std::wstring& relative) const;
    // "\user\options.xml" with the language, the other defaults and these
    // elements added under "main".
    void WriteOptions(int32_t language, const std::string& mainElements) const;
    // Russian options whose service host is the address (a loopback
    // server's).
    void WriteServiceOptions(const std::wstring& address) const;
    // The program's application object, initialised in this folder with its
    // options pointing at the service at the address.
    CApplication* InitApplicationFor(const std::wstring& serviceAddress) const;
    static std::vector<ShownBox> Boxes();
    // Forgets the boxes shown so far.
    static void ForgetBoxes();
    // Frees what an Init made (as the program's shut-down would) and forgets
    // the boxes shown, so that the next Init starts afresh.
    static void FreeWhatInitMade();

    ScratchFolder folder;
};
