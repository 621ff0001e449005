// The Internet session that every GET shares. Each GET holds a reference
// for its exchange; CloseHttpSession drops the shared one, and the handle is
// closed when its last user is done, never under a transfer that reads
// from it.
#pragma once

#include <memory>

// The agent of every session.
extern const wchar_t kInternetAgent[];

using InternetSessionRef = std::shared_ptr<void>;

// The shared session, opened when there is none. A new session gets the
// connect and send time-outs and the receive time-outs of the caller's kind
// (longer for a download into a file), which then hold for every later
// call until the session is closed. Empty when it cannot be opened.
InternetSessionRef AcquireInternetSession(bool toFile);
