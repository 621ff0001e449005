/*
 * Checks that destroying CApplication deactivates each view and then deletes it, one view after
 * another in viewList order. LoggingPage records both events into a vector owned by the test,
 * declared outside the application's scope so it outlives the views.
 */
#include "service/Application.h"
#include "ui/Page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A view that writes its deactivations and its deletion to a shared log.
class LoggingPage : public CPage {
public:
    LoggingPage(int32_t viewId, std::vector<std::string>& log) : CPage(nullptr, viewId), log_(log) {}
    ~LoggingPage() override { log_.push_back("delete " + std::to_string(GetViewId())); }

    void Create() override {}
    void Activate() override {}
    void Deactivate(int32_t newViewId) override {
        log_.push_back("deactivate " + std::to_string(GetViewId()) + " for " + std::to_string(newViewId));
    }
    void OnCommand(HWND, WPARAM, LPARAM) override {}
    LRESULT OnNotify(HWND, WPARAM, LPARAM) override { return 0; }

private:
    std::vector<std::string>& log_;
};

TEST(ApplicationViews, TheObjectDeactivatesThenDeletesEachViewInListOrderWhenItGoes) {
    std::vector<std::string> log;
    {
        CApplication application;
        application.AddView(std::make_unique<LoggingPage>(3, log), -1);
        application.AddView(std::make_unique<LoggingPage>(2, log), 7);
        ASSERT_EQ(application.viewList.size(), 2u);
        // The list entry takes the id passed to AddView (7), not the page's own view id (2).
        EXPECT_EQ(application.viewList[1].id, 7);
        application.activeView = application.FindView(3);
        // Drops the deactivation AddView logged, so only the shut-down's entries are compared.
        log.clear();  // AddView's own deactivation
    }
    // Each view is deactivated for -1 before it is deleted. View 3, added first, goes first.
    EXPECT_EQ(log, (std::vector<std::string>{"deactivate 3 for -1", "delete 3", "deactivate 2 for -1", "delete 2"}));
}

}  // namespace
