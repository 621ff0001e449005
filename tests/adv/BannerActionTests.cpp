// Banner links and taps: the shell stand-ins record what would leave the
// program, the events are read from the statistics database, and a
// recording main page stands in for the screens.
#include "AdvTestSupport.h"
#include "BannerTestSupport.h"
#include "DeviceSettingsFile.h"
#include "MessageBoxWatcher.h"
#include "PictureFiles.h"

#include "adv/Banner.h"
#include "adv/BannerHost.h"
#include "core/ShellActions.h"
#include "core/TextUtils.h"
#include "service/WebImageMgr.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The HTML banner 62 of the article scheme: platform 132.
const int32_t kHtmlBanner = 62;

// What the banner side asked of the main page.
class RecordingBannerHost : public IBannerHost {
public:
    // Records every point it is asked about and hands back linkUnderPoint, returning 1 only when
    // that link is non-empty, so an empty linkUnderPoint stands for a tap that lands on no link.
    int32_t HitTestAdvLink(int32_t x, int32_t y, std::wstring& link) override {
        hitTests.push_back({x, y});
        link = linkUnderPoint;
        return link.empty() ? 0 : 1;
    }
    // Notes whether the first portrait graphic already holds a decoded picture at the moment of
    // the call. The return comes from showsPage, so 0 tells the manager there was no full-screen
    // page and lets it go on to its own fallback.
    int32_t ShowFullScreenBanner(BannerRecord& record) override {
        shownBanners.push_back(record.BannerID);
        graphicsDecoded = !record.portrait.graphics.empty() && record.portrait.graphics[0].picture != nullptr;
        return showsPage ? 1 : 0;
    }
    void BannerClosed() override {}
    void BannerHidden() override {}
    void BannerReleasing() override {}

    std::wstring linkUnderPoint;
    bool showsPage = true;  // the banner has a full-screen page to show
    // Filled only by HitTestAdvLink, so an empty list proves the manager never asked the page
    // which link lies under a point.
    std::vector<POINT> hitTests;
    std::vector<int32_t> shownBanners;
    bool graphicsDecoded = false;
};

class BannerActionTest : public BannerTest {
protected:
    // Registers the HTML banner, whose small HTML carries two links, in the article scheme with an
    // open rotation. It then points the manager at the recorder, so every test sees what the
    // manager asked of the page.
    BannerActionTest() {
        AddShownBanner(SchemeInDoc, HtmlBanner(kHtmlBanner, kSmallHtml, L"<p>big</p>", L"", L""), OpenRotation());
        advMgr.SetBannerHost(&host);
    }

    // Makes the HTML banner current.
    void LoadHtmlBanner() { ASSERT_EQ(advMgr.LoadDocBanner(kHtmlBanner), 1); }

    // "banner,platform,event,count" of the events counted since the last call.
    std::vector<std::string> TakeEvents() {
        // Reading and then clearing means each call returns only the events since the previous
        // one. For example, two calls around a single link action give that link's one row and
        // then an empty list.
        const std::vector<std::string> events = CountedEvents();
        ClearCountedEvents();
        return events;
    }
    // The actions that the stand-ins recorded since the last call.
    std::vector<std::wstring> TakeActions() {
        // The device recording only grows, so actionsSeen_ marks where the unread part starts.
        // std::min keeps the start iterator inside the vector if the recording is ever shorter
        // than what was already seen.
        const std::vector<std::wstring> all = device.Recorded();
        std::vector<std::wstring> fresh(all.begin() + std::min(actionsSeen_, all.size()), all.end());
        actionsSeen_ = all.size();
        return fresh;
    }
    static std::string HtmlEvent(int32_t event) {
        // For example, HtmlEvent(EventCall) gives "62,132,<EventCall>,1": one count for banner 62.
        // This is the same row format that TakeEvents returns.
        return std::to_string(kHtmlBanner) + ",132," + std::to_string(event) + ",1";
    }

    // Two links on purpose: a tap that must guess the banner's only link cannot choose between
    // them, and the "first href" tap case picks the first.
    static constexpr const wchar_t* kSmallHtml =
        L"<a href=\"http://example.org/first\">a</a> <a href=\"http://example.org/second\">b</a>";
    DeviceSettingsFile device{DeviceSettingsFile::Recording()};
    RecordingBannerHost host;

private:
    // How many recorded actions TakeActions has already handed out.
    size_t actionsSeen_ = 0;
};

TEST_F(BannerActionTest, LinksRunTheirCheckedActionAndRecordTheirEvent) {
    LoadHtmlBanner();
    const std::wstring title = GetAppTitle();
    // The expected SMS action is this prefix, the number, then a closing quote and a space. A
    // number that holds a quote (the fourth case) yields no action at all, yet its event still
    // counts.
    const std::wstring sms = L"ShellExecuteEx\t\\Windows\\tmail.exe\t-service \"SMS\" -to \"";
    const struct {
        const wchar_t* link;
        std::vector<std::wstring> actions;
        int32_t event;  // -1: none
        int32_t result;
        bool box;
    } cases[] = {
        {L"tel:+7 495 123-45-67", {L"PhoneMakeCall\t+7 495 123-45-67\t" + title}, EventCall, 0, false},
        // A number that is not one: the user is told, the event counts all the same.
        {L"tel:1;x", {}, EventCall, 0, true},
        {L"sms:+79001234567", {sms + L"+79001234567\" "}, EventSms, 0, false},
        {L"sms:1\" -x \"", {}, EventSms, 0, false},
        {L"http://example.org/a?b=1", {L"ShellExecuteEx\thttp://example.org/a?b=1\t"}, EventOpenLink, 0, false},
        {L"https://example.org/", {}, -1, 0, false},
        {L"maps.example/?ll=1,2", {L"ShellExecuteEx\thttp://maps.example/?ll=1,2\t"}, EventOpenMap, 0, false},
        {L"mailto:desk@example.org", {L"ShellExecuteEx\tmailto:desk@example.org\t"}, EventOpenLink, 0, false},
        // Prefixes are case-sensitive.
        {L"HTTP://example.org/", {}, -1, 0, false},
        {L"close", {}, -1, 1, false},
        {L"closeX", {}, -1, 0, false},
    };
    // Each case starts from zero actions and events, because TakeActions and TakeEvents at the end
    // of the previous case consumed them. Only "close" returns 1; "closeX" does not match it.
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToBytes(c.link, CP_UTF8));
        std::vector<SeenMessageBox> boxes;
        {
            // The watcher lives only around the action, so the boxes checked are exactly those
            // raised by this link. It is destroyed before the expectations run.
            MessageBoxWatcher watcher;
            EXPECT_EQ(advMgr.RunBannerAction(5, 2, c.link), c.result);
            boxes = watcher.Seen();
        }
        EXPECT_EQ(TakeActions(), c.actions);
        EXPECT_EQ(boxes.size(), c.box ? 1u : 0u);
        EXPECT_EQ(TakeEvents(), c.event < 0 ? std::vector<std::string>{} : std::vector<std::string>{HtmlEvent(c.event)});
    }

    // With no current banner, any link returns 1 without acting or counting. Here an http link
    // that counted in the loop now leaves no trace.
    advMgr.ReleaseBanner();
    EXPECT_EQ(advMgr.RunBannerAction(5, 2, L"http://example.org/"), 1);
    EXPECT_TRUE(TakeActions().empty());
    EXPECT_TRUE(TakeEvents().empty());
}

// A tap that finds no link on a banner without a full-screen page runs the
// banner's link when it has only one; of two it cannot tell which was meant.
TEST_F(BannerActionTest, ATapOnABannerWithoutAPageRunsItsOnlyLink) {
    const struct {
        const wchar_t* smallHtml;
        std::vector<std::wstring> actions;
    } cases[] = {
        {L"<a href=\"http://example.org/only\"><img width=\"40\" height=\"20\"></a>",
         {L"ShellExecuteEx\thttp://example.org/only\t"}},
        {kSmallHtml, {}},
        {L"<a href=\"tel:+74951234567\"><img></a><a href=\"http://shop.example/\"><img></a>", {}},
    };
    // Each case reloads the banner and overwrites both small-HTML fields, so the link count seen
    // by the fallback is exactly the case's. The third case shows that two links of different
    // kinds still count as two.
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToBytes(c.smallHtml, CP_UTF8));
        LoadHtmlBanner();
        BannerRecord& record = advMgr.CurrentBanner()->record;
        record.bannerhtml1 = record.bannerhtml1_L = c.smallHtml;
        // A fresh recorder clears the previous case's lists. The manager keeps the same &host
        // pointer, so assigning in place is enough.
        host = RecordingBannerHost();
        host.showsPage = false;
        // The full-screen page is always tried first (shownBanners holds the id). Only because it
        // returns 0 does the single-link fallback run, counting EventOpenLink.
        advMgr.OnBannerClick(5, 2, 30, 40);
        EXPECT_EQ(host.shownBanners, std::vector<int32_t>{kHtmlBanner});
        EXPECT_EQ(TakeActions(), c.actions);
        EXPECT_EQ(TakeEvents(), c.actions.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{HtmlEvent(EventOpenLink)});
        // With a page to show, the page is all.
        host.showsPage = true;
        // Now ShowFullScreenBanner returns 1, and the same tap neither runs the link nor counts
        // anything.
        advMgr.OnBannerClick(5, 2, 30, 40);
        EXPECT_TRUE(TakeActions().empty());
        EXPECT_TRUE(TakeEvents().empty());
    }
}

TEST_F(BannerActionTest, AFormPostSendsTheQueryFieldsAndCountsOnlyASuccess) {
    LoadHtmlBanner();
    LoopbackHttpServer elsewhere;
    service.Script("/form", ScriptedReply::Ok("thanks"));
    elsewhere.Script("/form", ScriptedReply::Ok("thanks"));
    // The "html:" prefix selects a form post. Everything from the "?" onward becomes the body, "?"
    // included, rather than part of the request target.
    const std::wstring serviceForm = L"html:" + Url("/form") + L"?a=1&b=2";
    EXPECT_EQ(advMgr.RunBannerAction(5, 2, serviceForm), 0);
    ASSERT_EQ(service.RequestsTo("/form").size(), 1u);
    const RecordedRequest posted = service.RequestsTo("/form")[0];
    EXPECT_EQ(posted.method, "POST");
    EXPECT_EQ(posted.target, "/form");
    EXPECT_EQ(posted.body, "?a=1&b=2");  // the query from its "?" on
    // The device identification header goes only to the service's own host, as the request to the
    // second server shows.
    EXPECT_TRUE(posted.FindHeader("deviceid"));
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{HtmlEvent(EventPost)});

    // Another host gets the form but no identifying line.
    EXPECT_EQ(advMgr.RunBannerAction(5, 2, L"html:http://" + elsewhere.Address() + L"/form?c=3"), 0);
    ASSERT_EQ(elsewhere.RequestsTo("/form").size(), 1u);
    EXPECT_EQ(elsewhere.RequestsTo("/form")[0].body, "?c=3");
    EXPECT_FALSE(elsewhere.RequestsTo("/form")[0].FindHeader("deviceid"));
    EXPECT_FALSE(elsewhere.RequestsTo("/form")[0].FindHeader("hash"));
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{HtmlEvent(EventPost)});

    // An https form is never posted in clear.
    EXPECT_EQ(advMgr.RunBannerAction(5, 2, L"html:https://" + service.Address() + L"/form?a=1"), 0);
    EXPECT_EQ(service.RequestsTo("/form").size(), 1u);
    EXPECT_TRUE(TakeEvents().empty());

    // An error page counts nothing; offline nothing is posted.
    service.Script("/form", ScriptedReply::Status(500, "error page"));
    // The 500 reply is still a request made (count 2), yet it adds no EventPost.
    EXPECT_EQ(advMgr.RunBannerAction(5, 2, serviceForm), 0);
    EXPECT_EQ(service.RequestsTo("/form").size(), 2u);
    device.Rewrite(L"connection = offline");
    // After the device settings say offline, the form is not sent, so the count stays at 2.
    // Together with the 500 reply, this leaves no event to take.
    EXPECT_EQ(advMgr.RunBannerAction(5, 2, serviceForm), 0);
    EXPECT_EQ(service.RequestsTo("/form").size(), 2u);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(BannerActionTest, APictureBannerOpensFullScreenWithItsGraphicsDecoded) {
    // Both pictures are served and put in the cache before the banner loads, so loading and
    // decoding do not depend on a live fetch.
    service.Script("/p.png", ScriptedReply::Ok(EncodePicture(SolidPixels(20, 10, 0xFF336699), PictureFormat::Png)));
    service.Script("/g.png", ScriptedReply::Ok(EncodePicture(SolidPixels(3, 2, 0xFF00FF00), PictureFormat::Png)));
    CacheBannerPicture("/p.png");
    CacheBannerPicture("/g.png");
    AddShownBanner(SchemeInDoc, PictureBanner(61, Url("/p.png"), Url("/p.png")), OpenRotation());
    // Imaging must be up before the load decodes pictures. It is released only after ReleaseBanner
    // at the end.
    ASSERT_TRUE(CWebImageMgr::InitImaging());
    ASSERT_EQ(advMgr.LoadDocBanner(61), 1);
    // The extra graphic is added after loading. graphicsDecoded therefore shows that the tap
    // itself decoded it before handing the record to the page.
    advMgr.CurrentBanner()->record.portrait.graphics.push_back(Graphic(Url("/g.png"), 1, L""));
    host.linkUnderPoint = L"http://example.org/";
    // Even with a link under the point, a picture banner is not hit-tested and runs no link. It
    // only opens full screen.
    advMgr.OnBannerClick(5, 1, 10, 10);
    EXPECT_EQ(host.shownBanners, std::vector<int32_t>{61});
    EXPECT_TRUE(host.graphicsDecoded);
    EXPECT_TRUE(host.hitTests.empty());
    EXPECT_TRUE(TakeActions().empty());
    advMgr.ReleaseBanner();
    CWebImageMgr::ReleaseImaging();
}

TEST_F(BannerActionTest, AnHtmlBannerTapFindsItsLinkOrOpensFullScreen) {
    const std::wstring first = L"ShellExecuteEx\thttp://example.org/first\t";
    const std::wstring under = L"ShellExecuteEx\thttp://example.org/under\t";
    const struct {
        const char* name;
        int32_t source, x, y;
        bool remembered;          // a tap point of (12, 34) set before
        const wchar_t* smallHtml; // null: the banner's own, with two links
        const wchar_t* linkUnderPoint;
        std::vector<POINT> hitTests;
        std::vector<std::wstring> actions;
        bool fullScreen;
    } cases[] = {
        {"remembered point", 2, 0, 0, true, nullptr, L"http://example.org/under", {{12, 34}}, {under}, false},
        {"first href", 2, 0, 0, false, nullptr, L"http://example.org/under", {}, {first}, false},
        {"no href", 2, 0, 0, false, L"<b>no link</b>", L"", {}, {}, true},
        {"href without its closing quote", 2, 0, 0, false, L"<a href=\"http://example.org/x>", L"", {}, {}, true},
        {"list row point", 1, 5, 6, false, nullptr, L"http://example.org/under", {{5, 6}}, {under}, false},
        {"no link under the point", 1, 5, 6, false, nullptr, L"", {{5, 6}}, {}, true},
        {"article banner point", 2, 7, 8, false, nullptr, L"", {{7, 8}}, {}, true},
    };
    // From the cases: with source 2, a remembered point is hit-tested in place of (0, 0). A zero
    // point with no remembered point takes the first href of the small HTML without asking the
    // page. A missing or unterminated href falls back to full screen.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadHtmlBanner();
        BannerRecord& record = advMgr.CurrentBanner()->record;
        if (c.smallHtml != nullptr) record.bannerhtml1 = record.bannerhtml1_L = c.smallHtml;
        if (c.remembered) advMgr.SetClickPoint(12, 34);
        host = RecordingBannerHost();
        host.linkUnderPoint = c.linkUnderPoint;

        // Source 1 and a non-zero article point are always hit-tested at the tap point. An empty
        // answer opens full screen and runs nothing.
        advMgr.OnBannerClick(5, c.source, c.x, c.y);
        ASSERT_EQ(host.hitTests.size(), c.hitTests.size());
        for (size_t i = 0; i < c.hitTests.size(); ++i) {
            EXPECT_EQ(host.hitTests[i].x, c.hitTests[i].x);
            EXPECT_EQ(host.hitTests[i].y, c.hitTests[i].y);
        }
        EXPECT_EQ(TakeActions(), c.actions);
        EXPECT_EQ(host.shownBanners, c.fullScreen ? std::vector<int32_t>{kHtmlBanner} : std::vector<int32_t>{});
        EXPECT_EQ(TakeEvents(), c.actions.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{HtmlEvent(EventOpenLink)});
        // A remembered point is used once.
        EXPECT_EQ(record.tapX, 0);
        EXPECT_EQ(record.tapY, 0);
    }

    // With no banner held, a tap neither asks the page about the point nor opens full screen.
    advMgr.ReleaseBanner();
    host = RecordingBannerHost();
    advMgr.OnBannerClick(5, 1, 5, 6);
    EXPECT_TRUE(host.hitTests.empty());
    EXPECT_TRUE(host.shownBanners.empty());
}

}  // namespace
