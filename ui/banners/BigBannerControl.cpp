/*
 * Plays an animated full-screen banner from a banner record. SetBanner picks which orientation's
 * slot is drawn and sets up the first interpolation between animation steps. A 50 ms timer only
 * invalidates the window; each WM_PAINT runs Paint, which draws every graphic into the ARGB frame,
 * records its tap rectangle, advances the states and rearms the timer, moving on when a step ends.
 * Taps, arrow keys and Enter pick an item through those rectangles and its ActionID, and RunAction
 * carries the action out. The last key down and the capture flag are shared by every window of the
 * class.
 */
#include "ui/banners/BigBannerControl.h"

#include "adv/AdvMgr.h"
#include "adv/AdvPost.h"
#include "adv/ArgbSurface.h"
#include "core/Measures.h"
#include "core/ShellActions.h"
#include "core/TextUtils.h"
#include "ui/banners/BannerScreen.h"

#include <algorithm>
#include <atomic>

namespace {

const wchar_t kClassName[] = L"BigBanner";
const UINT kFrameMs = 50;

// Shared by every window of the class, as the device's keys and pointer are.
std::atomic<ATOM> g_bigBannerAtom{0};
WPARAM g_lastKeyDown = 0;
bool g_mouseCaptured = false;

// Packs a COLORREF as 0xAARRGGBB with full alpha: RGB(0x10, 0x20, 0x30) gives 0xFF102030.
uint32_t OpaqueArgb(COLORREF colour) {
    return 0xFF000000u | (uint32_t(GetRValue(colour)) << 16) | (uint32_t(GetGValue(colour)) << 8) |
           GetBValue(colour);
}

// Frame coordinates are kept within a quarter of the 32-bit range, so that
// a rectangle's width and any later turn of it stay inside it too.
constexpr int64_t kFrameLimit = int64_t(1) << 29;

int32_t FrameInt(int64_t value) {
    return static_cast<int32_t>(std::clamp(value, -kFrameLimit, kFrameLimit));
}

int64_t FrameCoordinate(double value) {
    return static_cast<int64_t>(std::clamp(value, double(-kFrameLimit), double(kFrameLimit)));
}

bool HasPicture(const std::vector<GraphicsElement>& elements) {
    return !elements.empty() && static_cast<CArgbSurface*>(elements.front().picture) != nullptr;
}

}  // namespace

CBigBannerControl::CBigBannerControl() = default;

CBigBannerControl::~CBigBannerControl() = default;

// The old window's user data is cleared before it is destroyed, so its last messages go to
// DefWindowProcW and leave this object alone. The new window gets the object only after it is
// created.
void CBigBannerControl::Create(HWND parentWindow, HINSTANCE instanceHandle, int32_t id) {
    parent = parentWindow;
    instance = instanceHandle;
    controlId = id;
    RegisterControlClass(g_bigBannerAtom, kClassName, &CBigBannerControl::WndProc, instanceHandle, LTGRAY_BRUSH);
    if (hwnd != nullptr) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
    }
    width = height = 0;
    hwnd = CreateWindowExW(0, kClassName, L"BigBannerControl", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 0, 0,
                           parentWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instanceHandle,
                           nullptr);
    if (hwnd != nullptr) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<CWindowBase*>(this)));
    }
}

// Mode 0 follows the screen, mode 1 always draws the portrait slot and mode 2 always draws the
// landscape one. Null while no banner is held.
BannerImageSlot* CBigBannerControl::DrawnSlot() const {
    if (banner_ == nullptr) return nullptr;
    const bool portraitScreen = BannerScreen().IsPortrait();
    const bool portraitSlot = portraitScreen ? layoutMode_ != 2 : layoutMode_ == 1;
    return portraitSlot ? &banner_->portrait : &banner_->landscape;
}

// Turned when the drawn slot's orientation is not the screen's. Paint then builds the frame with
// its sides swapped and turns it clockwise.
bool CBigBannerControl::IsTurned() const {
    const bool portraitScreen = BannerScreen().IsPortrait();
    return portraitScreen ? layoutMode_ == 2 : layoutMode_ == 1;
}

// All playing state is reset and the timer stopped before any check, so a rejected record leaves
// no banner. A lone slot needs a picture and animations. With both slots, at least one needs a
// picture and both need animations, and mode 0 is used only when both have pictures. The record is
// kept by pointer, so it must outlive its use here.
int32_t CBigBannerControl::SetBanner(BannerRecord& record) {
    bannerId_ = record.BannerID;
    advPlatformId_ = record.BannerPlatformID;
    background_ = OpaqueArgb(ParseColor(record.BackgroundColor));
    banner_ = nullptr;
    currentStep_ = 0;
    StopFrames();

    const BannerImageSlot& portrait = record.portrait;
    const BannerImageSlot& landscape = record.landscape;
    const bool hasPortrait = !portrait.graphics.empty();
    const bool hasLandscape = !landscape.graphics.empty();
    if (!hasPortrait && !hasLandscape) return 0;
    if (hasPortrait && !hasLandscape) {
        if (!HasPicture(portrait.graphics) || portrait.animations.empty()) return 0;
        layoutMode_ = 1;
    } else if (hasLandscape && !hasPortrait) {
        if (!HasPicture(landscape.graphics) || landscape.animations.empty()) return 0;
        layoutMode_ = 2;
    } else {
        const bool portraitPicture = HasPicture(portrait.graphics);
        const bool landscapePicture = HasPicture(landscape.graphics);
        if (!portraitPicture && !landscapePicture) return 0;
        if (portrait.animations.empty() || landscape.animations.empty()) return 0;
        layoutMode_ = portraitPicture && landscapePicture ? 0 : portraitPicture ? 1 : 2;
    }

    banner_ = &record;
    const std::vector<AnimationStep>& steps = DrawnSlot()->animations;
    SetupStep(&steps[0], steps.size() > 1 ? &steps[1] : &steps[0]);
    ArmFrameTimer(kFrameMs);
    itemRects_.clear();
    selection_ = -1;
    return 1;
}

// Positions are kept in thousandths of a pixel so that per-frame deltas keep a fraction. Example:
// an AnimationTime of 2 gives 2000 / 50 = 40 frames, and X going from 0 to 100 moves by 100000 /
// 40 = 2500, that is 2.5 pixels, each frame.
void CBigBannerControl::SetupStep(const AnimationStep* from, const AnimationStep* to) {
    states_.clear();
    deltas_.clear();
    from_ = from;
    to_ = to;
    if (from == nullptr || to == nullptr) return;
    // Whole seconds; a negative time counts as 0, and 0 as one frame.
    const int64_t seconds = std::max<int64_t>(to->AnimationTime, 0);
    const int64_t frames = std::max<int64_t>(seconds * 1000 / kFrameMs, 1);
    framesLeft_ = frames;
    for (size_t i = 0; i < from->objects.size(); ++i) {
        const ObjectState& start = from->objects[i];
        const State state = {int64_t(start.X) * 1000, int64_t(start.Y) * 1000, start.Alpha, start.Rotate, start.Size};
        states_.push_back(state);
        // A state the to step lacks keeps its value.
        State delta = {0, 0, 0, 0, 0};
        if (i < to->objects.size()) {
            const ObjectState& end = to->objects[i];
            delta = {(int64_t(end.X) * 1000 - state.x) / frames, (int64_t(end.Y) * 1000 - state.y) / frames,
                     (end.Alpha - state.alpha) / frames, (end.Rotate - state.rotate) / frames,
                     (end.Size - state.size) / frames};
        }
        deltas_.push_back(delta);
    }
}

// A NextAnimation inside the slot's steps is taken, and -1 keeps the current step. Any other
// value, or a current step out of range, goes back to step 0.
void CBigBannerControl::AdvanceStep(BannerImageSlot* slot) {
    const int32_t count = slot != nullptr ? static_cast<int32_t>(slot->animations.size()) : 0;
    if (count == 0 || currentStep_ < 0 || currentStep_ >= count) {
        currentStep_ = 0;
        return;
    }
    const int32_t next = slot->animations[currentStep_].NextAnimation;
    if (next >= 0 && next < count) {
        currentStep_ = next;
    } else if (next != -1) {
        currentStep_ = 0;
    }
}

// With 40 frames, paints 1 to 40 each draw and then add the deltas. Paint 41 finds framesLeft_ at
// 0, draws the end state without moving it, and leaves framesLeft_ at -1, which ends the step.
int32_t CBigBannerControl::Paint(HDC dc, BannerImageSlot* slot) {
    if (banner_ == nullptr || slot == nullptr) return 0;
    CBannerScreen& screen = BannerScreen();
    const uint32_t started = screen.Ticks();
    const bool turned = IsTurned();
    int32_t frameWidth = screen.Width();
    int32_t frameHeight = screen.Height();
    if (turned) std::swap(frameWidth, frameHeight);
    // The frame's array is kept from frame to frame while its size stays.
    CArgbSurface& frame = frame_;
    if (frame.Width() != frameWidth || frame.Height() != frameHeight) {
        frame = CArgbSurface(frameWidth, frameHeight, background_);
    } else {
        frame.Fill(background_);
    }
    itemRects_.clear();

    int32_t cx = frameWidth / 2;
    int32_t cy = frameHeight / 2;
    const int32_t lift = screen.Dpi().PxY(26) / 2;
    if (turned) {
        cx -= lift;  // upward on the screen once turned
    } else {
        cy -= lift;
    }

    const bool interpolating = framesLeft_ != 0 && !deltas_.empty();
    for (size_t i = 0; i < slot->graphics.size(); ++i) {
        // This empty rectangle never contains a point, so an item not drawn in this frame cannot
        // be tapped.
        RECT rect = {-1, -1, -1, -1};
        CArgbSurface* picture = slot->graphics[i].picture;
        if (i < states_.size()) {
            State& state = states_[i];
            // In 64 bits, whatever the scheme's values: a sum that wraps
            // would move a tap rectangle anywhere.
            const int64_t px = state.x / 1000;
            const int64_t py = state.y / 1000;
            if (state.alpha != 0 && picture != nullptr) {
                // Size is in thousandths. A 200 by 100 picture at size 500, with x 0 and cx 240,
                // is 100 by 50, and its rectangle runs from 190 to 290 across.
                const float scale = float(state.size) * 0.001f;
                const int64_t w = FrameCoordinate(float(picture->Width()) * scale);
                const int64_t h = FrameCoordinate(float(picture->Height()) * scale);
                const int64_t left = px - w / 2 + cx;
                const int64_t top = py - h / 2 + cy;
                rect = {FrameInt(left), FrameInt(top), FrameInt(left + w), FrameInt(top + h)};
                picture->DrawTransformed(&frame, FrameInt(px + cx), FrameInt(py + cy), FrameInt(state.size),
                                         FrameInt(state.alpha), FrameInt(state.rotate),
                                         static_cast<int32_t>(i) == selection_);
                // A rotated item's rectangle becomes the bounding box of the rotated item, so taps
                // anywhere on it hit.
                if (state.rotate != 0) {
                    const RECT unturned = rect;
                    RotatedBoundingRect(unturned, float(state.rotate) * 0.001f, rect);
                }
            }
            if (interpolating && i < deltas_.size()) {
                const State& delta = deltas_[i];
                state.x += delta.x;
                state.y += delta.y;
                state.alpha += delta.alpha;
                state.rotate += delta.rotate;
                state.size += delta.size;
            }
        }
        itemRects_.push_back(rect);
    }

    if (turned) frame.TurnClockwise();
    frame.CopyTo(dc, 0, 0);

    framesLeft_ -= 1;
    if (framesLeft_ < 0) {
        deltas_.clear();
        // The next interpolation starts again from the exact values of the step just reached,
        // which drops any rounding left in the states. It heads for the current step's
        // NextAnimation target, or step 0 when that target is out of range.
        from_ = to_;
        StopFrames();
        AdvanceStep(slot);
        const int32_t count = static_cast<int32_t>(slot->animations.size());
        if (count == 0 || slot->animations[currentStep_].NextAnimation == -1) return 1;  // the last frame stays
        const int32_t next = slot->animations[currentStep_].NextAnimation;
        SetupStep(from_, &slot->animations[next >= 0 && next < count ? next : 0]);
        ArmFrameTimer(kFrameMs);
        return 1;
    }
    // Unsigned subtraction survives the tick count wrapping: started 0xFFFFFFF0 and now 0x10 give
    // 32 ms elapsed, so the next wait is 18 ms. A paint that took over 50 ms waits 10.
    const uint32_t elapsed = screen.Ticks() - started;
    ArmFrameTimer(elapsed <= kFrameMs ? kFrameMs - elapsed : 10);
    return 1;
}

void CBigBannerControl::ArmFrameTimer(UINT milliseconds) {
    if (hwnd == nullptr) return;
    KillTimer(hwnd, IDT_BIG_BANNER_FRAME);
    SetTimer(hwnd, IDT_BIG_BANNER_FRAME, milliseconds, nullptr);
}

void CBigBannerControl::StopFrames() {
    if (hwnd != nullptr) KillTimer(hwnd, IDT_BIG_BANNER_FRAME);
}

int32_t CBigBannerControl::GetItemAction(int32_t index, int32_t defaultAction) const {
    const BannerImageSlot* slot = DrawnSlot();
    if (slot == nullptr || index < 0 || index >= static_cast<int32_t>(slot->graphics.size())) return defaultAction;
    return slot->graphics[index].ActionID;
}

// Returns -2 when no slot is drawn and -1 when the tapped item is out of range; the url is emptied
// first either way.
int32_t CBigBannerControl::GetSelectedAction(std::wstring& url) const {
    url.clear();
    const BannerImageSlot* slot = DrawnSlot();
    if (slot == nullptr) return -2;
    if (tappedItem_ < 0 || tappedItem_ >= static_cast<int32_t>(slot->graphics.size())) return -1;
    url = slot->graphics[tappedItem_].ActionURL;
    return slot->graphics[tappedItem_].ActionID;
}

// Walks the items in a circle from the one after the selection and returns the first whose action
// is not -1; when none qualifies, the selection stays as it was. With 4 items and selection 3, it
// tries 0, 1, 2 and 3. The count comes from the from step's objects, not the slot's graphics.
int32_t CBigBannerControl::SelectNextItem() {
    const int32_t count = static_cast<int32_t>(states_.size());
    if (banner_ == nullptr || count < 2) return -1;
    const int32_t start = selection_ < 0 ? 0 : selection_ + 1;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t item = (start + k) % count;
        if (GetItemAction(item, -1) != -1) return item;
    }
    return selection_;
}

int32_t CBigBannerControl::SelectPrevItem() {
    const int32_t count = static_cast<int32_t>(states_.size());
    if (banner_ == nullptr || count < 2) return -1;
    const int32_t start = selection_ < 0 ? count - 1 : selection_ - 1;
    for (int32_t k = 0; k < count; ++k) {
        // The double modulo keeps the index non-negative: start -1 with 4 items gives 3.
        const int32_t item = ((start - k) % count + count) % count;
        if (GetItemAction(item, -1) != -1) return item;
    }
    return selection_;
}

void CBigBannerControl::OnEnter() {
    if (selection_ < 0) return;
    tappedItem_ = selection_;
    RunAction();
    selection_ = -1;
}

LRESULT CBigBannerControl::OnLButtonDown(int32_t, int32_t) {
    return 1;
}

LRESULT CBigBannerControl::OnLButtonUp(int32_t x, int32_t y) {
    // The frame was turned clockwise, so a window point maps back as frame x = window y and frame
    // y = window width - window x. In a 320-wide window, (300, 50) becomes (50, 20).
    if (IsTurned()) {
        const int32_t screenX = x;
        x = y;
        y = width - screenX;  // the window's width
    }
    if (banner_ == nullptr || itemRects_.empty()) {
        Hide();
        StopFrames();
        return 0;
    }
    const POINT point = {x, y};
    // The first item in index order wins when its rectangle from the last paint holds the point
    // and its action is not -1.
    for (size_t i = 0; i < itemRects_.size(); ++i) {
        if (PtInRect(&itemRects_[i], point) && GetItemAction(static_cast<int32_t>(i), -1) != -1) {
            tappedItem_ = static_cast<int32_t>(i);
            RunAction();
            tappedItem_ = -1;
            return 1;
        }
    }
    return 0;
}

void CBigBannerControl::Record(int32_t eventId) {
    GetAdvMgr()->RecordEvent(bannerId_, eventId, advPlatformId_);
}

// Each action is started first, and its event is recorded only afterwards. Links need a url, a
// call or SMS needs its tel: or sms: prefix stripped, and a post needs the html: prefix and a
// successful post. Any value not listed closes the banner without recording anything.
void CBigBannerControl::RunAction() {
    std::wstring url;
    const int32_t action = GetSelectedAction(url);
    std::wstring rest;
    // The actions that record an event share its code.
    switch (action) {
        case 0: return;
        case EventOpenLink:
        case EventOpenMap:
        case EventOpenUrl:
            if (url.empty()) return;
            OpenUrl(url);
            Record(action);
            return;
        case EventCall:
            if (!StripPrefix(url, L"tel:", rest)) return;
            MakePhoneCall(rest);
            Record(action);
            return;
        case EventSms:
            if (!StripPrefix(url, L"sms:", rest)) return;
            SendSms(rest);
            Record(action);
            return;
        case EventPost: {
            if (StartsWith(url, L"html:") && PostBannerForm(url.substr(5))) Record(action);
            return;
        }
        case EventFullScreen:
            Record(action);
            Hide();
            StopFrames();
            // The hidden control must not keep the keys: the page takes them back.
            if (IBannerHost* host = GetAdvMgr()->GetBannerHost()) host->BannerHidden();
            return;
        default: Close(); return;
    }
}

// The host hears of the close before Drop hides the window; without a window nothing happens.
void CBigBannerControl::Close() {
    if (hwnd == nullptr) return;
    if (IBannerHost* host = GetAdvMgr()->GetBannerHost()) host->BannerClosed();
    Drop();
}

// Unlike Close, the host is told only that the banner was hidden, and only when it was showing.
// Visibility is read before Drop hides the window.
void CBigBannerControl::Release() {
    if (hwnd == nullptr || banner_ == nullptr) return;
    const bool shown = IsVisible() != 0;
    Drop();
    if (!shown) return;
    if (IBannerHost* host = GetAdvMgr()->GetBannerHost()) host->BannerHidden();
}

// The window survives, but the played state and the frame's memory go, so a later paint draws
// nothing until SetBanner.
void CBigBannerControl::Drop() {
    Hide();
    StopFrames();
    banner_ = nullptr;
    from_ = to_ = nullptr;
    states_.clear();
    deltas_.clear();
    itemRects_.clear();
    frame_.Free();
    selection_ = -1;
}

void CBigBannerControl::OnKeyUp(WPARAM key) {
    switch (key) {
        case VK_BACK:
            // Only a Back pressed while the banner had the keys closes it.
            if (g_lastKeyDown != VK_BACK) return;
            g_lastKeyDown = 0;
            Close();
            return;
        case VK_RIGHT:
        case VK_DOWN:
        case VK_LEFT:
        case VK_UP:
            selection_ = key == VK_RIGHT || key == VK_DOWN ? SelectNextItem() : SelectPrevItem();
            // While the banner rests on its last frame no timer runs, so the new highlight needs
            // an invalidation. During an interpolation the next frame shows it.
            if (deltas_.empty()) Invalidate(hwnd);
            return;
        case VK_RETURN: OnEnter(); return;
        default: return;
    }
}

LRESULT CALLBACK CBigBannerControl::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only big banners own windows of this class.
    CBigBannerControl* control = static_cast<CBigBannerControl*>(ObjectOf(window));
    // The desktop's creation messages need their default answers.
    if (control == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // WM_TIMER only invalidates, so frames come through WM_PAINT, which rearms the timer. The
    // pointer is captured on press so that the release returns here. WM_NCDESTROY clears the user
    // data and detaches the object, so later messages get default answers and the destructor holds
    // no stale handle.
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            const HDC dc = BeginPaint(window, &paint);
            control->Paint(dc, control->DrawnSlot());
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND: return 0;
        case WM_KEYDOWN: g_lastKeyDown = wParam; return 0;
        case WM_KEYUP: control->OnKeyUp(wParam); return 0;
        case WM_TIMER: control->Invalidate(window); return 0;
        case WM_LBUTTONDOWN:
            SetCapture(window);
            g_mouseCaptured = true;
            control->OnLButtonDown(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_LBUTTONUP:
            if (g_mouseCaptured) {
                ReleaseCapture();
                g_mouseCaptured = false;
            }
            control->OnLButtonUp(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            control->DetachWindow();
            return DefWindowProcW(window, message, wParam, lParam);
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}
