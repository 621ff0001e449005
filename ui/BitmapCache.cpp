/*
 * Loads bitmap resources from one module at a time and, under the cache's own lock, keeps the ones
 * asked for with keep nonzero in a map by id. SetModule frees a library the cache loaded and
 * deletes every cached bitmap before it switches modules, so cached handles taken earlier are no
 * longer valid. The process-wide instance is made and destroyed under a separate global lock.
 */
#include "ui/BitmapCache.h"

#include "platform/aygshell/aygshell.h"

CBitmapCache::CBitmapCache() : module_(GetModuleHandleW(nullptr)), ownModule_(true) {}

CBitmapCache::~CBitmapCache() {
    ClearLocked();
    // Only a library loaded through SetModule is freed; the program's own module handle never is.
    if (!ownModule_ && module_ != nullptr) FreeLibrary(module_);
}

void CBitmapCache::SetModule(const wchar_t* libraryPath) {
    CLockHolder hold(lock_);
    if (!ownModule_ && module_ != nullptr) FreeLibrary(module_);
    ClearLocked();
    if (libraryPath == nullptr) {
        module_ = GetModuleHandleW(nullptr);
        ownModule_ = true;
    } else {
        module_ = LoadLibraryW(libraryPath);
        ownModule_ = false;
    }
}

HBITMAP CBitmapCache::Load(int32_t id) const {
    // No module (a failed load) must not fall through to the loaders, for
    // which null names the program itself.
    if (module_ == nullptr) return nullptr;
    HBITMAP bitmap = LoadBitmapW(module_, MAKEINTRESOURCEW(id));
    // When LoadBitmapW finds nothing, the shell's image resource loader is tried with the same
    // module and id.
    if (bitmap == nullptr) bitmap = SHLoadImageResource(module_, static_cast<UINT>(id));
    return bitmap;
}

HBITMAP CBitmapCache::GetBitmap(int32_t id, int32_t keep) {
    CLockHolder hold(lock_);
    // keep 0 skips the map completely: there is no look-up and nothing is stored.
    if (keep == 0) return Load(id);
    const auto cached = bitmaps_.find(id);
    if (cached != bitmaps_.end()) return cached->second;
    HBITMAP bitmap = Load(id);
    // A failed load is not stored, so the same id is looked for again on the next call.
    if (bitmap != nullptr) bitmaps_[id] = bitmap;
    return bitmap;
}

void CBitmapCache::Clear() {
    CLockHolder hold(lock_);
    ClearLocked();
}

void CBitmapCache::ClearLocked() {
    for (const auto& entry : bitmaps_) DeleteObject(entry.second);
    bitmaps_.clear();
}

namespace {

CLock g_BitmapCacheLock;
CBitmapCache* g_BitmapCache = nullptr;

}  // namespace

CBitmapCache& GetBitmapCache() {
    CLockHolder hold(g_BitmapCacheLock);
    if (g_BitmapCache == nullptr) g_BitmapCache = new CBitmapCache();
    return *g_BitmapCache;
}

void DestroyBitmapCache() {
    CLockHolder hold(g_BitmapCacheLock);
    delete g_BitmapCache;
    g_BitmapCache = nullptr;
}
