/*
 * Checks XmlNodeHandle::LoadFile on a temporary file. The same document stored as UTF-16 in either
 * byte order, with or without a mark, or as UTF-8 with a mark must give the tree ParseText builds
 * from the wide text. Unmarked narrow files are read in the ANSI code page. SetUp picks the path,
 * Write replaces the file's bytes, and TearDown deletes it. The last test calls XmlIsWideText, the
 * UTF-16 guess, directly.
 */
#include "core/TextUtils.h"
#include "core/XmlNode.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

class XmlLoadFile : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t folder[MAX_PATH + 1] = {};
        ASSERT_GT(GetTempPathW(MAX_PATH + 1, folder), 0u);
        // The process id in the name keeps concurrent test runs from sharing a file.
        path_ = std::wstring(folder) + L"norvale_xml_" + std::to_wstring(GetCurrentProcessId()) +
                L".xml";
    }
    void TearDown() override { DeleteFileW(path_.c_str()); }

    void Write(const std::string& bytes) {
        FILE* file = _wfopen(path_.c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        fclose(file);
    }

    std::wstring path_;
};

// Splits each UTF-16 unit into two bytes in the requested order; no mark is added, so callers
// prepend one.
std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string bytes;
    for (wchar_t c : text) {
        const char low = static_cast<char>(c & 0xFF);
        const char high = static_cast<char>((c >> 8) & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

const wchar_t kOptions[] =
    L"<?xml version=\"1.0\"?>\r\n<options>\r\n  <lang>ru</lang>\r\n"
    L"  <title>\x041d\x043e\x0432\x043e\x0441\x0442\x0438 &amp; \x0441\x0442\x0430\x0442\x044c\x0438</title>\r\n"
    L"</options>\r\n";

TEST_F(XmlLoadFile, EveryEncodingGivesTheSameTree) {
    const std::wstring text = kOptions;
    const std::string encodings[] = {
        "\xFF\xFE" + Utf16(text, false),  // UTF-16LE with its mark
        Utf16(text, false),               // UTF-16LE without a mark
        "\xFE\xFF" + Utf16(text, true),   // UTF-16BE with its mark
        "\xEF\xBB\xBF" + WideToBytes(text, CP_UTF8),
    };
    XmlParseResult result;
    // The tree parsed straight from the wide text is the reference every file encoding must match.
    const std::wstring expected = XmlNodeHandle::ParseText(text, &result).ToString(false);
    ASSERT_EQ(result.error, XmlErrorNone);
    for (size_t i = 0; i < std::size(encodings); ++i) {
        Write(encodings[i]);
        XmlNodeHandle loaded = XmlNodeHandle::LoadFile(path_, &result);
        EXPECT_EQ(result.error, XmlErrorNone) << i;
        // The declaration is the returned node, so its name is "xml"; a null name is mapped to
        // empty so the comparison never reads through null.
        EXPECT_EQ(std::wstring(loaded.Name() ? loaded.Name() : L""), L"xml") << i;
        EXPECT_EQ(loaded.ToString(false), expected) << i;
    }
}

TEST_F(XmlLoadFile, AnsiFilesUseTheDeviceCodePage) {
    // Only characters of the ANSI code page survive the round trip.
    const std::wstring text = L"<options><title>Caf\x00e9 \"Z\"</title></options>";
    // CP_ACP stores the text in the system ANSI code page, which LoadFile must assume for a narrow
    // file without a mark.
    Write(WideToBytes(text, CP_ACP));
    XmlParseResult result;
    XmlNodeHandle loaded = XmlNodeHandle::LoadFile(path_, &result);
    EXPECT_EQ(result.error, XmlErrorNone);
    EXPECT_EQ(loaded.ToString(false), XmlNodeHandle::ParseText(text).ToString(false));
}

// An empty file and an unopenable path give different errors; a null path counts as unopenable.
TEST_F(XmlLoadFile, EmptyAndMissingFiles) {
    Write("");
    XmlParseResult result;
    EXPECT_TRUE(XmlNodeHandle::LoadFile(path_, &result).IsEmpty());
    EXPECT_EQ(result.error, XmlErrorEmptyFile);
    DeleteFileW(path_.c_str());
    EXPECT_TRUE(XmlNodeHandle::LoadFile(path_, &result).IsEmpty());
    EXPECT_EQ(result.error, XmlErrorFileOpen);
    EXPECT_TRUE(XmlNodeHandle::LoadFile(static_cast<const wchar_t*>(nullptr), &result).IsEmpty());
    EXPECT_EQ(result.error, XmlErrorFileOpen);
}

TEST_F(XmlLoadFile, ParseErrorsComeThrough) {
    // The bare ampersand sits on the second line, so the reported line is 2.
    Write("<a>\n<b>&</b></a>");
    XmlParseResult result;
    EXPECT_TRUE(XmlNodeHandle::LoadFile(path_, &result).IsEmpty());
    EXPECT_EQ(result.error, XmlErrorBadEntity);
    EXPECT_EQ(result.line, 2);
}

// A mark decides at once. Otherwise an odd length means narrow, and an even length reads as wide
// when most units are below 256 or one unit is zero. Pairs of ASCII letters or UTF-8 bytes form
// large units and read as narrow.
TEST(XmlIsWideText, DetectsUtf16) {
    struct Case {
        std::string bytes;
        bool wide;
    } cases[] = {
        {"", false},
        {"<", false},
        {"<a>", false},                     // odd length
        {"\xFF\xFE", true},                 // little-endian mark
        {"\xFE\xFF", true},                 // big-endian mark
        {"<a></a>x", false},                // narrow: pairs of letters are large units
        {std::string("<\0a\0>\0", 6), true},  // most units below 256
        {std::string("\x04\x04\x04\x04\0\0", 6), true},  // a zero unit
        {"\xD0\x94\xD0\x94", false},        // UTF-8 Cyrillic
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XmlIsWideText(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                c.bytes.size()),
                  c.wide)
            << c.bytes.size();
    }
}

}  // namespace
