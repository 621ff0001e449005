/*
 * Carries out requests that leave the program. Each address or number is first checked against
 * what its request accepts, then escaped or filtered, then handed to the shell, the browser
 * process, the phone library or the messaging program. A refused web or mail address returns
 * false, a refused phone number shows a box titled with the program's title, and a refused SMS
 * number is dropped without a word. Nothing is kept between calls.
 */
#include "core/ShellActions.h"

#include "core/FittedMessageBox.h"

#include "core/StringTable.h"
#include "platform/coredll/coredll.h"
#include "platform/phone/phone.h"

#include <cwchar>
#include <cwctype>

namespace {

const wchar_t kBrowser[] = L"\\Windows\\iexplore.exe";
const wchar_t kMessaging[] = L"\\Windows\\tmail.exe";
// "Невозможно совершить звонок." ("Cannot make the call.")
const wchar_t kCallFailed[] =
    L"\u041d\u0435\u0432\u043e\u0437\u043c\u043e\u0436\u043d\u043e \u0441\u043e\u0432\u0435\u0440"
    L"\u0448\u0438\u0442\u044c \u0437\u0432\u043e\u043d\u043e\u043a.";

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    for (size_t i = 0; prefix[i] != L'\0'; ++i) {
        if (i >= text.size() || std::towlower(text[i]) != prefix[i]) return false;
    }
    return true;
}

bool IsWebAddress(const std::wstring& address) {
    return StartsWithNoCase(address, L"http://") || StartsWithNoCase(address, L"https://");
}

// Blanks, quotes and control characters never belong in an address; escaped,
// they cannot end the address early on the handler's command line.
std::wstring EscapeForCommandLine(const std::wstring& address) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring escaped;
    for (const wchar_t c : address) {
        // Control characters, the blank, the quote and DEL become a percent sign and two hex
        // digits: a blank (0x20) becomes "%20", a quote (0x22) "%22". Every other character,
        // non-ASCII included, passes unchanged.
        if (c <= L' ' || c == L'"' || c == 0x7F) {
            escaped += L'%';
            escaped += kHex[(c >> 4) & 0x0F];
            escaped += kHex[c & 0x0F];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// Digits are always allowed, besides the listed symbols; an empty text holds nothing disallowed
// and passes.
bool HasOnly(const std::wstring& text, const wchar_t* allowedSymbols) {
    for (const wchar_t c : text) {
        if ((c < L'0' || c > L'9') && std::wcschr(allowedSymbols, c) == nullptr) return false;
    }
    return true;
}

bool HasDigit(const std::wstring& text) {
    for (const wchar_t c : text) {
        if (c >= L'0' && c <= L'9') return true;
    }
    return false;
}

// A phone number needs at least one digit, so "()-" alone is refused.
bool IsPhoneNumber(const std::wstring& number) {
    return HasDigit(number) && HasOnly(number, L"+*# -().");
}

bool IsSmsNumber(const std::wstring& number) {
    return HasOnly(number, L"+*# ");
}

bool ShellOpen(const wchar_t* file, const wchar_t* parameters) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.lpFile = file;
    info.lpParameters = parameters;
    info.nShow = SW_SHOW;
    return ShellExecuteEx(&info) != FALSE;
}

void ShowCallFailed() {
    const std::wstring title = GetAppTitle();
    FittedMessageBox(GetForegroundWindow(), kCallFailed, title.c_str(), MB_ICONINFORMATION);
}

}  // namespace

std::wstring GetAppTitle() {
    return GetStringTable().GetString(L"title");
}

namespace {

// A mail link as the mail program gets it: its recipients with only the
// subject and body fields; the others (attachments, copies, extra headers)
// would let a page make the mail program do more than start a letter.
std::wstring MailLinkWithSubjectAndBody(const std::wstring& address) {
    // Everything before the first "?" (scheme and recipients) is kept. Each "&"-separated field
    // after it is kept only if its name, compared without case, is subject or body. Example:
    // "mailto:a@b?cc=c&Subject=Hi&body=x" gives "mailto:a@b?Subject=Hi&body=x"; the first kept
    // field takes "?", the rest "&".
    const size_t query = address.find(L'?');
    std::wstring link = address.substr(0, query);
    if (query == std::wstring::npos) return link;
    wchar_t separator = L'?';
    size_t start = query + 1;
    // The "<=" lets the last field end at the text's end; after it start becomes size()+1 and the
    // loop stops. A trailing "?" yields an empty field, which is dropped.
    while (start <= address.size()) {
        size_t end = address.find(L'&', start);
        if (end == std::wstring::npos) end = address.size();
        const std::wstring field = address.substr(start, end - start);
        const std::wstring name = field.substr(0, field.find(L'='));
        if (_wcsicmp(name.c_str(), L"subject") == 0 || _wcsicmp(name.c_str(), L"body") == 0) {
            link += separator;
            link += field;
            separator = L'&';
        }
        start = end + 1;
    }
    return link;
}

}  // namespace

bool OpenUrl(const std::wstring& address) {
    std::wstring target;
    if (StartsWithNoCase(address, L"mailto:")) {
        target = MailLinkWithSubjectAndBody(address);
    } else if (IsWebAddress(address)) {
        target = address;
    } else if (address.compare(0, 5, L"maps.") == 0) {
        // Map links name a web host without a scheme.
        target = L"http://" + address;
    } else {
        return false;
    }
    return ShellOpen(EscapeForCommandLine(target).c_str(), nullptr);
}

bool OpenInBrowser(const std::wstring& address) {
    if (!IsWebAddress(address)) return false;
    const std::wstring commandLine = EscapeForCommandLine(address);
    PROCESS_INFORMATION process{};
    if (!CeCreateProcessW(kBrowser, commandLine.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          nullptr, &process)) {
        return false;
    }
    // Both handles are closed at once: the browser runs on its own, and nothing here waits for it.
    if (process.hThread != nullptr) CloseHandle(process.hThread);
    if (process.hProcess != nullptr) CloseHandle(process.hProcess);
    return true;
}

void MakePhoneCall(const std::wstring& number) {
    if (!IsPhoneNumber(number)) {
        ShowCallFailed();
        return;
    }
    const std::wstring title = GetAppTitle();
    PHONEMAKECALLINFO call{};
    call.cbSize = sizeof(call);
    call.dwFlags = PMCF_PROMPTBEFORECALLING;
    call.pszDestAddress = number.c_str();
    call.pszAppName = title.c_str();

    // The phone library is loaded for this call only. Where it, or its PhoneMakeCall export, is
    // absent, the user gets the failure box instead.
    const HMODULE phone = LoadLibraryW(L"phone.dll");
    const auto makeCall = phone != nullptr
                              ? reinterpret_cast<PhoneMakeCallProc>(
                                    reinterpret_cast<void*>(GetProcAddress(phone, "PhoneMakeCall")))
                              : nullptr;
    if (makeCall != nullptr) {
        makeCall(&call);  // the phone reports its own failures
    } else {
        ShowCallFailed();
    }
    if (phone != nullptr) FreeLibrary(phone);
}

void SendSms(const std::wstring& number) {
    if (!IsSmsNumber(number)) return;
    // IsSmsNumber admits no quote, so the number cannot close the quotes around it in the
    // parameters.
    const std::wstring parameters = L"-service \"SMS\" -to \"" + number + L"\" ";
    ShellOpen(kMessaging, parameters.c_str());
}
