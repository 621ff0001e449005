// Fixtures of the sample service's tests: the service on a free port beside
// a fresh program folder and main database, the service's replies as the
// program's workers hand them to the importers, and plain HTTP exchanges.
#pragma once

#include "ImportTestSupport.h"
#include "sample/SampleService.h"

#include <cstdint>
#include <string>
#include <vector>

class SampleTest : public ImportTest {
protected:
    // The reply converted as the workers convert it (UTF-8, "&quote;").
    std::wstring WideReply(const std::wstring& request) const;

    // Merges the news of the three periods, the catalogues and every list
    // they name, as an update-all pass with differing counters does (each
    // import must succeed); answers the ids due for their full text.
    std::vector<int32_t> ImportAllLists();
    // Fetches the due articles five at a time, as the update-all pass does.
    void ImportArticles(const std::vector<int32_t>& ids);

    SampleService service;
};

struct HttpAnswer {
    int status = 0;
    std::string headers;
    std::string body;
};

// One HTTP/1.0 exchange with 127.0.0.1 at the port; status 0 when it failed.
// headers: further header lines, each ending in CR LF.
HttpAnswer HttpExchange(uint16_t port, const std::string& method, const std::string& target,
                        const std::string& body = std::string(), const std::string& headers = std::string());
