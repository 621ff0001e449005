/*
 * Wraps one instance of the HTML kit: the constructor creates it and registers this host as its
 * tag, media type and callback, and the destructor destroys it. The static callback finds the host
 * again through that tag and routes each notification by code to a virtual handler. The banner
 * host's handler answers picture requests from files in the "\stat" cache.
 */
#include "ui/banners/HtmlLiteHost.h"

#include "core/FileSystem.h"
#include "core/WholeFile.h"
#include "platform/aygshell/aygshell.h"
#include "service/PictureCache.h"

#include <string>

CHtmlLiteHost::CHtmlLiteHost(const char* mediaType) : instance(HTMLiteCreateInstance()) {
    if (instance == nullptr) return;
    HTMLiteSetTag(instance, this);
    HTMLiteSetMediaType(instance, mediaType);
    HTMLiteSetCallback(instance, &CHtmlLiteHost::Callback);
}

CHtmlLiteHost::~CHtmlLiteHost() {
    if (instance != nullptr) HTMLiteDestroyInstance(instance);
}

uint32_t CALLBACK CHtmlLiteHost::Callback(HTMLITE instance, NotificationHeader* record) {
    void* tag = nullptr;
    // With no record or no tag on the instance there is no host to ask, so the kit gets 0.
    if (record == nullptr || HTMLiteGetTag(instance, &tag) != 0 || tag == nullptr) return 0;
    CHtmlLiteHost* host = static_cast<CHtmlLiteHost*>(tag);
    switch (record->code) {
        // Only a load-data notification is cast to its fuller record type.
        case NotifyLoadData: return host->OnLoadData(reinterpret_cast<LoadDataNotification*>(record));
        case NotifyDataLoaded: return host->OnDataLoaded(record);
        case NotifyAttachBehavior: return host->OnAttachBehavior(record);
        case NotifyViewUpdated: host->OnViewUpdated(record); return 0;
        case NotifyRefreshArea: host->OnRefreshArea(record); return 0;
        case NotifySetTimer: host->OnSetTimer(record); return 0;
        case NotifySetCursor: host->OnSetCursor(record); return 0;
        default: return 0;
    }
}

uint32_t CAdvViewLiteHost::LoadImageForHtml(LoadDataNotification* record) {
    if (record->dataType != HTMLITE_DATA_IMAGE) return 0;
    const std::wstring url = record->url != nullptr ? record->url : L"";
    // A "background:url('" picture is cached under its quoted text, a
    // "background-image:url('" one under the address inside the quotes.
    std::wstring path = BannerPicturePath(url, L"\\stat\\");
    if (!FileExists(path)) path = BannerPicturePath(WithoutCssQuotes(url), L"\\stat\\");
    // The shell's loader only tells whether the file is a picture.
    const HBITMAP test = SHLoadImageFile(path.c_str());
    // A missing or non-picture file is still answered 1, but no data is handed over.
    if (test == nullptr) return 1;
    DeleteObject(test);
    std::string bytes;
    if (ReadWholeFile(path, bytes) && !bytes.empty()) {
        HTMLiteSetDataReady(instance, nullptr, bytes.data(), static_cast<uint32_t>(bytes.size()));
    } else {
        // A picture that reads back empty or fails to read is handed over with no bytes.
        HTMLiteSetDataReady(instance, nullptr, nullptr, 0);
    }
    return 1;
}
