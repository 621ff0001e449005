// The version check belongs to the application object, which registers it
// here when it is created; the service client runs it through this hook
// (the forced kind after the service's error 1). Without a registered check
// nothing runs and the answer is 0.
#pragma once

#include <cstdint>
#include <functional>

// forced: renew the request headers only (no boxes, no installation, no
// downloads). The result is the effective command signal.
using VersionCheckFunction = std::function<int32_t(bool forced)>;

// Installs the check (an empty function removes it) and returns the one it replaces.
VersionCheckFunction SetVersionCheckFunction(VersionCheckFunction check);

int32_t RunVersionCheck(bool forced);
