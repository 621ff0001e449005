// Parses a news-list reply of the service's shape (2,000 documents with
// Cyrillic texts and entities, about 2 MB of UTF-8) with our parser and with
// the system's MSXML DOM (loadXML), and prints both times and their ratio.
#include "BenchTiming.h"
#include "WordGenerator.h"
#include "core/TextUtils.h"
#include "core/XmlNode.h"

#include <windows.h>
#include <msxml2.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Both parsers' trees are checked against this count of Doc elements, and each printed time is the
// median of kRuns runs.
constexpr int kDocuments = 2000;
constexpr int kRuns = 15;

// IXMLDOMDocument's interface id; mingw's import libraries lack it.
const IID kIidXmlDomDocument = {0x2933BF81, 0x7B36, 0x11D2,
                                {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

const wchar_t* const kWords[] = {
    L"\x043d\x043e\x0432\x043e\x0441\x0442\x0438",                          // новости
    L"\x043f\x0440\x0430\x0432\x0438\x0442\x0435\x043b\x044c\x0441\x0442\x0432\x043e",  // правительство
    L"\x0433\x043e\x0440\x043e\x0434",                                      // город
    L"\x044d\x043a\x043e\x043d\x043e\x043c\x0438\x043a\x0430",              // экономика
    L"\x0441\x043f\x043e\x0440\x0442",                                      // спорт
    L"\x0432\x044b\x0431\x043e\x0440\x044b",                                // выборы
    L"\x0440\x044b\x043d\x043e\x043a",                                      // рынок
    L"\x043a\x043e\x043c\x043f\x0430\x043d\x0438\x044f",                    // компания
    L"\x0437\x0430\x044f\x0432\x0438\x043b",                                // заявил
    L"\x0432",                                                              // в
    L"\x0438",                                                              // и
    L"\x043f\x0440\x0435\x0437\x0438\x0434\x0435\x043d\x0442",              // президент
    L"2010",
    L"&quot;\x041a\x0432\x0438\x043b\x043b\x043c\x0430\x0440\x0447&quot;",  // "Квиллмарч"
    L"&amp;",
    L"&#171;\x0444\x043e\x043d\x0434&#187;",                                // «фонд»
};

// Each Doc takes 9, 2 and 42 generated words for title, author and lead; a new generator with its
// fixed seed makes every call return the same reply.
std::wstring MakeReply() {
    WordGenerator words(kWords);
    std::wstring xml =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        L"<GetNewsAllShortResult xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
        L"<Technik><Errors><Error><ID>0</ID><Text/></Error></Errors>"
        L"<Server><Time>2010-03-04T12:00:00</Time></Server></Technik><Body>";
    for (int i = 0; i < kDocuments; ++i) {
        const std::wstring id = std::to_wstring(400000 + i);
        // For i = 0 this gives DocID and image key 400000, RubricID 0, minute 10 and link id
        // 399000; minutes run 10 to 59, so they are always two digits.
        xml += L"<Doc>\r\n  <DocID>" + id + L"</DocID>\r\n  <RubricID>" + std::to_wstring(i % 17) +
               L"</RubricID>\r\n  <Date>2010-03-04T11:" + std::to_wstring(10 + i % 50) +
               L":00</Date>\r\n  <Title>" + words.Next(9) + L"</Title>\r\n  <Author>" +
               words.Next(2) + L"</Author>\r\n  <Lead>" + words.Next(42) +
               L"</Lead>\r\n  <Image key=\"" + id + L"\" width=\"120\" height=\"90\" "
               L"src=\"http://img.example.invalid/pics/" + id + L".jpg\"/>\r\n"
               L"  <Links><Link type=\"doc\" id=\"" + std::to_wstring(399000 + i) +
               L"\"/></Links>\r\n</Doc>\r\n";
    }
    xml += L"</Body></GetNewsAllShortResult>";
    return xml;
}

// Our parser: returns the median parse time, or a negative value when the
// tree is not the expected one.
double TimeOurs(const std::wstring& text, double& releaseTime) {
    // Parse and release times are kept apart so that the parse median does not include freeing the
    // tree.
    std::vector<double> parseTimes;
    std::vector<double> releaseTimes;
    for (int run = 0; run < kRuns; ++run) {
        XmlParseResult result;
        Stopwatch parse;
        XmlNodeHandle document = XmlNodeHandle::ParseText(text, &result);
        parseTimes.push_back(parse.Milliseconds());
        // The tree is checked on every run, outside the timed span; on the first failure it
        // returns -1 at once and releaseTime is left as the caller set it.
        if (result.error != XmlErrorNone ||
            document.ChildByPath(L"GetNewsAllShortResult/Body").ChildCount() != kDocuments) {
            std::printf("our parser gave error %d or a wrong tree\n", result.error);
            return -1;
        }
        // Release is timed on its own, after the check, so that checking and freeing do not fall
        // into the parse time.
        Stopwatch release;
        document.Release();
        releaseTimes.push_back(release.Milliseconds());
    }
    releaseTime = Median(releaseTimes);
    return Median(parseTimes);
}

// Needs COM initialized on the calling thread, as main does before calling it. It returns -1 when
// the ProgID is not registered or a run loads a wrong tree; a failing CoCreateInstance ends the
// loop but keeps the times of the runs before it.
double TimeMsxml(const std::wstring& text) {
    CLSID documentClass;
    if (FAILED(CLSIDFromProgID(L"Msxml2.DOMDocument.3.0", &documentClass))) {
        std::printf("MSXML DOMDocument is not registered\n");
        return -1;
    }
    // The BSTR is made once with an explicit length, outside the loop, so that copying the text is
    // not timed; it is freed after the loop.
    BSTR source = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    BSTR docTag = SysAllocString(L"Doc");
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        IXMLDOMDocument* document = nullptr;
        if (FAILED(CoCreateInstance(documentClass, nullptr, CLSCTX_INPROC_SERVER,
                                    kIidXmlDomDocument,
                                    reinterpret_cast<void**>(&document)))) {
            std::printf("CoCreateInstance of DOMDocument failed\n");
            break;
        }
        // Synchronous loading makes loadXML finish before the stopwatch is read.
        document->put_async(VARIANT_FALSE);
        VARIANT_BOOL loaded = VARIANT_FALSE;
        Stopwatch load;
        const HRESULT hr = document->loadXML(source, &loaded);
        times.push_back(load.Milliseconds());
        long documents = 0;
        IXMLDOMNodeList* list = nullptr;
        // Counting the Doc elements is the check that the whole reply loaded, and it is not part
        // of the timed span.
        if (SUCCEEDED(hr) && loaded == VARIANT_TRUE &&
            SUCCEEDED(document->getElementsByTagName(docTag, &list)) && list != nullptr) {
            list->get_length(&documents);
            list->Release();
        }
        document->Release();
        // A wrong count clears all times, so the function returns -1 rather than a median of
        // partial runs.
        if (documents != kDocuments) {
            std::printf("MSXML did not load the reply (hr 0x%08lx, %ld documents)\n",
                        static_cast<unsigned long>(hr), documents);
            times.clear();
            break;
        }
    }
    SysFreeString(docTag);
    SysFreeString(source);
    return times.empty() ? -1 : Median(times);
}

}  // namespace

int main() {
    // The reply goes to UTF-8 and back, so the parsers get the text a decoded reply would give,
    // and the printed byte count is the UTF-8 size.
    const std::string utf8 = WideToBytes(MakeReply(), CP_UTF8);
    const std::wstring text = BytesToWide(utf8, CP_UTF8);
    std::printf("xml: %d documents, %zu bytes UTF-8, %zu characters, median of %d runs\n",
                kDocuments, utf8.size(), text.size(), kRuns);

    double releaseTime = 0;
    const double ours = TimeOurs(text, releaseTime);
    if (ours < 0) return 1;
    std::printf("ours: ParseText %.2f ms (release %.2f ms)\n", ours, releaseTime);

    // COM is initialized only for the MSXML runs, after our parser has been timed.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    const double msxml = TimeMsxml(text);
    CoUninitialize();
    if (msxml < 0) return 1;
    std::printf("msxml: loadXML %.2f ms\n", msxml);
    // A ratio above 1 means our parser took less time than loadXML.
    std::printf("ratio %.2f\n", msxml / ours);
    return 0;
}
