// The main page's commands: the command bar, its popup menu, the children's
// WM_COMMAND, the navigation actions and the two archive actions of the
// current article or gallery. Everything runs on the UI thread.
#include "core/ArticleFiles.h"
#include "core/FileSystem.h"
#include "core/Globals.h"
#include "core/Hashes.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/ScreenState.h"
#include "core/StringTable.h"
#include "core/Trace.h"
#include "service/Application.h"
#include "service/ArchivedPhotoFetch.h"
#include "service/HttpClient.h"
#include "service/UpdateAll.h"
#include "service/UpdateDispatcher.h"
#include "service/WorkerThreads.h"
#include "store/DbManager.h"
#include "store/StoreGuard.h"
#include "ui/ArticlePageBuilder.h"
#include "ui/DialogSupport.h"
#include "ui/Dialogs.h"
#include "ui/MainPage.h"
#include "ui/MainPageCommands.h"
#include "ui/MainPageLayout.h"
#include "ui/MessageBox.h"

#include <atomic>
#include <string>

namespace {

int32_t TrackMenu(HMENU menu, UINT flags, int32_t x, int32_t y, HWND owner) {
    return static_cast<int32_t>(TrackPopupMenuEx(menu, flags, x, y, owner, nullptr));
}

std::atomic<PopupMenuFunction> g_PopupMenu{&TrackMenu};

// Clear when the tap that dismissed the last menu is still on its way to the
// menu button: that tap must not open the menu again.
int32_t g_MenuArmed = 1;

struct MenuItem {
    int32_t command;  // 0: a separator
    const wchar_t* key;
};
const MenuItem kArchiveItems[] = {{IDM_CLEAR_LIST, L"menu6"}, {IDM_CLEAR_ALL, L"menu7"}, {0, nullptr}};
const MenuItem kItems[] = {{IDM_UPDATE_ALL, L"menu5"}, {IDM_SETTINGS, L"menu3"}, {0, nullptr},
                           {IDM_HELP, L"menu4"},       {IDM_ABOUT, L"menu2"},    {0, nullptr},
                           {IDM_EXIT, L"menu1"}};

void AppendItems(HMENU menu, const MenuItem* items, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const UINT position = static_cast<UINT>(GetMenuItemCount(menu));
        if (items[i].command == 0) {
            InsertMenuW(menu, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        } else {
            InsertMenuW(menu, position, MF_BYPOSITION | MF_STRING, static_cast<UINT_PTR>(items[i].command),
                        GetStringTable().GetString(items[i].key).c_str());
        }
    }
}

// A pen-down on the bar's menu button waiting in the queue: the tap that
// dismissed the menu also reaches the bar.
bool DismissingTapReachesMenuButton(const CToolBarControl& bar) {
    MSG pending{};
    if (bar.GetHwnd() == nullptr ||
        !PeekMessageW(&pending, bar.GetHwnd(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE)) {
        return false;
    }
    const POINT point{static_cast<int16_t>(LOWORD(pending.lParam)), static_cast<int16_t>(HIWORD(pending.lParam))};
    return PtInRect(&bar.HitRect(CToolBarControl::kMenuRect), point) != 0;
}

void SetArchiveDirty() {
    GetHashes().archivedDocsDirty = 1;
    GetHashes().archivedGalleriesDirty = 1;
}

}  // namespace

PopupMenuFunction SetPopupMenuFunction(PopupMenuFunction function) {
    return g_PopupMenu.exchange(function != nullptr ? function : &TrackMenu);
}

int32_t CMainPage::Confirm(const wchar_t* key, UINT flags) const {
    return ShowScreenMessageBox(mainWindow, GetStringTable().GetString(key).c_str(),
                                GetStringTable().GetString(L"title").c_str(), flags);
}

void CMainPage::OnCommandBar(HWND, int32_t, int32_t command) {
    if (inputLocked_ != 0 || command >= 8) return;
    switch (command) {
        case CB_ARCHIVE: SwitchSection(SEC_ARCHIVE, PS_CATALOGUE, 0); break;
        case CB_SEARCH: SwitchSection(SEC_SEARCH, PS_NONE, 0); break;
        case CB_UPDATE: Refresh(); break;
        case CB_ADD_TO_ARCHIVE: AddToArchive(); break;
        case CB_KEYBOARD:
            if (IsSipVisible()) {
                HideSip();
            } else {
                ShowSip();
                if (application_ != nullptr && application_->sectionMode.load() == -1) searchPanel_.FocusEdit();
            }
            break;
        case CB_DELETE: OnDeleteButton(); break;
        case CB_DELETE_DONE: {
            CItemListCtrl* list = currentPage_ != nullptr ? currentPage_->DocumentList() : nullptr;
            if (list != nullptr) {
                list->deleteMode = false;
                InvalidateRect(list->GetHwnd(), nullptr, FALSE);
                currentPage_->UpdateView(0);
            }
            commandBar_.SetState(CB_DELETE);
            break;
        }
        case CB_MENU: {
            const int32_t section = currentPage_ != nullptr ? currentPage_->section
                                    : application_ != nullptr ? application_->currentSection.load()
                                                              : -1;
            OnMenuCommand(ShowMenu(section));
            break;
        }
        default: break;
    }
}

// The refresh button: the page's data fetched again whatever the counters
// say. The counters are asked first, on a worker: meanwhile the progress
// line shows and the screen answers (a link taken meanwhile ends the wait).
void CMainPage::Refresh() {
    if (currentPage_ == nullptr || currentPage_->section == SEC_ARCHIVE) return;
    if (!IsConnected()) {
        ShowNoConnection();
        return;
    }
    progressLine_.Start(1);
    if (application_ != nullptr && currentPage_->StartRefresh()) {
        // The line holds short of its end until the page's data come.
        progressLine_.SetTarget(10);
        refreshAwaited_ = 1;
        return;
    }
    EndRefreshStep(currentPage_->RefreshData());
}

void CMainPage::OnCountersReady(int32_t section, int32_t ticket) {
    if (section < 0 || section >= kSectionCount || &sections_[section] != currentPage_) return;
    const int32_t answer = currentPage_->ContinueRefresh(ticket);
    if (answer != CContentPage::kRefreshDropped) refreshAwaited_ = 0;
    EndRefreshStep(answer);
}

void CMainPage::EndLeftRefresh(bool lineTakenOver) {
    // Only the current page refreshes: another one shown leaves it, too.
    if (refreshAwaited_ == 0 || (currentPage_ != nullptr && currentPage_->AwaitsRefresh())) return;
    refreshAwaited_ = 0;
    if (!lineTakenOver) HideProgressLineNow();
}

void CMainPage::EndRefreshStep(int32_t answer) {
    // A worker's WM_DATA_READY ends the progress; a refresh that the page
    // no longer waits for was ended when the page left it.
    if (answer != kUpdateStarted && answer != CContentPage::kRefreshDropped) progressLine_.Finish(1);
}

void CMainPage::ShowNoConnection() const {
    Confirm(L"noinet", MB_ICONEXCLAMATION);
}

int32_t CMainPage::ShowMenu(int32_t section) {
    if (g_MenuArmed == 0) {
        g_MenuArmed = 1;
        return -1;
    }
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return -1;
    if (section == SEC_ARCHIVE) AppendItems(menu, kArchiveItems, std::size(kArchiveItems));
    AppendItems(menu, kItems, std::size(kItems));
    RECT client{};
    GetClientRect(mainWindow, &client);
    POINT anchor{client.right, client.bottom - BottomBarHeight()};
    ClientToScreen(mainWindow, &anchor);
    const int32_t chosen =
        g_PopupMenu.load()(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTALIGN, anchor.x, anchor.y, mainWindow);
    // The tap that dismissed the menu on the menu button also reaches the
    // bar (so on the device, and under Wine as checked): that tap opens nothing.
    g_MenuArmed = (chosen == 0 && DismissingTapReachesMenuButton(commandBar_)) ? 0 : 1;
    DestroyMenu(menu);
    return chosen;
}

void CMainPage::OnMenuCommand(int32_t command) {
    switch (command) {
        case IDM_UPDATE_ALL: UpdateAll(); break;
        case IDM_SETTINGS:
            ShowSettingsDialog();
            ApplySettings();
            break;
        case IDM_HELP: ShowHelpDialog(); break;
        case IDM_ABOUT: ShowAboutDialog(); break;
        case IDM_EXIT: PostMessageW(mainWindow, WM_CLOSE, 0, 0); break;
        case IDM_CLEAR_LIST: ClearArchiveList(); break;
        case IDM_CLEAR_ALL: ClearWholeArchive(); break;
        case -1: break;
        default:
            // Dismissed.
            HideSipButton();
            commandBar_.Invalidate(commandBar_.GetHwnd());
            break;
    }
}

void CMainPage::UpdateAll() {
    // One pass at a time: until the running one has reported, another is refused.
    if (updateAllRunning_ != 0) return;
    if (Confirm(L"update_all", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    HideSip();
    HideSipButton();
    if (!IsConnected()) {
        ShowNoConnection();
    } else {
        updateIndicator_.Start();
        if (StartUpdateAll(updateIndicator_.GetHwnd())) {
            updateAllRunning_ = 1;
        } else {
            // No pass will ever hide the panel and unlock the input.
            Trace(L"[UpdateAll] the pass could not start\r");
            updateIndicator_.Hide();
        }
    }
    commandBar_.Invalidate(commandBar_.GetHwnd());
}

void CMainPage::TellUpdateAllOutcome(WPARAM success, LPARAM shortfall) {
    // A pass that shut-down stopped has nobody left to tell.
    if (WorkersStopping()) return;
    if (success != 0) {
        Confirm(L"update_completed", MB_ICONINFORMATION | MB_SETFOREGROUND);
    } else if (shortfall == kPassNoConnection) {
        ShowNoConnection();
    } else if (shortfall == kPassCancelled) {
        // The reader's own doing: no warning.
        Confirm(L"update_cancelled", MB_ICONINFORMATION | MB_SETFOREGROUND);
    } else {
        Confirm(L"update_failed", MB_ICONEXCLAMATION | MB_SETFOREGROUND);
    }
}

// The language may have changed: every text on the screen is read again.
void CMainPage::ApplySettings() {
    GetStringTable().LoadLanguage(GetOptions().language);
    // The service answers in the reader's language from now on, help first.
    if (application_ != nullptr) application_->FollowLanguageOption();
    SetWindowTextW(mainWindow, GetStringTable().GetString(L"title").c_str());
    searchPanel_.RefreshTexts();
    if (currentPage_ != nullptr && currentPage_->state != PS_NONE) searchPanel_.Hide();
    if (application_ == nullptr || application_->sectionMode.load() != PS_PHOTO) {
        tabBar_.Layout();
        tabBar_.Invalidate(tabBar_.GetHwnd());
        commandBar_.Invalidate(commandBar_.GetHwnd());
    }
    if (currentPage_ != nullptr) {
        if (currentPage_->NavBar().GetHwnd() != nullptr) {
            currentPage_->NavBar().Invalidate(currentPage_->NavBar().GetHwnd());
        }
        currentPage_->UpdateView(0);
    }
}

void CMainPage::ClearArchiveList() {
    if (Confirm(L"clear_list", MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
    CContentPage& archive = sections_[SEC_ARCHIVE];
    if (currentPage_ != &archive) return;
    if (archive.listId == 1 || archive.listId == 2) {
        const int32_t mode = archive.listId - 1;
        if (!GuardStore(L"IDM_CLEAR_LIST", [&] { GetDbManager()->ClearArchive(mode); })) return;
        if (mode == 0) {
            SetArchiveDirty();
        } else {
            g_ArchivedGalleries.Clear();
            GetHashes().archivedGalleriesDirty = 1;
        }
    }
    archive.SetState(PS_CATALOGUE, 0, 1);
}

void CMainPage::ClearWholeArchive() {
    if (Confirm(L"clear_all", MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
    if (!GuardStore(L"IDM_CLEAR_ALL", [] { GetDbManager()->ClearArchive(2); })) return;
    g_ArchivedGalleries.Clear();
    SetArchiveDirty();
    if (currentPage_ == &sections_[SEC_ARCHIVE]) currentPage_->SetState(PS_CATALOGUE, 0, 1);
}

void CMainPage::OnCommand(HWND, WPARAM wParam, LPARAM) {
    const int32_t id = LOWORD(wParam);
    if (id == IDM_CLOSE) {
        PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    } else if (id == ChildId(kSearchPanelChild)) {
        // The search panel's GO: its request file is written.
        if (currentPage_ != nullptr) currentPage_->searchCount = -1;
        SwitchSection(SEC_SEARCH, PS_LIST, 0);
    } else if (id == ChildId(kLoadingViewChild)) {
        KillTimer(mainWindow, IDT_FIRST_LOAD);
        FirstLoad();
    }
}

void CMainPage::OnNavigate(int32_t action) {
    if (inputLocked_ != 0) return;
    switch (action) {
        case NAV_BACK:
        case NAV_TITLE:
            HideProgressLineNow();
            if (currentPage_ != nullptr) currentPage_->SetState(PS_BACK, 0, 0);
            break;
        case NAV_ADD_TO_ARCHIVE: AddToArchive(); break;
        case NAV_DELETE: OnDeleteButton(); break;
        case NAV_PREV:
        case NAV_NEXT:
            if (currentPage_ == nullptr || FullScreenViewShown()) break;
            if (action == NAV_NEXT) {
                currentPage_->ShowNext();
            } else {
                currentPage_->ShowPrevious();
            }
            break;
        default: break;
    }
}

void CMainPage::OnDeleteButton() {
    if (currentPage_ == nullptr) return;
    CContentPage& page = *currentPage_;
    if (page.state == PS_LIST) {
        CItemListCtrl* list = page.DocumentList();
        if (list == nullptr) return;
        const bool on = !list->deleteMode.load();
        list->deleteMode = on;
        InvalidateRect(list->GetHwnd(), nullptr, FALSE);
        commandBar_.SetState(on ? CB_DELETE_DONE : CB_DELETE);
    } else if (page.state == PS_DOCUMENT) {
        if (Confirm(L"delitem", MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) == IDYES) page.DeleteCurrentItem();
    }
}

void CMainPage::AddToArchive() {
    // The archive is read offline: an article whose text has not come yet
    // is not kept without it.
    if (currentPage_ != nullptr && currentPage_->state == PS_DOCUMENT &&
        !FileExists(ArticleTextPath(currentPage_->documentId))) {
        Confirm(L"archive_needs_text", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (Confirm(L"addtoarchive", MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) != IDYES) return;
    if (currentPage_ == nullptr) return;
    CContentPage& page = *currentPage_;
    if (page.state == PS_PHOTO) {
        ShowWaitCursor(true);
        bool archived = false;
        GuardStore(L"AddToArchive", [&] {
            DbManager& store = *GetDbManager();
            store.SaveGalleryToArchive(page.galleryId, 0, page.article.id);
            archived = store.IsGalleryArchived(page.galleryId);
        });
        if (archived) {
            // The first icon, which offers the archive, goes.
            page.NavBar().SetElements(59);
            GetHashes().archivedGalleriesDirty = 1;
            FetchArchivedGallery(page.galleryId);
        }
    } else if (page.state == PS_DOCUMENT) {
        ShowWaitCursor(true);
        ArchiveArticle(page.documentId, page.section == SEC_SEARCH);
    } else {
        return;
    }
    ShowWaitCursor(false);
}

// The page file first, then the row; a page whose row did not come is removed,
// so the folder holds no page without its article.
void CMainPage::ArchiveArticle(int32_t articleId, bool fromSearch) {
    bool archived = false;
    if (!GuardStore(L"AddToArchive", [&] { archived = GetDbManager()->IsDocArchived(articleId); }) || archived) return;
    const std::wstring folder = GetOptions().DocumentsFolderFor(L"AddToArchive");
    if (folder.empty()) return;
    const std::wstring path = folder + L"\\d" + std::to_wstring(articleId) + L".html";
    if (BuildArchivePage(articleId, path) != 1) {
        DeleteFileW(path.c_str());
        return;
    }
    GuardStore(L"AddToArchive", [&] {
        GetDbManager()->SaveArticleToArchive(articleId, fromSearch ? 1 : 0);
        archived = GetDbManager()->IsDocArchived(articleId);
    });
    if (!archived) {
        DeleteFileW(path.c_str());
        return;
    }
    commandBar_.SetState(CToolBarControl::kNoAction);
    SetArchiveDirty();
    // What its page shows is kept too: its picture and its gallery whole.
    ArticleRecord article;
    if (GuardStore(L"AddToArchive", [&] { GetDbManager()->ReadArticle(articleId, article); })) {
        FetchArchivedArticle(article);
    }
}

int32_t CMainPage::BuildArchivePage(int32_t articleId, const std::wstring& path) {
    ArticleRecord article;
    int32_t found = 0;
    if (!GuardStore(L"BuildArchivePage", [&] { found = GetDbManager()->ReadArticle(articleId, article); }) ||
        found == 0) {
        return 0;
    }
    ArticlePageTexts texts;
    texts.stylesheet = application_ != nullptr ? application_->Stylesheet() : std::wstring();
    texts.noText = GetStringTable().GetString(L"no_text");
    texts.links = GetStringTable().GetString(L"links");
    return WriteArchivedArticlePage(path, BuildArchivedArticlePage(article, texts));
}

bool CMainPage::FullScreenViewShown() const {
    return bannerViewer_.IsVisible() != 0 || bigBanner_.IsVisible() != 0;
}
