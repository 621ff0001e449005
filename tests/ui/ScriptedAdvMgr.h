// A scripted advertising manager for the screens' tests: put in place with
// InstallAdvMgr, it answers the banner calls as the test sets them and
// records the calls that act.
#pragma once

#include "adv/AdvMgr.h"

#include <string>
#include <vector>

class ScriptedAdvMgr : public CAdvMgr {
public:
    struct Click {
        int32_t source, x, y;
        int32_t statPage;
    };

    // Put in place for the test (GetAdvMgr answers it); the manager before
    // it is destroyed. Destroyed again by DestroyAdvMgr.
    static ScriptedAdvMgr& Install() {
        auto* manager = new ScriptedAdvMgr();
        InstallAdvMgr(manager);
        return *manager;
    }

    void Start() override { ++starts; }
    int32_t GetInListPlace() const override { return place; }
    int32_t IsSchemeLoaded(int32_t) const override { return schemesLoaded; }
    void TrySelectBanner(int32_t statPage, int32_t pixelPlace) override {
        pixels.push_back(pixelPlace);
        pixelPages.push_back(statPage);
    }
    int32_t LoadNextBanner(int32_t statPage, int32_t) override {
        bannerPages.push_back(statPage);
        return kind;
    }
    int32_t LoadDocBanner(int32_t) override { return kind != 0 ? 1 : 0; }
    int32_t GetBannerType() const override { return kind; }
    HBITMAP GetBannerBitmap(int32_t) const override { return bitmap; }
    HBITMAP GetSchemeBannerBitmap(int32_t, int32_t, int32_t) const override { return bitmap; }
    bool SetBannerBitmap(HBITMAP, int32_t) override { return false; }
    std::wstring GetBannerHtml(int32_t, int32_t, int32_t, int32_t portrait) const override {
        return portrait == 0 && !landscapeHtml.empty() ? landscapeHtml : html;
    }
    int32_t GetBannerHtmlPortrait(int32_t, int32_t portrait) const override {
        return htmlPortrait >= 0 ? htmlPortrait : portrait;
    }
    void CountBannerShow() override { ++showsCounted; }
    void ReleaseBanner() override { ++releases; }
    void SetClickPoint(int32_t, int32_t) override {}
    void OnBannerClick(int32_t statPage, int32_t source, int32_t x, int32_t y) override {
        clicks.push_back({source, x, y, statPage});
    }
    int32_t RunBannerAction(int32_t statPage, int32_t actionPlace, const std::wstring& link) override {
        actions.push_back(link);
        actionPages.push_back(statPage);
        actionPlaces.push_back(actionPlace);
        return link == L"close" ? 1 : 0;
    }

    // Set by the test.
    int32_t place = -1;
    int32_t schemesLoaded = 1;
    int32_t kind = 0;
    HBITMAP bitmap = nullptr;  // lent to the screens; the test frees it
    std::wstring html;
    std::wstring landscapeHtml;  // when set, the landscape layout's HTML
    // The orientation (1 portrait) the HTML was made for; -1: the one asked.
    int32_t htmlPortrait = -1;
    // Recorded.
    int32_t starts = 0;
    int32_t showsCounted = 0;
    int32_t releases = 0;
    std::vector<int32_t> pixels;
    std::vector<int32_t> pixelPages;   // the statistics page of each pixel
    std::vector<int32_t> bannerPages;  // the statistics page each banner was chosen for
    std::vector<Click> clicks;
    std::vector<std::wstring> actions;
    std::vector<int32_t> actionPlaces;
    std::vector<int32_t> actionPages;  // the statistics page of each action
};
