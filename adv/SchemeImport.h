// The import of one banner scheme (a property list of banner dicts) into the
// advertising database, after its scheme kind has been cleared.
#pragma once

#include <cstdint>
#include <string>

// Stores every banner of the scheme's array; 1 when the whole array was
// walked, 0 when the text did not parse or a failure stopped the walk (both
// reported as "Ошибки в схеме с рекламой.") or when it holds no banner
// array. What was stored before a failure stays.
int32_t ImportBannerScheme(const std::wstring& text, int32_t kind);
