/*
 * Implements the imaging factory for two jobs. CreateImageFromFile decodes a file into a Picture
 * and returns it as a new DecodedImage. CreateBitmapFromImage scales such an image's pixels into a
 * new MemoryBitmap. Every other creation, encoding or codec method returns E_NOTIMPL. The factory
 * and the objects it returns each start with one reference, owned by the caller, and the factory
 * counts in g_serverReferences while it lives.
 */
#include "platform/imaging/ImagingObjects.h"

namespace standin {

namespace {

// Pictures and bitmaps above this many pixels are refused.
const uint64_t kMaxPixels = 16ull * 1024 * 1024;

// The decoded picture behind an image of ours; none for a foreign image.
const Picture* PicturePixels(IImage* image) {
    void* ours = nullptr;
    // Only DecodedImage answers IID_DecodedPicture, so a foreign image yields null here.
    if (FAILED(image->QueryInterface(IID_DecodedPicture, &ours))) return nullptr;
    // QueryInterface stored the IImage base pointer, so the cast goes back through IImage before
    // the downcast.
    DecodedImage* decoded = static_cast<DecodedImage*>(static_cast<IImage*>(ours));
    const Picture* pixels = &decoded->Pixels();
    // The returned pointer stays valid while the caller's reference keeps the image alive, and
    // that image's picture is const.
    decoded->Release();  // the caller holds its own reference to the image
    return pixels;
}

}  // namespace

ImagingFactory::ImagingFactory() {
    ++g_serverReferences;
}

ImagingFactory::~ImagingFactory() {
    --g_serverReferences;
}

HRESULT STDMETHODCALLTYPE ImagingFactory::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IImagingFactory)) {
        *object = static_cast<IImagingFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ImagingFactory::AddRef() {
    return ++references_;
}

ULONG STDMETHODCALLTYPE ImagingFactory::Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE ImagingFactory::CreateImageFromFile(const wchar_t* path, IImage** image) {
    if (path == nullptr || image == nullptr) return E_INVALIDARG;
    *image = nullptr;
    Picture picture;
    const HRESULT result = DecodePictureFile(path, picture);
    // A failed decode passes its own HRESULT on and leaves *image null.
    if (FAILED(result)) return result;
    *image = new DecodedImage(std::move(picture));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ImagingFactory::CreateBitmapFromImage(IImage* image, UINT width,
                                                                UINT height, PixelFormatID format,
                                                                InterpolationHint hint,
                                                                IBitmapImage** bitmap) {
    if (image == nullptr || bitmap == nullptr) return E_INVALIDARG;
    *bitmap = nullptr;
    const Picture* pixels = PicturePixels(image);
    // Images not made here have no readable pixels and are refused.
    if (pixels == nullptr) return E_NOTIMPL;
    // Zero for both sizes keeps the picture's own size; zero for just one is refused below.
    if (width == 0 && height == 0) {
        width = pixels->width;
        height = pixels->height;
    }
    // The product is taken in 64 bits so large sizes cannot wrap. 4096 by 4096 is exactly the
    // limit and passes; 4097 by 4096 does not.
    if (width == 0 || height == 0 || uint64_t(width) * height > kMaxPixels) return E_INVALIDARG;
    if (format == PixelFormatDontCare) {
        // An unspecified format follows the picture: ARGB when it has alpha, RGB otherwise.
        format = pixels->hasAlpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    }
    if (format != PixelFormat24bppRGB && format != PixelFormat32bppARGB) return E_INVALIDARG;
    // Only the nearest-neighbour hint picks nearest scaling; every other hint smooths.
    const ScaleQuality quality =
        hint == InterpolationHintNearestNeighbor ? ScaleQuality::Nearest : ScaleQuality::Smooth;
    *bitmap = new MemoryBitmap(ScalePicture(*pixels, width, height, quality), format);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ImagingFactory::CreateImageFromStream(IStream*, IImage**) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ImagingFactory::CreateImageFromBuffer(const void*, UINT, BufferDisposalFlag,
                                                                IImage**) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ImagingFactory::CreateNewBitmap(UINT, UINT, PixelFormatID, IBitmapImage**) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ImagingFactory::CreateBitmapFromBuffer(BitmapData*, IBitmapImage**) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ImagingFactory::CreateImageDecoder(IStream*, DWORD, IImageDecoder**) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ImagingFactory::CreateImageEncoderToStream(const CLSID*, IStream*,
                                                                     IImageEncoder**) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ImagingFactory::CreateImageEncoderToFile(const CLSID*, const wchar_t*,
                                                                   IImageEncoder**) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ImagingFactory::GetInstalledDecoders(UINT*, ImageCodecInfo**) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ImagingFactory::GetInstalledEncoders(UINT*, ImageCodecInfo**) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ImagingFactory::InstallImageCodec(const ImageCodecInfo*) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ImagingFactory::UninstallImageCodec(const wchar_t*, UINT) {
    return E_NOTIMPL;
}

}  // namespace standin
