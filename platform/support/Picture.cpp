/*
 * Decodes picture files or in-memory bytes into top-down, unpremultiplied BGRA Picture values
 * through WIC, scales them, and turns them into 24-bit DIB sections blended over white. Both
 * decode entry points hold a ComScope for the call. Bytes whose first bytes match PNG, JPEG, GIF
 * or BMP go straight to that format's decoder; anything else, or a failure there, goes through the
 * WIC factory's own decoder search. A file is read whole and decoded as bytes, and only when the
 * read gives nothing is the path handed to WIC by name. Every decoder path ends in
 * DecodeFirstFrame, which converts frame 0 to 32bpp BGRA.
 */
#include "platform/support/Picture.h"

#include <initguid.h>
#include <wincodec.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace standin {

namespace {

// Pictures larger than this many pixels are refused rather than allocated.
const uint64_t kMaxPixels = 16ull * 1024 * 1024;

// Owns one COM reference and releases it on destruction. Copying is deleted so that the release
// happens exactly once. Each ComRef here starts empty and is filled once through Out by a create
// or get call.
template <typename T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (pointer_ != nullptr) pointer_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T* operator->() const { return pointer_; }
    T* Get() const { return pointer_; }
    // Hands the address of the held pointer to a COM out-parameter. A pointer already held would
    // be overwritten without a Release, so it is only called on an empty ComRef.
    T** Out() { return &pointer_; }

private:
    T* pointer_ = nullptr;
};

HRESULT CreateWicFactory(ComRef<IWICImagingFactory>& factory) {
    return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                            IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out()));
}

// Converts frame 0 to 32bpp BGRA whatever its stored format and copies it into a fresh Picture.
// That Picture is moved into picture only after every step has succeeded, so a failure leaves the
// caller's picture as it was.
HRESULT DecodeFirstFrame(IWICBitmapDecoder* decoder, Picture& picture) {
    ComRef<IWICBitmapFrameDecode> frame;
    HRESULT result = decoder->GetFrame(0, frame.Out());
    if (FAILED(result)) return result;
    ComRef<IWICBitmapSource> converted;
    result = WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.Get(), converted.Out());
    if (FAILED(result)) return result;
    UINT width = 0;
    UINT height = 0;
    result = converted->GetSize(&width, &height);
    if (FAILED(result)) return result;
    // Zero sizes and pictures above kMaxPixels (16M pixels, 64 MiB of BGRA) are refused before
    // anything is allocated. The 64-bit product keeps a size such as 70000 x 70000 from wrapping
    // around.
    if (width == 0 || height == 0 || uint64_t(width) * height > kMaxPixels) return E_FAIL;
    Picture decoded;
    decoded.width = width;
    decoded.height = height;
    decoded.bgra.resize(size_t(width) * height * 4);
    // The stride is width*4 with no padding, matching Picture's layout. The kMaxPixels check keeps
    // both width*4 and the buffer size within UINT.
    result = converted->CopyPixels(nullptr, width * 4, static_cast<UINT>(decoded.bgra.size()),
                                   decoded.bgra.data());
    if (FAILED(result)) return result;
    // hasAlpha is set by the first alpha byte below 255, so a fully opaque picture keeps the
    // default false.
    for (size_t i = 3; i < decoded.bgra.size(); i += 4) {
        if (decoded.bgra[i] != 255) {
            decoded.hasAlpha = true;
            break;
        }
    }
    picture = std::move(decoded);
    return S_OK;
}

// The decoder of the device's four formats, told by the first bytes. Made
// directly, it spares the search through every registered codec that WIC
// makes for each picture (the first search in a process also builds its list
// of components, as long as a dozen decodes).
const CLSID* KnownDecoder(const uint8_t* head, size_t size) {
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Each signature check tests size first, so short input is never read past its end.
    if (size >= sizeof(kPng) && std::memcmp(head, kPng, sizeof(kPng)) == 0) return &CLSID_WICPngDecoder;
    if (size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return &CLSID_WICJpegDecoder;
    if (size >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0)) {
        return &CLSID_WICGifDecoder;
    }
    if (size >= 2 && head[0] == 'B' && head[1] == 'M') return &CLSID_WICBmpDecoder;
    return nullptr;
}

// The bytes of a picture of a known format through its own decoder; a
// failure leaves the caller to ask WIC's search, as for any other format.
HRESULT DecodeKnownBytes(const void* bytes, size_t size, Picture& picture) {
    const CLSID* decoderId = KnownDecoder(static_cast<const uint8_t*>(bytes), size);
    if (decoderId == nullptr) return E_FAIL;
    // The bytes are copied into movable global memory because CreateStreamOnHGlobal takes an
    // HGLOBAL. The caller's buffer is not kept after the call.
    const HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (copy == nullptr) return E_OUTOFMEMORY;
    void* target = GlobalLock(copy);
    if (target == nullptr) {
        GlobalFree(copy);
        return E_OUTOFMEMORY;
    }
    std::memcpy(target, bytes, size);
    GlobalUnlock(copy);
    ComRef<IStream> stream;
    // The stream frees the copy when it goes.
    HRESULT result = CreateStreamOnHGlobal(copy, TRUE, stream.Out());
    // Until the stream exists it does not own the copy, so a failure here frees the copy directly.
    if (FAILED(result)) {
        GlobalFree(copy);
        return result;
    }
    ComRef<IWICBitmapDecoder> decoder;
    // The decoder class is created from its CLSID rather than through the factory's search over
    // registered codecs.
    result = CoCreateInstance(*decoderId, nullptr, CLSCTX_INPROC_SERVER, IID_IWICBitmapDecoder,
                              reinterpret_cast<void**>(decoder.Out()));
    if (FAILED(result)) return result;
    result = decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand);
    if (FAILED(result)) return result;
    return DecodeFirstFrame(decoder.Get(), picture);
}

// The whole file, empty when it cannot be read or is larger than a picture
// of the largest size could be.
std::vector<uint8_t> ReadWholeFile(const wchar_t* path) {
    std::vector<uint8_t> bytes;
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size{};
    // Empty files and files above kMaxPixels*4 bytes (64 MiB) give an empty result. The same bound
    // keeps the size within the DWORD that ReadFile takes.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && uint64_t(size.QuadPart) <= kMaxPixels * 4) {
        bytes.resize(size_t(size.QuadPart));
        DWORD read = 0;
        // A short read counts as a failure and empties the result, so callers get either every
        // byte or none.
        if (!ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr) || read != bytes.size()) {
            bytes.clear();
        }
    }
    CloseHandle(file);
    return bytes;
}

// The source columns that make up each target column, with their weights.
std::vector<std::vector<std::pair<uint32_t, float>>> Taps(uint32_t sourceWidth, uint32_t targetWidth,
                                                         ScaleQuality quality) {
    // For Smooth, 4 source columns to 2 gives a step of 2: target 0 takes columns 0 and 1 at 0.5
    // each. 2 columns to 4 gives a step of 0.5: target 1 has centre 0.25 and takes column 0 at
    // 0.75 and column 1 at 0.25. The weights of each target column add up to 1.
    std::vector<std::vector<std::pair<uint32_t, float>>> taps(targetWidth);
    const double step = double(sourceWidth) / targetWidth;
    for (uint32_t x = 0; x < targetWidth; ++x) {
        if (quality == ScaleQuality::Nearest) {
            // Nearest takes the source column under the target column's centre, so 4 columns to 2
            // picks columns 1 and 3. The min keeps rounding from stepping past the last column.
            taps[x].emplace_back(std::min(uint32_t((x + 0.5) * step), sourceWidth - 1), 1.0f);
        } else if (step >= 1.0) {
            const double begin = x * step;
            const double end = begin + step;
            // When shrinking, each source column overlapping [begin, end) is weighted by its
            // overlapped length divided by step, which averages the area.
            for (uint32_t s = uint32_t(begin); s < sourceWidth && s < end; ++s) {
                const double overlap = std::min(end, s + 1.0) - std::max(begin, double(s));
                if (overlap > 0) taps[x].emplace_back(s, float(overlap / step));
            }
        } else {
            // When growing, the value is interpolated bilinearly between the two columns around
            // the mapped centre. The clamp makes the edge columns repeat, and at the last column
            // right equals left, so only one tap is added.
            const double centre = std::clamp((x + 0.5) * step - 0.5, 0.0, double(sourceWidth - 1));
            const uint32_t left = uint32_t(centre);
            const uint32_t right = std::min(left + 1, sourceWidth - 1);
            const float fraction = float(centre - left);
            taps[x].emplace_back(left, 1.0f - fraction);
            if (right != left) taps[x].emplace_back(right, fraction);
        }
    }
    return taps;
}

// One resampling pass along the rows of premultiplied pixels, written
// transposed (target column x becomes row x), so that a second pass over
// the result resamples the other direction. pixel(y, x, out) reads a source
// pixel.
template <typename Read>
std::vector<float> ResampleRowsTransposed(uint32_t sourceWidth, uint32_t rows, uint32_t targetWidth,
                                          ScaleQuality quality, Read pixel) {
    const auto taps = Taps(sourceWidth, targetWidth, quality);
    // Each output value is a sum over taps, so the buffer has to start at zero.
    std::vector<float> target(size_t(targetWidth) * rows * 4, 0.0f);
    float in[4];
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < targetWidth; ++x) {
            // Target column x of source row y is stored at row x, position y. The result therefore
            // holds targetWidth rows of rows pixels each.
            float* out = &target[(size_t(x) * rows + y) * 4];
            for (const auto& tap : taps[x]) {
                pixel(y, tap.first, in);
                for (int c = 0; c < 4; ++c) out[c] += in[c] * tap.second;
            }
        }
    }
    return target;
}

}  // namespace

// CoInitializeEx returns S_FALSE when the thread already uses the same model; that still counts as
// success and is balanced by CoUninitialize. A thread set up for the other model gets
// RPC_E_CHANGED_MODE and is left alone.
ComScope::ComScope() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    uninitialize_ = SUCCEEDED(result);
}

ComScope::~ComScope() {
    if (uninitialize_) CoUninitialize();
}

HRESULT DecodePictureFile(const wchar_t* path, Picture& picture) {
    if (path == nullptr) return E_POINTER;
    // Read once: the bytes serve the known decoders and WIC's search alike.
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    // Any bytes read go to DecodePictureBytes, and its result is returned as is. Only an empty
    // read (an unreadable, empty or over-64-MiB file) falls through to WIC opening the path
    // itself.
    if (!bytes.empty()) return DecodePictureBytes(bytes.data(), bytes.size(), picture);
    ComScope com;
    ComRef<IWICImagingFactory> factory;
    HRESULT result = CreateWicFactory(factory);
    if (FAILED(result)) return result;
    ComRef<IWICBitmapDecoder> decoder;
    result = factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnDemand, decoder.Out());
    if (FAILED(result)) return result;
    return DecodeFirstFrame(decoder.Get(), picture);
}

HRESULT DecodePictureBytes(const void* bytes, size_t size, Picture& picture) {
    // The upper bound keeps size within the DWORD that InitializeFromMemory takes.
    if (bytes == nullptr || size == 0 || size > 0xFFFFFFFFu) return E_INVALIDARG;
    ComScope com;
    // The known-format path runs first. Any failure there, including an unrecognised signature,
    // falls through to the factory's search below.
    if (SUCCEEDED(DecodeKnownBytes(bytes, size, picture))) return S_OK;
    ComRef<IWICImagingFactory> factory;
    HRESULT result = CreateWicFactory(factory);
    if (FAILED(result)) return result;
    ComRef<IWICStream> stream;
    result = factory->CreateStream(stream.Out());
    if (FAILED(result)) return result;
    // The stream only reads from the memory it is given.
    result = stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(bytes)),
                                          static_cast<DWORD>(size));
    if (FAILED(result)) return result;
    ComRef<IWICBitmapDecoder> decoder;
    result = factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.Out());
    if (FAILED(result)) return result;
    return DecodeFirstFrame(decoder.Get(), picture);
}

// Scales in two separable passes over premultiplied floats. The first pass resamples each row to
// width and stores the result as columns. The second pass resamples those columns to height and,
// by transposing again, gives back top-down rows of width pixels. Each axis picks shrinking or
// growing taps on its own.
Picture ScalePicture(const Picture& source, uint32_t width, uint32_t height, ScaleQuality quality) {
    // Equal sizes return a copy with no resampling.
    if (width == source.width && height == source.height) return source;
    // Resampling premultiplied values keeps transparent pixels from
    // bleeding their hidden colour into their neighbours.
    const std::vector<float> columns = ResampleRowsTransposed(
        source.width, source.height, width, quality, [&](uint32_t y, uint32_t x, float* out) {
            const uint8_t* p = &source.bgra[(size_t(y) * source.width + x) * 4];
            // Colour is multiplied by alpha/255 while alpha itself stays in 0..255, so the
            // resampled colour never exceeds the resampled alpha.
            const float alpha = p[3] / 255.0f;
            for (int c = 0; c < 3; ++c) out[c] = p[c] * alpha;
            out[3] = p[3];
        });
    // columns holds width rows of source.height pixels each.
    const std::vector<float> result = ResampleRowsTransposed(
        source.height, width, height, quality, [&](uint32_t y, uint32_t x, float* out) {
            // columns is read as width rows of source.height pixels, so y here is the target
            // column and x is a source row.
            const float* p = &columns[(size_t(y) * source.height + x) * 4];
            for (int c = 0; c < 4; ++c) out[c] = p[c];
        });

    Picture scaled;
    scaled.width = width;
    scaled.height = height;
    scaled.bgra.resize(size_t(width) * height * 4);
    for (size_t i = 0; i < scaled.bgra.size(); i += 4) {
        // Dividing by alpha/255 undoes the premultiply. Colour 200 at alpha 128 is 100.39 after
        // the first pass, and 100.39*255/128 gives 200 again. Fully transparent results get colour
        // 0.
        const float alpha = result[i + 3];
        const uint8_t a = uint8_t(std::clamp(std::lround(alpha), 0L, 255L));
        for (int c = 0; c < 3; ++c) {
            const float value = alpha > 0 ? result[i + c] * 255.0f / alpha : 0.0f;
            scaled.bgra[i + c] = uint8_t(std::clamp(std::lround(value), 0L, 255L));
        }
        scaled.bgra[i + 3] = a;
        if (a != 255) scaled.hasAlpha = true;
    }
    return scaled;
}

HBITMAP PictureToDibOnWhite(const Picture& picture) {
    // An empty picture gives no bitmap, and so does a failed CreateDIBSection.
    if (picture.width == 0 || picture.height == 0) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(picture.width);
    // A negative height makes the DIB top-down, so row y of the picture is row y of the bits.
    info.bmiHeader.biHeight = -static_cast<LONG>(picture.height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        if (bitmap != nullptr) DeleteObject(bitmap);
        return nullptr;
    }
    // DIB rows are padded to 4 bytes: width 5 needs 15 bytes and gets a stride of 16.
    const size_t stride = (size_t(picture.width) * 3 + 3) & ~size_t(3);
    for (uint32_t y = 0; y < picture.height; ++y) {
        uint8_t* row = static_cast<uint8_t*>(bits) + y * stride;
        const uint8_t* in = &picture.bgra[size_t(y) * picture.width * 4];
        for (uint32_t x = 0; x < picture.width; ++x, in += 4) {
            const unsigned alpha = in[3];
            for (int c = 0; c < 3; ++c) {
                // Blends over white with rounding. Colour 0 at alpha 128 gives (0 + 255*127 +
                // 127)/255 = 127. Alpha 255 keeps the colour, and alpha 0 gives 255.
                row[x * 3 + c] = uint8_t((in[c] * alpha + 255 * (255 - alpha) + 127) / 255);
            }
        }
    }
    GdiFlush();
    return bitmap;
}

}  // namespace standin
