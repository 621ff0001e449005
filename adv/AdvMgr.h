// The advertising manager: the one object of the advertising side that the
// rest of the program talks to. It loads the advertising configuration,
// keeps the scheme hashes and runs two threads: the scheme thread, which
// keeps the three banner schemes up to date, and the statistics thread,
// which uploads the recorded events.
//
// The methods are grouped by concern, one file each: AdvMgr.cpp (life,
// start and shut-down), AdvThreads.cpp (the two threads), AdvConfig.cpp (the
// configuration, "hash.xml" and the stat folder's files), SchemeUpdate.cpp
// (the hash check and the scheme update), EventRecording.cpp (the statistics
// events), StatisticsUpload.cpp (the statistics property list and the upload
// pass), BannerRotation.cpp (the choice and loading of the current banner),
// BannerDisplay.cpp (its bitmaps and what the screens ask of it) and
// BannerActions.cpp (taps on it and the actions of its links).
//
// The current banner (a CBanner) is the one owner of the banner bitmaps: the
// screens borrow them and the banner frees them when it is replaced.
//
// Threads: the UI thread starts and destroys the manager and reads it; the
// scheme thread writes the configuration and the hashes; the statistics
// thread owns the pending events. The configuration, the hashes and the
// pending events are kept under the manager's lock and handed out as copies;
// no lock is held while a message is sent or a request runs.
#pragma once

#include "adv/Banner.h"
#include "adv/BannerHost.h"
#include "adv/BannerPainter.h"
#include "core/BannerRecords.h"
#include "core/Lock.h"
#include "service/HttpTransfer.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The advertising configuration, the "GetAdvUrls" reply; each field is
// named after the element that fills it.
struct AdvUrls {
    std::wstring AdvStatistics;  // the statistics upload
    std::wstring AdvSource;      // scheme and hash of kind 2
    std::wstring AdvHashURL;
    int32_t UpdatePeriod = 0;    // minutes between scheme passes; 0: one pass
    std::wstring PixselSourceURL;  // kind 0
    std::wstring PixselSourceHashURL;
    std::wstring AdvForListSourceURL;  // kind 1
    std::wstring AdvForListSourceHashURL;
    int32_t AdvInListPlace = 0;  // the banner row's position in article lists

    // The addresses of a kind; empty for any other kind.
    std::wstring SchemeUrl(int32_t kind) const;
    std::wstring HashUrl(int32_t kind) const;
};

// What the statistics upload sends: the device fields and the events read
// for the next upload. The language ("DeviceLanguge", the service's own
// spelling) is the application's of the moment, read when the list is built.
struct AdvStatData {
    std::wstring DeviceID;
    std::wstring DeviceType;
    std::wstring DeviceOS;       // name, a blank, version
    std::vector<AdvEvent> events;
};

// The last seen hash of each scheme kind.
struct SchemeHashes {
    std::wstring hash_doc;    // kind 2
    std::wstring hash_pixel;  // kind 0
    std::wstring hash_list;   // kind 1

    // The stored hash of a kind; null for any other kind.
    std::wstring* OfKind(int32_t kind);
};

class CAdvMgr {
public:
    CAdvMgr();
    // Ends both threads before anything they use goes (see AdvMgr.cpp).
    virtual ~CAdvMgr();
    CAdvMgr(const CAdvMgr&) = delete;
    CAdvMgr& operator=(const CAdvMgr&) = delete;

    // Once, on the UI thread, at the first load: creates "\stat", opens the
    // two databases, reads the hashes, creates the events, loads the
    // configuration (a request on this thread when online) and starts the
    // threads. A second call does nothing.
    virtual void Start();
    // Each stores its thread's handle (null when it could not be created).
    void StartSchemeThread();
    void StartStatThread();
    // The service answers again after an outage: a configuration that could
    // not be had is asked for again at once by the scheme thread, which
    // waits for this while it has none, with its schemes and banners.
    void ServiceBack();

    // --- Configuration (AdvConfig.cpp) ---------------------------------------
    // From the service when online (saved as "GetAdvUrls.adv" once it has
    // parsed), else from the saved copy; sets advUrlsLoaded to the parse
    // result, unchanged when neither gave a text.
    void LoadAdvUrls();
    // 1 when the text has a reply with a "Body" (missing elements read as
    // empty and 0); 0 otherwise, with a parse error reported as "Ошибки в
    // xml GetAdvUrls" and the configuration unchanged.
    int32_t ParseAdvUrls(const std::wstring& text);
    // "hash.xml" of the stat folder into the hashes; 1 when the file was
    // read (also when it did not parse).
    int32_t ReadHashes();
    // The non-empty hashes into "hash.xml", XML-escaped; 1 when written.
    int32_t WriteHashes();
    // 1 when "advdatabase.db" is in the stat folder; else rewrites
    // "hash.xml" and answers 0.
    int32_t AdvDbExists();
    // The list banner row's position when the configuration is loaded and
    // it is above 0, else -1.
    virtual int32_t GetInListPlace() const;

    // --- Scheme updates (SchemeUpdate.cpp) -----------------------------------
    // 1 when the kind's hash changed (kept, and left for UpdateScheme to
    // write) or it has no hash address; 0 when unchanged, offline or the
    // hash request failed.
    int32_t IsSchemeChanged(int32_t kind);
    // Brings the kind up to date: clears, downloads and imports it when its
    // hash changed or it is not loaded; 1 when a scheme was downloaded and
    // imported. A changed hash goes into "hash.xml" after the kind's
    // commits.
    int32_t UpdateScheme(int32_t kind);

    // --- Banners for the screens (rotation, display and actions) ------------
    // The screens reach the banners only through these; they are virtual so
    // that the screens' tests can put a scripted manager in place
    // (InstallAdvMgr). Places: 0 the pixel of lists, 1 the list banner row,
    // 2 the article banner, 3 the pixel of articles. All on the UI thread.

    // 1 when the kind's scheme was imported whole (the advertising database's
    // answer; 0 while it is not open).
    virtual int32_t IsSchemeLoaded(int32_t kind) const;
    // Counts a pixel place's show when the banners are ready; nothing else.
    virtual void TrySelectBanner(int32_t statPage, int32_t place);
    // Makes a rotation's choice the current banner: 1 picture, 2 HTML, 0 none.
    // A picture banner's show is recorded here; an HTML banner's only once
    // the page has drawn it (SettleHtmlBannerShow).
    virtual int32_t LoadNextBanner(int32_t statPage, int32_t place);
    // Records the show of the current banner (an HTML banner now in place).
    virtual void CountBannerShow();
    // After a page tried to draw the current HTML banner: counts its show
    // when it was drawn, else releases it uncounted.
    void SettleHtmlBannerShow(bool drawn) {
        if (drawn) {
            CountBannerShow();
        } else {
            ReleaseBanner();
        }
    }
    // Makes the article banner of that id current, without rotation or show
    // event; 1 loaded, 0 not.
    virtual int32_t LoadDocBanner(int32_t bannerId);
    // 2 the current banner is an HTML one, 1 a picture one, 0 none.
    virtual int32_t GetBannerType() const;
    // The current banner's drawn bitmap for the orientation, lent (the banner
    // keeps it); null without one.
    virtual HBITMAP GetBannerBitmap(int32_t portrait) const;
    // The same, only when the current banner was loaded for that scheme kind.
    virtual HBITMAP GetSchemeBannerBitmap(int32_t statPage, int32_t kind, int32_t portrait) const;
    // Offers the banner a drawing of its small HTML for the orientation; true
    // when the banner took it (it then owns it), false when the caller keeps
    // it (no current banner, or the banner has one already).
    virtual bool SetBannerBitmap(HBITMAP bitmap, int32_t portrait);
    // The current banner's small (smallHtml 1) or big HTML for the orientation;
    // empty without a banner.
    virtual std::wstring GetBannerHtml(int32_t statPage, int32_t place, int32_t smallHtml, int32_t portrait) const;
    // The orientation (1 portrait) that HTML was made for: the other one when
    // the banner has none for this one; the asked one without a banner.
    virtual int32_t GetBannerHtmlPortrait(int32_t smallHtml, int32_t portrait) const;
    // Remembers where an HTML banner was tapped, for its action.
    virtual void SetClickPoint(int32_t x, int32_t y);
    // The current banner's background colour; black without a banner.
    virtual COLORREF GetBannerColor() const;
    // Deletes the current banner with its bitmaps.
    virtual void ReleaseBanner();
    // A tap on the current banner: source 1 the list banner row, 2 the
    // article banner; the point inside the banner (0, 0 when unknown).
    virtual void OnBannerClick(int32_t statPage, int32_t source, int32_t x, int32_t y);
    // Runs a banner link; 1 when there is no current banner or the link is
    // "close" (the full-screen page then closes), else 0.
    virtual int32_t RunBannerAction(int32_t statPage, int32_t place, const std::wstring& link);

    // --- Rotation (BannerRotation.cpp) ---------------------------------------
    // Chooses the banner of the place's scheme for the statistics page by
    // show count, limits, spacing and dates and counts its show; the pixel
    // places (0, 3) also record it and answer -1, the others remember it as
    // lastBannerId and answer its kind. -1: none.
    int32_t SelectBanner(int32_t statPage, int32_t place);
    // The current banner's drawn banner for the orientation, drawn by the
    // banner painter (place 1: the list row's width and height; 2: the
    // picture's size); a new bitmap that the caller hands to the banner, or
    // none.
    HBITMAP MakeBannerBitmap(int32_t statPage, int32_t place, int32_t portrait);
    // The loaded banner; null without one. UI thread only; lent.
    CBanner* CurrentBanner() const { return currentBanner_.get(); }

    // The main page, which shows banners full screen and finds links in the
    // banner view; null while there is none. UI thread only.
    void SetBannerHost(IBannerHost* host) { bannerHost_ = host; }
    IBannerHost* GetBannerHost() const { return bannerHost_; }
    // What draws picture banners for the screens (the shell's); without one
    // a picture banner has no bitmaps and is not shown. UI thread only.
    void SetBannerPainter(IBannerPainter* painter) { bannerPainter_ = painter; }
    IBannerPainter* GetBannerPainter() const { return bannerPainter_; }

    // --- Statistics events (EventRecording.cpp) ------------------------------
    // Counts one event (AdvEventCode) of the banner now, with the event hash
    // of its first time; a database failure loses the event. Any thread.
    void RecordEvent(int32_t bannerId, int32_t eventId, int32_t platformId);

    // --- Statistics upload (StatisticsUpload.cpp) ----------------------------
    // The device fields from the application object's device description.
    void CopyDeviceInfo();
    // Empties the pending events and reads them from the statistics
    // database; 1 when there were any.
    int32_t LoadEvents();
    // The property list of the device fields and the pending events.
    std::wstring BuildStatPlist() const;
    // One upload pass (the statistics thread runs one on every wake-up):
    // offline or without events nothing is sent; after a successful post
    // exactly what was sent is taken off the database. 1 when events were
    // uploaded. A database failure ends the pass, not its caller.
    int32_t UploadStatistics();

    // Copies, taken under the manager's lock.
    AdvUrls Urls() const;
    // The configuration's minutes between passes, read without a copy (the
    // threads read it outside their passes, where nothing may throw).
    int32_t UpdatePeriod() const;
    SchemeHashes Hashes() const;
    AdvStatData StatData() const;
    // The program folder's "\stat".
    static std::wstring StatFolder();
    bool HasPendingEvents() const;

    // The four auto-reset events, named "exit", "exit_stat", "1" and "2"
    // with the application events' suffix.
    HANDLE exitEvent = nullptr;       // ends the scheme thread
    HANDLE exitStatEvent = nullptr;   // one last statistics pass, then the end
    HANDLE statWakeEvent1 = nullptr;  // a scheme download while events are pending
    HANDLE statWakeEvent2 = nullptr;  // once at start when online
    // Unnamed, auto-reset: the service answers again (ServiceBack).
    HANDLE serviceBackEvent = nullptr;
    // Kept by the manager until both threads have ended; the threads never
    // close them.
    HANDLE schemeThread = nullptr;
    HANDLE statThread = nullptr;

    std::atomic<int32_t> lastBannerId{0};
    std::atomic<int32_t> advUrlsLoaded{0};
    // 0 while a scheme pass runs; the pages ask for banners only when it is 1.
    std::atomic<int32_t> bannersReady{0};

private:
    friend DWORD WINAPI AdvSchemeThread(LPVOID manager);
    friend DWORD WINAPI AdvStatThread(LPVOID manager);

    void SetHashes(const SchemeHashes& hashes);
    // UpdateScheme's work before "hash.xml" is written.
    int32_t BringSchemeUpToDate(int32_t kind);
    // Makes a new banner of the kind current; false (and no current banner)
    // when it cannot be read.
    bool LoadCurrentBanner(int32_t schemeKind, int32_t bannerId);
    // Both orientations' banner bitmaps into the current banner; false when
    // neither could be drawn.
    bool MakeBannerBitmaps(int32_t statPage, int32_t place);
    // Waits for the thread while handling sent messages; true when it ended.
    static bool WaitForThread(HANDLE thread, DWORD timeoutMs);

    mutable CLock lock_;  // advUrls_, schemeHashes_, hashesUnwritten_, statData
    AdvUrls advUrls_;
    SchemeHashes schemeHashes_;
    // A hash changed since "hash.xml" was written.
    bool hashesUnwritten_ = false;
    AdvStatData statData;
    bool started_ = false;
    IBannerHost* bannerHost_ = nullptr;
    IBannerPainter* bannerPainter_ = nullptr;
    std::unique_ptr<CBanner> currentBanner_;

    // Each thread's requests, so that shut-down can break them off.
    HttpTransfer schemeTransfer_;
    HttpTransfer statTransfer_;
};

// The manager, created on first use.
CAdvMgr* GetAdvMgr();
// Destroys the manager (creating it first when there is none); a later
// GetAdvMgr makes a new one. From the UI thread, at shut-down.
void DestroyAdvMgr();
// Makes the manager the one GetAdvMgr answers (taking it over), destroying
// the one before; the screens' tests put a scripted manager in place.
void InstallAdvMgr(CAdvMgr* manager);

// Writes the bytes whole as the file of that name in the "\stat" folder of
// the program folder (created first); 1 written, 0 not.
int32_t WriteStatFile(const std::wstring& name, const std::string& bytes);

// Runs one pass of an advertising thread: anything that the pass throws ends
// only the pass (traced with the thread's name); false when it threw.
bool RunAdvPass(const wchar_t* threadName, const std::function<void()>& pass);

// The thread procedures; the parameter is the manager.
DWORD WINAPI AdvSchemeThread(LPVOID manager);
DWORD WINAPI AdvStatThread(LPVOID manager);
