// The full-screen animated banner, painted directly into a memory bitmap on
// a screen the tests choose: frames per step, step chains, the layouts and
// their turn, taps, keys, and the actions with their shell requests and
// statistics events.
#include "AdvMgrTestSupport.h"

#include "adv/AdvMgr.h"
#include "adv/ArgbSurface.h"
#include "core/TextUtils.h"
#include "store/DbManager.h"
#include "ui/banners/BannerScreen.h"
#include "ui/banners/BigBannerControl.h"

#include "DeviceSettingsFile.h"
#include "PictureFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kScreenWidth = 480;
constexpr int kScreenHeight = 640;

class CountingHost : public IBannerHost {
public:
    int32_t HitTestAdvLink(int32_t, int32_t, std::wstring& link) override {
        link.clear();
        return 0;
    }
    int32_t ShowFullScreenBanner(BannerRecord&) override { return 0; }
    void BannerClosed() override { ++closed; }
    void BannerHidden() override { ++hidden; }
    void BannerReleasing() override { ++releasing; }
    int closed = 0;
    int hidden = 0;
    int releasing = 0;
};

ObjectState At(int32_t x, int32_t y, int32_t alpha = 1000, int32_t rotate = 0, int32_t size = 1000) {
    ObjectState state;
    state.X = x;
    state.Y = y;
    state.Alpha = alpha;
    state.Rotate = rotate;
    state.Size = size;
    return state;
}

AnimationStep Step(int32_t id, int32_t next, int32_t seconds, std::vector<ObjectState> objects) {
    AnimationStep step;
    step.IDAnimation = id;
    step.NextAnimation = next;
    step.AnimationTime = seconds;
    step.objects = std::move(objects);
    return step;
}

class BigBannerTest : public AdvMgrTest {
protected:
    void SetUp() override {
        CreateDirectoryW(StatFolder().c_str(), nullptr);
        GetDbManager()->OpenStatDatabase(StatFile(L"statdatabase.db"));
        GetAdvMgr()->SetBannerHost(&host);
        BannerScreen().SetSize(kScreenWidth, kScreenHeight);
        BannerScreen().Dpi().Set(96, 96);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"BigBannerTestParent";
        RegisterClassW(&windowClass);
        parent = CreateWindowExW(0, L"BigBannerTestParent", L"", WS_POPUP, 0, 0, kScreenWidth, kScreenHeight,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        control.Create(parent, GetModuleHandleW(nullptr), 313);
        control.Move(0, 0, kScreenWidth, kScreenHeight);
        target = CreateTopDownDib(kScreenWidth, kScreenHeight, &bits);
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, target);
    }
    void TearDown() override {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(target);
        GetAdvMgr()->SetBannerHost(nullptr);
        BannerScreen().SetSize(0, 0);
        BannerScreen().Dpi().Set(0, 0);
        for (BannerImageSlot* slot : {&record.portrait, &record.landscape}) {
            for (GraphicsElement& element : slot->graphics) {
                CArgbSurface* picture = element.picture;
                if (picture != nullptr) picture->Free();
                delete picture;
            }
        }
    }

    // An element of w x h pixels of one colour.
    static GraphicsElement Element(int32_t action, const std::wstring& url = L"", int w = 40, int h = 20,
                                   uint32_t argb = 0xFF0000FF) {
        GraphicsElement element;
        element.picture = new CArgbSurface(w, h, argb);
        element.ActionID = action;
        element.ActionURL = url;
        return element;
    }
    int32_t Paint() { return control.Paint(dc, control.DrawnSlot()); }
    // Paints until the current step's move ends (the banner goes on to
    // another step or stands still); the number of paints.
    int PaintStep() {
        const int32_t step = control.CurrentStep();
        int paints = 0;
        do {
            Paint();
            ++paints;
        } while (control.Interpolating() && control.CurrentStep() == step && paints < 1000);
        return paints;
    }
    uint32_t Pixel(int x, int y) const { return static_cast<const uint32_t*>(bits)[y * kScreenWidth + x] & 0xFFFFFF; }
    // The centre of an item's rectangle in the frame's coordinates.
    POINT Centre(size_t item) const {
        const RECT& rect = control.ItemRects().at(item);
        return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    // The control's own flag: its parent here is never shown.
    bool Shown() const { return (GetWindowLongW(control.GetHwnd(), GWL_STYLE) & WS_VISIBLE) != 0; }

    CountingHost host;
    BannerRecord record;
    HWND parent = nullptr;
    CBigBannerControl control;
    HBITMAP target = nullptr;
    void* bits = nullptr;
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
};

TEST_F(BigBannerTest, AStepTakesItsSecondsIn50MsFramesPlusOne) {
    record.BannerID = 301;
    record.BackgroundColor = L"#FFFFFF";
    record.portrait.graphics.push_back(Element(0));
    record.portrait.animations = {Step(0, 1, 0, {At(0, 0)}), Step(1, 2, 0, {At(100, 0)}),
                                  Step(2, -1, 2, {At(100, 50)})};
    ASSERT_EQ(control.SetBanner(record), 1);
    // Step 0 to step 1 takes 0 s: the start values, then the end values.
    // The centre is lifted by (26 scaled pixels) / 2 = 13 at 96 dpi.
    const int32_t cx = kScreenWidth / 2, cy = kScreenHeight / 2 - 13;
    Paint();
    EXPECT_EQ(Centre(0).x, cx);
    EXPECT_EQ(Centre(0).y, cy);
    Paint();
    EXPECT_EQ(Centre(0).x, cx + 100);
    EXPECT_EQ(control.CurrentStep(), 1);
    // Step 1 to step 2 takes 2 s: 40 frames and 41 paints, the last at the
    // end values; then step 2 names none and the banner stays still.
    EXPECT_EQ(PaintStep(), 41);
    EXPECT_EQ(Centre(0).x, cx + 100);
    EXPECT_EQ(Centre(0).y, cy + 50);
    EXPECT_EQ(control.CurrentStep(), 2);
    EXPECT_FALSE(control.Interpolating());
    EXPECT_EQ(Pixel(cx + 100, cy + 50), 0x0000FFu);
    EXPECT_EQ(Pixel(10, 10), 0xFFFFFFu);
}

TEST_F(BigBannerTest, StepsFollowTheirChainAndStopOnMinusOne) {
    record.portrait.graphics.push_back(Element(0));
    record.portrait.animations = {Step(0, 1, 0, {At(0, 0)}), Step(1, 2, 0, {At(10, 0)}),
                                  Step(2, 0, 0, {At(20, 0)})};
    ASSERT_EQ(control.SetBanner(record), 1);
    std::vector<int32_t> steps;
    for (int i = 0; i < 7; ++i) {
        PaintStep();
        steps.push_back(control.CurrentStep());
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{1, 2, 0, 1, 2, 0, 1}));  // for ever

    record.portrait.animations[2].NextAnimation = -1;
    ASSERT_EQ(control.SetBanner(record), 1);
    PaintStep();
    PaintStep();
    EXPECT_EQ(control.CurrentStep(), 2);
    EXPECT_FALSE(control.Interpolating());
    Paint();  // a repaint of the still banner
    EXPECT_EQ(control.CurrentStep(), 2);
    EXPECT_EQ(Centre(0).x, kScreenWidth / 2 + 20);  // step 2's values
}

// Times in whole seconds: a negative one counts as 0, a long one does not
// overflow the frame count; a to step with fewer states leaves the others.
TEST_F(BigBannerTest, FrameCountsAndShortStepsAreSafe) {
    record.portrait.graphics.push_back(Element(0));
    record.portrait.graphics.push_back(Element(0));
    record.portrait.animations = {Step(0, 1, 0, {At(0, 0), At(0, 100)}), Step(1, 2, -5, {At(50, 0)}),
                                  Step(2, -1, 3000000, {At(60, 0), At(0, 100)})};
    ASSERT_EQ(control.SetBanner(record), 1);
    EXPECT_EQ(control.FramesLeft(), 1);
    EXPECT_EQ(PaintStep(), 2);
    EXPECT_EQ(Centre(0).x, kScreenWidth / 2 + 50);
    EXPECT_EQ(Centre(1).y, kScreenHeight / 2 - 13 + 100);  // kept its value
    EXPECT_EQ(control.FramesLeft(), int64_t(3000000) * 1000 / 50);
}

TEST_F(BigBannerTest, TheLayoutFollowsWhichSlotsHavePictures) {
    const struct {
        bool portraitElements, portraitPicture, landscapeElements, landscapePicture;
        int32_t playable, mode;
    } cases[] = {
        {false, false, false, false, 0, 0}, {true, true, false, false, 1, 1}, {true, false, false, false, 0, 0},
        {false, false, true, true, 1, 2},   {true, true, true, true, 1, 0},   {true, true, true, false, 1, 1},
        {true, false, true, true, 1, 2},    {true, false, true, false, 0, 0},
    };
    for (const auto& c : cases) {
        BannerRecord banner;
        for (auto [slot, elements, picture] : {std::make_tuple(&banner.portrait, c.portraitElements, c.portraitPicture),
                                               std::make_tuple(&banner.landscape, c.landscapeElements, c.landscapePicture)}) {
            if (!elements) continue;
            GraphicsElement element;
            if (picture) element.picture = new CArgbSurface(4, 4, 0xFF000000);
            slot->graphics.push_back(std::move(element));
            slot->animations.push_back(Step(0, -1, 0, {At(0, 0)}));
        }
        EXPECT_EQ(control.SetBanner(banner), c.playable);
        EXPECT_EQ(control.HasBanner(), c.playable == 1);
        if (c.playable == 1) {
            EXPECT_EQ(control.LayoutMode(), c.mode);
        }
        for (BannerImageSlot* slot : {&banner.portrait, &banner.landscape}) {
            for (GraphicsElement& element : slot->graphics) delete static_cast<CArgbSurface*>(element.picture);
        }
    }
    // A slot without steps cannot play.
    record.portrait.graphics.push_back(Element(0));
    EXPECT_EQ(control.SetBanner(record), 0);
    EXPECT_EQ(Paint(), 0);
}

// Only a landscape layout on a portrait screen: built 640 x 480, turned
// clockwise onto the screen; taps are mapped back into the frame.
TEST_F(BigBannerTest, ALandscapeLayoutIsTurnedOnAPortraitScreen) {
    DeviceSettingsFile settings(DeviceSettingsFile::Recording());
    record.BannerID = 77;
    record.BannerPlatformID = 9;
    record.BackgroundColor = L"#00FF00";
    record.landscape.graphics.push_back(Element(7, L"http://example.org/offer", 60, 30, 0xFFFF0000));
    record.landscape.animations = {Step(0, -1, 0, {At(100, -50)})};
    ASSERT_EQ(control.SetBanner(record), 1);
    EXPECT_TRUE(control.IsTurned());
    Paint();
    // Frame 640 x 480, its centre moved left by 13: the element centred at
    // (407, 190).
    const RECT rect = control.ItemRects().at(0);
    EXPECT_EQ(rect.left, 640 / 2 - 13 + 100 - 30);
    EXPECT_EQ(rect.top, 480 / 2 - 50 - 15);
    // Frame (fx, fy) lands on the screen at (479 - fy, fx).
    const POINT inside = {rect.left + 5, rect.top + 5};
    EXPECT_EQ(Pixel(479 - inside.y, inside.x), 0xFF0000u);
    EXPECT_EQ(Pixel(479 - (rect.top - 5), inside.x), 0x00FF00u);

    // A tap on the screen at (x, y) is tested at (y, width - x).
    EXPECT_EQ(control.OnLButtonUp(kScreenWidth - inside.y, inside.x), 1);
    EXPECT_EQ(settings.Recorded(), (std::vector<std::wstring>{L"ShellExecuteEx\thttp://example.org/offer\t"}));
    EXPECT_EQ(CountedEvents(), (std::vector<std::string>{"77,9,7,1"}));
    EXPECT_EQ(control.OnLButtonUp(kScreenWidth - (rect.top - 5), inside.x), 0);  // beside it
}

TEST_F(BigBannerTest, HiddenAndUntappableElementsTakeNoTaps) {
    DeviceSettingsFile settings(DeviceSettingsFile::Recording());
    record.portrait.graphics.push_back(Element(1, L"http://example.org/a"));
    record.portrait.graphics.push_back(Element(-1, L"http://example.org/b"));
    record.portrait.animations = {Step(0, -1, 0, {At(0, 0, 0), At(0, 100)})};
    ASSERT_EQ(control.SetBanner(record), 1);
    control.Show();
    Paint();
    const RECT hidden = control.ItemRects().at(0);
    EXPECT_EQ(hidden.left, -1);
    EXPECT_EQ(hidden.bottom, -1);
    const POINT centre = {kScreenWidth / 2, kScreenHeight / 2 - 13};
    EXPECT_EQ(control.OnLButtonUp(centre.x, centre.y), 0);  // alpha 0: not there
    EXPECT_EQ(control.OnLButtonUp(Centre(1).x, Centre(1).y), 0);  // ActionID -1
    EXPECT_TRUE(settings.Recorded().empty());
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Pixel(centre.x, centre.y), 0x000000u);  // only the background
}

// Offsets and sizes at the ends of their range: the tap rectangles stay where
// the elements are (far off the frame) instead of wrapping onto it.
TEST_F(BigBannerTest, ExtremeOffsetsAndSizesGiveRectanglesThatDoNotWrap) {
    DeviceSettingsFile settings(DeviceSettingsFile::Recording());
    record.portrait.graphics.push_back(Element(1, L"http://example.org/right"));
    record.portrait.graphics.push_back(Element(1, L"http://example.org/left"));
    record.portrait.graphics.push_back(Element(1, L"http://example.org/huge", 4000, 4000));
    record.portrait.animations = {Step(0, -1, 0, {At(INT32_MAX, 0), At(INT32_MIN, INT32_MIN), At(0, 0, 1000, 0, INT32_MAX)})};
    ASSERT_EQ(control.SetBanner(record), 1);
    Paint();
    const RECT right = control.ItemRects().at(0);
    EXPECT_GT(right.left, kScreenWidth);
    EXPECT_GE(right.right, right.left);
    const RECT left = control.ItemRects().at(1);
    EXPECT_LT(left.right, 0);
    EXPECT_LT(left.bottom, 0);
    EXPECT_GE(left.right, left.left);
    const RECT huge = control.ItemRects().at(2);
    EXPECT_LT(huge.left, 0);
    EXPECT_GT(huge.right, kScreenWidth);
    EXPECT_GT(huge.bottom, kScreenHeight);
}

TEST_F(BigBannerTest, BackClosesOnlyAfterItsOwnKeyDown) {
    record.portrait.graphics.push_back(Element(1, L"http://example.org/"));
    record.portrait.animations = {Step(0, -1, 0, {At(0, 0)})};
    ASSERT_EQ(control.SetBanner(record), 1);
    control.Show();
    // Back went down elsewhere: its key-up here does nothing.
    SendMessageW(control.GetHwnd(), WM_KEYUP, VK_BACK, 0);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(host.closed, 0);
    SendMessageW(control.GetHwnd(), WM_KEYDOWN, VK_BACK, 0);
    SendMessageW(control.GetHwnd(), WM_KEYUP, VK_BACK, 0);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(host.closed, 1);
    EXPECT_FALSE(control.HasBanner());  // the record is not read after the close
    EXPECT_EQ(Paint(), 0);
    // The next Back up needs its own key-down again.
    ASSERT_EQ(control.SetBanner(record), 1);
    control.Show();
    SendMessageW(control.GetHwnd(), WM_KEYUP, VK_BACK, 0);
    EXPECT_TRUE(Shown());
}

TEST_F(BigBannerTest, ReleaseForgetsTheBannerWithoutRefreshingThePage) {
    record.portrait.graphics.push_back(Element(1, L"http://example.org/"));
    record.portrait.animations = {Step(0, -1, 2, {At(0, 0)})};
    ASSERT_EQ(control.SetBanner(record), 1);
    control.Show();
    control.Release();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(control.HasBanner());
    EXPECT_EQ(host.closed, 0);
    EXPECT_EQ(host.hidden, 1);
    EXPECT_EQ(Paint(), 0);
    // Held but not shown: the page keeps its keys.
    ASSERT_EQ(control.SetBanner(record), 1);
    control.Release();
    EXPECT_FALSE(control.HasBanner());
    EXPECT_EQ(host.hidden, 1);
    control.Release();
    EXPECT_EQ(host.hidden, 1);
}

TEST_F(BigBannerTest, ArrowKeysVisitTheTappableElements) {
    auto keys = [&](std::initializer_list<WPARAM> pressed) {
        std::vector<int32_t> selections;
        for (WPARAM key : pressed) {
            SendMessageW(control.GetHwnd(), WM_KEYUP, key, 0);
            selections.push_back(control.Selection());
        }
        return selections;
    };
    record.portrait.graphics.push_back(Element(1, L"http://example.org/1"));
    record.portrait.graphics.push_back(Element(-1));
    record.portrait.graphics.push_back(Element(2, L"tel:1"));
    record.portrait.animations = {Step(0, -1, 0, {At(0, 0), At(0, 50), At(0, 100)})};
    ASSERT_EQ(control.SetBanner(record), 1);
    EXPECT_EQ(keys({VK_RIGHT, VK_DOWN, VK_RIGHT, VK_LEFT, VK_UP, VK_UP}), (std::vector<int32_t>{0, 2, 0, 2, 0, 2}));

    // Fewer than two items: the selection is cleared.
    BannerRecord single;
    single.portrait.graphics.push_back(Element(1, L"http://example.org/1"));
    single.portrait.animations = {Step(0, -1, 0, {At(0, 0)})};
    ASSERT_EQ(control.SetBanner(single), 1);
    EXPECT_EQ(keys({VK_RIGHT, VK_LEFT}), (std::vector<int32_t>{-1, -1}));
    delete static_cast<CArgbSurface*>(single.portrait.graphics[0].picture);

    // Nothing tappable and nothing selected: the selection stays none.
    BannerRecord untappable;
    untappable.portrait.graphics.push_back(Element(-1));
    untappable.portrait.graphics.push_back(Element(-1));
    untappable.portrait.animations = {Step(0, -1, 0, {At(0, 0), At(0, 50)})};
    ASSERT_EQ(control.SetBanner(untappable), 1);
    EXPECT_EQ(keys({VK_RIGHT, VK_LEFT}), (std::vector<int32_t>{-1, -1}));
    for (GraphicsElement& element : untappable.portrait.graphics) delete static_cast<CArgbSurface*>(element.picture);
}

// Each action by tapping its element: the shell's request, the event and
// whether the banner stays.
TEST_F(BigBannerTest, ActionsRunWithTheirEvents) {
    DeviceSettingsFile settings(DeviceSettingsFile::Recording());
    service.Script("/form", ScriptedReply::Ok("thanks"));
    service.Script("/refused", ScriptedReply::Status(500, "no"));
    const std::wstring server = service.Address();
    const struct {
        int32_t action;
        std::wstring url;
        std::vector<std::wstring> recorded;
        std::vector<std::string> events;
        bool staysShown;
    } cases[] = {
        {0, L"http://example.org/", {}, {}, true},
        {1, L"http://example.org/link", {L"ShellExecuteEx\thttp://example.org/link\t"}, {"5,6,1,1"}, true},
        {1, L"", {}, {}, true},
        {2, L"tel:+74951234567", {L"PhoneMakeCall\t+74951234567\t"}, {"5,6,2,1"}, true},
        {5, L"maps.example.org/?ll=1,2", {L"ShellExecuteEx\thttp://maps.example.org/?ll=1,2\t"}, {"5,6,5,1"}, true},
        {7, L"http://example.org/url", {L"ShellExecuteEx\thttp://example.org/url\t"}, {"5,6,7,1"}, true},
        {8, L"sms:+79161234567", {L"ShellExecuteEx\t\\Windows\\tmail.exe\t-service \"SMS\" -to \"+79161234567\" "},
         {"5,6,8,1"}, true},
        {9, L"html:http://" + server + L"/form?name=a&b=2", {}, {"5,6,9,1"}, true},
        {9, L"html:http://" + server + L"/refused?x=1", {}, {}, true},  // a failed post records nothing
        {9, L"http://" + server + L"/form?x=1", {}, {}, true},         // no "html:"
        {9, L"html:https://" + server + L"/form?x=1", {}, {}, true},   // never in clear
        {10, L"", {}, {"5,6,10,1"}, false},
        {3, L"http://example.org/", {}, {}, false},
        {-2, L"close", {}, {}, false},
        {11, L"", {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        const size_t recordedBefore = settings.Recorded().size();
        ClearCountedEvents();
        BannerRecord banner;
        banner.BannerID = 5;
        banner.BannerPlatformID = 6;
        banner.portrait.graphics.push_back(Element(c.action, c.url));
        banner.portrait.animations = {Step(0, -1, 0, {At(0, 0)})};
        ASSERT_EQ(control.SetBanner(banner), 1);
        control.Show();
        Paint();
        const int closedBefore = host.closed;
        const int hiddenBefore = host.hidden;
        EXPECT_EQ(control.OnLButtonUp(Centre(0).x, Centre(0).y), 1);
        std::vector<std::wstring> recorded = settings.Recorded();
        recorded.erase(recorded.begin(), recorded.begin() + recordedBefore);
        // The phone's request also names the program's title.
        for (std::wstring& line : recorded) {
            if (line.rfind(L"PhoneMakeCall\t", 0) == 0) line = line.substr(0, line.rfind(L'\t') + 1);
        }
        EXPECT_EQ(recorded, c.recorded);
        EXPECT_EQ(CountedEvents(), c.events);
        EXPECT_EQ(Shown(), c.staysShown);
        // Leaving the banner always gives the page back its keys; only the
        // full-screen action leaves the page unrefreshed.
        const bool hides = c.action == 10;
        EXPECT_EQ(host.hidden - hiddenBefore, hides ? 1 : 0);
        EXPECT_EQ(host.closed - closedBefore, c.staysShown || hides ? 0 : 1);
        delete static_cast<CArgbSurface*>(banner.portrait.graphics[0].picture);
    }
    const std::vector<RecordedRequest> posts = service.RequestsTo("/form");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].body, "?name=a&b=2");
}

TEST_F(BigBannerTest, EnterRunsTheSelectedAction) {
    DeviceSettingsFile settings(DeviceSettingsFile::Recording());
    record.BannerID = 8;
    record.portrait.graphics.push_back(Element(7, L"http://example.org/first"));
    record.portrait.graphics.push_back(Element(1, L"http://example.org/second"));
    record.portrait.animations = {Step(0, -1, 0, {At(0, 0), At(0, 100)})};
    ASSERT_EQ(control.SetBanner(record), 1);
    SendMessageW(control.GetHwnd(), WM_KEYUP, VK_RETURN, 0);  // nothing selected
    EXPECT_TRUE(settings.Recorded().empty());
    SendMessageW(control.GetHwnd(), WM_KEYUP, VK_LEFT, 0);
    SendMessageW(control.GetHwnd(), WM_KEYUP, VK_RETURN, 0);
    EXPECT_EQ(settings.Recorded(), (std::vector<std::wstring>{L"ShellExecuteEx\thttp://example.org/second\t"}));
    EXPECT_EQ(control.Selection(), -1);
}

TEST_F(BigBannerTest, TheBackgroundFillsTheFrameOpaque) {
    record.BackgroundColor = L"#FF0000";
    // A half-transparent element blends with the background's colour.
    record.portrait.graphics.push_back(Element(0, L"", 20, 20, 0x800000FF));
    record.portrait.animations = {Step(0, -1, 0, {At(0, 0)})};
    ASSERT_EQ(control.SetBanner(record), 1);
    Paint();
    for (POINT corner : {POINT{0, 0}, POINT{kScreenWidth - 1, 0}, POINT{0, kScreenHeight - 1},
                         POINT{kScreenWidth - 1, kScreenHeight - 1}}) {
        EXPECT_EQ(Pixel(corner.x, corner.y), 0xFF0000u);
    }
    // (0xFF x 127) / 255 red left, (0xFF x 128) / 255 blue added.
    EXPECT_EQ(Pixel(Centre(0).x, Centre(0).y), 0x7F0080u);
}

}  // namespace
