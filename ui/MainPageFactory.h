// The main page (view 3) is made through this one function: the sections'
// page (ui/MainPage.h) unless tests install a factory of their own to put a
// recording page there.
#pragma once

#include "ui/Page.h"

#include <memory>

using MainPageFactory = std::unique_ptr<CPage> (*)(HWND mainWindow);

std::unique_ptr<CPage> CreateMainPage(HWND mainWindow);

// Installs the factory (the sections' page when null) and returns the one it replaces.
MainPageFactory SetMainPageFactory(MainPageFactory factory);

// The main page's view id.
constexpr int32_t kMainPageViewId = 3;
