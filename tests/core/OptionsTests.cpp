/*
 * Tests how an Options record is loaded from and saved to options.xml in the user subfolder of a
 * program folder, using scratch folders in place of the real installation. Most tests write a
 * file, load it through LoadOptionsFromFolders, then check the fields, or save with SaveOptions
 * and inspect the bytes written. Reading clamps and normalises the main values, unescapes markup,
 * decodes code page 1251 and validates the service host. The salts and the host are written only
 * when they differ from their defaults. The last tests cover the process-wide record from
 * GetOptions, StartOptions and DestroyOptions, and run the destroying ones in child processes.
 */
#include "core/Options.h"

#include "CrashExit.h"
#include "ScratchFolder.h"
#include "TraceCapture.h"
#include "core/TextUtils.h"

#include <windows.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// The exact bytes SaveOptions writes for a record loaded on a fresh installation: one line with no
// whitespace, flags as 0 or 1, an empty progsum, and no servicehost or salt elements because those
// hold their defaults.
const char kDefaultFile[] =
    "<options><main><language>0</language><newstimeout>1</newstimeout>"
    "<autoupdate>1</autoupdate><autoimages>1</autoimages></main><verinfo>"
    "<servver>0</servver><progver>1.0</progver><progsum></progsum><helpver>0</helpver>"
    "<cssver>0</cssver></verinfo></options>";

// A program folder with its "user" folder and a personal documents folder.
class OptionsFiles : public ::testing::Test {
protected:
    // Each test gets its own program folder with an empty user subfolder, where options.xml lives,
    // and a separate personal folder that stands for the documents location.
    void SetUp() override {
        program_ = folder_.MakeFolder(L"program");
        folder_.MakeFolder(L"program\\user");
        personal_ = folder_.MakeFolder(L"personal");
    }

    // Writes the raw bytes as given, so a test controls the encoding and can write malformed or
    // truncated content exactly.
    void WriteOptionsFile(const std::string& text) {
        folder_.WriteBytes(L"program\\user\\options.xml", text);
    }
    // Gives an empty string when the file is missing, because ReadBytes does.
    std::string OptionsFile() const { return folder_.ReadBytes(L"program\\user\\options.xml"); }
    // Loads from the scratch folders rather than from the executable's folder, so no test reads or
    // writes the real options file.
    void Load(Options& options) { LoadOptionsFromFolders(options, program_, personal_); }

    ScratchFolder folder_;
    std::wstring program_;
    std::wstring personal_;
};

// With no options.xml every field keeps its default, and forceUpdate, set to 1 beforehand, comes
// back as 0, so loading resets it. The documents folder is the personal folder plus a fixed
// subfolder, and loading creates that subfolder on disk.
TEST_F(OptionsFiles, FreshInstallationKeepsDefaultsAndCreatesDocumentsFolder) {
    Options options;
    options.forceUpdate = 1;
    Load(options);
    EXPECT_EQ(options.language, 0);
    EXPECT_EQ(options.newstimeout, 1);
    EXPECT_EQ(options.autoupdate, 1);
    EXPECT_EQ(options.autoimages, 1);
    EXPECT_EQ(options.forceUpdate, 0);
    EXPECT_EQ(options.servver, 0);
    EXPECT_EQ(options.helpver, 0);
    EXPECT_EQ(options.cssver, 0);
    EXPECT_EQ(options.Progver(), L"1.0");
    EXPECT_EQ(options.Progsum(), L"");
    EXPECT_EQ(options.ServiceHost(), kDefaultServiceHost);
    EXPECT_EQ(options.ProgramFolder(), program_);
    EXPECT_EQ(options.DocumentsFolder(), personal_ + L"\\Quillmarch");
    EXPECT_TRUE(folder_.Exists(L"personal\\Quillmarch"));
}

// LoadOptions takes no folders, so its program folder must equal the running test executable's
// path cut at the last backslash.
TEST_F(OptionsFiles, LoadOptionsUsesTheExecutableFolder) {
    Options options;
    LoadOptions(options);
    // The buffer holds four times MAX_PATH to leave room for long paths, and the count
    // GetModuleFileNameW returns is used as the string length.
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    const std::wstring executable(path, length);
    EXPECT_EQ(options.ProgramFolder(), executable.substr(0, executable.rfind(L'\\')));
    EXPECT_NE(options.DocumentsFolder().find(L"\\Quillmarch"), std::wstring::npos);
}

// One file text and the four values expected after loading it.
struct ReadCase {
    const char* text;
    int32_t newstimeout;
    int32_t autoupdate;
    int32_t autoimages;
    const wchar_t* progver;
};

// newstimeout is clamped into 1..7, so 0 reads as 1 and 9 as 7. A flag of 2 or 5 reads as 1, and
// -1 reads as 0. Verinfo is read as soon as a main element exists, even an empty one. A file
// missing its closing tag, or an empty file, leaves every default.
TEST_F(OptionsFiles, ReadsMainAndClampsAndNormalises) {
    const ReadCase cases[] = {
        {"<options><main><newstimeout>0</newstimeout></main></options>", 1, 1, 1, L"1.0"},
        {"<options><main><newstimeout>9</newstimeout></main></options>", 7, 1, 1, L"1.0"},
        {"<options><main><newstimeout>3</newstimeout></main></options>", 3, 1, 1, L"1.0"},
        {"<options><main><autoupdate>2</autoupdate><autoimages>-1</autoimages></main></options>",
         1, 1, 0, L"1.0"},
        {"<options><main><autoupdate>0</autoupdate><autoimages>5</autoimages></main></options>",
         1, 0, 1, L"1.0"},
        // Without "main" nothing is read, verinfo included.
        {"<options><verinfo><progver>2.0</progver></verinfo></options>", 1, 1, 1, L"1.0"},
        {"<options><main/><verinfo><progver>2.0</progver></verinfo></options>", 1, 1, 1, L"2.0"},
        // An unreadable file leaves the defaults.
        {"<options><main><newstimeout>3</newstimeout></main>", 1, 1, 1, L"1.0"},
        {"", 1, 1, 1, L"1.0"},
    };
    // Each case overwrites the same file and loads into a fresh record, so no value carries over
    // from one case to the next, and the text is printed on failure to name the case.
    for (const ReadCase& c : cases) {
        WriteOptionsFile(c.text);
        Options options;
        Load(options);
        EXPECT_EQ(options.newstimeout, c.newstimeout) << c.text;
        EXPECT_EQ(options.autoupdate, c.autoupdate) << c.text;
        EXPECT_EQ(options.autoimages, c.autoimages) << c.text;
        EXPECT_EQ(options.Progver(), c.progver) << c.text;
    }
}

// An empty element, written out or self-closing, leaves its field as it was before loading:
// progver keeps 1.0 and helpver keeps the 6 set beforehand, while the filled elements next to them
// are read.
TEST_F(OptionsFiles, EmptyVersionElementsLeaveTheirFields) {
    WriteOptionsFile(
        "<options><main><language>1</language></main><verinfo><servver>4</servver>"
        "<progver></progver><progsum>ab12</progsum><helpver/></verinfo></options>");
    Options options;
    options.helpver = 6;
    Load(options);
    EXPECT_EQ(options.language, 1);
    EXPECT_EQ(options.servver, 4);
    EXPECT_EQ(options.Progver(), L"1.0");
    EXPECT_EQ(options.Progsum(), L"ab12");
    EXPECT_EQ(options.helpver, 6);
}

// Saving after a load with no file must reproduce kDefaultFile byte for byte, which fixes the
// element order and the formatting.
TEST_F(OptionsFiles, DefaultRecordWritesTheStandardLine) {
    Options options;
    Load(options);
    SaveOptions(options);
    EXPECT_EQ(OptionsFile(), kDefaultFile);
}

// Texts holding &, <, >, ' and " are escaped when saved and restored when loaded. The progver
// check pins the entity used for each of the first four characters.
TEST_F(OptionsFiles, SaveAndLoadRoundTripWithMarkupInTexts) {
    Options saved;
    Load(saved);
    saved.language = 1;
    saved.newstimeout = 3;
    saved.autoupdate = 0;
    saved.autoimages = 0;
    saved.servver = 12;
    saved.helpver = 7;
    saved.cssver = 9;
    saved.SetProgver(L"2.1 <beta> & 'rc'");
    saved.SetProgsum(L"a&b<c>'d'\"e\"");
    SaveOptions(saved);

    const std::string file = OptionsFile();
    EXPECT_NE(file.find("<progver>2.1 &lt;beta&gt; &amp; &apos;rc&apos;</progver>"),
              std::string::npos)
        << file;
    // The sequence "&quote;" must not appear anywhere, so the double quotes in progsum are written
    // in some other form.
    EXPECT_EQ(file.find("&quote;"), std::string::npos) << file;

    Options loaded;
    Load(loaded);
    EXPECT_EQ(loaded.language, 1);
    EXPECT_EQ(loaded.newstimeout, 3);
    EXPECT_EQ(loaded.autoupdate, 0);
    EXPECT_EQ(loaded.autoimages, 0);
    EXPECT_EQ(loaded.servver, 12);
    EXPECT_EQ(loaded.helpver, 7);
    EXPECT_EQ(loaded.cssver, 9);
    EXPECT_EQ(loaded.Progver(), L"2.1 <beta> & 'rc'");
    EXPECT_EQ(loaded.Progsum(), L"a&b<c>'d'\"e\"");
}

// Flags outside 0 and 1 are saved as 1: both 5 and -3 come out as 1.
TEST_F(OptionsFiles, SaveWritesFlagsAsZeroOrOne) {
    Options options;
    Load(options);
    options.autoupdate = 5;
    options.autoimages = -3;
    SaveOptions(options);
    const std::string file = OptionsFile();
    EXPECT_NE(file.find("<autoupdate>1</autoupdate><autoimages>1</autoimages>"),
              std::string::npos)
        << file;
}

// The old file begins with 5000 spaces. After saving, the file must start with <options> again,
// and no file matching *.tmp may remain in the user folder.
TEST_F(OptionsFiles, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    WriteOptionsFile(std::string(5000, ' ') + kDefaultFile);
    Options options;
    Load(options);
    options.language = 1;
    SaveOptions(options);
    const std::string file = OptionsFile();
    EXPECT_EQ(file.rfind("<options>", 0), 0u) << file;
    WIN32_FIND_DATAW entry;
    // FindFirstFileW returns INVALID_HANDLE_VALUE when nothing matches. A handle that is found is
    // closed again so the scratch folder can still be deleted.
    HANDLE search = FindFirstFileW((program_ + L"\\user\\*.tmp").c_str(), &entry);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

// options.xml is written in code page 1251; read in the machine's ANSI code
// page, a Cyrillic text came back garbled wherever that is not 1251.
TEST_F(OptionsFiles, CyrillicTextsComeBackWhateverTheAnsiCodePage) {
    // The same texts must come back after a save and a load, and GetACP is printed on failure to
    // show which code page the machine uses.
    Options saved;
    Load(saved);
    saved.SetProgver(L"Версия 2.1");
    saved.SetProgsum(L"сумма-ё");
    SaveOptions(saved);
    // WideToBytes with 1251 builds the expected bytes, so this check does not depend on the test
    // machine's code page.
    EXPECT_NE(OptionsFile().find(WideToBytes(L"<progver>Версия 2.1</progver>", 1251)), std::string::npos);

    Options loaded;
    Load(loaded);
    EXPECT_EQ(loaded.Progver(), L"Версия 2.1") << "ANSI code page " << GetACP();
    EXPECT_EQ(loaded.Progsum(), L"сумма-ё");
}

// Without its folders the record reads, writes and creates nothing: a path
// built on an empty folder would land at the drive's root.
TEST_F(OptionsFiles, WithoutFoldersNothingIsReadWrittenOrCreated) {
    // A folder of that name may already exist at the current drive's root. The test records that
    // first, removes only a folder it saw appear, and compares only the change.
    const bool rootFolderBefore = GetFileAttributesW(L"\\Quillmarch") != INVALID_FILE_ATTRIBUTES;
    // The refusals are checked through the trace lines that TraceCapture collects while it exists.
    TraceCapture capture;
    Options options;
    LoadOptionsFromFolders(options, L"", L"");
    EXPECT_EQ(options.ProgramFolder(), L"");
    EXPECT_EQ(options.DocumentsFolder(), L"");
    EXPECT_TRUE(capture.Contains(L"[LoadOptions] no program folder: refused"));
    const bool rootFolderAfter = GetFileAttributesW(L"\\Quillmarch") != INVALID_FILE_ATTRIBUTES;
    // Removes a folder wrongly created at the root before the assertion, so a failure does not
    // leave it behind.
    if (!rootFolderBefore && rootFolderAfter) RemoveDirectoryW(L"\\Quillmarch");
    EXPECT_EQ(rootFolderAfter, rootFolderBefore);

    // Cleared so that the next check sees only what SaveOptions itself traces.
    capture.Clear();
    SaveOptions(options);
    EXPECT_TRUE(capture.Contains(L"[SaveOptions] no program folder: refused"));
}

// The program folder does not exist, so it has no user folder, and saving must create neither.
TEST_F(OptionsFiles, SaveWithoutUserFolderWritesNothing) {
    Options options;
    LoadOptionsFromFolders(options, folder_.Path() + L"\\missing", personal_);
    SaveOptions(options);
    EXPECT_FALSE(folder_.Exists(L"missing"));
}

// A host:port value is read and, because it differs from the default, written back at the end of
// main. A value with a path and a query is refused on load, and the default host is kept.
TEST_F(OptionsFiles, ServiceHostIsReadValidatedAndWrittenWhenNotDefault) {
    WriteOptionsFile("<options><main><servicehost>127.0.0.1:8080</servicehost></main></options>");
    Options options;
    Load(options);
    EXPECT_EQ(options.ServiceHost(), L"127.0.0.1:8080");
    SaveOptions(options);
    EXPECT_NE(OptionsFile().find("<servicehost>127.0.0.1:8080</servicehost></main>"),
              std::string::npos);

    WriteOptionsFile("<options><main><servicehost>evil.example/x?y</servicehost></main></options>");
    Options rejected;
    Load(rejected);
    EXPECT_EQ(rejected.ServiceHost(), kDefaultServiceHost);
}

// A configured salt is read and saved back. The built-in salt is never written, either after a
// load with no file or after a load of an empty element.
TEST_F(OptionsFiles, HashSaltIsReadAndWrittenOnlyWhenNotDefault) {
    Options options;
    Load(options);
    EXPECT_EQ(options.HashSalt(), kDefaultHashSalt);
    // Only the length of the built-in salt is pinned here, at 12 characters.
    EXPECT_EQ(std::wstring(kDefaultHashSalt).size(), 12u);

    WriteOptionsFile("<options><main><hashsalt>Zz98Yy76Xx54</hashsalt></main></options>");
    Options configured;
    Load(configured);
    EXPECT_EQ(configured.HashSalt(), L"Zz98Yy76Xx54");
    SaveOptions(configured);
    EXPECT_NE(OptionsFile().find("<hashsalt>Zz98Yy76Xx54</hashsalt></main>"), std::string::npos);

    // An empty element keeps the built-in salt, which is not written.
    WriteOptionsFile("<options><main><hashsalt></hashsalt></main></options>");
    Options empty;
    Load(empty);
    EXPECT_EQ(empty.HashSalt(), kDefaultHashSalt);
    SaveOptions(empty);
    EXPECT_EQ(OptionsFile().find("hashsalt"), std::string::npos);
}

// The statistics salt, 9 characters built in, is handled like the hash salt but on its own. Each
// salt falls back to its own default, and when both are set statsalt is written right after
// hashsalt at the end of main.
TEST_F(OptionsFiles, StatSaltIsReadAndWrittenOnlyWhenNotDefaultApartFromTheHashSalt) {
    Options options;
    Load(options);
    EXPECT_EQ(options.StatSalt(), kDefaultStatSalt);
    EXPECT_EQ(std::wstring(kDefaultStatSalt).size(), 9u);
    SaveOptions(options);
    EXPECT_EQ(OptionsFile().find("statsalt"), std::string::npos);

    WriteOptionsFile("<options><main><hashsalt>Zz98Yy76Xx54</hashsalt><statsalt>Kk1Mm2Nn3</statsalt>"
                     "</main></options>");
    Options configured;
    Load(configured);
    EXPECT_EQ(configured.StatSalt(), L"Kk1Mm2Nn3");
    EXPECT_EQ(configured.HashSalt(), L"Zz98Yy76Xx54");
    SaveOptions(configured);
    EXPECT_NE(OptionsFile().find("<hashsalt>Zz98Yy76Xx54</hashsalt><statsalt>Kk1Mm2Nn3</statsalt></main>"),
              std::string::npos);

    // Only the statistics salt named: the request salt stays the built-in one.
    WriteOptionsFile("<options><main><statsalt>Kk1Mm2Nn3</statsalt></main></options>");
    Options statOnly;
    Load(statOnly);
    EXPECT_EQ(statOnly.HashSalt(), kDefaultHashSalt);
    EXPECT_EQ(statOnly.StatSalt(), L"Kk1Mm2Nn3");

    WriteOptionsFile("<options><main><statsalt></statsalt></main></options>");
    Options empty;
    Load(empty);
    EXPECT_EQ(empty.StatSalt(), kDefaultStatSalt);
}

// ParseServiceAddress returns whether the address is valid and fills host and port only when it
// is. Without a port, 80 is used. The port must be all digits within 1..65535. An empty host, an
// empty port, a space, a slash or an @ makes the address invalid.
TEST(ParseServiceAddress, SplitsHostAndPort) {
    struct {
        const wchar_t* address;
        bool valid;
        const wchar_t* host;
        uint16_t port;
    } cases[] = {
        {L"quillmarch.example", true, L"quillmarch.example", 80},
        {L"127.0.0.1:8080", true, L"127.0.0.1", 8080},
        {L"localhost:65535", true, L"localhost", 65535},
        {L"", false, L"", 0},
        {L":80", false, L"", 0},
        {L"host:", false, L"", 0},
        {L"host:0", false, L"", 0},
        {L"host:65536", false, L"", 0},
        {L"host:8o", false, L"", 0},
        {L"host name", false, L"", 0},
        {L"host/path", false, L"", 0},
        {L"user@host", false, L"", 0},
    };
    for (const auto& c : cases) {
        // The host is preset so that a failed parse can be seen to leave it untouched. The port is
        // not checked on failure.
        std::wstring host = L"unchanged";
        uint16_t port = 1;
        EXPECT_EQ(ParseServiceAddress(c.address, host, port), c.valid) << c.address;
        if (c.valid) {
            EXPECT_EQ(host, c.host) << c.address;
            EXPECT_EQ(port, c.port) << c.address;
        } else {
            EXPECT_EQ(host, L"unchanged") << c.address;
        }
    }
}

// Every call to GetOptions returns the same record, and StartOptions returns that same record
// while it exists instead of making a new one.
TEST(GetOptions, CreatesOneRecordOnFirstUse) {
    Options& first = GetOptions();
    EXPECT_EQ(&GetOptions(), &first);
    // A start while the record is in use keeps it: threads may hold it.
    EXPECT_EQ(&StartOptions(), &first);
}

// A new start of the program after DestroyOptions (the shell's tests start
// it many times in one process) gets a record with the defaults again.
TEST(GetOptionsDeathTest, AStartAfterDestroyOptionsMakesAFreshRecord) {
    // EXPECT_EXIT runs the block in a child process, so destroying the global record cannot affect
    // other tests. Each failed check sets its own bit in the exit code, so 0 means all passed. The
    // record StartOptions gives after DestroyOptions has no program folder and language 0,
    // GetOptions returns that same record, and no use-after-destroy line is traced.
    EXPECT_EXIT(
        {
            EndProcessOnCrash();
            Options& first = GetOptions();
            first.SetProgramFolder(L"C:\\program");
            first.language = 1;
            DestroyOptions();
            TraceCapture capture;
            Options& started = StartOptions();
            int code = 0;
            if (!started.ProgramFolder().empty() || started.language != 0) code |= 1;
            if (&GetOptions() != &started) code |= 2;
            if (capture.Contains(L"[GetOptions] used after DestroyOptions")) code |= 4;
            std::exit(code);
        },
        ::testing::ExitedWithCode(0), "");
}

// A use after DestroyOptions (a worker still running at shut-down, say) must
// not read and write files as a freshly started program would. It runs in a
// process of its own: the record stays destroyed for the rest of a process.
TEST(GetOptionsDeathTest, AfterDestroyOptionsAUseIsTracedAndHasNoFolders) {
    // After DestroyOptions, GetOptions traces the late use and returns a record with no folders,
    // and SaveOptions on that record refuses for lack of a program folder. Bits 1, 2 and 4 of the
    // exit code each mark one failed check.
    EXPECT_EXIT(
        {
            EndProcessOnCrash();
            Options& first = GetOptions();
            first.SetProgramFolder(L"C:\\program");
            DestroyOptions();
            TraceCapture capture;
            Options& after = GetOptions();
            int code = 0;
            if (!capture.Contains(L"[GetOptions] used after DestroyOptions")) code |= 1;
            if (!after.ProgramFolder().empty() || !after.DocumentsFolder().empty()) code |= 2;
            capture.Clear();
            SaveOptions(after);
            if (!capture.Contains(L"[SaveOptions] no program folder: refused")) code |= 4;
            std::exit(code);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
