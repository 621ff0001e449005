// Pictures handed to an HTML viewer (DTM_SETIMAGE): the record in the
// viewer's 96-dpi units, the placeholder of a missing picture, the copy of
// a bitmap that the viewer is to own and an article picture's number.
#pragma once

#include <windows.h>

#include <cstdint>

// A resource picture with its magenta parts made white, as a page shows it:
// a new bitmap the caller owns, or null.
HBITMAP MakePictureOnWhite(int32_t bitmapId);

// The placeholder of a picture that is not there: bitmap 99 on white.
HBITMAP MakePicturePlaceholder();

// A new screen-compatible bitmap with the same pixels, or null.
HBITMAP CopyScreenBitmap(HBITMAP source);

// An article picture's number, drawn on the bitmap at its top left.
void DrawPictureNumber(HBITMAP bitmap, int32_t number);

// Hands the bitmap to the viewer window under the cookie (own: the viewer
// deletes it). Its size goes in the viewer's units: halved on a
// high-resolution screen when the bitmap has screen pixels (designScaled:
// the program's own pictures and drawings), as it is otherwise.
void SetViewerImage(HWND viewer, uint32_t cookie, HBITMAP bitmap, bool own, bool designScaled);
