// Answers the message boxes that code under test shows, so that a test
// never waits for a user, and remembers what they said.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SeenMessageBox {
    std::wstring caption;
    std::wstring text;
    RECT window{};        // the box, on the screen
    RECT textControl{};   // its text's control, on the screen
    int textHeight = 0;   // the height the text needs at the control's width
    std::vector<RECT> buttons;  // the shown ones, on the screen
    RECT workArea{};      // of the monitor the box shows on
};

class MessageBoxWatcher {
public:
    // Every box of this process is answered with the button, once the box's
    // thread has shown it and waits for input.
    explicit MessageBoxWatcher(int button = IDOK);
    ~MessageBoxWatcher();
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    std::vector<SeenMessageBox> Seen() const;

private:
    void Watch();

    const int button_;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::vector<SeenMessageBox> seen_;
    std::vector<HWND> answered_;
    std::thread thread_;
};
