// The owner of one instance of the windowless HTML kit (htmlayout.dll) and
// the receiver of its notifications. CAdvViewLiteHost, the banner view's
// host, answers the kit's picture requests from the banner picture cache in
// "\stat", so the kit never fetches anything.
#pragma once

#include "platform/htmlayout/htmlayout.h"

#include <cstdint>

class CHtmlLiteHost {
public:
    // Creates the instance with this host as its tag, the media type and
    // the dispatch callback; without an instance every kit call fails.
    explicit CHtmlLiteHost(const char* mediaType);
    // Destroys the instance.
    virtual ~CHtmlLiteHost();
    CHtmlLiteHost(const CHtmlLiteHost&) = delete;
    CHtmlLiteHost& operator=(const CHtmlLiteHost&) = delete;

    HTMLITE instance = nullptr;

    // The handlers in the kit's notification order; the first three answer
    // the kit, the others only run.
    virtual uint32_t OnLoadData(LoadDataNotification* record) { return 0; }
    virtual uint32_t OnDataLoaded(NotificationHeader* record) { return 0; }
    // No behaviour is ever registered: none is found.
    virtual uint32_t OnAttachBehavior(NotificationHeader* record) { return 0; }
    virtual void OnRefreshArea(NotificationHeader* record) {}
    virtual void OnSetTimer(NotificationHeader* record) {}
    virtual void OnSetCursor(NotificationHeader* record) {}
    virtual void OnViewUpdated(NotificationHeader* record) {}

    // The kit's callback: finds the host through the instance's tag and
    // hands the record to the handler of its code.
    static uint32_t CALLBACK Callback(HTMLITE instance, NotificationHeader* record);
};

class CAdvViewLiteHost : public CHtmlLiteHost {
public:
    CAdvViewLiteHost() : CHtmlLiteHost("screen") {}

    uint32_t OnLoadData(LoadDataNotification* record) override { return LoadImageForHtml(record); }
    // Pictures come from "\stat" under the digest of the URL as written;
    // found or not, every picture request is answered 1 (the kit fetches
    // nothing), any other request 0.
    uint32_t LoadImageForHtml(LoadDataNotification* record);
};
