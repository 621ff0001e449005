// The sample service's data set: reply files in the service's formats under
// one folder, optionally overlaid by a variant folder whose files replace
// those of the same name (sample/data and sample/data-changed).
//
// A reply file is served as it stands once its placeholders are filled:
//   {host}              the service's "127.0.0.1:<port>", in picture addresses
//   {cmdsignal}         the version answer's command signal
//   {document:ID}       the list element of article ID, read from articles/ID.xml
//   {counter}           this reply's own change counter
//   {counter:REQUEST}   the change counter of another reply, e.g.
//                       {counter:GetDocsForTheme/11}
//   {rubric-counters}, {issue-counters}, {gallery-counters}
//                       the per-list counters of the change-counter reply, one
//                       entry per rubric, issue and gallery that the current
//                       catalogues list
//   {articles}          the full articles of a "GetDocsByDocIdList/" reply
//   {article-photos}, {article-statpage}
//                       the photos and the statistics page of an article's
//                       own gallery (article-gallery.xml): a "GetPhotoGallery/"
//                       request for a gallery without a file of its own is
//                       answered from the article that names it (its
//                       PhotoGalery's GalID): the article's picture and
//                       thumbnail as the first of its Count photos
//   {search-results}    the documents found by a "SearchDocs" request
// A change counter is the CRC-32 of the reply it covers (with its own
// {counter} left unfilled), made positive and nonzero: it moves whenever
// anything in that reply changes, and never by hand.
//
// A fixed reply written in another language lies beside the Russian one,
// named for the language ("help-eng.xml" beside "help.xml"), and answers a
// reader of that language.
//
// Files are read afresh for every request, so an edited file is served at
// once. One object answers one request (or one test query) and caches what
// it read meanwhile; it is not shared between threads.
#pragma once

#include "core/XmlNode.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct SampleDataSetConfig {
    std::wstring folder;         // the data set
    std::wstring overlayFolder;  // the variant's files; empty: none
    std::wstring host;           // "127.0.0.1:<port>"
    int32_t commandSignal = 0;
    // The reader's language as the request headers name it ("rus", "eng";
    // lower-case letters only); empty: the data set's own, Russian.
    std::wstring language{};
    // The reader's picture scale (SamplePictureScale of its "screen" header):
    // above 1, the addresses of pictures and advertising files name it.
    int scale = 1;
};

// The text with the addresses under the host ("http://" + host + "/pictures/"
// and "/adv/") marked with the scale: "/pictures/2x/...", "/adv/2x/..."; at
// scale 1 unchanged. A picture is asked for at its own address, without the
// reader's headers when its host is not the service's, so the address
// itself carries the scale the reader's screen needs.
std::wstring ScaledAddresses(const std::wstring& text, const std::wstring& host, int scale);
// The scale that a path below "/pictures/" or "/adv/" names ("2x/banner-201.png"),
// taken off the path; 0 when it names none.
int TakeScaleMark(std::string& path);

class SampleDataSet {
public:
    explicit SampleDataSet(SampleDataSetConfig config);

    // The reply to a request, named as it follows "/services/WinMobile.svc/"
    // ("GetRubrics", "GetDocsByRubric/3", ...); false when the data set has
    // no such reply.
    bool Reply(const std::wstring& request, std::wstring& reply);
    // The change counter of that reply; 0 when there is none.
    int32_t Counter(const std::wstring& request);
    // The advertising files, named as they follow "/adv/": a scheme
    // ("scheme-<kind>.plist", from "adv\" with {host} filled and its
    // addresses at the scale, its byte-order mark kept) or a scheme's hash
    // reply ("hash-<kind>.xml": the MD5 of the scheme file as it is stored,
    // its addresses at the scale, so editing a scheme moves its hash, and a
    // reader of the other scale gets the other pictures); false for any
    // other name.
    bool AdvertisingFile(const std::string& name, std::string& bytes) const;
    // The ids of the articles whose files the data set holds, ascending.
    std::vector<int32_t> ArticleIds();
    // The article's own document element (its file, filled), or the empty
    // handle.
    XmlNodeHandle Article(int32_t id);

private:
    // The template file of a request; false when the request is unknown.
    bool TemplateFile(const std::wstring& request, std::wstring& file, std::wstring& context);
    // A file of the variant, else of the data set, as stored.
    bool ReadRawFile(const std::wstring& name, std::string& bytes) const;
    // The scheme file of that name from "adv\", its addresses at the scale.
    bool ReadScheme(const std::string& name, std::string& bytes) const;
    bool ReadDataFile(const std::wstring& name, std::wstring& text) const;
    // Fills every placeholder but {counter}.
    std::wstring Expand(const std::wstring& text, const std::wstring& context);
    std::wstring Placeholder(const std::wstring& name, const std::wstring& argument, const std::wstring& context,
                             bool& known);
    std::wstring ListElement(int32_t id);
    std::wstring FullArticles(const std::wstring& idList);
    // The reply template and context of the gallery that an article names;
    // false when no article names it.
    bool ArticleGalleryFile(int32_t galleryId, std::wstring& file, std::wstring& context);
    std::wstring ArticlePhotos(int32_t id);
    std::wstring SearchResults(const std::wstring& searchPath);
    std::wstring ListCounters(const std::wstring& catalogue, const wchar_t* listPath, const wchar_t* idName,
                              const wchar_t* entryName, const wchar_t* entryIdName,
                              const wchar_t* entryCounterName, const std::wstring& listRequest);
    // The reply with {counter} still in it.
    bool UnfilledReply(const std::wstring& request, std::wstring& reply);

    SampleDataSetConfig config_;
    std::map<std::wstring, std::wstring> unfilled_;
    std::map<int32_t, XmlNodeHandle> articles_;
    std::set<std::wstring> expanding_;
};

// Counter of a reply text: CRC-32, positive and nonzero.
int32_t ReplyCounter(const std::wstring& unfilledReply);
