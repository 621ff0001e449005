// The shell's picture loaders: a file, or a resource of the type "GIF"
// (whatever its real format), decoded at its own size.
#include "platform/aygshell/aygshell.h"
#include "platform/support/Picture.h"

extern "C" HBITMAP WINAPI SHLoadImageFile(const wchar_t* path) {
    standin::Picture picture;
    if (FAILED(standin::DecodePictureFile(path, picture))) return nullptr;
    return standin::PictureToDibOnWhite(picture);
}

extern "C" HBITMAP WINAPI SHLoadImageResource(HINSTANCE module, UINT id) {
    const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), L"GIF");
    if (resource == nullptr) return nullptr;
    const HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, resource);
    if (bytes == nullptr || size == 0) return nullptr;
    standin::Picture picture;
    if (FAILED(standin::DecodePictureBytes(bytes, size, picture))) return nullptr;
    return standin::PictureToDibOnWhite(picture);
}
