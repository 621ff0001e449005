// The style sheet that article pages and list fonts start with:
// "\user\styles.css", kept in memory and renewed by the version check.
#include "service/Application.h"

#include "core/Options.h"
#include "core/TextUtils.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"
#include "core/ReplyReading.h"
#include "service/ServiceAddress.h"
#include "service/TextModeFile.h"

#include <windows.h>

namespace {

const wchar_t kStyleSheetFile[] = L"\\user\\styles.css";
const UINT kFileCodePage = 1251;

}  // namespace

void CApplication::LoadStyles() {
    {
        CLockHolder hold(serviceLock_);
        stylesheet_.clear();
    }
    Options& options = GetOptions();
    std::string bytes;
    if (!ReadTextModeFile(options.ProgramFolder() + kStyleSheetFile, bytes)) {
        options.cssver = -1;  // whatever the service has then differs
        return;
    }
    // Whatever follows the last tag is not part of the sheet.
    const size_t lastTagEnd = bytes.rfind('>');
    if (lastTagEnd != std::string::npos) bytes.resize(lastTagEnd + 1);
    const std::wstring text = AnsiToWide(bytes, kFileCodePage);
    CLockHolder hold(serviceLock_);
    stylesheet_ = text;
}

std::wstring CApplication::Stylesheet() const {
    CLockHolder hold(serviceLock_);
    return stylesheet_;
}

void CApplication::DownloadStyles(int32_t version) {
    std::string bytes;
    if (HttpGet(ServiceHost(), ServicePath(L"Getcss"), std::wstring(), bytes, CurrentRequestHeaders()) != 1) {
        return;
    }
    const XmlNodeHandle body = ParseReplyOfRequest(bytes, L"Getcss", L"DownloadStyles").ChildByName(L"Body");
    if (body.IsEmpty()) return;
    const std::wstring text = ElementText(body);
    // An empty answer would only wipe the sheet that the program has; the
    // version stays unrecorded, so the next full check asks again.
    if (text.empty()) return;
    Options& options = GetOptions();
    if (!WriteTextModeFile(options.ProgramFolder() + kStyleSheetFile, WideToAnsi(text, kFileCodePage))) {
        return;
    }
    {
        CLockHolder hold(serviceLock_);
        stylesheet_ = text;
    }
    options.cssver = version;
    SaveOptions(options);
}
