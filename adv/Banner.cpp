/*
 * Frees the pictures a banner owns. Each bitmap goes through a helper that deletes it and clears
 * its field, and each element surface is freed and its field cleared, so a later release finds
 * null and frees nothing twice. The destructor and the move assignment release before the record
 * goes or is replaced.
 */
#include "adv/Banner.h"

#include "adv/ArgbSurface.h"
#include "store/DbManager.h"

#include <utility>

namespace {

void DeleteBitmap(HandedOver<HBITMAP>& field) {
    const HBITMAP bitmap = field;
    if (bitmap != nullptr) DeleteObject(bitmap);
    field = nullptr;
}

void ReleaseSlot(BannerImageSlot& slot) {
    DeleteBitmap(slot.picture);
    ReleaseGraphicsImages(slot.graphics);
    slot.animations.clear();
}

}  // namespace

CBanner::~CBanner() {
    ReleasePictures();
}

CBanner& CBanner::operator=(CBanner&& other) noexcept {
    if (this != &other) {
        // The old pictures are freed before the record is overwritten; the moved-in record carries
        // its own pictures.
        ReleasePictures();
        schemeType = other.schemeType;
        record = std::move(other.record);
    }
    return *this;
}

int32_t CBanner::Load(int32_t schemeKind, int32_t bannerId) {
    schemeType = schemeKind;
    // The id and kind are set before the database fills in the drawing, and its result is returned
    // as it is.
    record.BannerID = bannerId;
    record.BannerKind = 1;
    return GetDbManager()->LoadBannerDrawing(schemeKind, bannerId, record);
}

void CBanner::ReleasePictures() {
    ReleaseSlot(record.portrait);
    ReleaseSlot(record.landscape);
    DeleteBitmap(record.portraitBitmap);
    DeleteBitmap(record.landscapeBitmap);
}

void ReleaseGraphicsImages(std::vector<GraphicsElement>& graphics) {
    for (GraphicsElement& element : graphics) {
        CArgbSurface* picture = element.picture;
        if (picture != nullptr) {
            picture->Free();
            delete picture;
            element.picture = nullptr;
        }
        element.ActionID = 0;
        element.SourceURL.clear();
        element.ActionURL.clear();
    }
    graphics.clear();
}
