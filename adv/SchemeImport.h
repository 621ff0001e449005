// The import of one banner scheme (a property list of banner dicts) into the
// advertising database.
#pragma once

#include <cstdint>
#include <string>

// Stores every banner of the scheme's array in one transaction, after the
// kind's banners have been cleared in it when replacesKind; 1 when the whole
// array was walked, 0 when the text did not parse or holds a zero byte, or a
// failure stopped the walk (each reported as "Ошибки в схеме с рекламой.",
// nothing changed: the old scheme stays whole), or when it holds no banner
// array (nothing changed). A banner whose id is no id the program can hold,
// and those past the bound of a list, are left out with one report.
int32_t ImportBannerScheme(const std::wstring& text, int32_t kind, bool replacesKind = true);
