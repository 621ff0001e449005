// Every process-wide object, defined in this one file so that the language
// fixes their order: they are constructed top to bottom before WinMain runs
// and destroyed bottom to top after it returns. The locks come first, so
// each lock is destroyed after the lists and texts it guards; the empty XML
// handle comes last, so it is released before the locks.
//
// Construction order after the locks: the HTML viewer host of the about and
// help dialogs, g_LogFile, g_DocQueue, g_ImageRequests, g_RubricList,
// g_ThemeList, g_IssueList, g_NewsItems, g_GalleryPhotos, g_GalleryList,
// g_ArchivedGalleries, g_RubricDocs, g_IssueDocs, g_ThemeDocs,
// g_SearchResults, g_ArchivedDocs, g_LinkedThemeTitle, g_CurrentArticle,
// g_RequestHeaders, g_SearchItems, g_SearchText, g_SearchPath,
// g_XmlEmptyNode. A global whose type is not in this library yet takes its
// place in that order when it arrives. The record lists and the current
// article carry their own locks, which outlive their records.
#include "core/Globals.h"

CLock g_ImageRequestsLock;
CLock g_DocQueueLock;
CLock g_MainDbLock;
CLock g_StatDbLock;

// g_InfoHtmlView goes here.
LogFile g_LogFile;
std::vector<int32_t> g_DocQueue;
std::deque<ImageRequest> g_ImageRequests;
SharedRecordList<RubricRecord> g_RubricList;
SharedRecordList<ThemeRecord> g_ThemeList;
SharedRecordList<IssueRecord> g_IssueList;
SharedRecordList<ListItem> g_NewsItems;
SharedRecordList<PhotoRecord> g_GalleryPhotos;
SharedRecordList<GalleryListRecord> g_GalleryList;
SharedRecordList<ArchivedGallery> g_ArchivedGalleries;
SharedRecordList<ListItem> g_RubricDocs;
SharedRecordList<ListItem> g_IssueDocs;
SharedRecordList<ListItem> g_ThemeDocs;
SharedRecordList<ListItem> g_SearchResults;
SharedRecordList<ListItem> g_ArchivedDocs;
std::wstring g_LinkedThemeTitle;
SharedRecord<ArticleRecord> g_CurrentArticle;
std::wstring g_RequestHeaders;
std::vector<SearchItem> g_SearchItems;
std::wstring g_SearchText;
std::wstring g_SearchPath;
XmlNodeHandle g_XmlEmptyNode;
