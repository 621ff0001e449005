/*
 * Loads the built Norvale.exe as a data file, without running it, and inspects its resources. It
 * checks for the group icon, several bitmaps, the absence of one high-resolution strip, the
 * manifest's dpiAware value, and a two-byte HI_RES_AWARE resource.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Norvale.exe's resources, read without running it.
class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override {
        // LOAD_LIBRARY_AS_DATAFILE maps the file for resource lookup only, so none of its code
        // runs.
        program = LoadLibraryExW(NORVALE_PROGRAM_DIR L"\\Norvale.exe", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(program, nullptr);
    }
    void TearDown() override { FreeLibrary(program); }

    // Returns an empty string when the resource is missing. The bytes are copied out, so the
    // result stays valid after TearDown frees the module.
    std::string Resource(const wchar_t* name, const wchar_t* type) const {
        HRSRC found = FindResourceW(program, name, type);
        if (found == nullptr) return std::string();
        HGLOBAL loaded = LoadResource(program, found);
        const char* bytes = static_cast<const char*>(LockResource(loaded));
        return std::string(bytes, SizeofResource(program, found));
    }

    HMODULE program = nullptr;
};

TEST_F(ProgramResources, HoldTheIconAndThe1xPictures) {
    // Numeric type 14 is RT_GROUP_ICON and 2 is RT_BITMAP.
    EXPECT_NE(FindResourceW(program, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14)), nullptr);  // RT_GROUP_ICON
    for (int id : {100, 108, 119, 120, 329}) {
        EXPECT_NE(FindResourceW(program, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2)), nullptr) << id;  // RT_BITMAP
    }
    // The strip of the high-resolution command bar is only in the resource library.
    EXPECT_EQ(FindResourceW(program, MAKEINTRESOURCEW(127), MAKEINTRESOURCEW(2)), nullptr);
}

TEST_F(ProgramResources, DeclareTheProgramAwareOfTheScreensResolution) {
    // Type 24 is RT_MANIFEST, and id 1 is the manifest of an executable.
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    const size_t element = manifest.find("<dpiAware");
    ASSERT_NE(element, std::string::npos);
    // Compares the four characters right after the '>' that closes the opening tag; for example,
    // "<dpiAware>true</dpiAware>" matches.
    EXPECT_EQ(manifest.compare(manifest.find('>', element) + 1, 4, "true"), 0);

    const std::string highResolutionAware = Resource(L"HI_RES_AWARE", L"CEUX");
    ASSERT_EQ(highResolutionAware.size(), 2u);
    EXPECT_EQ(highResolutionAware[0], 1);
    EXPECT_EQ(highResolutionAware[1], 0);
}

}  // namespace
