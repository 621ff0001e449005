#include "service/ResponseBody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Serves a body in reads of what was asked, records every size asked for,
// and can fail at a given read.
struct FakeSource {
    std::string bytes;
    size_t offset = 0;
    int failAtRead = -1;
    std::vector<DWORD> asked;

    ChunkReader Reader() {
        return [this](char* buffer, DWORD wanted, DWORD* got) {
            asked.push_back(wanted);
            if (failAtRead >= 0 && static_cast<int>(asked.size()) - 1 == failAtRead) return false;
            const size_t size = std::min<size_t>(wanted, bytes.size() - offset);
            bytes.copy(buffer, size, offset);
            offset += size;
            *got = static_cast<DWORD>(size);
            return true;
        };
    }
};

struct Collected {
    std::string bytes;
    ChunkSink Sink() {
        return [this](const char* data, DWORD size) {
            bytes.append(data, size);
            return true;
        };
    }
};

TEST(ResponseBody, ChunksFollowTheContentLength) {
    const struct {
        const char* name;
        size_t available;
        DWORD length;
        std::vector<DWORD> asked;
        uint64_t total;
        bool complete;
    } cases[] = {
        {"length 5000 of more", 6000, 5000, {2048, 2048, 904}, 5000, true},
        {"length of one chunk", 2048, 2048, {2048}, 2048, true},
        {"no length", 5000, 0, {2048, 2048, 2048, 2048}, 5000, true},
        {"no length, nothing", 0, 0, {2048}, 0, true},
        {"ends before the length", 3000, 5000, {2048, 2048, 2000}, 3000, false},
    };
    for (const auto& c : cases) {
        FakeSource source;
        source.bytes.assign(c.available, 'x');
        Collected collected;
        const BodyTransfer transfer = ReadBody(source.Reader(), c.length, kGetChunkSize, collected.Sink());
        EXPECT_EQ(source.asked, c.asked) << c.name;
        EXPECT_EQ(transfer.total, c.total) << c.name;
        EXPECT_EQ(transfer.complete, c.complete) << c.name;
        EXPECT_EQ(collected.bytes.size(), c.total) << c.name;
    }
}

TEST(ResponseBody, ReadOrWriteErrorLeavesTheBodyIncomplete) {
    FakeSource failing;
    failing.bytes.assign(5000, 'x');
    failing.failAtRead = 1;
    Collected collected;
    BodyTransfer transfer = ReadBody(failing.Reader(), 0, kGetChunkSize, collected.Sink());
    EXPECT_FALSE(transfer.complete);
    EXPECT_EQ(transfer.total, 2048u);

    FakeSource source;
    source.bytes.assign(5000, 'x');
    int taken = 0;
    transfer = ReadBody(source.Reader(), 5000, kGetChunkSize, [&](const char*, DWORD) { return ++taken < 2; });
    EXPECT_FALSE(transfer.complete);
    EXPECT_EQ(source.asked.size(), 2u);
}

TEST(ResponseBody, MemoryReplyDropsTheRestOfAChunkAfterAZeroByte) {
    FakeSource source;
    source.bytes = std::string("ab\0cd", 5) + std::string(kPostChunkSize - 5, 'y') + "tail";
    std::string reply;
    const BodyTransfer transfer = ReadBody(source.Reader(), 0, kPostChunkSize, [&](const char* data, DWORD size) {
        AppendUpToZero(reply, data, size);
        return true;
    });
    EXPECT_TRUE(transfer.complete);
    EXPECT_EQ(transfer.total, source.bytes.size());
    EXPECT_EQ(reply, "abtail");
}

}  // namespace
