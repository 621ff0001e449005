#include "service/PictureCache.h"

#include "core/Digest.h"
#include "core/FileSystem.h"
#include "core/Options.h"
#include "core/PictureLoading.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"
#include "platform/aygshell/aygshell.h"
#include "platform/imaging/imaging.h"

uint32_t PictureKey(const std::wstring& url) {
    return Crc32(url);
}

std::wstring PictureCachePath(uint32_t key) {
    return GetOptions().ProgramFolder() + L"\\data\\i" + HexToWString(key);
}

std::wstring StatFileName(const std::wstring& url) {
    const std::string digest = Md5HexText(url.data(), url.size() * sizeof(wchar_t));
    return std::wstring(digest.begin(), digest.end());
}

std::wstring BannerPicturePath(const std::wstring& url, const std::wstring& folder) {
    return GetOptions().ProgramFolder() + folder + StatFileName(url);
}

std::wstring WithoutCssQuotes(const std::wstring& url) {
    const bool quoted = url.size() >= 2 && (url.front() == L'\'' || url.front() == L'"') && url.back() == url.front();
    return quoted ? url.substr(1, url.size() - 2) : url;
}

bool SplitPictureUrl(const std::wstring& url, std::wstring& host, std::wstring& target) {
    host.clear();
    target.clear();
    // The HTTP client speaks plain HTTP only.
    if (IsSecureUrl(url)) return false;
    std::wstring query;
    SplitUrl(url, host, target, query);
    if (target.empty()) target = L"/";
    target += query;
    return true;
}

HBITMAP DecodePictureInBox(const std::wstring& path, int32_t width, int32_t height, bool useImagingFactory) {
    IImagingFactory* factory = g_ImagingFactory;
    if (!useImagingFactory || factory == nullptr) return LoadImageAsDib(path, width, height);
    IImage* image = nullptr;
    if (FAILED(factory->CreateImageFromFile(path.c_str(), &image)) || image == nullptr) return nullptr;
    HBITMAP bitmap = ScaleImageToFit(image, width, height);
    image->Release();
    return bitmap;
}

namespace {

uint32_t LittleEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

// Whether the file ends as its format ends. A body cut short by the
// connection's close may still decode (the decoders make up what is
// missing), so its end is looked at too; formats not known here are left to
// the decoder.
bool EndsWhole(const std::wstring& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    const auto startsWith = [&bytes](const char* signature, size_t size) {
        return bytes.size() >= size && bytes.compare(0, size, signature, size) == 0;
    };
    if (startsWith("\x89PNG", 4)) {
        // The IEND chunk: its type, then its CRC.
        const size_t end = bytes.rfind("IEND");
        return end != std::string::npos && end + 8 <= bytes.size();
    }
    if (startsWith("\xFF\xD8", 2)) {
        // An end-of-image marker after the last scan (inside scan data 0xFF
        // is always followed by 0x00 or a restart marker).
        const size_t end = bytes.rfind("\xFF\xD9");
        const size_t scan = bytes.rfind("\xFF\xDA");
        return end != std::string::npos && (scan == std::string::npos || end > scan);
    }
    if (startsWith("GIF8", 4)) return bytes.back() == ';';
    if (startsWith("BM", 2) && bytes.size() >= 6) {
        const uint32_t declared = LittleEndian32(bytes, 2);
        return declared == 0 || bytes.size() >= declared;
    }
    return true;
}

}  // namespace

HBITMAP FetchIntoCache(const std::wstring& cachePath, const std::function<bool(const std::wstring& file)>& download,
                       const std::function<HBITMAP(const std::wstring& file)>& decode, int32_t width,
                       int32_t height) {
    const std::wstring own = UniqueNameBeside(cachePath);
    if (!download(own)) return nullptr;
    if (!EndsWhole(own)) {
        DeleteFileW(own.c_str());
        return nullptr;
    }
    HBITMAP bitmap = decode(own);
    if (bitmap != nullptr || !IsUndecodable(own, width, height)) {
        MoveFileExW(own.c_str(), cachePath.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    DeleteFileW(own.c_str());  // when it was not moved
    return bitmap;
}

bool IsUndecodable(const std::wstring& path, int32_t width, int32_t height) {
    if (IsOwnSize(width, height) || g_ImagingFactory.load() != nullptr) return true;
    // Without the factory only the shell's loader can tell.
    HBITMAP bitmap = SHLoadImageFile(path.c_str());
    if (bitmap == nullptr) return true;
    DeleteObject(bitmap);
    return false;
}
