/*
 * Posts advertising data over plain HTTP only: PostBannerForm takes the address's query as the
 * body and hands it to PostToAdvAddress, which refuses https, checks the connection and posts to
 * the host and path.
 */
#include "adv/AdvPost.h"

#include "core/TextUtils.h"
#include "core/Trace.h"
#include "service/HeaderText.h"
#include "service/HttpClient.h"

bool PostToAdvAddress(const std::wstring& address, const std::wstring& body) {
    if (IsSecureUrl(address)) {
        Trace(L"[Adv] an https post was refused: %s\r", address.c_str());
        return false;
    }
    if (!IsConnected()) return false;
    std::wstring host;
    std::wstring path;
    std::wstring query;
    SplitUrl(address, host, path, query);
    std::string reply;
    return HttpPost(host, path, body, CurrentRequestHeaders(), reply) == 1;
}

bool PostBannerForm(const std::wstring& address) {
    std::wstring host;
    std::wstring path;
    std::wstring query;
    SplitUrl(address, host, path, query);
    // PostToAdvAddress splits the address again and drops the query, so the form's fields travel
    // only as the body.
    return PostToAdvAddress(address, query);
}
