// Catches what the program writes to the trace output while it lives.
#pragma once

#include <string>
#include <vector>

class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // Every text written since the capture began (or since Clear), in order.
    std::vector<std::wstring> Lines() const;
    // The last text written; empty when none.
    std::wstring Last() const;
    // True when a text written contains the part.
    bool Contains(const std::wstring& part) const;
    void Clear();

private:
    void* handler_;
};
