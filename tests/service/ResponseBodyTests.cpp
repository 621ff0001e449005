/*
 * Checks ReadBody and the sinks that cut chunks at a zero byte. ReadBody pulls a response body
 * through a reader callback in reads of a given size and hands each piece to a sink. FakeSource
 * plays the network and records each size it is asked for. Collected or a lambda plays the
 * receiver. Each test compares the sizes asked for, the total, the complete flag and what reached
 * the sink.
 */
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
    // The zero-based index of the read that returns false; -1 means no read fails.
    int failAtRead = -1;
    std::vector<DWORD> asked;

    ChunkReader Reader() {
        return [this](char* buffer, DWORD wanted, DWORD* got) {
            asked.push_back(wanted);
            // asked already holds this read, so its size minus one is the read's index; with
            // failAtRead = 1 the second read fails.
            if (failAtRead >= 0 && static_cast<int>(asked.size()) - 1 == failAtRead) return false;
            // Once offset reaches the end this is 0, a read of zero bytes, which ReadBody takes as
            // the end of the body.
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
    // With a length, the last read asks only for what remains: 5000 - 2 × 2048 = 904, and no read
    // follows. Without one, reads go on until one gives zero bytes: 5000 bytes take 2048, 2048,
    // 904 and an empty fourth. A zero-byte read before the length is reached ends the body
    // incomplete; with 3000 of 5000 bytes, the third read asks for the remaining 2000 and gets
    // nothing.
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
    // The second read fails, so only the first 2048 bytes count toward the total.
    failing.failAtRead = 1;
    Collected collected;
    BodyTransfer transfer = ReadBody(failing.Reader(), 0, kGetChunkSize, collected.Sink());
    EXPECT_FALSE(transfer.complete);
    EXPECT_EQ(transfer.total, 2048u);

    FakeSource source;
    source.bytes.assign(5000, 'x');
    int taken = 0;
    // The sink accepts the first chunk and refuses the second, which stops the transfer after two
    // reads.
    transfer = ReadBody(source.Reader(), 5000, kGetChunkSize, [&](const char*, DWORD) { return ++taken < 2; });
    EXPECT_FALSE(transfer.complete);
    EXPECT_EQ(source.asked.size(), 2u);
}

TEST(ResponseBody, MemoryReplyDropsTheRestOfAChunkAfterAZeroByte) {
    FakeSource source;
    // The first read gives exactly kPostChunkSize bytes, so "tail" comes in a read of its own.
    // AppendUpToZero keeps "ab" of the first chunk and all of the second, while total still counts
    // every byte read.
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

TEST(ResponseBody, LargeReadsKeepTheZeroCutOfEveryChunk) {
    // What reads of one chunk each give: every chunk up to its zero byte.
    const auto chunkByChunk = [](const std::string& body) {
        std::string reply;
        // Chunk borders count from the start of the body, so this reference does not depend on
        // where the reads fall.
        for (size_t at = 0; at < body.size(); at += kGetChunkSize) {
            const std::string chunk = body.substr(at, kGetChunkSize);
            AppendUpToZero(reply, chunk.data(), static_cast<DWORD>(chunk.size()));
        }
        return reply;
    };
    const auto withZeros = [](size_t size, std::initializer_list<size_t> zeros) {
        std::string body(size, 'x');
        // Letters fill the body so that the only zeros are the ones placed below.
        for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 26);
        for (size_t zero : zeros) body[zero] = '\0';
        return body;
    };
    const struct {
        const char* name;
        std::string body;
    } bodies[] = {
        {"no zero", withZeros(70000, {})},
        {"zero in the first chunk", withZeros(5000, {3})},
        {"zero on a chunk's last byte", withZeros(5000, {2047})},
        {"zero on a chunk's first byte", withZeros(5000, {2048})},
        {"two zeros in one chunk", withZeros(5000, {2100, 2200})},
        {"zeros in chunks of different reads", withZeros(140000, {10, 65535, 65536, 100000})},
        {"zero as the last byte", withZeros(4097, {4096})},
    };
    for (const auto& b : bodies) {
        // Whole blocks, and short reads that end inside chunks.
        for (DWORD readSize : {kGetReadSize, DWORD(700)}) {
            FakeSource source;
            source.bytes = b.body;
            std::string reply;
            // AppendChunksUpToZero must regroup the reads into chunks of kGetChunkSize, so that
            // reads of 700, which end inside chunks, give the same reply as whole blocks.
            const BodyTransfer transfer = ReadBody(source.Reader(), static_cast<DWORD>(b.body.size()), readSize,
                                                   AppendChunksUpToZero(reply, kGetChunkSize));
            EXPECT_TRUE(transfer.complete) << b.name;
            EXPECT_EQ(transfer.total, b.body.size()) << b.name;
            EXPECT_EQ(reply, chunkByChunk(b.body)) << b.name << ", reads of " << readSize;
        }
    }
}

}  // namespace
