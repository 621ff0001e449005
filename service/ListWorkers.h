// The worker threads behind the starters: each brings up the connection,
// requests its list from the service, hands the reply to its importer,
// stores the change counters when the import succeeded, queues the
// articles whose full text is due, rebuilds its global list from the
// database (also when offline or when the request or import failed) and
// tells the screens with WM_DATA_READY. Meanwhile it drives the progress
// line with WM_SET_PROGRESS. Both go to the request notify window, taken
// once at the start; both are posted, so a worker never waits for the UI
// thread.
//
// Every procedure catches whatever its steps throw and still posts its
// WM_DATA_READY, so that the page stops waiting. The list workers can also
// be called directly on the caller's thread (they then behave the same,
// messages included). The parameter of the list workers is the id
// (IdParameter); the gallery and document workers' is the section whose
// page asked and the id (PageRequestParameter), and their WM_DATA_READY
// names that section, so that it reaches the page that asked whichever page
// is shown by then; the search worker's is a heap text it takes over.
#pragma once

#include <windows.h>

#include <cstdint>

inline LPVOID IdParameter(int32_t id) {
    return reinterpret_cast<LPVOID>(static_cast<intptr_t>(id));
}

// The section in the high half, the id in the low half.
inline LPVOID PageRequestParameter(int32_t section, int32_t id) {
    static_assert(sizeof(uintptr_t) >= 2 * sizeof(uint32_t), "a section and an id in one parameter");
    const uintptr_t packed = (static_cast<uintptr_t>(static_cast<uint32_t>(section)) << 32) | static_cast<uint32_t>(id);
    return reinterpret_cast<LPVOID>(packed);
}

DWORD WINAPI NewsUpdateThread(LPVOID unused);
DWORD WINAPI RubricListUpdateThread(LPVOID unused);
DWORD WINAPI RubricDocsUpdateThread(LPVOID rubricId);
DWORD WINAPI IssueListUpdateThread(LPVOID unused);
DWORD WINAPI IssueDocsUpdateThread(LPVOID issueId);
DWORD WINAPI ThemeListUpdateThread(LPVOID unused);
DWORD WINAPI ThemeDocsUpdateThread(LPVOID themeId);
DWORD WINAPI EventGalleryUpdateThread(LPVOID unused);
DWORD WINAPI PhotoGalleryUpdateThread(LPVOID sectionAndGalleryId);
// A saved gallery's photo list, asked in the background (IdParameter):
// stored as the photo gallery worker stores it, the archived copy given
// the photos and their pictures queued; no page is told and no global list
// rebuilt.
DWORD WINAPI ArchivedGalleryUpdateThread(LPVOID galleryId);
// searchPath: a new std::wstring holding the search query ("SearchDocs" +
// it is requested); the worker deletes it.
DWORD WINAPI SearchThread(LPVOID searchPath);
DWORD WINAPI OpenDocumentThread(LPVOID sectionAndDocumentId);
// The change counters of the reader's refresh, asked before its page's
// data; then WM_COUNTERS_READY (the section, the refresh's ticket; packed
// as PageRequestParameter packs a section and an id), also when none came.
DWORD WINAPI RefreshCountersThread(LPVOID sectionAndTicket);
