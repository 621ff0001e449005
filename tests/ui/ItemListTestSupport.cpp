/*
 * Builds and drives the item list fixtures declared alongside. ListRig creates the list control
 * inside its recording parent and feeds it pen and key messages, advancing its hand-set clock
 * between them so that press lengths and move intervals are exact. MakeBitmap and BitmapAlive let
 * tests make thumbnails and then check whether the list deleted them. ImagingFactory and
 * HeldPictureQueue pair each start-up call with its shutdown in the destructor, so each object's
 * lifetime bounds the imaging setup or the image thread.
 */
#include "ItemListTestSupport.h"

#include "core/Globals.h"
#include "core/PictureLoading.h"
#include "service/AppEvents.h"
#include "service/WebImageMgr.h"

void ListRig::Build(int32_t rowCount, int32_t width, int32_t height, int32_t rowHeight, int32_t style,
                    int32_t firstId) {
    // The window exists before the style, row height and size are set, so they apply to a live
    // control; rows are appended with index -1, giving ids firstId, firstId + 1, and so on.
    list.Create(L"ListCtrl", parent.Get(), GetModuleHandleW(nullptr), 301, WS_CHILD | WS_VISIBLE);
    list.rowStyle = style;
    list.SetRowHeight(rowHeight);
    list.Move(0, 0, width, height);
    for (int32_t i = 0; i < rowCount; ++i) {
        ListRow row;
        row.id = firstId + i;
        row.title = L"Строка " + std::to_wstring(i);
        list.AddRow(-1, row);
    }
}

// The clock moves only between down and up, so heldMs is exactly the press length the list
// measures.
void ListRig::Tap(int32_t x, int32_t y, uint32_t heldMs) {
    SendMessageW(list.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    clock.Advance(heldMs);
    SendMessageW(list.GetHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// x is fixed at 10, and ys must not be empty. Each move and the release follow stepMs, so {100,
// 130} at 200 presses at 100, moves to 130 at 200 ms and releases at 400 ms.
void ListRig::Drag(const std::vector<int32_t>& ys, uint32_t stepMs) {
    SendMessageW(list.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, ys.front()));
    for (size_t i = 1; i < ys.size(); ++i) {
        clock.Advance(stepMs);
        SendMessageW(list.GetHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, ys[i]));
    }
    clock.Advance(stepMs);
    SendMessageW(list.GetHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(10, ys.back()));
}

bool ListRig::Key(UINT message, WPARAM key) {
    LRESULT result = 0;
    // Calls the handler directly rather than sending the message, so the return value is its
    // handled flag and not an LRESULT.
    return list.OnMessage(message, key, 0, &result) != 0;
}

HBITMAP MakeBitmap(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& colour) {
    void* bits = nullptr;
    // A 32-bit top-down DIB: row y starts y * width pixels into bits and needs no padding.
    HBITMAP bitmap = CreateTopDownDib(width, height, &bits, 32);
    if (bitmap == nullptr) return nullptr;
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int32_t y = 0; y < height; ++y) {
        // The mask clears the top byte, so each pixel is 0x00RRGGBB whatever colour returns.
        for (int32_t x = 0; x < width; ++x) pixels[size_t(y) * width + x] = colour(x, y) & 0xFFFFFF;
    }
    return bitmap;
}

bool BitmapAlive(HBITMAP bitmap) {
    BITMAP info{};
    // GetObjectW fails on a handle that no longer names a GDI object, so false means the bitmap
    // was deleted.
    return GetObjectW(bitmap, sizeof(info), &info) != 0;
}

ImagingFactory::ImagingFactory() {
    CWebImageMgr::InitImaging();
}

ImagingFactory::~ImagingFactory() {
    CWebImageMgr::ReleaseImaging();
}

HeldPictureQueue::HeldPictureQueue() {
    // The events exist before the thread starts, and the destructor closes them only after the
    // thread has stopped.
    CreateAppEvents();
    CWebImageMgr::StartImagesThread();
}

HeldPictureQueue::~HeldPictureQueue() {
    CWebImageMgr::StopImagesThread();
    CloseAppEvents();
}

std::vector<ImageRequest> HeldPictureQueue::Hold(const std::function<void()>& action) {
    // The lock is a critical section: this thread may queue under it.
    CLockHolder hold(g_ImageRequestsLock);
    // While the lock is held the image thread takes nothing, so every request the action queues
    // stays here; copying and clearing the queue keeps it from the thread afterwards.
    action();
    std::vector<ImageRequest> queued(g_ImageRequests.begin(), g_ImageRequests.end());
    g_ImageRequests.clear();
    return queued;
}
