/*
 * Holds a picture's pixels in memory as a top-down bitmap of 24-bit or 32-bit pixels, and hands
 * them out through LockBits and UnlockBits. The constructor converts the picture's packed 32-bit
 * rows into the chosen format once. LockBits then either points straight into that store or, when
 * the other format is asked for, converts the locked rectangle into a scratch buffer; for write
 * locks, UnlockBits copies that buffer back. Only one lock may be open at a time, and an SRW lock
 * guards the locked state. Each bitmap counts toward g_serverReferences while it lives.
 */
#include "platform/imaging/ImagingObjects.h"

#include <cstring>

namespace standin {

namespace {

size_t BytesPerPixel(PixelFormatID format) {
    return format == PixelFormat32bppARGB ? 4 : 3;
}

// 24-bit rows are padded to a multiple of 4 bytes; 32-bit rows need none.
size_t RowStride(uint32_t width, PixelFormatID format) {
    // Rounds up to the next multiple of 4. A width of 5 in 24 bits gives 15 + 3 = 18, masked to
    // 16. In 32 bits it gives 20 + 3 = 23, masked to 20, so 32-bit rows never change.
    return (width * BytesPerPixel(format) + 3) & ~size_t(3);
}

void ConvertRow(const uint8_t* from, PixelFormatID fromFormat, uint8_t* to, PixelFormatID toFormat,
                uint32_t pixels) {
    const size_t fromStep = BytesPerPixel(fromFormat);
    const size_t toStep = BytesPerPixel(toFormat);
    for (uint32_t x = 0; x < pixels; ++x, from += fromStep, to += toStep) {
        // Blue, green and red keep their byte positions in both formats; only the step between
        // pixels differs.
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        // Alpha is dropped going to 24 bits and opaque coming from them.
        if (toStep == 4) to[3] = fromStep == 4 ? from[3] : 255;
    }
}

}  // namespace

MemoryBitmap::MemoryBitmap(const Picture& picture, PixelFormatID format)
    : width_(picture.width),
      height_(picture.height),
      format_(format),
      stride_(RowStride(picture.width, format)),
      pixels_(stride_ * picture.height) {
    // Keeps the library loaded while the bitmap exists: DllCanUnloadNow answers S_FALSE until the
    // destructor drops the count again.
    ++g_serverReferences;
    for (uint32_t y = 0; y < height_; ++y) {
        // The picture's rows are read exactly width x 4 bytes apart, while the store uses its own
        // padded stride.
        ConvertRow(&picture.bgra[size_t(y) * width_ * 4], PixelFormat32bppARGB, &pixels_[y * stride_],
                   format_, width_);
    }
}

MemoryBitmap::~MemoryBitmap() {
    --g_serverReferences;
}

HRESULT STDMETHODCALLTYPE MemoryBitmap::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IBitmapImage)) {
        *object = static_cast<IBitmapImage*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE MemoryBitmap::AddRef() {
    return ++references_;
}

ULONG STDMETHODCALLTYPE MemoryBitmap::Release() {
    const ULONG left = --references_;
    // Returns the local copy, since the members are gone after delete.
    if (left == 0) delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE MemoryBitmap::GetSize(SIZE* size) {
    if (size == nullptr) return E_INVALIDARG;
    size->cx = static_cast<LONG>(width_);
    size->cy = static_cast<LONG>(height_);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MemoryBitmap::GetPixelFormatID(PixelFormatID* format) {
    if (format == nullptr) return E_INVALIDARG;
    *format = format_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MemoryBitmap::LockBits(const RECT* rect, UINT flags, PixelFormatID format,
                                                  BitmapData* locked) {
    if (locked == nullptr) return E_INVALIDARG;
    // Caller-supplied buffers are not supported.
    if ((flags & ImageLockModeUserInputBuf) != 0) return E_NOTIMPL;
    if (format == PixelFormatDontCare) format = format_;
    if (format != PixelFormat24bppRGB && format != PixelFormat32bppARGB) return E_INVALIDARG;
    // No rectangle means the whole bitmap, so a zero-sized bitmap fails the emptiness check below.
    const RECT area = rect != nullptr ? *rect : RECT{0, 0, LONG(width_), LONG(height_)};
    if (area.left < 0 || area.top < 0 || area.right > LONG(width_) || area.bottom > LONG(height_) ||
        area.left >= area.right || area.top >= area.bottom) {
        return E_INVALIDARG;
    }
    const uint32_t width = uint32_t(area.right - area.left);
    const uint32_t height = uint32_t(area.bottom - area.top);

    AcquireSRWLockExclusive(&lock_);
    // Only one lock may be open; a second LockBits before UnlockBits answers ERROR_BUSY.
    if (locked_) {
        ReleaseSRWLockExclusive(&lock_);
        return HRESULT_FROM_WIN32(ERROR_BUSY);
    }
    // The rectangle's top-left pixel in the store. With the same format, the caller works on the
    // store directly, with its padded stride.
    uint8_t* first = &pixels_[area.top * stride_ + area.left * BytesPerPixel(format_)];
    size_t stride = stride_;
    if (format != format_) {
        stride = RowStride(width, format);
        // The rectangle is converted into a buffer with the asked format's own stride. For
        // example, a 3 x 2 area locked as 24-bit from a 32-bit store gives a stride of 12 and 24
        // bytes.
        converted_.assign(stride * height, 0);
        for (uint32_t y = 0; y < height; ++y) {
            ConvertRow(first + y * stride_, format_, &converted_[y * stride], format, width);
        }
        first = converted_.data();
    }
    locked_ = true;
    lockedRect_ = area;
    lockedFlags_ = flags;
    lockedFormat_ = format;
    // Scan0 is remembered so that UnlockBits can recognise the matching BitmapData.
    lockedScan0_ = first;
    ReleaseSRWLockExclusive(&lock_);

    // Filled after the lock is released, from locals only.
    locked->Width = width;
    locked->Height = height;
    locked->Stride = static_cast<INT>(stride);
    locked->PixelFormat = format;
    locked->Scan0 = first;
    locked->Reserved = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MemoryBitmap::UnlockBits(const BitmapData* locked) {
    if (locked == nullptr) return E_INVALIDARG;
    AcquireSRWLockExclusive(&lock_);
    if (!locked_ || locked->Scan0 != lockedScan0_) {
        ReleaseSRWLockExclusive(&lock_);
        return E_INVALIDARG;
    }
    // Only a converted write lock copies back. A read lock's buffer is simply dropped, and a
    // same-format lock already wrote into the store.
    if (lockedFormat_ != format_ && (lockedFlags_ & ImageLockModeWrite) != 0) {
        const uint32_t width = uint32_t(lockedRect_.right - lockedRect_.left);
        const size_t stride = RowStride(width, lockedFormat_);
        uint8_t* first = &pixels_[lockedRect_.top * stride_ + lockedRect_.left * BytesPerPixel(format_)];
        for (LONG y = 0; y < lockedRect_.bottom - lockedRect_.top; ++y) {
            ConvertRow(&converted_[y * stride], lockedFormat_, first + y * stride_, format_, width);
        }
    }
    converted_.clear();
    locked_ = false;
    lockedScan0_ = nullptr;
    ReleaseSRWLockExclusive(&lock_);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MemoryBitmap::GetPalette(ColorPalette**) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE MemoryBitmap::SetPalette(const ColorPalette*) {
    return E_NOTIMPL;
}

}  // namespace standin
