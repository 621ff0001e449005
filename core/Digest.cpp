/*
 * Computes CRC-32 of wide text and MD5 digests written as lower-case hex. Crc32 uses a 256-entry
 * table built once on first use from the reflected polynomial. MD5 is streamed: Md5Init sets the
 * state, Md5Update buffers input and runs Md5Transform on each full 64-byte block, and Md5FinalHex
 * pads, appends the bit length and writes the hex digest. Md5FinalHex zeroes the context, so it
 * needs Md5Init again before reuse; Md5Hex and Md5HexText run the whole sequence in one call.
 */
#include "core/Digest.h"

#include <array>
#include <cstring>

namespace {

const uint32_t kCrcPolynomial = 0xEDB88320u;

using CrcTable = std::array<uint32_t, 256>;

// Entry i is the CRC of the single byte i: eight shifts right, each XORing the polynomial in when
// the bit shifted out was 1.
CrcTable InitCrc32Table() {
    CrcTable table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1) ? (value >> 1) ^ kCrcPolynomial : value >> 1;
        }
        table[i] = value;
    }
    return table;
}

// Several threads compute picture keys: a function-local static is built
// exactly once, whichever thread comes first.
const CrcTable& Crc32Table() {
    static const CrcTable table = InitCrc32Table();
    return table;
}

inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

const int kShifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                         5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                         4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                         6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391};

// Works on one MD5 block: the 64 bytes are read as 16 little-endian words. Then 64 steps in four
// rounds of 16 mix them into a copy of the state, which is added back at the end.
void Md5Transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<uint32_t>(block[i * 4 + 2]) << 16 |
               static_cast<uint32_t>(block[i * 4 + 3]) << 24;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int step = 0; step < 64; ++step) {
        uint32_t f;
        int index;
        switch (step / 16) {
            case 0: f = F(b, c, d); index = step; break;
            // Each round visits the 16 words in its own order: at step 17 the second round takes
            // word (5*17+1)%16 = 6.
            case 1: f = G(b, c, d); index = (5 * step + 1) % 16; break;
            case 2: f = H(b, c, d); index = (3 * step + 5) % 16; break;
            default: f = I(b, c, d); index = (7 * step) % 16; break;
        }
        const uint32_t rotated = b + RotateLeft(a + f + kSines[step] + x[index], kShifts[step]);
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void Md5Encode(uint8_t* out, const uint32_t* words, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        out[i * 4] = static_cast<uint8_t>(words[i]);
        out[i * 4 + 1] = static_cast<uint8_t>(words[i] >> 8);
        out[i * 4 + 2] = static_cast<uint8_t>(words[i] >> 16);
        out[i * 4 + 3] = static_cast<uint8_t>(words[i] >> 24);
    }
}

}  // namespace

uint32_t Crc32(const std::wstring& text) {
    // Gives the same 0 the loop would, since ~0xFFFFFFFF is 0; it only skips building the table.
    if (text.empty()) return 0;
    const CrcTable& table = Crc32Table();
    uint32_t crc = 0xFFFFFFFFu;
    for (wchar_t unit : text) {
        // Each unit is fed as two bytes, low byte first, so only its low 16 bits count.
        const uint8_t bytes[2] = {static_cast<uint8_t>(unit & 0xFF),
                                  static_cast<uint8_t>((unit >> 8) & 0xFF)};
        for (uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

void Md5Init(Md5Context& context) {
    std::memset(&context, 0, sizeof(context));
    context.state[0] = 0x67452301;
    context.state[1] = 0xefcdab89;
    context.state[2] = 0x98badcfe;
    context.state[3] = 0x10325476;
}

void Md5Update(Md5Context& context, const uint8_t* bytes, size_t length) {
    // index is how many bytes already wait in the buffer (the bit count in bytes, mod 64). The
    // 64-bit length is updated before any block is processed.
    size_t index = (context.bitCount[0] >> 3) & 0x3F;
    const uint64_t bits = (static_cast<uint64_t>(context.bitCount[1]) << 32 | context.bitCount[0]) +
                          (static_cast<uint64_t>(length) << 3);
    context.bitCount[0] = static_cast<uint32_t>(bits);
    context.bitCount[1] = static_cast<uint32_t>(bits >> 32);
    size_t offset = 0;
    const size_t room = 64 - index;
    // Input that fills the buffer completes it; whole blocks are then transformed straight from
    // the input, and the rest is buffered. With 60 bytes waiting and 70 new: 4 fill the buffer,
    // bytes 4 to 67 form one block, and 2 are kept.
    if (length >= room) {
        std::memcpy(context.buffer + index, bytes, room);
        Md5Transform(context.state, context.buffer);
        for (offset = room; offset + 63 < length; offset += 64) {
            Md5Transform(context.state, bytes + offset);
        }
        index = 0;
    }
    std::memcpy(context.buffer + index, bytes + offset, length - offset);
}

char* Md5FinalHex(Md5Context& context, char* out) {
    uint8_t count[8];
    // The length is encoded before padding, because the padding's own Md5Update calls raise the
    // count.
    Md5Encode(count, context.bitCount, 2);
    const size_t index = (context.bitCount[0] >> 3) & 0x3F;
    // Padding brings the length to 56 mod 64, leaving room for the 8 length bytes. Index 10 pads
    // 46 bytes; index 60 pads 60 and spills into another block.
    const size_t padLength = index < 56 ? 56 - index : 120 - index;
    static const uint8_t kPadding[64] = {0x80};
    Md5Update(context, kPadding, padLength);
    Md5Update(context, count, 8);
    uint8_t digest[16];
    Md5Encode(digest, context.state, 4);
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        out[i * 2] = kHex[digest[i] >> 4];
        out[i * 2 + 1] = kHex[digest[i] & 0xF];
    }
    out[32] = '\0';
    // Clears the digest state; the context must be initialised again before another use.
    std::memset(&context, 0, sizeof(context));
    return out;
}

char* Md5Hex(const void* bytes, size_t length, char* out) {
    out[0] = '\0';
    Md5Context context;
    Md5Init(context);
    Md5Update(context, static_cast<const uint8_t*>(bytes), length);
    return Md5FinalHex(context, out);
}

std::string Md5HexText(const void* bytes, size_t length) {
    std::string digest(32, '\0');
    // Md5Hex writes the 32 digits and the string's own terminator.
    Md5Hex(bytes, length, &digest[0]);
    return digest;
}
