#include "store/ImportReply.h"

#include "core/ErrorReport.h"
#include "core/ReplyFrameErrors.h"
#include "core/ReplyReading.h"
#include "core/TextUtils.h"

XmlNodeHandle ParseImportReply(const std::wstring& reply, const wchar_t* importerName, const wchar_t* request) {
    // A tree that came with a parse error is cut short: merging it would
    // drop every member missing from the cut-off list.
    XmlNodeHandle top = ParseCleanReply(reply);
    // Another list's documents would replace this list's members.
    if (!top.IsEmpty() && !IsReplyOfRequest(top, request, importerName)) return XmlNodeHandle();
    if (ReplyFrameHasErrors(top)) {
        SendErrorReport(std::wstring(L"Ошибка в xml в ф-ии ") + importerName);
        return XmlNodeHandle();
    }
    return top;
}

XmlNodeHandle ImportReplyList(const XmlNodeHandle& top, const wchar_t* listPath, const wchar_t* importerName) {
    if (top.IsEmpty()) return XmlNodeHandle();
    XmlNodeHandle list = top.ChildByPath(listPath);
    if (list.IsEmpty()) SendErrorReport(std::wstring(L"Ошибка в xml в ф-ии ") + importerName + L": нет " + listPath);
    return list;
}

std::optional<int32_t> ChildId(const XmlNodeHandle& parent, const wchar_t* path) {
    return ElementId(parent.ChildByPath(path));
}

int32_t ChildNumber(const XmlNodeHandle& parent, const wchar_t* path, int32_t fallback) {
    const XmlNodeHandle element = parent.ChildByPath(path);
    return element.Text(0) != nullptr ? ElementNumber(element) : fallback;
}

std::string ChildUtf8(const XmlNodeHandle& parent, const wchar_t* path) {
    return WideToAnsi(parent.ChildByPath(path).Text(0), CP_UTF8);
}
