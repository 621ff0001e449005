// The device's identity as the service's request headers and statistics
// carry it: the device's unique ID and the radio's serial number (IMEI).
#pragma once

#include <string>

// The device's ID for this program in lower-case hexadecimal, two digits a
// byte: from the platform's per-application unique ID (20 bytes), or, when
// that call fails, the preset part of the HAL device ID. False when both
// fail; the ID is then left as it was.
bool GetDeviceId(std::wstring& id);

// The IMEI, read through the telephony general-information call. False,
// with an empty IMEI, when it cannot be read.
bool GetImei(std::wstring& imei);
