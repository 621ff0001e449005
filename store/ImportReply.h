// What every importer of the store does first with a reply of the service,
// and the readers of its small fields.
#pragma once

#include "core/XmlNode.h"

#include <cstdint>
#include <string>

// The reply's top node, ready to be merged; or the empty handle when the
// reply did not parse cleanly (a truncated download, say) or its frame
// carries an error, which is then reported to the service as
// "Ошибка в xml в ф-ии " + importerName.
XmlNodeHandle ParseImportReply(const std::wstring& reply, const wchar_t* importerName);

// The decimal number at the start of the text of the element at path below
// parent; fallback when the element is missing or holds no text.
int32_t ChildNumber(const XmlNodeHandle& parent, const wchar_t* path, int32_t fallback = 0);

// The text of the element at path below parent as UTF-8 for the statements
// (apostrophes as "&quote;"); empty when the element is missing or holds no
// text.
std::string ChildUtf8(const XmlNodeHandle& parent, const wchar_t* path);
