// The handles the kit gives out. Instances and elements are looked up in
// process-wide tables before use, so a null, destroyed or stale handle
// fails instead of reaching freed memory. An element handle stays valid
// until its instance loads another document or is destroyed; element
// handles are numbers never given out twice.
#pragma once

#include "platform/html/HtmlNode.h"
#include "platform/htmlayout/htmlayout.h"

namespace htmlite {

class LiteInstance;

HTMLITE RegisterInstance(LiteInstance* instance);
// Removes it from the table; the caller deletes it.
void UnregisterInstance(LiteInstance* instance);
LiteInstance* FindInstance(HTMLITE handle);

// The handle of an element of the instance's current document; the same
// element gives the same handle.
HELEMENT ElementHandle(LiteInstance* instance, const html::HtmlNode* element);
// False for a handle that names no live element.
bool FindElement(HELEMENT handle, LiteInstance** instance, const html::HtmlNode** element);
// Every element handle of the instance becomes stale.
void ForgetElements(LiteInstance* instance);

}  // namespace htmlite
