/*
 * Tests StringTable, which reads one language from an XML language file into key-to-text lookups.
 * SetFile names the file. LoadLanguage(id) replaces the entries with the child elements of the
 * language element with that id. GetString answers an entry's text, or the key itself when the key
 * is unknown. The cases cover UTF-16 and UTF-8 files with and without marks and declarations,
 * missing languages and files, duplicate and empty entries, and lookups racing reloads on another
 * thread. GetStringTable hands out one shared table that DestroyStringTable discards.
 */
#include "core/StringTable.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// "Квиллмарч" and "Нет соединения".
const wchar_t kRussianTitle[] = L"\u041a\u0432\u0438\u043b\u043b\u043c\u0430\u0440\u0447";
const wchar_t kRussianNoInet[] =
    L"\u041d\u0435\u0442 \u0441\u043e\u0435\u0434\u0438\u043d\u0435\u043d\u0438\u044f";

// Puts the FF FE mark first, then each 16-bit code unit low byte first; for example, L'A' (0x0041)
// becomes 41 00.
std::string Utf16LeWithMark(const std::wstring& text) {
    std::string bytes("\xFF\xFE", 2);
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

class LanguageFile : public ::testing::Test {
protected:
    void Write(const std::string& bytes) {
        folder_.WriteBytes(L"languages.dat", bytes);
        // Rewrites the file and names it again, but the entries change only at the next
        // LoadLanguage.
        table_.SetFile(folder_.Path() + L"\\languages.dat");
    }

    ScratchFolder folder_;
    StringTable table_;
};

TEST_F(LanguageFile, Utf16FileWithMarkGivesTheChosenLanguage) {
    Write(Utf16LeWithMark(std::wstring(L"<languages><language id=\"0\"><title>") + kRussianTitle +
                          L"</title><noinet>" + kRussianNoInet +
                          L"</noinet></language><language id=\"1\"><title>Quillmarch</title>"
                          L"</language></languages>"));
    table_.LoadLanguage(0);
    EXPECT_EQ(table_.GetString(L"title"), kRussianTitle);
    EXPECT_EQ(table_.GetString(L"noinet"), kRussianNoInet);
    // An unknown key comes back unchanged.
    EXPECT_EQ(table_.GetString(L"menu1"), L"menu1");
    table_.LoadLanguage(1);
    EXPECT_EQ(table_.GetString(L"title"), L"Quillmarch");
    EXPECT_EQ(table_.GetString(L"noinet"), L"noinet");  // no fallback to the other language
}

TEST_F(LanguageFile, FileWithXmlDeclarationStillFindsTheLanguages) {
    const std::string body =
        "<languages><language id=\"1\"><title>Quillmarch</title></language></languages>";
    const std::string variants[] = {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + body,
        "\xEF\xBB\xBF<?xml version=\"1.0\"?><?xml-stylesheet href=\"x\"?>" + body,
        // A stray mark left before the declaration keeps the nameless root.
        "\xEF\xBB\xBF\xEF\xBB\xBF<?xml version=\"1.0\"?>" + body,
    };
    // With or without a UTF-8 mark, declarations and stylesheet instructions before the elements
    // do not hide the languages.
    for (const std::string& text : variants) {
        Write(text);
        table_.LoadLanguage(1);
        EXPECT_EQ(table_.GetString(L"title"), L"Quillmarch") << text;
    }
}

TEST_F(LanguageFile, LanguagesWithoutWrappingElementAreFound) {
    // Language elements are found even when they have no root element around them.
    Write("<language id=\"0\"><a>zero</a></language><language id=\"1\"><a>one</a></language>");
    table_.LoadLanguage(1);
    EXPECT_EQ(table_.GetString(L"a"), L"one");
}

TEST_F(LanguageFile, BackslashNBecomesLineBreakAndLaterEntryWins) {
    Write(
        "<l><language id=\"0\"><msg>one\\ntwo\\nthree</msg><dup>first</dup><dup>second</dup>"
        "<empty/><Title>upper</Title></language></l>");
    table_.LoadLanguage(0);
    // A literal backslash-n in the text becomes a CRLF pair.
    EXPECT_EQ(table_.GetString(L"msg"), L"one\r\ntwo\r\nthree");
    // For a duplicate key, the later element overwrites the earlier one.
    EXPECT_EQ(table_.GetString(L"dup"), L"second");
    // An empty element stores an empty string instead of falling back to the key.
    EXPECT_EQ(table_.GetString(L"empty"), L"");
    EXPECT_EQ(table_.GetString(L"title"), L"title");  // keys are case-sensitive
}

TEST_F(LanguageFile, MissingLanguageOrFileEmptiesTheTable) {
    Write("<l><language id=\"0\"><title>zero</title></language></l>");
    table_.LoadLanguage(0);
    ASSERT_EQ(table_.GetString(L"title"), L"zero");
    table_.LoadLanguage(1);
    // Loading an id the file lacks empties the table rather than keeping language 0.
    EXPECT_EQ(table_.GetString(L"title"), L"title");

    table_.LoadLanguage(0);
    table_.SetFile(folder_.Path() + L"\\missing.dat");
    // A missing file also empties the table.
    table_.LoadLanguage(0);
    EXPECT_EQ(table_.GetString(L"title"), L"title");
}

TEST_F(LanguageFile, LookupsDuringReloadsSeeOneLanguageOrTheOther) {
    Write(
        "<l><language id=\"0\"><title>zero</title></language>"
        "<language id=\"1\"><title>one</title></language></l>");
    table_.LoadLanguage(0);
    std::atomic<bool> done{false};
    std::thread reloader([&] {
        // Alternates languages 0 and 1 two hundred times. Every concurrent read must see one whole
        // title, never the key fallback of an emptied table.
        for (int i = 0; i < 200; ++i) table_.LoadLanguage(i % 2);
        done = true;
    });
    int unexpected = 0;
    while (!done) {
        const std::wstring title = table_.GetString(L"title");
        if (title != L"zero" && title != L"one") ++unexpected;
    }
    reloader.join();
    EXPECT_EQ(unexpected, 0);
}

TEST(GetStringTable, StartsEmpty) {
    // The table is destroyed first so strings loaded by earlier tests cannot leak in, and
    // destroyed again at the end to leave no state behind.
    DestroyStringTable();
    EXPECT_EQ(GetStringTable().GetString(L"title"), L"title");
    // Two calls return the same object.
    EXPECT_EQ(&GetStringTable(), &GetStringTable());
    DestroyStringTable();
}

}  // namespace
