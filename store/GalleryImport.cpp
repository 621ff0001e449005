// The import of a photo gallery ("GetPhotoGallery/"): the gallery's rows in
// the main database's Gallery table become exactly the reply's photos, in
// reply order, while a copy that the user saved to the archive only grows:
// its count follows the reply and photos that it does not hold yet are added
// without a local picture, so the archive shows them from the network until
// they are saved.
#include "store/DbManager.h"

#include "core/ReplyReading.h"
#include "core/SqlFormat.h"
#include "core/TextUtils.h"
#include "store/ImportReply.h"

namespace {

// One photo of the reply; texts as the statements take them.
struct GalleryPhoto {
    int32_t order = 0;
    std::string owner;    // UTF-8
    std::string comment;  // UTF-8
    std::string bigPicUrl;         // UTF-8, for the main database
    std::string archiveBigPicUrl;  // code page 1251, as the archive keeps addresses
    std::string thumbUrl;          // UTF-8
};

// The photos past the bound of a list are left out and reported.
std::vector<GalleryPhoto> ReadReplyPhotos(const XmlNodeHandle& photos) {
    std::vector<GalleryPhoto> list;
    ReplyListFaults faults;
    for (int32_t i = 0; i < photos.ChildCount(); ++i) {
        if (!faults.AdmitPosition(list.size())) continue;
        const XmlNodeHandle photo = photos.ChildAt(i);
        GalleryPhoto item;
        item.order = ChildNumber(photo, L"Order");
        item.owner = ChildUtf8(photo, L"Owner");
        item.comment = ChildUtf8(photo, L"Comments");
        item.bigPicUrl = ChildUtf8(photo, L"PicBig");
        item.archiveBigPicUrl = WideToAnsi(photo.ChildByPath(L"PicBig").Text(0), 1251);
        item.thumbUrl = ChildUtf8(photo, L"PicThumbnail");
        list.push_back(std::move(item));
    }
    faults.Report(L"UpdateGallery");
    return list;
}

}  // namespace

int32_t DbManager::UpdateGallery(const std::wstring& reply, int32_t galleryId, int32_t& changeCounter) {
    const XmlNodeHandle top = ParseImportReply(reply, L"UpdateGallery", L"GetPhotoGallery");
    if (top.IsEmpty()) return 0;
    changeCounter = ChildNumber(top, L"Technik/ServerInfo/LastChangeID");
    const XmlNodeHandle photoList = ImportReplyList(top, L"Body/Gallery/Photos", L"UpdateGallery");
    if (photoList.IsEmpty()) return 0;
    const std::vector<GalleryPhoto> photos = ReadReplyPhotos(photoList);

    // The archive first, on its own lock: this thread never holds the
    // archive's lock and the main database's together.
    {
        CLockHolder hold(archiveDbLock);
        const bool archived =
            !archiveDb.Query(FormatSql("SELECT * FROM Galery  WHERE GalId =%d;", galleryId)).Eof();
        if (archived) {
            archiveDb.Execute(FormatSql("Update Galery SET Count=%d WHERE GalId =%d;",
                                        static_cast<int32_t>(photos.size()), galleryId));
            for (const GalleryPhoto& photo : photos) {
                const bool held = !archiveDb
                                       .Query(FormatSql("SELECT ID FROM Photos WHERE GalId =%d AND Url='%s';",
                                                        galleryId, photo.archiveBigPicUrl.c_str()))
                                       .Eof();
                if (held) continue;
                archiveDb.Execute(FormatSql("INSERT INTO Photos(GalId, URL, Autor, Comment) VALUES (%i, '%s', "
                                            "'%s', '%s');",
                                            galleryId, photo.archiveBigPicUrl.c_str(), photo.owner.c_str(),
                                            photo.comment.c_str()));
            }
        }
    }

    LockedTransaction transaction = BeginMainTransaction();
    mainDb.Execute(FormatSql("UPDATE Gallery SET toDelete = 1 WHERE GallId =%d;", galleryId));
    for (const GalleryPhoto& photo : photos) {
        mainDb.Execute(FormatSql("INSERT INTO Gallery(GallId, nOrder, Owner, Comment, URL_BigPic, URL_Thumb, "
                                 "toDelete) VALUES (%i,%i, '%s', '%s', '%s', '%s',0);",
                                 galleryId, photo.order, photo.owner.c_str(), photo.comment.c_str(),
                                 photo.bigPicUrl.c_str(), photo.thumbUrl.c_str()));
    }
    // The rows of the previous reply go, the new ones stay.
    mainDb.Execute(FormatSql("DELETE FROM Gallery WHERE GallId =%d AND toDelete = 1;", galleryId));
    transaction.Commit();
    return 1;
}
