// Reading the service's replies: a reply that did not parse cleanly (a
// download cut short, say) is not acted on; elements that a reply lacks read
// as empty texts and 0.
#pragma once

#include "core/XmlNode.h"

#include <cstdint>
#include <string>

// The reply's top node, or the empty handle when it did not parse cleanly.
XmlNodeHandle ParseCleanReply(const std::wstring& reply);
// The same for the raw UTF-8 bytes of a reply.
XmlNodeHandle ParseCleanReplyBytes(const std::string& reply);

// The decimal number at the start of the element's first text; 0 when the
// element is missing or holds no text.
int32_t ElementNumber(const XmlNodeHandle& element);
// The element's first text; empty when the element is missing or holds none.
std::wstring ElementText(const XmlNodeHandle& element);
