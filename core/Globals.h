// The objects that live for the whole process: built before WinMain runs and
// destroyed after it returns, all defined in core/Globals.cpp in one fixed
// order (see there). Singletons created on first use (options, change
// counters, language table, database manager, application object,
// advertising manager) are not among them.
#pragma once

#include "core/Lock.h"
#include "core/LogFile.h"
#include "core/XmlNode.h"

#include <cstdint>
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
// Ids of the articles that the last full-article import stored.
extern std::vector<int32_t> g_LinkedDocIds;
// Title of the theme that a link in an article opened.
extern std::wstring g_LinkedThemeTitle;
// The identifying header text of every service request.
extern std::wstring g_RequestHeaders;
// The search panel's words and the request path built from them.
extern std::wstring g_SearchText;
extern std::wstring g_SearchPath;
// The handle that stands for "no node".
extern XmlNodeHandle g_XmlEmptyNode;
