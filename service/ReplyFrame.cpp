#include "service/ReplyFrame.h"

#include "core/ErrorReport.h"
#include "core/ReplyReading.h"

const char kEmptyErrorsElement[] = "<Errors/>";

int32_t GetServerErrorId(const std::string& reply) {
    const XmlNodeHandle top = ParseCleanReplyBytes(reply);
    if (top.IsEmpty()) return -1;
    return ElementNumber(top.ChildByPath(L"Technik/Errors/Error/ID"));
}

int CheckServerErrors(const std::wstring& reply, const std::wstring& requestName) {
    const XmlNodeHandle top = ParseCleanReply(reply);
    std::wstring report;
    if (top.IsEmpty()) {
        report = L"Xml parse error, request: " + requestName;
    } else {
        const XmlNodeHandle error = top.ChildByPath(L"Technik/Errors/Error");
        const int32_t id = ElementNumber(error.ChildByName(L"ID"));
        if (id > 0) {
            report = L"Server error: " + std::to_wstring(id) + L" " +
                     ElementText(error.ChildByName(L"Message"));
        }
    }
    if (report.empty()) return 1;
    SendErrorReport(report);
    return 0;
}
