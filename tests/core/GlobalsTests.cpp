/*
 * Checks that the shared globals start empty and that each global lock is a working critical
 * section: while the test holds it, another thread's TryEnterCriticalSection fails.
 */
#include "core/Globals.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Globals, StartEmptyWithUsableLocks) {
    EXPECT_TRUE(g_DocQueue.empty());
    EXPECT_TRUE(g_ImageRequests.empty());
    EXPECT_TRUE(g_LinkedThemeTitle.empty());
    EXPECT_TRUE(g_RequestHeaders.empty());
    EXPECT_TRUE(g_SearchText.empty());
    EXPECT_TRUE(g_SearchPath.empty());
    EXPECT_TRUE(g_LogFile.path.empty());
    EXPECT_TRUE(g_XmlEmptyNode.IsEmpty());
    EXPECT_EQ(g_XmlEmptyNode.ChildCount(), 0);

    for (CLock* lock : {&g_ImageRequestsLock, &g_DocQueueLock, &g_MainDbLock, &g_StatDbLock,
                        &g_LogFile.lock}) {
        lock->Enter();
        // Held here, so another thread cannot take it.
        BOOL takenElsewhere = TRUE;
        // The try runs on another thread because a critical section lets its owning thread enter
        // again, so a try here would succeed.
        std::thread([&] {
            takenElsewhere = TryEnterCriticalSection(&lock->section);
            // Releases a lock taken by mistake so the failure does not leave it held.
            if (takenElsewhere) LeaveCriticalSection(&lock->section);
        }).join();
        lock->Leave();
        EXPECT_FALSE(takenElsewhere);
    }
}

}  // namespace
