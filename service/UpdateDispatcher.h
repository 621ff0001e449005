// The screens never download anything themselves: a page that changes its
// state, or the refresh command, asks RequestUpdate for its list. A starter
// decides from the autoupdate option, the one-shot forceUpdate flag and the
// change counters whether the list must be fetched again: then it starts a
// list worker and answers -1, and the page waits for WM_DATA_READY;
// otherwise it rebuilds the global list from the database at once and
// answers 0, and the page fills itself from the list.
//
// The dispatcher and the starters run on the UI thread; the reloads also run
// on the workers and the update-all pass. Every rebuild reads into a list of
// its own and swaps it into the global list, so readers on other threads see
// either the old list or the new one, never a half-built one. A reader that
// fails keeps the rows it read before the failure (traced), on whatever
// thread it runs.
#pragma once

#include "core/ListRecords.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Results of the dispatcher and the starters.
constexpr int32_t kUpdateStarted = -1;  // a worker will post WM_DATA_READY
constexpr int32_t kUpdateReady = 0;     // the data are in the global list now

// Dispatches (section SEC_*, page state PS_*, list or document id) to its
// starter; other combinations do nothing and answer 0.
int32_t RequestUpdate(int32_t section, int32_t level, int32_t id);
// Whether the dispatcher opens the article of the section as the archive's
// saved copy: in the archive, unless a link of a saved article led to one
// that is not saved, which opens as it does elsewhere. A page that asks for
// an article keeps the answer for all it shows of it.
bool ShowsArchivedCopy(int32_t section, int32_t documentId);

// --- Starters (async false: the worker runs on the caller's thread, and
// only once the service's change counters came) -----------------------------
int32_t StartNewsUpdate();
int32_t StartRubricListUpdate(bool async);
int32_t StartThemeListUpdate(bool async);
// quiet: no WM_DATA_READY of its own when a forced request finds nothing new.
int32_t StartIssueListUpdate(bool async, bool quiet);
int32_t StartEventGalleryUpdate(bool async);
int32_t StartRubricDocsUpdate(int32_t rubricId);
int32_t StartThemeDocsUpdate(int32_t themeId);
int32_t StartIssueDocsUpdate(int32_t issueId);
// section: the one whose page asks; the worker's WM_DATA_READY names it.
int32_t StartPhotoGalleryUpdate(int32_t section, int32_t galleryId);
int32_t OpenDocument(int32_t section, int32_t documentId);
// The reader's refresh asks the service's change counters on a worker,
// whose WM_COUNTERS_READY (section, ticket) lets the page go on with its
// request; false when no worker could start.
bool StartRefreshCounters(int32_t section, int32_t ticket);
// Searches with the path that the search panel built (g_SearchPath).
int32_t StartSearch();
// kind 1: the archived documents, else the archived galleries; read again
// only when the archive changed since the last reload. 0.
int32_t ReloadArchiveList(int32_t kind);

// --- Reloads from the database --------------------------------------------
void ReloadNewsList();
// With the rubrics' pictures as the cache holds them; the others come later.
void ReloadRubricList();
void ReloadThemeList();
// With the issues' covers as the cache holds them; the others come later.
void ReloadIssueList();
void ReloadEventGalleryList();
void ReloadGalleryPhotos(int32_t galleryId);
// The photos that the archive holds of the gallery; false (the list left as
// it was) when it holds none.
bool ReloadArchivedGalleryPhotos(int32_t galleryId);
// The list's articles; those still due are queued for the document thread
// while autoupdate is on.
void ReloadRubricDocs(int32_t rubricId);
void ReloadThemeDocs(int32_t themeId);
void ReloadIssueDocs(int32_t issueId);
// The stored article (an empty record when it is not stored).
void ReloadCurrentArticle(int32_t documentId);

// --- Pictures of the catalogue records ------------------------------------
// Each record with a picture address gets the full-size picture as the
// picture cache holds it; nothing is downloaded on the calling thread. The
// answer: the addresses of the pictures that the cache lacks, which the
// rubric and issue reloads hand to the image thread once their list holds
// the records. The bitmaps belong to the records' list.
std::vector<std::wstring> LoadRubricImages(std::vector<RubricRecord>& rubrics);
std::vector<std::wstring> LoadIssueImages(std::vector<IssueRecord>& issues);
// A picture that the image thread fetched for the catalogue lists (its key
// and bitmap, as WM_COVER_READY carries them) goes to the rubric and issue
// records that lack it. True when a record took the bitmap (the list owns it
// then); false leaves it with the caller.
bool AdoptCataloguePicture(uint32_t key, HBITMAP bitmap);

// --- Look-ups over the global lists (first record with the id) -----------
// Calls draw with the rubric's picture while the rubric list holds it (the
// bitmap must not be kept); false when the rubric is not listed or has no
// picture.
bool FindRubricImage(int32_t rubricId, const std::function<void(HBITMAP)>& draw);
std::optional<std::wstring> FindRubricName(int32_t rubricId);
std::optional<std::wstring> FindThemeName(int32_t themeId);
std::optional<std::wstring> FindIssueName(int32_t issueId);
