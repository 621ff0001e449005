/*
 * Checks that EstablishConnection returns whatever result the device settings file scripts for the
 * connection manager. A waiting connection is retried until it is up, so it ends in 0, and
 * IsConnected is true exactly when that result is 0.
 */
#include "DeviceSettingsFile.h"
#include "service/HttpClient.h"

#include <gtest/gtest.h>

namespace {

TEST(Connection, ResultOfTheConnectionManager) {
    const struct {
        const wchar_t* settings;
        int result;
    } cases[] = {
        {L"connection = connected", 0},
        {L"connection = offline", E_FAIL},
        {L"connection = notready", -1},
        {L"connection = failure\nconnection_result = 0x80070079", int(0x80070079)},
        // Waiting for the connection: tried again until it is up.
        {L"connection = waiting\nconnection_waits = 2", 0},
    };
    for (const auto& c : cases) {
        // The settings text is in force for this iteration only; the next case builds its own.
        DeviceSettingsFile settings(c.settings);
        EXPECT_EQ(EstablishConnection(), c.result) << c.settings;
        EXPECT_EQ(IsConnected(), c.result == 0) << c.settings;
    }
}

}  // namespace
