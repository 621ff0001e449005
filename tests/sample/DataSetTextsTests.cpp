// The sample data set's words as a reader of either language meets them: the
// help comes in the reader's language and names the screens as the language
// table does, the table calls each section by one word, and an article's
// pages are in the article's own language.
#include "SampleTestSupport.h"

#include "core/ReplyReading.h"
#include "core/StringTable.h"
#include "sample/SampleDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

// True when any character lies in the Unicode Cyrillic block, U+0400 through U+04FF. One such
// character is enough, so mixed Russian and English text counts as Cyrillic.
bool HasCyrillic(const std::wstring& text) {
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x400 && c < 0x500; });
}

// Only the 52 ASCII letters count. Accented Latin letters outside a-z and A-Z do not.
bool HasLatin(const std::wstring& text) {
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); });
}

// The words of an HTML text: tags and entities left out.
std::wstring Words(const std::wstring& html) {
    // Each tag (from '<' to the next '>') and each entity (from '&' to the next ';') becomes one
    // space, so words on either side stay apart. Example: "a<b>c</b>&amp;d" gives "a c  d".
    std::wstring words;
    for (size_t i = 0; i < html.size(); ++i) {
        const wchar_t end = html[i] == L'<' ? L'>' : html[i] == L'&' ? L';' : 0;
        if (end == 0) {
            words += html[i];
            continue;
        }
        // The search starts at i itself, which holds '<' or '&' and never the end character, so
        // close is always past i.
        const size_t close = html.find(end, i);
        // A '<' or '&' with no closer ends the scan, so the rest of the text is dropped rather
        // than kept as words.
        if (close == std::wstring::npos) break;
        words += L' ';
        i = close;
    }
    return words;
}

// One reader language under test, used as the parameter of SampleTexts.
struct Language {
    int32_t number;     // of the language table
    const char* langv;  // as the program's requests name it
    bool russian;
};
// number picks the entry of the language table, and langv is what goes into the "langv" request
// header or into Reply.
const Language kLanguages[] = {{0, "rus", true}, {1, "eng", false}};
// Google Test prints the parameter with this in failure messages and test names, so they show
// "rus" or "eng" rather than raw bytes.
void PrintTo(const Language& language, std::ostream* out) { *out << language.langv; }

class SampleTexts : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        // The wide path is joined to NORVALE_SOURCE_DIR at compile time, with Windows separators.
        table.SetFile(NORVALE_SOURCE_DIR L"\\res\\install\\user\\languages.dat");
        table.LoadLanguage(GetParam().number);
        // A table that answers a key unchanged would make every later comparison one of keys, not
        // of words, so the test stops here.
        ASSERT_NE(table.GetString(L"title"), L"title");
    }
    std::wstring Text(const wchar_t* key) const { return table.GetString(key); }

    StringTable table;
    SampleService service;
};

TEST_P(SampleTexts, TheHelpComesInTheReadersLanguage) {
    // The header line ends in CR LF, as HttpExchange requires of its extra headers.
    const HttpAnswer answer = HttpExchange(service.Port(), "GET", "/services/WinMobile.svc/GetHelp", std::string(),
                                           std::string("langv:") + GetParam().langv + "\r\n");
    ASSERT_EQ(200, answer.status);
    // Tags and entities are stripped first because markup is Latin. Without that, the Russian help
    // could never pass the HasLatin check below.
    const std::wstring help = Words(ElementText(ParseCleanReplyBytes(answer.body).ChildByPath(L"Body/HelpHTML")));
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(GetParam().russian, HasCyrillic(help)) << help;
    EXPECT_EQ(!GetParam().russian, HasLatin(help)) << help;
}

TEST_P(SampleTexts, TheHelpNamesTheScreensAsTheProgramDoes) {
    // Widens langv byte by byte. Every langv in kLanguages has exactly three ASCII characters.
    const std::wstring language(GetParam().langv, GetParam().langv + 3);
    const std::wstring help = ElementText(
        ParseCleanReplyBytes(service.Reply(L"GetHelp", language)).ChildByPath(L"Body/HelpHTML"));
    // Each screen name must appear in bold exactly as the table spells it in the reader's
    // language.
    for (const wchar_t* key : {L"news", L"rubrics", L"themes", L"issues", L"photo", L"toolbar1", L"toolbar2"}) {
        EXPECT_NE(std::wstring::npos, help.find(L"<b>" + Text(key) + L"</b>")) << key;
    }
    // The raw help is searched here, not Words, so the &quot; entities around the menu item are
    // still there to match.
    EXPECT_NE(std::wstring::npos, help.find(L"&quot;" + Text(L"menu5") + L"&quot;"));
}

TEST_P(SampleTexts, EachSectionIsCalledByOneWord) {
    const struct {
        const wchar_t* tab;
        const wchar_t* bar;
        const wchar_t* update;  // the update indicator's status, "<word>: %d%%"
    } sections[] = {{L"rubrics", L"navbar1", L"update_rubrics"},
                    {L"issues", L"navbar2", L"update_issue"},
                    {L"themes", L"navbar3", L"update_theme"}};
    // For rubrics, for example: "navbar1" must equal "rubrics", and "update_rubrics" must equal
    // that word followed by ": %d%%". The format string is compared as it stands, not formatted.
    for (const auto& section : sections) {
        EXPECT_EQ(Text(section.tab), Text(section.bar)) << section.tab;
        EXPECT_EQ(Text(section.tab) + L": %d%%", Text(section.update)) << section.tab;
    }
    EXPECT_EQ(Text(L"rubrics"), Text(L"search_rubrics"));
    // The search panel's heading is the search tab's word, not a shout.
    EXPECT_EQ(Text(L"toolbar2"), Text(L"search_logo"));
}

// The name generator labels the instances "rus" and "eng" instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Languages, SampleTexts, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.langv); });

TEST(SampleVersion, TheHelpVersionDiffersByLanguageSoAStartInTheOtherFetchesIt) {
    SampleService service;
    auto version = [&](const std::wstring& language) {
        return ElementNumber(ParseCleanReplyBytes(service.Reply(L"version", language)).ChildByPath(L"Body/HelpVersion"));
    };
    // A zero version would let the inequality below pass without either language having one.
    EXPECT_NE(0, version(L"rus"));
    // A request with no language gets the Russian version.
    EXPECT_EQ(version(L""), version(L"rus"));
    EXPECT_NE(version(L"rus"), version(L"eng"));
}

// Latin titles are the English publication's; the others are Russian.
TEST(SamplePagers, EachArticleIsAPageOfItsPagerAndEveryPageIsInItsLanguage) {
    // Runs twice: on the base data folder alone, then with the "-changed" folder laid over it.
    for (const wchar_t* variant : {L"", L"-changed"}) {
        SampleDataSetConfig config;
        config.folder = DefaultSampleDataFolder();
        // The overlay folder is the data folder's path with the variant appended, for example
        // "...data" plus "-changed".
        if (variant[0] != 0) config.overlayFolder = config.folder + variant;
        config.host = L"127.0.0.1:8080";
        SampleDataSet data(config);
        int32_t withPages = 0;
        for (const int32_t id : data.ArticleIds()) {
            const XmlNodeHandle article = data.Article(id);
            // An article's language is judged from its own title, and each of its pages must match
            // it.
            const bool russian = HasCyrillic(ElementText(article.ChildByName(L"Title")));
            const XmlNodeHandle pages = article.ChildByPath(L"Pager/Documents");
            // Articles without a pager are skipped and not counted.
            if (pages.ChildCount() == 0) continue;
            ++withPages;
            bool listsItself = false;
            for (int32_t i = 0; i < pages.ChildCount(); ++i) {
                const int32_t page = ElementNumber(pages.ChildAt(i).ChildByName(L"ID"));
                // The pager's list must include the article that holds it.
                listsItself = listsItself || page == id;
                EXPECT_EQ(russian, HasCyrillic(ElementText(data.Article(page).ChildByName(L"Title"))))
                    << "article " << id << ", page " << page;
            }
            EXPECT_TRUE(listsItself) << id;
        }
        // Requiring more than ten paged articles keeps the loop from passing with nothing checked.
        EXPECT_GT(withPages, 10);
    }
}

}  // namespace
