// The importers' test of a service reply's frame, shared by the store's
// importers and the service client: a reply whose Technik/Errors element
// holds a text (other than the service's "no error" mark i:nil="true")
// reports an error, and its data are not stored.
#pragma once

#include "core/XmlNode.h"

// reply: the parsed top node; the empty handle (a reply that did not parse)
// counts as an error.
bool ReplyFrameHasErrors(const XmlNodeHandle& reply);
