// The about and help dialogs' pages and their links.
#include "ui/InfoPages.h"

#include "core/ShellActions.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"
#include "service/HelpDownload.h"

#include <cwchar>

namespace {

// A link that starts with this prefix is a phone number: OpenInfoLink strips it and dials the
// rest, so "tel:123" calls "123".
const wchar_t kPhonePrefix[] = L"tel:";
// The code page that HelpPageHtml hands to AnsiToWide when it converts a stored help file.
const UINT kPageCodePage = 1251;

// Shown when the program folder has no about file. Its picture source holds the name that the
// about dialog looks for before it answers with the logo bitmap, and no device ID is added to it.
const wchar_t kBuiltInAboutPage[] =
    L"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    L"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"
    L"<html xmlns=\"http://www.w3.org/1999/xhtml\">"
    L"<head><meta name=\"viewport\" content=\"width=320, minimum-scale=0.2, maximum- scale=2.0\"/>"
    L"<title>Справка</title></head>"
    L"<body ><table width=\"95%\" height=\"95%\" borders=\"0\"><tr><td style=\"font-family:Tahoma; "
    L"font-size:12pt; padding:2px; text-align:center;\" width=\"100%\" height=\"95%\" align=\"center\" "
    L"valign=\"middle\">"
    L"<img src=\"tlvlogo\"><br/>"
    L"<font color=\"#666666\">Программа <strong>Norvale</strong> сделана в "
    L"<a href=\"http://www.example.com/norvale\">www.example.com/norvale</a> для <strong>Квиллмарч"
    L"</strong></font></td></tr></table></body></html>";

}  // namespace

std::wstring AboutPageHtml(bool haveFile, const std::string& fileBytes, const std::wstring& deviceIdHex) {
    // Without a file, the built-in page goes back as it is, even when the device ID is known.
    if (!haveFile) return kBuiltInAboutPage;
    std::wstring page = AnsiToWide(fileBytes, 1251);
    // An empty ID adds nothing. Otherwise the ID block is appended after the file's whole text.
    if (!deviceIdHex.empty()) {
        page += L"<br><br><span style=\"font-size:9pt;\"><font color=\"#666666\">ID:" + deviceIdHex +
                L"</font></span>";
    }
    return page;
}

std::wstring HelpPageHtml(int32_t language, const std::wstring& needsConnection) {
    std::string bytes;
    // Any nonzero language number maps to 1, so 1 - shown is always the other of the two help
    // files: language 2 shows file 1 and falls back to file 0.
    const int32_t shown = language != 0 ? 1 : 0;
    // || stops at the first file that reads, so the other language's file is read only when the
    // shown language's file can't be read.
    if (ReadWholeFile(HelpFilePath(shown), bytes) || ReadWholeFile(HelpFilePath(1 - shown), bytes)) {
        return AnsiToWide(bytes, kPageCodePage);
    }
    return L"<html><body><p style=\"font-family:Tahoma; font-size:10pt;\">" + needsConnection + L"</p></body></html>";
}

void OpenInfoLink(const std::wstring& link) {
    const size_t prefixLength = wcslen(kPhonePrefix);
    // On a link shorter than the prefix, compare sees only the characters there are and reports a
    // difference, so such a link opens as an address.
    if (link.compare(0, prefixLength, kPhonePrefix) == 0) {
        MakePhoneCall(link.substr(prefixLength));
    } else {
        OpenUrl(link);
    }
}
