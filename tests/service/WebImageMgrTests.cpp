/*
 * Tests CWebImageMgr against a scripted HTTP service. AddImage and AddCover queue requests for the
 * images thread, keyed by the CRC32 of the URL. The thread downloads each picture, writes it to
 * the picture cache file named by that key and decodes and sizes it. It then sends WM_IMAGE_READY
 * or WM_COVER_READY to the asking window, and that window's return value decides whether the
 * bitmap is kept or deleted by the thread. StoredImage reads only the cache file. GetImage fetches
 * on the calling thread and stores under the MD5 digest of the URL in a given folder. The fixture
 * points the program folder at a temporary folder with data and stat and starts imaging; TearDown
 * stops the thread and restores the folder and the retry policy.
 */
#include "ServiceTestSupport.h"

#include "MessageWindow.h"

#include "core/Digest.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/TextUtils.h"
#include "service/AppEvents.h"
#include "service/HttpClient.h"
#include "service/PictureCache.h"
#include "service/ServiceWindow.h"
#include "service/UpdateDispatcher.h"
#include "service/WebImageMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// One record per ready message received.
struct ImageAnswer {
    uint32_t key;
    HBITMAP bitmap;
    // True only when the receiver kept a non-null bitmap; only such bitmaps are deleted by the
    // destructor.
    bool kept;
    // Lets a test tell a cover's answer from an article picture's answer when both come to one
    // window.
    UINT message;  // WM_IMAGE_READY, or WM_COVER_READY for a cover
};

// A window that records every WM_IMAGE_READY and WM_COVER_READY and keeps the bitmaps (answer
// 1) or refuses them (answer 0). Kept bitmaps are deleted with the window.
class ImageReceiver {
public:
    // Stores this in GWLP_USERDATA so that the static Procedure can find the instance that owns
    // the window.
    explicit ImageReceiver(bool keep) : keep_(keep) {
        window = CreateMessageWindow(L"ImageReceiverTest", &ImageReceiver::Procedure);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // The window goes first, so no answer arrives while the kept bitmaps are being deleted.
    ~ImageReceiver() {
        DestroyWindow(window);
        for (const ImageAnswer& answer : answers) {
            if (answer.kept && answer.bitmap != nullptr) DeleteObject(answer.bitmap);
        }
    }

    HWND window = nullptr;
    std::vector<ImageAnswer> answers;

private:
    // The answer's send returns only after this runs, so the images thread reads the return value
    // before it decides to delete the bitmap.
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_IMAGE_READY || message == WM_COVER_READY) {
            auto* self = reinterpret_cast<ImageReceiver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            const auto bitmap = reinterpret_cast<HBITMAP>(lParam);
            self->answers.push_back({uint32_t(wParam), bitmap, self->keep_ && bitmap != nullptr, message});
            // 1 tells the thread the bitmap was kept, and 0 that it was refused and must be
            // deleted.
            return self->keep_ ? 1 : 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    bool keep_;
};

// Pumps messages for a fixed time with a condition that is never true, so late or extra answers
// still arrive before counting.
void PumpFor(DWORD milliseconds) {
    PumpMessagesUntil([] { return false; }, milliseconds);
}

class WebImageMgrTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        savedFolder_ = GetOptions().ProgramFolder();
        const std::wstring root = folder.File(L"");
        // File(L"") ends with a separator, which is dropped: for example "C:\t\x\" becomes
        // "C:\t\x".
        GetOptions().SetProgramFolder(root.substr(0, root.size() - 1));
        ASSERT_TRUE(CreateDirectoryW(folder.File(L"data").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(folder.File(L"stat").c_str(), nullptr));
        // Imaging must be ready before the thread or StoredImage decodes anything.
        ASSERT_TRUE(CWebImageMgr::InitImaging());
        // The policy the other tests assume; a test that sets its own gets this back in TearDown.
        CWebImageMgr::SetRetryPolicy(5, 2000);
    }
    void TearDown() override {
        // The thread is stopped before imaging is released, because it may still be decoding.
        CWebImageMgr::StopImagesThread();
        CWebImageMgr::ReleaseImaging();
        CWebImageMgr::SetRetryPolicy(5, 2000);
        GetOptions().SetProgramFolder(savedFolder_);
        ServiceTest::TearDown();
    }

    std::wstring Url(const std::wstring& target) const { return L"http://" + Host() + target; }
    // Same CRC32 key that AddImage returns, so a test can find the file a request made.
    std::wstring CacheFile(const std::wstring& url) const { return PictureCachePath(Crc32(url)); }
    static bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    void ServePicture(const std::string& target, uint32_t width, uint32_t height, uint32_t argb) {
        service.Script(target, ScriptedReply::Ok(EncodePicture(SolidPixels(width, height, argb), PictureFormat::Png)));
    }

    // One one-shot request of the receiver's, as an article page asks: the
    // bitmap answered (the receiver keeps it), or none.
    static HBITMAP FetchOnce(ImageReceiver& receiver, const std::wstring& url, int32_t width, int32_t height,
                             bool useImagingFactory) {
        const size_t before = receiver.answers.size();
        // The sixth argument true makes the request one-shot: it is answered even on failure and
        // not retried.
        CWebImageMgr::AddImage(url, receiver.window, width, height, false, true, useImagingFactory, false);
        // Waits up to 60 s for a new answer and returns the first one that came after the call.
        const bool answered = PumpMessagesUntil([&] { return receiver.answers.size() > before; }, 60000);
        EXPECT_TRUE(answered) << "no answer for the picture";
        return answered ? receiver.answers[before].bitmap : nullptr;
    }

private:
    std::wstring savedFolder_;
};

// Before StartImagesThread, AddImage queues nothing and returns 0.
TEST_F(WebImageMgrTest, NoThreadNoRequest) {
    EXPECT_EQ(CWebImageMgr::AddImage(Url(L"/a.png"), nullptr, 10, 10, false, false, false, false), 0u);
}

TEST_F(WebImageMgrTest, OnePictureForTwoWindowsIsFetchedOnceAndAnsweredToBoth) {
    ServePicture("/pic/a.png", 40, 20, 0xFF2040C0);
    ImageReceiver list(true);
    ImageReceiver article(true);
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());
    const std::wstring url = Url(L"/pic/a.png");
    // The same window and size twice: queued once.
    const uint32_t key = CWebImageMgr::AddImage(url, list.window, 20, 10, false, false, false, false);
    // The same window and size again are merged into the first request and give the same key.
    EXPECT_EQ(CWebImageMgr::AddImage(url, list.window, 20, 10, false, false, false, false), key);
    // Another window and another size share the download and the key.
    EXPECT_EQ(CWebImageMgr::AddImage(url, article.window, 80, 40, true, true, true, false), key);
    EXPECT_EQ(key, Crc32(url));
    // After both answers arrive, 300 ms more of pumping would reveal a third, duplicate answer.
    ASSERT_TRUE(PumpMessagesUntil([&] { return list.answers.size() + article.answers.size() >= 2; }, 60000));
    PumpFor(300);
    ASSERT_EQ(list.answers.size(), 1u);
    ASSERT_EQ(article.answers.size(), 1u);
    EXPECT_EQ(list.answers[0].key, key);
    EXPECT_EQ(article.answers[0].key, key);
    // Stretched to the box, and fitted into the box by the factory.
    EXPECT_EQ(BitmapSize(list.answers[0].bitmap).cx, 20);
    // A 40x20 picture fitted into 80x40 keeps its ratio, so it fills the box at 80 wide.
    EXPECT_EQ(BitmapSize(article.answers[0].bitmap).cx, 80);
    // The served ARGB 0xFF2040C0 reads back as 0x2040C0: BitmapPixel returns RGB without alpha.
    EXPECT_EQ(BitmapPixel(list.answers[0].bitmap, 5, 5), 0x2040C0u);
    // Two answers from one request prove the download is shared.
    EXPECT_EQ(service.RequestsTo("/pic/a.png").size(), 1u);
    EXPECT_TRUE(Exists(CacheFile(url)));
}

// A rubric's picture and an article's picture of one address, both asked
// for by the main window: each answer names what asked for it, the cover at
// its own size and the article's picture fitted into its box.
TEST_F(WebImageMgrTest, ACoverAndAnArticlePictureOfOneAddressAreAnsweredApart) {
    ServePicture("/pic/cover.png", 40, 20, 0xFF2040C0);
    ImageReceiver mainWindow(true);
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());
    const std::wstring url = Url(L"/pic/cover.png");
    // A cover of the same address gets the same key as the article picture.
    const uint32_t key = CWebImageMgr::AddCover(url, mainWindow.window);
    EXPECT_EQ(CWebImageMgr::AddImage(url, mainWindow.window, 80, 40, false, true, true, false), key);
    ASSERT_TRUE(PumpMessagesUntil([&] { return mainWindow.answers.size() >= 2; }, 60000));
    PumpFor(300);
    ASSERT_EQ(mainWindow.answers.size(), 2u);
    for (const ImageAnswer& answer : mainWindow.answers) {
        EXPECT_EQ(answer.key, key);
        ASSERT_NE(answer.bitmap, nullptr);
        // The cover keeps the source width of 40, and the article picture is fitted to 80.
        EXPECT_EQ(BitmapSize(answer.bitmap).cx, answer.message == WM_COVER_READY ? 40 : 80);
    }
    EXPECT_NE(mainWindow.answers[0].message, mainWindow.answers[1].message);
}

TEST_F(WebImageMgrTest, OwnSizeComesFromTheShellLoader) {
    ServePicture("/own.png", 37, 23, 0xFF10A030);
    ImageReceiver receiver(true);
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());
    // A width and height of 0 ask for the picture at its own size, 37x23.
    CWebImageMgr::AddImage(Url(L"/own.png"), receiver.window, 0, 0, false, false, false, false);
    ASSERT_TRUE(PumpMessagesUntil([&] { return !receiver.answers.empty(); }, 60000));
    const SIZE size = BitmapSize(receiver.answers[0].bitmap);
    EXPECT_EQ(size.cx, 37);
    EXPECT_EQ(size.cy, 23);
    EXPECT_EQ(BitmapPixel(receiver.answers[0].bitmap, 3, 3), 0x10A030u);
}

TEST_F(WebImageMgrTest, FailedOneShotIsAnsweredWithoutBitmapAndLeavesNoCacheFile) {
    const struct {
        const char* name;
        ScriptedReply reply;
    } cases[] = {
        {"HTML error page", ScriptedReply::Status(404, "<html><body>Not found</body></html>")},
        {"HTML page with 200", ScriptedReply::Ok("<html><body>Moved</body></html>")},
        {"broken off", [] {
             // The Content-Length covers the whole picture but only 40 bytes are sent, so HTTP
             // itself sees the body as short.
             ScriptedReply cut = ScriptedReply::Ok(EncodePicture(SolidPixels(50, 50, 0xFF000000), PictureFormat::Png));
             cut.cutAfterBytes = 40;
             return cut;
         }()},
    };
    ImageReceiver receiver(true);
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());
    int n = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh target per case keeps scripts and cache files of the cases apart.
        const std::string target = "/fail" + std::to_string(++n) + ".png";
        service.Script(target, test.reply);
        const std::wstring url = Url(std::wstring(target.begin(), target.end()));
        receiver.answers.clear();
        const uint32_t key = CWebImageMgr::AddImage(url, receiver.window, 30, 30, true, true, true, false);
        ASSERT_TRUE(PumpMessagesUntil([&] { return !receiver.answers.empty(); }, 60000));
        EXPECT_EQ(receiver.answers[0].key, key);
        EXPECT_EQ(receiver.answers[0].bitmap, nullptr);
        // A one-shot failure is answered with a null bitmap at once and not tried again.
        EXPECT_EQ(service.RequestsTo(target).size(), 1u) << "a one-shot request is not retried";
        EXPECT_FALSE(Exists(CacheFile(url)));
    }
    // Only the data and stat folders remain in the root after all failures.
    EXPECT_EQ(FilesIn(folder).size(), 2u) << "only data and stat";
    // No cache file, partial or otherwise, was left by any failed case.
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(folder.File(L"data"))));
}

// Without a Content-Length only the connection's close ends a body, so a
// picture cut short looks whole to HTTP; it must not reach the cache.
// (Cut only by its last bytes, a picture still decodes: the decoders make
// up what is missing.)
TEST_F(WebImageMgrTest, APictureCutShortWithoutContentLengthIsNotCached) {
    // Four formats, each with the length of the bytes that end it.
    const struct {
        PictureFormat format;
        size_t trailer;  // the bytes that end the format
    } formats[] = {{PictureFormat::Png, 12}, {PictureFormat::Jpeg, 2}, {PictureFormat::Gif, 1}, {PictureFormat::Bmp, 16}};
    ImageReceiver receiver(true);
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());
    int n = 0;
    for (const auto& f : formats) {
        const std::string picture = EncodePicture(SolidPixels(64, 48, 0xFF3366CC), f.format);
        // Two cuts per format: two thirds of the file, and all but its trailer, which would still
        // decode.
        for (const size_t kept : {picture.size() * 2 / 3, picture.size() - f.trailer}) {
            const std::string target = "/cut" + std::to_string(++n) + ".pic";
            ScriptedReply cut = ScriptedReply::Ok(picture);
            // Without Content-Length the closed connection ends the body, so the cut looks like a
            // whole reply.
            cut.sendContentLength = false;
            cut.cutAfterBytes = int64_t(kept);
            service.Script(target, cut);
            const std::wstring url = Url(std::wstring(target.begin(), target.end()));
            EXPECT_EQ(FetchOnce(receiver, url, 0, 0, false), nullptr) << int(f.format) << " kept " << kept;
            EXPECT_FALSE(Exists(CacheFile(url))) << int(f.format) << " kept " << kept;
        }
        // Whole, the same picture is cached.
        const std::string target = "/whole" + std::to_string(++n) + ".pic";
        // A whole copy of the same picture, also sent without Content-Length, under a new target.
        ScriptedReply whole = ScriptedReply::Ok(picture);
        whole.sendContentLength = false;
        service.Script(target, whole);
        const std::wstring url = Url(std::wstring(target.begin(), target.end()));
        EXPECT_NE(FetchOnce(receiver, url, 0, 0, false), nullptr) << int(f.format);
        EXPECT_TRUE(Exists(CacheFile(url))) << int(f.format);
    }
}

// While the image thread downloads a picture, another thread puts a good
// copy of it in the cache: the bad download must not replace or delete it.
TEST_F(WebImageMgrTest, ABadDownloadNeverTouchesTheGoodFileOfAnotherThread) {
    const std::wstring url = Url(L"/shared.png");
    const std::wstring cacheFile = CacheFile(url);
    // Each request writes a good picture into the cache before it answers with HTML, as another
    // thread would.
    service.SetHandler([&](const RecordedRequest&) {
        WritePicture(cacheFile, SolidPixels(20, 10, 0xFF00FF00), PictureFormat::Png);  // the other thread
        return ScriptedReply::Ok("<html>busy</html>");
    });
    ImageReceiver receiver(true);
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());
    // The HTML reply fails the first fetch, but the good file written during it must survive.
    EXPECT_EQ(FetchOnce(receiver, url, 0, 0, false), nullptr);
    // The second fetch finds the good file in the cache and decodes it without a network request.
    const HBITMAP kept = FetchOnce(receiver, url, 0, 0, false);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(BitmapPixel(kept, 5, 5), 0x00FF00u);
    EXPECT_EQ(service.Requests().size(), 1u) << "the good file is read, not fetched again";
}

TEST_F(WebImageMgrTest, ARefusedBitmapIsDeleted) {
    ServePicture("/refused.png", 16, 16, 0xFF808080);
    // A receiver that answers 0 makes the images thread delete each bitmap it sends.
    ImageReceiver receiver(false);
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());
    // Warm up once so that lazily made GDI objects are counted before.
    CWebImageMgr::AddImage(Url(L"/refused.png"), receiver.window, 16, 16, false, false, false, false);
    // The thread deletes a refused bitmap once the answer's send returns.
    const auto allDeleted = [&] {
        // GetObjectType returns 0 once a handle no longer names a GDI object, so all answers must
        // be deleted bitmaps.
        for (const ImageAnswer& answer : receiver.answers) {
            if (answer.bitmap == nullptr || GetObjectType(answer.bitmap) != 0) return false;
        }
        return true;
    };
    ASSERT_TRUE(PumpMessagesUntil([&] { return receiver.answers.size() == 1 && allDeleted(); }, 60000));
    // Counted after the warm-up, so objects made once at first use do not count as leaks.
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    // Widths 11 to 15 make five distinct requests that are not merged.
    for (int size = 1; size <= 5; ++size) {
        CWebImageMgr::AddImage(Url(L"/refused.png"), receiver.window, 10 + size, 10, false, false, false, false);
    }
    ASSERT_TRUE(PumpMessagesUntil([&] { return receiver.answers.size() == 6; }, 60000));
    for (const ImageAnswer& answer : receiver.answers) ASSERT_NE(answer.bitmap, nullptr);
    EXPECT_TRUE(PumpMessagesUntil(allDeleted, 60000)) << "a refused bitmap still exists";
    // Five refused bitmaps must leave no more GDI objects than before.
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);
}

// The query is part of the key, so id=1 and id=2 get different keys and cache files.
TEST_F(WebImageMgrTest, AddressesThatDifferInTheQueryAreDifferentPictures) {
    ServePicture("/img.php?id=1", 8, 8, 0xFFFF0000);
    ServePicture("/img.php?id=2", 8, 8, 0xFF0000FF);
    const std::wstring first = Url(L"/img.php?id=1");
    const std::wstring second = Url(L"/img.php?id=2");
    ImageReceiver receiver(true);
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());
    const uint32_t firstKey = CWebImageMgr::AddImage(first, receiver.window, 8, 8, false, false, false, false);
    const uint32_t secondKey = CWebImageMgr::AddImage(second, receiver.window, 8, 8, false, false, false, false);
    EXPECT_NE(firstKey, secondKey);
    ASSERT_TRUE(PumpMessagesUntil([&] { return receiver.answers.size() == 2; }, 60000));
    for (const ImageAnswer& answer : receiver.answers) {
        EXPECT_EQ(BitmapPixel(answer.bitmap, 4, 4), answer.key == firstKey ? 0xFF0000u : 0x0000FFu);
    }
    EXPECT_TRUE(Exists(CacheFile(first)));
    EXPECT_TRUE(Exists(CacheFile(second)));
    EXPECT_NE(CacheFile(first), CacheFile(second));
}

TEST_F(WebImageMgrTest, FailingPlainRequestsAreRetriedABoundedNumberOfTimes) {
    // Three tries with a 50 ms delay: two failing addresses should give exactly 6 requests.
    CWebImageMgr::SetRetryPolicy(3, 50);
    service.Script("/missing1.png", ScriptedReply::Status(500));
    service.Script("/missing2.png", ScriptedReply::Status(500));
    ImageReceiver receiver(true);
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());
    CWebImageMgr::AddImage(Url(L"/missing1.png"), receiver.window, 10, 10, false, false, false, false);
    CWebImageMgr::AddImage(Url(L"/missing2.png"), receiver.window, 10, 10, false, false, false, false);
    ASSERT_TRUE(service.WaitForRequests(6, 60000));
    // Pumping 1500 ms after the sixth request would show any try beyond the limit.
    PumpFor(1500);
    EXPECT_EQ(service.RequestsTo("/missing1.png").size(), 3u);
    EXPECT_EQ(service.RequestsTo("/missing2.png").size(), 3u);
    // Plain requests that fail get no answer at all, unlike one-shot requests.
    EXPECT_TRUE(receiver.answers.empty()) << "plain failures are not answered";
}

TEST_F(WebImageMgrTest, AFailedRequestAloneWaitsForTheNextAddImage) {
    // With a 10 ms delay, five tries would fit in the 500 ms below if the thread retried on its
    // own.
    CWebImageMgr::SetRetryPolicy(5, 10);
    service.Script("/late.png", {ScriptedReply::Status(500),
                                 ScriptedReply::Ok(EncodePicture(SolidPixels(6, 6, 0xFF00FF00), PictureFormat::Png))});
    ServePicture("/other.png", 6, 6, 0xFF000000);
    ImageReceiver receiver(true);
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());
    const uint32_t lateKey = CWebImageMgr::AddImage(Url(L"/late.png"), receiver.window, 6, 6, false, false, false, false);
    ASSERT_TRUE(service.WaitForRequests(1, 60000));
    PumpFor(500);
    // Still one request: a failed request waits while nothing new is queued.
    EXPECT_EQ(service.RequestsTo("/late.png").size(), 1u);
    // A new request wakes the thread, which then tries the waiting request again and gets the
    // picture.
    CWebImageMgr::AddImage(Url(L"/other.png"), receiver.window, 6, 6, false, false, false, false);
    ASSERT_TRUE(PumpMessagesUntil([&] { return receiver.answers.size() == 2; }, 60000));
    const auto late = std::find_if(receiver.answers.begin(), receiver.answers.end(),
                                   [&](const ImageAnswer& answer) { return answer.key == lateKey; });
    ASSERT_NE(late, receiver.answers.end());
    EXPECT_EQ(BitmapPixel(late->bitmap, 2, 2), 0x00FF00u);
    // One failed try and one that succeeded.
    EXPECT_EQ(service.RequestsTo("/late.png").size(), 2u);
}

// What the UI thread reads: the cache's file, never the network.
TEST_F(WebImageMgrTest, StoredImageReadsOnlyTheCache) {
    const std::wstring url = Url(L"/cached.png");
    ServePicture("/cached.png", 10, 10, 0xFF000000);
    ServePicture("/absent.png", 10, 10, 0xFF000000);
    ServePicture("/broken.png", 10, 10, 0xFF000000);
    // Writes the cache file directly, so any network request would show up in Requests().
    ASSERT_TRUE(WritePicture(CacheFile(url), SolidPixels(200, 100, 0xFF3060A0), PictureFormat::Png));
    HBITMAP own = CWebImageMgr::Instance().StoredImage(url, 0, 0, false);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(BitmapSize(own).cx, 200);
    EXPECT_EQ(BitmapSize(own).cy, 100);
    EXPECT_EQ(BitmapPixel(own, 50, 50), 0x3060A0u);
    DeleteObject(own);
    // Asked for a 50x40 box with the last argument false, the bitmap is exactly 50x40 although the
    // ratio is 2:1.
    HBITMAP boxed = CWebImageMgr::Instance().StoredImage(url, 50, 40, false);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(BitmapSize(boxed).cx, 50);
    EXPECT_EQ(BitmapSize(boxed).cy, 40);
    DeleteObject(boxed);
    // No cache file gives null, even though the service could serve the picture.
    EXPECT_EQ(CWebImageMgr::Instance().StoredImage(Url(L"/absent.png"), 0, 0, false), nullptr);
    ASSERT_TRUE(WriteBytes(CacheFile(Url(L"/broken.png")), "<html>"));
    // A cache file that does not decode gives null and no fetch either.
    EXPECT_EQ(CWebImageMgr::Instance().StoredImage(Url(L"/broken.png"), 15, 10, true), nullptr);
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(WebImageMgrTest, TheImageThreadFetchesAgainACachedFileThatDoesNotDecode) {
    ServePicture("/fresh.png", 30, 20, 0xFF405060);
    const std::wstring url = Url(L"/fresh.png");
    // A file left by an earlier broken transfer.
    ASSERT_TRUE(WriteBytes(CacheFile(url), "<html>"));
    ImageReceiver receiver(true);
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());
    // The images thread, unlike StoredImage, fetches again when the cache file does not decode.
    const HBITMAP bitmap = FetchOnce(receiver, url, 15, 10, true);
    ASSERT_NE(bitmap, nullptr);
    // The 30x20 picture is fitted into the 15x10 box through the imaging factory, giving a width
    // of 15.
    EXPECT_EQ(BitmapSize(bitmap).cx, 15);
    EXPECT_EQ(service.RequestsTo("/fresh.png").size(), 1u);
    HBITMAP stored = CWebImageMgr::Instance().StoredImage(url, 0, 0, false);
    ASSERT_NE(stored, nullptr) << "the broken file was replaced";
    // StoredImage now reads the fetched file at its own width of 30.
    EXPECT_EQ(BitmapSize(stored).cx, 30);
    DeleteObject(stored);
}

// The HTTP client speaks plain HTTP: a picture at an https address is
// refused, and nothing is sent in clear to its host (or to one named
// "https:").
TEST_F(WebImageMgrTest, PicturesAtSecureAddressesAreRefused) {
    ServePicture("/secure.png", 30, 20, 0xFF405060);
    const std::wstring url = L"https://" + Host() + L"/secure.png";
    // Seeded with "stale" to prove that a refused address clears both outputs.
    std::wstring host = L"stale";
    std::wstring target = L"stale";
    EXPECT_FALSE(SplitPictureUrl(url, host, target));
    EXPECT_EQ(host, L"");
    EXPECT_EQ(target, L"");
    ImageReceiver receiver(true);
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());
    EXPECT_EQ(FetchOnce(receiver, url, 15, 10, false), nullptr);
    // GetImage refuses the https address too, before it sends anything.
    EXPECT_EQ(CWebImageMgr::Instance().GetImage(url, L"\\stat\\"), nullptr);
    EXPECT_TRUE(service.Requests().empty());
    EXPECT_FALSE(Exists(CacheFile(url)));
}

TEST_F(WebImageMgrTest, GetImageKeepsBannerPicturesUnderTheirDigest) {
    ServePicture("/banner.png", 12, 9, 0xFFABCDEF);
    const std::wstring url = Url(L"/banner.png");
    // The digest is taken over the URL's UTF-16 bytes, and the banner file in stat is named by its
    // hex text.
    const std::string digest = Md5HexText(url.data(), url.size() * sizeof(wchar_t));
    HBITMAP bitmap = CWebImageMgr::Instance().GetImage(url, L"\\stat\\");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(BitmapSize(bitmap).cx, 12);
    DeleteObject(bitmap);
    EXPECT_TRUE(Exists(folder.File(L"stat\\" + std::wstring(digest.begin(), digest.end()))));
    // The second call reads the stored file: one request in all.
    bitmap = CWebImageMgr::Instance().GetImage(url, L"\\stat\\");
    EXPECT_NE(bitmap, nullptr);
    DeleteObject(bitmap);
    EXPECT_EQ(service.RequestsTo("/banner.png").size(), 1u);
}

// A banner page's picture is fetched on the UI thread: a host that lets it
// come slowly must not hold the thread, so the download is one that is given
// up (after its time-out, or at once when the program stops).
TEST_F(WebImageMgrTest, GetImageGivesUpASlowBannerPictureWhenTheProgramStops) {
    ScriptedReply slow = ScriptedReply::Ok(std::string(1000, 'x'));
    slow.pieceSize = 20;
    // 1000 bytes in 20-byte pieces make 50 pieces, and 50 times 300 ms is 15 s.
    slow.pieceDelayMs = 300;  // 15 s in all
    service.Script("/slowbanner.png", slow);
    const std::wstring url = Url(L"/slowbanner.png");
    // Sets the stop event 300 ms after the request arrives, while the download is still running.
    std::thread stopper([&] {
        if (service.WaitForRequests(1, 60000)) Sleep(300);
        SetEvent(g_AppEvents[StopThreadsEvent]);
    });
    const auto started = std::chrono::steady_clock::now();
    HBITMAP bitmap = CWebImageMgr::Instance().GetImage(url, L"\\stat\\");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    stopper.join();
    // Reset so that a later test does not find the stop event already set.
    ResetEvent(g_AppEvents[StopThreadsEvent]);
    EXPECT_EQ(bitmap, nullptr);
    // Far under the 15 s the whole body would take, so the download was abandoned.
    EXPECT_LT(took.count(), 5000) << "the download was waited out instead of given up";
    // The abandoned download left no banner file.
    EXPECT_FALSE(Exists(BannerPicturePath(url, L"\\stat\\")));
}

// A banner page's picture that gave no picture is not asked for again while
// the program runs: the viewer asks at every layout, and each try holds the
// UI thread for up to its time-out.
TEST_F(WebImageMgrTest, ABannerPictureThatGaveNoPictureIsNotAskedAgain) {
    service.Script("/gone.png", ScriptedReply::Status(404, "none"));
    service.Script("/page.png", ScriptedReply::Ok("<html>not a picture</html>"));
    ServePicture("/there.png", 4, 3, 0xFF102030);
    // Each address fails once and is then remembered: three layouts give one request and no stored
    // file.
    for (const char* target : {"/gone.png", "/page.png"}) {
        SCOPED_TRACE(target);
        const std::wstring url = Url(BytesToWide(target, CP_UTF8));
        for (int layout = 0; layout < 3; ++layout) EXPECT_EQ(CWebImageMgr::Instance().GetImage(url, L"\\stat\\"), nullptr);
        EXPECT_EQ(service.RequestsTo(target).size(), 1u);
        EXPECT_FALSE(Exists(BannerPicturePath(url, L"\\stat\\")));
    }
    // Another address is asked as before.
    HBITMAP bitmap = CWebImageMgr::Instance().GetImage(Url(L"/there.png"), L"\\stat\\");
    // A failure is remembered per address, so a good address is still fetched.
    EXPECT_NE(bitmap, nullptr);
    DeleteObject(bitmap);
}

TEST_F(WebImageMgrTest, StopBreaksOffASlowDownload) {
    ScriptedReply slow = ScriptedReply::Ok(EncodePicture(SolidPixels(200, 200, 0xFF000000), PictureFormat::Bmp));
    slow.pieceSize = 20;
    slow.pieceDelayMs = 300;
    service.Script("/slow.bmp", slow);
    ImageReceiver receiver(true);
    ASSERT_TRUE(CWebImageMgr::StartImagesThread());
    // A one-shot request for a 200x200 BMP sent slowly in 20-byte pieces.
    CWebImageMgr::AddImage(Url(L"/slow.bmp"), receiver.window, 10, 10, false, true, false, false);
    ASSERT_TRUE(service.WaitForRequests(1, 60000));
    PumpFor(300);
    const auto started = std::chrono::steady_clock::now();
    // Stopping must break off the running download and return 1 well before the slow body ends.
    EXPECT_EQ(CWebImageMgr::StopImagesThread(), 1);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_LT(took.count(), 10000) << "the download was waited out instead of broken off";
    EXPECT_FALSE(Exists(CacheFile(Url(L"/slow.bmp"))));
    // After a stop, AddImage behaves as before a start: it queues nothing and returns 0.
    EXPECT_EQ(CWebImageMgr::AddImage(Url(L"/slow.bmp"), receiver.window, 10, 10, false, false, false, false), 0u);
}

}  // namespace
