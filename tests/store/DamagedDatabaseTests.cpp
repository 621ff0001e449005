// Damaged database files found at a start: each is kept aside whole and made
// anew, so that the program works at once and no box repeats at the next
// start.
#include "ImportTestSupport.h"
#include "StoreTestSupport.h"

#include "core/Options.h"
#include "core/TextUtils.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

namespace {

enum class Damage { NotADatabase, Truncated, ZeroLength };

const wchar_t* const kFiles[] = {L"data\\database.db", L"archive.db", L"stat\\advdatabase.db",
                                 L"stat\\statdatabase.db"};

void OpenAll(DbManager& manager, const ProgramFolder& folder) {
    manager.OpenMainDatabase(folder.MainDatabase());
    manager.OpenArchiveDatabase(folder.ArchiveDatabase());
    manager.OpenStatDatabase(folder.Path() + L"\\stat\\statdatabase.db");
    manager.OpenAdvDatabase(folder.Path() + L"\\stat\\advdatabase.db");
}

// The four files as a start made them, the one named holding enough rows
// to span many pages; then that one damaged. Answers its damaged bytes.
std::string DamageOneFile(const ProgramFolder& folder, const std::wstring& file, Damage damage) {
    {
        DbManager first;
        OpenAll(first, folder);
    }
    const std::wstring path = folder.Path() + L"\\" + file;
    FillWithManyPages(path);
    std::string bytes;
    switch (damage) {
        case Damage::NotADatabase: bytes.assign(4096, 'x'); break;
        case Damage::Truncated:
            bytes = folder.scratch.ReadBytes(file);
            EXPECT_GT(bytes.size(), 8u * 1024u);
            bytes.resize(bytes.size() / 2);
            break;
        case Damage::ZeroLength: break;
    }
    folder.scratch.WriteBytes(file, bytes);
    return bytes;
}

TEST(DamagedDatabase, EachFileIsKeptAsideAndMadeAnewWithoutABox) {
    const std::pair<Damage, const char*> damages[] = {
        {Damage::NotADatabase, "not a database"}, {Damage::Truncated, "truncated"}, {Damage::ZeroLength, "zero length"}};
    for (const wchar_t* file : kFiles) {
        for (const auto& damage : damages) {
            SCOPED_TRACE(WideToAnsi(file, CP_UTF8) + ": " + damage.second);
            ProgramFolder folder;
            folder.scratch.MakeFolder(L"stat");
            GetOptions().SetDocumentsFolder(folder.Path());
            const std::string damaged = DamageOneFile(folder, file, damage.first);
            // A file of no bytes is an empty database to SQLite: nothing to keep.
            const bool setAside = damage.first != Damage::ZeroLength;
            const bool archive = std::wstring(file) == L"archive.db";

            MessageBoxRecorder boxes;
            ErrorReportRecorder reports;
            {
                DbManager manager;
                OpenAll(manager, folder);
                EXPECT_EQ(manager.advDbOpen, 1);
                EXPECT_EQ(manager.TakeArchiveSetAside(),
                          archive && setAside ? folder.ArchiveDatabase() + L".damaged" : L"");
                // The archive saves again.
                EXPECT_EQ(manager.SaveGalleryToArchive(70, 0, 0), 1);
                EXPECT_TRUE(manager.IsGalleryArchived(70));
                EXPECT_EQ(manager.IsSchemeLoaded(0), 0);
            }
            EXPECT_TRUE(boxes.Seen().empty());
            if (setAside) {
                EXPECT_EQ(folder.scratch.ReadBytes(std::wstring(file) + L".damaged"), damaged);
                const std::vector<std::wstring> sent = reports.Reports();
                ASSERT_EQ(sent.size(), 1u);
                const std::wstring moved = L"; moved to " + folder.Path() + L"\\" + file + L".damaged";
                const size_t end = sent[0].find(moved);
                ASSERT_NE(end, std::wstring::npos) << WideToAnsi(sent[0], CP_UTF8);
                // What the database said, not only the code of its failure.
                const std::wstring said = sent[0].substr(0, end);
                EXPECT_NE(said.back(), L' ') << WideToAnsi(sent[0], CP_UTF8);
                if (damage.first == Damage::NotADatabase) {
                    EXPECT_NE(said.find(L"file is not a database"), std::wstring::npos) << WideToAnsi(said, CP_UTF8);
                }
            } else {
                EXPECT_FALSE(folder.scratch.Exists(std::wstring(file) + L".damaged"));
                EXPECT_TRUE(reports.Reports().empty());
            }

            // The next start finds sound files: nothing is said again.
            reports.Clear();
            DbManager next;
            OpenAll(next, folder);
            EXPECT_TRUE(boxes.Seen().empty());
            EXPECT_TRUE(reports.Reports().empty());
            EXPECT_EQ(next.TakeArchiveSetAside(), L"");
            EXPECT_TRUE(next.IsGalleryArchived(70));
            EXPECT_FALSE(folder.scratch.Exists(std::wstring(file) + L".damaged2"));
        }
    }
}

}  // namespace
