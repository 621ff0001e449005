// The one object through which the program reaches its four SQLite databases:
// the main database (database.db in "\data"), the archive (archive.db in the
// documents folder), and the advertising and statistics databases in "\stat".
//
// Each connection is used by one thread at a time: every use of the main
// connection, reads included, holds g_MainDbLock; the statistics connection
// holds g_StatDbLock; the archive connection holds the manager's own lock.
// A lock is taken before any query or table is made and left after it is
// gone, and never held while a message box waits.
//
// The manager's methods are grouped by what they serve, one file each:
// DbManager.cpp (life and transactions), DatabaseSchema.cpp (opening and
// creating the databases), DbLookups.cpp (the small queries of other
// subsystems), ArticlePurge.cpp (the shut-down purge and the deletion of
// unlinked articles), DocumentMerge.cpp (the merge engine of the document
// lists), NewsImport.cpp and ListImports.cpp (the news, rubric, theme and
// issue document lists), CatalogueImports.cpp (the rubric, theme, issue and
// event gallery catalogues), AdvDatabase.cpp (opening the advertising and
// statistics databases), AdvSchemes.cpp (storing and clearing banner
// schemes), AdvBanners.cpp (choosing and reading banners), BannerDownloads.cpp
// (banner pictures and the image table), AdvStatistics.cpp (statistics
// events).
//
// The advertising connection is used by the UI and scheme threads: every
// method but its opening is one transaction under the manager's advertising
// lock, so that neither thread nests a BEGIN or commits the other's work.
//
// Article.Links counts the membership rows (News, Rubrics, Theme, Issues)
// that hold the article: the document merges add a link with every row they
// add and take one with every row they delete, and the catalogue merges take
// one for every row of a list that disappears. Readers show Links above 0.
#pragma once

#include "core/BannerRecords.h"
#include "core/ListRecords.h"
#include "core/Lock.h"
#include "core/SqliteDb.h"
#include "store/DocumentRecord.h"
#include "store/LockedTransaction.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CppSQLite3Exception;
class XmlNodeHandle;
struct CatalogueSweep;
struct DocumentListKind;

// The whole lists of the main database that a change counter covers.
enum class StoredList { News, RubricList, ThemeList, IssueList };

class DbManager {
public:
    DbManager() = default;
    DbManager(const DbManager&) = delete;
    DbManager& operator=(const DbManager&) = delete;
    ~DbManager();

    // Opens database.db and creates the tables it lacks. A failed open shows
    // "SQLite Open Error"; a failure while creating tables is only traced, and
    // whatever was created stays. A file that fails its integrity check is
    // renamed (database.db.damaged, kept) and made anew, with one error
    // report to the service. A file made anew (set aside, missing, or
    // lacking a table) makes the stored change counters forgotten
    // (ForgetStoredHashes).
    void OpenMainDatabase(const std::wstring& path);
    // Opens archive.db and creates the tables it lacks; failures show
    // "SQLite: Archive Open Error" or "Create archive database error!". A
    // file that fails its integrity check is renamed (archive.db.damaged,
    // kept) and made anew, with one error report to the service; the
    // reader is told by the shell (TakeArchiveSetAside).
    void OpenArchiveDatabase(const std::wstring& path);
    // Where the damaged archive was kept aside by the last opening, once;
    // empty when it was not.
    std::wstring TakeArchiveSetAside();

    // One transaction on the main (statistics) database under g_MainDbLock
    // (g_StatDbLock): rolled back unless committed, the lock left after it.
    //   LockedTransaction transaction = BeginMainTransaction();
    //   ...statements...
    //   transaction.Commit();
    LockedTransaction BeginMainTransaction();
    LockedTransaction BeginStatTransaction();
    // 1 while a transaction is open on the connection, else 0 (a flag, not a
    // nesting count). Read it only while holding the connection's lock.
    int32_t MainTransDepth() const { return mainDb.InTransaction() ? 1 : 0; }
    int32_t StatTransDepth() const { return statDb.InTransaction() ? 1 : 0; }

    // 1 when the article has no row or its NeedUpdate is 1; NeedUpdate NULL
    // counts as 0. Exceptions go to the caller.
    int32_t IsUpdateNeeded(int32_t articleId);
    // The store holds no row of the list. Exceptions go to the caller.
    bool HoldsNothingOf(StoredList list);
    // The document has been saved to the archive.
    bool IsDocArchived(int32_t documentId);
    // The gallery has been saved to the archive on its own (not only with an
    // article).
    bool IsGalleryArchived(int32_t galleryId);

    // --- Document lists -------------------------------------------------
    // Each merges one reply of the service (UTF-8 already turned into wide
    // text) into its list in one transaction and answers 1, or 0 when the
    // reply carried an error (reported to the service), had no document
    // list, or the merge failed (rolled back). The ids of the articles whose
    // full text is due are appended to ids (when given) after a successful
    // merge: the members that left the list and still need their text, then
    // the changed and new documents in reply order.

    // Appends the document that the element describes and answers 1; an
    // empty handle appends nothing and answers 0.
    static int32_t ParseDocumentNode(const XmlNodeHandle& element, std::vector<DocumentRecord>& documents);
    int32_t UpdateNews(const std::wstring& reply, std::vector<int32_t>* ids);
    int32_t UpdateRubric(const std::wstring& reply, int32_t rubricId, std::vector<int32_t>* ids);
    // changeCounter: -1 once the reply has passed its checks, then the
    // theme's LastChangeID when the reply carries one. A failure other than
    // the database's goes on to the caller, after the rollback. A theme that
    // ThemeList lacks is given its row from Body/Theme; a reply that cannot
    // give it (no Name or RubricID) answers 0 and changes nothing.
    int32_t UpdateTheme(const std::wstring& reply, int32_t themeId, int32_t& changeCounter,
                        std::vector<int32_t>* ids);
    int32_t UpdateIssue(const std::wstring& reply, int32_t issueId, std::vector<int32_t>* ids);

    // --- Catalogues -------------------------------------------------------
    // Mark and sweep: listed items are written, the others removed with
    // their memberships. 1 when merged; 0 after a reply error (reported) or
    // without a list. A failure rolls back; the rubric and issue lists report
    // it and answer 0, the theme and gallery lists pass it to the caller.
    int32_t UpdateRubricList(const std::wstring& reply);
    // Also deletes the articles that no list holds any more (Links 0; not
    // the one the reader has open), and their text files once the merge is
    // committed; without a program folder they wait for the purge.
    int32_t UpdateThemeList(const std::wstring& reply);
    int32_t UpdateIssueList(const std::wstring& reply);
    int32_t UpdateGalleryList(const std::wstring& reply);

    // --- Readers of the screens' lists (ListReaders.cpp) -------------------
    // They append to the list they are given and never empty it. Articles
    // are listed only while Links is above 0. Each list reader answers the
    // statistics page of what it read, which the caller keeps with the rows
    // (none: the list keeps the page it had, as after a missing StatPages
    // row); the screen that shows them reads it there. Failures of the database pass to the caller, except
    // in the news reader, which keeps the rows read so far and traces the
    // failure.
    std::optional<int32_t> ReadNewsList(std::vector<ListItem>& items);
    // None when the list is empty.
    std::optional<int32_t> ReadRubricList(std::vector<RubricRecord>& rubrics);
    std::optional<int32_t> ReadThemeList(std::vector<ThemeRecord>& themes);
    std::optional<int32_t> ReadIssueList(std::vector<IssueRecord>& issues);
    // dueIds (when given) gets the listed articles whose full text is due.
    // The page is -1 when no article is listed.
    int32_t ReadRubricArticles(int32_t rubricId, std::vector<ListItem>& items, std::vector<int32_t>* dueIds);
    int32_t ReadIssueArticles(int32_t issueId, std::vector<ListItem>& items, std::vector<int32_t>* dueIds);
    int32_t ReadThemeArticles(int32_t themeId, std::vector<ListItem>& items, std::vector<int32_t>* dueIds);
    // 1 when the article and its Content row exist. Test the result, not the
    // record's id: without Content the result is 0 but the id and the
    // Article fields are filled. The article's statistics page goes into
    // the record.
    int32_t ReadArticle(int32_t articleId, ArticleRecord& article);
    // Empty when the theme is not stored; themes that are not listed count.
    void GetThemeName(int32_t themeId, std::wstring& name);
    // Appends the articles whose full text is due; 1 when it appended any.
    int32_t GetArticlesToUpdate(std::vector<int32_t>& ids);
    std::optional<int32_t> ReadGalleryList(std::vector<GalleryListRecord>& galleries);
    void ReadGalleryPhotos(int32_t galleryId, std::vector<PhotoRecord>& photos);
    // Fills the record from the photo section's gallery and answers 1, or
    // sets its gallery id to 0 and answers 0.
    int32_t ReadGalleryInfo(int32_t galleryId, GalleryListRecord& gallery);
    // Reads a search reply (no database involved): 1 when it has a document
    // list; documents with id 0 are skipped. page gets the reply's
    // statistics page when it has one and at least one document element.
    int32_t ParseSearchResults(const std::wstring& reply, std::vector<ListItem>& items, std::optional<int32_t>& page);

    // --- Full articles (FullArticleImport.cpp) ---------------------------
    // Stores a "GetDocsByDocIdList/" reply: the articles' rows, their related
    // articles and themes, and their text files. Answers 1 when every
    // document was stored; 0 when the reply was refused (it did not parse
    // cleanly or its frame carries an error: reported, nothing stored),
    // without a document list, or when a document
    // failed: that document is undone, the ones before it stay and the ones
    // after it are not stored. An article whose text file cannot be written
    // stays due. linkedIds (when given) gets the related articles of the
    // stored documents whose text is still due, once they are committed.
    int32_t AddFullArticleToDB(const std::wstring& reply, std::vector<int32_t>* linkedIds);

    // --- Photo galleries (GalleryImport.cpp) -----------------------------
    // Replaces the gallery's photos with those of a "GetPhotoGallery/" reply
    // and brings an archived copy up to date. Answers 1 when stored; 0 when
    // the reply was refused (reported; changeCounter untouched) or has no
    // photo list (changeCounter set). A database failure is thrown.
    int32_t UpdateGallery(const std::wstring& reply, int32_t galleryId, int32_t& changeCounter);

    // --- Archive (ArticleArchive.cpp, ArchiveReaders.cpp) -----------------
    // archive.db plus the saved pages ("d" + id + ".html") and pictures
    // ("i" + key + ".jpg") in the documents folder. Pictures are copied from
    // the picture cache; a picture file goes only when no archived row still
    // names it, and a gallery's photos only with the gallery's last row.
    // Database failures pass to the caller, except in DeleteArchivedDoc.
    // Without a documents folder in the options every operation that saves
    // or deletes is refused (traced): saves answer 0, deletions keep the
    // rows.

    // 1 saved (with the article's gallery, which is also saved on its own
    // so that the archive's photos list it), 0 already archived or no linked
    // article. fromSearch: take the thumbnail from g_SearchResults when the
    // stored one is empty.
    int32_t SaveArticleToArchive(int32_t articleId, int32_t fromSearch);
    // docId 0: the gallery on its own; articleId (when not 0) describes the
    // gallery when the photo section does not list it. 1 saved, 0 that row
    // exists already.
    int32_t SaveGalleryToArchive(int32_t galleryId, int32_t docId, int32_t articleId);
    // Copies the cached picture into the archive when a remaining row names
    // it (an article's thumbnail or its own picture, the one its page shows;
    // a gallery's thumbnail or photo): 1 copied (or tried), 0 when none
    // does.
    int32_t KeepArchivedPicture(const std::wstring& url);
    // 1 stored (or its row given its picture), 0 when the gallery is not
    // archived.
    int32_t SavePhotoToArchive(int32_t galleryId, const std::wstring& url, const std::wstring& author,
                               const std::wstring& comment);
    // From the main database, linked articles only; 0 (and id 0) when absent.
    int32_t ReadArticleSummary(int32_t articleId, ListItem& item);
    int32_t ReadArchivedDoc(int32_t docId, ArticleRecord& article);
    void ReadArchivedDocs(std::vector<ListItem>& items);
    void ReadArchivedGalleries(std::vector<ArchivedGallery>& galleries);
    // The archive's photos of the gallery, in the order they were saved
    // (address, author and comment; each picture is ArchivedPicturePath of
    // the address once it was downloaded).
    void ReadArchivedPhotos(int32_t galleryId, std::vector<PhotoRecord>& photos);
    // The page, the document's row and its pictures; its Galery rows stay.
    // Never throws: a failure is traced and what was done stays.
    void DeleteArchivedDoc(int32_t docId);
    void DeleteArchivedGalleriesOfDoc(int32_t docId);
    // withDoc 0: the gallery saved on its own; else the row of docId, or
    // every document's row when docId is 0.
    void DeleteArchivedGallery(int32_t galleryId, int32_t withDoc, int32_t docId);
    // 0 the documents (with their galleries), 1 the galleries saved on their
    // own, any other value everything.
    void ClearArchive(int32_t mode);

    // --- Advertising database (advdatabase.db) ---------------------------
    // Scheme kinds: 0 the counting pixel, 1 the list banner row, 2 the
    // banner in articles. Failures of the database pass to the caller unless
    // said otherwise.

    // Opens the file, creates the tables it lacks, starts the per-opening
    // show counts again at 0 and sets advDbOpen. Failures show "SQLite: Adv
    // Open Error" or "Create Adv database error!" and leave advDbOpen 0. A
    // damaged file, which holds only what the service sends again, is kept
    // aside and made anew without a box.
    void OpenAdvDatabase(const std::wstring& path);
    // A transaction on the advertising database under its lock.
    LockedTransaction BeginAdvTransaction();
    // The sync level of the advertising (statistics) connection, chosen from
    // its journal mode (DurableCommits.h).
    int32_t AdvSyncLevel();
    int32_t StatSyncLevel();
    // Makes the advertising database's commits so far outlive a power loss
    // before the caller acts on them (DurableCommits.h); true when they do.
    bool SyncAdvCommits();
    // 1 when the kind's last import succeeded. Never throws: a failure is
    // traced, shown as "ADV error!" and answered 0.
    int32_t IsSchemeLoaded(int32_t kind);
    void SetSchemeLoaded(int32_t kind, int32_t value);
    // Deletes the kind's banners with their rows in every table; the image
    // table stays.
    void DeleteSchemeBanners(int32_t kind);
    // 1 stored, with bannerRowId its ID_B; 0 refused: a background colour over
    // 100 bytes of UTF-8, or a BannerID that the kind holds already
    // (reported to the service; its BannerID goes into refusedDuplicates
    // instead when given, for a caller that holds the advertising lock and
    // reports a whole scheme's repeats at once, DuplicateBannersReport).
    int32_t AddBanner(int32_t kind, const BannerRecord& banner, const ShortBannerRecord& rotation,
                      int32_t& bannerRowId, std::vector<int32_t>* refusedDuplicates = nullptr);
    int32_t AddBannerStatPage(int32_t bannerRowId, int32_t statPage);
    // 0 (nothing stored) for a step without objects.
    int32_t AddAnimationStep(int32_t bannerRowId, int32_t portrait, const AnimationStep& step);
    int32_t AddGraphicsElement(int32_t bannerRowId, int32_t portrait, const GraphicsElement& element);
    // The candidates of a loaded kind for the statistics page: one record per
    // matching page row (a banner for page 0 and this page comes twice), with
    // at least one orientation downloaded. Replaces the list's contents and
    // answers 1, or leaves it and answers 0.
    int32_t SelectBanners(int32_t kind, int32_t statPage, std::vector<ShortBannerRecord>& banners);
    // lastShow: UTC file time.
    void UpdateBannerShows(int32_t bannerRowId, int32_t showCount, int32_t sessionCount, int64_t lastShow);
    // Fills the record with what the downloaded orientations of the banner
    // hold; 1 when the loaded kind has the banner.
    int32_t LoadBannerDrawing(int32_t kind, int32_t bannerId, BannerRecord& record);

    // --- Banner pictures (BannerDownloads.cpp) -----------------------------
    // Fetches what the incomplete orientations of the banners still miss,
    // through the installed banner media, and records per orientation whether
    // everything arrived. Holds no lock while it downloads; ends when the
    // connection is lost, without storing the banner at hand.
    void DownloadPendingBanners();
    // The two big HTML pages are stored only when one of them is not empty.
    void SetBannerDownloaded(int32_t bannerRowId, const std::wstring& bigPortrait, const std::wstring& bigLandscape,
                             int32_t portrait, int32_t landscape);
    // The pictures of an orientation (portrait 1, landscape 0) of the kind's
    // banner are missing from the cache: it counts as not downloaded, so
    // that the next scheme pass fetches them again (the screens fetch
    // nothing).
    void SetBannerPicturesMissing(int32_t kind, int32_t bannerId, int32_t portrait);
    // Records that the kind (1 or 2) uses the cached picture file.
    void RegisterSchemeImage(int32_t kind, const std::wstring& fileName);
    // Before a kind (1 or 2) is imported again: its pictures count as unused
    // until the next download pass confirms them.
    void MarkSchemeImages(int32_t kind);
    // Deletes the cached pictures (in statFolder) that neither kind uses.
    void CleanSchemeImages(const std::wstring& statFolder);

    // --- Statistics database (statdatabase.db) ----------------------------
    // Failures show "SQLite: Adv_Stat Open Error" or "Create Adv_Stat database
    // error!"; a damaged file is kept aside and made anew without a box.
    void OpenStatDatabase(const std::wstring& path);
    // Counts one event (null: nothing, no lock). Never throws: a failure
    // loses the event.
    void CountStatEvent(const AdvEvent* event);
    // Replaces the list's contents with the pending events and answers 1, or
    // leaves it and answers 0.
    int32_t ReadAdvStatistics(std::vector<AdvEvent>& events);
    // Takes the sent events off the counts, so that what was counted after
    // they were read stays for the next upload. A pair left with such a
    // remainder starts anew at clearTime, with the event hash of its banner
    // and clearTime: the service has counted the old begin time already. One
    // transaction, made to outlive a power loss before the method returns;
    // the database's exception passes to the caller.
    void ClearAdvStatistics(const std::vector<AdvEvent>& sent, int64_t clearTime);

    // 1 once the advertising database is open with its tables.
    std::atomic<int32_t> advDbOpen{0};

private:
    friend void ReleaseDbManager();

    // Answers whether any table was missing.
    bool CreateMainTables();
    void CreateArchiveTables();
    // The galleries that the archive lists (saved on their own or through
    // their article) take the title, cover and date that the event gallery
    // list gives them, which a gallery saved before the list named it
    // lacked. Called once the list is stored; failures are traced.
    void RetitleArchivedGalleries();
    // Answers whether ShortBanners existed before.
    bool CreateAdvTables();
    void CreateStatTables();
    // Every opening starts the per-opening show counts again at 0.
    void ResetSessionShows();
    // Deletes the articles that no list holds any more (ArticlePurge.cpp
    // tells which), with their rows and text files, and the themes of
    // articles that are gone; throws when a statement
    // fails, leaving the database and the files as they were. Refused,
    // traced, while the options have no program folder.
    void PurgeUnlinkedArticles();
    // Deletes the articles whose ids the query (a SELECT of Base_Id) gives,
    // as DeleteArticleRows does, and answers their ids; inside a transaction.
    // The current article (g_CurrentArticle) is never deleted.
    std::vector<int32_t> DeleteArticlesListedBy(const char* query);
    // Deletes the rows of one article in every table that holds them (its
    // gallery's photos stay); inside a transaction.
    void DeleteArticleRows(int32_t articleId);
    // Deletes the articles' text files (ArticleTextPath); to be called once
    // their rows are gone for good (after the commit), and only with a
    // program folder.
    static void DeleteArticleTexts(const std::vector<int32_t>& articleIds);

    int32_t MergeDocumentList(const DocumentListKind& kind, const std::wstring& reply, int32_t listId,
                              int32_t* changeCounter, std::vector<int32_t>* ids);
    // The transaction of a document list merge; appends the due ids. False,
    // with nothing written, when the list has no row and none can be made.
    // elements[k] is the reply's element of documents[k].
    bool MergeDocuments(const DocumentListKind& kind, const XmlNodeHandle& reply, int32_t listId, int32_t statPage,
                        std::vector<DocumentRecord>& documents, const std::vector<XmlNodeHandle>& elements,
                        std::vector<int32_t>& due);
    std::vector<MemberState> ReadMembers(const std::string& query);
    void RewriteChangedArticle(const DocumentRecord& document);
    // Adds a document that is not a member to the list; true when its text is due.
    bool JoinList(const DocumentListKind& kind, const DocumentRecord& document, int32_t listId);
    // Takes the links and the rows of the members that left the list.
    void DropLeftMembers(const DocumentListKind& kind, const std::vector<int32_t>& left, int32_t listId);

    // Takes one link per membership row of every marked list, then deletes
    // the rows and the lists.
    void SweepMarkedLists(const CatalogueSweep& sweep);

    // Declared in this order so that they are destroyed statistics first,
    // main last.
    SqliteDb mainDb;
    SqliteDb archiveDb;
    SqliteDb advDb;
    SqliteDb statDb;
    // The archive connection's lock: the UI thread and the gallery worker
    // both use it.
    CLock archiveDbLock;
    // The advertising connection's lock: the UI and scheme threads use it.
    CLock advDbLock;
    // Where the last opening kept a damaged archive (under archiveDbLock).
    std::wstring archiveSetAside;
};

// The process's database manager, created unopened on first use.
DbManager* GetDbManager();

// Purges the articles that no list holds, then destroys the manager; a later
// GetDbManager makes a new, unopened one. Needs the options' program folder
// (without it nothing is purged).
void ReleaseDbManager();

// The archive's copy of the picture at the address (what saving an article
// or a gallery copies from the picture cache): the documents folder + "\i" +
// the address's key in hexadecimal + ".jpg".
std::wstring ArchivedPicturePath(const std::wstring& url);

// Moves the saved pages and pictures of the archive's folder into the folder
// aside (made when there is one): what a damaged archive that was set aside
// named goes with it, and the new archive starts with a folder of its own.
void SetArchiveFilesAside(const std::wstring& folder, const std::wstring& aside);

// Writes a caught SQLite error to the trace output.
void TraceSqliteException(const CppSQLite3Exception& error);

// The one report of the banners of a scheme kind that AddBanner refused as
// repeats (their BannerIDs, a repeated one as often as it was refused).
std::wstring DuplicateBannersReport(int32_t kind, const std::vector<int32_t>& bannerIds);
