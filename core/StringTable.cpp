#include "core/StringTable.h"

#include "core/FirstUse.h"
#include "core/TextUtils.h"
#include "core/XmlNode.h"

#include <atomic>

namespace {

std::atomic<StringTable*> g_StringTable{nullptr};

// A file that starts with an XML declaration parses as the declaration node
// holding the document (or, with a stray character before it, as a nameless
// root holding that declaration); the languages are below the document's
// element either way.
XmlNodeHandle TopElement(const XmlNodeHandle& parsed) {
    XmlNodeHandle node = parsed;
    if (node.Name() == nullptr) {
        XmlNodeHandle declaration;
        for (int32_t i = 0; i < node.ChildCount() && declaration.IsEmpty(); ++i) {
            XmlNodeHandle child = node.ChildAt(i);
            if (child.IsDeclaration() && child.ChildCount() > 0) declaration = child;
        }
        if (declaration.IsEmpty()) return parsed;
        node = declaration;
    }
    if (!node.IsDeclaration()) return node;
    for (int32_t i = 0; i < node.ChildCount(); ++i) {
        XmlNodeHandle child = node.ChildAt(i);
        if (!child.IsDeclaration()) return child;
    }
    return parsed;
}

std::map<std::wstring, std::wstring> ReadLanguage(const std::wstring& path, int32_t language) {
    std::map<std::wstring, std::wstring> texts;
    const XmlNodeHandle parsed = XmlNodeHandle::LoadFile(path);
    if (parsed.IsEmpty()) return texts;
    const XmlNodeHandle entries = TopElement(parsed).ChildWithAttribute(
        L"language", L"id", std::to_wstring(language).c_str());
    for (int32_t i = 0; i < entries.ChildCount(); ++i) {
        const XmlNodeHandle entry = entries.ChildAt(i);
        std::wstring text = MakeWString(entry.Text(0));
        ReplaceAllInPlace(text, L"\\n", L"\r\n");
        texts[MakeWString(entry.Name())] = text;  // a later entry wins
    }
    return texts;
}

}  // namespace

void StringTable::SetFile(const std::wstring& path) {
    CLockHolder holder(lock_);
    path_ = path;
}

void StringTable::LoadLanguage(int32_t language) {
    std::wstring path;
    {
        CLockHolder holder(lock_);
        path = path_;
    }
    // The file is read outside the lock so lookups never wait for it.
    std::map<std::wstring, std::wstring> texts = ReadLanguage(path, language);
    CLockHolder holder(lock_);
    texts_.swap(texts);
}

std::wstring StringTable::GetString(const std::wstring& key) const {
    CLockHolder holder(lock_);
    const auto found = texts_.find(key);
    return found == texts_.end() ? key : found->second;
}

StringTable& GetStringTable() {
    return *FirstUse(g_StringTable);
}

void DestroyStringTable() { delete g_StringTable.exchange(nullptr); }
