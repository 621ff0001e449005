#include "core/Options.h"

#include "core/FirstUse.h"
#include "core/TextUtils.h"
#include "core/Trace.h"
#include "core/WholeFile.h"
#include "core/XmlNode.h"

#include <windows.h>
#include <shlobj.h>

#include <cassert>
#include <cwchar>

const wchar_t kDefaultServiceHost[] = L"quillmarch.example";
const wchar_t kDefaultHashSalt[] = L"Qv7mR2xK9pLw";
const wchar_t kDefaultStatSalt[] = L"Hn4sT8wQe";

namespace {

const UINT kFileCodePage = 1251;
const wchar_t kOptionsFile[] = L"\\user\\options.xml";
const wchar_t kDocumentsSubfolder[] = L"\\Quillmarch";

std::atomic<Options*> g_Options{nullptr};
// Set by DestroyOptions: the record is gone for the rest of the process.
std::atomic<bool> g_OptionsDestroyed{false};

// Serialises saves: the version check and the help download save from
// different threads, and the file moved into place last must not be an
// older record than one saved before it.
CLock& SaveLock() {
    static CLock lock;
    return lock;
}

std::wstring ExecutableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring PersonalFolder() {
    // The platform call writes at most MAX_PATH characters.
    wchar_t folder[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_PERSONAL, TRUE)) return std::wstring();
    return folder;
}

// The element's number; false when it is missing or holds no text.
bool ReadNumber(const XmlNodeHandle& parent, const wchar_t* name, int32_t& value) {
    const wchar_t* text = parent.ChildByName(name).Text(0);
    if (text == nullptr) return false;
    value = static_cast<int32_t>(_wtol(text));
    return true;
}

void ReadNumber(const XmlNodeHandle& parent, const wchar_t* name, std::atomic<int32_t>& field) {
    int32_t value;
    if (ReadNumber(parent, name, value)) field = value;
}

void ReadFlag(const XmlNodeHandle& parent, const wchar_t* name, std::atomic<int32_t>& field) {
    int32_t value;
    if (ReadNumber(parent, name, value)) field = value > 0 ? 1 : 0;
}

void ReadOptionsFile(Options& options, const std::wstring& path) {
    // Read in the code page it is written in, whatever the machine's ANSI
    // code page: a Cyrillic text comes back as it was saved.
    std::string bytes;
    if (!ReadWholeFile(path, bytes) || bytes.empty()) return;
    XmlParseResult result;
    const XmlNodeHandle top = XmlNodeHandle::ParseText(BytesToWide(bytes, kFileCodePage), &result);
    if (result.error != XmlErrorNone || top.IsEmpty()) return;
    const XmlNodeHandle main = top.ChildByName(L"main");
    if (main.IsEmpty()) return;

    ReadNumber(main, L"language", options.language);
    int32_t period = options.newstimeout;
    ReadNumber(main, L"newstimeout", period);
    options.newstimeout = period < 1 ? 1 : period > 7 ? 7 : period;
    ReadFlag(main, L"autoupdate", options.autoupdate);
    ReadFlag(main, L"autoimages", options.autoimages);
    const wchar_t* host = main.ChildByName(L"servicehost").Text(0);
    std::wstring hostName;
    uint16_t port;
    if (host != nullptr && ParseServiceAddress(host, hostName, port)) options.SetServiceHost(host);
    const wchar_t* salt = main.ChildByName(L"hashsalt").Text(0);
    if (salt != nullptr && *salt != L'\0') options.SetHashSalt(salt);
    const wchar_t* statSalt = main.ChildByName(L"statsalt").Text(0);
    if (statSalt != nullptr && *statSalt != L'\0') options.SetStatSalt(statSalt);

    const XmlNodeHandle verinfo = top.ChildByName(L"verinfo");
    if (verinfo.IsEmpty()) return;
    ReadNumber(verinfo, L"servver", options.servver);
    ReadNumber(verinfo, L"helpver", options.helpver);
    ReadNumber(verinfo, L"helpver_en", options.helpverEn);
    ReadNumber(verinfo, L"cssver", options.cssver);
    if (const wchar_t* progver = verinfo.ChildByName(L"progver").Text(0)) {
        options.SetProgver(progver);
    }
    if (const wchar_t* progsum = verinfo.ChildByName(L"progsum").Text(0)) {
        options.SetProgsum(progsum);
    }
}

void AddTextElement(XmlNodeHandle& parent, const wchar_t* name, const std::wstring& text) {
    // An empty text still gives "<name></name>", as the file has always had.
    parent.AddChild(name).AddText(text.c_str());
}

bool IsHostCharacter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           c == L'.' || c == L'-' || c == L'_';
}

}  // namespace

std::wstring Options::ProgramFolder() const {
    CLockHolder holder(lock_);
    return programFolder_;
}

void Options::SetProgramFolder(const std::wstring& folder) {
    CLockHolder holder(lock_);
    programFolder_ = folder;
}

namespace {

std::wstring FolderFor(const std::wstring& folder, const wchar_t* which, const wchar_t* operation) {
    if (folder.empty()) Trace(L"[%s] no %s folder: refused\r", operation, which);
    return folder;
}

}  // namespace

std::wstring Options::ProgramFolderFor(const wchar_t* operation) const {
    return FolderFor(ProgramFolder(), L"program", operation);
}

std::wstring Options::DocumentsFolderFor(const wchar_t* operation) const {
    return FolderFor(DocumentsFolder(), L"documents", operation);
}

std::wstring Options::DocumentsFolder() const {
    CLockHolder holder(lock_);
    return documentsFolder_;
}

void Options::SetDocumentsFolder(const std::wstring& folder) {
    CLockHolder holder(lock_);
    documentsFolder_ = folder;
}

std::wstring Options::Progver() const {
    CLockHolder holder(lock_);
    return progver_;
}

void Options::SetProgver(const std::wstring& version) {
    CLockHolder holder(lock_);
    progver_ = version;
}

std::wstring Options::Progsum() const {
    CLockHolder holder(lock_);
    return progsum_;
}

void Options::SetProgsum(const std::wstring& checksum) {
    CLockHolder holder(lock_);
    progsum_ = checksum;
}

std::wstring Options::ServiceHost() const {
    CLockHolder holder(lock_);
    return serviceHost_;
}

void Options::SetServiceHost(const std::wstring& host) {
    CLockHolder holder(lock_);
    serviceHost_ = host;
}

std::wstring Options::HashSalt() const {
    CLockHolder holder(lock_);
    return hashSalt_;
}

void Options::SetHashSalt(const std::wstring& salt) {
    CLockHolder holder(lock_);
    hashSalt_ = salt;
}

std::wstring Options::StatSalt() const {
    CLockHolder holder(lock_);
    return statSalt_;
}

void Options::SetStatSalt(const std::wstring& salt) {
    CLockHolder holder(lock_);
    statSalt_ = salt;
}

// What a use after DestroyOptions gets: a record of its own with no
// folders, so that every file operation refuses, never a fresh record that
// would read and write as if the program were starting.
Options& DestroyedOptions() {
    assert(!"GetOptions() after DestroyOptions()");
    Trace(L"[GetOptions] used after DestroyOptions\r");
    static Options* const inert = new Options();  // lives as long as the process
    return *inert;
}

Options& GetOptions() {
    Options* options = g_Options.load();
    if (options != nullptr) return *options;
    if (g_OptionsDestroyed.load()) return DestroyedOptions();
    return *FirstUse(g_Options);
}

void DestroyOptions() {
    g_OptionsDestroyed = true;
    delete g_Options.exchange(nullptr);
}

Options& StartOptions() {
    g_OptionsDestroyed = false;
    return GetOptions();
}

void LoadOptions(Options& options) {
    LoadOptionsFromFolders(options, ExecutableFolder(), PersonalFolder());
}

void LoadOptionsFromFolders(Options& options, const std::wstring& programFolder,
                            const std::wstring& personalFolder) {
    options.forceUpdate = 0;
    options.SetProgramFolder(programFolder);
    // Without a personal folder there is no documents folder: the archive
    // then refuses its files rather than making them at the drive's root.
    std::wstring documents;
    if (!personalFolder.empty()) {
        documents = personalFolder + kDocumentsSubfolder;
        CreateDirectoryW(documents.c_str(), nullptr);  // an existing folder is fine
    }
    options.SetDocumentsFolder(documents);
    const std::wstring folder = options.ProgramFolderFor(L"LoadOptions");
    if (!folder.empty()) ReadOptionsFile(options, folder + kOptionsFile);
}

void SaveOptions(const Options& options) {
    const std::wstring folder = options.ProgramFolderFor(L"SaveOptions");
    if (folder.empty()) return;
    CLockHolder hold(SaveLock());
    XmlNodeHandle root = XmlNodeHandle::CreateRoot(L"options");
    XmlNodeHandle main = root.AddChild(L"main");
    AddTextElement(main, L"language", std::to_wstring(options.language.load()));
    AddTextElement(main, L"newstimeout", std::to_wstring(options.newstimeout.load()));
    AddTextElement(main, L"autoupdate", options.autoupdate != 0 ? L"1" : L"0");
    AddTextElement(main, L"autoimages", options.autoimages != 0 ? L"1" : L"0");
    const std::wstring host = options.ServiceHost();
    if (host != kDefaultServiceHost) AddTextElement(main, L"servicehost", host);
    const std::wstring salt = options.HashSalt();
    if (salt != kDefaultHashSalt) AddTextElement(main, L"hashsalt", salt);
    const std::wstring statSalt = options.StatSalt();
    if (statSalt != kDefaultStatSalt) AddTextElement(main, L"statsalt", statSalt);
    XmlNodeHandle verinfo = root.AddChild(L"verinfo");
    AddTextElement(verinfo, L"servver", std::to_wstring(options.servver.load()));
    AddTextElement(verinfo, L"progver", options.Progver());
    AddTextElement(verinfo, L"progsum", options.Progsum());
    AddTextElement(verinfo, L"helpver", std::to_wstring(options.helpver.load()));
    // Only once an English help was fetched, so that a reader who never had
    // one keeps the file as it always was.
    if (options.helpverEn != 0) AddTextElement(verinfo, L"helpver_en", std::to_wstring(options.helpverEn.load()));
    AddTextElement(verinfo, L"cssver", std::to_wstring(options.cssver.load()));
    // The writer escapes every apostrophe, so the code-page conversion has
    // none left to turn into its database escape.
    WriteWholeFile(folder + kOptionsFile, WideToAnsi(root.ToString(false), kFileCodePage));
}

bool ParseServiceAddress(const std::wstring& address, std::wstring& host, uint16_t& port) {
    const size_t colon = address.find(L':');
    const std::wstring name = address.substr(0, colon);
    if (name.empty()) return false;
    for (wchar_t c : name) {
        if (!IsHostCharacter(c)) return false;
    }
    uint32_t number = 80;
    if (colon != std::wstring::npos) {
        const std::wstring digits = address.substr(colon + 1);
        if (digits.empty() || digits.size() > 5) return false;
        number = 0;
        for (wchar_t c : digits) {
            if (c < L'0' || c > L'9') return false;
            number = number * 10 + static_cast<uint32_t>(c - L'0');
        }
        if (number < 1 || number > 65535) return false;
    }
    host = name;
    port = static_cast<uint16_t>(number);
    return true;
}
