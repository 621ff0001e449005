// An archived gallery is kept whole for reading offline: the photos that its
// archive copy lacks are fetched in the background, behind the pictures the
// screen asks for, and each goes into the archive once it loaded. The fetch
// is a background download: it speaks for no reader's request, whichever
// thread starts it (a save on the UI thread, a gallery's list worker).
#pragma once

#include "core/ListRecords.h"

#include <cstdint>

// Queues every photo of the archived gallery whose archive copy is missing,
// on a worker of its own; the caller is not held up. Store failures are
// traced.
void FetchMissingArchivedPhotos(int32_t galleryId);

// A gallery just saved: its missing photos queued, or, when the archive
// holds none of its photos (it was saved before its photo list was known),
// its photo list asked for first in the background.
void FetchArchivedGallery(int32_t galleryId);

// What a saved article's page shows, kept for reading offline: its picture
// (fetched when the archive has no copy) and its gallery
// (FetchArchivedGallery).
void FetchArchivedArticle(const ArticleRecord& article);
