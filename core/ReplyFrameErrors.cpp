#include "core/ReplyFrameErrors.h"

#include <cwchar>

bool ReplyFrameHasErrors(const XmlNodeHandle& reply) {
    if (reply.IsEmpty()) return true;
    const wchar_t* errors = reply.ChildByPath(L"Technik/Errors").Text(0);
    return errors != nullptr && wcscmp(errors, L"i:nil=\"true\"") != 0;
}
