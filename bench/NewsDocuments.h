// The generated news of the benchmarks: 2,000 documents with Cyrillic
// titles and texts, the same in every run, as the service's news reply
// ("GetNewsAllShort/").
#pragma once

#include "WordGenerator.h"
#include "core/XmlNode.h"

#include <string>
#include <vector>

namespace bench {

// IngestBench counts a run as arrived only when exactly this many items are stored.
constexpr int kDocuments = 2000;

// The pool mixes a number, guillemets and an apostrophe with plain words, so the generated text is
// more than letters.
inline const wchar_t* const kWords[] = {
    L"новости", L"правительство", L"город",     L"экономика", L"спорт",       L"выборы", L"рынок",
    L"компания", L"заявил",       L"в",         L"и",         L"президент",   L"2010",   L"«Квиллмарч»",
    L"фонд",     L"д'Артаньян",   L"области",   L"рубль",     L"на",          L"совет",
};

struct Document {
    int id;
    int rubricId;
    std::wstring title;
    std::wstring subtitle;
    std::wstring description;
    std::wstring pubDate;
    std::wstring timeStamp;
    std::wstring thumbUrl;
};

// Ids run from 400000 to 401999 and rubrics cycle from 0 to 16. Minutes cycle from 10 to 59:
// document 0 is dated 11:10:00, document 49 is dated 11:59:00, and document 50 returns to
// 11:10:00.
inline std::vector<Document> MakeDocuments() {
    WordGenerator words(kWords);
    std::vector<Document> documents;
    for (int i = 0; i < kDocuments; ++i) {
        const std::wstring id = std::to_wstring(400000 + i);
        documents.push_back({400000 + i, i % 17, words.Next(9), words.Next(5), words.Next(40),
                             L"2010-03-04T11:" + std::to_wstring(10 + i % 50) + L":00",
                             std::to_wstring(634036500000000000LL + i),
                             L"http://img.example.invalid/pics/" + id + L".jpg"});
    }
    return documents;
}

// Only the generated texts go through XmlEscapeText. Ids, dates, time stamps and URLs are inserted
// as they are.
inline std::wstring Escaped(const std::wstring& text) { return XmlEscapeText(text.c_str(), text.size()); }

// Wraps content in a start tag and an end tag without escaping, so callers escape text first.
inline std::wstring Element(const wchar_t* name, const std::wstring& content) {
    return std::wstring(L"<") + name + L">" + content + L"</" + name + L">";
}

// One Doc element per document, each ended by CRLF, inside the reply's Technik and Body envelope.
inline std::wstring MakeReply(const std::vector<Document>& documents) {
    std::wstring xml = L"<GetNewsAllShortResult><Technik><Errors/><ServerInfo><StatPage>12</StatPage>"
                       L"</ServerInfo></Technik><Body><Document>";
    for (const Document& d : documents) {
        xml += L"<Doc>" + Element(L"ID", std::to_wstring(d.id)) + Element(L"PublishingID", L"1") +
               Element(L"IssueID", L"0") + Element(L"Title", Escaped(d.title)) +
               Element(L"SubTitle", Escaped(d.subtitle)) + Element(L"Description", Escaped(d.description)) +
               Element(L"PubDate", d.pubDate) + Element(L"TimeStamp", d.timeStamp) +
               Element(L"Photo", Element(L"PicThumbnail", d.thumbUrl)) +
               Element(L"Rubrics", Element(L"Rubric", Element(L"ID", std::to_wstring(d.rubricId)))) + L"</Doc>\r\n";
    }
    return xml + L"</Document></Body></GetNewsAllShortResult>";
}

}  // namespace bench
