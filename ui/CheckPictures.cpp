/*
 * Loads the check box and radio pictures and deletes them, so each holder's Load replaces both and
 * its destruction frees them.
 */
#include "ui/CheckPictures.h"

#include "ui/BitmapCache.h"

#include <cstdint>

namespace {

constexpr int32_t kCheckBoxPicture = 117;
constexpr int32_t kRadioPicture = 118;

}  // namespace

CCheckPictures::~CCheckPictures() {
    Free();
}

void CCheckPictures::Load() {
    Free();
    checkBox_ = GetBitmapCache().GetBitmap(kCheckBoxPicture, 0);
    radio_ = GetBitmapCache().GetBitmap(kRadioPicture, 0);
}

void CCheckPictures::Free() {
    if (checkBox_ != nullptr) DeleteObject(checkBox_);
    if (radio_ != nullptr) DeleteObject(radio_);
    // Cleared so that a later Free, Load or the destructor never deletes the same handles twice.
    checkBox_ = radio_ = nullptr;
}
