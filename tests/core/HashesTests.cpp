/*
 * Checks Hashes and its file data\hashes.dat under the options' program folder. The HashesFile
 * fixture points that folder at a scratch folder that has a data subfolder and restores the old
 * one afterwards. The tests cover the exact text written, a round trip, partial and odd files, the
 * archive flags, copying a map while another thread writes, the GetHashes instance, and refusal
 * when there is no folder.
 */
#include "core/Hashes.h"
#include "core/Options.h"

#include "ScratchFolder.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Points the options' program folder at a scratch folder with "data".
class HashesFile : public ::testing::Test {
protected:
    // The old folder is saved before it changes, so TearDown can restore it.
    void SetUp() override {
        previousFolder_ = GetOptions().ProgramFolder();
        folder_.MakeFolder(L"data");
        GetOptions().SetProgramFolder(folder_.Path());
    }
    void TearDown() override { GetOptions().SetProgramFolder(previousFolder_); }

    void WriteFile(const std::string& text) { folder_.WriteBytes(L"data\\hashes.dat", text); }
    std::string File() const { return folder_.ReadBytes(L"data\\hashes.dat"); }

    ScratchFolder folder_;
    std::wstring previousFolder_;
};

// The order in the file is fixed, not the order of setting: activethemes comes after newssevenday,
// and the maps are written as rubrics, issues, themes, photogalleries. Items are in ascending id
// order (2 before 5), an empty map still gets its element, and negative values are kept.
TEST_F(HashesFile, WritesTheExactLineWithMapsInAscendingIdOrder) {
    Hashes hashes;
    hashes.allnews = 1;
    hashes.eventgallery = 2;
    hashes.activethemes = 3;
    hashes.allrubrics = 4;
    hashes.allissues = 5;
    hashes.newsoneday = 6;
    hashes.newsthreeday = 7;
    hashes.newssevenday = -8;
    hashes.SetCounter(HashMap::Rubrics, 5, 17);
    hashes.SetCounter(HashMap::Rubrics, 2, 3);
    hashes.SetCounter(HashMap::Themes, 40, 1);
    hashes.SetCounter(HashMap::PhotoGalleries, 9, 90);
    SaveHashes(hashes);
    EXPECT_EQ(File(),
              "<hash><allnews>1</allnews><eventgallery>2</eventgallery><allrubrics>4</allrubrics>"
              "<allissues>5</allissues><newsoneday>6</newsoneday><newsthreeday>7</newsthreeday>"
              "<newssevenday>-8</newssevenday><activethemes>3</activethemes>"
              "<rubrics><item id=\"2\">3</item><item id=\"5\">17</item></rubrics>"
              "<issues></issues><themes><item id=\"40\">1</item></themes>"
              "<photogalleries><item id=\"9\">90</item></photogalleries></hash>");
}

// Counters absent from the saved values read back as 0, and maps compare in ascending id order.
TEST_F(HashesFile, SaveAndLoadRoundTrip) {
    Hashes saved;
    saved.allnews = 11;
    saved.activethemes = 33;
    saved.newssevenday = 77;
    saved.SetCounter(HashMap::Issues, 3, 30);
    saved.SetCounter(HashMap::Issues, 1, 10);
    saved.SetCounter(HashMap::PhotoGalleries, 8, 80);
    SaveHashes(saved);

    Hashes loaded;
    LoadHashes(loaded);
    EXPECT_EQ(loaded.allnews, 11);
    EXPECT_EQ(loaded.activethemes, 33);
    EXPECT_EQ(loaded.newssevenday, 77);
    EXPECT_EQ(loaded.allrubrics, 0);
    EXPECT_EQ(loaded.MapCopy(HashMap::Issues), (Hashes::CounterMap{{1, 10}, {3, 30}}));
    EXPECT_EQ(loaded.MapCopy(HashMap::PhotoGalleries), (Hashes::CounterMap{{8, 80}}));
    EXPECT_TRUE(loaded.MapCopy(HashMap::Rubrics).empty());
}

// A missing counter element keeps the old value (allrubrics stays 9). A missing map element
// empties that map (rubrics and themes are cleared).
TEST_F(HashesFile, MissingMapElementEmptiesItsMapAndMissingCounterKeepsItsValue) {
    WriteFile("<hash><allnews>5</allnews><issues><item id=\"4\">44</item></issues></hash>");
    Hashes hashes;
    hashes.allrubrics = 9;
    hashes.SetCounter(HashMap::Rubrics, 1, 100);
    hashes.SetCounter(HashMap::Themes, 2, 200);
    LoadHashes(hashes);
    EXPECT_EQ(hashes.allnews, 5);
    EXPECT_EQ(hashes.allrubrics, 9);
    EXPECT_TRUE(hashes.MapCopy(HashMap::Rubrics).empty());
    EXPECT_TRUE(hashes.MapCopy(HashMap::Themes).empty());
    EXPECT_EQ(hashes.Counter(HashMap::Issues, 4), 44);
}

// Any child element with an id counts, whatever its name. The later id 7 wins with 3. An item
// without an id or with no text is skipped.
TEST_F(HashesFile, ItemsOfAnyNameCountAndALaterDuplicateWins) {
    WriteFile(
        "<hash><rubrics><item id=\"7\">1</item><entry id=\"8\">2</entry><item id=\"7\">3</item>"
        "<item>99</item><item id=\"9\"/></rubrics></hash>");
    Hashes hashes;
    LoadHashes(hashes);
    EXPECT_EQ(hashes.MapCopy(HashMap::Rubrics), (Hashes::CounterMap{{7, 3}, {8, 2}}));
}

// The first load finds no file, the second an empty one; neither changes any value.
TEST_F(HashesFile, MissingOrEmptyFileChangesNothing) {
    Hashes hashes;
    hashes.allnews = 3;
    hashes.SetCounter(HashMap::Rubrics, 1, 2);
    LoadHashes(hashes);
    WriteFile("");
    LoadHashes(hashes);
    EXPECT_EQ(hashes.allnews, 3);
    EXPECT_EQ(hashes.Counter(HashMap::Rubrics, 1), 2);
}

// The archive flags are 1 after loading whatever the file says, and saving leaves them out of the
// file.
TEST_F(HashesFile, ArchiveFlagsReadOneAfterLoadWhateverTheFileHolds) {
    WriteFile(
        "<hash><archivedDocsDirty>0</archivedDocsDirty>"
        "<archivedGalleriesDirty>0</archivedGalleriesDirty></hash>");
    Hashes hashes;
    LoadHashes(hashes);
    EXPECT_EQ(hashes.archivedDocsDirty, 1);
    EXPECT_EQ(hashes.archivedGalleriesDirty, 1);
    SaveHashes(hashes);
    EXPECT_EQ(File().find("archived"), std::string::npos);
}

// An absent id reads as 0, so HasCounter is the only way to tell it from a stored zero.
TEST(Hashes, CounterIsZeroForAnUnknownList) {
    Hashes hashes;
    hashes.SetCounter(HashMap::Themes, 4, 0);
    EXPECT_EQ(hashes.Counter(HashMap::Themes, 5), 0);
    EXPECT_FALSE(hashes.HasCounter(HashMap::Themes, 5));
    EXPECT_TRUE(hashes.HasCounter(HashMap::Themes, 4));
    EXPECT_FALSE(hashes.HasCounter(HashMap::Rubrics, 4));
}

// One thread stores ids 0 to 19999 in order while this thread keeps copying the map. No copy may
// shrink or hold a value other than twice its id.
TEST(Hashes, WorkersStoreCountersWhileAnotherThreadCopiesTheMap) {
    Hashes hashes;
    const int32_t count = 20000;
    std::thread writer([&] {
        for (int32_t id = 0; id < count; ++id) hashes.SetCounter(HashMap::Rubrics, id, id * 2);
    });
    size_t lastSize = 0;
    bool ordered = true;
    // Stops once a copy holds every entry; the writer is joined after that.
    while (lastSize < static_cast<size_t>(count)) {
        const Hashes::CounterMap copy = hashes.MapCopy(HashMap::Rubrics);
        if (copy.size() < lastSize) ordered = false;
        lastSize = copy.size();
        for (const auto& entry : copy) {
            if (entry.second != entry.first * 2) ordered = false;
        }
        if (lastSize == static_cast<size_t>(count)) break;
        std::this_thread::yield();
    }
    writer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(hashes.Counter(HashMap::Rubrics, count - 1), (count - 1) * 2);
}

TEST(GetHashes, StartsEmptyWithArchiveFlagsSet) {
    // Destroyed before and after, so the test sees a fresh instance and leaves none for others;
    // repeat calls return the same object.
    DestroyHashes();
    Hashes& hashes = GetHashes();
    EXPECT_EQ(hashes.allnews, 0);
    EXPECT_TRUE(hashes.MapCopy(HashMap::Rubrics).empty());
    EXPECT_EQ(hashes.archivedDocsDirty, 1);
    EXPECT_EQ(&GetHashes(), &hashes);
    DestroyHashes();
}

// An empty program folder makes both calls refuse with a trace line and leaves the value as it
// was; the folder is restored at the end.
TEST(HashesWithoutFolder, NeitherReadNorWritten) {
    const std::wstring previous = GetOptions().ProgramFolder();
    GetOptions().SetProgramFolder(L"");
    TraceCapture capture;
    Hashes hashes;
    hashes.allnews = 5;
    SaveHashes(hashes);
    EXPECT_TRUE(capture.Contains(L"[SaveHashes] no program folder: refused"));
    LoadHashes(hashes);
    EXPECT_TRUE(capture.Contains(L"[LoadHashes] no program folder: refused"));
    EXPECT_EQ(hashes.allnews, 5);
    GetOptions().SetProgramFolder(previous);
}

}  // namespace
