// What the tests of the update dispatcher, the list workers and the
// update-all pass share: a loopback service with replies in the service's
// formats, a program folder with an open main database (and a second
// connection to seed and inspect it), the stored and the service's change
// counters reset, and two windows of the test thread that record the
// messages the workers post and send (the main window and the update
// indicator).
#pragma once

#include "ServiceTestSupport.h"
#include "DeviceSettingsFile.h"
#include "core/Hashes.h"
#include "core/SqliteDb.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The counters of a change-counter reply, or of a Hashes record.
struct CounterValues {
    int32_t eventgallery = 0;
    int32_t activethemes = 0;
    int32_t allrubrics = 0;
    int32_t allissues = 0;
    int32_t newsoneday = 0;
    int32_t newsthreeday = 0;
    int32_t newssevenday = 0;
    std::map<int32_t, int32_t> rubrics;
    std::map<int32_t, int32_t> issues;
    std::map<int32_t, int32_t> themes;  // never in a change-counter reply
    std::map<int32_t, int32_t> galleries;
};

void SetCounters(Hashes& hashes, const CounterValues& values);

// Replies (UTF-8) in the service's frame.
std::string FramedReply(const std::string& body, const std::string& serverInfo = "<StatPage>5</StatPage>");
std::string ErrorReply(int32_t errorId);
std::string CountersReply(const CounterValues& values);
// Documents with these ids; listElement "Document" (news, rubric, issue) or
// "Documents" (theme, which also carries lastChangeId when not 0).
std::string DocumentListReply(const std::vector<int32_t>& ids, const std::string& listElement = "Document",
                              int32_t lastChangeId = 0);
std::string RubricListReply(const std::vector<int32_t>& ids, const std::string& imageUrl = "");
// Themes with their timestamps.
std::string ThemeListReply(const std::vector<std::pair<int32_t, int32_t>>& themes);
std::string IssueListReply(const std::vector<int32_t>& ids);
std::string GalleryListReply(const std::vector<int32_t>& ids);
std::string PhotoGalleryReply(int32_t lastChangeId, int32_t photoCount);
// Full articles for a "GetDocsByDocIdList/" request.
std::string FullArticlesReply(const std::vector<int32_t>& ids);

struct SeenMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::wstring text;  // WM_UPDATE_STATUS (1, text)
};

// A window of the calling thread that records the program's messages.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    HWND Window() const { return window_; }
    std::vector<SeenMessage> Seen() const;
    // The messages of one kind, in order.
    std::vector<SeenMessage> Seen(UINT message) const;
    size_t Count(UINT message) const { return Seen(message).size(); }
    void Clear();
    // Called (on the window's thread) for every message recorded.
    void OnMessage(std::function<void(const SeenMessage&)> callback);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    mutable std::mutex lock_;
    std::vector<SeenMessage> seen_;
    std::function<void(const SeenMessage&)> callback_;
};

class UpdateTest : public ServiceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The service's reply to a request (its name after the service's folder,
    // e.g. "GetRubrics" or "GetDocsByRubric/3").
    void Reply(const std::string& request, const std::string& body);
    void Reply(const std::string& request, ScriptedReply reply);
    // The requests made, as names after the service's folder, in order.
    std::vector<std::string> Requests() const;
    void ClearRequests() { service.ClearRequests(); }

    // Handles this thread's messages until the main window has seen count
    // messages of the kind; false on time-out.
    bool WaitForMain(UINT message, size_t count = 1, DWORD timeoutMs = 15000);
    // The percents of the progress messages, in order.
    std::vector<int32_t> Progress() const;

    void SetOffline(bool offline);
    // Loads language texts (key, pattern) as the interface language.
    void LoadTexts(const std::vector<std::pair<std::string, std::string>>& texts);

    Hashes& Stored();
    Hashes& Service();

    MessageRecorder mainWindow;
    MessageRecorder indicator;
    SqliteDb db;  // a second connection on the main database

private:
    static void ClearGlobalLists();

    std::unique_ptr<DeviceSettingsFile> device_;
    std::wstring savedFolder_;
    int32_t savedAutoupdate_ = 0;
    int32_t savedForceUpdate_ = 0;
    int32_t savedNewstimeout_ = 0;
};
