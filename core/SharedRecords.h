// The global record lists (and the current article) that workers rebuild
// while the UI thread shows them.
//
// Each carries its own lock, declared before the records so that it outlives
// them. A rebuilder reads the new records into a local vector without the
// lock and swaps them in with Replace; the screens look at the records inside
// Read, and change them inside Edit.
//
// A list also holds the statistics page of its records, as the reader that
// read them gave it, under the same lock: the screen that shows the list
// takes both at once, so a list read meanwhile for another screen cannot
// lend it a page not its own.
//
// A list owns the bitmaps of its records. They are attached (Edit), drawn
// (Read) and deleted (Replace, Clear, the destructor) only while the list's
// lock is held, on whatever thread holds it: workers hand their pictures
// over with Replace, the UI thread paints inside Read. So a bitmap handle
// must not be kept after the callback returns, and a callback returns values,
// never references into the list. No callback may send a window message or
// wait for the network.
#pragma once

#include "core/ListRecords.h"
#include "core/Lock.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

template <typename Record>
class SharedRecordList {
public:
    SharedRecordList() = default;
    SharedRecordList(const SharedRecordList&) = delete;
    SharedRecordList& operator=(const SharedRecordList&) = delete;
    ~SharedRecordList() { DeleteBitmaps(records); }

    // The list takes the records and their bitmaps; the bitmaps of the
    // records it held before are deleted. With a page the records take it
    // along; without one (a reader that leaves the page unchanged) the list
    // keeps the page it had.
    void Replace(std::vector<Record>&& fresh, std::optional<int32_t> page = std::nullopt) {
        CLockHolder hold(lock);
        records.swap(fresh);
        if (page) statPage = *page;
        DeleteBitmaps(fresh);
        fresh.clear();
    }

    // Deletes every bitmap and empties the list; the page stays.
    void Clear() { Replace(std::vector<Record>()); }

    // fn(const std::vector<Record>&) under the lock.
    template <typename Fn>
    auto Read(Fn&& fn) const {
        CLockHolder hold(lock);
        return fn(static_cast<const std::vector<Record>&>(records));
    }

    // fn(const std::vector<Record>&, int32_t page) under the lock: the
    // records and the page they came with.
    template <typename Fn>
    auto ReadWithPage(Fn&& fn) const {
        CLockHolder hold(lock);
        return fn(static_cast<const std::vector<Record>&>(records), statPage);
    }

    // fn(std::vector<Record>&) under the lock. A bitmap that fn removes from
    // a record, or a record that it erases, is fn's to delete.
    template <typename Fn>
    auto Edit(Fn&& fn) {
        CLockHolder hold(lock);
        return fn(records);
    }

    // The page of the records held.
    int32_t Page() const {
        CLockHolder hold(lock);
        return statPage;
    }

    size_t Size() const {
        CLockHolder hold(lock);
        return records.size();
    }

private:
    static void DeleteBitmaps(std::vector<Record>& list) {
        for (Record& record : list) DeleteRecordBitmap(record);
    }

    mutable CLock lock;
    std::vector<Record> records;
    // 0 until a reader gives one, as the page shown starts at 0.
    int32_t statPage = 0;
};

// One record replaced whole and read as a copy.
template <typename Value>
class SharedRecord {
public:
    SharedRecord() = default;
    SharedRecord(const SharedRecord&) = delete;
    SharedRecord& operator=(const SharedRecord&) = delete;

    void Set(Value value) {
        CLockHolder hold(lock);
        current = std::move(value);
    }

    Value Get() const {
        CLockHolder hold(lock);
        return current;
    }

private:
    mutable CLock lock;
    Value current{};
};
