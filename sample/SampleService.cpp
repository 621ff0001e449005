/*
 * Answers every request the loopback server takes. Answer sorts the path by its folder prefix and
 * hands the rest to the service, picture, advertising or control branch, with the reader's picture
 * scale taken from the "screen" header unless the address names one. Service and advertising
 * replies come from a SampleDataSet built afresh for each call, from a snapshot of the settings
 * that DataSetConfig copies under lock_. A variant switch between two requests therefore changes
 * what the next one sees, but never half of one. The same lock_ guards the settings, the kept
 * error reports and the picture cache, which all outlive single requests.
 */
#include "sample/SampleService.h"

#include "core/ReplyReading.h"
#include "core/TextUtils.h"
#include "sample/SampleDataSet.h"
#include "sample/SamplePictures.h"

#include <windows.h>

#include <ctime>
#include <iomanip>
#include <filesystem>
#include <fstream>
#include <utility>

namespace {

const char kServiceFolder[] = "/services/WinMobile.svc/";
const char kPictureFolder[] = "/pictures/";
const char kControlFolder[] = "/sample/";
const char kAdvertisingFolder[] = "/adv/";

// Sets rest to what follows the prefix only on a match; a text shorter than the prefix compares
// unequal and leaves rest untouched. Example: "/pictures/a.jpg" with "/pictures/" gives "a.jpg".
bool StartsWith(const std::string& text, const char* prefix, std::string& rest) {
    const size_t length = std::char_traits<char>::length(prefix);
    if (text.compare(0, length, prefix) != 0) return false;
    rest = text.substr(length);
    return true;
}

// Used for answers that carry a message rather than served data, labelled as plain UTF-8 text.
ScriptedReply TextReply(int status, const std::string& text) {
    ScriptedReply reply = ScriptedReply::Status(status, text);
    reply.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    return reply;
}

// The ids that the children of the list carry in their idName element.
std::vector<int32_t> ChildIds(const XmlNodeHandle& list, const wchar_t* idName) {
    std::vector<int32_t> ids;
    // Each child adds one entry in child order, so the result always has as many ids as the list
    // has children.
    for (int32_t i = 0; i < list.ChildCount(); ++i) ids.push_back(ElementNumber(list.ChildAt(i).ChildByName(idName)));
    return ids;
}

// The reader's language that the request's "langv" header names; empty
// unless it is a short word of lower-case letters, since it becomes part of
// a file name.
std::wstring ReaderLanguage(const RecordedRequest& request) {
    const std::string language = request.Header("langv");
    if (language.empty() || language.size() > 8 ||
        language.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) {
        return std::wstring();
    }
    return BytesToWide(language, CP_UTF8);
}

}  // namespace

// NORVALE_SAMPLE_DATA is a narrow build-time string, widened here as UTF-8.
std::wstring DefaultSampleDataFolder() {
    return BytesToWide(NORVALE_SAMPLE_DATA, CP_UTF8);
}

SampleService::SampleService(std::wstring dataFolder, uint16_t port)
    : dataFolder_(std::move(dataFolder)), server_(port) {
    // The lambda captures this, so the handler has to be cleared before the members go, which the
    // destructor does.
    server_.SetHandler([this](const RecordedRequest& request) { return Answer(request); });
}

SampleService::~SampleService() {
    // The handler must not run once the members it uses start to go.
    server_.SetHandler(nullptr);
}

bool SampleService::UseVariant(const std::wstring& name) {
    // An empty name and "base" both select the data set itself and clear the overlay folder. Any
    // other name is checked before the lock is taken, so a refused name leaves the variant and the
    // overlay as they were.
    const bool base = name.empty() || name == L"base";
    const std::wstring folder = base ? std::wstring() : dataFolder_ + L"-" + name;
    if (!base) {
        // Refusing separators, colons and dots keeps the folder a sibling of the data folder. With
        // data folder C:\d and name "changed" the folder is C:\d-changed, while "..\x" is refused.
        if (name.find_first_of(L"\\/:.") != std::wstring::npos) return false;
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
    }
    // Both fields change under one lock, so DataSetConfig never pairs one variant's name with
    // another variant's folder.
    std::lock_guard<std::mutex> hold(lock_);
    variant_ = base ? std::wstring() : name;
    overlayFolder_ = folder;
    return true;
}

std::wstring SampleService::Variant() const {
    std::lock_guard<std::mutex> hold(lock_);
    return variant_;
}

void SampleService::SetCommandSignal(int32_t signal) {
    std::lock_guard<std::mutex> hold(lock_);
    commandSignal_ = signal;
}

void SampleService::SetPicturesStalled(bool stalled) {
    std::lock_guard<std::mutex> hold(lock_);
    picturesStalled_ = stalled;
}

void SampleService::SetErrorLogFile(const std::wstring& path) {
    std::lock_guard<std::mutex> hold(lock_);
    errorLogFile_ = path;
}

void SampleService::SetStopHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> hold(lock_);
    stopHandler_ = std::move(handler);
}

std::vector<std::wstring> SampleService::ErrorReports() const {
    std::lock_guard<std::mutex> hold(lock_);
    return errorReports_;
}

SampleDataSetConfig SampleService::DataSetConfig(const std::wstring& language, int scale) const {
    std::lock_guard<std::mutex> hold(lock_);
    // Copying the settings under the lock gives each SampleDataSet a snapshot; a later UseVariant
    // or SetCommandSignal does not touch a data set already built.
    return SampleDataSetConfig{dataFolder_, overlayFolder_, Address(), commandSignal_, language, scale};
}

std::string SampleService::Reply(const std::wstring& request, const std::wstring& language, int scale) const {
    SampleDataSet dataSet(DataSetConfig(language, scale));
    std::wstring reply;
    // A request the data set cannot answer comes back as an empty string, which ServiceReply turns
    // into 404.
    return dataSet.Reply(request, reply) ? WideToBytes(reply, CP_UTF8) : std::string();
}

int32_t SampleService::Counter(const std::wstring& request) const {
    SampleDataSet dataSet(DataSetConfig(std::wstring()));
    return dataSet.Counter(request);
}

std::vector<int32_t> SampleService::DocumentIds(const std::wstring& request) const {
    // A list reply holds its documents under Body as either "Document" or "Documents"; the first
    // that exists is read.
    const XmlNodeHandle body = ParseCleanReplyBytes(Reply(request)).ChildByName(L"Body");
    XmlNodeHandle list = body.ChildByName(L"Document");
    if (list.IsEmpty()) list = body.ChildByName(L"Documents");
    return ChildIds(list, L"ID");
}

std::vector<int32_t> SampleService::CatalogueIds(const std::wstring& request) const {
    const XmlNodeHandle body = ParseCleanReplyBytes(Reply(request)).ChildByName(L"Body");
    // Galleries carry their id in GalID rather than ID, so they are handled before the common
    // path.
    if (request == L"GetEventGallery") return ChildIds(body.ChildByName(L"Galleries"), L"GalID");
    const wchar_t* list = request == L"GetRubrics"         ? L"Rubric"
                          : request == L"GetActiveTemes"   ? L"Themes"
                          : request == L"GetCurrentIssues" ? L"Issue"
                                                           : L"";
    return ChildIds(body.ChildByName(list), L"ID");
}

std::vector<int32_t> SampleService::ArticleIds() const {
    SampleDataSet dataSet(DataSetConfig(std::wstring()));
    return dataSet.ArticleIds();
}

ScriptedReply SampleService::Answer(const RecordedRequest& request) {
    const std::string path = request.Path();
    std::string rest;
    // The reader's scale as its screen header names it; an address that
    // names a scale of its own (made for the reader that asked for the
    // reply naming it) keeps that one.
    const int readerScale = SamplePictureScale(request.Header("screen"));
    // The prefixes are tried in a fixed order and each branch returns, so a path is served by the
    // first folder it starts with; anything else gets 404.
    if (StartsWith(path, kServiceFolder, rest)) {
        if (rest == "SendErrors") {
            if (request.method != "POST") return TextReply(405, "SendErrors takes a POST");
            // The report is recorded before the reply is looked up, so it is kept even when the
            // data set has no "SendErrors" reply and the answer is 404.
            RecordErrorReport(request);
        }
        return ServiceReply(BytesToWide(rest, CP_UTF8), ReaderLanguage(request), readerScale);
    }
    if (StartsWith(path, kPictureFolder, rest)) {
        // A nonzero scale from TakeScaleMark, named by the address, wins over the header's scale;
        // zero means the address named none.
        const int named = TakeScaleMark(rest);
        return PictureReply(rest, named != 0 ? named : readerScale);
    }
    if (StartsWith(path, kAdvertisingFolder, rest)) {
        const int named = TakeScaleMark(rest);
        return AdvertisingReply(request, rest, named != 0 ? named : readerScale);
    }
    if (StartsWith(path, kControlFolder, rest)) return ControlReply(rest);
    return TextReply(404, "not found");
}

ScriptedReply SampleService::ServiceReply(const std::wstring& name, const std::wstring& language, int scale) {
    const std::string reply = Reply(name, language, scale);
    if (reply.empty()) return TextReply(404, "no such request in the sample data set");
    ScriptedReply answer = ScriptedReply::Ok(reply);
    answer.headers.emplace_back("Content-Type", "text/xml; charset=utf-8");
    return answer;
}

ScriptedReply SampleService::AdvertisingReply(const RecordedRequest& request, const std::string& name, int scale) {
    // The banners' form posts: recorded like every request, for the tests
    // to read. A form's body is the query of the banner's link from its "?"
    // on, as the publisher's form service takes it.
    if (name == "stat" || name == "form") {
        if (request.method != "POST") return TextReply(405, name + " takes a POST");
        if (name == "stat") return StatisticsReply(request);
        // Only the first byte of the form body is checked; the rest is not read.
        if (request.body.empty() || request.body[0] != '?') return TextReply(400, "a form body starts with \"?\"\n");
        return TextReply(200, "OK");
    }
    // Advertising files are read with an empty language, at the scale chosen by Answer.
    const SampleDataSet dataSet(DataSetConfig(std::wstring(), scale));
    std::string bytes;
    if (!dataSet.AdvertisingFile(name, bytes)) return TextReply(404, "no such advertising file");
    ScriptedReply reply = ScriptedReply::Ok(std::move(bytes));
    reply.headers.emplace_back("Content-Type", "text/xml; charset=utf-8");
    return reply;
}

void SampleService::SetStatisticsAnswer(StatisticsAnswer answer, uint32_t holdMs) {
    std::lock_guard<std::mutex> hold(lock_);
    statisticsAnswer_ = answer;
    statisticsHoldMs_ = holdMs;
}

ScriptedReply SampleService::StatisticsReply(const RecordedRequest& request) {
    StatisticsAnswer answer;
    uint32_t holdMs;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The settings are copied under lock_ and used outside it, so Accept, which takes the
        // statistics' own lock, runs without lock_ held.
        answer = statisticsAnswer_;
        holdMs = statisticsHoldMs_;
    }
    // With ServerError this 500 stands and Accept is skipped, so nothing is counted. The other
    // answers count through Accept first, and a refused upload returns 400 at once, without the
    // hold delay.
    ScriptedReply reply = TextReply(500, "statistics are not taken now");
    if (answer != StatisticsAnswer::ServerError) {
        std::string reason;
        if (!statistics_.Accept(request.body, reason)) return TextReply(400, "refused: " + reason + "\n");
        reply = TextReply(200, "OK");
        reply.dropWithoutReply = answer == StatisticsAnswer::CountAndDrop;
    }
    // The hold applies to the 200 and to the 500 alike.
    reply.delayBeforeReplyMs = holdMs;
    return reply;
}

ScriptedReply SampleService::PictureReply(const std::string& name, int scale) {
    // The cache key joins scale and name ("2/logo.png"), so each scale's drawing is kept apart.
    const std::string cacheName = std::to_string(scale) + "/" + name;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The stall check comes before the cache, so even a picture already drawn goes unanswered
        // while pictures are stalled.
        if (picturesStalled_) {
            ScriptedReply stalled;
            stalled.neverAnswer = true;
            return stalled;
        }
        const auto cached = pictures_.find(cacheName);
        if (cached != pictures_.end()) return cached->second;
    }
    std::string bytes;
    std::string contentType;
    // The picture is drawn outside the lock, so other requests go on meanwhile. A failed drawing
    // is not cached and is tried again on the next request.
    if (!MakeSamplePicture(name, scale, bytes, contentType)) return TextReply(404, "no such picture");
    ScriptedReply reply = ScriptedReply::Ok(std::move(bytes));
    reply.headers.emplace_back("Content-Type", contentType);
    std::lock_guard<std::mutex> hold(lock_);
    // emplace keeps an entry that is already there, so when two requests draw the same picture at
    // once, both get the one stored first.
    return pictures_.emplace(cacheName, std::move(reply)).first->second;
}

ScriptedReply SampleService::ControlReply(const std::string& command) {
    std::string argument;
    if (StartsWith(command, "variant/", argument)) {
        return UseVariant(BytesToWide(argument, CP_UTF8)) ? TextReply(200, "variant " + argument + "\n")
                                                : TextReply(404, "no such variant\n");
    }
    // Only digits and '-' are taken, and fewer than ten characters keep the value within int32
    // range for stoi.
    if (StartsWith(command, "cmdsignal/", argument) && !argument.empty() &&
        argument.find_first_not_of("-0123456789") == std::string::npos && argument.size() < 10) {
        SetCommandSignal(std::stoi(argument));
        return TextReply(200, "cmdsignal " + argument + "\n");
    }
    if (command == "stop") {
        std::function<void()> handler;
        {
            // The handler is copied under the lock and called outside it, so it may call back into
            // methods that take lock_.
            std::lock_guard<std::mutex> hold(lock_);
            handler = stopHandler_;
        }
        // Without a stop handler, "stop" falls through to the 404.
        if (handler) {
            handler();
            return TextReply(200, "stopping\n");
        }
    }
    return TextReply(404, "unknown control request\n");
}

void SampleService::RecordErrorReport(const RecordedRequest& request) {
    std::wstring text;
    // When several fields are named "Errordata" the last one wins; without any, an empty report is
    // still kept.
    for (const auto& field : DecodeForm(request.body)) {
        // The program writes an apostrophe as its own escape.
        if (field.first == "Errordata") text = AnsiToWide(field.second, CP_UTF8);
    }
    std::lock_guard<std::mutex> hold(lock_);
    errorReports_.push_back(text);
    // The report stays in memory even without a log file. The log is opened for each report in
    // append mode and gets one line with a local time stamp.
    if (errorLogFile_.empty()) return;
    std::ofstream log(std::filesystem::path(errorLogFile_), std::ios::binary | std::ios::app);
    const std::time_t now = std::time(nullptr);
    log << std::put_time(std::localtime(&now), "%Y-%m-%d %H:%M:%S ") << WideToBytes(text, CP_UTF8) << "\n";
}
