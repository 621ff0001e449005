// The main page's program messages.
#include "adv/AdvMgr.h"
#include "core/Globals.h"
#include "core/Hashes.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/Trace.h"
#include "service/Application.h"
#include "service/UpdateDispatcher.h"
#include "store/DbManager.h"
#include "store/StoreGuard.h"
#include "ui/MainPage.h"
#include "ui/MainPageLayout.h"
#include "ui/MessageBox.h"
#include "ui/ScreenMetrics.h"

#include "core/StringTable.h"

#include <algorithm>

namespace {

bool Shown(const CWindowBase& control) {
    return control.IsVisible() != 0;
}

}  // namespace

// Every message answers 1, except the two picture messages, whose answer reports whether the
// bitmap was taken.
int32_t CMainPage::OnUserMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SEARCH_DONE:
            // A finished search clears any forced update and takes the progress line down at once.
            GetOptions().forceUpdate = 0;
            HideProgressLineNow();
            return 1;
        case WM_NAVIGATE: OnNavigate(static_cast<int32_t>(lParam)); return 1;
        case WM_TAB_SELECTED: {
            // Tabs are ignored while any lock bit is set.
            if (inputLocked_ != 0) return 1;
            const int32_t section = static_cast<int32_t>(lParam);
            // Only sections 0 to SEC_PHOTO have tabs; any other number is dropped.
            if (section < 0 || section > SEC_PHOTO) return 1;
            int32_t state = PS_REFRESH;
            // Tapping the tab of the section already shown switches it to its start state; any
            // other section is switched to with PS_REFRESH.
            if (currentPage_ == &sections_[section]) state = sections_[section].StartState();
            SwitchSection(section, state, 0);
            return 1;
        }
        case WM_REQUEST_DONE:
            if (Shown(progressLine_)) progressLine_.Invalidate(progressLine_.GetHwnd());
            return 1;
        case WM_SET_PROGRESS:
            // wParam 0 finishes a visible line with lParam. 1 and 2 start a hidden line with
            // wParam, and only 1 also sets lParam as the target. Other values do nothing.
            if (wParam == 0) {
                if (Shown(progressLine_)) progressLine_.Finish(static_cast<int32_t>(lParam));
            } else if (wParam == 1 || wParam == 2) {
                if (!Shown(progressLine_)) progressLine_.Start(static_cast<int32_t>(wParam));
                if (wParam != 2) progressLine_.SetTarget(static_cast<int32_t>(lParam));
            }
            return 1;
        case WM_LOCK_INPUT: {
            // Each holder owns one bit of inputLocked_, and a holder number outside 0 to
            // kLockByUpdateIndicator counts as the progress line. For example, lParam 1 gives bit
            // 2, which is set when wParam is 0 and cleared otherwise, so the input stays locked
            // until every holder has let go.
            const LPARAM holder = lParam >= 0 && lParam <= kLockByUpdateIndicator ? lParam : kLockByProgressLine;
            const int32_t hold = 1 << static_cast<int32_t>(holder);
            inputLocked_ = wParam == 0 ? inputLocked_ | hold : inputLocked_ & ~hold;
            return 1;
        }
        case WM_USER_ACTIVITY:
            // lParam 1 comes from paging in the navigation bar, which keeps the sliding banner.
            // Any other activity ends the slide and focuses the page's view, then a shown banner
            // viewer, or else a shown big banner, takes the focus.
            if (lParam == 1) return 1;
            EndSlideOnActivity();
            if (currentPage_ != nullptr) currentPage_->FocusView();
            if (Shown(bannerViewer_)) {
                bannerViewer_.SetFocus();
            } else if (Shown(bigBanner_)) {
                bigBanner_.SetFocus();
            }
            return 1;
        case WM_IMAGE_READY: {
            const auto key = static_cast<uint32_t>(wParam);
            const auto bitmap = reinterpret_cast<HBITMAP>(lParam);
            // With no page the bitmap is refused with 0.
            return currentPage_ != nullptr ? currentPage_->OnImageReady(key, bitmap) : 0;
        }
        case WM_COVER_READY: {
            const auto key = static_cast<uint32_t>(wParam);
            // A picture that is not adopted is refused; an adopted one is shown by every section,
            // not only the current one.
            if (!AdoptCataloguePicture(key, reinterpret_cast<HBITMAP>(lParam))) return 0;
            for (CContentPage& page : sections_) page.ShowCataloguePicture(key);
            return 1;
        }
        case WM_SHOW_LIST_BANNER: OnShowListBanner(); return 1;
        case WM_BANNERS_READY:
        case WM_BANNERS_RELOAD:
            // The list is redrawn for new banners only when no update-all pass runs, the current
            // page shows its list and neither banner covers it.
            if (updateAllRunning_ == 0 && currentPage_ != nullptr && currentPage_->state == PS_LIST &&
                !Shown(bannerViewer_) && !Shown(bigBanner_)) {
                currentPage_->UpdateView(0);
            }
            return 1;
        case WM_DATA_READY: OnDataReady(wParam, lParam); return 1;
        case WM_SERVICE_BACK:
            // Before the first load, the load itself asks for everything.
            if (firstLoadDone_ != 0) {
                if (application_ != nullptr) application_->AskWhatStartMissed();
                GetAdvMgr()->ServiceBack();
            }
            return 1;
        case WM_COUNTERS_READY:
            OnCountersReady(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
            return 1;
        case WM_CHANGE_PAGE_STATE:
            // A list's Enter or tap is refused while the input is locked, as
            // tabs and commands are: it would open or delete beside the
            // download or the pass.
            if (inputLocked_ == 0) OnChangePageState(wParam, lParam);
            return 1;
        case WM_DELETE_ITEM:
            if (inputLocked_ == 0) OnDeleteItem(wParam, lParam);
            return 1;
        case WM_UPDATE_ALL_DONE:
            TellUpdateAllOutcome(wParam, lParam);
            // The outcome is told first and the issues section refilled at its catalogue level;
            // the running flag is cleared last, so banner messages skip redrawing until here.
            sections_[SEC_ISSUES].Fill(PS_CATALOGUE);
            if (currentPage_ != nullptr) currentPage_->FocusView();
            updateAllRunning_ = 0;
            return 1;
        case WM_NEXT_SECTION:
        case WM_PREV_SECTION:
            if (inputLocked_ == 0) MoveSection(message == WM_NEXT_SECTION);
            return 1;
        case WM_HOTKEY_DIGIT:
            if (inputLocked_ != 0) return 1;
            // The digits are posted, so the command bar's handler runs after this message returns.
            // '2' repeats the bar's current action and does nothing when it has none.
            if (wParam == '1') {
                PostMessageW(mainWindow, WM_COMMAND_BAR, 0, CB_SEARCH);
            } else if (wParam == '2') {
                if (commandBar_.State() != CToolBarControl::kNoAction) {
                    PostMessageW(mainWindow, WM_COMMAND_BAR, 0, commandBar_.State());
                }
            } else if (wParam == '3') {
                PostMessageW(mainWindow, WM_COMMAND_BAR, 0, CB_MENU);
            }
            return 1;
        case WM_RESTORE_FOCUS:
            // The focus goes to the first shown of the big banner, the banner viewer, the update
            // indicator and the search panel, else to the page's view.
            if (Shown(bigBanner_)) {
                bigBanner_.SetFocus();
            } else if (Shown(bannerViewer_)) {
                bannerViewer_.SetFocus();
            } else if (Shown(updateIndicator_)) {
                updateIndicator_.SetFocus();
            } else if (Shown(searchPanel_)) {
                searchPanel_.FocusEdit();
            } else if (currentPage_ != nullptr) {
                currentPage_->FocusView();
            }
            return 1;
        default: return 1;
    }
}

void CMainPage::HideProgressLineNow() {
    // A hidden line holds neither the lock nor the pen: finishing it would
    // only let go of another holder's pen.
    if (progressLine_.IsVisible() != 0) progressLine_.Finish(1);
}

void CMainPage::OnDataReady(WPARAM wParam, LPARAM lParam) {
    HideProgressLineNow();
    // wParam carries the section in its high word and the level in its signed low word, so 0xFFFF
    // reads as level -1. SEC_CURRENT stands for the current page's section and is dropped when
    // there is no page.
    int32_t section = static_cast<int32_t>(HIWORD(wParam));
    const int32_t level = static_cast<int16_t>(LOWORD(wParam));
    if (section == SEC_CURRENT) {
        if (currentPage_ == nullptr) return;
        section = currentPage_->section;
    }
    if (section < 0 || section >= kSectionCount) return;
    CContentPage& page = sections_[section];
    // TakeArrival decides whether the data is taken. A taken arrival fills the page even when
    // hidden, but the page is redrawn only when it is current and already in the arrived level's
    // state.
    if (!page.TakeArrival(level, static_cast<int32_t>(lParam), &page == currentPage_)) return;
    page.Fill(level);
    if (&page == currentPage_ && page.state == level) {
        HideProgressLineNow();
        page.UpdateView(0);
    }
}

void CMainPage::OnChangePageState(WPARAM wParam, LPARAM lParam) {
    Trace(L"[WM_CHANGE_PAGE_STATE] id:%d\r", static_cast<int32_t>(wParam));
    if (static_cast<int32_t>(wParam) == -1) {
        // A tap on the banner row: the point inside the banner goes to the
        // manager. y is signed (a tap above the row's band reads negative);
        // the remainder is kept non-negative.
        const CItemListCtrl* list = currentPage_ != nullptr ? currentPage_->DocumentList() : nullptr;
        // Dropped unless the current page's list is shown and holds the banner row, looked up as
        // row -1.
        if (list == nullptr || !Shown(*list) || list->FindRow(-1) < 0) return;
        // The row band is 77 pixels at 96 dpi. At 192 dpi h is 154, and a tap at y = -10 leaves
        // -10 as the remainder, raised to 144.
        const int32_t h = MulDivRound(77, ScreenDpiY(), 96);
        const int32_t x = static_cast<int16_t>(LOWORD(lParam));
        int32_t y = static_cast<int16_t>(HIWORD(lParam)) % h;
        if (y < 0) y += h;
        GetAdvMgr()->OnBannerClick(ShownStatPage(), 1, x, y);
        return;
    }
    if (currentPage_ != nullptr) {
        currentPage_->SetState(static_cast<int32_t>(lParam), static_cast<int32_t>(wParam), 0);
    }
}

void CMainPage::OnDeleteItem(WPARAM wParam, LPARAM) {
    const std::wstring text = GetStringTable().GetString(L"delitem");
    const std::wstring caption = GetStringTable().GetString(L"title");
    if (ShowScreenMessageBox(mainWindow, text.c_str(), caption.c_str(),
                             MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) != IDYES) {
        return;
    }
    CContentPage& archive = sections_[SEC_ARCHIVE];
    // The page is checked after the box, because the current page or its state may have changed
    // while the box was open; in that case nothing is deleted.
    if (currentPage_ != &archive || archive.state != PS_LIST || archive.DocumentList() == nullptr) return;
    const int32_t id = static_cast<int32_t>(wParam);
    const bool deleted = GuardStore(L"WM_DELETE_ITEM", [&] {
        // listId 1 is the list of documents: the record and its bitmap leave memory, then the
        // document and its galleries leave the database. Any other list deletes one gallery. An id
        // not found in memory still reaches the database.
        if (archive.listId == 1) {
            g_ArchivedDocs.Edit([&](std::vector<ListItem>& records) {
                auto found = std::find_if(records.begin(), records.end(), [&](const ListItem& r) { return r.id == id; });
                if (found != records.end()) {
                    DeleteRecordBitmap(*found);
                    records.erase(found);
                }
                return 0;
            });
            GetDbManager()->DeleteArchivedDoc(id);
            GetDbManager()->DeleteArchivedGalleriesOfDoc(id);
        } else {
            g_ArchivedGalleries.Edit([&](std::vector<ArchivedGallery>& records) {
                auto found = std::find_if(records.begin(), records.end(),
                                          [&](const ArchivedGallery& r) { return r.galleryId == id; });
                if (found != records.end()) {
                    DeleteRecordBitmap(*found);
                    records.erase(found);
                }
                return 0;
            });
            GetDbManager()->DeleteArchivedGallery(id, 0, 0);
        }
    });
    // A delete broken off may have left the record in the database: the list
    // is read from it again when it is next shown.
    if (!deleted) {
        GetHashes().archivedDocsDirty = 1;
        GetHashes().archivedGalleriesDirty = 1;
    }
    // The row that holds the id: the list may have moved since the tap.
    const int32_t row = archive.DocumentList()->FindRow(id);
    if (row >= 0) archive.DocumentList()->DeleteRow(row);
    archive.UpdateView(0);
}
