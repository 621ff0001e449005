// Reading the service's replies: a reply that did not parse cleanly (a
// download cut short, say) is not acted on; elements that a reply lacks read
// as empty texts and 0.
#pragma once

#include "core/XmlNode.h"

#include <cstdint>
#include <optional>
#include <string>

// The reply's text after its byte-order mark, when it starts with one: the
// mark says only how the text was encoded, and parsed it would stand beside
// the top element as a text of its own.
const wchar_t* ReplyTextAfterMark(const std::wstring& reply);

// The reply's top node, or the empty handle when it did not parse cleanly
// or has no one top element (two of them, or text beside it). A leading
// byte-order mark is skipped.
XmlNodeHandle ParseCleanReply(const std::wstring& reply);
// The same for the raw UTF-8 bytes of a reply.
XmlNodeHandle ParseCleanReplyBytes(const std::string& reply);

// The decimal number at the start of the element's first text; 0 when the
// element is missing or holds no text.
int32_t ElementNumber(const XmlNodeHandle& element);
// The element's first text; empty when the element is missing or holds none.
std::wstring ElementText(const XmlNodeHandle& element);

// An id of the service's records: a decimal number from 1 to 2^31 - 1,
// nothing else but blanks around it. None for anything else (0, a sign, a
// number past what an int32 holds, a name such as "con"): the record is
// left out rather than stored under an id it does not have.
std::optional<int32_t> ParseId(const wchar_t* text);
// The same for the element's first text; none when the element is missing.
std::optional<int32_t> ElementId(const XmlNodeHandle& element);

// The most records that one list of a reply brings (documents, catalogue
// items, photos, banners, search results); a handheld has a few tens of MB
// for all of them.
constexpr size_t kMaxReplyListItems = 10000;

// The records of one reply's list that are left out: those without an id the
// program can hold, and those past kMaxReplyListItems. One error report per
// reply tells both.
class ReplyListFaults {
public:
    // True when the record is taken: it has an id and fewer than the bound
    // were taken before it.
    bool Admit(const std::optional<int32_t>& id, size_t taken);
    // Counts a record past the bound that has no id to check.
    bool AdmitPosition(size_t taken);
    // "Ошибка в xml в ф-ии " + where + ": записей с неверным ID: n, записей
    // сверх 10000: m"; nothing when nothing was left out.
    void Report(const wchar_t* where) const;
    bool Any() const { return badIds + cut > 0; }

private:
    int32_t badIds = 0;
    int32_t cut = 0;
};

// The service names a reply's top element after its request
// ("GetRubricsResult"). False when the top element has any other name (the
// reply of another request, or no reply of the service), which is then
// reported as "Ошибка в xml в ф-ии " + where + ": ответ другого запроса".
bool IsReplyOfRequest(const XmlNodeHandle& top, const wchar_t* request, const wchar_t* where);
// The clean reply (ParseCleanReplyBytes) when it is its request's reply
// (IsReplyOfRequest, reported otherwise); else the empty handle.
XmlNodeHandle ParseReplyOfRequest(const std::string& reply, const wchar_t* request, const wchar_t* where);
// The report of a reply that lacks every element of its kind.
void ReportReplyOfOtherKind(const wchar_t* where);
