/*
 * Checks the global application events. A null handle reads as unset. After CreateAppEvents every
 * slot holds an unsignalled handle, and a set event still reads as set when tested twice. Setting
 * one event leaves the others unset, and CloseAppEvents returns every slot to null.
 */
#include "service/AppEvents.h"

#include <gtest/gtest.h>

namespace {

TEST(AppEvents, NullHandleIsNeverSet) {
    EXPECT_FALSE(IsEventSet(nullptr));
}

TEST(AppEvents, CreatedResetManualAndClosed) {
    CreateAppEvents();
    for (int slot = 0; slot < AppEventCount; ++slot) {
        ASSERT_NE(g_AppEvents[slot], nullptr) << slot;
        EXPECT_FALSE(IsEventSet(g_AppEvents[slot])) << slot;
    }
    // Manual reset: testing does not consume the signal.
    SetEvent(g_AppEvents[StopThreadsEvent]);
    EXPECT_TRUE(IsEventSet(g_AppEvents[StopThreadsEvent]));
    EXPECT_TRUE(IsEventSet(g_AppEvents[StopThreadsEvent]));
    EXPECT_FALSE(IsEventSet(g_AppEvents[AddNewDocEvent]));
    // The four are distinct events.
    SetEvent(g_AppEvents[AddNewImageEvent]);
    EXPECT_FALSE(IsEventSet(g_AppEvents[StopUpdateAllEvent]));
    EXPECT_FALSE(IsEventSet(g_AppEvents[AddNewDocEvent]));

    CloseAppEvents();
    for (int slot = 0; slot < AppEventCount; ++slot) EXPECT_EQ(g_AppEvents[slot], nullptr) << slot;
}

}  // namespace
