// The device's connection as the stand-ins' settings file makes it, and as
// the main window would have heard of it from the connection manager: the
// screens read what was heard and never ask.
#pragma once

#include "DeviceSettingsFile.h"

#include <string>

class HeardConnection {
public:
    // The settings lines ("connection = offline", ...).
    explicit HeardConnection(const std::wstring& lines);
    // The connection back, heard of.
    ~HeardConnection();
    HeardConnection(const HeardConnection&) = delete;
    HeardConnection& operator=(const HeardConnection&) = delete;

    void Rewrite(const std::wstring& lines);

private:
    DeviceSettingsFile device_;
};
