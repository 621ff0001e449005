// Pictures decoded through the desktop's imaging component (WIC), for the
// shell's picture loaders and the imaging factory, which on the device both
// decode BMP, PNG, JPEG and GIF files.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace standin {

// The device's picture calls need no COM set-up by their callers: this
// initialises COM on the calling thread for the length of a call when the
// thread has not done so itself.
class ComScope {
public:
    ComScope();
    ~ComScope();
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool uninitialize_ = false;
};

// Decoded pixels, rows top-down without padding, 4 bytes a pixel in the
// order blue, green, red, alpha (not premultiplied).
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasAlpha = false;  // some pixel is not fully opaque
    std::vector<uint8_t> bgra;
};

enum class ScaleQuality { Nearest, Smooth };

// The first frame of a picture file or of the bytes of one.
HRESULT DecodePictureFile(const wchar_t* path, Picture& picture);
HRESULT DecodePictureBytes(const void* bytes, size_t size, Picture& picture);

// Resamples to width x height (both at least 1): area averaging where the
// picture shrinks, bilinear interpolation where it grows.
Picture ScalePicture(const Picture& source, uint32_t width, uint32_t height, ScaleQuality quality);

// A 24-bit top-down DIB section of the picture blended over white, owned by
// the caller; none when it cannot be made.
HBITMAP PictureToDibOnWhite(const Picture& picture);

}  // namespace standin
