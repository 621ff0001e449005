// A headless item list in a recording parent, on a clock set by hand, and
// the picture queue held still so that a test sees what the list asked for.
#pragma once

#include "DrawingTestSupport.h"
#include "ScrollerTestSupport.h"
#include "core/ImageRequest.h"
#include "ui/ControlDpi.h"
#include "ui/ItemList.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The lists' dpi for the object's life.
class ListDpi {
public:
    explicit ListDpi(int32_t dpi) { ItemListDpi().Set(dpi, dpi); }
    ~ListDpi() { ItemListDpi().Set(0, 0); }
};

// A visible list of the size in the parent; rows with ids first, first + 1...
struct ListRig {
    explicit ListRig(int32_t dpi = 96) : dpi_(dpi) {}

    void Build(int32_t rowCount, int32_t width = 240, int32_t height = 300, int32_t rowHeight = 60,
               int32_t style = ROW_STYLE_DOCUMENT, int32_t firstId = 11);
    void Tap(int32_t x, int32_t y, uint32_t heldMs);
    void Drag(const std::vector<int32_t>& ys, uint32_t stepMs);
    // OnMessage's handled flag for a key message.
    bool Key(UINT message, WPARAM key);

    ListDpi dpi_;
    FakeUiClock clock;
    RecordingParent parent;
    CItemListCtrl list;
};

// A bitmap whose pixel (x, y) is colour(x, y) (0x00RRGGBB).
HBITMAP MakeBitmap(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& colour);
bool BitmapAlive(HBITMAP bitmap);

// The imaging factory for the object's life: pictures in the cache are
// decoded as the program decodes them.
class ImagingFactory {
public:
    ImagingFactory();
    ~ImagingFactory();
};

// Runs the image thread with an empty queue; Hold runs the action while the
// thread cannot take anything and hands over what was queued meanwhile.
class HeldPictureQueue {
public:
    HeldPictureQueue();
    ~HeldPictureQueue();
    std::vector<ImageRequest> Hold(const std::function<void()>& action);
};
