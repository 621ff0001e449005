/*
 * Makes test pictures as BGRA pixel arrays, encodes them through WIC as BMP, PNG, JPEG or GIF, and
 * decodes picture files back into 32-bit BGRA pixels. EncodePicture and ReadPicture each
 * initialise COM on the calling thread and hold every interface in Released, inside an inner
 * scope, so all are released before CoUninitialize. GDI helpers make top-down 32-bit DIB sections
 * and read a pixel or size back from a bitmap. TempFolder makes a new folder under the temp path
 * and removes it with its contents when destroyed.
 */
#include "PictureFiles.h"

#include <initguid.h>
#include <wincodec.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

// Calls Release on the held interface when the scope ends; out-parameters fill it through
// &pointer.
template <typename T>
struct Released {
    T* pointer = nullptr;
    ~Released() {
        if (pointer != nullptr) pointer->Release();
    }
};

const GUID& ContainerOf(PictureFormat format) {
    switch (format) {
        case PictureFormat::Bmp: return GUID_ContainerFormatBmp;
        case PictureFormat::Png: return GUID_ContainerFormatPng;
        case PictureFormat::Jpeg: return GUID_ContainerFormatJpeg;
        // GIF, and any other value of the enum, maps to the GIF container.
        default: return GUID_ContainerFormatGif;
    }
}

// PNG keeps alpha, GIF gets palette indices, and BMP, JPEG and any other format get 24-bit pixels
// without alpha.
WICPixelFormatGUID WantedFormat(PictureFormat format) {
    switch (format) {
        case PictureFormat::Png: return GUID_WICPixelFormat32bppBGRA;
        case PictureFormat::Gif: return GUID_WICPixelFormat8bppIndexed;
        default: return GUID_WICPixelFormat24bppBGR;
    }
}

bool WriteFrame(IWICImagingFactory* factory, IWICBitmapFrameEncode* frame, const TestPixels& pixels,
                PictureFormat format) {
    if (FAILED(frame->Initialize(nullptr)) || FAILED(frame->SetSize(pixels.width, pixels.height))) {
        return false;
    }
    WICPixelFormatGUID pixelFormat = WantedFormat(format);
    // SetPixelFormat may replace the format with the nearest one the encoder takes, so the
    // branches below test the format it left, and any format they do not know fails the frame.
    if (FAILED(frame->SetPixelFormat(&pixelFormat))) return false;
    std::vector<uint8_t> data;
    UINT stride = 0;
    if (IsEqualGUID(pixelFormat, GUID_WICPixelFormat32bppBGRA)) {
        stride = pixels.width * 4;
        data = pixels.bgra;
    } else if (IsEqualGUID(pixelFormat, GUID_WICPixelFormat24bppBGR)) {
        // Each row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded up to 16.
        stride = (pixels.width * 3 + 3) & ~3u;
        data.assign(size_t(stride) * pixels.height, 0);
        for (uint32_t y = 0; y < pixels.height; ++y) {
            for (uint32_t x = 0; x < pixels.width; ++x) {
                // Copies blue, green and red and drops the alpha byte.
                std::memcpy(&data[y * stride + x * 3], &pixels.bgra[(size_t(y) * pixels.width + x) * 4], 3);
            }
        }
    } else if (IsEqualGUID(pixelFormat, GUID_WICPixelFormat8bppIndexed)) {
        std::map<uint32_t, uint8_t> indices;
        std::vector<WICColor> colours;
        // Width 5 gives a 5-byte row, rounded up to 8.
        stride = (pixels.width + 3) & ~3u;
        data.assign(size_t(stride) * pixels.height, 0);
        for (uint32_t y = 0; y < pixels.height; ++y) {
            for (uint32_t x = 0; x < pixels.width; ++x) {
                // Alpha is forced opaque, so colours that differ only in alpha share one opaque
                // palette entry.
                const uint32_t colour = pixels.At(x, y) | 0xFF000000u;
                auto found = indices.find(colour);
                if (found == indices.end()) {
                    // A 257th distinct colour cannot fit an 8-bit index, so the frame fails.
                    if (colours.size() == 256) return false;
                    // Indices are given in the order colours first appear, scanning rows from the
                    // top.
                    found = indices.emplace(colour, uint8_t(colours.size())).first;
                    colours.push_back(colour);
                }
                data[y * stride + x] = found->second;
            }
        }
        Released<IWICPalette> palette;
        if (FAILED(factory->CreatePalette(&palette.pointer)) ||
            FAILED(palette.pointer->InitializeCustom(colours.data(), UINT(colours.size()))) ||
            FAILED(frame->SetPalette(palette.pointer))) {
            return false;
        }
    } else {
        return false;
    }
    // All rows go in one call; committing the encoder is left to the caller.
    return SUCCEEDED(frame->WritePixels(pixels.height, stride, UINT(data.size()), data.data())) &&
           SUCCEEDED(frame->Commit());
}

}  // namespace

uint32_t TestPixels::At(uint32_t x, uint32_t y) const {
    // Expects x below width and y below height; bytes B, G, R, A of 10, 20, 30, FF (hex) give
    // 0xFF302010.
    const uint8_t* p = &bgra[(size_t(y) * width + x) * 4];
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

void TestPixels::Set(uint32_t x, uint32_t y, uint32_t argb) {
    uint8_t* p = &bgra[(size_t(y) * width + x) * 4];
    // The inverse of At: the low byte of argb becomes blue and the top byte alpha.
    p[0] = uint8_t(argb);
    p[1] = uint8_t(argb >> 8);
    p[2] = uint8_t(argb >> 16);
    p[3] = uint8_t(argb >> 24);
}

TestPixels SolidPixels(uint32_t width, uint32_t height, uint32_t argb) {
    TestPixels pixels;
    pixels.width = width;
    pixels.height = height;
    // The resize fills every byte with zero before the colour is written.
    pixels.bgra.resize(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) pixels.Set(x, y, argb);
    }
    return pixels;
}

uint32_t ColumnStripeColour(uint32_t x) {
    // Colours far apart, so that neither scaling nor compression mixes them up.
    static const uint32_t kColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    // Column x takes entry x % 3, so columns 0, 3, 6 share a colour and neighbouring columns
    // always differ.
    return kColours[x % 3];
}

TestPixels ColumnStripes(uint32_t width, uint32_t height) {
    // Colour 0 only sizes the array; every pixel is overwritten below.
    TestPixels pixels = SolidPixels(width, height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) pixels.Set(x, y, ColumnStripeColour(x));
    }
    return pixels;
}

std::string EncodePicture(const TestPixels& pixels, PictureFormat format) {
    // S_FALSE (already initialised) counts as success and needs its matching uninitialise;
    // RPC_E_CHANGED_MODE on an apartment-threaded thread is a failure, yet COM is still usable
    // there.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::string bytes;
    {
        Released<IWICImagingFactory> factory;
        Released<IStream> stream;
        Released<IWICBitmapEncoder> encoder;
        Released<IWICBitmapFrameEncode> frame;
        HGLOBAL memory = nullptr;
        // The chain stops at the first failure and leaves bytes empty; passing TRUE makes the
        // stream free its memory block when it is released.
        if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IWICImagingFactory,
                                       reinterpret_cast<void**>(&factory.pointer))) &&
            SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream.pointer)) &&
            SUCCEEDED(factory.pointer->CreateEncoder(ContainerOf(format), nullptr, &encoder.pointer)) &&
            SUCCEEDED(encoder.pointer->Initialize(stream.pointer, WICBitmapEncoderNoCache)) &&
            SUCCEEDED(encoder.pointer->CreateNewFrame(&frame.pointer, nullptr)) &&
            WriteFrame(factory.pointer, frame.pointer, pixels, format) &&
            SUCCEEDED(encoder.pointer->Commit()) &&
            SUCCEEDED(GetHGlobalFromStream(stream.pointer, &memory))) {
            STATSTG status{};
            // The memory block can be larger than what was written, so the size comes from the
            // stream.
            stream.pointer->Stat(&status, STATFLAG_NONAME);
            const void* data = GlobalLock(memory);
            if (data != nullptr) {
                bytes.assign(static_cast<const char*>(data), size_t(status.cbSize.QuadPart));
                GlobalUnlock(memory);
            }
        }
    }
    // Uninitialises only when this call's own initialisation succeeded, keeping the counts
    // balanced.
    if (SUCCEEDED(com)) CoUninitialize();
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    // trunc replaces any earlier file; the wide path keeps names outside the ANSI code page.
    std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // False when the file could not be opened or the write failed.
    return bool(file);
}

bool WritePicture(const std::wstring& path, const TestPixels& pixels, PictureFormat format) {
    const std::string bytes = EncodePicture(pixels, format);
    // Empty bytes mean the encoding failed, and then no file is written.
    return !bytes.empty() && WriteBytes(path, bytes);
}

// Reads only the first frame, converted to 32-bit BGRA; pixels is untouched unless the size is
// known, and is replaced then even if the copy fails.
bool ReadPicture(const std::wstring& path, TestPixels& pixels) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    bool read = false;
    {
        Released<IWICImagingFactory> factory;
        Released<IWICBitmapDecoder> decoder;
        Released<IWICBitmapFrameDecode> frame;
        Released<IWICFormatConverter> converter;
        UINT width = 0;
        UINT height = 0;
        if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                       reinterpret_cast<void**>(&factory.pointer))) &&
            SUCCEEDED(factory.pointer->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                                 WICDecodeMetadataCacheOnDemand, &decoder.pointer)) &&
            SUCCEEDED(decoder.pointer->GetFrame(0, &frame.pointer)) &&
            SUCCEEDED(factory.pointer->CreateFormatConverter(&converter.pointer)) &&
            SUCCEEDED(converter.pointer->Initialize(frame.pointer, GUID_WICPixelFormat32bppBGRA,
                                                    WICBitmapDitherTypeNone, nullptr, 0,
                                                    WICBitmapPaletteTypeCustom)) &&
            SUCCEEDED(converter.pointer->GetSize(&width, &height))) {
            pixels = SolidPixels(width, height, 0);
            // A stride of width * 4 matches the unpadded rows of bgra.
            read = SUCCEEDED(converter.pointer->CopyPixels(nullptr, width * 4, UINT(pixels.bgra.size()),
                                                           pixels.bgra.data()));
        }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return read;
}

size_t DistinctColours(const TestPixels& pixels) {
    std::set<uint32_t> colours;
    for (uint32_t y = 0; y < pixels.height; ++y) {
        // The mask drops alpha, so colours that differ only in alpha count once.
        for (uint32_t x = 0; x < pixels.width; ++x) colours.insert(pixels.At(x, y) & 0xFFFFFF);
    }
    return colours.size();
}

HBITMAP CreateTopDownDib(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down: row 0 is at the top and starts at bits, each row 4
    // bytes per pixel with no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

uint32_t BitmapPixel(HBITMAP bitmap, int x, int y) {
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    const COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, previous);
    DeleteDC(dc);
    // GetPixel gives red in the low byte; it is reordered to 0xRRGGBB to match the low 24 bits of
    // At.
    return uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
}

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    GetObjectW(bitmap, sizeof(info), &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

bool IsDibSection(HBITMAP bitmap) {
    DIBSECTION section{};
    // GetObjectW fills a whole DIBSECTION only for a DIB section; for other bitmaps it fills only
    // a BITMAP, so the sizes differ.
    return GetObjectW(bitmap, sizeof(section), &section) == sizeof(section);
}

TempFolder::TempFolder() {
    wchar_t base[MAX_PATH + 1];
    // The temp path ends in a backslash, so the folder name is appended directly.
    GetTempPathW(MAX_PATH + 1, base);
    // Wine reuses process ids, and a folder that an earlier run could not
    // remove must not be taken over with its old contents: try names until
    // one is new.
    static int counter = 0;
    // The counter is shared by every TempFolder in the process; the loop ends once creation
    // succeeds or fails for any reason other than an existing folder, and path_ keeps the last
    // name tried either way.
    do {
        path_ = std::wstring(base) + L"norvale-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++counter);
    } while (!CreateDirectoryW(path_.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code form never throws here; whatever cannot be removed stays behind without
    // notice.
    std::filesystem::remove_all(std::filesystem::path(path_), ignored);
}
