// The canvas window when no OpenGL context can be made (a platform without OpenGL): the driver message
// through the message box, "Enable Rotate Canvas" off, a quit posted, and the canvas drawn without OpenGL.
#include <QAbstractButton>
#include <QImage>
#include <QMessageBox>
#include <QWidget>

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "../FrameTestSupport.h"
#include "../PaintManagerAccess.h"
#include "App/Windows/PindleView.h"
#include "Base/PlatformHooks.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/Render/LayerStackViewHooks.h"
#include "Canvas/Render/RendererGDI.h"
#include "Canvas/View/ViewWindowController.h"
#include "Canvas/View/WinPindleViewController.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintOps/PaintOps.h"
#include "Session/Application/Application.h"
#include "XML/UserPreferences.h"
#include "native/MessageBox.h"

namespace {

using namespace native;

struct ViewHost : TpViewWindowController {
    HWND window = nullptr;
    HWND mainFrameWindow() override { return window; }
};

// Hands out a raw pointer to an image that its own reference keeps alive, and asks for a refresh
// so that the view draws it.
struct Document : TpPindleDocument {
    om::RefPtr<ilImage> canvas;
    void setModified(bool) override {}
    bool load(int32_t, ilImage*& displayImage, bool& needsRefresh) override {
        displayImage = canvas.get();
        needsRefresh = true;
        return true;
    }
};

// Texts of the message boxes in the order shown. It is global because the answerer lambda captures
// nothing.
std::vector<std::string> g_boxes;

// Prepares a program that expects OpenGL to work, so that the failure appears only when the
// controller attaches. The hook table, the answerer and the rotation flag are process-wide, and
// TearDown puts them back for the next test.
class NoOpenGL : public frame_test::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        saved = platformHooks;
        fillLayerStackViewHookEntries(platformHooks);
        g_boxes.clear();
        // Answers with the first button, or null if there is none, so no box waits for a user.
        setMessageBoxAnswerer([](QMessageBox& box) -> QAbstractButton* {
            g_boxes.push_back(box.text().toStdString());
            return box.buttons().value(0);
        });
        // The driver check is made to pass, so it cannot be what turns rotation off.
        TpApplication::steps().openGLDriverCheck = [] { return true; };
        // lookupBool gives a reference, so this writes the stored preference. Both it and the
        // application flag start true, which makes the later false values meaningful.
        omUserPreference::lookupBool(u"Enable Rotate Canvas") = true;
        TpApplication::instance()->setRotateCanvas(true);
        makeFrame();
        host.window = frame->handle();
    }
    void TearDown() override {
        // The controller lets go of its document and is destroyed while its layer stacks and the
        // hooks still exist; the stacks are deleted next, as the paint manager is shared by the
        // whole process.
        if (controller) {
            controller->setDocument(nullptr, false, false);
            controller.reset();
        }
        for (int32_t s = 0; s < pm.GetSlotCount(); ++s) {
            pm.DeleteLayerStack(s);
        }
        setMessageBoxAnswerer(nullptr);
        platformHooks = saved;
        TpApplication::instance()->setRotateCanvas(false);
        FrameFixture::TearDown();
    }

    PaintManager& pm = PaintManager::Instance();
    ViewHost host;
    std::unique_ptr<TpWinPindleViewController> controller;

private:
    PlatformHookTable saved;
};

TEST_F(NoOpenGL, ShowsTheDriverMessageTurnsRotationOffAndDrawsWithoutOpenGL) {
    controller = createPindleViewController();
    // Attaching must succeed even without a context: the program falls back instead of failing.
    ASSERT_TRUE(controller->attachToWindowController(&host));
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"The video driver may not be installed correctly, canvas rotation has "
                                                 "been turned off. Please restart the application to take effect."}));
    EXPECT_FALSE(omUserPreference::lookupBool(u"Enable Rotate Canvas"));
    EXPECT_FALSE(TpApplication::instance()->rotateCanvas());
    EXPECT_FALSE(TpApplication::instance()->isOpenGLCanvasUsable());
    MSG quit;
    // PM_NOREMOVE only looks at the quit message and leaves it in the queue.
    EXPECT_TRUE(PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the program ends";

    // Until it does, the document is drawn through the GDI renderer and the view does not turn.
    Document document;
    document.canvas = om::RefPtr<ilImage>(new ilKVMemoryImg(100, 80, 1, 4, ilUChar, ilInterleaved));
    controller->setDocument(&document, true, false);
    ASSERT_NE(controller->layerStackView(), nullptr);
    EXPECT_NE(dynamic_cast<TpRendererGDI*>(&controller->layerStackView()->renderer()), nullptr);
    LayerStack* layers = pm.GetLayerStack(controller->layerStackIndex());
    Layer* layer = layers->currentLayer.get();
    static constexpr uint8_t red[4] = {255, 0, 0, 255};
    PaintOps ops(layer->GetImage(), true);
    // Factors one and zero keep the source and drop the destination, so the layer becomes exactly
    // red whatever it held.
    ops.set_blend_op(kFactorOne, kFactorZero);
    ops.fill_rect(0, 0, 100, 80, red, nullptr);
    // The layer is marked and the full 100 by 80 area invalidated, so the redraw below picks up
    // pixels written directly into the layer's image.
    layers->MarkLayerChanged(om::RefPtr<Layer>(layer), true);
    layers->InvalidateRect(ilTile{0, 0, 0, 100, 80, 1});
    // Asks for 30 degrees with rotation switched off; the transform must stay at 0.
    controller->rotateBy(true, 30.0f);
    EXPECT_EQ(controller->viewTransform().rotation, 0.0f);
    controller->redraw(true);
    HWND canvas = controller->canvasWindow()->handle();
    RECT client;
    GetClientRect(canvas, &client);
    const QImage shown = hostWidget(canvas)->grab(QRect(0, 0, client.right, client.bottom)).toImage().convertToFormat(
        QImage::Format_RGBA8888);
    // QImage rows run from the top, so this is the pixel 10 rows above the bottom one and 10
    // columns in, at 4 bytes per pixel.
    const uint8_t* p = shown.constScanLine(client.bottom - 1 - 10) + 10 * 4;
    EXPECT_EQ((std::array<uint8_t, 3>{p[0], p[1], p[2]}), (std::array<uint8_t, 3>{255, 0, 0}));
    // Opening, turning and redrawing the document must not raise the message again.
    EXPECT_EQ(g_boxes.size(), 1u) << "the message is shown once";
}

}  // namespace
