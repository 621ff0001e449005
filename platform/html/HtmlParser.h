// A forgiving HTML parser: it never fails. Missing end tags are implied,
// stray ones ignored; the doctype, comments, the head's content and scripts
// are dropped (scripts never run); <style> is collected wherever it stands,
// and so are the addresses of linked style sheets.
#pragma once

#include "platform/html/HtmlNode.h"
#include "platform/html/WorkBudget.h"

#include <string>

namespace html {

// The tree is built in the storage given, the nodes and text of an earlier
// tree that is no longer needed, so that its memory serves again. The
// budget, when given, is charged for each node; once it is spent the rest
// of the page is left out.
HtmlTree ParseHtml(const std::wstring& text, HtmlTree storage = HtmlTree(), WorkBudget* budget = nullptr);

}  // namespace html
