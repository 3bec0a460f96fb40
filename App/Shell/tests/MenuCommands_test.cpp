// The menu commands through the real command manager against the window controller's canvas view and the
// program's tool manager, offscreen: the zoom ladder and fit, Canvas Size with its dialog answered, the
// colour picker key making the eyedropper the temporary tool, Escape reaching the selection tool, the
// Ellipse and French Curve commands showing and hiding the guides that strokes follow, and Paste floating
// the clipboard's image through the layer transform tool.

#include <gtest/gtest.h>

#include "PaintManager/Manager/PaintManager.h"

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <thread>
#include <memory>
#include <vector>

#include "Session/Documents/StillDocument.h"
#include "Session/Documents/SnapshotImage.h"
#include "App/Shell/PlatformHooks.h"
#include "App/Shell/ProgramParts.h"
#include "Base/PlatformHooks.h"
#include "App/WindowController/ControllerDialogs.h"
#include "App/WindowController/PindleWindowController.h"
#include "App/WindowController/RecentFiles.h"
#include "Canvas/View/WinPindleViewController.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/FileActions.h"
#include "Commands/Actions/RecorderServices.h"
#include "Commands/CommandManager/CommandContext.h"
#include "Commands/CommandManager/CommandHandlers.h"
#include "Commands/CommandManager/CommandIds.h"
#include "Commands/CommandManager/CommandManager.h"
#include "Commands/CommandManager/Services/ApplicationServices.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/Undo/DovezUdodCommand.h"
#include "FileFormats/Tiff/tests/TiffTestSupport.h"
#include "PaintManager/PntUndoDatabase.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Brush/SnapTool.h"
#include "Tools/Fill/EyeDropper.h"
#include "Tools/Fill/FloodFillTools.h"
#include "Tools/Selection/QuickTransformTool.h"
#include "Tools/Selection/SelectNew.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Guides/EllipseTool.h"
#include "Tools/Transform/InstallTransformTools.h"
#include "Tools/Transform/TransformLayerTool.h"
#include "Image/Smart/SmartImage.h"
#include "Tools/Guides/FrenchCurveTool.h"
#include "native/Constants.h"
#include "native/Messages.h"
#include "native/MessageBox.h"
#include "native/Windows.h"

namespace {

using tifftest::TempFolder;
using tifftest::wide;

constexpr int32_t kCanvasSizeMenu = 33142;
constexpr int32_t kColorPicker = 2040;

// Asked by the pick's loop once the queue is empty: notes the tool manager's temporary tool, then ends
// the pick without a colour.
struct PickPlatform : TpEyeDropperPlatform {
    // Installed for as long as the object lives, so a test only has to declare one on its stack.
    PickPlatform() { install(this); }
    ~PickPlatform() override { install(nullptr); }
    bool screenPixel(int32_t, int32_t, uint32_t& out) override { return out = 0, true; }
    // The pick runs a loop of its own inside the command. Answering true here tells it that the
    // foreground is lost, which ends the loop, so the tool manager must be read before returning.
    bool foregroundLost() override {
        TpCanvasToolManager* m = TpCanvasToolManager::current();
        temporaryDuringPick = m != nullptr ? m->temporaryToolId() : -1;
        return true;
    }
    // -2 means the loop never asked, -1 that it asked while no tool manager was current; otherwise
    // this is the id of the temporary tool.
    int32_t temporaryDuringPick = -2;
};

class MenuCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The layer-stack view becomes the core's host, as in the program: it owns the display bitmaps.
        savedHooks = platformHooks;
        // The table was copied just above, before this call fills it, so that TearDown can put the
        // earlier one back.
        installPlatformHooks();
        TpStillDocument::setDataFolderForTesting(wide(data.path()));
        // The register calls return references to the stored values, so these assignments change
        // the preferences themselves. The fixed 120 x 90 canvas is what the fit, Canvas Size and
        // paste cases calculate with.
        omUserPreference::registerBool(u"New Canvas Size From Window", true, 0) = false;
        omUserPreference::registerFloat(u"New Canvas Width", 1024) = 120;
        omUserPreference::registerFloat(u"New Canvas Height", 1024) = 90;
        recentfiles::clear();
        PaintManager::Instance().SetCanvasSizeLimits(30000, 100000000);
        // The paint records reach the document's undo history as in the program.
        if (GetPntUndoDatabase() == nullptr)
            InstallPntUndoList(&onPaintUndoRecordAdded, &onPaintUndoRecordResized);
        TpBrush::resetProcessState();
        installBrushTool();
        installFillTools();
        installSelectionTool();
        installGuideTools();
        installTransformTools();
        TpQuickTransformLayerTool::install();
        installPasteSources();
        // dialogs refers to the process-wide table, so this clears answers an earlier case may
        // have left.
        dialogs = TpControllerDialogs();
        controller = std::make_unique<TpWinPindleWindowController>();
        ASSERT_TRUE(controller->createWindows());
        // The new action is not deleted here: submit hands it to the recorder, whose records
        // TearDown deletes.
        TpFileNewAction* action = new TpFileNewAction();
        ASSERT_TRUE(action->perform());
        omActionRecorder::instance().submit(action, false);
        tools = std::make_unique<TpPindleToolManager>();
        tools->activateBrushTool();
        omActionRecorderServices::install(&recorderServices);
        // The context keeps a pointer to the fixture's command manager, so TearDown uninstalls it
        // before the fixture goes.
        context.commandManager = &commands;
        TpCommandContext::install(&context);
    }
    void TearDown() override {
        native::MSG msg;
        // Queued messages are removed without being dispatched, so none is left for windows that
        // are about to be destroyed.
        while (native::PeekMessage(&msg, nullptr, 0, 0, native::PM_REMOVE)) {
        }
        TpCommandContext::install(nullptr);
        omActionRecorderServices::install(nullptr);
        // The tools go before the controller whose canvas they work on. The current snap tool can
        // be one of the tools just destroyed, so its pointer is cleared straight after.
        tools.reset();
        TpSnapTool::clearCurrent();
        pasteSources = TpPasteSources{};
        controller.reset();
        dialogs = TpControllerDialogs();
        omActionRecorder::instance().deleteRecorded();
        TpBrush::resetProcessState();
        omUserPreference::resetByName(u"New Canvas Size From Window");
        omUserPreference::resetByName(u"New Canvas Width");
        omUserPreference::resetByName(u"New Canvas Height");
        TpStillDocument::setDataFolderForTesting(omString::IString());
        // The paint manager outlives the case: its pending cache rebuild would hold a timer slot into the
        // next cases (and the next repeat).
        PaintManager::Instance().StopCacheTimer();
        // Restored last, since the steps above may still call through the installed hooks.
        platformHooks = savedHooks;
    }

    TpWinPindleViewController& view() { return *controller->viewController(); }
    float scale() { return view().viewTransform().scaleX; }

    TpControllerDialogs& dialogs = TpControllerDialogs::instance();
    PlatformHookTable savedHooks;
    TempFolder data;
    std::unique_ptr<TpWinPindleWindowController> controller;
    std::unique_ptr<TpPindleToolManager> tools;
    TpActionRecorderServices recorderServices;
    TpCommandManager commands;
    TpCommandContext context;
};

TEST_F(MenuCommandsTest, TheViewServicesComeWithTheCanvasWindowAndGoWithTheController) {
    EXPECT_TRUE(TpPindleViewControllerServices::isInstalled());
    // The tool manager is still alive when the controller goes here, the reverse of TearDown's
    // order. TearDown's own reset then acts on an empty pointer and does nothing.
    controller.reset();
    EXPECT_FALSE(TpPindleViewControllerServices::isInstalled());
}

TEST_F(MenuCommandsTest, ZoomCommandsStepTheLadderAndFitShowsTheWholeCanvas) {
    ASSERT_FLOAT_EQ(scale(), 1.0f);
    struct Step {
        int32_t id;
        float scale;
    };
    // The ladder's rungs are not a fixed factor apart: from 1 it goes up to 2 and 3, back down to
    // 1, then to 0.75 and 0.5. Each step starts from the scale the step before left, so their
    // order matters.
    const Step steps[] = {
        {TpCommandId::kZoomIn, 2.0f},  {TpCommandId::kZoomIn, 3.0f},  {TpCommandId::kZoomOut, 2.0f},
        {TpCommandId::kZoomOut, 1.0f}, {TpCommandId::kZoomOut, 0.75f}, {TpCommandId::kZoomOut, 0.5f},
        {TpCommandId::kZoom100, 1.0f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.id);
        commands.executeCommand(s.id);
        EXPECT_FLOAT_EQ(scale(), s.scale);
        EXPECT_FLOAT_EQ(controller->zoom(), s.scale) << "the title follows";
    }

    int w = 0, h = 0;
    view().clientSizeWithScrollBars(w, h);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // The smaller ratio decides, so the whole canvas fits, and 0.99 leaves a narrow margin. A 600
    // x 540 client area gives min(5, 6) * 0.99 = 4.95, which then goes through the tool manager's
    // clamp.
    const float fit = std::min(float(w) / 120.0f, float(h) / 90.0f) * 0.99f;
    commands.executeCommand(TpCommandId::kFitToView);
    EXPECT_NEAR(scale(), TpCanvasToolManager::panZoomClamp(fit), 1e-3f);
    commands.executeCommand(TpCommandId::kActualSize);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
}

TEST_F(MenuCommandsTest, CanvasSizeFromTheMenuResizesTheCanvasAndTheView) {
    std::vector<int32_t> asked;
    // Stands in for the dialog: notes the size offered and accepts with 80 x 50. It captures a
    // local by reference, so it must not be called after the case; TearDown clears the table.
    dialogs.canvasSize = [&](int32_t w, int32_t h, float, int32_t, TpCanvasSizeAnswer& answer) {
        asked = {w, h};
        answer = {80, 50, 1, -1};
        return true;
    };
    // Zooming to 2 first gives the final check its meaning: a scale of 1 then shows that the
    // resize reset the zoom.
    commands.executeCommand(TpCommandId::kZoomIn);
    ASSERT_TRUE(runMenuCommand(kCanvasSizeMenu, &context));
    EXPECT_EQ(asked, (std::vector<int32_t>{120, 90}));
    int x = 0, y = 0, width = 0, height = 0;
    PaintManager::Instance().GetCanvasRect(x, y, width, height, PaintManager::kCurrent);
    EXPECT_EQ(std::vector<int32_t>({width, height}), std::vector<int32_t>({80, 50}));
    view().canvasImageSize(width, height);
    EXPECT_EQ(std::vector<int32_t>({width, height}), std::vector<int32_t>({80, 50})) << "the view shows the new canvas";
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    EXPECT_FALSE(view().isDrawingSuspended()) << "the redraw block is lifted";
}

TEST_F(MenuCommandsTest, TheColorPickerKeyMakesTheEyedropperTheTemporaryTool) {
    PickPlatform platform;
    // What window creation left queued would reach the pick's loop first.
    native::MSG msg;
    while (native::PeekMessage(&msg, nullptr, 0, 0, native::PM_REMOVE)) {
        native::TranslateMessage(&msg);
        native::DispatchMessage(&msg);
    }
    // Returns only after the pick's loop has ended, so the tool noted in foregroundLost is there
    // to compare on the next line.
    ASSERT_TRUE(commands.beginHoldCommand(kColorPicker));
    EXPECT_EQ(platform.temporaryDuringPick, TpToolId::kEyeDropper);
    commands.endHoldCommand(kColorPicker);
    EXPECT_EQ(tools->temporaryTool(), nullptr);
    EXPECT_EQ(tools->currentToolId(), TpToolId::kBrush);
}

TEST_F(MenuCommandsTest, EscapeReachesTheSelectionTool) {
    TpPindleToolManagerServices& services = TpPindleToolManagerServices::current();
    EXPECT_TRUE(services.hasTool(TpToolId::kSelectNew));
    // The tool is set through the services and read back from the fixture's manager, which shows
    // that both work on the same one.
    services.setCurrentTool(TpToolId::kSelectNew);
    ASSERT_EQ(tools->currentToolId(), TpToolId::kSelectNew);
    // With nothing being edited the selection tool's cancel hands back to the brush.
    commands.executeCommand(TpCommandId::kCancel);
    EXPECT_EQ(tools->currentToolId(), TpToolId::kBrush);
}

}  // namespace

TEST_F(MenuCommandsTest, TheEllipseCommandShowsTheGuideThatPullsStrokesAndHidesItAgain) {
    auto* ellipse = dynamic_cast<TpEllipseTool*>(tools->getTool(TpToolId::kEllipse));
    ASSERT_NE(ellipse, nullptr);
    ASSERT_EQ(TpSnapTool::current(), nullptr);

    // The command is a toggle: this call shows the ellipse and the same call at the end hides it.
    // The guide works beside the current tool, not in place of it.
    commands.executeCommand(605);
    ASSERT_TRUE(ellipse->isActive());
    EXPECT_EQ(TpSnapTool::current(), static_cast<TpSnapTool*>(ellipse));
    EXPECT_EQ(tools->currentToolId(), TpToolId::kBrush) << "the brush keeps painting";
    ASSERT_NE(ellipse->definition(), nullptr);

    // A stroke from the canvas window, well off the outline and clear of the handles.
    const TpEllipseDefinition& d = *ellipse->definition();
    const float cx = d.center().x, cy = d.center().y;
    const float a = d.halfAxisX(), b = d.halfAxisY();
    ASSERT_GT(a, 0.0f);
    ASSERT_GT(b, 0.0f);
    // The check further down uses the plain ellipse equation, which holds only without rotation.
    ASSERT_FLOAT_EQ(d.rotation(), 0.0f);
    auto pen = [](float x, float y) { return TpPenEvent(x, y, 1.0f, 0.0f, 90.0f, 0.0f, 0, TpPenDevice::kPen, 1.0f); };
    // In units of the half axes the point is (0.3, 0.2), and 0.09 + 0.04 = 0.13 is far below the 1
    // of the outline, so only snapping can bring a point onto it.
    const float x0 = cx + a * 0.3f, y0 = cy + b * 0.2f;
    view().penDown(pen(x0, y0));
    EXPECT_TRUE(ellipse->isPaintingStroke()) << "the guide took the pen-down and drives the brush";
    view().penMove(pen(x0 + 2, y0 + 1));
    float x = x0 + 4, y = y0 + 2;
    // snapPoint rewrites x and y in place. It is asked while the stroke is still running.
    TpSnapTool::current()->snapPoint(x, y, nullptr);
    const float ex = (x - cx) / a, ey = (y - cy) / b;
    EXPECT_NEAR(ex * ex + ey * ey, 1.0f, 1e-3f) << "the stroke's points lie on the ellipse";
    view().penUp(pen(x0 + 4, y0 + 2));
    EXPECT_FALSE(ellipse->isPaintingStroke());

    commands.executeCommand(605);
    EXPECT_FALSE(ellipse->isActive());
    EXPECT_EQ(TpSnapTool::current(), nullptr);
    EXPECT_FALSE(tools->getTool(TpToolId::kGuideTools)->isActive());
}

// The application object's answer about the clipboard, without the rest of the application.
struct ClipboardServices : TpApplicationServices {
    ClipboardServices() { install(this); }
    ~ClipboardServices() override { install(nullptr); }
    bool clipboardHasImage() override { return TpWinClipboard::instance().hasImage(); }
};

TEST_F(MenuCommandsTest, PasteFloatsTheClipboardImageAndCommitsItAsANewLayer) {
    ClipboardServices application;
    const uint8_t zero[4] = {0, 0, 0, 0}, red[4] = {255, 0, 0, 255};
    // Starts as fully transparent four-channel pixels; the fill then writes 30 x 20 opaque red
    // ones, and the size is set to match the filled part.
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
    image->fillTile(0, 0, 0, 30, 20, 1, red, nullptr, nullptr);
    image->setSizeXY(30, 20);
    const int32_t size[2] = {30, 20};
    ASSERT_TRUE(TpWinClipboard::instance().copyImage(image.get(), size));
    PaintManager& pm = PaintManager::Instance();
    const int32_t layersBefore = pm.GetLayerCount(PaintManager::kCurrent, false);

    // Pasting has three stages: the command makes the image float, a timer then hands over to the
    // transform, and Enter commits it as a layer. The checks follow these stages in order.
    commands.executeCommand(537);
    auto* transform = TpTransformLayerToolImpl::instance();
    ASSERT_NE(transform, nullptr);
    EXPECT_TRUE(transform->isFloating()) << "the clipboard's image floats above the layer";
    // The paste timer hands the canvas to the transform once the command has returned.
    native::MSG msg;
    // Layer transforms run under the quick transform tool, in its layer mode. The timer is due at once but
    // fires only from the loop, so the loop runs until it has (or a generous deadline passes).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (tools->currentToolId() != TpToolId::kQuickTransform && std::chrono::steady_clock::now() < deadline) {
        // Both queues are served, Qt's and the platform layer's own, and the millisecond's sleep
        // keeps the wait from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (native::PeekMessage(&msg, nullptr, 0, 0, native::PM_REMOVE)) {
            native::TranslateMessage(&msg);
            native::DispatchMessage(&msg);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Tells the two ways out of the loop apart: past the deadline the tool is still another one
    // and the case stops here.
    ASSERT_EQ(tools->currentToolId(), TpToolId::kQuickTransform);
    ASSERT_TRUE(transform->isTransformActive());

    commands.executeCommand(TpCommandId::kEnter);
    EXPECT_FALSE(transform->isFloating());
    EXPECT_EQ(pm.GetLayerCount(PaintManager::kCurrent, false), layersBefore + 1);
    // The new layer holds the 30 x 20 red pixels, centred on the 120 x 90 canvas.
    const int32_t index = pm.GetCurrentLayerIndex(PaintManager::kCurrent);
    // Centred means (120 - 30) / 2 = 45 across and (90 - 20) / 2 = 35 down.
    const ilTile onCanvas = pm.GetLayerBounds(index, PaintManager::kCurrent, true, true, false);
    EXPECT_EQ(onCanvas.x, 45);
    EXPECT_EQ(onCanvas.y, 35);
    EXPECT_EQ(onCanvas.nx, 30);
    EXPECT_EQ(onCanvas.ny, 20);
    // The bounds are asked for again with the fourth argument false, because the pixel is read
    // from the layer's own image and not in canvas coordinates.
    const ilTile local = pm.GetLayerBounds(index, PaintManager::kCurrent, true, false, false);
    int32_t lx = 0, ly = 0;
    ilImage* layer = pm.GetLayerImage(pm.GetLayerHandle(index, PaintManager::kCurrent, true), lx, ly,
                                      PaintManager::kCurrent);
    ASSERT_NE(layer, nullptr);
    uint8_t pixel[4] = {};
    // Reads a single pixel ten in from the bounds' origin on both axes, clear of the edges. Source
    // and destination name the same 1 x 1 tile, so it lands at the start of the buffer, where
    // index 0 is red and index 3 is alpha.
    layer->getTile(local.x + 10, local.y + 10, 0, 1, 1, 1, pixel, local.x + 10, local.y + 10, 0, 1, 1, 1, nullptr);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[3], 255);
}

TEST_F(MenuCommandsTest, TheFrenchCurveCommandShowsTheCurveThatPullsStrokesAndHidesItAgain) {
    auto* curve = dynamic_cast<TpFrenchCurveTool*>(tools->getTool(TpToolId::kFrenchCurve));
    ASSERT_NE(curve, nullptr);
    commands.executeCommand(637);
    ASSERT_TRUE(curve->isActive());
    EXPECT_EQ(TpSnapTool::current(), static_cast<TpSnapTool*>(curve));
    EXPECT_EQ(tools->currentToolId(), TpToolId::kBrush) << "the brush keeps painting";
    EXPECT_NE(curve->guideImage(), nullptr) << "the guide image is painted through the paint core";

    // A stroke from the canvas window, off the curve and clear of its handles.
    auto pen = [](float x, float y) { return TpPenEvent(x, y, 1.0f, 0.0f, 90.0f, 0.0f, 0, TpPenDevice::kPen, 1.0f); };
    // The curve's position is an offset on the canvas, so the pen starts 30 and 15 away from that
    // origin.
    const float x0 = float(curve->positionX()) + 30, y0 = float(curve->positionY()) + 15;
    view().penDown(pen(x0, y0));
    EXPECT_TRUE(curve->isPaintingStroke()) << "the guide took the pen-down and drives the brush";
    view().penMove(pen(x0 + 3, y0 + 1));
    float x = x0 + 6, y = y0 + 2;
    TpSnapTool::current()->snapPoint(x, y, nullptr);
    // The definition works relative to the curve's position, so the snapped canvas point is
    // shifted into its coordinates first.
    float rx = x - float(curve->positionX()), ry = y - float(curve->positionY());
    // Kept because closestPoint overwrites rx and ry. A point already on the curve is its own
    // closest point, so the two pairs may differ by no more than the tolerance.
    const float onX = rx, onY = ry;
    ASSERT_TRUE(curve->definition().closestPoint(rx, ry, 0.0f));
    EXPECT_NEAR(rx, onX, 1e-3f) << "the stroke's points lie on the curve";
    EXPECT_NEAR(ry, onY, 1e-3f);
    view().penUp(pen(x0 + 6, y0 + 2));
    EXPECT_FALSE(curve->isPaintingStroke());

    commands.executeCommand(637);
    EXPECT_FALSE(curve->isActive());
    EXPECT_EQ(TpSnapTool::current(), nullptr);
    EXPECT_FALSE(tools->getTool(TpToolId::kGuideTools)->isActive());
}
