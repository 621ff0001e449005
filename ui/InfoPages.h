// The about and help dialogs' pages and links.
#pragma once

#include <string>

// The about page: the file's text (code page 1251) with the device's ID
// block when the ID is known; without a file the built-in page.
std::wstring AboutPageHtml(bool haveFile, const std::string& fileBytes, const std::wstring& deviceIdHex);

// A tapped link: "tel:" at its start calls the rest; anything else opens
// as a web or mail address (and nothing else opens).
void OpenInfoLink(const std::wstring& link);
