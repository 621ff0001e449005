/*
 * Makes the main page through a swappable factory held in an atomic pointer: by default the
 * sections' page over the application, otherwise whatever was installed; null restores the
 * default.
 */
#include "ui/MainPageFactory.h"

#include "service/Application.h"
#include "ui/MainPage.h"

#include <atomic>

namespace {

std::unique_ptr<CPage> CreateSectionsPage(HWND mainWindow) {
    return std::make_unique<CMainPage>(mainWindow, GetApplication());
}

std::atomic<MainPageFactory> g_MainPageFactory{&CreateSectionsPage};

}  // namespace

std::unique_ptr<CPage> CreateMainPage(HWND mainWindow) {
    return g_MainPageFactory.load()(mainWindow);
}

MainPageFactory SetMainPageFactory(MainPageFactory factory) {
    return g_MainPageFactory.exchange(factory != nullptr ? factory : &CreateSectionsPage);
}
