/*
 * Keeps eight scalar counters and four maps from an id to a counter, and stores them as XML in a
 * file under the program folder. GetHashes makes the single Hashes object on first use. LoadHashes
 * fills it from the file, SaveHashes writes it back, and ForgetStoredHashes deletes the file and
 * zeroes what is in memory. The scalar counters are atomics; the maps are reached only through
 * MapOf while lock_ is held.
 */
#include "core/Hashes.h"

#include "core/FirstUse.h"
#include "core/Options.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"
#include "core/XmlNode.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

const wchar_t kHashesFile[] = L"\\data\\hashes.dat";

std::atomic<Hashes*> g_Hashes{nullptr};

// Ties each map to its element name in the file, in narrow form for writing and wide form for
// reading.
struct MapElement {
    HashMap map;
    const char* name;
    const wchar_t* wideName;
};

// The maps in the order of the file.
const MapElement kMapElements[] = {
    {HashMap::Rubrics, "rubrics", L"rubrics"},
    {HashMap::Issues, "issues", L"issues"},
    {HashMap::Themes, "themes", L"themes"},
    {HashMap::PhotoGalleries, "photogalleries", L"photogalleries"},
};

std::string Element(const char* name, int32_t value) {
    return std::string("<") + name + ">" + std::to_string(value) + "</" + name + ">";
}

void ReadCounter(const XmlNodeHandle& top, const wchar_t* name, std::atomic<int32_t>& field) {
    // An element without text (a damaged file) leaves the counter.
    if (const wchar_t* text = top.ChildByName(name).Text(0)) {
        // _wtol yields 0 for text that is not a number.
        field = static_cast<int32_t>(_wtol(text));
    }
}

Hashes::CounterMap ReadMap(const XmlNodeHandle& element) {
    Hashes::CounterMap counters;
    for (int32_t i = 0; i < element.ChildCount(); ++i) {
        const XmlNodeHandle item = element.ChildAt(i);
        const wchar_t* id = item.AttributeValue(L"id");
        const wchar_t* counter = item.Text(0);
        // Items without id or counter (a damaged file) are skipped.
        if (id == nullptr || counter == nullptr) continue;
        // A repeated id keeps the last counter read.
        counters[static_cast<int32_t>(_wtol(id))] = static_cast<int32_t>(_wtol(counter));
    }
    return counters;
}

}  // namespace

Hashes::CounterMap& Hashes::MapOf(HashMap map) {
    // The mutable overload reuses the const one and casts the result back, which is sound because
    // this object itself is not const.
    return const_cast<CounterMap&>(static_cast<const Hashes*>(this)->MapOf(map));
}

const Hashes::CounterMap& Hashes::MapOf(HashMap map) const {
    switch (map) {
        case HashMap::Rubrics: return rubrics_;
        case HashMap::Issues: return issues_;
        case HashMap::Themes: return themes_;
        case HashMap::PhotoGalleries: break;
    }
    // PhotoGalleries, and any value outside the enum, select photogalleries_.
    return photogalleries_;
}

int32_t Hashes::Counter(HashMap map, int32_t id) const {
    CLockHolder holder(lock_);
    const CounterMap& counters = MapOf(map);
    const auto found = counters.find(id);
    // A missing id reads as 0, the same as a stored 0; FindCounter tells the two apart.
    return found == counters.end() ? 0 : found->second;
}

bool Hashes::HasCounter(HashMap map, int32_t id) const {
    CLockHolder holder(lock_);
    return MapOf(map).count(id) != 0;
}

std::optional<int32_t> Hashes::FindCounter(HashMap map, int32_t id) const {
    CLockHolder holder(lock_);
    const CounterMap& counters = MapOf(map);
    const auto found = counters.find(id);
    if (found == counters.end()) return std::nullopt;
    return found->second;
}

void Hashes::SetCounter(HashMap map, int32_t id, int32_t counter) {
    CLockHolder holder(lock_);
    MapOf(map)[id] = counter;
}

void Hashes::EraseCounter(HashMap map, int32_t id) {
    CLockHolder holder(lock_);
    MapOf(map).erase(id);
}

void Hashes::ReplaceMap(HashMap map, CounterMap counters) {
    CLockHolder holder(lock_);
    // The old entries are left in the parameter and freed when it is destroyed, after the holder
    // has released the lock.
    MapOf(map).swap(counters);
}

Hashes::CounterMap Hashes::MapCopy(HashMap map) const {
    CLockHolder holder(lock_);
    // Returns a copy, so the caller can walk it without holding the lock.
    return MapOf(map);
}

Hashes& GetHashes() {
    return *FirstUse(g_Hashes);
}

// Any later GetHashes call makes a fresh, empty object.
void DestroyHashes() { delete g_Hashes.exchange(nullptr); }

void LoadHashes(Hashes& hashes) {
    const std::wstring folder = GetOptions().ProgramFolderFor(L"LoadHashes");
    std::string bytes;
    if (folder.empty() || !ReadWholeFile(folder + kHashesFile, bytes) || bytes.empty()) return;
    // The file's bytes are read as code page 1251 text. A file that does not parse leaves every
    // counter as it was.
    const XmlNodeHandle top = XmlNodeHandle::ParseText(AnsiToWide(bytes, 1251));
    if (top.IsEmpty()) return;

    ReadCounter(top, L"allrubrics", hashes.allrubrics);
    ReadCounter(top, L"allissues", hashes.allissues);
    ReadCounter(top, L"allnews", hashes.allnews);
    ReadCounter(top, L"eventgallery", hashes.eventgallery);
    ReadCounter(top, L"newsoneday", hashes.newsoneday);
    ReadCounter(top, L"newsthreeday", hashes.newsthreeday);
    ReadCounter(top, L"newssevenday", hashes.newssevenday);
    ReadCounter(top, L"activethemes", hashes.activethemes);
    // The scalar counters keep their value when absent, but each map is replaced whole.
    for (const MapElement& element : kMapElements) {
        // A missing element empties its map.
        hashes.ReplaceMap(element.map, ReadMap(top.ChildByName(element.wideName)));
    }
}

void ForgetStoredHashes() {
    const std::wstring folder = GetOptions().ProgramFolderFor(L"ForgetStoredHashes");
    if (!folder.empty()) DeleteFileW((folder + kHashesFile).c_str());
    // The file is deleted even when no Hashes object exists yet; then there is nothing in memory
    // to reset.
    Hashes* const hashes = g_Hashes.load();
    if (hashes == nullptr) return;
    for (std::atomic<int32_t>* counter : {&hashes->allnews, &hashes->eventgallery, &hashes->activethemes,
                                          &hashes->allrubrics, &hashes->allissues, &hashes->newsoneday,
                                          &hashes->newsthreeday, &hashes->newssevenday}) {
        *counter = 0;
    }
    for (const MapElement& element : kMapElements) hashes->ReplaceMap(element.map, Hashes::CounterMap());
}

void SaveHashes(const Hashes& hashes) {
    const std::wstring folder = GetOptions().ProgramFolderFor(L"SaveHashes");
    if (folder.empty()) return;
    // Elements are written in a different order from the one LoadHashes reads, which does not
    // matter since it looks each up by name.
    std::string text = "<hash>";
    text += Element("allnews", hashes.allnews);
    text += Element("eventgallery", hashes.eventgallery);
    text += Element("allrubrics", hashes.allrubrics);
    text += Element("allissues", hashes.allissues);
    text += Element("newsoneday", hashes.newsoneday);
    text += Element("newsthreeday", hashes.newsthreeday);
    text += Element("newssevenday", hashes.newssevenday);
    text += Element("activethemes", hashes.activethemes);
    for (const MapElement& element : kMapElements) {
        text += std::string("<") + element.name + ">";
        for (const auto& entry : hashes.MapCopy(element.map)) {  // ascending ids
            text += "<item id=\"" + std::to_string(entry.first) + "\">" +
                    std::to_string(entry.second) + "</item>";
        }
        text += std::string("</") + element.name + ">";
    }
    text += "</hash>";
    // The text holds only tags and ASCII digits, so it reads the same under the code page
    // LoadHashes uses.
    WriteWholeFile(folder + kHashesFile, text);
}
