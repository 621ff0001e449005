#include "core/AdvEventHash.h"

#include "core/DateTime.h"
#include "core/Digest.h"
#include "core/Options.h"
#include "core/TextUtils.h"

namespace {

const UINT kEventHashCodePage = 1251;

}  // namespace

std::wstring AdvEventHash(int32_t bannerId, int64_t utcTime) {
    // The plain conversion: the hash is of the text's own bytes, not of the
    // database's apostrophe escape.
    const std::string text =
        WideToBytes(IntToWString(bannerId) + GetOptions().StatSalt() + UtcDateText(utcTime), kEventHashCodePage);
    const std::string digest = Md5HexText(text.data(), text.size());
    return std::wstring(digest.begin(), digest.end());
}
