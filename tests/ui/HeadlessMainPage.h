// A main page without a main window, for the tests of its messages, links
// and content pages: on a recording parent with the bars' language texts,
// its update requests recorded, its message boxes answered by the test's
// function. A fixture holds it after what the page must find made (a
// scripted advertising manager, folders, settings), so that the page goes
// before them.
#pragma once

#include "DrawingTestSupport.h"
#include "ui/ContentPage.h"
#include "ui/MainPage.h"
#include "ui/MessageBox.h"

#include <cstdint>
#include <tuple>
#include <vector>

class HeadlessMainPage {
public:
    using Request = std::tuple<int32_t, int32_t, int32_t>;  // section, level, id

    // Puts the recorder and the box function in place (the requests seen
    // so far are forgotten, the answer is -1: a worker was started).
    explicit HeadlessMainPage(ScreenMessageBoxFunction box);
    // Puts back the functions it found.
    ~HeadlessMainPage();
    HeadlessMainPage(const HeadlessMainPage&) = delete;
    HeadlessMainPage& operator=(const HeadlessMainPage&) = delete;

    // Creates the page's windows on a 240 × 320 parent and forgets the
    // messages that creating sent.
    void Create();

    // The update requests in their order, and what each is answered.
    static std::vector<Request> requests;
    static int32_t answer;

    BarLanguageTexts texts;
    RecordingParent parent;
    CMainPage page{parent.Get(), nullptr};

private:
    static int32_t RecordRequest(int32_t section, int32_t level, int32_t id);

    UpdateRequestFunction keptRequest_ = nullptr;
    ScreenMessageBoxFunction keptBox_ = nullptr;
};
