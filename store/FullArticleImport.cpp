// The import of full articles ("GetDocsByDocIdList/"): it completes the
// Article and Content rows that the list imports wrote, replaces the
// article's related articles (Pagers) and themes (DocThemes), writes its full
// text into the file "d" + id in "\data", and clears its NeedUpdate mark.
//
// A reply that did not parse cleanly (a connection closed inside it: the
// program speaks HTTP/1.0, so a reply carries no length) or whose frame
// carries an error stores nothing. Each document is stored under a
// savepoint, so a document that fails is undone whole; the documents before
// it are committed. A text file that
// cannot be written leaves the article marked as due, so that it is fetched
// again rather than shown without its text.
#include "store/DbManager.h"

#include "core/ArticleFiles.h"
#include "core/Options.h"
#include "core/ReplyReading.h"
#include "core/SqlFormat.h"
#include "core/SqliteException.h"
#include "core/SqliteSavepoint.h"
#include "core/TextUtils.h"
#include "core/Trace.h"
#include "core/WholeFile.h"
#include "store/ImportReply.h"

#include <optional>

namespace {

struct FullArticleTheme {
    int32_t id = 0;
    std::string name;  // UTF-8 for the statements
    int32_t rubricId = 0;
};

// One document of the reply; texts are UTF-8 for the statements.
struct FullArticle {
    int32_t id = 0;
    int32_t statPage = -1;
    std::vector<ArticlePager> pagers;
    std::vector<FullArticleTheme> themes;
    std::string title;
    std::string subtitle;
    std::string description;
    std::string pubDate;
    std::string timeStamp;
    std::string authors;
    int32_t photoCount = 0;
    std::string photoOwner;
    std::string innerUrl;
    int32_t galleryId = 0;
    std::optional<std::wstring> fullText;  // none: the reply has no FullText
};

// statPage: the page of the document before, which a document without a
// StatPage of its own keeps. A related article or a theme whose id is no id
// is left out (counted in faults): its id would be asked of the service.
FullArticle ReadFullArticle(const XmlNodeHandle& document, int32_t id, int32_t statPage, ReplyListFaults& faults) {
    FullArticle article;
    article.id = id;
    article.statPage = ChildNumber(document, L"StatPage", statPage);
    const XmlNodeHandle related = document.ChildByPath(L"Pager/Documents");
    for (int32_t i = 0; i < related.ChildCount(); ++i) {
        const XmlNodeHandle pager = related.ChildAt(i);
        if (pager.ChildByName(L"ID").IsEmpty()) continue;
        const std::optional<int32_t> pagerId = ChildId(pager, L"ID");
        if (!faults.Admit(pagerId, article.pagers.size())) continue;
        article.pagers.push_back({*pagerId, ChildNumber(pager, L"Order")});
    }
    // A theme whose id is no id is left out too: its link would open a
    // theme that the service cannot name.
    const XmlNodeHandle themes = document.ChildByName(L"Themes");
    for (int32_t i = 0; i < themes.ChildCount(); ++i) {
        const XmlNodeHandle theme = themes.ChildAt(i);
        const std::optional<int32_t> themeId = ChildId(theme, L"ID");
        if (!faults.Admit(themeId, article.themes.size())) continue;
        article.themes.push_back({*themeId, ChildUtf8(theme, L"Name"), ChildNumber(theme, L"RubricID")});
    }
    article.title = ChildUtf8(document, L"Title");
    article.subtitle = ChildUtf8(document, L"SubTitle");
    article.description = ChildUtf8(document, L"Description");
    article.pubDate = ChildUtf8(document, L"PubDate");
    article.timeStamp = ChildUtf8(document, L"TimeStamp");
    article.authors = ChildUtf8(document, L"Authors");
    article.photoCount = ChildNumber(document, L"PhotoGalery/Count");
    article.photoOwner = ChildUtf8(document, L"PhotoGalery/Owner");
    article.innerUrl = ChildUtf8(document, L"PhotoGalery/PicInner");
    article.galleryId = ChildNumber(document, L"PhotoGalery/GalID");
    const XmlNodeHandle fullText = document.ChildByName(L"FullText");
    if (!fullText.IsEmpty()) {
        std::wstring text = MakeWString(fullText.Text(0));
        DecodeEntities(text);
        article.fullText = std::move(text);
    }
    return article;
}

// The text as UTF-16LE code units, without a byte-order mark or a
// terminating zero.
bool WriteArticleText(int32_t id, const std::wstring& text) {
    if (GetOptions().ProgramFolderFor(L"AddFullArticleToDB").empty()) return false;
    return WriteWholeFile(ArticleTextPath(id),
                          std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
}

// Writes the article's rows and its text file; answers its related articles
// whose text is still due.
std::vector<int32_t> StoreFullArticle(SqliteDb& db, const FullArticle& article) {
    const int32_t id = article.id;
    bool linked = false;
    {
        SqliteQuery links = db.Query(FormatSql("SELECT Links FROM Article WHERE Base_ID = %i;", id));
        linked = !links.Eof() && links.IntField(0) != 0;
    }
    if (linked) {
        db.Execute(FormatSql("UPDATE or Replace Article  SET  Date='%s', Author='%s', TimeSt='%s', NeedUpdate=0, "
                             "StatPage = %i WHERE Base_Id=%d;",
                             article.pubDate.c_str(), article.authors.c_str(), article.timeStamp.c_str(),
                             article.statPage, id));
        // Title, Subtitle and URL_Thumb stay as the list import wrote them.
        db.Execute(FormatSql("Update OR REPLACE Content set ShortDesc='%s', GallID=%i, URL_Inner='%s', "
                             "PhotoOwner='%s', PhotoCount=%i where base_id=%i;",
                             article.description.c_str(), article.galleryId, article.innerUrl.c_str(),
                             article.photoOwner.c_str(), article.photoCount, id));
    } else {
        // No list holds the article (any more): it gets one link and no rubric.
        db.Execute(FormatSql("INSERT or Replace INTO Article(Base_Id, TimeSt, Date, Author, NeedUpdate, StatPage, "
                             "Links) VALUES (%i, '%s', '%s', '%s',0,%i,1);",
                             id, article.timeStamp.c_str(), article.pubDate.c_str(), article.authors.c_str(),
                             article.statPage));
        db.Execute(FormatSql("INSERT OR REPLACE INTO Content ( Title, Subtitle,ShortDesc, Base_Id, GallID, "
                             "URL_Inner, PhotoOwner, PhotoCount) VALUES ('%s', '%s', '%s', %i, %i, '%s','%s', %d);",
                             article.title.c_str(), article.subtitle.c_str(), article.description.c_str(), id,
                             article.galleryId, article.innerUrl.c_str(), article.photoOwner.c_str(),
                             article.photoCount));
    }

    if (!db.Query(FormatSql("select * FROM Pagers WHERE Article_ID = %d;", id)).Eof()) {
        db.Execute(FormatSql("DELETE from Pagers WHERE Article_Id = %i;", id));
    }
    for (const ArticlePager& pager : article.pagers) {
        db.Execute(FormatSql("INSERT INTO Pagers (Article_Id, Pager, nOrder) VALUES (%i,%i,%i);", id, pager.id,
                             pager.order));
    }
    if (!db.Query(FormatSql("select * FROM DocThemes WHERE Article_ID = %d;", id)).Eof()) {
        db.Execute(FormatSql("DELETE from DocThemes WHERE Article_Id = %i;", id));
    }
    for (const FullArticleTheme& theme : article.themes) {
        db.Execute(FormatSql("INSERT INTO DocThemes (Article_Id, Theme_ID, ThemeName, Ribric_ID) VALUES "
                             "(%i,%i,'%s',%i);",
                             id, theme.id, theme.name.c_str(), theme.rubricId));
    }

    std::vector<int32_t> due;
    for (const ArticlePager& pager : article.pagers) {
        SqliteQuery state = db.Query(FormatSql("SELECT NeedUpdate FROM Article WHERE Base_id = %i;", pager.id));
        if (state.Eof() || state.IntField(0) != 0) due.push_back(pager.id);
    }

    // Written last, so that a document that fails leaves no new text behind
    // its old rows.
    if (article.fullText && !WriteArticleText(id, *article.fullText)) {
        Trace(L"[AddFullArticleToDB] cannot write the text of %d\r", id);
        db.Execute(FormatSql("UPDATE Article SET NeedUpdate=1 WHERE Base_Id=%d;", id));
    }
    return due;
}

}  // namespace

int32_t DbManager::AddFullArticleToDB(const std::wstring& reply, std::vector<int32_t>* linkedIds) {
    const XmlNodeHandle top = ParseImportReply(reply, L"AddFullArticleToDB", L"GetDocsByDocIdList");
    const XmlNodeHandle documents = ImportReplyList(top, L"Body/Document", L"AddFullArticleToDB");
    if (documents.IsEmpty()) return 0;

    int32_t result = 1;
    std::vector<int32_t> due;
    // Reported once the lock is left.
    ReplyListFaults faults;
    try {
        LockedTransaction transaction = BeginMainTransaction();
        int32_t statPage = -1;
        size_t stored = 0;
        for (int32_t i = 0; i < documents.ChildCount(); ++i) {
            const XmlNodeHandle document = documents.ChildAt(i);
            // An article without an id it can be asked for again under is
            // left out; it would take another article's rows and text.
            const std::optional<int32_t> id = ChildId(document, L"ID");
            if (!faults.Admit(id, stored)) continue;
            ++stored;
            SqliteSavepoint savepoint(mainDb, "FullArticle");
            try {
                const FullArticle article = ReadFullArticle(document, *id, statPage, faults);
                statPage = article.statPage;
                std::vector<int32_t> articleDue = StoreFullArticle(mainDb, article);
                savepoint.Release();
                due.insert(due.end(), articleDue.begin(), articleDue.end());
            } catch (...) {
                savepoint.Rollback();
                Trace(L"[AddFullArticleToDB] Exception!\r");
                result = 0;
                break;
            }
        }
        transaction.Commit();
    } catch (const CppSQLite3Exception& error) {
        // Nothing of this reply was committed.
        Trace(L"[AddFullArticleToDB] Exception!\r");
        TraceSqliteException(error);
        return 0;
    }
    faults.Report(L"AddFullArticleToDB");
    if (linkedIds != nullptr) linkedIds->insert(linkedIds->end(), due.begin(), due.end());
    return result;
}
