#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Norvale.exe's resources, read without running it.
class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override {
        program = LoadLibraryExW(NORVALE_PROGRAM_DIR L"\\Norvale.exe", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(program, nullptr);
    }
    void TearDown() override { FreeLibrary(program); }

    std::string Resource(const wchar_t* name, const wchar_t* type) const {
        HRSRC found = FindResourceW(program, name, type);
        if (found == nullptr) return std::string();
        HGLOBAL loaded = LoadResource(program, found);
        const char* bytes = static_cast<const char*>(LockResource(loaded));
        return std::string(bytes, SizeofResource(program, found));
    }

    HMODULE program = nullptr;
};

TEST_F(ProgramResources, DeclareTheProgramAwareOfTheScreensResolution) {
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    const size_t element = manifest.find("<dpiAware");
    ASSERT_NE(element, std::string::npos);
    EXPECT_EQ(manifest.compare(manifest.find('>', element) + 1, 4, "true"), 0);

    const std::string highResolutionAware = Resource(L"HI_RES_AWARE", L"CEUX");
    ASSERT_EQ(highResolutionAware.size(), 2u);
    EXPECT_EQ(highResolutionAware[0], 1);
    EXPECT_EQ(highResolutionAware[1], 0);
}

}  // namespace
