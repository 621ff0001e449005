// The hash of a statistics event, which the statistics service checks: the
// recording gives it to a new event, and the clearing after an upload to a
// remainder that starts anew.
#pragma once

#include <cstdint>
#include <string>

// The MD5 of the code-page-1251 text of the banner id, the statistics salt
// and the UTC time without leading zeros; 32 lower-case hexadecimal digits.
std::wstring AdvEventHash(int32_t bannerId, int64_t utcTime);
