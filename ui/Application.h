// The application object: the process-wide object behind the program's run.
//
// Declared here so far is its service side, whose bodies live in service/:
// the device description and the identifying request headers, the version
// check with the style-sheet and help downloads and the new-version install,
// and the service's current change counters. The shell's own members (the
// windows, the views, the run loop, start-up and shut-down) join it with the
// application shell.
//
// These operations run on whatever thread asks (the UI thread, list
// workers, the update-all pass, any request that meets the service's error
// 1), so every field they write is guarded and readers get copies.
#pragma once

#include "core/Hashes.h"
#include "core/Lock.h"

#include <cstdint>
#include <string>

// What the request headers tell the service about the device. Collected once
// at start-up; the language code keeps the language of the start.
struct DeviceDescription {
    std::wstring deviceId;     // the IMEI, else the hexadecimal unique id, else "012345"
    std::wstring deviceIdHex;  // the hexadecimal unique id when it was used (the about page shows it)
    std::wstring langCode;     // "rus" or "eng"
    std::wstring osName;       // "WindowsMobile"
    std::wstring osVersion;    // "major.minor.build" + " " + the OS build text
    std::wstring screen;       // "<width>x<height>"
    std::wstring deviceType;   // the platform type text
};

class CApplication {
public:
    // The service's current change counters, written by every change-counter
    // reply (and, for themes, by the theme list worker); the record guards
    // itself.
    Hashes serverHashes;

    // --- Device and request headers -----------------------------------------
    // Collects the device description (start-up, before the first request).
    void GetDeviceInfo();
    DeviceDescription Device() const;
    // Rebuilds the hash line and the request header text from the device
    // description, the options' program version and the checksum text ("0"
    // at start-up, then the checksum of the last version answer).
    void BuildRequestHeaders(const std::wstring& checksum);
    // The "hash:" line of the current headers, with its line end.
    std::wstring HashLine() const;

    // --- Version check --------------------------------------------------------
    // Asks the service for its version answer. Full (forced false): may offer
    // or announce a new version and install it, downloads a changed help text
    // or style sheet, saves the options. Forced: renews the headers only.
    // The effective command signal: 0 when the program goes on as it is.
    int32_t CheckVersion(bool forced);
    // Marks the installation in the registry and opens the installer package
    // in the browser; 1.
    int32_t InstallNewVersion();
    // Makes this object's CheckVersion the check that the service client runs
    // (the forced kind after the service's error 1, the full kind when a
    // change-counter reply reports an error). The shell removes it with
    // SetVersionCheckFunction(nullptr) before the object goes.
    void RegisterVersionCheck();

    // --- Change counters ------------------------------------------------------
    // Asks the service for its change counters into serverHashes.
    void GetCurrentHashes();

    // --- Style sheet and help ---------------------------------------------------
    // Reads "\user\styles.css"; a missing file sets the options' cssver to -1
    // so that the next full check downloads it.
    void LoadStyles();
    // The style sheet that article pages start with.
    std::wstring Stylesheet() const;
    // Downloads the style sheet of that version and keeps it in memory and in
    // "\user\styles.css"; only a sheet written whole records its version.
    void DownloadStyles(int32_t version);
    // Downloads the help text of that version on a worker thread of its
    // own; the caller does not wait.
    void StartHelpDownload(int32_t version);

private:
    mutable CLock serviceLock_;  // the device description, hashLine_ and stylesheet_
    DeviceDescription device_;
    std::wstring hashLine_;
    std::wstring stylesheet_;
};

// The process's application object, created on first use (from any thread:
// workers reach the service's counters through it). Null once
// DestroyApplication has cleared it (after stopping the workers), and for
// good after that: no second object, with threads of its own, is made.
CApplication* GetApplication();
// Shut-down of the object, from the UI thread: refuses a new object from now
// on, stops what may still use this one (StopWorkers, then StopDocMgr, both
// bounded; messages sent to this thread's windows are handled meanwhile),
// removes its version check, clears the pointer and deletes the object.
void DestroyApplication();
