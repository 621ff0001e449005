#include "core/ReplyReading.h"

#include "core/TextUtils.h"

#include <windows.h>

#include <cwchar>

XmlNodeHandle ParseCleanReply(const std::wstring& reply) {
    XmlParseResult parse;
    XmlNodeHandle top = XmlNodeHandle::ParseText(reply, &parse);
    if (parse.error != XmlErrorNone) return XmlNodeHandle();
    return top;
}

XmlNodeHandle ParseCleanReplyBytes(const std::string& reply) {
    return ParseCleanReply(AnsiToWide(reply, CP_UTF8));
}

int32_t ElementNumber(const XmlNodeHandle& element) {
    const wchar_t* text = element.Text(0);
    return text != nullptr ? static_cast<int32_t>(wcstol(text, nullptr, 10)) : 0;
}

std::wstring ElementText(const XmlNodeHandle& element) {
    return MakeWString(element.Text(0));
}
