/*
 * Builds what the update tests share: helpers that nest XML elements into the service's reply
 * frame, a hidden window that records the program's messages, and the UpdateTest fixture. SetUp
 * saves the options it changes, points the program folder at the test's folder, opens the main and
 * archive databases, zeroes both counter records and makes the main recorder the request notify
 * window. TearDown first waits for the workers, then undoes those steps and restores the saved
 * options. Reply scripts the loopback service under kServiceFolder, and Requests strips that
 * prefix again, so tests name requests without it.
 */
#include "UpdateTestSupport.h"

#include "MessageWindow.h"

#include "core/Globals.h"
#include "core/Options.h"
#include "core/StringTable.h"
#include "platform/cellcore/cellcore.h"
#include "service/Application.h"
#include "service/ChangeCounters.h"
#include "service/HttpClient.h"
#include "service/ListArrivals.h"
#include "service/ServiceWindow.h"
#include "service/WorkerThreads.h"
#include "store/DbManager.h"

#include <filesystem>
#include <fstream>

namespace {

// Prefix that Reply adds to every scripted request and Requests removes from every recorded
// target.
const char kServiceFolder[] = "/services/WinMobile.svc/";
const wchar_t kRecorderClass[] = L"NorvaleUpdateTestRecorder";

// Content goes in as given, so one element's output can be the content of another, e.g.
// Element("ID", "7") gives "<ID>7</ID>".
std::string Element(const std::string& name, const std::string& content) {
    return "<" + name + ">" + content + "</" + name + ">";
}

std::string Number(const std::string& name, int32_t value) {
    return Element(name, std::to_string(value));
}

// Emits one item per map entry in ascending key order, e.g. {{3, 9}} with "Rubrics", "Rubric",
// "RubricID", "CurrentID" gives
// <Rubrics><Rubric><RubricID>3</RubricID><CurrentID>9</CurrentID></Rubric></Rubrics>; an empty map
// gives an empty list element.
std::string CounterList(const std::string& list, const std::string& item, const std::string& idName,
                        const std::string& counterName, const std::map<int32_t, int32_t>& counters) {
    std::string items;
    for (const auto& entry : counters) items += Element(item, Number(idName, entry.first) + Number(counterName, entry.second));
    return Element(list, items);
}

}  // namespace

// allnews is always set to 0 whatever values holds; the four maps, themes included, replace the
// record's maps.
void SetCounters(Hashes& hashes, const CounterValues& values) {
    hashes.allnews = 0;
    hashes.eventgallery = values.eventgallery;
    hashes.activethemes = values.activethemes;
    hashes.allrubrics = values.allrubrics;
    hashes.allissues = values.allissues;
    hashes.newsoneday = values.newsoneday;
    hashes.newsthreeday = values.newsthreeday;
    hashes.newssevenday = values.newssevenday;
    hashes.ReplaceMap(HashMap::Rubrics, values.rubrics);
    hashes.ReplaceMap(HashMap::Issues, values.issues);
    hashes.ReplaceMap(HashMap::Themes, values.themes);
    hashes.ReplaceMap(HashMap::PhotoGalleries, values.galleries);
}

// The Errors element is empty, so the reply carries no error.
std::string FramedReply(const std::string& body, const std::string& serverInfo) {
    return "<R><Technik><Errors/><ServerInfo>" + serverInfo + "</ServerInfo></Technik>" + Element("Body", body) +
           "</R>";
}

// The error number goes into the Errors text ("refused") and also into an Error element, inside an
// otherwise empty Body.
std::string ErrorReply(int32_t errorId) {
    // The importers look for a text of the error list's own, the search for
    // the error's number: the service sends both.
    return "<R><Technik><Errors>refused<Error><ID>" + std::to_string(errorId) +
           "</ID><Message>refused</Message></Error></Errors></Technik><Body><Document/></Body></R>";
}

// AllNews is always sent as 1; values.themes is not sent, and issues use the element name
// CurrentIssuesID, not CurrentID.
std::string CountersReply(const CounterValues& values) {
    return FramedReply(Number("AllNews", 1) + Number("EventGallery", values.eventgallery) +
                       Number("ActiveThemes", values.activethemes) + Number("NewsOneDay", values.newsoneday) +
                       Number("NewsThreeDay", values.newsthreeday) + Number("NewsSevenDay", values.newssevenday) +
                       Number("AllRubrics", values.allrubrics) + Number("AllIssues", values.allissues) +
                       CounterList("Rubrics", "Rubric", "RubricID", "CurrentID", values.rubrics) +
                       CounterList("Issues", "Issue", "IssueID", "CurrentIssuesID", values.issues) +
                       CounterList("PhotoGalleries", "Gallery", "GalID", "CurrentID", values.galleries),
                       "");
}

// Every document has PublishingID 11, IssueID 12, one rubric 3 and the title "Статья <id>". For
// ids {4}, "Documents" and 7, ServerInfo is <StatPage>5</StatPage><LastChangeID>7</LastChangeID>;
// with 0 the LastChangeID element is left out.
std::string DocumentListReply(const std::vector<int32_t>& ids, const std::string& listElement,
                              int32_t lastChangeId) {
    std::string documents;
    for (const int32_t id : ids) {
        documents += Element("Doc", Number("ID", id) + Number("PublishingID", 11) + Number("IssueID", 12) +
                                        Element("Title", "Статья " + std::to_string(id)) +
                                        Element("SubTitle", "s") + Element("Description", "d") +
                                        Element("PubDate", "2011-03-05T10:20:00") + Number("TimeStamp", 1) +
                                        Element("Rubrics", Element("Rubric", Number("ID", 3))));
    }
    std::string serverInfo = "<StatPage>5</StatPage>";
    if (lastChangeId != 0) serverInfo += Number("LastChangeID", lastChangeId);
    return FramedReply(Element(listElement, documents), serverInfo);
}

// Each rubric's Order equals its id, and the same imageUrl goes to every rubric; the list element
// and its items are both named "Rubric".
std::string RubricListReply(const std::vector<int32_t>& ids, const std::string& imageUrl) {
    std::string items;
    for (const int32_t id : ids) {
        items += Element("Rubric", Number("ID", id) + Element("Name", "Рубрика " + std::to_string(id)) +
                                       Number("Order", id) + Element("ImgUrlBig", imageUrl) +
                                       Element("ImgTimestamp", "ts"));
    }
    return FramedReply(Element("Rubric", items), "<StatPage>6</StatPage>");
}

// Each pair is (theme id, timestamp); every theme is placed under rubric 3.
std::string ThemeListReply(const std::vector<std::pair<int32_t, int32_t>>& themes) {
    std::string items;
    for (const auto& theme : themes) {
        items += Element("Theme", Number("ID", theme.first) + Element("Name", "Тема " + std::to_string(theme.first)) +
                                      Number("RubricID", 3) + Number("TimeStamp", theme.second));
    }
    return FramedReply(Element("Themes", items), "<StatPage>6</StatPage>");
}

std::string IssueListReply(const std::vector<int32_t>& ids) {
    std::string items;
    for (const int32_t id : ids) {
        items += Element("Issue", Number("ID", id) + Number("Number", 12) + Element("DatePub", "2010-03-04") +
                                      Element("Publishings", Number("ID", 2) + Element("Name", "Вестник")) +
                                      Element("ImgUrl", "") + Element("ImgTimeStamp", "its"));
    }
    return FramedReply(Element("Issue", items), "<StatPage>6</StatPage>");
}

// ServerInfo always carries LastChangeID 3, whatever ids are given.
std::string GalleryListReply(const std::vector<int32_t>& ids) {
    std::string items;
    for (const int32_t id : ids) {
        items += Element("Gallery", Element("Comments", "c") + Number("CountPhotos", 4) +
                                        Element("DateOut", "2010-03-04") + Number("GalID", id) +
                                        Element("Hint", "Галерея") + Element("ImgSrc", "big") +
                                        Number("StatPage", 31) + Number("Order", id) + Element("SmallImgSrc", "small"));
    }
    return FramedReply(Element("Galleries", items), "<StatPage>6</StatPage><LastChangeID>3</LastChangeID>");
}

// Photos get Orders 1 to photoCount with a distinct big and thumbnail address each; a count of 0
// or less gives an empty Photos element.
std::string PhotoGalleryReply(int32_t lastChangeId, int32_t photoCount) {
    std::string photos;
    for (int32_t i = 1; i <= photoCount; ++i) {
        photos += Element("P", Number("Order", i) + Element("Owner", "o") + Element("Comments", "c") +
                                   Element("PicBig", "http://pictures.invalid/b" + std::to_string(i)) +
                                   Element("PicThumbnail", "http://pictures.invalid/t" + std::to_string(i)));
    }
    return FramedReply(Element("Gallery", Element("Photos", photos)), Number("LastChangeID", lastChangeId));
}

std::string FullArticlesReply(const std::vector<int32_t>& ids) {
    std::string documents;
    for (const int32_t id : ids) {
        documents += Element("Doc", Number("ID", id) + Number("StatPage", 5) + Element("Title", "T") +
                                        Element("SubTitle", "S") + Element("Description", "D") +
                                        Element("PubDate", "2011-03-05T10:20:00") + Number("TimeStamp", 42) +
                                        Element("Authors", "A") + Element("Text", "Body"));
    }
    return FramedReply(Element("Document", documents), "");
}

// The object's address is stored in the window's user data so the static Procedure can find it; a
// message that comes before this finds null and goes to DefWindowProcW.
MessageRecorder::MessageRecorder() {
    window_ = CreateMessageWindow(kRecorderClass, &MessageRecorder::Procedure);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// The user data is cleared before DestroyWindow, so messages sent while the window is destroyed
// are no longer recorded into this object.
MessageRecorder::~MessageRecorder() {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

LRESULT CALLBACK MessageRecorder::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* recorder = reinterpret_cast<MessageRecorder*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Only messages from WM_USER up are recorded, and never WM_REQUEST_DONE; system messages keep
    // their default handling.
    if (recorder == nullptr || message < WM_USER || message == WM_REQUEST_DONE) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    SeenMessage seen{message, wParam, lParam, {}};
    // The status text is copied into the record during the call, so the record does not hold the
    // sender's pointer.
    if (message == WM_UPDATE_STATUS && wParam == 1 && lParam != 0) {
        seen.text = reinterpret_cast<const wchar_t*>(lParam);
    }
    // The callback is copied under the lock and called after it is released, so it can call Seen,
    // Clear or OnMessage without locking the non-recursive mutex twice.
    std::function<void(const SeenMessage&)> callback;
    {
        std::lock_guard<std::mutex> hold(recorder->lock_);
        recorder->seen_.push_back(seen);
        callback = recorder->callback_;
    }
    if (callback) callback(seen);
    return 1;
}

std::vector<SeenMessage> MessageRecorder::Seen() const {
    std::lock_guard<std::mutex> hold(lock_);
    return seen_;
}

// Filters a copy taken under the lock, keeping the order of arrival.
std::vector<SeenMessage> MessageRecorder::Seen(UINT message) const {
    std::vector<SeenMessage> found;
    for (const SeenMessage& seen : Seen()) {
        if (seen.message == message) found.push_back(seen);
    }
    return found;
}

void MessageRecorder::Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    seen_.clear();
}

void MessageRecorder::OnMessage(std::function<void(const SeenMessage&)> callback) {
    std::lock_guard<std::mutex> hold(lock_);
    callback_ = std::move(callback);
}

// Each option changed here is saved first and restored in TearDown.
void UpdateTest::SetUp() {
    ServiceTest::SetUp();
    Options& options = GetOptions();
    savedFolder_ = options.ProgramFolder();
    savedAutoupdate_ = options.autoupdate;
    savedForceUpdate_ = options.forceUpdate;
    savedNewstimeout_ = options.newstimeout;
    // Autoupdate on, forced update off and a news timeout of 1.
    options.autoupdate = 1;
    options.forceUpdate = 0;
    options.newstimeout = 1;
    const std::wstring root = folder.File(L"");
    // The program folder is the test's folder minus the last character of the path File returns
    // for an empty name.
    options.SetProgramFolder(root.substr(0, root.size() - 1));
    // ASSERT_TRUE leaves SetUp on failure, skipping the database opening below.
    ASSERT_TRUE(CreateDirectoryW(folder.File(L"data").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(folder.File(L"user").c_str(), nullptr));
    GetDbManager()->OpenMainDatabase(folder.File(L"data\\database.db"));
    // The photo gallery import keeps archived galleries up to date.
    GetDbManager()->OpenArchiveDatabase(folder.File(L"archive.db"));
    // A second connection on the same file lets tests seed rows and read what the workers wrote.
    db.Open(folder.File(L"data\\database.db"));
    // Default CounterValues give zeros and empty maps for both the stored and the service's
    // counters.
    SetCounters(Stored(), {});
    SetCounters(Service(), {});
    // The service's counters came, and count as fresh, unless a test says
    // otherwise.
    g_ServiceCountersKnown = true;
    g_LastHashesTick = GetTickCount();
    // A new run: no list has come or failed to.
    ForgetListArrivals();
    // The device starts connected; SetOffline rewrites this file.
    device_ = std::make_unique<DeviceSettingsFile>(L"connection = connected");
    // Worker notifications go to mainWindow, which the test thread's message pump must deliver.
    SetRequestNotifyWindow(mainWindow.Window());
}

void UpdateTest::TearDown() {
    // Waiting comes first so no worker still touches the globals, databases or options while they
    // are torn down.
    EXPECT_TRUE(WaitForWorkersToEnd());
    AllowWorkers();
    SetRequestNotifyWindow(nullptr);
    ClearGlobalLists();
    device_.reset();
    db.Close();
    ReleaseDbManager();
    // Points the string table at a file name under user that this fixture never writes and reloads
    // language 0, undoing any LoadTexts.
    GetStringTable().SetFile(folder.File(L"user\\none.dat"));
    GetStringTable().LoadLanguage(0);
    Options& options = GetOptions();
    options.autoupdate = savedAutoupdate_;
    options.forceUpdate = savedForceUpdate_;
    options.newstimeout = savedNewstimeout_;
    options.SetProgramFolder(savedFolder_);
    ServiceTest::TearDown();
}

// Empties every global list and the current article so the next test starts without earlier
// results.
void UpdateTest::ClearGlobalLists() {
    g_SearchPath.clear();
    g_NewsItems.Clear();
    g_RubricDocs.Clear();
    g_IssueDocs.Clear();
    g_ThemeDocs.Clear();
    g_SearchResults.Clear();
    g_ArchivedDocs.Clear();
    g_RubricList.Clear();
    g_ThemeList.Clear();
    g_IssueList.Clear();
    g_GalleryList.Clear();
    g_GalleryPhotos.Clear();
    g_ArchivedGalleries.Clear();
    g_CurrentArticle.Set(ArticleRecord());
}

void UpdateTest::Reply(const std::string& request, const std::string& body) {
    Reply(request, ScriptedReply::Ok(body));
}

void UpdateTest::Reply(const std::string& request, ScriptedReply reply) {
    service.Script(kServiceFolder + request, std::move(reply));
}

// Targets without the service's prefix are kept whole.
std::vector<std::string> UpdateTest::Requests() const {
    std::vector<std::string> names;
    const size_t prefix = strlen(kServiceFolder);
    for (const RecordedRequest& request : service.Requests()) {
        const std::string target = request.target;
        names.push_back(target.compare(0, prefix, kServiceFolder) == 0 ? target.substr(prefix) : target);
    }
    return names;
}

// Pumps this thread's messages, so it must run on the thread that created the recorder windows.
bool UpdateTest::WaitForMain(UINT message, size_t count, DWORD timeoutMs) {
    return PumpMessagesUntil([&] { return mainWindow.Count(message) >= count; }, timeoutMs);
}

std::vector<int32_t> UpdateTest::Progress() const {
    std::vector<int32_t> percents;
    // Each progress message carries its percent in lParam.
    for (const SeenMessage& seen : mainWindow.Seen(WM_SET_PROGRESS)) percents.push_back(int32_t(seen.lParam));
    return percents;
}

// Rewrites the device file and also delivers the matching connection status the way the main
// window would hear it.
void UpdateTest::SetOffline(bool offline) {
    device_->Rewrite(offline ? L"connection = offline" : L"connection = connected");
    // As the main window hears it from the connection manager.
    HearConnectionStatus(offline ? CONNMGR_STATUS_DISCONNECTED : CONNMGR_STATUS_CONNECTED);
}

// Builds a languages file with one element per pair, the key as element name, for language id 0;
// it is written in binary mode so the bytes stay as given.
void UpdateTest::LoadTexts(const std::vector<std::pair<std::string, std::string>>& texts) {
    std::string file = "<languages><language id=\"0\">";
    for (const auto& text : texts) file += Element(text.first, text.second);
    file += "</language></languages>";
    const std::wstring path = folder.File(L"user\\languages.dat");
    std::ofstream(std::filesystem::path(path), std::ios::binary) << file;
    GetStringTable().SetFile(path);
    GetStringTable().LoadLanguage(0);
}

// The program's own counter record, as SetUp reset it.
Hashes& UpdateTest::Stored() {
    return GetHashes();
}

// The counters held as the service's, on the application object.
Hashes& UpdateTest::Service() {
    return GetApplication()->serverHashes;
}
