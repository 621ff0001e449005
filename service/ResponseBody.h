// The reading rule of reply bodies, apart from WinInet so that it can be
// checked with any source of chunks: reads of a fixed size, the last one
// cut to what the Content-Length leaves, and an account of whether the body
// arrived whole.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

// The stretches of a body that a memory reply cuts at their first zero byte.
constexpr DWORD kGetChunkSize = 2048;
constexpr DWORD kPostChunkSize = 1024;
// The longest body that a GET reads, into memory or into a file: a memory
// reply is parsed whole, at about ten times its size, on a handheld with a
// few tens of MB, and a file (a picture, a banner scheme) goes to the storage
// that the databases write to, which a broken service must not fill.
constexpr uint64_t kMaxReplyBytes = 4 * 1024 * 1024;
// A GET's body is read in blocks of this size: every read is a call into
// WinInet (and a copy under its lock), and replies run to megabytes.
constexpr DWORD kGetReadSize = 64 * 1024;

// Reads up to wanted bytes into buffer; false on a read error. *got 0 means
// the end of the body.
using ChunkReader = std::function<bool(char* buffer, DWORD wanted, DWORD* got)>;
// Takes one chunk; false stops the transfer as failed (a write error).
using ChunkSink = std::function<bool(const char* data, DWORD size)>;

struct BodyTransfer {
    uint64_t total = 0;     // bytes read
    bool complete = false;  // the end was reached without an error
};

// contentLength 0 means unknown: read until a read gives nothing. With a
// length, each read asks for chunkSize bytes or the remaining count when
// fewer remain, and the body is complete when that many bytes arrived.
BodyTransfer ReadBody(const ChunkReader& read, DWORD contentLength, DWORD chunkSize, const ChunkSink& sink);

// A memory reply takes each chunk only up to its first zero byte.
void AppendUpToZero(std::string& reply, const char* data, DWORD size);

// A memory reply read in blocks of any size: each stretch of chunkSize
// bytes, counted from the start of the body, goes into reply only up to its
// first zero byte, as reads of chunkSize bytes would have it.
ChunkSink AppendChunksUpToZero(std::string& reply, DWORD chunkSize);
