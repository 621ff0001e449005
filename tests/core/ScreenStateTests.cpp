/*
 * Tests that showing and hiding the input panel is seen by IsSipVisible, that the wait cursor is
 * the system's own, and that FileExists accepts files and folders but not missing or empty paths.
 */
#include "core/FileSystem.h"
#include "core/ScreenState.h"

#include "PictureFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(InputPanelState, ShowAndHideAreSeenByIsSipVisible) {
    ASSERT_TRUE(ShowSip());
    EXPECT_TRUE(IsSipVisible());
    ASSERT_TRUE(ShowSip());  // showing twice keeps it shown
    EXPECT_TRUE(IsSipVisible());
    ASSERT_TRUE(HideSip());
    EXPECT_FALSE(IsSipVisible());
}

TEST(WaitCursor, IsTheSystemsWaitCursor) {
    ShowWaitCursor(true);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    ShowWaitCursor(false);
    // Turning the wait cursor off leaves no cursor at all rather than the arrow.
    EXPECT_EQ(GetCursor(), nullptr);
}

TEST(FileExists, FilesAndFoldersExistMissingPathsDoNot) {
    TempFolder folder;
    ASSERT_TRUE(WriteBytes(folder.File(L"file"), "x"));
    EXPECT_TRUE(FileExists(folder.File(L"file")));
    // An empty name gives a path to the folder itself, so folders count as existing.
    EXPECT_TRUE(FileExists(folder.File(L"")));
    EXPECT_FALSE(FileExists(folder.File(L"missing")));
    EXPECT_FALSE(FileExists(L""));
}

}  // namespace
