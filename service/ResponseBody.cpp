/*
 * ReadBody pulls chunks from a reader into a sink until the body ends, fails or reaches its
 * promised length. AppendChunksUpToZero makes a sink that cuts the body at zero bytes in stretches
 * of chunkSize, counted from the start of the body, however large the blocks handed to it are. Its
 * position is kept in a shared object, so every copy of the returned function counts from the same
 * place.
 */
#include "service/ResponseBody.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

BodyTransfer ReadBody(const ChunkReader& read, DWORD contentLength, DWORD chunkSize, const ChunkSink& sink) {
    BodyTransfer transfer;
    std::vector<char> buffer(chunkSize);
    uint64_t remaining = contentLength;
    for (;;) {
        // With contentLength 5000 and chunkSize 2048, the reads ask for 2048, 2048 and then 904.
        // With length 0, every read asks for chunkSize.
        const DWORD wanted =
            contentLength != 0 && remaining <= chunkSize ? static_cast<DWORD>(remaining) : chunkSize;
        DWORD got = 0;
        // A read error ends the transfer with complete false and total holding the bytes taken so
        // far.
        if (!read(buffer.data(), wanted, &got)) return transfer;
        if (got == 0) {
            // The end of the body: whole unless the length promised more.
            transfer.complete = contentLength == 0;
            return transfer;
        }
        // A reader that reports more than was asked for is held to wanted, so the sink never sees
        // bytes beyond those asked for.
        if (got > wanted) got = wanted;
        if (!sink(buffer.data(), got)) return transfer;
        transfer.total += got;
        if (contentLength != 0) {
            remaining -= got;
            // Once the promised length has arrived, no further read is made.
            if (remaining == 0) {
                transfer.complete = true;
                return transfer;
            }
        }
    }
}

void AppendUpToZero(std::string& reply, const char* data, DWORD size) {
    const void* zero = std::memchr(data, 0, size);
    reply.append(data, zero != nullptr ? static_cast<const char*>(zero) - data : size);
}

ChunkSink AppendChunksUpToZero(std::string& reply, DWORD chunkSize) {
    struct Position {
        uint64_t offset = 0;
        bool zeroSeen = false;  // in the current chunk
    };
    // The sink holds reply by reference, so reply must outlive every call of the sink.
    auto position = std::make_shared<Position>();
    return [&reply, chunkSize, position](const char* data, DWORD size) {
        DWORD done = 0;
        while (done < size) {
            // With chunkSize 2048 and offset 3000, inChunk is 952, so take is at most 1096 and
            // ends the stretch. zeroSeen is cleared only where a new stretch begins.
            const DWORD inChunk = static_cast<DWORD>(position->offset % chunkSize);
            if (inChunk == 0) position->zeroSeen = false;
            const DWORD take = std::min<DWORD>(size - done, chunkSize - inChunk);
            if (!position->zeroSeen) {
                const size_t before = reply.size();
                AppendUpToZero(reply, data + done, take);
                // A shorter append means a zero byte was found. The rest of that stretch is
                // skipped, but the offset still advances past it.
                position->zeroSeen = reply.size() - before < take;
            }
            done += take;
            position->offset += take;
        }
        return true;
    };
}
