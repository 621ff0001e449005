// The objects that live for the whole process: built before WinMain runs and
// destroyed after it returns, all defined in core/Globals.cpp in one fixed
// order (see there). Singletons created on first use (options, change
// counters, language table, database manager, application object,
// advertising manager) are not among them.
#pragma once

#include "core/ImageRequest.h"
#include "core/ListRecords.h"
#include "core/Lock.h"
#include "core/LogFile.h"
#include "core/SearchItem.h"
#include "core/SharedRecords.h"
#include "core/XmlNode.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// Locks: each is built before, and so destroyed after, what it guards.
extern CLock g_ImageRequestsLock;  // the picture request queue
extern CLock g_DocQueueLock;       // g_DocQueue
extern CLock g_MainDbLock;         // writes to the main database
extern CLock g_StatDbLock;         // writes to the statistics database

extern LogFile g_LogFile;

// Ids of the articles whose full texts the document thread fetches, newest
// request first.
extern std::vector<int32_t> g_DocQueue;
// The pictures that the image thread is still to fetch, in the order it
// takes them.
extern std::deque<ImageRequest> g_ImageRequests;
// The record lists that the store's readers fill and the screens show, each
// guarded by its own lock (see core/SharedRecords.h).
extern SharedRecordList<ListItem> g_NewsItems;
extern SharedRecordList<ListItem> g_RubricDocs;     // articles of the open rubric
extern SharedRecordList<ListItem> g_IssueDocs;      // articles of the open issue
extern SharedRecordList<ListItem> g_ThemeDocs;      // articles of the open theme
extern SharedRecordList<ListItem> g_SearchResults;  // the last search's results
extern SharedRecordList<ListItem> g_ArchivedDocs;
extern SharedRecordList<RubricRecord> g_RubricList;
extern SharedRecordList<ThemeRecord> g_ThemeList;
extern SharedRecordList<IssueRecord> g_IssueList;
extern SharedRecordList<GalleryListRecord> g_GalleryList;  // the photo section
extern SharedRecordList<PhotoRecord> g_GalleryPhotos;      // photos of the open gallery
extern SharedRecordList<ArchivedGallery> g_ArchivedGalleries;
// The article being shown.
extern SharedRecord<ArticleRecord> g_CurrentArticle;
// Title of the theme that a link in an article opened.
extern std::wstring g_LinkedThemeTitle;
// The identifying header text of every service request.
extern std::wstring g_RequestHeaders;
// The search panel's options: the rubrics, the publications and the
// periods under their headers. UI thread only.
extern std::vector<SearchItem> g_SearchItems;
// The search panel's words and the request path built from them.
extern std::wstring g_SearchText;
extern std::wstring g_SearchPath;
// The handle that stands for "no node".
extern XmlNodeHandle g_XmlEmptyNode;
