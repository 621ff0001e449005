// Texts of database columns as the readers show them: the text columns hold
// UTF-8 whose apostrophes travel as "&quote;".
#pragma once

#include <string>

std::wstring Utf8Text(const std::string& text);
// The same, with the article-text entity clean-up applied.
std::wstring DecodedText(const std::string& text);
