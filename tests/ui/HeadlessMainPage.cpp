/*
 * Sets up a main page without a main window. The constructor clears the shared record and swaps in
 * the recorder and the box function, and the destructor swaps the kept ones back; Create sizes the
 * parent, builds the page, then drops what creating sent.
 */
#include "HeadlessMainPage.h"

std::vector<HeadlessMainPage::Request> HeadlessMainPage::requests;
int32_t HeadlessMainPage::answer = -1;

HeadlessMainPage::HeadlessMainPage(ScreenMessageBoxFunction box) {
    requests.clear();
    answer = -1;
    keptRequest_ = SetUpdateRequestFunction(&RecordRequest);
    keptBox_ = SetScreenMessageBoxFunction(box);
}

HeadlessMainPage::~HeadlessMainPage() {
    SetUpdateRequestFunction(keptRequest_);
    SetScreenMessageBoxFunction(keptBox_);
}

void HeadlessMainPage::Create() {
    SetWindowPos(parent.Get(), nullptr, 0, 0, 240, 320, SWP_NOZORDER | SWP_NOMOVE);
    page.Create();
    page.SetSize(240, 320);
    parent.Take();
}

int32_t HeadlessMainPage::RecordRequest(int32_t section, int32_t level, int32_t id) {
    requests.emplace_back(section, level, id);
    return answer;
}
