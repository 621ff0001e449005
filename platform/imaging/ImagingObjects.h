// The objects behind the device's imaging interfaces: decoded pictures,
// bitmaps in memory and the factory that makes both.
#pragma once

#include "platform/imaging/imaging.h"
#include "platform/support/Picture.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace standin {

// Objects alive and server locks, for DllCanUnloadNow.
extern std::atomic<long> g_serverReferences;

// Asked of an IImage to find out whether it is one of ours.
inline constexpr IID IID_DecodedPicture = {
    0x6C1A7F20, 0x4B8E, 0x4D3A, {0x9F, 0x52, 0x1E, 0x7D, 0x30, 0xA4, 0x6B, 0x11}};

// Made by ImagingFactory::CreateImageFromFile from a decoded file. It is the one class that
// answers IID_DecodedPicture, which is how the factory reaches its pixels, and it keeps its
// picture for its whole life.
class DecodedImage final : public IImage {
public:
    explicit DecodedImage(Picture picture);
    // The factory reads this to build bitmaps; the reference stays valid only while some reference
    // to the image is held.
    const Picture& Pixels() const { return picture_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetPhysicalDimension(SIZE* size) override;
    HRESULT STDMETHODCALLTYPE GetImageInfo(ImageInfo* info) override;
    HRESULT STDMETHODCALLTYPE SetImageFlags(UINT flags) override;
    HRESULT STDMETHODCALLTYPE Draw(HDC dc, const RECT* target, const RECT* source) override;
    HRESULT STDMETHODCALLTYPE PushIntoSink(IImageSink* sink) override;
    HRESULT STDMETHODCALLTYPE GetThumbnail(UINT width, UINT height, IImage** thumbnail) override;

private:
    // Private, so only Release, at a count of zero, can delete the object.
    ~DecodedImage();
    // Starts at one because the creator's pointer already owns a reference. It is atomic so AddRef
    // and Release may come from different threads.
    std::atomic<ULONG> references_{1};
    // Const, so the pixels handed out by Pixels never change under a reader.
    const Picture picture_;
};

// A bitmap whose pixels are held in memory. CreateBitmapFromImage makes it already scaled to its
// final size, in 24-bit RGB or 32-bit ARGB.
class MemoryBitmap final : public IBitmapImage {
public:
    // The picture's pixels in one of the two supported formats.
    MemoryBitmap(const Picture& picture, PixelFormatID format);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetSize(SIZE* size) override;
    HRESULT STDMETHODCALLTYPE GetPixelFormatID(PixelFormatID* format) override;
    HRESULT STDMETHODCALLTYPE LockBits(const RECT* rect, UINT flags, PixelFormatID format,
                                       BitmapData* locked) override;
    HRESULT STDMETHODCALLTYPE UnlockBits(const BitmapData* locked) override;
    HRESULT STDMETHODCALLTYPE GetPalette(ColorPalette** palette) override;
    HRESULT STDMETHODCALLTYPE SetPalette(const ColorPalette* palette) override;

private:
    // Private, so only its own Release can delete it.
    ~MemoryBitmap();
    // Starts at one, so the bitmap that CreateBitmapFromImage returns carries the caller's single
    // reference.
    std::atomic<ULONG> references_{1};
    // Fixed at construction; the factory makes bitmaps of at most 16,777,216 pixels, width times
    // height.
    const uint32_t width_;
    const uint32_t height_;
    // Fixed at construction; the factory passes only PixelFormat24bppRGB or PixelFormat32bppARGB.
    const PixelFormatID format_;
    const size_t stride_;
    std::vector<uint8_t> pixels_;

    SRWLOCK lock_ = SRWLOCK_INIT;  // guards the lock state below
    bool locked_ = false;
    RECT lockedRect_{};
    UINT lockedFlags_ = 0;
    PixelFormatID lockedFormat_ = PixelFormatDontCare;
    void* lockedScan0_ = nullptr;
    std::vector<uint8_t> converted_;  // the locked pixels when the formats differ
};

// Holds no state apart from its reference count; each successful creation call returns a new
// object that the caller owns.
class ImagingFactory final : public IImagingFactory {
public:
    ImagingFactory();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE CreateImageFromStream(IStream* stream, IImage** image) override;
    HRESULT STDMETHODCALLTYPE CreateImageFromFile(const wchar_t* path, IImage** image) override;
    HRESULT STDMETHODCALLTYPE CreateImageFromBuffer(const void* buffer, UINT size,
                                                    BufferDisposalFlag disposal,
                                                    IImage** image) override;
    HRESULT STDMETHODCALLTYPE CreateNewBitmap(UINT width, UINT height, PixelFormatID format,
                                              IBitmapImage** bitmap) override;
    HRESULT STDMETHODCALLTYPE CreateBitmapFromImage(IImage* image, UINT width, UINT height,
                                                    PixelFormatID format, InterpolationHint hint,
                                                    IBitmapImage** bitmap) override;
    HRESULT STDMETHODCALLTYPE CreateBitmapFromBuffer(BitmapData* data, IBitmapImage** bitmap) override;
    HRESULT STDMETHODCALLTYPE CreateImageDecoder(IStream* stream, DWORD flags,
                                                 IImageDecoder** decoder) override;
    HRESULT STDMETHODCALLTYPE CreateImageEncoderToStream(const CLSID* encoder, IStream* stream,
                                                         IImageEncoder** result) override;
    HRESULT STDMETHODCALLTYPE CreateImageEncoderToFile(const CLSID* encoder, const wchar_t* path,
                                                       IImageEncoder** result) override;
    HRESULT STDMETHODCALLTYPE GetInstalledDecoders(UINT* count, ImageCodecInfo** decoders) override;
    HRESULT STDMETHODCALLTYPE GetInstalledEncoders(UINT* count, ImageCodecInfo** encoders) override;
    HRESULT STDMETHODCALLTYPE InstallImageCodec(const ImageCodecInfo* codec) override;
    HRESULT STDMETHODCALLTYPE UninstallImageCodec(const wchar_t* name, UINT flags) override;

private:
    // Private like the other destructors, so the factory goes only through Release;
    // g_serverReferences counts it while it lives.
    ~ImagingFactory();
    // Starts at one, for the caller that created the factory.
    std::atomic<ULONG> references_{1};
};

}  // namespace standin
