// A tap on the current banner and the actions of banner links. Links come
// from downloaded data, so they leave the program only through the shell
// actions that check their targets (a web or mail address, a phone number,
// an SMS number) or as a form post through the HTTP client, which sends the
// identifying header lines only to the service host.
#include "adv/AdvMgr.h"

#include "adv/AdvPost.h"
#include "adv/Banner.h"
#include "adv/BannerMedia.h"
#include "core/ScreenState.h"
#include "core/ShellActions.h"
#include "core/TextUtils.h"

namespace {

// The source of a tap on the article banner (the banner view, or an "adv:"
// picture of an article page).
constexpr int32_t kDocBannerSource = 2;

// The link of the first "href=" of the HTML: after the opening quote, up to
// the next double quote; empty without either.
std::wstring FirstHref(const std::wstring& html) {
    const size_t href = html.find(L"href=");
    if (href == std::wstring::npos) return std::wstring();
    const size_t start = href + 6;  // "href=" and the opening quote
    const size_t end = start <= html.size() ? html.find(L'"', start) : std::wstring::npos;
    if (end == std::wstring::npos) return std::wstring();
    return html.substr(start, end - start);
}

// The link of HTML that holds exactly one "href=": empty for none or
// several, where a tap beside the links cannot tell which one was meant.
std::wstring OnlyHref(const std::wstring& html) {
    const size_t first = html.find(L"href=");
    if (first == std::wstring::npos || html.find(L"href=", first + 1) != std::wstring::npos) return std::wstring();
    return FirstHref(html);
}

}  // namespace

void CAdvMgr::OnBannerClick(int32_t statPage, int32_t source, int32_t x, int32_t y) {
    if (currentBanner_ == nullptr) return;
    BannerRecord& record = currentBanner_->record;
    if (record.BannerKind != BannerKindHtml) {
        LoadGraphicsImages(*currentBanner_);
        if (bannerHost_ != nullptr) bannerHost_->ShowFullScreenBanner(record);
        return;
    }
    if (source == kDocBannerSource && x == 0 && y == 0) {
        x = record.tapX;
        y = record.tapY;
        record.tapX = 0;
        record.tapY = 0;
    }
    std::wstring link;
    if (source == kDocBannerSource && x == 0 && y == 0) {
        link = FirstHref(PickBannerHtml(record, 1, IsPortrait() ? 1 : 0));
    } else if (bannerHost_ != nullptr) {
        bannerHost_->HitTestAdvLink(x, y, link);
    }
    if (!link.empty()) {
        RunBannerAction(statPage, source, link);
        return;
    }
    if (bannerHost_ == nullptr || bannerHost_->ShowFullScreenBanner(record) != 0) return;
    // A banner without a full-screen page runs its link when it has only
    // one: the tap can have meant no other.
    link = OnlyHref(PickBannerHtml(record, 1, IsPortrait() ? 1 : 0));
    if (!link.empty()) RunBannerAction(statPage, source, link);
}

int32_t CAdvMgr::RunBannerAction(int32_t, int32_t, const std::wstring& link) {
    if (currentBanner_ == nullptr) return 1;
    // Taken now: a call's message box lets the banner be replaced meanwhile.
    const int32_t bannerId = currentBanner_->record.BannerID;
    const int32_t platformId = currentBanner_->record.BannerPlatformID;
    int32_t event = -1;
    if (StartsWith(link, L"tel:")) {
        MakePhoneCall(link.substr(4));
        event = EventCall;
    } else if (StartsWith(link, L"http:")) {
        OpenUrl(link);
        event = EventOpenLink;
    } else if (StartsWith(link, L"maps.")) {
        OpenUrl(link);
        event = EventOpenMap;
    } else if (StartsWith(link, L"mailto:")) {
        OpenUrl(link);
        event = EventOpenLink;
    } else if (StartsWith(link, L"sms:")) {
        SendSms(link.substr(4));
        event = EventSms;
    } else if (StartsWith(link, L"html:")) {
        if (PostBannerForm(link.substr(5))) event = EventPost;
    }
    // Recorded whatever the phone, the messaging program or the shell did.
    if (event >= 0) RecordEvent(bannerId, event, platformId);
    return link == L"close" ? 1 : 0;
}
