#include "service/ErrorReportPost.h"

#include "service/FormEncoding.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"
#include "service/ServiceAddress.h"

void PostErrorReport(const std::wstring& text) {
    if (text.empty() || !IsConnected()) return;
    std::string reply;
    HttpPost(ServiceHost(), ServicePath(L"SendErrors"), L"Errordata=" + FormValue(text),
             CurrentRequestHeaders(), reply);
}
