// The search section's panel: the search words, the "GO" button, a label
// and the option list. Starting a search checks the input, builds
// g_SearchPath, saves the panel's state and posts WM_COMMAND (the panel's
// id, 0) to the parent, which then runs the search.
#pragma once

#include "core/SearchItem.h"
#include "ui/CheckList.h"
#include "ui/StdButton.h"
#include "ui/StdEdit.h"
#include "ui/StdStatic.h"
#include "ui/WindowBase.h"

#include <cstdint>
#include <string>
#include <vector>

// Child control ids.
constexpr int32_t SEARCH_EDIT_ID = 1;
constexpr int32_t SEARCH_BUTTON_ID = 2;
constexpr int32_t SEARCH_LABEL_ID = 3;
constexpr int32_t SEARCH_LIST_ID = 4;
// The search words are at most this long.
constexpr int32_t kSearchTextLimit = 200;

class CSearchPanel : public CWindowBase {
public:
    CSearchPanel();
    ~CSearchPanel() override;

    LRESULT OnPaint(HDC dc, PAINTSTRUCT* paint) override;

    using CWindowBase::Create;
    // The hidden panel window of the class "searchpanel".
    HWND Create(HWND parent, HINSTANCE instance, int32_t id);
    void CreateChildren();
    void Layout(const RECT& rect);
    void RefillList();
    // After a change of language: the label and the headers' and periods' texts.
    void RefreshTexts();
    void FocusEdit();

    // The position of the first item with the id in g_SearchItems, or its end.
    static size_t FindItem(int32_t id);
    // 0 when there is no such item.
    static int32_t IsItemChecked(int32_t id);

    CStdEdit& Edit() { return edit_; }
    CCheckList& List() { return list_; }
    int32_t ControlId() const { return controlId_; }

    // The window procedure's parts.
    void StartSearch();
    void OnListTap(const NMITEMACTIVATE& tap);
    LRESULT OnChildDrawItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnChildMeasureItem(WPARAM wParam, LPARAM lParam);
    void DetachChildren();

private:
    void FillRows();

    CStdEdit edit_;
    CStdButton button_;
    CStdStatic label_;
    CCheckList list_;
    int32_t controlId_ = 0;
};

LRESULT CALLBACK SearchPanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The option list: kept, read from search.xml, or built from the rubrics in
// the database and the service's publications (newList then 1, and the
// caller saves it). 1 when the list exists afterwards.
int32_t BuildSearchItems(int32_t& newList);
// The panel's words and g_SearchItems into "\data\search.xml".
void SaveSearchParams();
// Reads "\data\search.xml" into the list (and its text into g_SearchText);
// 1 when the file was parsed.
int32_t LoadSearchParams(std::vector<SearchItem>& items);
// g_SearchText from the panel's edit box, then g_SearchPath from it and the
// checks.
void BuildSearchPath(CSearchPanel& panel);
// The ids of the checked publications (the items after their header up to
// the next header or period); none without that header.
std::vector<int32_t> CheckedPublicationIds();

void AddSearchOption(const std::wstring& text, int32_t id, int32_t checked);
// Replaces the text of the first item with the id; none: nothing.
void SetSearchItemText(const std::wstring& text, int32_t id);
