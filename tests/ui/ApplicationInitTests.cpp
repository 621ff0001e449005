/*
 * Tests CApplication::Init against a prepared program folder: the databases and texts it opens, a
 * damaged archive, an emptied main database, the options' language, low free disk space and screen
 * size. Each case sets its conditions through the support helpers, runs Init on a fresh object,
 * and checks the files, options, string table and message boxes left behind. Loops that start the
 * application more than once call FreeWhatInitMade between passes, so each pass begins without
 * what the previous Init made.
 */
#include "ShellTestSupport.h"

#include "core/Hashes.h"
#include "core/Options.h"
#include "core/StringTable.h"
#include "service/VersionCheckHook.h"
#include "store/DbManager.h"
#include "ui/BitmapCache.h"

#include <gtest/gtest.h>

namespace {

class ApplicationInit : public ProgramFolderTest {};

TEST_F(ApplicationInit, OpensBothDatabasesAndReadsTheInstalledTexts) {
    CApplication application;
    application.environment = Environment();
    application.Init();

    // The main database lives under the program folder, while the archive goes to the Quillmarch
    // folder under the personal folder.
    EXPECT_TRUE(ProgramFileExists(L"data\\database.db"));
    EXPECT_EQ(GetOptions().DocumentsFolder(), PersonalFolder() + L"\\Quillmarch");
    EXPECT_NE(GetFileAttributesW((PersonalFolder() + L"\\Quillmarch\\archive.db").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetStringTable().GetString(L"title"), L"Квиллмарч");
    EXPECT_NE(GetStringTable().GetString(L"disk_full"), L"disk_full");
    EXPECT_EQ(GetStringTable().GetString(L"noinet").find(L"noinet"), std::wstring::npos);
    // The request headers are built and the version check is the object's.
    EXPECT_EQ(application.HashLine().rfind(L"hash:", 0), 0u);
    // A normal start shows no message box.
    EXPECT_TRUE(Boxes().empty());
}

// Saved articles that SQLite cannot read are kept aside and the archive
// starts again; the reader is told once, in the reader's language, and the
// program works at once.
TEST_F(ApplicationInit, ADamagedArchiveIsKeptAsideAndTheReaderToldOnce) {
    const std::wstring documents = PersonalFolder() + L"\\Quillmarch";
    // The personal folder may already exist. The Quillmarch folder must not, so its creation is
    // asserted strictly.
    ASSERT_TRUE(CreateDirectoryW(PersonalFolder().c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryW(documents.c_str(), nullptr));
    // 4096 bytes of 'x' are not a SQLite database, so opening the archive fails on the first
    // start.
    const std::string garbage(4096, 'x');
    {
        HANDLE file = CreateFileW((documents + L"\\archive.db").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                  nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, garbage.data(), DWORD(garbage.size()), &written, nullptr);
        CloseHandle(file);
    }
    // The first pass meets the garbage file. The second finds the rebuilt archive, so it must show
    // no warning.
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "the next start" : "the first start");
        FreeWhatInitMade();
        CApplication application;
        application.environment = Environment();
        application.Init();
        EXPECT_TRUE(Boxes().empty());
        // Called twice in each pass to show the warning is given at most once.
        application.TellOfArchiveSetAside(nullptr);
        application.TellOfArchiveSetAside(nullptr);
        const std::vector<ShownBox> boxes = Boxes();
        ASSERT_EQ(boxes.size(), again ? 0u : 1u);
        if (!again) {
            EXPECT_EQ(boxes[0].text, GetStringTable().GetString(L"archive_set_aside"));
            EXPECT_NE(boxes[0].text, L"archive_set_aside");
            EXPECT_EQ(boxes[0].caption, L"Квиллмарч");
        }
        // The damaged file stays under its .damaged name in both passes, and the new archive holds
        // no articles.
        EXPECT_NE(GetFileAttributesW((documents + L"\\archive.db.damaged").c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_FALSE(GetDbManager()->IsDocArchived(1));
    }
}

// The change counters kept beside the store describe it: a start that finds
// the main database emptied with the program closed starts with none, as a
// fresh start does, and so loads every list; a start with a sound database
// keeps them.
TEST_F(ApplicationInit, CountersOfAMainDatabaseMadeAnewAreForgotten) {
    for (const bool emptied : {false, true}) {
        SCOPED_TRACE(emptied ? "database emptied" : "database sound");
        FreeWhatInitMade();
        {
            CApplication application;
            application.environment = Environment();
            application.Init();
        }
        // Nonzero counters are saved, so the next start has something to keep or forget.
        GetHashes().allrubrics = 9;
        GetHashes().SetCounter(HashMap::Rubrics, 2, 3);
        SaveHashes(GetHashes());
        FreeWhatInitMade();
        DestroyHashes();
        // A zero-length database.db is the main database emptied while the program was closed.
        if (emptied) folder.WriteBytes(L"program\\data\\database.db", std::string());

        CApplication application;
        application.environment = Environment();
        application.Init();

        // Sound: 9 and 3 survive and hashes.dat stays. Emptied: both read 0 and hashes.dat is
        // gone.
        EXPECT_EQ(GetHashes().allrubrics.load(), emptied ? 0 : 9);
        EXPECT_EQ(GetHashes().Counter(HashMap::Rubrics, 2), emptied ? 0 : 3);
        EXPECT_EQ(ProgramFileExists(L"data\\hashes.dat"), !emptied);
        DestroyHashes();
    }
}

TEST_F(ApplicationInit, TheLanguageOfTheOptionsChoosesTheTexts) {
    // Language 1 gives the Latin-script title instead of the default Cyrillic one.
    WriteOptions(1, "");
    CApplication application;
    application.environment = Environment();
    application.Init();
    EXPECT_EQ(GetOptions().language.load(), 1);
    EXPECT_EQ(GetStringTable().GetString(L"title"), L"Quillmarch");
}

TEST_F(ApplicationInit, WarnsBelow3072KilobytesFreeAndStartsAllTheSame) {
    struct Case {
        const char* name;
        ULONGLONG freeBytes;  // 0: the query fails
        bool warned;
    };
    // The limit is 3072 KB = 3145728 bytes, and it is exclusive: exactly that amount gives no
    // warning, while 3145727 does. A failed query gives no warning; 1 free byte does.
    for (const Case c : {Case{"exactly 3072 KB", 3145728, false}, Case{"one byte less", 3145727, true},
                         Case{"failed query", 0, false}, Case{"empty disk", 1, true}}) {
        SCOPED_TRACE(c.name);
        FreeWhatInitMade();
        if (c.freeBytes == 0) {
            PoseAsFailingFreeSpaceQuery();
        } else {
            PoseAsFreeBytes(c.freeBytes);
        }
        CApplication application;
        application.environment = Environment();
        application.Init();

        const std::vector<ShownBox> boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(boxes[0].text, GetStringTable().GetString(L"disk_full"));
            EXPECT_EQ(boxes[0].caption, L"Квиллмарч");
            EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_ICONEXCLAMATION));
        }
        // The warning does not stop the start; the main database is still created.
        EXPECT_TRUE(ProgramFileExists(L"data\\database.db"));
    }
}

// 127 is the strip of the high-resolution command bar: only the resource
// library of high-resolution screens has it.
bool BitmapFromTheLibraryOfHighResolutionScreens() {
    // The strip is used only to learn whether the loaded library has it, so its handle is deleted
    // at once.
    HBITMAP strip = GetBitmapCache().GetBitmap(127, 0);
    if (strip == nullptr) return false;
    DeleteObject(strip);
    return true;
}

TEST_F(ApplicationInit, OnlyAScreenWhoseSmallerSideExceeds320IsHighResolution) {
    struct Case {
        int width;
        int height;
        int32_t highResolution;
    };
    // Orientation does not matter, since 480x640 and 640x480 both count. A smaller side of 320 is
    // not high resolution; 321 is the least that is.
    for (const Case c : {Case{480, 640, 1}, Case{640, 480, 1}, Case{240, 320, 0}, Case{320, 320, 0},
                         Case{320, 240, 0}, Case{321, 800, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        PoseAsScreen(c.width, c.height);
        CApplication application;
        application.environment = Environment();
        application.Init();
        EXPECT_EQ(GetOptions().highResolution.load(), c.highResolution);
        EXPECT_EQ(BitmapFromTheLibraryOfHighResolutionScreens(), c.highResolution == 1);
        // Freed at the end of each pass so the next screen size starts a fresh Init.
        FreeWhatInitMade();
    }
}

}  // namespace
