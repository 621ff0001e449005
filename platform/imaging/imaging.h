// The device's imaging interfaces: a COM factory (class CLSID_ImagingFactory,
// served in-process by imaging.dll) that decodes picture files into images,
// and bitmaps made from them at any size in 24-bit RGB or 32-bit ARGB.
// The vtables keep the device's order; calls the program does not use
// answer E_NOTIMPL.
#pragma once

#include <windows.h>
#include <objidl.h>

typedef DWORD PixelFormatID;

// Pixel formats: bytes in memory are blue, green, red (and alpha).
const PixelFormatID PixelFormatDontCare = 0;
const PixelFormatID PixelFormat24bppRGB = 0x00021808;
const PixelFormatID PixelFormat32bppARGB = 0x0026200A;

enum InterpolationHint {
    InterpolationHintDefault = 0,
    InterpolationHintNearestNeighbor = 1,
    InterpolationHintBilinear = 2,
    InterpolationHintAveraging = 3,
    InterpolationHintBicubic = 4
};

enum BufferDisposalFlag {
    BufferDisposalFlagNone = 0,
    BufferDisposalFlagGlobalFree = 1,
    BufferDisposalFlagCoTaskMemFree = 2,
    BufferDisposalFlagUnmapView = 3
};

enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };

const UINT ImageFlagsHasAlpha = 0x0002;

struct ImageInfo {
    GUID RawDataFormat;
    PixelFormatID PixelFormat;
    UINT Width;
    UINT Height;
    UINT TileWidth;
    UINT TileHeight;
    double Xdpi;
    double Ydpi;
    UINT Flags;
};

struct BitmapData {
    UINT Width;
    UINT Height;
    INT Stride;
    PixelFormatID PixelFormat;
    void* Scan0;
    UINT_PTR Reserved;
};

struct ImageCodecInfo;
struct ColorPalette;
struct IImageSink;
struct IImageDecoder;
struct IImageEncoder;
struct IBitmapImage;

inline constexpr CLSID CLSID_ImagingFactory = {
    0x327ABDA8, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
inline constexpr IID IID_IImagingFactory = {
    0x327ABDA7, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
inline constexpr IID IID_IImage = {
    0x327ABDA9, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
inline constexpr IID IID_IBitmapImage = {
    0x327ABDAA, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// A decoded picture.
struct IImage : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetPhysicalDimension(SIZE* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetImageInfo(ImageInfo* info) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetImageFlags(UINT flags) = 0;
    // Draws the whole picture (source rectangle none) stretched into the
    // target rectangle, blended by its alpha.
    virtual HRESULT STDMETHODCALLTYPE Draw(HDC dc, const RECT* target, const RECT* source) = 0;
    virtual HRESULT STDMETHODCALLTYPE PushIntoSink(IImageSink* sink) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetThumbnail(UINT width, UINT height, IImage** thumbnail) = 0;
};

// Pixels in memory. Rows are top-down; 24-bit rows are padded to a
// multiple of 4 bytes, 32-bit rows are exactly width x 4 bytes.
struct IBitmapImage : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSize(SIZE* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPixelFormatID(PixelFormatID* format) = 0;
    // Rectangle none: the whole bitmap. The pixels come in the asked format
    // (24-bit RGB or 32-bit ARGB), converted when the bitmap holds the other.
    virtual HRESULT STDMETHODCALLTYPE LockBits(const RECT* rect, UINT flags, PixelFormatID format,
                                               BitmapData* locked) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnlockBits(const BitmapData* locked) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPalette(ColorPalette** palette) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPalette(const ColorPalette* palette) = 0;
};

struct IImagingFactory : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateImageFromStream(IStream* stream, IImage** image) = 0;
    // BMP, PNG, JPEG or GIF (its first frame).
    virtual HRESULT STDMETHODCALLTYPE CreateImageFromFile(const wchar_t* path, IImage** image) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateImageFromBuffer(const void* buffer, UINT size,
                                                            BufferDisposalFlag disposal,
                                                            IImage** image) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateNewBitmap(UINT width, UINT height, PixelFormatID format,
                                                      IBitmapImage** bitmap) = 0;
    // The picture resampled to width x height (0 x 0: its own size), in the
    // format given or, for PixelFormatDontCare, the picture's own.
    virtual HRESULT STDMETHODCALLTYPE CreateBitmapFromImage(IImage* image, UINT width, UINT height,
                                                            PixelFormatID format,
                                                            InterpolationHint hint,
                                                            IBitmapImage** bitmap) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBitmapFromBuffer(BitmapData* data,
                                                             IBitmapImage** bitmap) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateImageDecoder(IStream* stream, DWORD flags,
                                                         IImageDecoder** decoder) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateImageEncoderToStream(const CLSID* encoder,
                                                                 IStream* stream,
                                                                 IImageEncoder** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateImageEncoderToFile(const CLSID* encoder,
                                                               const wchar_t* path,
                                                               IImageEncoder** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInstalledDecoders(UINT* count, ImageCodecInfo** decoders) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInstalledEncoders(UINT* count, ImageCodecInfo** encoders) = 0;
    virtual HRESULT STDMETHODCALLTYPE InstallImageCodec(const ImageCodecInfo* codec) = 0;
    virtual HRESULT STDMETHODCALLTYPE UninstallImageCodec(const wchar_t* name, UINT flags) = 0;
};
