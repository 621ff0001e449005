// What every importer of the store does first with a reply of the service,
// and the readers of its small fields.
#pragma once

#include "core/XmlNode.h"

#include <cstdint>
#include <optional>
#include <string>

// The reply's top node, ready to be merged; or the empty handle when the
// reply did not parse cleanly (a truncated download, say), is named after
// another request than its own (IsReplyOfRequest, reported) or its frame
// carries an error, which is then reported to the service as
// "Ошибка в xml в ф-ии " + importerName.
XmlNodeHandle ParseImportReply(const std::wstring& reply, const wchar_t* importerName, const wchar_t* request);

// The reply's list at listPath below its top (top being what
// ParseImportReply gave); when the reply has none (an empty Body, a list
// element of another name) it is refused, reported as
// "Ошибка в xml в ф-ии " + importerName + ": нет " + listPath, and the empty
// handle comes back. An empty top is refused without a report (ParseImportReply
// has told its fault).
XmlNodeHandle ImportReplyList(const XmlNodeHandle& top, const wchar_t* listPath, const wchar_t* importerName);

// The id of the element at path below parent (ParseId); none when it is
// missing or is no id.
std::optional<int32_t> ChildId(const XmlNodeHandle& parent, const wchar_t* path);

// The decimal number at the start of the text of the element at path below
// parent; fallback when the element is missing or holds no text.
int32_t ChildNumber(const XmlNodeHandle& parent, const wchar_t* path, int32_t fallback = 0);

// The text of the element at path below parent as UTF-8 for the statements
// (apostrophes as "&quote;"); empty when the element is missing or holds no
// text.
std::string ChildUtf8(const XmlNodeHandle& parent, const wchar_t* path);
