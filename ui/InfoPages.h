// The about and help dialogs' pages and links.
#pragma once

#include <cstdint>
#include <string>

// The about page: the file's text (code page 1251) with the device's ID
// block when the ID is known; without a file the built-in page.
std::wstring AboutPageHtml(bool haveFile, const std::string& fileBytes, const std::wstring& deviceIdHex);

// The help page of the language (the options' language number): its help
// file (code page 1251); without it the other language's stored help, so
// that the reader gets help at all; without either, the line given (that
// help needs a connection), never an empty page.
std::wstring HelpPageHtml(int32_t language, const std::wstring& needsConnection);

// A tapped link: "tel:" at its start calls the rest; anything else opens
// as a web or mail address (and nothing else opens).
void OpenInfoLink(const std::wstring& link);
