/*
 * Serialises an Image into BMP, ICO or PNG bytes held in a string and writes them with one call.
 * Put16 and Put32 write little-endian for the Windows formats, and PutBig32 writes big-endian for
 * PNG. The PNG path wraps its rows in stored zlib blocks inside CRC-checked chunks. Alpha reaches
 * only the icon, as 32-bit colour data plus a 1-bit mask; BMP and PNG keep RGB only.
 */
#include "FileWriters.h"

#include <algorithm>
#include <cstdio>

namespace artwork {

namespace {

void Put16(std::string& out, uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutBig32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is called even after a short write, and either failure gives false.
    return std::fclose(file) == 0 && written;
}

// BITMAPINFOHEADER for a bottom-up picture of that many bits a pixel.
void PutInfoHeader(std::string& out, int width, int height, int bits, uint32_t imageSize) {
    Put32(out, 40);
    Put32(out, uint32_t(width));
    // A positive height means bottom-up rows, which is why every writer here emits the last row
    // first.
    Put32(out, uint32_t(height));
    Put16(out, 1);
    Put16(out, uint32_t(bits));
    Put32(out, 0);  // BI_RGB
    Put32(out, imageSize);
    Put32(out, 3780);  // 96 dpi
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
}

uint32_t Crc32(const std::string& bytes, size_t from) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc ^= uint8_t(bytes[i]);
        // Bit-by-bit CRC-32 over the bytes from the given index on. The mask is all ones when the
        // low bit is set, so the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBig32(out, uint32_t(data.size()));
    // The CRC covers the type and the data but not the length, which is why start is taken after
    // the length.
    const size_t start = out.size();
    out.append(type, 4);
    out += data;
    PutBig32(out, Crc32(out, start));
}

// A zlib stream of stored (uncompressed) blocks: no compressor needed, and
// the files are only looked at.
std::string StoredZlib(const std::string& raw) {
    // Writes the zlib header first. The Adler-32 of the raw bytes is computed up front and
    // appended at the end.
    std::string out = "\x78\x01";
    uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    size_t pos = 0;
    // Each block holds at most 65535 bytes, followed by its length and that length's complement,
    // and the last block is flagged final. 140000 bytes make blocks of 65535, 65535 and 8930. The
    // do-while still writes one empty final block for empty input.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        out.push_back(pos + n == raw.size() ? 1 : 0);
        Put16(out, uint32_t(n));
        Put16(out, uint32_t(~n & 0xFFFF));
        out.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    PutBig32(out, b << 16 | a);
    return out;
}

}  // namespace

bool WriteBmp24(const std::string& path, const Image& image) {
    // Rows are padded to 4 bytes: width 5 gives 15 bytes and a stride of 16. The pixel data starts
    // after the 14-byte file header and the 40-byte info header.
    const uint32_t stride = (uint32_t(image.width) * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * uint32_t(image.height);
    std::string out = "BM";
    Put32(out, 14 + 40 + imageSize);
    Put32(out, 0);
    Put32(out, 14 + 40);
    PutInfoHeader(out, image.width, image.height, 24, imageSize);
    for (int y = image.height - 1; y >= 0; --y) {
        const size_t rowStart = out.size();
        for (int x = 0; x < image.width; ++x) {
            // Alpha is dropped, and the bytes go out as blue, green, red.
            const uint32_t p = image.At(x, y);
            out.push_back(char(p & 0xFF));
            out.push_back(char((p >> 8) & 0xFF));
            out.push_back(char((p >> 16) & 0xFF));
        }
        out.append(stride - (out.size() - rowStart), '\0');
    }
    return WriteFile(path, out);
}

bool WriteIcon(const std::string& path, const std::vector<Image>& sizes) {
    std::vector<std::string> entries;
    for (const Image& image : sizes) {
        // The mask has one bit per pixel, with rows padded to 32 bits: width 48 gives 8 bytes.
        const uint32_t maskStride = ((uint32_t(image.width) + 31) / 32) * 4;
        std::string data;
        // The icon's header gives twice the height: colour rows, then mask.
        PutInfoHeader(data, image.width, image.height * 2, 32,
                      uint32_t(image.width * image.height * 4) + maskStride * image.height);
        for (int y = image.height - 1; y >= 0; --y) {
            // Put32 of 0xAARRGGBB writes blue, green, red, alpha, the byte order of 32-bit icon
            // colour data.
            for (int x = 0; x < image.width; ++x) Put32(data, image.At(x, y));
        }
        for (int y = image.height - 1; y >= 0; --y) {
            std::string row(maskStride, '\0');
            for (int x = 0; x < image.width; ++x) {
                // Mask bits are set high bit first, and only for fully transparent pixels.
                if ((image.At(x, y) >> 24) == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            }
            data += row;
        }
        entries.push_back(data);
    }
    std::string out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, uint32_t(sizes.size()));
    // Image data starts after the 6-byte header and 16 bytes per directory entry, which is 54 for
    // three sizes.
    uint32_t offset = 6 + 16 * uint32_t(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        // A size of 256 or more is written as 0, because the directory's single byte cannot hold
        // it.
        out.push_back(char(sizes[i].width >= 256 ? 0 : sizes[i].width));
        out.push_back(char(sizes[i].height >= 256 ? 0 : sizes[i].height));
        out.push_back(0);
        out.push_back(0);
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, uint32_t(entries[i].size()));
        Put32(out, offset);
        offset += uint32_t(entries[i].size());
    }
    for (const std::string& entry : entries) out += entry;
    return WriteFile(path, out);
}

bool WritePng(const std::string& path, const Image& image) {
    std::string raw;
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.At(x, y);
            raw.push_back(char((p >> 16) & 0xFF));
            raw.push_back(char((p >> 8) & 0xFF));
            raw.push_back(char(p & 0xFF));
        }
    }
    std::string header;
    PutBig32(header, uint32_t(image.width));
    PutBig32(header, uint32_t(image.height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    std::string out = "\x89PNG\r\n\x1a\n";
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", StoredZlib(raw));
    PutChunk(out, "IEND", "");
    return WriteFile(path, out);
}

}  // namespace artwork
