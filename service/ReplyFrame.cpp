/*
 * Tests the frame of service replies: one reads the error number from a reply's bytes, and one
 * checks a reply text and reports a parse failure or a frame error to the service.
 */
#include "service/ReplyFrame.h"

#include "core/ErrorReport.h"
#include "core/ReplyFrameErrors.h"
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
    ReplyFrameError error;
    if (top.IsEmpty()) {
        report = L"Xml parse error, request: " + requestName;
    } else if (ReadReplyFrameError(top, error)) {
        report = L"Server error: " + std::to_wstring(error.id) + L" " + error.message;
    }
    // An empty report means the reply parsed and its frame carried no error.
    if (report.empty()) return 1;
    SendErrorReport(report);
    return 0;
}
