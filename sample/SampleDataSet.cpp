/*
 * Answers the program's service requests from reply templates stored in data folders. A request
 * name selects a template file; UnfilledReply reads it, expands its {name} placeholders and caches
 * the result for that request. Reply then fills {counter} from a checksum of that text and marks
 * picture and banner addresses with the configured scale. Placeholders can ask for other replies'
 * counters, list entries and full articles, which recurse into UnfilledReply and Article, and the
 * expanding_ set stops a reply from requiring itself. Files are looked up in the overlay folder
 * before the base folder, and each article is parsed once and cached.
 */
#include "sample/SampleDataSet.h"

#include "core/Digest.h"
#include "core/ReplyReading.h"
#include "core/TextUtils.h"
#include "sample/SampleSearch.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

// The request names with a fixed reply file.
const struct {
    const wchar_t* request;
    const wchar_t* file;
} kFixedReplies[] = {
    {L"GetRubrics", L"rubrics.xml"},
    {L"GetActiveTemes", L"themes.xml"},
    {L"GetCurrentIssues", L"issues.xml"},
    {L"GetEventGallery", L"galleries.xml"},
    {L"GetPublishingListForSearch", L"publications.xml"},
    {L"GetCurrentHashes", L"hashes.xml"},
    {L"version", L"version.xml"},
    {L"Getcss", L"css.xml"},
    {L"GetHelp", L"help.xml"},
    {L"SendErrors", L"senderrors.xml"},
    {L"GetAdvUrls", L"advurls.xml"},
};

// Banner scheme files served by AdvertisingFile begin with this prefix, and a hash file names its
// scheme by the same kind after hash-.
const char kSchemePrefix[] = "scheme-";
const char kHashPrefix[] = "hash-";

// The request names followed by "/" and a list id, and the file prefix of
// each list's reply.
const struct {
    const wchar_t* request;
    const wchar_t* filePrefix;
} kListReplies[] = {
    {L"GetDocsByRubric", L"rubric-"},
    {L"GetDocsForTheme", L"theme-"},
    {L"GetDocsByIssue", L"issue-"},
    {L"GetPhotoGallery", L"gallery-"},
};

// The list elements of a news reply that the full article carries too.
const wchar_t* const kListFields[] = {L"PublishingID", L"IssueID",  L"Title", L"SubTitle", L"Description",
                                      L"PubDate",      L"TimeStamp", L"Photo", L"Rubrics"};

// A positive decimal number of at most nine digits (ids in file names must
// be nothing else).
bool ParseId(const std::wstring& text, int32_t& id) {
    // A limit of nine digits keeps the value inside int32_t before std::stol. Signs, spaces and an
    // empty string are rejected, and in those cases the caller's id is left untouched.
    if (text.empty() || text.size() > 9 || text.find_first_not_of(L"0123456789") != std::wstring::npos) {
        return false;
    }
    id = static_cast<int32_t>(std::stol(text));
    // All-zero text such as "000" passes the digit check but is refused here, after id has already
    // been set to 0.
    return id > 0;
}

// A data file's text; a leading byte-order mark is not part of it.
std::wstring FileText(const std::string& bytes) {
    // Comparing a string shorter than three bytes does not match, so such files skip nothing.
    const size_t skip = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    return BytesToWide(bytes.substr(skip), CP_UTF8);
}

bool IsPlaceholderName(const std::wstring& name) {
    // Only lowercase ASCII letters and hyphens form a placeholder name; braces holding anything
    // else, such as a capital or a digit, are copied through by Expand.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](wchar_t c) {
        return (c >= L'a' && c <= L'z') || c == L'-';
    });
}

void AddArticleIds(const std::wstring& folder, std::set<int32_t>& ids) {
    if (folder.empty()) return;
    WIN32_FIND_DATAW found;
    // Lists the .xml files in the folder's articles subfolder; if none are found, the function
    // returns without adding anything.
    const HANDLE search = FindFirstFileW((folder + L"\\articles\\*.xml").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        int32_t id = 0;
        // The file name without its four-character extension must be a valid id, so 12.xml adds 12
        // while notes.xml is skipped.
        if (ParseId(name.substr(0, name.size() - 4), id)) ids.insert(id);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

int32_t ReplyCounter(const std::wstring& unfilledReply) {
    // The CRC-32 of the unfilled reply, cut to 31 bits so it is never negative. Zero becomes 1, so
    // a real counter never equals the 0 that Counter returns when there is no reply.
    const int32_t counter = static_cast<int32_t>(Crc32(unfilledReply) & 0x7FFFFFFFu);
    return counter != 0 ? counter : 1;
}

SampleDataSet::SampleDataSet(SampleDataSetConfig config) : config_(std::move(config)) {}

bool SampleDataSet::Reply(const std::wstring& request, std::wstring& reply) {
    std::wstring unfilled;
    if (!UnfilledReply(request, unfilled)) return false;
    const std::wstring mark = L"{counter}";
    // The counter is computed from the text before {counter} is filled, so its value does not
    // depend on itself.
    const std::wstring counter = std::to_wstring(ReplyCounter(unfilled));
    reply = unfilled;
    // Each search resumes just past the digits that were written, so the scan moves forward
    // through the reply.
    for (size_t at = reply.find(mark); at != std::wstring::npos; at = reply.find(mark, at + counter.size())) {
        reply.replace(at, mark.size(), counter);
    }
    // Scaling comes after filling, so the counter is the same at every scale.
    reply = ScaledAddresses(reply, config_.host, config_.scale);
    return true;
}

int32_t SampleDataSet::Counter(const std::wstring& request) {
    std::wstring unfilled;
    // 0 means the request has no reply, or is already being expanded further up the call chain.
    return UnfilledReply(request, unfilled) ? ReplyCounter(unfilled) : 0;
}

std::vector<int32_t> SampleDataSet::ArticleIds() {
    // The set merges ids found in both folders and yields them in ascending order.
    std::set<int32_t> ids;
    AddArticleIds(config_.folder, ids);
    AddArticleIds(config_.overlayFolder, ids);
    return std::vector<int32_t>(ids.begin(), ids.end());
}

XmlNodeHandle SampleDataSet::Article(int32_t id) {
    const auto cached = articles_.find(id);
    // Empty handles are cached too, so an article that is missing or fails to parse is looked up
    // only once.
    if (cached != articles_.end()) return cached->second;
    XmlNodeHandle article;
    std::wstring text;
    if (ReadDataFile(L"articles\\" + std::to_wstring(id) + L".xml", text)) {
        XmlParseResult result;
        // Article text is expanded with an empty context before parsing, so any placeholder in it
        // that reads the context gives nothing or stays as written.
        article = XmlNodeHandle::ParseText(Expand(text, std::wstring()), &result);
        // A file that does not parse cleanly is left out rather than served
        // cut short.
        if (result.error != XmlErrorNone) article.Release();
    }
    articles_[id] = article;
    return article;
}

bool SampleDataSet::TemplateFile(const std::wstring& request, std::wstring& file, std::wstring& context) {
    // context is cleared first, so a request that sets no context leaves it empty.
    context.clear();
    for (const auto& fixed : kFixedReplies) {
        if (request == fixed.request) {
            file = fixed.file;
            if (!config_.language.empty()) {
                // With language de, rubrics.xml becomes rubrics-de.xml, which is used only when
                // one of the folders holds it; otherwise the untranslated name stands.
                const std::wstring translated = file.substr(0, file.size() - 4) + L"-" + config_.language + L".xml";
                std::string stored;
                if (ReadRawFile(translated, stored)) file = translated;
            }
            return true;
        }
    }
    // Every remaining kind of request carries its argument after the first slash.
    const size_t slash = request.find(L'/');
    if (slash == std::wstring::npos) return false;
    const std::wstring name = request.substr(0, slash);
    const std::wstring argument = request.substr(slash + 1);
    int32_t id = 0;
    if (name == L"GetNewsAllShort") {
        // The news of the shortest period that covers the days asked for.
        if (!ParseId(argument, id)) return false;
        // 1 day gives news-1, 2 or 3 days give news-3, and 4 or more give news-7; 0 or a
        // non-number fails in ParseId.
        file = id <= 1 ? L"news-1.xml" : id <= 3 ? L"news-3.xml" : L"news-7.xml";
        return true;
    }
    for (const auto& list : kListReplies) {
        if (name == list.request) {
            if (!ParseId(argument, id)) return false;
            file = list.filePrefix + std::to_wstring(id) + L".xml";
            std::string stored;
            // Only gallery lists check that their file exists: a missing gallery-N.xml falls back
            // to the article whose gallery has that id. Other lists return true here and fail
            // later if their file cannot be read.
            return name != L"GetPhotoGallery" || ReadRawFile(file, stored) || ArticleGalleryFile(id, file, context);
        }
    }
    if (name == L"GetDocsByDocIdList") {
        file = L"documents.xml";
        // The id list after the slash becomes the context that {articles} reads.
        context = argument;
        return true;
    }
    if (name == L"SearchDocs") {
        file = L"search.xml";
        // Here the context keeps its leading slash; this is the search path that SearchResults
        // parses.
        context = request.substr(slash);
        return true;
    }
    return false;
}

bool SampleDataSet::AdvertisingFile(const std::string& name, std::string& bytes) const {
    // Names are limited to lowercase letters, hyphens and dots with no "..", so a name is always a
    // plain file name inside the adv folder.
    if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-.") != std::string::npos ||
        name.find("..") != std::string::npos) {
        return false;
    }
    const auto ends = [&name](const char* suffix) {
        const size_t length = std::char_traits<char>::length(suffix);
        // The name must be longer than the suffix, so a bare ".plist" does not count.
        return name.size() > length && name.compare(name.size() - length, length, suffix) == 0;
    };
    if (name.rfind(kSchemePrefix, 0) == 0 && ends(".plist")) {
        if (!ReadScheme(name, bytes)) return false;
        // {host} is replaced only after ReadScheme has scaled the addresses written with it.
        bytes = ReplaceAll(bytes, std::string("{host}"), WideToBytes(config_.host, CP_UTF8));
        return true;
    }
    if (name.rfind(kHashPrefix, 0) == 0 && ends(".xml")) {
        // hash-top.xml gives the kind top and the scheme scheme-top.plist; the prefix and the
        // four-character .xml are cut off.
        const std::string kind = name.substr(std::char_traits<char>::length(kHashPrefix),
                                             name.size() - std::char_traits<char>::length(kHashPrefix) - 4);
        std::string scheme;
        if (!ReadScheme(kSchemePrefix + kind + ".plist", scheme)) return false;
        // The hash is the MD5 of the scheme as ReadScheme returns it, scaled but with {host} not
        // yet replaced, so it does not change with the configured host.
        bytes = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<hash>" + Md5HexText(scheme.data(), scheme.size()) +
                "</hash>";
        return true;
    }
    return false;
}

bool SampleDataSet::ReadScheme(const std::string& name, std::string& bytes) const {
    if (!ReadRawFile(L"adv\\" + BytesToWide(name, CP_UTF8), bytes)) return false;
    if (config_.scale != 1) {
        // Addresses in schemes are written with the {host} placeholder, so that literal text is
        // passed as the host for ScaledAddresses to find.
        bytes = WideToBytes(ScaledAddresses(BytesToWide(bytes, CP_UTF8), L"{host}", config_.scale), CP_UTF8);
    }
    return true;
}

bool SampleDataSet::ReadRawFile(const std::wstring& name, std::string& bytes) const {
    // The overlay folder is tried first, so a file there takes the place of the base folder's
    // file; empty folder names are skipped.
    for (const std::wstring* folder : {&config_.overlayFolder, &config_.folder}) {
        if (folder->empty()) continue;
        // The file is read in binary mode, so line endings and any byte-order mark reach the
        // caller unchanged.
        std::ifstream file(std::filesystem::path(*folder + L"\\" + name), std::ios::binary);
        if (!file) continue;
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return true;
    }
    return false;
}

bool SampleDataSet::ReadDataFile(const std::wstring& name, std::wstring& text) const {
    std::string bytes;
    if (!ReadRawFile(name, bytes)) return false;
    text = FileText(bytes);
    return true;
}

bool SampleDataSet::UnfilledReply(const std::wstring& request, std::wstring& reply) {
    const auto cached = unfilled_.find(request);
    if (cached != unfilled_.end()) {
        reply = cached->second;
        return true;
    }
    std::wstring file;
    std::wstring context;
    std::wstring text;
    // A reply that names its own counter through another one has none.
    if (!TemplateFile(request, file, context) || expanding_.count(request) != 0 || !ReadDataFile(file, text)) {
        return false;
    }
    // The request is marked while its template expands, because placeholders such as {counter:...}
    // and the list counters can call back into UnfilledReply.
    expanding_.insert(request);
    reply = Expand(text, context);
    expanding_.erase(request);
    // Only the finished expansion is cached; Reply fills {counter} in a fresh copy each time.
    unfilled_[request] = reply;
    return true;
}

std::wstring SampleDataSet::Expand(const std::wstring& text, const std::wstring& context) {
    std::wstring out;
    size_t at = 0;
    for (;;) {
        // Scanning stops at the first { that has no } after it, and the rest of the text is copied
        // unchanged.
        const size_t open = text.find(L'{', at);
        if (open == std::wstring::npos) break;
        const size_t close = text.find(L'}', open);
        if (close == std::wstring::npos) break;
        // For {document:42}, the name is document and the argument is 42; without a colon, the
        // whole token is the name and the argument is empty.
        const std::wstring token = text.substr(open + 1, close - open - 1);
        const size_t colon = token.find(L':');
        const std::wstring name = token.substr(0, colon);
        const std::wstring argument = colon == std::wstring::npos ? std::wstring() : token.substr(colon + 1);
        bool known = false;
        // {counter} is filled once the rest of the reply is known.
        const std::wstring value = IsPlaceholderName(name) && token != L"counter"
                                       ? Placeholder(name, argument, context, known)
                                       : std::wstring();
        // The text before the brace is copied on both branches.
        out.append(text, at, open - at);
        if (known) {
            out += value;
            at = close + 1;
        } else {
            // Not ours (a style sheet's braces, say): kept as it stands.
            out += L'{';
            // Resuming just after the brace means a placeholder nested inside unknown braces is
            // still found and expanded.
            at = open + 1;
        }
    }
    out.append(text, at, std::wstring::npos);
    return out;
}

std::wstring SampleDataSet::Placeholder(const std::wstring& name, const std::wstring& argument,
                                        const std::wstring& context, bool& known) {
    // known is set first and cleared only at the end. A matching name whose argument or context
    // does not parse falls through the remaining checks and is treated as unknown.
    known = true;
    int32_t id = 0;
    if (name == L"host") return config_.host;
    if (name == L"cmdsignal") return std::to_wstring(config_.commandSignal);
    if (name == L"document" && ParseId(argument, id)) return ListElement(id);
    // {counter:GetRubrics} yields the counter of another request's reply, or 0 when that reply is
    // unavailable or is the one being expanded.
    if (name == L"counter" && !argument.empty()) return std::to_wstring(Counter(argument));
    if (name == L"rubric-counters") {
        // Each catalogue is given its element path, its id field, and the element names its output
        // entries use.
        return ListCounters(L"GetRubrics", L"Body/Rubric", L"ID", L"Rubric", L"RubricID", L"CurrentID",
                            L"GetDocsByRubric/");
    }
    if (name == L"issue-counters") {
        return ListCounters(L"GetCurrentIssues", L"Body/Issue", L"ID", L"Issue", L"IssueID", L"CurrentIssuesID",
                            L"GetDocsByIssue/");
    }
    if (name == L"gallery-counters") {
        return ListCounters(L"GetEventGallery", L"Body/Galleries", L"GalID", L"Gallery", L"GalID", L"CurrentID",
                            L"GetPhotoGallery/");
    }
    if (name == L"articles") return FullArticles(context);
    if (name == L"article-photos" && ParseId(context, id)) return ArticlePhotos(id);
    if (name == L"article-statpage" && ParseId(context, id)) {
        return std::to_wstring(ElementNumber(Article(id).ChildByName(L"StatPage")));
    }
    if (name == L"search-results") return SearchResults(context);
    known = false;
    return std::wstring();
}

std::wstring SampleDataSet::ListElement(int32_t id) {
    const XmlNodeHandle article = Article(id);
    if (article.IsEmpty()) return std::wstring();
    // The id is written from the argument, followed by the fields in kListFields order, each only
    // if the article has it.
    std::wstring element = L"<Doc><ID>" + std::to_wstring(id) + L"</ID>";
    for (const wchar_t* field : kListFields) {
        const XmlNodeHandle child = article.ChildByName(field);
        if (!child.IsEmpty()) element += child.ToString(false);
    }
    return element + L"</Doc>";
}

std::wstring SampleDataSet::FullArticles(const std::wstring& idList) {
    std::wstring articles;
    std::set<int32_t> seen;
    size_t begin = 0;
    // Using <= lets a trailing empty item be visited, so "5;" is read as 5 plus an empty item;
    // empty and non-numeric items are dropped by ParseId.
    while (begin <= idList.size()) {
        size_t end = idList.find(L';', begin);
        if (end == std::wstring::npos) end = idList.size();
        int32_t id = 0;
        // Unknown ids are left out, as the service does with articles it
        // no longer has.
        if (ParseId(idList.substr(begin, end - begin), id) && seen.insert(id).second && !Article(id).IsEmpty()) {
            articles += L"\t\t\t" + Article(id).ToString(false) + L"\n";
        }
        begin = end + 1;
    }
    return articles;
}

bool SampleDataSet::ArticleGalleryFile(int32_t galleryId, std::wstring& file, std::wstring& context) {
    // Articles are searched in ascending id order and the first whose PhotoGalery/GalID matches
    // wins; that article's id becomes the context for {article-photos}.
    for (const int32_t id : ArticleIds()) {
        if (ElementNumber(Article(id).ChildByPath(L"PhotoGalery/GalID")) == galleryId) {
            file = L"article-gallery.xml";
            context = std::to_wstring(id);
            return true;
        }
    }
    return false;
}

std::wstring SampleDataSet::ArticlePhotos(int32_t id) {
    const XmlNodeHandle article = Article(id);
    const XmlNodeHandle gallery = article.ChildByName(L"PhotoGalery");
    const std::wstring galleryId = ElementText(gallery.ChildByName(L"GalID"));
    const std::wstring owner = ElementText(gallery.ChildByName(L"Owner"));
    const std::wstring caption = ElementText(article.ChildByName(L"Title"));
    const std::wstring pictures = L"http://" + config_.host + L"/pictures/";
    const int32_t count = ElementNumber(gallery.ChildByName(L"Count"));
    std::wstring photos;
    // A Count of 0 or less produces no photos.
    for (int32_t order = 1; order <= count; ++order) {
        // The article's own picture and its thumbnail open the gallery.
        const std::wstring key = galleryId + L"-" + std::to_wstring(order);
        // Later photos take addresses built from the gallery id and the order, so gallery 8, photo
        // 2 gives .../pictures/photo-8-2.jpg, which ScaledAddresses can mark later.
        const std::wstring big = order == 1 ? ElementText(gallery.ChildByName(L"PicInner"))
                                            : pictures + L"photo-" + key + L".jpg";
        const std::wstring thumbnail = order == 1 ? ElementText(article.ChildByPath(L"Photo/PicThumbnail"))
                                                  : pictures + L"photothumb-" + key + L".jpg";
        // Each photo is built as its own element, serialised, and indented with four tabs.
        XmlNodeHandle photo = XmlNodeHandle::CreateRoot(L"Photo");
        photo.AddChild(L"Order").AddText(std::to_wstring(order).c_str());
        photo.AddChild(L"Owner").AddText(owner.c_str());
        photo.AddChild(L"Comments").AddText(caption.c_str());
        photo.AddChild(L"PicBig").AddText(big.c_str());
        photo.AddChild(L"PicThumbnail").AddText(thumbnail.c_str());
        photos += L"\t\t\t\t" + photo.ToString(false) + L"\n";
    }
    return photos;
}

std::wstring SampleDataSet::SearchResults(const std::wstring& searchPath) {
    SampleSearchQuery query;
    std::wstring dataSet;
    int32_t today = 0;
    // Any failure, whether in the path, the data set file or its Today value, gives an empty
    // result list.
    if (!ParseSearchPath(searchPath, query) || !ReadDataFile(L"dataset.xml", dataSet) ||
        !SampleDayNumber(ElementText(XmlNodeHandle::ParseText(dataSet).ChildByName(L"Today")), today)) {
        return std::wstring();
    }
    std::vector<std::pair<std::wstring, int32_t>> found;  // newest first
    for (const int32_t id : ArticleIds()) {
        const XmlNodeHandle article = Article(id);
        if (!article.IsEmpty() && MatchesSearch(query, article, today)) {
            found.emplace_back(ElementText(article.ChildByName(L"PubDate")), id);
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        // PubDate is compared as text in descending order; equal dates list the lower id first.
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::wstring results;
    for (const auto& entry : found) results += L"\t\t\t" + ListElement(entry.second) + L"\n";
    return results;
}

std::wstring SampleDataSet::ListCounters(const std::wstring& catalogue, const wchar_t* listPath,
                                         const wchar_t* idName, const wchar_t* entryName,
                                         const wchar_t* entryIdName, const wchar_t* entryCounterName,
                                         const std::wstring& listRequest) {
    std::wstring text;
    // The catalogue's expanded template, with {counter} not yet filled, is parsed for its entries.
    if (!UnfilledReply(catalogue, text)) return std::wstring();
    const XmlNodeHandle list = XmlNodeHandle::ParseText(text).ChildByPath(listPath);
    std::wstring entries;
    for (int32_t i = 0; i < list.ChildCount(); ++i) {
        const int32_t id = ElementNumber(list.ChildAt(i).ChildByName(idName));
        // An id of 0 is skipped.
        if (id == 0) continue;
        // Each entry's counter is the counter of its list request (for rubric 4, that of
        // GetDocsByRubric/4), which may also expand and cache that list's reply.
        const std::wstring counter = std::to_wstring(Counter(listRequest + std::to_wstring(id)));
        // For rubrics, a line reads
        // <Rubric><RubricID>4</RubricID><CurrentID>counter</CurrentID></Rubric>.
        entries += std::wstring(L"\t\t\t<") + entryName + L"><" + entryIdName + L">" + std::to_wstring(id) + L"</" +
                   entryIdName + L"><" + entryCounterName + L">" + counter + L"</" + entryCounterName + L"></" +
                   entryName + L">\n";
    }
    return entries;
}

std::wstring ScaledAddresses(const std::wstring& text, const std::wstring& host, int scale) {
    // Scale 1 returns the text unchanged; only other scales get a mark.
    if (scale == 1) return text;
    std::wstring scaled = text;
    const std::wstring mark = std::to_wstring(scale) + L"x/";
    // Only what is drawn at the scale, the pictures and the banner schemes
    // and hashes that name them: a banner's links (its landing page, its
    // form) keep the address the browser or the form post is given.
    const struct {
        const wchar_t* folder;
        const wchar_t* name;  // how the files' names begin
    } marked[] = {{L"/pictures/", L""}, {L"/adv/", L"scheme-"}, {L"/adv/", L"hash-"}};
    for (const auto& files : marked) {
        const std::wstring folder = host + files.folder;
        const std::wstring address = folder + files.name;
        for (size_t at = scaled.find(address); at != std::wstring::npos; at = scaled.find(address, at + 1)) {
            // The mark goes after the folder. With host h and scale 2, h/pictures/a.png becomes
            // h/pictures/2x/a.png and h/adv/scheme-b.plist becomes h/adv/2x/scheme-b.plist. The
            // next search starts one past this match.
            scaled.insert(at + folder.size(), mark);
        }
    }
    return scaled;
}

int TakeScaleMark(std::string& path) {
    // Takes a leading scale of one or two digits followed by x/. 2x/a.png returns 2 and leaves
    // a.png; a.png, x/a.png and 123x/a.png return 0 and leave the path as it was.
    const size_t mark = path.find("x/");
    if (mark == 0 || mark == std::string::npos || mark > 2 ||
        path.find_first_not_of("0123456789") != mark) {
        return 0;
    }
    const int scale = std::stoi(path.substr(0, mark));
    path.erase(0, mark + 2);
    return scale;
}
