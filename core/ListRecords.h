// The plain records that the store's readers fill and the screens show:
// articles of a list, rubrics, themes, issues, gallery photos, event
// galleries, archived galleries and one whole article.
//
// Records are copyable values. A copy shares the bitmap handle; destroying a
// record never deletes its bitmap: the global list that holds the record owns
// it (core/SharedRecordList.h). Every record the store produces has its
// bitmap at 0; pictures are attached later by the list reloads or screens.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// One article in a list (news, rubric, issue, theme, search results,
// archived documents), or the summary of a linked article.
struct ListItem {
    int32_t id = 0;  // Base_Id; DocId in the archive list
    int32_t rubricId = 0;
    std::wstring date;  // display date
    std::wstring title;
    std::wstring subtitle;
    std::wstring shortDesc;
    std::wstring thumbUrl;
    HBITMAP thumb = nullptr;
};

struct RubricRecord {
    int32_t id = 0;
    int32_t order = 0;
    std::wstring name;
    std::wstring imageUrl;
    std::wstring imageTimestamp;
    HBITMAP image = nullptr;
};

// A theme of the theme section, or one theme of an article (timestamp empty).
struct ThemeRecord {
    int32_t id = 0;
    std::wstring name;
    int32_t rubricId = 0;
    std::wstring timestamp;  // the theme's change counter as text
};

// A current issue of a publication.
struct IssueRecord {
    int32_t id = 0;
    int32_t number = 0;
    std::wstring datePub;  // as stored
    std::wstring name;     // the publication's name
    std::wstring imageUrl;
    std::wstring imagePath;
    HBITMAP image = nullptr;  // the cover
};

// One photo of a photo gallery.
struct PhotoRecord {
    int32_t galleryId = 0;  // the gallery it belongs to
    int32_t order = 0;
    std::wstring owner;  // the photographer
    std::wstring comment;
    std::wstring bigPicUrl;
    std::wstring thumbUrl;
};

// One gallery of the photo section.
struct GalleryListRecord {
    int32_t galleryId = 0;
    int32_t statPage = 0;
    int32_t count = 0;  // number of photos
    std::wstring dateOut;  // as stored
    std::wstring bigPicUrl;
    std::wstring thumbUrl;
    std::wstring comment;
    std::wstring name;
    HBITMAP thumb = nullptr;
};

// A gallery saved to the archive on its own.
struct ArchivedGallery {
    int32_t galleryId = 0;
    std::wstring name;
    std::wstring comment;
    std::wstring date;  // as stored, not a display date
    std::wstring thumbPath;
    int32_t count = 0;
    HBITMAP thumb = nullptr;
};

// A related article named by an article.
struct ArticlePager {
    int32_t id = 0;
    int32_t order = 0;
};

// One article with everything its page needs but the full text, which lives
// in its own file.
struct ArticleRecord {
    int32_t id = 0;  // Base_Id (archive: DocId)
    int32_t galleryId = 0;  // 0: no gallery
    std::wstring innerUrl;  // the picture inside the article
    std::wstring thumbUrl;
    std::wstring photoOwner;
    std::wstring date;   // display date
    std::wstring timeSt;  // the change stamp as stored
    std::wstring title;
    std::wstring author;
    std::wstring subtitle;
    std::wstring shortDesc;
    int32_t photoCount = 0;
    int32_t needUpdate = 0;  // 1: the full text is still due
    int32_t statPage = 0;    // the statistics page of the article's banners
    std::vector<ArticlePager> pagers;  // in row order
    std::vector<ThemeRecord> themes;   // in row order
};

// Delete the record's bitmap, if any, and set it to 0. Only the owner of the
// record's list calls these (see core/SharedRecordList.h).
void DeleteRecordBitmap(ListItem& record);
void DeleteRecordBitmap(RubricRecord& record);
void DeleteRecordBitmap(IssueRecord& record);
void DeleteRecordBitmap(GalleryListRecord& record);
void DeleteRecordBitmap(ArchivedGallery& record);
inline void DeleteRecordBitmap(ThemeRecord&) {}
inline void DeleteRecordBitmap(PhotoRecord&) {}
