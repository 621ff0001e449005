/*
 * Parses service replies into XML handles and rejects those that are not one clean top element or
 * not the answer to their request. It also reads numbers, texts and ids from elements.
 * ReplyListFaults counts the list records left out, so one report per reply can name them.
 */
#include "core/ReplyReading.h"

#include "core/ErrorReport.h"
#include "core/TextUtils.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>

const wchar_t* ReplyTextAfterMark(const std::wstring& reply) {
    return reply.c_str() + (!reply.empty() && reply[0] == L'\xFEFF' ? 1 : 0);
}

XmlNodeHandle ParseCleanReply(const std::wstring& reply) {
    XmlParseResult parse;
    XmlNodeHandle top = XmlNodeHandle::ParseText(ReplyTextAfterMark(reply), &parse);
    if (parse.error != XmlErrorNone) return XmlNodeHandle();
    // Two top elements, or text beside the one: the parse gives the nameless
    // root, which is no reply.
    if (top.Name() == nullptr || *top.Name() == L'\0') return XmlNodeHandle();
    return top;
}

XmlNodeHandle ParseCleanReplyBytes(const std::string& reply) {
    return ParseCleanReply(AnsiToWide(reply, CP_UTF8));
}

int32_t ElementNumber(const XmlNodeHandle& element) {
    const wchar_t* text = element.Text(0);
    // wcstol reads the leading digits and stops at the first other character, so "12abc" gives 12
    // and "abc" gives 0.
    return text != nullptr ? static_cast<int32_t>(wcstol(text, nullptr, 10)) : 0;
}

std::wstring ElementText(const XmlNodeHandle& element) {
    return MakeWString(element.Text(0));
}

std::optional<int32_t> ParseId(const wchar_t* text) {
    if (text == nullptr) return std::nullopt;
    while (iswspace(*text)) ++text;
    int64_t value = 0;
    const wchar_t* digit = text;
    for (; *digit >= L'0' && *digit <= L'9'; ++digit) {
        // Checking after each digit keeps value within int64: before the check it is at most
        // 2147483647 x 10 + 9.
        value = value * 10 + (*digit - L'0');
        if (value > INT32_MAX) return std::nullopt;
    }
    if (digit == text) return std::nullopt;
    while (iswspace(*digit)) ++digit;
    if (*digit != L'\0' || value == 0) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<int32_t> ElementId(const XmlNodeHandle& element) { return ParseId(element.Text(0)); }

bool ReplyListFaults::Admit(const std::optional<int32_t>& id, size_t taken) {
    // A record without an id counts only as a bad id, never also as cut, even past the bound.
    if (!id) {
        ++badIds;
        return false;
    }
    return AdmitPosition(taken);
}

bool ReplyListFaults::AdmitPosition(size_t taken) {
    if (taken < kMaxReplyListItems) return true;
    ++cut;
    return false;
}

void ReplyListFaults::Report(const wchar_t* where) const {
    if (!Any()) return;
    std::wstring text = std::wstring(L"Ошибка в xml в ф-ии ") + where + L":";
    if (badIds > 0) text += L" записей с неверным ID: " + std::to_wstring(badIds);
    if (badIds > 0 && cut > 0) text += L",";
    // With 2 bad ids and 3 cut records the text ends ": записей с неверным ID: 2, записей сверх
    // 10000: 3".
    if (cut > 0) text += L" записей сверх " + std::to_wstring(kMaxReplyListItems) + L": " + std::to_wstring(cut);
    SendErrorReport(text);
}

bool IsReplyOfRequest(const XmlNodeHandle& top, const wchar_t* request, const wchar_t* where) {
    // Element names compare without regard to case, as every path does.
    if (_wcsicmp(MakeWString(top.Name()).c_str(), (std::wstring(request) + L"Result").c_str()) == 0) return true;
    ReportReplyOfOtherKind(where);
    return false;
}

XmlNodeHandle ParseReplyOfRequest(const std::string& reply, const wchar_t* request, const wchar_t* where) {
    XmlNodeHandle top = ParseCleanReplyBytes(reply);
    if (top.IsEmpty() || !IsReplyOfRequest(top, request, where)) return XmlNodeHandle();
    return top;
}

void ReportReplyOfOtherKind(const wchar_t* where) {
    SendErrorReport(std::wstring(L"Ошибка в xml в ф-ии ") + where + L": ответ другого запроса");
}
