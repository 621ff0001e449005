// How every importer grows with its reply: each one merges a generated reply
// of 1,000 and of 10,000 items into a fresh database (the banner scheme
// replaces a scheme as large as itself), and the times are printed side by
// side with their ratio, which stays near 10 while an import is linear.
// First the peak memory of the news import of the longest reply that the
// program reads into memory. Prints "worst ratio <largest 10,000 / 1,000>"
// last.
#include "BenchTiming.h"
#include "adv/SchemeImport.h"
#include "core/ListRecords.h"
#include "core/TextUtils.h"
#include "service/ResponseBody.h"
#include "store/DbManager.h"

#include <psapi.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every importer merges each size this many times, and the median of the runs is reported.
constexpr int kRuns = 3;
// If an import is linear, the 10,000-item time is about ten times the 1,000-item time.
constexpr int kSizes[] = {1000, 10000};

// Content goes in unescaped, so every text here is built free of markup characters.
std::wstring Element(const wchar_t* name, const std::wstring& content) {
    return std::wstring(L"<") + name + L">" + content + L"</" + name + L">";
}

std::wstring Number(int value) { return std::to_wstring(value); }

// The root element is the request name plus "Result". serverInfo is placed inside ServerInfo after
// StatPage; the gallery list uses it to pass LastChangeID.
std::wstring Framed(const wchar_t* request, const std::wstring& body, const std::wstring& serverInfo = L"") {
    const std::wstring root = std::wstring(request) + L"Result";
    return L"<" + root + L"><Technik><Errors/><ServerInfo><StatPage>12</StatPage>" + serverInfo +
           L"</ServerInfo></Technik><Body>" + body + L"</Body></" + root + L">";
}

// The id sets the ID, the title, the time stamp and the picture URL, so no two documents collide.
std::wstring Document(int id) {
    return Element(L"Doc", Element(L"ID", Number(id)) + Element(L"Title", L"Заголовок новости номер " + Number(id)) +
                               Element(L"SubTitle", L"Подзаголовок") +
                               Element(L"Description", L"Описание новости, несколько слов о ней") +
                               Element(L"PubDate", L"2010-03-04T11:00:00") + Element(L"TimeStamp", Number(id)) +
                               Element(L"Photo", Element(L"PicThumbnail", L"http://img.example.invalid/" +
                                                                              Number(id) + L".jpg")) +
                               Element(L"Rubrics", Element(L"Rubric", Element(L"ID", L"3"))));
}

// Ids run from 100001 to 100000 + count, wrapped in a single list element.
std::wstring Documents(int count, const wchar_t* list = L"Document") {
    std::wstring items;
    for (int i = 1; i <= count; ++i) items += Document(100000 + i);
    return Element(list, items);
}

// A full article with two related articles and two themes.
std::wstring FullArticle(int id) {
    return Element(L"Doc", Element(L"ID", Number(id)) + Element(L"StatPage", L"7") + Element(L"Title", L"Заголовок") +
                               Element(L"PubDate", L"2010-03-04T11:00:00") + Element(L"TimeStamp", L"1") +
                               Element(L"FullText", L"Текст") + Element(L"Authors", L"Автор") +
                               Element(L"Pager", Element(L"Documents", Element(L"D", Element(L"ID", Number(id + 1))) +
                                                                          Element(L"D", Element(L"ID", Number(id + 2))))) +
                               Element(L"Themes", Element(L"T", Element(L"ID", L"5") + Element(L"Name", L"Тема")) +
                                                      Element(L"T", Element(L"ID", L"6") + Element(L"Name", L"Тема"))));
}

// Concatenates item(1) to item(count). The result is empty when count is zero or less.
std::wstring Items(int count, const std::function<std::wstring(int)>& item) {
    std::wstring items;
    for (int i = 1; i <= count; ++i) items += item(i);
    return items;
}

// The banner's HTML is entity-escaped inside the plist string. The id varies the text and the
// picture URL.
std::wstring Banner(int id) {
    return L"<dict><key>BannerID</key><integer>" + Number(id) +
           L"</integer><key>BannerKind</key><integer>2</integer><key>bannerhtml1</key><string>&lt;b&gt;Реклама " +
           Number(id) + L"&lt;/b&gt;</string><key>UserTargeting</key><string>1,2</string>"
                        L"<key>GraphicsElement</key><array><dict><key>SourceURL</key><string>http://a/p" +
           Number(id) + L".png</string></dict></array></dict>";
}

std::wstring Scheme(int count) {
    return L"<?xml version=\"1.0\"?><plist><dict><key>Banners</key><array>" + Items(count, Banner) +
           L"</array></dict></plist>";
}

// A fresh folder with the databases of one run.
class RunFolder {
public:
    // The static counter gives each folder in the process its own name, and the process id keeps
    // parallel runs apart. The temporary path already ends with a backslash.
    RunFolder() {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        static int run = 0;
        path_ = std::wstring(temp, length) + L"norvale-scale-bench-" + Number(static_cast<int>(GetCurrentProcessId())) +
                L"-" + Number(++run);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~RunFolder() {
        // Only these three database files are removed before the directory itself, and
        // RemoveDirectoryW succeeds only on an empty folder.
        for (const wchar_t* name : {L"\\main.db", L"\\archive.db", L"\\adv.db"}) DeleteFileW((path_ + name).c_str());
        RemoveDirectoryW(path_.c_str());
    }
    std::wstring File(const wchar_t* name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// A null merge marks the banner scheme, which main times through TimeScheme instead.
struct Importer {
    const char* name;
    std::function<std::wstring(int)> reply;
    // Merges the reply; false when it was not merged.
    std::function<bool(DbManager&, const std::wstring&)> merge;
};

// Each merge succeeds only when its DbManager call returns 1.
std::vector<Importer> Importers() {
    return {
        {"news", [](int n) { return Framed(L"GetNewsAllShort", Documents(n)); },
         [](DbManager& m, const std::wstring& r) { return m.UpdateNews(r, nullptr) == 1; }},
        {"rubric documents", [](int n) { return Framed(L"GetDocsByRubric", Documents(n)); },
         [](DbManager& m, const std::wstring& r) { return m.UpdateRubric(r, 3, nullptr) == 1; }},
        {"full articles",
         [](int n) { return Framed(L"GetDocsByDocIdList", Element(L"Document", Items(n, [](int i) {
                                                                      return FullArticle(200000 + 3 * i);
                                                                  }))); },
         [](DbManager& m, const std::wstring& r) { return m.AddFullArticleToDB(r, nullptr) == 1; }},
        {"rubric list",
         [](int n) { return Framed(L"GetRubrics", Element(L"Rubric", Items(n, [](int i) {
                                                              return Element(L"R", Element(L"ID", Number(i)) +
                                                                                       Element(L"Name", L"Рубрика"));
                                                          }))); },
         [](DbManager& m, const std::wstring& r) { return m.UpdateRubricList(r) == 1; }},
        {"theme list",
         [](int n) { return Framed(L"GetActiveTemes", Element(L"Themes", Items(n, [](int i) {
                                                                  return Element(L"T", Element(L"ID", Number(i)) +
                                                                                           Element(L"Name", L"Тема"));
                                                              }))); },
         [](DbManager& m, const std::wstring& r) { return m.UpdateThemeList(r) == 1; }},
        {"issue list",
         [](int n) { return Framed(L"GetCurrentIssues", Element(L"Issue", Items(n, [](int i) {
                                                                    return Element(L"I", Element(L"ID", Number(i)) +
                                                                                             Element(L"Number", L"4"));
                                                                }))); },
         [](DbManager& m, const std::wstring& r) { return m.UpdateIssueList(r) == 1; }},
        {"gallery list",
         [](int n) {
             return Framed(L"GetEventGallery", Element(L"Galleries", Items(n, [](int i) {
                                                           return Element(L"G", Element(L"GalID", Number(i)) +
                                                                                    Element(L"Hint", L"Галерея") +
                                                                                    Element(L"Order", Number(i)));
                                                       })),
                           Element(L"LastChangeID", L"9"));
         },
         [](DbManager& m, const std::wstring& r) { return m.UpdateGalleryList(r) == 1; }},
        {"gallery photos",
         [](int n) {
             return Framed(L"GetPhotoGallery", Element(L"Gallery", Element(L"Photos", Items(n, [](int i) {
                                                                                return Element(
                                                                                    L"P", Element(L"Order", Number(i)) +
                                                                                              Element(L"PicBig", L"http://b/" + Number(i)));
                                                                            }))));
         },
         [](DbManager& m, const std::wstring& r) {
             // An out-parameter the call requires; its value is not used afterwards.
             int32_t counter = 0;
             return m.UpdateGallery(r, 77, counter) == 1;
         }},
        {"search results", [](int n) { return Framed(L"SearchDocs", Documents(n)); },
         [](DbManager& m, const std::wstring& r) {
             std::vector<ListItem> items;
             std::optional<int32_t> page;
             return m.ParseSearchResults(r, items, page) == 1;
         }},
    };
}

// Milliseconds of one merge into fresh databases; negative when it failed.
double TimeMerge(const Importer& importer, const std::wstring& reply) {
    // The folder is declared before the manager, so the manager is destroyed first and the folder
    // deletes the files after it.
    const RunFolder folder;
    DbManager manager;
    manager.OpenMainDatabase(folder.File(L"main.db"));
    manager.OpenArchiveDatabase(folder.File(L"archive.db"));
    // The stopwatch starts after both databases are open, so only the merge is timed.
    Stopwatch watch;
    const bool merged = importer.merge(manager, reply);
    const double time = watch.Milliseconds();
    return merged ? time : -1;
}

// A scheme replacing one of the same size, in the program's advertising
// database.
double TimeScheme(const std::wstring& scheme) {
    const RunFolder folder;
    GetDbManager()->OpenAdvDatabase(folder.File(L"adv.db"));
    // The untimed first import fills the database, so the timed second import replaces a scheme as
    // large as itself.
    if (ImportBannerScheme(scheme, 2) != 1) return -1;
    Stopwatch watch;
    const bool imported = ImportBannerScheme(scheme, 2) == 1;
    const double time = watch.Milliseconds();
    // Lets go of the file, so that the folder can go.
    GetDbManager()->OpenAdvDatabase(L":memory:");
    return imported ? time : -1;
}

// The peak working set is a process-wide high-water mark and never falls, so later readings
// include everything that came before.
double PeakMegabytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

// The news import of the longest reply that a GET reads into memory: its
// UTF-8 size just under the bound.
uint64_t Utf8Size(const std::wstring& text) { return WideToBytes(text, CP_UTF8).size(); }

// Adds documents until the next one would push the reply's UTF-8 size past kMaxReplyBytes.
// Cyrillic letters take two bytes each, so the size is measured in encoded bytes, not in wide
// characters.
void MeasureLongestReply() {
    std::wstring documents;
    // Starts from the empty frame, which has the same wrapper bytes as the final reply.
    uint64_t size = Utf8Size(Framed(L"GetNewsAllShort", Element(L"Document", L"")));
    int count = 0;
    for (;;) {
        const std::wstring next = Document(500000 + count);
        size += Utf8Size(next);
        if (size > kMaxReplyBytes) break;
        documents += next;
        ++count;
    }
    const std::wstring reply = Framed(L"GetNewsAllShort", Element(L"Document", documents));
    // Taken after the reply strings are built, so the difference shows what the merge added above
    // that peak.
    const double before = PeakMegabytes();
    // The first importer is the news import.
    const double time = TimeMerge(Importers().front(), reply);
    std::printf("longest reply: %d news documents, %.1f MB of UTF-8: merged in %.0f ms, peak working set %.0f MB "
                "(%.0f MB above the %.0f MB before)\n",
                count, static_cast<double>(Utf8Size(reply)) / (1024.0 * 1024.0), time, PeakMegabytes(),
                PeakMegabytes() - before, before);
}

}  // namespace

int main() {
    // Runs first, before the other imports can raise the peak working set.
    MeasureLongestReply();
    std::printf("%-18s %12s %12s %7s   (median of %d runs)\n", "importer", "1,000 items", "10,000 items", "ratio",
                kRuns);
    double worst = 0;
    std::vector<Importer> importers = Importers();
    // The banner scheme is added with a null merge, so the loop times it with TimeScheme.
    importers.push_back({"banner scheme", [](int n) { return Scheme(n); }, nullptr});
    for (const Importer& importer : importers) {
        double times[2] = {};
        for (int s = 0; s < 2; ++s) {
            const std::wstring reply = importer.reply(kSizes[s]);
            std::vector<double> runs;
            for (int run = 0; run < kRuns; ++run) {
                const double time = importer.merge ? TimeMerge(importer, reply) : TimeScheme(reply);
                // Any failed merge stops the whole program with exit code 1.
                if (time < 0) {
                    std::printf("%s: the reply of %d items was not merged\n", importer.name, kSizes[s]);
                    return 1;
                }
                runs.push_back(time);
            }
            times[s] = Median(runs);
        }
        // The median time at 10,000 items divided by the median at 1,000.
        const double ratio = times[1] / times[0];
        // worst keeps the largest ratio over all importers, including the banner scheme.
        if (ratio > worst) worst = ratio;
        std::printf("%-18s %9.1f ms %9.1f ms %7.1f\n", importer.name, times[0], times[1], ratio);
    }
    std::printf("worst ratio %.1f\n", worst);
    return 0;
}
