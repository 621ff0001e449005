// The advertising configuration ("GetAdvUrls", saved as "GetAdvUrls.adv" for
// offline starts) and the scheme hashes ("hash.xml"), both in the stat folder.
#include "adv/AdvMgr.h"

#include "core/ErrorReport.h"
#include "core/FileSystem.h"
#include "core/Options.h"
#include "core/ReplyReading.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"
#include "core/XmlNode.h"
#include "service/HttpClient.h"
#include "service/ServiceAddress.h"

#include <cwchar>

namespace {

const wchar_t kConfigFile[] = L"GetAdvUrls.adv";
const wchar_t kHashFile[] = L"hash.xml";
const int kConfigTries = 2;
const wchar_t kConfigError[] = L"Ошибки в xml GetAdvUrls";

// The configuration's elements; a reply that has none of them is of another
// kind, and taking it would empty every address.
const wchar_t* const kConfigElements[] = {
    L"AdvStatistics",       L"AdvSource",           L"AdvHashURL",
    L"UpdatePeriod",        L"PixselSourceURL",     L"PixselSourceHashURL",
    L"AdvForListSourceURL", L"AdvForListSourceHashURL", L"AdvInListPlace",
};

// Stops at the first listed element that is a child of the Body; a Body holding only other
// elements gives false.
bool HasConfigElements(const XmlNodeHandle& body) {
    for (const wchar_t* name : kConfigElements) {
        if (!body.ChildByName(name).IsEmpty()) return true;
    }
    return false;
}

std::wstring ChildText(const XmlNodeHandle& parent, const wchar_t* name) {
    return MakeWString(parent.ChildByName(name).Text(0));
}

int32_t ChildNumber(const XmlNodeHandle& parent, const wchar_t* name) {
    // Base-10 wcstol: a missing element or text such as "abc" reads as 0, and "15" reads as 15.
    return static_cast<int32_t>(wcstol(ChildText(parent, name).c_str(), nullptr, 10));
}

// "<name>value</name>" with the value escaped; nothing for an empty value.
std::wstring HashElement(const wchar_t* name, const std::wstring& value) {
    // An empty hash writes no element, so ReadHashes later keeps the in-memory hash of that kind.
    if (value.empty()) return std::wstring();
    return std::wstring(L"<") + name + L">" + XmlEscapeText(value.c_str(), value.size()) + L"</" + name + L">";
}

}  // namespace

void CAdvMgr::LoadAdvUrls() {
    const std::wstring file = StatFolder() + L"\\" + kConfigFile;
    if (IsConnected()) {
        std::string reply;
        // A failed request falls through to the saved copy, just as being offline does.
        if (RequestWithRetries(ServiceHost(), ServicePath(L"GetAdvUrls"), reply, kConfigTries) == 1) {
            const int32_t parsed = ParseAdvUrls(BytesToWide(reply, CP_UTF8));
            // Only a reply that parsed replaces the saved copy.
            if (parsed == 1) WriteStatFile(kConfigFile, reply);
            // A fresh reply that fails to parse returns here with 0 and does not fall back to the
            // saved copy; the saved copy stays as it was.
            advUrlsLoaded = parsed;
            return;
        }
    }
    std::string saved;
    // Without a saved copy, advUrlsLoaded keeps its value, which Start has set to 0.
    if (!ReadWholeFile(file, saved)) return;
    advUrlsLoaded = ParseAdvUrls(BytesToWide(saved, CP_UTF8));
}

int32_t CAdvMgr::ParseAdvUrls(const std::wstring& text) {
    try {
        XmlParseResult parse;
        const XmlNodeHandle top = XmlNodeHandle::ParseText(ReplyTextAfterMark(text), &parse);
        if (parse.error != XmlErrorNone) {
            SendErrorReport(kConfigError);
            return 0;
        }
        if (!IsReplyOfRequest(top, L"GetAdvUrls", L"ParseAdvUrls")) return 0;
        const XmlNodeHandle body = top.ChildByName(L"Body");
        if (body.IsEmpty()) return 0;
        if (!HasConfigElements(body)) {
            ReportReplyOfOtherKind(L"ParseAdvUrls");
            return 0;
        }
        // The fields are filled in a local and then assigned under the lock, so readers through
        // Urls() see the old configuration or the new one, never a mix; missing elements give
        // empty text and 0.
        AdvUrls urls;
        urls.AdvStatistics = ChildText(body, L"AdvStatistics");
        urls.AdvSource = ChildText(body, L"AdvSource");
        urls.AdvHashURL = ChildText(body, L"AdvHashURL");
        urls.UpdatePeriod = ChildNumber(body, L"UpdatePeriod");
        urls.PixselSourceURL = ChildText(body, L"PixselSourceURL");
        urls.PixselSourceHashURL = ChildText(body, L"PixselSourceHashURL");
        urls.AdvForListSourceURL = ChildText(body, L"AdvForListSourceURL");
        urls.AdvForListSourceHashURL = ChildText(body, L"AdvForListSourceHashURL");
        urls.AdvInListPlace = ChildNumber(body, L"AdvInListPlace");
        CLockHolder hold(lock_);
        advUrls_ = urls;
    } catch (...) {
        SendErrorReport(kConfigError);
        return 0;
    }
    return 1;
}

int32_t CAdvMgr::ReadHashes() {
    std::string bytes;
    // A missing or unreadable file answers 0 and leaves the in-memory hashes as they were.
    if (!ReadWholeFile(StatFolder() + L"\\" + kHashFile, bytes)) return 0;
    try {
        // Decoded as code page 1251, the same page WriteHashes encodes with.
        const XmlNodeHandle top = XmlNodeHandle::ParseText(BytesToWide(bytes, 1251));
        if (top.IsEmpty()) return 1;
        // Starts from the current hashes, so a kind absent or empty in the file keeps its old
        // value; a file holding only hash_doc changes only hash_doc.
        SchemeHashes hashes = Hashes();
        for (auto [name, value] : {std::make_pair(L"hash_pixel", &hashes.hash_pixel),
                                   std::make_pair(L"hash_doc", &hashes.hash_doc),
                                   std::make_pair(L"hash_list", &hashes.hash_list)}) {
            const std::wstring text = ChildText(top, name);
            if (!text.empty()) *value = text;
        }
        SetHashes(hashes);
    } catch (...) {
        SendErrorReport(L"Ошибка в xml в ф-ии ");
        return 0;
    }
    return 1;
}

int32_t CAdvMgr::WriteHashes() {
    const SchemeHashes hashes = Hashes();
    // For example, hash_pixel "ab12" with the other two empty gives
    // "<hash><hash_pixel>ab12</hash_pixel></hash>".
    const std::wstring text = L"<hash>" + HashElement(L"hash_pixel", hashes.hash_pixel) +
                              HashElement(L"hash_doc", hashes.hash_doc) +
                              HashElement(L"hash_list", hashes.hash_list) + L"</hash>";
    return WriteStatFile(kHashFile, WideToBytes(text, 1251));
}

int32_t CAdvMgr::AdvDbExists() {
    if (FileExists(StatFolder() + L"\\advdatabase.db")) return 1;
    // The rewrite uses the in-memory hashes, and its result is not passed on; the answer is 0
    // either way.
    WriteHashes();
    return 0;
}

int32_t WriteStatFile(const std::wstring& name, const std::string& bytes) {
    const std::wstring folder = CAdvMgr::StatFolder();
    // Its result is ignored: for a folder that already exists the call fails and the write still
    // goes ahead, so only WriteWholeFile decides 1 or 0.
    CreateDirectoryW(folder.c_str(), nullptr);
    return WriteWholeFile(folder + L"\\" + name, bytes) ? 1 : 0;
}
