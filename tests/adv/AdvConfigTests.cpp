// The advertising configuration, its saved copy and "hash.xml".
#include "AdvMgrTestSupport.h"

#include "DeviceSettingsFile.h"
#include "adv/AdvMgr.h"
#include "core/TextUtils.h"
#include "core/WholeFile.h"
#include "core/XmlNode.h"

#include <gtest/gtest.h>

namespace {

// This is the report the tests expect when a GetAdvUrls reply has a Body but is not well-formed
// XML. Reports are compared to it exactly.
const wchar_t kConfigError[] = L"Ошибки в xml GetAdvUrls";
// LoadAdvUrls requests this service path, so scripting it decides the reply the manager gets.
const char kAdvUrlsPath[] = "/services/WinMobile.svc/GetAdvUrls";

class AdvConfig : public AdvMgrTest {
protected:
    // Reads a file of the stat folder as raw bytes, so it can be compared byte for byte with what
    // the service sent.
    std::string ReadStatFile(const std::wstring& name) const {
        std::string bytes;
        ReadWholeFile(StatFile(name), bytes);
        return bytes;
    }
    // Each test gets a fresh manager. The fixture's AdvWorld is built before it, so the options
    // already point at the loopback service.
    CAdvMgr manager;
};

// The elements are written in mixed case (advstatistics, ADVSOURCE, pixselsourcehashurl), and each
// one still lands in its field.
TEST_F(AdvConfig, ElementNamesAreMatchedWithoutRegardToCase) {
    const std::string reply = AdvUrlsReply(
        L"<advstatistics>http://s/stat</advstatistics><ADVSOURCE>http://s/doc</ADVSOURCE>"
        L"<AdvHashUrl>http://s/doc-hash</AdvHashUrl><updateperiod>15</updateperiod>"
        L"<PixselSourceURL>http://s/pixel</PixselSourceURL><pixselsourcehashurl>http://s/pixel-hash</pixselsourcehashurl>"
        L"<AdvForListSourceURL>http://s/list</AdvForListSourceURL>"
        L"<AdvForListSourceHashURL>http://s/list-hash</AdvForListSourceHashURL><AdvInListPlace>3</AdvInListPlace>");
    ASSERT_EQ(manager.ParseAdvUrls(BytesToWide(reply, CP_UTF8)), 1);
    const AdvUrls urls = manager.Urls();
    EXPECT_EQ(urls.AdvStatistics, L"http://s/stat");
    EXPECT_EQ(urls.SchemeUrl(SchemeInDoc), L"http://s/doc");
    EXPECT_EQ(urls.HashUrl(SchemeInDoc), L"http://s/doc-hash");
    EXPECT_EQ(urls.UpdatePeriod, 15);
    EXPECT_EQ(urls.SchemeUrl(SchemePixel), L"http://s/pixel");
    EXPECT_EQ(urls.HashUrl(SchemePixel), L"http://s/pixel-hash");
    EXPECT_EQ(urls.SchemeUrl(SchemeInList), L"http://s/list");
    EXPECT_EQ(urls.HashUrl(SchemeInList), L"http://s/list-hash");
    EXPECT_EQ(urls.AdvInListPlace, 3);
    // Kind 3 has no address, so asking for it gives an empty text.
    EXPECT_EQ(urls.SchemeUrl(3), L"");
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(AdvConfig, WithoutABodyNothingChangesAndAParseErrorIsReported) {
    ASSERT_EQ(manager.ParseAdvUrls(BytesToWide(AdvUrlsReply(L"<UpdatePeriod>5</UpdatePeriod>"), CP_UTF8)), 1);
    // A reply without a Body is refused with 0, but nothing is reported.
    EXPECT_EQ(manager.ParseAdvUrls(L"<GetAdvUrlsResult><Technik/></GetAdvUrlsResult>"), 0);
    EXPECT_TRUE(reports.Reports().empty());
    // This one has a Body but its root is never closed, so it is refused and reported once.
    EXPECT_EQ(manager.ParseAdvUrls(L"<GetAdvUrlsResult><Body><UpdatePeriod>7</UpdatePeriod></Body>"), 0);
    EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{kConfigError});
    // Neither refused reply changed the period of 5 set by the first one.
    EXPECT_EQ(manager.Urls().UpdatePeriod, 5);
}

// Another request's reply would empty every address and the period: it
// changes nothing and is reported.
TEST_F(AdvConfig, AReplyOfAnotherKindChangesNothingAndIsReported) {
    // Sets a known period and document address, so that any field emptied by a later reply would
    // show.
    ASSERT_EQ(manager.ParseAdvUrls(BytesToWide(AdvUrlsReply(L"<UpdatePeriod>5</UpdatePeriod><AdvSource>http://s/doc"
                                                             L"</AdvSource>"),
                                               CP_UTF8)),
              1);
    // The first reply has a Body under a root other than GetAdvUrlsResult. The second has another
    // request's root. Each must give 0 and exactly one report.
    for (const wchar_t* reply :
         {L"<R><Technik><Errors/></Technik><Body><Document><D><ID>5</ID></D></Document></Body></R>",
          L"<GetNewsAllShortResult><Technik><Errors/></Technik><Body><UpdatePeriod>7</UpdatePeriod></Body>"
          L"</GetNewsAllShortResult>"}) {
        // Cleared for each reply, so only that reply's report is counted.
        reports.Clear();
        EXPECT_EQ(manager.ParseAdvUrls(reply), 0);
        EXPECT_EQ(reports.Reports().size(), 1u);
        EXPECT_EQ(manager.Urls().UpdatePeriod, 5);
        EXPECT_EQ(manager.Urls().SchemeUrl(SchemeInDoc), L"http://s/doc");
    }
}

TEST_F(AdvConfig, ABadReplyKeepsTheSavedCopy) {
    const std::string good = AdvUrlsReply(L"<UpdatePeriod>15</UpdatePeriod>");
    // The first load takes the good reply and saves it unchanged as GetAdvUrls.adv.
    service.Script(kAdvUrlsPath, ScriptedReply::Ok(good));
    manager.LoadAdvUrls();
    EXPECT_EQ(manager.advUrlsLoaded, 1);
    EXPECT_EQ(ReadStatFile(L"GetAdvUrls.adv"), good);

    // A truncated reply for a second manager: it must not be loaded and must not overwrite the
    // saved copy.
    service.Script(kAdvUrlsPath, ScriptedReply::Ok("<GetAdvUrlsResult><Technik><Errors/></Technik><Body>"));
    CAdvMgr second;
    second.LoadAdvUrls();
    EXPECT_EQ(second.advUrlsLoaded, 0);
    EXPECT_EQ(ReadStatFile(L"GetAdvUrls.adv"), good);
    EXPECT_EQ(reports.Reports(), std::vector<std::wstring>{kConfigError});
}

TEST_F(AdvConfig, AnOfflineStartReadsTheSavedCopyAsUtf8WithoutARequest) {
    WriteStatFile(L"GetAdvUrls.adv", AdvUrlsReply(L"<AdvStatistics>http://s/статистика</AdvStatistics>"
                                                  L"<UpdatePeriod>20</UpdatePeriod>"));
    // While offline, LoadAdvUrls reads GetAdvUrls.adv instead of asking the service. The Cyrillic
    // address coming back intact shows the file is read as UTF-8.
    const DeviceSettingsFile offline(L"connection = offline");
    manager.LoadAdvUrls();
    EXPECT_EQ(manager.advUrlsLoaded, 1);
    EXPECT_EQ(manager.Urls().UpdatePeriod, 20);
    EXPECT_EQ(manager.Urls().AdvStatistics, L"http://s/статистика");
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(AdvConfig, NoConfigurationAnywhereLeavesTheFlagAsItWas) {
    const DeviceSettingsFile offline(L"connection = offline");
    // The flag is set to 0 first. With no saved copy and no connection it must stay 0, with no
    // report.
    manager.advUrlsLoaded = 0;
    manager.LoadAdvUrls();
    EXPECT_EQ(manager.advUrlsLoaded, 0);
    EXPECT_TRUE(reports.Reports().empty());
}

TEST_F(AdvConfig, HashFileHoldsTheNonEmptyHashesInItsOrder) {
    EXPECT_EQ(manager.WriteHashes(), 1);
    // With no hash known, the file holds only an empty hash element.
    EXPECT_EQ(ReadStatFile(L"hash.xml"), "<hash></hash>");

    WriteStatFile(L"hash.xml", "<hash><hash_doc>d41d8cd98f00b204e9800998ecf8427e</hash_doc></hash>");
    // The file holds only hash_doc, so the other two hashes read as empty.
    EXPECT_EQ(manager.ReadHashes(), 1);
    EXPECT_EQ(manager.Hashes().hash_doc, L"d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(manager.Hashes().hash_pixel, L"");
    EXPECT_EQ(manager.Hashes().hash_list, L"");
    // Empty hashes are left out when writing, so the file comes back exactly as it was read.
    EXPECT_EQ(manager.WriteHashes(), 1);
    EXPECT_EQ(ReadStatFile(L"hash.xml"), "<hash><hash_doc>d41d8cd98f00b204e9800998ecf8427e</hash_doc></hash>");
}

TEST_F(AdvConfig, HashesOfAnyLengthAndMarkupReadBackEqual) {
    // Markup characters and a 400-character run check both escaping and that long hashes are kept
    // whole.
    const std::wstring odd = L"a<&'b\"" + std::wstring(400, L'f');
    WriteStatFile(L"hash.xml", "<hash><hash_pixel>p</hash_pixel><hash_list>l</hash_list></hash>");
    ASSERT_EQ(manager.ReadHashes(), 1);
    // The pixel hash address serves the escaped text inside a hash element, with an XML
    // declaration.
    service.Script("/pixel-hash", ScriptedReply::Ok(WideToBytes(
                                      L"<?xml version=\"1.0\"?><hash>" + XmlEscapeText(odd.c_str(), odd.size()) +
                                          L"</hash>",
                                      CP_UTF8)));
    manager.ParseAdvUrls(BytesToWide(
        AdvUrlsReply(L"<PixselSourceHashURL>" + Url("/pixel-hash") + L"</PixselSourceHashURL>"), CP_UTF8));
    // The served hash differs from the stored "p", so the pixel scheme counts as changed.
    EXPECT_EQ(manager.IsSchemeChanged(SchemePixel), 1);
    // Written once the scheme's commits are done; here at once.
    EXPECT_EQ(manager.WriteHashes(), 1);

    // A second manager reads hash.xml afresh: the new pixel hash must come back whole, and the
    // list hash must be kept.
    CAdvMgr reader;
    ASSERT_EQ(reader.ReadHashes(), 1);
    EXPECT_EQ(reader.Hashes().hash_pixel, odd);
    EXPECT_EQ(reader.Hashes().hash_list, L"l");
    // The written file starts with hash_pixel, with '<' stored as &lt; and '&' as &amp;.
    EXPECT_EQ(ReadStatFile(L"hash.xml").rfind("<hash><hash_pixel>a&lt;&amp;", 0), 0u);
}

TEST_F(AdvConfig, AHashReplyWithoutDeclarationCountsToo) {
    // A line break comes before the root and there is no declaration.
    service.Script("/h", ScriptedReply::Ok("\r\n<hash>abc</hash>"));
    manager.ParseAdvUrls(BytesToWide(AdvUrlsReply(L"<AdvHashURL>" + Url("/h") + L"</AdvHashURL>"), CP_UTF8));
    EXPECT_EQ(manager.IsSchemeChanged(SchemeInDoc), 1);
    EXPECT_EQ(manager.Hashes().hash_doc, L"abc");
    // The first call took "abc" as the known hash, so asking again against the same served hash
    // finds no change.
    EXPECT_EQ(manager.IsSchemeChanged(SchemeInDoc), 0);
}

}  // namespace
