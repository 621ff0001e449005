// Bringing one scheme kind up to date: its hash against the stored one, and
// when it changed or the kind is not loaded, the scheme downloaded again and
// imported, then its pictures.
#include "adv/AdvMgr.h"

#include "adv/SchemeImport.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"
#include "core/XmlNode.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"
#include "service/ServiceWindow.h"
#include "store/DbManager.h"

#include <utility>

namespace {

// GET of a whole address into memory, or into the file when one is given
// (reply stays empty); 1 when it came.
int Download(const std::wstring& url, std::string& reply, const std::wstring& file = std::wstring()) {
    std::wstring host;
    std::wstring path;
    std::wstring query;
    SplitUrl(url, host, path, query);
    return HttpGet(host, path + query, file, reply, CurrentRequestHeaders());
}

// The scheme through a file: a reply in memory is cut at each zero byte,
// which would splice a banner's text silently. A scheme longer than
// kMaxReplyBytes is refused by the download (reported there) and leaves no
// file.
std::string DownloadScheme(const std::wstring& url, int32_t kind) {
    const std::wstring folder = CAdvMgr::StatFolder();
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring file = folder + L"\\scheme" + std::to_wstring(kind) + L".download";
    std::string scheme;
    if (Download(url, scheme, file) == 1) {
        if (!ReadWholeFile(file, scheme)) scheme.clear();
        DeleteFileW(file.c_str());
    }
    return scheme;
}

// The text of the "hash" element of a hash reply, parsed from its first "<";
// empty when there is none. After a declaration the parse gives the
// declaration node, which holds "hash" itself; a reply without one gives
// "hash" as the top element.
std::wstring HashOfReply(const std::string& reply) {
    const std::wstring text = BytesToWide(reply, CP_UTF8);
    const size_t open = text.find(L'<');
    if (open == std::wstring::npos) return std::wstring();
    const XmlNodeHandle top = XmlNodeHandle::ParseText(text.substr(open));
    XmlNodeHandle hash = top.ChildByName(L"hash");
    if (hash.IsEmpty() && top.Name() != nullptr && _wcsicmp(top.Name(), L"hash") == 0) hash = top;
    return MakeWString(hash.Text(0));
}

}  // namespace

int32_t CAdvMgr::IsSchemeChanged(int32_t kind) {
    const std::wstring url = Urls().HashUrl(kind);
    if (url.empty()) return 1;
    if (!IsConnected()) return 0;
    std::string reply;
    if (Download(url, reply) != 1) return 0;
    const std::wstring hash = HashOfReply(reply);
    CLockHolder hold(lock_);
    std::wstring* stored = schemeHashes_.OfKind(kind);
    if (stored == nullptr || *stored == hash) return 0;
    *stored = hash;
    hashesUnwritten_ = true;
    return 1;
}

int32_t CAdvMgr::UpdateScheme(int32_t kind) {
    const int32_t result = BringSchemeUpToDate(kind);
    // Only once the kind's commits outlive a power loss (DurableCommits.h): a
    // hash on record whose scheme a reset took back would keep the old
    // scheme's banners until the service's hash changed again. Not synced,
    // the hash waits for the next pass.
    bool unwritten = false;
    {
        CLockHolder hold(lock_);
        std::swap(unwritten, hashesUnwritten_);
    }
    if (!unwritten) return result;
    if (GetDbManager()->SyncAdvCommits()) {
        WriteHashes();
    } else {
        CLockHolder hold(lock_);
        hashesUnwritten_ = true;
    }
    return result;
}

int32_t CAdvMgr::BringSchemeUpToDate(int32_t kind) {
    if (advUrlsLoaded == 0) LoadAdvUrls();
    DbManager& db = *GetDbManager();
    bool clear = true;
    if (IsSchemeChanged(kind) == 0) {
        if (AdvDbExists() == 0) {
            clear = false;
        } else if (db.IsSchemeLoaded(kind) == 1) {
            if (kind != SchemePixel && IsConnected()) db.DownloadPendingBanners();
            return 0;
        }
    }
    const std::wstring url = Urls().SchemeUrl(kind);
    const std::string scheme = url.empty() ? std::string() : DownloadScheme(url, kind);
    if (clear || url.empty()) {
        // The screens let go of the kind's banners before they change.
        const HWND mainWindow = RequestNotifyWindow();
        if (mainWindow != nullptr) SendMessageW(mainWindow, WM_BANNERS_RELOAD, 0, kind);
    }
    if (scheme.empty()) {
        if (clear || url.empty()) {
            db.SetSchemeLoaded(kind, 0);
            db.DeleteSchemeBanners(kind);
            db.MarkSchemeImages(kind);
        }
        return 0;
    }
    // The new scheme replaces the old one whole, or not at all.
    db.SetSchemeLoaded(kind, ImportBannerScheme(BytesToWide(scheme, CP_UTF8), kind, clear));
    if (kind != SchemePixel) db.DownloadPendingBanners();
    if (statWakeEvent1 != nullptr && statThread != nullptr && HasPendingEvents()) SetEvent(statWakeEvent1);
    return 1;
}
