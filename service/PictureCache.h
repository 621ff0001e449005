// Where downloaded pictures are kept and how a kept file becomes a bitmap.
//
// The picture cache holds one file per address: "\data\i" and the CRC-32 key
// of the address in eight upper-case hexadecimal digits, no extension, the
// bytes as downloaded. Banner pictures are kept under the MD5 digest of the
// address in a folder of their own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

// The key of a picture: Crc32 of its address's UTF-16 bytes.
uint32_t PictureKey(const std::wstring& url);
// The program folder + "\data\i" + the key's eight hexadecimal digits.
std::wstring PictureCachePath(uint32_t key);
// The banner picture cache's name of the address: the 32 lower-case
// hexadecimal digits of the MD5 digest of its UTF-16LE code units (no
// terminator, no byte-order mark), no extension.
std::wstring StatFileName(const std::wstring& url);
// The program folder + folder + StatFileName of the address.
std::wstring BannerPicturePath(const std::wstring& url, const std::wstring& folder);
// A style sheet's url('...') reaches the viewers with its quotes; the banner
// media caches a "background-image:url('" picture under the address inside
// them: the address without one pair of enclosing quotes.
std::wstring WithoutCssQuotes(const std::wstring& url);

// The host (with any ":port") and what to ask that host for: the path with
// its query, since pictures behind one script differ only by their query.
// False for an "https://" address, which is not fetched: the HTTP client
// speaks plain HTTP only, and the host must never be taken for "https:".
bool SplitPictureUrl(const std::wstring& url, std::wstring& host, std::wstring& target);

// The picture in the file as a bitmap that the caller owns, or none: a width
// or height of 0 asks for its own size (the caller chooses the loader);
// otherwise stretched to exactly that size, or, with the imaging factory,
// the largest size that fits the box.
HBITMAP DecodePictureInBox(const std::wstring& path, int32_t width, int32_t height, bool useImagingFactory);

// After a decoding at that size gave no bitmap: true when the file itself is
// at fault (an error page, a broken-off or foreign file), false when only
// the imaging factory was missing for the box decoding.
bool IsUndecodable(const std::wstring& path, int32_t width, int32_t height);

// Downloads a picture for the cache file into a file of this caller's
// beside it, decodes it there and moves it into the cache only when it ends
// as its format ends and decodes (or when only the imaging factory was
// missing for the box): a body cut short, which a reply without
// Content-Length cannot tell from a whole one, or an error page never
// reaches the cache, and no thread ever judges or deletes a file that
// another thread wrote. The decoded bitmap, or none.
HBITMAP FetchIntoCache(const std::wstring& cachePath, const std::function<bool(const std::wstring& file)>& download,
                       const std::function<HBITMAP(const std::wstring& file)>& decode, int32_t width,
                       int32_t height);

// True when width x height asks for the picture at its own size.
inline bool IsOwnSize(int32_t width, int32_t height) {
    return int64_t(width) * int64_t(height) == 0;
}
