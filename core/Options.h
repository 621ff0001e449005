// The user's settings, the program and documents folders and the version
// information of the last version answer, kept in "\user\options.xml" under
// the program folder:
//
//   <options><main><language>0</language><newstimeout>1</newstimeout>
//   <autoupdate>1</autoupdate><autoimages>1</autoimages>[<servicehost>..][<hashsalt>..][<statsalt>..]
//   </main><verinfo><servver>0</servver><progver>1.0</progver>
//   <progsum></progsum><helpver>0</helpver>[<helpver_en>..]<cssver>0</cssver></verinfo></options>
//
// (one line, no declaration, code page 1251 written and read whatever the
// machine's ANSI code page, texts XML-escaped).
//
// "servicehost" under "main" names the service: a host name with an optional
// ":port" (for example "127.0.0.1:8080" for a local test service). It is
// written only when it differs from kDefaultServiceHost, so a standard
// installation keeps the file above byte for byte. "hashsalt" under "main"
// likewise replaces kDefaultHashSalt, the secret that the request headers'
// hash is made with; it must equal the service's and is never traced.
// "statsalt" under "main" replaces kDefaultStatSalt, the secret of the
// statistics events' hash, in the same way. "helpver_en" under "verinfo"
// records the version of the English help text beside "helpver" for the
// Russian one, written likewise only once it is not 0.
//
// The record is shared by the UI thread, the workers and the version check:
// numbers are atomic, texts are read and written through accessors under the
// record's lock.
#pragma once

#include "core/Lock.h"

#include <atomic>
#include <cstdint>
#include <string>

// The publisher's service host, used when options.xml names none.
extern const wchar_t kDefaultServiceHost[];
// The salt of the "hash" request header, used when options.xml names none.
extern const wchar_t kDefaultHashSalt[];
// The salt of the statistics events' hash (nine letters and digits), used
// when options.xml names none.
extern const wchar_t kDefaultStatSalt[];

class Options {
public:
    std::atomic<int32_t> language{0};        // 0 Russian, 1 English
    std::atomic<int32_t> newstimeout{1};     // news period in days: 1, 3 or 7
    std::atomic<int32_t> autoupdate{1};
    std::atomic<int32_t> forceUpdate{0};     // one-shot, never stored
    std::atomic<int32_t> highResolution{0};  // never stored
    std::atomic<int32_t> autoimages{1};
    std::atomic<int32_t> servver{0};
    std::atomic<int32_t> helpver{0};    // of the Russian help text
    std::atomic<int32_t> helpverEn{0};  // of the English one; stored only when not 0
    std::atomic<int32_t> cssver{0};

    // The folder of the executable, without a trailing backslash.
    std::wstring ProgramFolder() const;
    void SetProgramFolder(const std::wstring& folder);
    // The program's folder in the user's personal documents (the archive).
    std::wstring DocumentsFolder() const;
    void SetDocumentsFolder(const std::wstring& folder);
    // The folder for a file operation: empty, and traced as refused by the
    // named operation, while it is not set. Every file path is built on one
    // of these, so nothing is made, read or deleted at the drive's root.
    std::wstring ProgramFolderFor(const wchar_t* operation) const;
    std::wstring DocumentsFolderFor(const wchar_t* operation) const;
    // The program version sent in the request headers.
    std::wstring Progver() const;
    void SetProgver(const std::wstring& version);
    std::wstring Progsum() const;
    void SetProgsum(const std::wstring& checksum);
    // Host name with an optional ":port".
    std::wstring ServiceHost() const;
    void SetServiceHost(const std::wstring& host);
    // The secret of the request headers' hash; never traced or logged.
    std::wstring HashSalt() const;
    void SetHashSalt(const std::wstring& salt);
    // The secret of the statistics events' hash; never traced or logged.
    std::wstring StatSalt() const;
    void SetStatSalt(const std::wstring& salt);

private:
    mutable CLock lock_;
    std::wstring programFolder_;
    std::wstring documentsFolder_;
    std::wstring progver_ = L"1.0";
    std::wstring progsum_;
    std::wstring serviceHost_ = kDefaultServiceHost;
    std::wstring hashSalt_ = kDefaultHashSalt;
    std::wstring statSalt_ = kDefaultStatSalt;
};

// The process's settings record, created with the defaults on first use.
// Using it after DestroyOptions is a programming error: a debug build stops
// on it; otherwise it is traced and answered with a record without folders,
// never a fresh one.
Options& GetOptions();
void DestroyOptions();
// The program's start: from here on GetOptions answers the record again,
// made with the defaults unless one is in use, until DestroyOptions. Only
// a new start makes a record after DestroyOptions.
Options& StartOptions();

// Sets the folders from the executable's path and the personal documents
// folder, creates the documents folder and reads options.xml.
void LoadOptions(Options& options);
// The same with given folders (the personal documents folder is the parent of
// the documents folder); tests point these at a temporary folder.
void LoadOptionsFromFolders(Options& options, const std::wstring& programFolder,
                            const std::wstring& personalFolder);
// Writes options.xml whole under a temporary name, then moves it into place;
// a failure leaves the old file and is not reported. Saves from several
// threads run one after the other, each writing the record as it then is.
void SaveOptions(const Options& options);

// Splits "host[:port]" into the host name and the port (80 without one);
// false for an empty host, a character that no host name holds, or a port
// outside 1 .. 65535.
bool ParseServiceAddress(const std::wstring& address, std::wstring& host, uint16_t& port);
