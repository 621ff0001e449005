// A forgiving HTML parser: it never fails. Missing end tags are implied,
// stray ones ignored; the doctype, comments, the head's content and scripts
// are dropped (scripts never run); <style> is collected wherever it stands,
// and so are the addresses of linked style sheets.
#pragma once

#include "platform/html/HtmlNode.h"

#include <string>

namespace html {

HtmlTree ParseHtml(const std::wstring& text);

}  // namespace html
