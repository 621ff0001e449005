// The search panel's option list, its file "\data\search.xml" and the
// request path of a search.
#include "core/DateTime.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/ReplyReading.h"
#include "core/StringTable.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"
#include "service/HttpClient.h"
#include "service/ServiceAddress.h"
#include "store/DbManager.h"
#include "ui/SearchPanel.h"

#include <algorithm>
#include <cwchar>

namespace {

std::wstring SearchFilePath() {
    return GetOptions().ProgramFolder() + L"\\data\\search.xml";
}

std::wstring Lang(const wchar_t* key) {
    return GetStringTable().GetString(key);
}

// The file's texts carry the characters that XML reserves as entities, so
// every text the writer stores reads back. The apostrophe is left to
// WideToAnsi, which stores it as "&quote;" (AnsiToWide turns it back).
std::wstring EscapeSearchText(const std::wstring& text) {
    std::wstring escaped;
    escaped.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
            case L'&':
                escaped += L"&amp;";
                break;
            case L'<':
                escaped += L"&lt;";
                break;
            case L'>':
                escaped += L"&gt;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// The service's publications; nothing unless the reply parsed cleanly.
// Ids of 0 or below would read as headers or periods: skipped.
void AddPublications() {
    std::string reply;
    if (RequestWithRetries(ServiceHost(), ServicePath(L"GetPublishingListForSearch"), reply, 2) != 1) return;
    XmlNodeHandle top = ParseReplyOfRequest(reply, L"GetPublishingListForSearch", L"AddPublications");
    if (top.IsEmpty()) return;
    XmlNodeHandle publishings = top.ChildByPath(L"Body/Publishings");
    const int32_t count = publishings.ChildCount();
    if (count == 0) return;
    AddSearchOption(Lang(L"search_issues"), SEARCH_PUBLICATIONS_HEADER, 0);
    for (int32_t i = 0; i < count; ++i) {
        XmlNodeHandle publishing = publishings.ChildAt(i);
        const std::wstring id = ElementText(publishing.ChildByName(L"ID"));
        const auto value = static_cast<int32_t>(_wtol(id.c_str()));
        if (value <= 0) continue;
        AddSearchOption(ElementText(publishing.ChildByName(L"Name")), value, 1);
    }
}

// The ids of the checked items after the item at start, up to the next
// header or period.
std::vector<int32_t> CheckedIdsAfter(size_t start) {
    std::vector<int32_t> ids;
    for (size_t i = start + 1; i < g_SearchItems.size() && g_SearchItems[i].id >= 0; ++i) {
        if (g_SearchItems[i].checked != 0) ids.push_back(g_SearchItems[i].id);
    }
    return ids;
}

// The ids in decimal, separated by ",".
std::wstring JoinIds(const std::vector<int32_t>& ids) {
    std::wstring joined;
    for (int32_t id : ids) {
        if (!joined.empty()) joined += L",";
        joined += std::to_wstring(id);
    }
    return joined;
}

int SearchPeriodDays() {
    if (CSearchPanel::IsItemChecked(SEARCH_WEEK) != 0) return 7;
    if (CSearchPanel::IsItemChecked(SEARCH_MONTH) != 0) return 30;
    if (CSearchPanel::IsItemChecked(SEARCH_YEAR) != 0) return 365;
    return 1;
}

}  // namespace

std::vector<int32_t> CheckedPublicationIds() {
    const size_t header = CSearchPanel::FindItem(SEARCH_PUBLICATIONS_HEADER);
    return header < g_SearchItems.size() ? CheckedIdsAfter(header) : std::vector<int32_t>();
}

void AddSearchOption(const std::wstring& text, int32_t id, int32_t checked) {
    g_SearchItems.push_back(SearchItem{id, text, checked});
}

void SetSearchItemText(const std::wstring& text, int32_t id) {
    const size_t at = CSearchPanel::FindItem(id);
    if (at < g_SearchItems.size()) g_SearchItems[at].text = text;
}

int32_t BuildSearchItems(int32_t& newList) {
    newList = 0;
    if (!g_SearchItems.empty()) return 1;
    std::vector<SearchItem> saved;
    LoadSearchParams(saved);
    // A list saved offline has no publications, so no search could start:
    // once connected it is built anew (the saved words stay).
    const bool lacksPublications = std::none_of(saved.begin(), saved.end(), [](const SearchItem& item) {
        return item.id == SEARCH_PUBLICATIONS_HEADER;
    });
    if (!saved.empty() && !(lacksPublications && IsConnected())) {
        g_SearchItems = std::move(saved);
        return 1;
    }
    newList = 1;
    g_SearchItems.clear();
    std::vector<RubricRecord> rubrics;
    GetDbManager()->ReadRubricList(rubrics);
    if (rubrics.empty()) return 0;
    AddSearchOption(Lang(L"search_rubrics"), SEARCH_RUBRICS_HEADER, 0);
    for (const RubricRecord& rubric : rubrics) AddSearchOption(rubric.name, rubric.id, 1);
    if (IsConnected()) AddPublications();
    AddSearchOption(Lang(L"search_date"), SEARCH_PERIOD_HEADER, 0);
    AddSearchOption(Lang(L"day"), SEARCH_DAY, 1);
    AddSearchOption(Lang(L"week"), SEARCH_WEEK, 0);
    AddSearchOption(Lang(L"month"), SEARCH_MONTH, 0);
    AddSearchOption(Lang(L"year"), SEARCH_YEAR, 0);
    return 1;
}

void SaveSearchParams() {
    std::wstring text = L"<xml><text>" + EscapeSearchText(g_SearchText) + L"</text>";
    for (const SearchItem& item : g_SearchItems) {
        text += L"<item id=\"" + std::to_wstring(item.id) + L"\" check=\"" + (item.checked != 0 ? L"1" : L"0") +
                L"\">" + EscapeSearchText(item.text) + L"</item>";
    }
    text += L"</xml>";
    // A file that cannot be written is left out silently.
    WriteWholeFile(SearchFilePath(), WideToAnsi(text, CP_UTF8));
}

int32_t LoadSearchParams(std::vector<SearchItem>& items) {
    std::string bytes;
    if (!ReadWholeFile(SearchFilePath(), bytes)) return 0;
    XmlNodeHandle top = XmlNodeHandle::ParseText(AnsiToWide(bytes, CP_UTF8));
    if (top.IsEmpty()) return 0;
    for (int32_t i = 0; i < top.ChildCount(); ++i) {
        XmlNodeHandle child = top.ChildAt(i);
        if (child.TextCount() == 0) continue;
        const std::wstring text = child.Text(0);
        if (wcscmp(child.Name(), L"text") == 0) {
            g_SearchText = text;
            continue;
        }
        const wchar_t* id = child.AttributeValue(L"id");
        const wchar_t* check = child.AttributeValue(L"check");
        items.push_back(SearchItem{static_cast<int32_t>(_wtol(id != nullptr ? id : L"0")), text,
                                   _wtol(check != nullptr ? check : L"0") > 0 ? 1 : 0});
    }
    return 1;
}

void BuildSearchPath(CSearchPanel& panel) {
    g_SearchText = panel.Edit().GetText();
    std::wstring path = L"/";
    static const wchar_t kHex[] = L"0123456789abcdef";
    for (unsigned char byte : WideToAnsi(g_SearchText, 1251)) {
        path += L'%';
        path += kHex[byte >> 4];
        path += kHex[byte & 15];
    }
    path += L"/" + SearchDateRange(SearchPeriodDays());
    const std::wstring publicationIds = JoinIds(CheckedPublicationIds());
    path += L"/" + (publicationIds.empty() ? std::wstring(L"0") : publicationIds);
    // The rubrics follow the list's first item, their header.
    path += L"/" + JoinIds(CheckedIdsAfter(0));
    g_SearchPath = path;
}
