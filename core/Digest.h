// CRC-32 keys for the picture caches and MD5 digests for request signatures,
// statistics events and banner picture names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// CRC-32 (zlib/PNG) over the UTF-16LE bytes of the text; 0 for an empty text.
uint32_t Crc32(const std::wstring& text);

struct Md5Context {
    uint8_t buffer[64];
    uint32_t bitCount[2];  // message length in bits: low word, high word
    uint32_t state[4];
};

void Md5Init(Md5Context& context);
void Md5Update(Md5Context& context, const uint8_t* bytes, size_t length);
// Finishes the digest and writes 32 lower-case hex digits and a zero to out.
char* Md5FinalHex(Md5Context& context, char* out);

// MD5 of the bytes as 32 lower-case hex digits; out must hold 33 bytes.
char* Md5Hex(const void* bytes, size_t length, char* out);
// The same as a text.
std::string Md5HexText(const void* bytes, size_t length);
