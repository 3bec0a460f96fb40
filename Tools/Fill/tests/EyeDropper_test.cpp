// The eyedropper's pick: its loop fed with native messages queued before it starts, the screen and
// the canvas read through a fake platform, timers from a test clock. Checked on the colour actions it
// records, the tool it leaves current and the composite pixels it un-premultiplies.

#include <gtest/gtest.h>

#include <QPixmap>

#include <memory>
#include <vector>

#include "Commands/Actions/PaintingActions.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/tests/ActionTestSupport.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/tests/PaintManagerTestHost.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Fill/EyeDropper.h"
#include "Tools/Fill/EyeDropperMagnifier.h"
#include "Tools/Fill/FloodFillTools.h"
#include "Tools/Fill/tests/FillTestSupport.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/tests/FakeToolClock.h"
#include "native/Constants.h"
#include "native/Messages.h"
#include "native/Windows.h"

namespace {

using native::MAKELPARAM;

struct FakePlatform : TpEyeDropperPlatform {
    FakePlatform() { install(this); }
    ~FakePlatform() override { install(nullptr); }
    native::HWND canvasWindow() override { return canvas; }
    bool screenPixel(int32_t x, int32_t y, uint32_t& out) override {
        if (!readable) {
            return false;
        }
        out = x < 100 ? left : right;
        (void)y;
        return true;
    }
    QPixmap screenArea(int32_t x, int32_t y, int32_t size) override {
        QPixmap area(size, size);
        area.fill(QColor::fromRgb(x < 100 ? 0x996633u : 0xFFFFFFu));
        (void)y;
        return area;
    }
    bool pointerPosition(int32_t& x, int32_t& y) override { return (void)x, (void)y, false; }
    bool foregroundLost() override { return lost; }
    double nowMs() override { return now; }
    void previewColor(const PaintColor& c) override { previews.push_back(c.toRGBA8()); }

    native::HWND canvas = nullptr;
    bool readable = true;
    bool lost = false;
    double now = 0.0;
    uint32_t left = 0x00336699u, right = 0x00FFFFFFu;
    std::vector<uint32_t> previews;
};

FakeToolClock* s_clock = nullptr;
TpEyeDropperTool* s_tool = nullptr;
std::vector<bool> s_magnifierSeen;
// The magnifier window's state at each WM_APP + 2: shown, and its place.
struct WindowSeen {
    bool shown;
    QRect geometry;
    QRgb ring;
};
std::vector<WindowSeen> s_windowSeen;

// WM_APP moves the test clock by wParam milliseconds; WM_APP + 1 notes whether the magnifier shows.
native::LRESULT clockWindow(native::HWND, native::UINT message, native::WPARAM wParam, native::LPARAM) {
    if (message == native::WM_APP && s_clock != nullptr) {
        s_clock->advance(int64_t(wParam));
    } else if (message == native::WM_APP + 1 && s_tool != nullptr && s_tool->screenPick() != nullptr) {
        s_magnifierSeen.push_back(s_tool->screenPick()->magnifierShown());
    } else if (message == native::WM_APP + 2 && s_tool != nullptr && s_tool->screenPick() != nullptr) {
        auto* pick = static_cast<TpWinEyeDropper*>(s_tool->screenPick());
        TpEyeDropperMagnifier* window = pick->magnifierWindow();
        const QImage picture = window != nullptr ? window->picture().toImage() : QImage();
        // Half way across the ring, right of the centre.
        const QRgb ring = picture.isNull() ? 0u : picture.pixel(picture.width() / 2 + 47, picture.height() / 2);
        s_windowSeen.push_back({window != nullptr && window->isVisible(),
                                window != nullptr ? window->geometry() : QRect(), ring});
    }
    return 0;
}

class EyeDropperTest : public RecorderFixture {
public:
    void SetUp() override {
        RecorderFixture::SetUp();
        TpBrush::resetProcessState();
        installBrushTool();
        installFillTools();
        manager = std::make_unique<TpPindleToolManager>();
        manager->activateBrushTool();
        s_clock = &clock;
        s_tool = &tool();
        s_magnifierSeen.clear();
        s_windowSeen.clear();
        helper = native::CreateMessageWindow(&clockWindow);
        recorder().startRecording();
    }
    void TearDown() override {
        recorder().stopRecording();
        native::MSG msg;
        while (native::PeekMessage(&msg, nullptr, 0, 0, native::PM_REMOVE)) {
        }
        native::DestroyWindow(helper);
        s_clock = nullptr;
        s_tool = nullptr;
        manager.reset();
        TpBrush::resetProcessState();
        RecorderFixture::TearDown();
    }

    TpEyeDropperTool& tool() { return *static_cast<TpEyeDropperTool*>(manager->getTool(TpToolId::kEyeDropper)); }
    static void post(native::UINT message, int x = 0, int y = 0, native::WPARAM w = 0) {
        native::PostThreadMessage(native::GetCurrentThreadId(), message, w, MAKELPARAM(x, y));
    }
    void tick(int ms) { native::PostMessage(helper, native::WM_APP, native::WPARAM(ms), 0); }
    void noteMagnifier() { native::PostMessage(helper, native::WM_APP + 1, 0, 0); }
    void noteWindow() { native::PostMessage(helper, native::WM_APP + 2, 0, 0); }
    void click(int x, int y) {
        post(native::WM_LBUTTONDOWN, x, y);
        post(native::WM_LBUTTONUP, x, y);
    }
    // The colours of the recorded colour actions.
    std::vector<uint32_t> picked() const {
        std::vector<uint32_t> out;
        for (omAction* a : recorder().recorded()) {
            if (auto* c = dynamic_cast<TpChangeColorAction*>(a)) {
                out.push_back(c->color.toRGBA8());
            }
        }
        return out;
    }

    PaintManagerTestHost host;
    FakeToolClock clock;
    FakePlatform platform;
    std::unique_ptr<TpPindleToolManager> manager;
    native::HWND helper = nullptr;
};

constexpr uint32_t kLeftPicked = 0xFF336699u;  // the screen's 0x336699 (red low) as an opaque RGBA colour

TEST_F(EyeDropperTest, OnePickAppliesTheReleaseColourAndReturnsToTheBrush) {
    static std::vector<bool> editorButton;
    editorButton.clear();
    TpEyeDropperTool::editorEyeDropperActive = [](bool active) { editorButton.push_back(active); };
    manager->setCurrentTool(TpToolId::kEyeDropper);
    ASSERT_TRUE(tool().modeOn());
    click(10, 10);
    tool().beginScreenPick(false);
    EXPECT_EQ(picked(), (std::vector<uint32_t>{kLeftPicked}));
    EXPECT_EQ(manager->currentToolId(), TpToolId::kBrush);
    EXPECT_EQ(tool().screenPick(), nullptr);
    EXPECT_FALSE(tool().isActive());
    // The colour editor's eyedropper button is pressed for the pick and let go after it.
    EXPECT_EQ(editorButton, (std::vector<bool>{true, false}));
    TpEyeDropperTool::editorEyeDropperActive = nullptr;
}

// With the picker key held every release applies; the key's release ends the pick and hands back to the
// tool under it: the brush, or nothing new while the fill tools are current. The release goes on to the
// window with the focus, so the hotkey handler's hold of the key ends too.
TEST_F(EyeDropperTest, HeldKeyAppliesPerReleaseAndEndsOnTheKeyRelease) {
    platform.canvas = native::CreateMessageWindow(&clockWindow);
    for (int32_t under : {TpToolId::kBrush, TpToolId::kFloodFill}) {
        SCOPED_TRACE(under);
        recorder().deleteRecorded();
        recorder().startRecording();
        manager->setCurrentTool(under);
        TpPindleToolManagerServices& tools = TpPindleToolManagerServices::current();
        manager->beginTemporaryTool(TpToolId::kEyeDropper);
        tools.clearPickFinished();
        click(10, 10);
        post(native::WM_KEYDOWN, 0, 0, native::VK_MENU);  // auto-repeat of the held key
        click(150, 10);
        post(native::WM_KEYUP, 0, 0, native::VK_MENU);
        tools.beginScreenPick(false);
        EXPECT_EQ(picked(), (std::vector<uint32_t>{kLeftPicked, 0xFFFFFFFFu}));
        EXPECT_EQ(manager->temporaryTool(), nullptr);
        EXPECT_EQ(manager->currentToolId(), under);
        native::MSG msg;
        const native::HWND focus = native::GetFocus();
        ASSERT_TRUE(native::PeekMessage(&msg, focus != nullptr ? focus : platform.canvas, native::WM_KEYUP,
                                        native::WM_KEYUP, native::PM_REMOVE));
        EXPECT_EQ(msg.wParam, native::WPARAM(native::VK_MENU));
    }
    native::DestroyWindow(platform.canvas);
    platform.canvas = nullptr;
}

// Another key, or another application in front, ends the pick without a colour; the key goes on to the
// window that had the focus (the canvas window when none had).
TEST_F(EyeDropperTest, OtherKeysAndLosingTheForegroundEndWithoutAColour) {
    platform.canvas = native::CreateMessageWindow(&clockWindow);
    manager->setCurrentTool(TpToolId::kEyeDropper);
    post(native::WM_LBUTTONDOWN, 10, 10);
    post(native::WM_KEYDOWN, 0, 0, 'A');
    tool().beginScreenPick(false);
    EXPECT_TRUE(picked().empty());
    native::MSG msg;
    native::HWND focus = native::GetFocus();
    ASSERT_TRUE(native::PeekMessage(&msg, focus != nullptr ? focus : platform.canvas, native::WM_KEYDOWN,
                                    native::WM_KEYDOWN, native::PM_REMOVE));
    EXPECT_EQ(msg.wParam, native::WPARAM('A'));
    native::DestroyWindow(platform.canvas);
    platform.canvas = nullptr;

    manager->setCurrentTool(TpToolId::kEyeDropper);
    platform.lost = true;
    post(native::WM_LBUTTONDOWN, 10, 10);
    tool().beginScreenPick(false);
    EXPECT_TRUE(picked().empty());
    EXPECT_EQ(manager->currentToolId(), TpToolId::kBrush);
}

// Held still, the magnifier shows after 200 ms and the colour under the pointer is previewed at once.
TEST_F(EyeDropperTest, MagnifierShowsAfterTwoHundredMillisecondsWithoutMovement) {
    manager->setCurrentTool(TpToolId::kEyeDropper);
    post(native::WM_LBUTTONDOWN, 10, 10);
    tick(199);
    noteMagnifier();
    tick(1);
    noteMagnifier();
    post(native::WM_LBUTTONUP, 10, 10);
    tool().beginScreenPick(false);
    EXPECT_EQ(s_magnifierSeen, (std::vector<bool>{false, true}));
    ASSERT_FALSE(platform.previews.empty());
    EXPECT_EQ(platform.previews.back(), kLeftPicked);
    EXPECT_EQ(picked(), (std::vector<uint32_t>{kLeftPicked}));
}

// The magnifier's window follows the held press beside the pointer, its ring in the colour under it,
// and hides with the release; a pick switched to no magnifier shows none.
TEST_F(EyeDropperTest, MagnifierWindowFollowsTheHeldPressAndHidesWithTheRelease) {
    manager->setCurrentTool(TpToolId::kEyeDropper);
    tool().setEndAfterPick(false);
    post(native::WM_LBUTTONDOWN, 10, 10);
    tick(200);
    noteWindow();
    post(native::WM_MOUSEMOVE, 20, 30);
    tick(5);
    noteWindow();
    post(native::WM_LBUTTONUP, 20, 30);
    noteWindow();
    post(native::WM_KEYDOWN, 0, 0, 'A');
    tool().beginScreenPick(false);
    ASSERT_EQ(s_windowSeen.size(), 3u);
    EXPECT_TRUE(s_windowSeen[0].shown);
    EXPECT_EQ(s_windowSeen[0].ring & 0xFFFFFFu, 0x996633u);  // the screen's 0x336699, red low
    EXPECT_TRUE(s_windowSeen[1].shown);
    const int gap = s_windowSeen[1].geometry.left() - 20;
    EXPECT_GT(gap, TpEyeDropperMagnifier::kPatch / 2);
    EXPECT_EQ(s_windowSeen[1].geometry.top() - 30, gap);
    EXPECT_EQ(s_windowSeen[1].geometry.left() - s_windowSeen[0].geometry.left(), 10);
    EXPECT_FALSE(s_windowSeen[2].shown);
    EXPECT_EQ(picked(), (std::vector<uint32_t>{kLeftPicked}));

    s_windowSeen.clear();
    manager->setCurrentTool(TpToolId::kEyeDropper);
    tool().setMagnifier(false);
    post(native::WM_LBUTTONDOWN, 10, 10);
    tick(200);
    post(native::WM_MOUSEMOVE, 20, 30);
    tick(5);
    noteMagnifier();
    noteWindow();
    post(native::WM_LBUTTONUP, 20, 30);
    tool().beginScreenPick(false);
    tool().setMagnifier(true);
    EXPECT_EQ(s_magnifierSeen, (std::vector<bool>{false}));
    ASSERT_EQ(s_windowSeen.size(), 1u);
    EXPECT_FALSE(s_windowSeen[0].shown);
}

// The window goes below and right of the pointer, across it where the screen ends there, inside the screen.
TEST(EyeDropperMagnifier, PlacementKeepsBesideThePointerAndOnTheScreen) {
    const QRect screen(0, 0, 800, 600);
    struct Case {
        QPoint pointer;
        QPoint expected;
    };
    const Case table[] = {
        {{100, 100}, {124, 124}},  // room below and right
        {{790, 100}, {630, 124}},  // the right edge: left of the pointer
        {{100, 590}, {124, 430}},  // the bottom edge: above it
        {{790, 590}, {630, 430}},  // the corner
        {{5, 5}, {29, 29}},
        {{120, 300}, {144, 300 + 24}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.pointer.x() * 1000 + c.pointer.y());
        EXPECT_EQ(TpEyeDropperMagnifier::placement(c.pointer, 136, 24, screen), c.expected);
    }
    // A screen narrower than the window keeps it at the screen's start; a second screen at its own origin.
    EXPECT_EQ(TpEyeDropperMagnifier::placement({50, 50}, 136, 24, QRect(0, 0, 100, 100)), QPoint(0, 0));
    EXPECT_EQ(TpEyeDropperMagnifier::placement({1930, 40}, 136, 24, QRect(1920, 0, 1280, 1024)),
              QPoint(1954, 64));
}

// A release over the canvas window reads the document's composite there, un-premultiplied.
TEST_F(EyeDropperTest, CanvasPickReadsTheCompositeUnpremultiplied) {
    PaintManager& pm = PaintManager::Instance();
    const int32_t slot = pm.CreateLayerStack(nullptr);
    pm.SetCurrentLayerStack(slot);
    LayerStack* stack = pm.GetLayerStack(slot);
    stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    int32_t cx = 0, cy = 0, width = 0, height = 0;
    pm.GetCanvasRect(cx, cy, width, height, slot);
    // Premultiplied (64, 32, 0) at alpha 128 over the whole canvas.
    std::vector<uint32_t> px(size_t(width) * height, 0x80002040u);
    stack->currentLayer->GetImage()->setTile(0, 0, 0, width, height, 1, px.data(), 0, 0, 0, width, height, 1, nullptr);
    FakeDocument document;
    currentDocumentSlot()->document = &document;

    native::WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = &native::DefWindowProcW;
    windowClass.lpszClassName = u"QsEyeDropperTestCanvas";
    native::RegisterClassExW(&windowClass);
    platform.canvas = native::CreateWindowExW(0, u"QsEyeDropperTestCanvas", u"", native::WS_POPUP, 0, 0, width,
                                              height, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(platform.canvas, nullptr);
    manager->setCurrentTool(TpToolId::kEyeDropper);
    native::PostMessage(platform.canvas, native::WM_LBUTTONDOWN, 0, MAKELPARAM(width / 2, height / 2));
    native::PostMessage(platform.canvas, native::WM_LBUTTONUP, 0, MAKELPARAM(width / 2, height / 2));
    tool().beginScreenPick(false);
    EXPECT_EQ(picked(), (std::vector<uint32_t>{0xFF00407Fu}));

    native::DestroyWindow(platform.canvas);
    platform.canvas = nullptr;
    currentDocumentSlot()->document = nullptr;
    pm.DeleteLayerStack(slot);
}

// The composite holds premultiplied pixels: the pick reads them straight, a transparent one as white.
TEST(EyeDropperPixels, CompositePixelsAreUnpremultiplied) {
    const uint32_t clear = 0;
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel(ilUChar, 4, &clear)));
    image->setBounds(ilTile{0, 0, 0, 4, 1, 1}, false);
    struct Case {
        uint32_t rgba;      // premultiplied, red low
        uint32_t expected;  // straight, red low, no alpha
    };
    const Case table[] = {
        {0x80002040u, 0x0000407Fu},  // half transparent: (64, 32, 0) at alpha 128
        {0x00000000u, 0x00FFFFFFu},
        {0xFF1E140Au, 0x001E140Au},
        {0x640000C8u, 0x000101FFu},  // red above alpha is held at 255
    };
    for (size_t i = 0; i < std::size(table); ++i) {
        const uint32_t px = table[i].rgba;
        image->setTile(int32_t(i), 0, 0, 1, 1, 1, &px, int32_t(i), 0, 0, 1, 1, 1, nullptr);
    }
    for (size_t i = 0; i < std::size(table); ++i) {
        SCOPED_TRACE(i);
        uint32_t out = 0;
        ASSERT_TRUE(TpWinEyeDropper::imagePixel(image.get(), int32_t(i), 0, out));
        EXPECT_EQ(out, table[i].expected);
    }
    uint32_t out = 0;
    EXPECT_FALSE(TpWinEyeDropper::imagePixel(image.get(), -1, 0, out));
    EXPECT_FALSE(TpWinEyeDropper::imagePixel(image.get(), 0, 5, out));
    EXPECT_FALSE(TpWinEyeDropper::imagePixel(nullptr, 0, 0, out));
}

}  // namespace
