/*
 * Reads the error that a service reply's frame reports, looking first for an Error entry with a
 * positive ID and then for a text of Errors itself.
 */
#include "core/ReplyFrameErrors.h"

#include "core/ReplyReading.h"

#include <cwchar>

bool ReadReplyFrameError(const XmlNodeHandle& reply, ReplyFrameError& error) {
    const XmlNodeHandle errors = reply.ChildByPath(L"Technik/Errors");
    // Entries first: a service that lists them may also leave a text beside.
    int32_t index = 0;
    for (XmlNodeHandle entry = errors.ChildByName(L"Error", &index); !entry.IsEmpty();
         entry = errors.ChildByName(L"Error", &index)) {
        const int32_t id = ElementNumber(entry.ChildByName(L"ID"));
        // Entries with an ID of 0 or below, or with none, are passed over and the search goes on.
        if (id > 0) {
            error.id = id;
            error.message = ElementText(entry.ChildByName(L"Message"));
            return true;
        }
    }
    const wchar_t* text = errors.Text(0);
    // A missing text, or the service's no-error mark, means the frame reports nothing.
    if (text == nullptr || wcscmp(text, L"i:nil=\"true\"") == 0) return false;
    error.id = 0;
    error.message = text;
    return true;
}

bool ReplyFrameHasErrors(const XmlNodeHandle& reply) {
    if (reply.IsEmpty()) return true;
    ReplyFrameError error;
    return ReadReplyFrameError(reply, error);
}
