#include "service/PictureCache.h"

#include "core/Digest.h"
#include "core/FileSystem.h"
#include "core/Options.h"
#include "core/PictureLoading.h"
#include "core/TextUtils.h"
#include "platform/aygshell/aygshell.h"
#include "platform/imaging/imaging.h"

uint32_t PictureKey(const std::wstring& url) {
    return Crc32(url);
}

std::wstring PictureCachePath(uint32_t key) {
    return GetOptions().ProgramFolder() + L"\\data\\i" + HexToWString(key);
}

std::wstring BannerPicturePath(const std::wstring& url, const std::wstring& folder) {
    const std::string digest = Md5HexText(url.data(), url.size() * sizeof(wchar_t));
    return GetOptions().ProgramFolder() + folder + std::wstring(digest.begin(), digest.end());
}

void SplitPictureUrl(const std::wstring& url, std::wstring& host, std::wstring& target) {
    std::wstring query;
    SplitUrl(url, host, target, query);
    if (target.empty()) target = L"/";
    target += query;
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

HBITMAP FetchIntoCache(const std::wstring& cachePath, const std::function<bool(const std::wstring& file)>& download,
                       const std::function<HBITMAP(const std::wstring& file)>& decode, int32_t width,
                       int32_t height) {
    const std::wstring own = UniqueNameBeside(cachePath);
    if (!download(own)) return nullptr;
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
