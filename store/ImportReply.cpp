#include "store/ImportReply.h"

#include "core/ErrorReport.h"
#include "core/ReplyFrameErrors.h"
#include "core/TextUtils.h"

XmlNodeHandle ParseImportReply(const std::wstring& reply, const wchar_t* importerName) {
    XmlParseResult parse;
    XmlNodeHandle top = XmlNodeHandle::ParseText(reply, &parse);
    // A tree that came with a parse error is cut short: merging it would
    // drop every member missing from the cut-off list.
    if (parse.error != XmlErrorNone || ReplyFrameHasErrors(top)) {
        SendErrorReport(std::wstring(L"Ошибка в xml в ф-ии ") + importerName);
        return XmlNodeHandle();
    }
    return top;
}

int32_t ChildNumber(const XmlNodeHandle& parent, const wchar_t* path, int32_t fallback) {
    const wchar_t* text = parent.ChildByPath(path).Text(0);
    return text != nullptr ? static_cast<int32_t>(_wtol(text)) : fallback;
}

std::string ChildUtf8(const XmlNodeHandle& parent, const wchar_t* path) {
    return WideToAnsi(parent.ChildByPath(path).Text(0), CP_UTF8);
}
