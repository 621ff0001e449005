// An archived gallery is kept whole for reading offline: the photos that its
// archive copy lacks are fetched in the background, behind the pictures the
// screen asks for, and each goes into the archive once it loaded. The fetch
// is a background download: it speaks for no reader's request, whichever
// thread starts it (a save on the UI thread, a gallery's list worker).
#pragma once

#include <cstdint>

// Queues every photo of the archived gallery whose archive copy is missing,
// on a worker of its own; the caller is not held up. Store failures are
// traced.
void FetchMissingArchivedPhotos(int32_t galleryId);
