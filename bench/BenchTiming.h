// Timing helpers shared by the benchmarks.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

class Stopwatch {
public:
    Stopwatch() {
        QueryPerformanceFrequency(&frequency_);
        QueryPerformanceCounter(&start_);
    }
    double Milliseconds() const {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return 1000.0 * static_cast<double>(now.QuadPart - start_.QuadPart) /
               static_cast<double>(frequency_.QuadPart);
    }

private:
    LARGE_INTEGER frequency_;
    LARGE_INTEGER start_;
};

// The CPU time the calling thread has used since the watch was made, in
// user and kernel mode: what other processes of a busy machine take is not
// in it, as it is in a stopwatch's time.
class ThreadCpuWatch {
public:
    ThreadCpuWatch() : start_(Now()) {}
    double Milliseconds() const { return static_cast<double>(Now() - start_) / 1e4; }  // 100-ns units

private:
    static unsigned long long Now() {
        FILETIME created, ended, kernel, user;
        if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return 0;
        auto value = [](const FILETIME& time) {
            return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
        };
        return value(kernel) + value(user);
    }
    unsigned long long start_;
};

inline double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
