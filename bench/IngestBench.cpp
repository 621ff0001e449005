// The news of the import benchmark (2,000 generated documents) fetched from
// a loopback server and merged, as the program does it, and the same items
// as an RSS feed for a feed reader to reload from the same server; the
// script (scripts/bench ingest) runs both and compares them.
//
//   bench_ingest.exe serve <port file>   serves the news reply, the change
//       counters and "/feed.rss" on 127.0.0.1 until "/stop" is asked for;
//       the address goes into the port file.
//   bench_ingest.exe fetch <host> <runs>  runs the news worker that many
//       times, each from a fresh program folder with an empty database, and
//       prints each time and, last, "ours <median ms>".
#include "BenchTiming.h"
#include "LoopbackHttpServer.h"
#include "NewsDocuments.h"
#include "core/Globals.h"
#include "core/Hashes.h"
#include "core/Options.h"
#include "core/TextUtils.h"
#include "service/AppEvents.h"
#include "service/ListWorkers.h"
#include "store/DbManager.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const char kServicePath[] = "/services/WinMobile.svc/";

std::string Utf8(const std::wstring& text) {
    return WideToAnsi(text, CP_UTF8);
}

// The counters reply: the one-day news differ from an empty store.
std::string CountersReply() {
    return "<GetCurrentHashesResult><Technik><Errors/></Technik><Body><AllNews>1</AllNews>"
           "<NewsOneDay>1</NewsOneDay></Body></GetCurrentHashesResult>";
}

// "2010-03-04T11:10:00" as RSS dates write it.
std::wstring RssDate(const std::wstring& isoDate) {
    return L"Thu, 04 Mar 2010 " + isoDate.substr(11) + L" +0000";
}

std::string RssFeed(const std::vector<bench::Document>& documents, const std::string& host) {
    const std::wstring base = L"http://" + std::wstring(host.begin(), host.end()) + L"/doc/";
    std::wstring rss = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
                       L"<title>Norvale bench</title><link>http://example.invalid/</link>"
                       L"<description>news</description>\n";
    for (const bench::Document& d : documents) {
        const std::wstring link = base + std::to_wstring(d.id);
        rss += L"<item>" + bench::Element(L"title", bench::Escaped(d.title)) +
               bench::Element(L"description", bench::Escaped(d.description)) +
               bench::Element(L"pubDate", RssDate(d.pubDate)) + bench::Element(L"link", link) +
               bench::Element(L"guid", link) + L"</item>\n";
    }
    return Utf8(rss + L"</channel></rss>\n");
}

int Serve(const wchar_t* portFile) {
    const std::vector<bench::Document> documents = bench::MakeDocuments();
    const std::string news = Utf8(bench::MakeReply(documents));
    LoopbackHttpServer server;
    if (!server.IsListening()) return 1;
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    const std::string feed = RssFeed(documents, host);
    const HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    server.Script(std::string(kServicePath) + "GetCurrentHashes", ScriptedReply::Ok(CountersReply()));
    server.Script(std::string(kServicePath) + "GetNewsAllShort/1", ScriptedReply::Ok(news));
    ScriptedReply rss = ScriptedReply::Ok(feed);
    rss.headers = {{"Content-Type", "application/rss+xml; charset=utf-8"}};
    server.Script("/feed.rss", rss);
    server.SetHandler([stop](const RecordedRequest& request) {
        if (request.Path() == "/stop") SetEvent(stop);
        return ScriptedReply::Ok("stopping");
    });
    FILE* out = _wfopen(portFile, L"w");
    if (out == nullptr) return 1;
    std::fprintf(out, "%s\n", host.c_str());
    std::fclose(out);
    WaitForSingleObject(stop, INFINITE);
    CloseHandle(stop);
    return 0;
}

void DeleteRunFolder(const std::wstring& folder) {
    for (const wchar_t* name : {L"\\data\\database.db", L"\\data\\database.db-journal"}) {
        DeleteFileW((folder + name).c_str());
    }
    RemoveDirectoryW((folder + L"\\data").c_str());
    RemoveDirectoryW(folder.c_str());
}

// One run from a fresh program folder: the folder, the database and the
// worker's whole request and merge; negative when the news did not arrive.
double TimeRun(int run) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring folder = std::wstring(temp, length) + L"norvale-ingest-bench-" +
                                std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(run);
    Options& options = GetOptions();
    GetHashes().newsoneday = 0;
    g_NewsItems.Clear();

    Stopwatch watch;
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\data").c_str(), nullptr);
    options.SetProgramFolder(folder);
    GetDbManager()->OpenMainDatabase(folder + L"\\data\\database.db");
    NewsUpdateThread(nullptr);
    const double time = watch.Milliseconds();

    const bool arrived = g_NewsItems.Size() == size_t(bench::kDocuments) && GetHashes().newsoneday == 1;
    if (!arrived) std::printf("run %d: %zu news stored\n", run, g_NewsItems.Size());
    g_NewsItems.Clear();
    ReleaseDbManager();
    DeleteRunFolder(folder);
    return arrived ? time : -1;
}

int Fetch(const std::wstring& host, int runs) {
    GetOptions().SetServiceHost(host);
    GetOptions().newstimeout = 1;
    CreateAppEvents();
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const double time = TimeRun(run);
        if (time < 0) return 1;
        std::printf("ours run %d: %.1f ms\n", run + 1, time);
        times.push_back(time);
    }
    CloseAppEvents();
    std::printf("ours %.1f\n", Median(times));
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wcscmp(argv[1], L"serve") == 0) return Serve(argv[2]);
    if (argc == 4 && std::wcscmp(argv[1], L"fetch") == 0) return Fetch(argv[2], _wtoi(argv[3]));
    std::fprintf(stderr, "usage: bench_ingest serve <port file> | fetch <host> <runs>\n");
    return 2;
}
