#include "core/DeviceIdentity.h"

#include "platform/cellcore/cellcore.h"
#include "platform/coredll/coredll.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// Tells this program apart from others on the device, which derives a
// per-application ID from it; it must never change.
const char kApplicationData[] = "NorvaleReader01";
const DWORD kApplicationDataSize = sizeof(kApplicationData) - 1;  // 15 bytes, no terminator

const DWORD kDeviceIdRecordSize = 256;
// A general-information record larger than this is not believed.
const DWORD kMaxGeneralInfoSize = 64 * 1024;

// Two lower-case digits per byte, high nibble first: the byte 0xA5 gives "a5", so count bytes give
// 2*count characters.
std::wstring HexBytes(const uint8_t* bytes, size_t count) {
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

bool PresetDeviceId(std::wstring& id) {
    std::vector<uint8_t> record(kDeviceIdRecordSize, 0);
    record[0] = 255;
    DWORD returned = 0;
    if (!KernelIoControl(IOCTL_HAL_GET_DEVICEID, nullptr, 0, record.data(), kDeviceIdRecordSize,
                         &returned)) {
        return false;
    }
    DEVICE_ID head;
    std::memcpy(&head, record.data(), sizeof(head));
    // The platform's offsets must point into the record it filled.
    const uint64_t end = uint64_t(head.dwPresetIDOffset) + head.dwPresetIDBytes;
    // The sum is taken in 64 bits so a huge offset cannot wrap past the check, and the ID must be
    // non-empty and begin after the header. Offset 20 with 16 bytes ends at 36 and passes; offset
    // 250 with 16 bytes ends at 266 and fails.
    if (head.dwPresetIDBytes == 0 || head.dwPresetIDOffset < sizeof(DEVICE_ID) ||
        end > kDeviceIdRecordSize) {
        return false;
    }
    id = HexBytes(record.data() + head.dwPresetIDOffset, head.dwPresetIDBytes);
    return true;
}

// The zero-terminated serial number inside a filled record of size bytes.
bool SerialNumber(const std::vector<uint8_t>& record, std::wstring& serial) {
    LINEGENERALINFO head;
    std::memcpy(&head, record.data(), sizeof(head));
    // The text must lie inside both what the call says it used and what was allocated, whichever
    // is smaller.
    const uint64_t limit = std::min<uint64_t>(head.dwUsedSize, record.size());
    const uint64_t end = uint64_t(head.dwSerialNumberOffset) + head.dwSerialNumberSize;
    if (head.dwSerialNumberSize < sizeof(wchar_t) || head.dwSerialNumberOffset < sizeof(head) ||
        end > limit) {
        return false;
    }
    // Only whole wide characters are copied, so an odd byte count drops its last byte. The text is
    // then cut at its first zero, and a serial made only of zeros is refused.
    std::wstring text(head.dwSerialNumberSize / sizeof(wchar_t), L'\0');
    std::memcpy(&text[0], record.data() + head.dwSerialNumberOffset, text.size() * sizeof(wchar_t));
    text.resize(wcsnlen(text.c_str(), text.size()));
    if (text.empty()) return false;
    serial = text;
    return true;
}

bool ReadSerialNumber(HLINE line, std::wstring& serial) {
    LINEGENERALINFO probe{};
    probe.dwTotalSize = sizeof(probe);
    // The first call, with only the fixed header as room, just learns dwNeededSize. A size below
    // the header or above kMaxGeneralInfoSize is refused.
    if (lineGetGeneralInfo(line, &probe) != 0) return false;
    if (probe.dwNeededSize < sizeof(LINEGENERALINFO) || probe.dwNeededSize > kMaxGeneralInfoSize) {
        return false;
    }
    std::vector<uint8_t> record(probe.dwNeededSize, 0);
    const DWORD total = probe.dwNeededSize;
    // dwTotalSize, the record's first field, tells the second call how much room the buffer gives.
    std::memcpy(record.data(), &total, sizeof(total));
    if (lineGetGeneralInfo(line, reinterpret_cast<LINEGENERALINFO*>(record.data())) != 0) return false;
    return SerialNumber(record, serial);
}

}  // namespace

bool GetDeviceId(std::wstring& id) {
    uint8_t output[GETDEVICEUNIQUEID_V1_OUTPUT] = {};
    DWORD size = sizeof(output);
    if (GetDeviceUniqueID(reinterpret_cast<const BYTE*>(kApplicationData), kApplicationDataSize,
                          GETDEVICEUNIQUEID_V1, output, &size) == S_OK &&
        size > 0 && size <= sizeof(output)) {
        id = HexBytes(output, size);
        return true;
    }
    return PresetDeviceId(id);
}

bool GetImei(std::wstring& imei) {
    imei.clear();
    HLINEAPP lineApp = 0;
    DWORD deviceCount = 0;
    DWORD apiVersion = TAPI_API_VERSION_2_0;
    LINEINITIALIZEEXPARAMS params{};
    params.dwTotalSize = sizeof(params);
    params.dwOptions = LINEINITIALIZEEXOPTION_USEEVENT;
    // A failure here or in lineOpen returns false with imei already cleared.
    if (lineInitializeEx(&lineApp, nullptr, nullptr, L"Quillmarch", &deviceCount, &apiVersion,
                         &params) != 0) {
        return false;
    }
    HLINE line = 0;
    if (lineOpen(lineApp, 0, &line, TAPI_API_VERSION_2_0, 0, 0, LINECALLPRIVILEGE_OWNER,
                 LINEMEDIAMODE_DATAMODEM, nullptr) != 0) {
        lineShutdown(lineApp);
        return false;
    }
    std::wstring serial;
    const bool read = ReadSerialNumber(line, serial);
    lineClose(line);
    lineShutdown(lineApp);
    if (read) imei = serial;
    return read;
}
