#include "service/ReplyFrame.h"

#include "core/ErrorReport.h"
#include "core/TextUtils.h"
#include "core/XmlNode.h"

#include <cwchar>

const char kEmptyErrorsElement[] = "<Errors/>";

namespace {

// The decimal number at the start of the text, as the platform reads it.
int32_t NumberOf(const wchar_t* text) {
    return static_cast<int32_t>(wcstol(text, nullptr, 10));
}

}  // namespace

int32_t GetServerErrorId(const std::string& reply) {
    XmlParseResult parse;
    const XmlNodeHandle top = XmlNodeHandle::ParseText(AnsiToWide(reply, CP_UTF8), &parse);
    if (parse.error != XmlErrorNone || top.IsEmpty()) return -1;
    const XmlNodeHandle id = top.ChildByPath(L"Technik/Errors/Error/ID");
    const wchar_t* text = id.Text(0);
    return text != nullptr ? NumberOf(text) : 0;
}

int CheckServerErrors(const std::wstring& reply, const std::wstring& requestName) {
    XmlParseResult parse;
    const XmlNodeHandle top = XmlNodeHandle::ParseText(reply, &parse);
    std::wstring report;
    if (parse.error != XmlErrorNone || top.IsEmpty()) {
        report = L"Xml parse error, request: " + requestName;
    } else {
        const XmlNodeHandle error = top.ChildByPath(L"Technik/Errors/Error");
        const wchar_t* idText = error.ChildByName(L"ID").Text(0);
        const int32_t id = idText != nullptr ? NumberOf(idText) : 0;
        if (id > 0) {
            report = L"Server error: " + std::to_wstring(id) + L" " +
                     MakeWString(error.ChildByName(L"Message").Text(0));
        }
    }
    if (report.empty()) return 1;
    SendErrorReport(report);
    return 0;
}
