/*
 * Wraps a decoded Picture in a reference-counted IImage that can describe the picture and draw it
 * whole. Draw scales the pixels to the target rectangle and passes them to DrawPixels. DrawPixels
 * copies opaque pictures straight to the DC and alpha-blends the rest through a premultiplied DIB
 * section. Each object counts in g_serverReferences from construction to destruction, and the last
 * Release deletes it. The other methods return E_NOTIMPL.
 */
#include "platform/imaging/ImagingObjects.h"

namespace standin {

namespace {

// Draws the pixels at their size at (x, y), blended by their alpha.
bool DrawPixels(HDC dc, int x, int y, const Picture& picture) {
    // The header describes 32-bit pixels, four bytes each in bgra, in top-down rows because the
    // height is negative.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(picture.width);
    info.bmiHeader.biHeight = -static_cast<LONG>(picture.height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const int width = static_cast<int>(picture.width);
    const int height = static_cast<int>(picture.height);
    if (!picture.hasAlpha) {
        return StretchDIBits(dc, x, y, width, height, 0, 0, width, height, picture.bgra.data(), &info,
                             DIB_RGB_COLORS, SRCCOPY) != 0;
    }
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return false;
    // Blending wants premultiplied colours.
    uint8_t* out = static_cast<uint8_t*>(bits);
    for (size_t i = 0; i < picture.bgra.size(); i += 4) {
        const unsigned alpha = picture.bgra[i + 3];
        // Rounds to the nearest value: a colour of 200 at alpha 128 gives (25600 + 127) / 255 =
        // 100.
        for (int c = 0; c < 3; ++c) out[i + c] = uint8_t((picture.bgra[i + c] * alpha + 127) / 255);
        out[i + 3] = uint8_t(alpha);
    }
    GdiFlush();
    bool drawn = false;
    const HDC memory = CreateCompatibleDC(dc);
    if (memory != nullptr) {
        const HGDIOBJ previous = SelectObject(memory, bitmap);
        // Constant alpha 255 with AC_SRC_ALPHA blends by each pixel's own alpha only.
        const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        drawn = GdiAlphaBlend(dc, x, y, width, height, memory, 0, 0, width, height, blend) != FALSE;
        // The bitmap is selected out before the DC and the bitmap are deleted, because a bitmap
        // still selected into a DC cannot be deleted.
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    DeleteObject(bitmap);
    return drawn;
}

}  // namespace

DecodedImage::DecodedImage(Picture picture) : picture_(std::move(picture)) {
    ++g_serverReferences;
}

DecodedImage::~DecodedImage() {
    --g_serverReferences;
}

HRESULT STDMETHODCALLTYPE DecodedImage::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IImage) ||
        IsEqualIID(iid, IID_DecodedPicture)) {
        *object = static_cast<IImage*>(this);
        // All three interfaces answer the same IImage pointer; a success for IID_DecodedPicture is
        // how the factory tells its own images from foreign ones.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE DecodedImage::AddRef() {
    return ++references_;
}

ULONG STDMETHODCALLTYPE DecodedImage::Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE DecodedImage::GetPhysicalDimension(SIZE*) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE DecodedImage::GetImageInfo(ImageInfo* info) {
    if (info == nullptr) return E_INVALIDARG;
    *info = ImageInfo{};
    // Alpha pictures report 32-bit ARGB and the rest 24-bit RGB, at a fixed 96 dpi, with the whole
    // picture as one tile.
    info->PixelFormat = picture_.hasAlpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    info->Width = picture_.width;
    info->Height = picture_.height;
    info->TileWidth = picture_.width;
    info->TileHeight = picture_.height;
    info->Xdpi = 96.0;
    info->Ydpi = 96.0;
    info->Flags = picture_.hasAlpha ? ImageFlagsHasAlpha : 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DecodedImage::SetImageFlags(UINT) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE DecodedImage::Draw(HDC dc, const RECT* target, const RECT* source) {
    if (source != nullptr) return E_NOTIMPL;  // parts of a picture are never drawn
    if (dc == nullptr || target == nullptr) return E_INVALIDARG;
    const LONG width = target->right - target->left;
    const LONG height = target->bottom - target->top;
    // Empty or inverted targets are refused. A target of {10, 20, 110, 70} scales the picture to
    // 100 by 50 and draws it at (10, 20). The scaling is redone on every call.
    if (width <= 0 || height <= 0) return E_INVALIDARG;
    const Picture scaled =
        ScalePicture(picture_, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                     ScaleQuality::Smooth);
    return DrawPixels(dc, target->left, target->top, scaled) ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE DecodedImage::PushIntoSink(IImageSink*) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE DecodedImage::GetThumbnail(UINT, UINT, IImage**) {
    return E_NOTIMPL;
}

}  // namespace standin
