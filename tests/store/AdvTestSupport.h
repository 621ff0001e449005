// Fixtures of the advertising and statistics database tests: a program folder
// with "\stat", the two databases opened by a manager of their own, second
// connections to look at them, and banners built in code.
#pragma once

#include "ImportTestSupport.h"

#include "core/BannerRecords.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <thread>
#include <string>
#include <vector>

class AdvTest : public ::testing::Test {
protected:
    AdvTest();

    std::wstring StatFolder() const { return folder.Path() + L"\\stat"; }
    std::wstring AdvDatabase() const { return StatFolder() + L"\\advdatabase.db"; }
    std::wstring StatDatabase() const { return StatFolder() + L"\\statdatabase.db"; }

    // Stores the banner with its rotation record in the kind and answers its
    // ID_B (0 when refused).
    int32_t Add(int32_t kind, const BannerRecord& banner, const ShortBannerRecord& rotation = ShortBannerRecord());
    // The BannerIDs that SelectBanners gives, in its order.
    std::vector<int32_t> Selected(int32_t kind, int32_t statPage);

    MessageBoxRecorder boxes;
    ProgramFolder folder;
    ErrorReportRecorder reports;
    DbManager manager;
    SqliteDb adv;
    SqliteDb stat;
};

BannerRecord PictureBanner(int32_t bannerId, const std::wstring& portraitUrl, const std::wstring& landscapeUrl);
BannerRecord HtmlBanner(int32_t bannerId, const std::wstring& small, const std::wstring& big,
                        const std::wstring& smallLandscape, const std::wstring& bigLandscape);
// "banner,platform,event,count,date,hash" per pending statistics event, in
// read order.
std::vector<std::string> PendingEvents(DbManager& manager);

AnimationStep Step(int32_t id, int32_t next, int32_t time, const std::vector<ObjectState>& objects);
GraphicsElement Graphic(const std::wstring& url, int32_t action, const std::wstring& actionUrl);

// Runs a call on a thread of its own, to see whether it gets through while
// this thread holds something; the thread is joined when the object goes.
class BackgroundCall {
public:
    explicit BackgroundCall(std::function<void()> call);
    ~BackgroundCall();
    BackgroundCall(const BackgroundCall&) = delete;
    BackgroundCall& operator=(const BackgroundCall&) = delete;

    // True when the call has ended within a generous bound.
    bool EndsAtOnce() { return EndsWithin(3000); }
    bool EndsWithin(DWORD milliseconds);

private:
    HANDLE ended;
    std::thread thread;
};
