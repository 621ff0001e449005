#include "ui/MainPageFactory.h"

#include "ui/PlaceholderPage.h"

#include <atomic>

namespace {

std::unique_ptr<CPage> CreatePlaceholderMainPage(HWND mainWindow) {
    return std::make_unique<CPlaceholderPage>(mainWindow, kMainPageViewId);
}

std::atomic<MainPageFactory> g_MainPageFactory{&CreatePlaceholderMainPage};

}  // namespace

std::unique_ptr<CPage> CreateMainPage(HWND mainWindow) {
    return g_MainPageFactory.load()(mainWindow);
}

MainPageFactory SetMainPageFactory(MainPageFactory factory) {
    return g_MainPageFactory.exchange(factory != nullptr ? factory : &CreatePlaceholderMainPage);
}
