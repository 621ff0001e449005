/*
 * Deletes the bitmap of each record kind that holds one, all through one shared helper.
 */
#include "core/ListRecords.h"

namespace {

void DeleteBitmap(HBITMAP& bitmap) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    // Reset even when it was already 0, so a repeated call deletes nothing twice.
    bitmap = nullptr;
}

}  // namespace

void DeleteRecordBitmap(ListItem& record) { DeleteBitmap(record.thumb); }
void DeleteRecordBitmap(RubricRecord& record) { DeleteBitmap(record.image); }
void DeleteRecordBitmap(IssueRecord& record) { DeleteBitmap(record.image); }
void DeleteRecordBitmap(GalleryListRecord& record) { DeleteBitmap(record.thumb); }
void DeleteRecordBitmap(ArchivedGallery& record) { DeleteBitmap(record.thumb); }
