// The program's pictures by resource id, from the right module: the
// resource library "norres.dll" (the 2x artwork) on high-resolution screens,
// the program itself (the 1x artwork) otherwise. The artwork is drawn by
// res/artwork and linked in by the build (res/CMakeLists.txt).
//
// Ownership: a bitmap asked for with keep nonzero is held by the cache until
// the cache is cleared, and its callers never delete it; a bitmap asked for
// with keep 0 is always a fresh one that the caller deletes.
//
// The UI thread and the list scroller's worker both ask for bitmaps, so the
// cache has a lock of its own. It guards the look-up only: a bitmap goes into
// one device context at a time, so the lists draw copies of their own.
#pragma once

#include "core/Lock.h"

#include <windows.h>

#include <cstdint>
#include <map>

class CBitmapCache {
public:
    CBitmapCache();
    ~CBitmapCache();
    CBitmapCache(const CBitmapCache&) = delete;
    CBitmapCache& operator=(const CBitmapCache&) = delete;

    // Empties the cache and frees a library that the cache loaded; then null
    // selects the program's own module and a path loads that library. After a
    // failed load there is no module and every id answers 0.
    void SetModule(const wchar_t* libraryPath);

    // The bitmap of the resource id (LoadBitmapW, else the shell's image
    // resource loader), or 0 when neither finds it (not remembered, so it is
    // looked for again next time).
    HBITMAP GetBitmap(int32_t id, int32_t keep);

    // Deletes every cached bitmap.
    void Clear();

private:
    HBITMAP Load(int32_t id) const;
    void ClearLocked();

    CLock lock_;
    HMODULE module_ = nullptr;
    bool ownModule_ = true;  // the program itself: never freed
    std::map<int32_t, HBITMAP> bitmaps_;
};

// The process's cache, made on first use with the program's own module.
CBitmapCache& GetBitmapCache();
// Destroys the cache (deleting its bitmaps and freeing its library); a later
// GetBitmapCache makes a new one.
void DestroyBitmapCache();
