/*
 * Checks the checksum helpers: Crc32 over a wide string, and MD5 both in one shot (Md5Hex into a
 * caller buffer, Md5HexText) and step by step (Md5Init, Md5Update, Md5FinalHex). The MD5 checks
 * use the RFC 1321 suite, lengths around the 64-byte block and a digest with leading zero bytes.
 */
#include "core/Digest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 33 characters hold the 32 hex digits and the terminator; the result is turned into a
// std::string.
std::string Md5Of(const std::string& text) {
    char out[33];
    return Md5Hex(text.data(), text.size(), out);
}

// CRC-32 of no bytes is 0.
TEST(Crc32, EmptyTextIsZero) {
    EXPECT_EQ(Crc32(L""), 0u);
}

TEST(Crc32, HashesUtf16LeBytes) {
    // Standard CRC-32 of the bytes 61 00.
    EXPECT_EQ(Crc32(L"a"), 0x3D3F4819u);
    EXPECT_EQ(Crc32(L"123456789"), 0xA290E877u);
    // Each character is hashed as its two little-endian UTF-16 bytes, including the non-ASCII
    // ones.
    EXPECT_EQ(Crc32(L"http://img.example/\u0444\u043e\u0442\u043e.jpg"), 0xA1350C03u);
}

TEST(Md5Hex, Rfc1321Suite) {
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5Of(c.input), c.digest) << c.input;
        EXPECT_EQ(Md5HexText(c.input, std::string(c.input).size()), c.digest) << c.input;
    }
}

// MD5 padding needs a 0x80 byte and an 8-byte length, so 55 bytes still fit one block while 56
// need a second. 64 is exactly one full block before padding.
TEST(Md5Hex, BlockBoundaries) {
    // Digests of 'a' repeated n times (computed with a reference MD5).
    const struct {
        size_t length;
        const char* digest;
    } cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},
        {56, "3b0c8ac703f828b04c6c197006d17218"},
        {63, "b06521f39153d618550606be297466d5"},
        {64, "014842d480b571495a4a0363793f7367"},
        {65, "c743a45e0d2e6a95cb859adae0248435"},
    };
    for (const auto& c : cases) EXPECT_EQ(Md5Of(std::string(c.length, 'a')), c.digest) << c.length;
}

TEST(Md5Hex, ZeroDigestBytesKeepTwoDigits) {
    // The digest of "jk8ssl" begins with a zero byte.
    const std::string digest = Md5Of("jk8ssl");
    // Every digest byte is printed as two digits, so leading zero bytes keep the length at 32.
    EXPECT_EQ(digest, "0000000018e6137ac2caab16074784a6");
    EXPECT_EQ(digest.size(), 32u);
}

TEST(Md5Hex, IncrementalUpdatesMatchOneShot) {
    const std::string text(200, 'q');
    Md5Context context;
    Md5Init(context);
    // Seven-byte pieces straddle the 64-byte blocks, and the last piece holds 4 bytes (200 = 28 ×
    // 7 + 4).
    for (size_t i = 0; i < text.size(); i += 7) {
        const size_t n = std::min<size_t>(7, text.size() - i);
        Md5Update(context, reinterpret_cast<const uint8_t*>(text.data() + i), n);
    }
    char out[33];
    EXPECT_EQ(std::string(Md5FinalHex(context, out)), Md5Of(text));
}

}  // namespace
