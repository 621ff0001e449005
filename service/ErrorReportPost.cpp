#include "service/ErrorReportPost.h"

#include "core/ErrorReport.h"
#include "core/Lock.h"
#include "core/Trace.h"
#include "platform/coredll/coredll.h"
#include "service/FormEncoding.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"
#include "service/HttpTransfer.h"
#include "service/ReaderRequest.h"
#include "service/ServiceAddress.h"

#include <atomic>
#include <deque>
#include <memory>

namespace {

// The device's "below normal" thread priority.
const int kReportPriority = 4;

// How long reports that found no connection wait before the worker asks
// again, unless a connection is heard of first.
const DWORD kDefaultRetryPauseMs = 60000;
std::atomic<DWORD> g_RetryPauseMs{kDefaultRetryPauseMs};

void Post(const std::wstring& text) {
    try {
        std::string reply;
        HttpPost(ServiceHost(), ServicePath(L"SendErrors"), L"Errordata=" + FormValue(text), CurrentRequestHeaders(),
                 reply);
    } catch (...) {
        // Nothing leaves the worker; the report is lost.
    }
}

class ReportWorker {
public:
    bool Start() {
        CLockHolder hold(lock_);
        if (thread_ != nullptr) return true;
        stopping_ = false;
        transfer_ = std::make_unique<HttpTransfer>();
        wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (wake_ == nullptr) return false;
        // Suspended, so that the priority holds from the first instruction.
        thread_ = CreateThread(nullptr, 0, &ReportWorker::Main, this, CREATE_SUSPENDED, nullptr);
        if (thread_ == nullptr) {
            CloseHandle(wake_);
            wake_ = nullptr;
            return false;
        }
        SetThreadPriority(thread_, DesktopThreadPriority(kReportPriority));
        ResumeThread(thread_);
        return true;
    }

    void Stop() {
        HANDLE thread = nullptr;
        {
            CLockHolder hold(lock_);
            if (thread_ == nullptr) return;
            stopping_ = true;
            queue_.clear();
            transfer_->Cancel();
            thread = thread_;
        }
        SetEvent(wake_);
        WaitForSingleObject(thread, INFINITE);
        CLockHolder hold(lock_);
        CloseHandle(thread_);
        CloseHandle(wake_);
        thread_ = nullptr;
        wake_ = nullptr;
    }

    void Queue(const std::wstring& text) {
        CLockHolder hold(lock_);
        if (thread_ == nullptr || stopping_) return;
        if (queue_.size() >= kMaxQueuedErrorReports) {
            Trace(L"[ErrorReport] queue full, report dropped\r");
            return;
        }
        queue_.push_back(text);
        // Under the lock: a Stop that begins meanwhile closes the event only
        // after it has taken the lock.
        SetEvent(wake_);
    }

    void Wake() {
        CLockHolder hold(lock_);
        if (thread_ != nullptr && !stopping_) SetEvent(wake_);
    }

    size_t Pending() const {
        CLockHolder hold(lock_);
        return queue_.size() + (posting_ ? 1 : 0);
    }

private:
    static DWORD WINAPI Main(LPVOID parameter) {
        static_cast<ReportWorker*>(parameter)->Run();
        return 0;
    }

    void Run() {
        const ReaderRequestScope nobody(nullptr);
        const ThreadTransferScope bound(*transfer_);
        for (;;) {
            bool waiting = false;
            {
                CLockHolder hold(lock_);
                if (stopping_) return;
                waiting = !queue_.empty();
            }
            if (!waiting) {
                WaitForSingleObject(wake_, INFINITE);
                continue;
            }
            // Asked here, not by the thread that reported: the connection
            // manager may take seconds and dial. Offline, the reports wait
            // for a connection heard of, or for the next try.
            if (!IsConnected()) {
                WaitForSingleObject(wake_, g_RetryPauseMs.load());
                continue;
            }
            std::wstring text;
            {
                CLockHolder hold(lock_);
                if (stopping_ || queue_.empty()) continue;
                text = std::move(queue_.front());
                queue_.pop_front();
                posting_ = true;
            }
            Post(text);
            CLockHolder hold(lock_);
            posting_ = false;
        }
    }

    mutable CLock lock_;
    HANDLE thread_ = nullptr;
    HANDLE wake_ = nullptr;  // auto-reset: a report was queued, or stop
    std::unique_ptr<HttpTransfer> transfer_;
    std::deque<std::wstring> queue_;
    bool posting_ = false;
    bool stopping_ = false;
};

// Never destroyed: the worker may be asked for while the process exits.
ReportWorker& Worker() {
    static ReportWorker* const worker = new ReportWorker();
    return *worker;
}

}  // namespace

bool StartErrorReports() {
    if (!Worker().Start()) return false;
    SetErrorReportSender(&PostErrorReport);
    return true;
}

void StopErrorReports() {
    SetErrorReportSender(nullptr);
    Worker().Stop();
}

void PostErrorReport(const std::wstring& text) {
    if (text.empty()) return;
    Worker().Queue(text);
}

void WakeErrorReports() {
    Worker().Wake();
}

void SetErrorReportRetryPause(DWORD pauseMs) {
    g_RetryPauseMs = pauseMs != 0 ? pauseMs : kDefaultRetryPauseMs;
}

size_t PendingErrorReports() {
    return Worker().Pending();
}
