// The one test of a service reply's frame, shared by the store's importers
// and the service client. The frame reports an error in either of its two
// forms: a text of Technik/Errors of its own (other than the service's
// "no error" mark i:nil="true"), or an entry Technik/Errors/Error whose ID is
// above 0. A reply that reports an error has its data left unstored.
#pragma once

#include "core/XmlNode.h"

#include <cstdint>
#include <string>

// The error that a frame reports: the entry's ID and Message, or for a text
// of Errors the ID 0 and that text.
struct ReplyFrameError {
    int32_t id = 0;
    std::wstring message;
};

// reply: the parsed top node. False, with error untouched, when the frame
// reports no error (an Error entry without an ID, or with one of 0 or below,
// is none).
bool ReadReplyFrameError(const XmlNodeHandle& reply, ReplyFrameError& error);

// The frame reports an error, or the reply did not parse (the empty handle).
bool ReplyFrameHasErrors(const XmlNodeHandle& reply);
