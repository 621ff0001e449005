// The sample service: a stand-in for the publisher's web service that runs
// on a loopback port, in a test's own process or as norvale_sample_service.exe
// (scripts/sample-service), and serves the data set under sample/data.
//
// What it serves, over HTTP/1.0 like the real service:
//   /services/WinMobile.svc/ + "GetNewsAllShort/<days>" (1, 3 or 7 days of
//     news), "GetRubrics", "GetDocsByRubric/<id>", "GetActiveTemes",
//     "GetDocsForTheme/<id>", "GetCurrentIssues", "GetDocsByIssue/<id>",
//     "GetEventGallery", "GetPhotoGallery/<id>", "GetDocsByDocIdList/<id;id;...>"
//     (the full articles), "SearchDocs/..." (search over the articles'
//     words, period, publications and rubrics), "GetPublishingListForSearch",
//     "GetCurrentHashes" (change counters derived from the replies they
//     cover), "version" (with a settable command signal), "Getcss", "GetHelp"
//     (in the reader's language, which the request's "langv" header names),
//     "GetAdvUrls" (the advertising configuration) and the POST "SendErrors",
//     whose reports are kept (and logged to a file when one is set);
//   /adv/scheme-<kind>.plist and /adv/hash-<kind>.xml: the banner schemes of
//     the kinds pixel, list and doc and their hashes; the POST /adv/stat,
//     the statistics upload, checked and counted (SampleStatistics.h; a
//     refused upload gets 400), and the POST /adv/form (banner forms: a
//     body from the link's "?" on is answered "OK", another one 400);
//   /pictures/<name>: JPEG and PNG pictures drawn on first use, at the scale
//     of the reader's screen header or, as "/pictures/2x/<name>", at the
//     scale the address names (replies and schemes name their pictures so
//     for a reader whose screen needs it; "/adv/2x/..." likewise);
//   /sample/variant/<name>, /sample/variant/base, /sample/cmdsignal/<n> and
//     /sample/stop: control requests for a service running in its own process.
// With its pictures stalled (SetPicturesStalled), every request under
// "/pictures/" is taken and never answered: a picture host that has hung.
// Everything else gets 404. sample/data/README.md describes the data files.
//
// A variant of the data set is a sibling folder "<data folder>-<name>" whose
// files replace those of the data set (sample/data-changed: a new article, a
// changed article and a dropped rubric); UseVariant switches between two
// passes of a test.
#pragma once

#include "LoopbackHttpServer.h"
#include "sample/SampleDataSet.h"
#include "sample/SampleStatistics.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// sample/data of the source tree (as a path under Wine's drive Z:).
std::wstring DefaultSampleDataFolder();

class SampleService {
public:
    // Serves the data folder on 127.0.0.1 at the port (0: a free one).
    explicit SampleService(std::wstring dataFolder = DefaultSampleDataFolder(), uint16_t port = 0);
    ~SampleService();
    SampleService(const SampleService&) = delete;
    SampleService& operator=(const SampleService&) = delete;

    bool IsListening() const { return server_.IsListening(); }
    uint16_t Port() const { return server_.Port(); }
    // "127.0.0.1:<port>": the service host of the program's options.
    std::wstring Address() const { return server_.Address(); }

    // "" (or "base") serves the data set itself; another name overlays the
    // folder "<data folder>-<name>". False, with nothing changed, when that
    // folder does not exist.
    bool UseVariant(const std::wstring& name);
    std::wstring Variant() const;
    // The CmdSignal of the "version" reply; 0 until set.
    void SetCommandSignal(int32_t signal);
    // Appends every error report to the file (UTF-8, one line each);
    // empty: reports are only kept in memory.
    void SetErrorLogFile(const std::wstring& path);
    // How the statistics address answers an upload that passed its checks.
    enum class StatisticsAnswer {
        Ok,              // counted, 200 "OK"
        ServerError,     // not counted, 500
        CountAndDrop,    // counted, then the connection is dropped unanswered
    };
    // holdMs: the answer waits this long after the upload was counted.
    void SetStatisticsAnswer(StatisticsAnswer answer, uint32_t holdMs = 0);
    void SetStatisticsSalt(const std::wstring& salt) { statistics_.SetSalt(salt); }
    void SetStatisticsLogFile(const std::wstring& path) { statistics_.SetLogFile(path); }
    // The events counted per (BannerID, AdvPlatformID, EventID).
    StatisticsTotalsMap StatisticsTotals() const { return statistics_.Totals(); }
    int32_t AcceptedStatistics() const { return statistics_.AcceptedUploads(); }
    // Picture requests are taken and left unanswered, their connections held
    // open until the service stops; the service's own requests are answered.
    void SetPicturesStalled(bool stalled);
    // What "/sample/stop" calls; without one that request gets 404.
    void SetStopHandler(std::function<void()> handler);

    // The "Errordata" of every "SendErrors" received, decoded, in order.
    std::vector<std::wstring> ErrorReports() const;
    std::vector<RecordedRequest> Requests() const { return server_.Requests(); }
    std::vector<RecordedRequest> RequestsTo(const std::string& path) const { return server_.RequestsTo(path); }
    void ClearRequests() { server_.ClearRequests(); }
    bool WaitForRequests(size_t count, uint32_t timeoutMs) const {
        return server_.WaitForRequests(count, timeoutMs);
    }

    // The reply that the service gives now to a request, named as it
    // follows "/services/WinMobile.svc/" ("GetDocsByRubric/3"), as UTF-8,
    // for a reader of the language ("rus", "eng"; empty: Russian) and the
    // picture scale (SamplePictureScale); empty when the service has no such
    // reply.
    std::string Reply(const std::wstring& request, const std::wstring& language = std::wstring(),
                      int scale = 1) const;
    // The change counter of that reply (what "GetCurrentHashes" gives for
    // it); 0 when there is none.
    int32_t Counter(const std::wstring& request) const;
    // The ids in the document list of a list reply ("GetNewsAllShort/1",
    // "GetDocsByRubric/3", "GetDocsForTheme/11", "GetDocsByIssue/101"), in
    // reply order.
    std::vector<int32_t> DocumentIds(const std::wstring& request) const;
    // The ids of the catalogue's items ("GetRubrics", "GetActiveTemes",
    // "GetCurrentIssues", "GetEventGallery"), in reply order.
    std::vector<int32_t> CatalogueIds(const std::wstring& request) const;
    // Every article the data set holds a file for, ascending.
    std::vector<int32_t> ArticleIds() const;

private:
    ScriptedReply Answer(const RecordedRequest& request);
    ScriptedReply ServiceReply(const std::wstring& name, const std::wstring& language, int scale);
    ScriptedReply PictureReply(const std::string& name, int scale);
    ScriptedReply AdvertisingReply(const RecordedRequest& request, const std::string& name, int scale);
    ScriptedReply ControlReply(const std::string& command);
    ScriptedReply StatisticsReply(const RecordedRequest& request);
    void RecordErrorReport(const RecordedRequest& request);
    // The data set that one request is answered from, with a copy of the
    // current settings, for a reader of the language.
    SampleDataSetConfig DataSetConfig(const std::wstring& language, int scale = 1) const;

    const std::wstring dataFolder_;
    mutable std::mutex lock_;
    std::wstring variant_;
    std::wstring overlayFolder_;
    int32_t commandSignal_ = 0;
    bool picturesStalled_ = false;
    std::wstring errorLogFile_;
    std::vector<std::wstring> errorReports_;
    std::function<void()> stopHandler_;
    StatisticsAnswer statisticsAnswer_ = StatisticsAnswer::Ok;
    uint32_t statisticsHoldMs_ = 0;
    SampleStatistics statistics_;
    std::map<std::string, ScriptedReply> pictures_;
    // Last, so that it stops serving before the members above go.
    LoopbackHttpServer server_;
};
