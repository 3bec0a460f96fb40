// The layer pane's controller following an open flipbook over the real document: the shown frame's
// stack, the stack the background editing switches to, the rows left alone while frames play, a still
// document's lists not followed, and the application's shutdown ending the controller.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Commands/CommandManager/DocumentSlot.h"
#include "Engine/PaintManager/tests/PaintManagerTestHost.h"
#include "Session/Application/Application.h"
#include "Session/Documents/FlipbookDocument.h"
#include "UI/Panes/Layers/LayerPaneController.h"

namespace {

class LayerPaneFlipbookTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.pixels.reserve(size_t(512) * 512 * 4);
        PaintManager::SetMaxAnimationFrames(1000);
        TpFlipbookDocument::resetSharedSettings();
    }
    void TearDown() override {
        currentDocumentSlot()->document = nullptr;
        TpLayerPaneControllerImpl::shutdown();
        documents.clear();
        TpFlipbookDocument::resetSharedSettings();
    }

    // A document loaded into a new stack as the canvas view loads one, and made the open one.
    template <class Document>
    Document& openDocument(const std::function<void(Document&)>& prepare) {
        auto document = std::make_unique<Document>();
        prepare(*document);
        document->prepareNew(omString::IString());
        const int32_t stack = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(stack);
        bool loaded = false;
        om::RefPtr<ilImage> canvas = document->load(stack, loaded);
        if (canvas != nullptr) {
            canvas->validate();
            host.width = canvas->getWidth();
            host.height = canvas->getHeight();
            host.pixels.resize(size_t(host.width) * size_t(host.height) * 4);
            pm.BindDisplayBitmap(&host, stack);
        }
        Document& made = *document;
        documents.push_back(std::move(document));
        currentDocumentSlot()->document = &made;
        return made;
    }
    TpFlipbookDocument& openFlipbook() {
        return openDocument<TpFlipbookDocument>([](TpFlipbookDocument& d) { d.setupFlipbook(48, 32, 12, 12); });
    }
    // A keyframe at the frame, so that the frame has a stack of its own.
    int32_t keyframeAt(TpFlipbookDocument& flipbook, uint32_t frame) {
        flipbook.goToFrame(frame);
        if (!flipbook.isKeyframe(frame)) {
            EXPECT_TRUE(flipbook.addKeyframe(frame));
        }
        flipbook.goToFrame(frame);
        return flipbook.keyframeLayerStack();
    }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    std::vector<std::unique_ptr<TpStillDocument>> documents;
};

TEST_F(LayerPaneFlipbookTest, TheRowsFollowTheShownFrameAndTheEditedBackground) {
    TpFlipbookDocument& flipbook = openFlipbook();
    TpLayerPaneControllerImpl& c = TpLayerPaneControllerImpl::instance();
    const int32_t third = keyframeAt(flipbook, 3);
    const int32_t seventh = keyframeAt(flipbook, 7);
    ASSERT_NE(third, seventh);
    c.onDocumentOpened(&flipbook);
    ASSERT_TRUE(c.isFlipbookDocument());

    flipbook.goToFrame(3);
    EXPECT_EQ(c.layerStack(), third);
    EXPECT_EQ(c.flipbookCurrentStack(), third);
    flipbook.goToFrame(7);
    EXPECT_EQ(c.layerStack(), seventh);

    // Editing the background shows its stack, until a frame is shown again.
    flipbook.setEditBackground(true);
    EXPECT_EQ(c.layerStack(), flipbook.backgroundFrameLayerStack());
    flipbook.setEditBackground(false);
    flipbook.goToFrame(7);
    EXPECT_EQ(c.layerStack(), seventh);

    // While the frames play the rows only redraw: the stack followed stays until the playback ends on
    // the frame it shows last.
    int32_t number = 0;
    c.nextLayerName(number);
    flipbook.beginPlayback();
    flipbook.goToFrame(3);
    EXPECT_EQ(c.layerStack(), seventh);
    flipbook.endPlayback();
    EXPECT_EQ(c.layerStack(), third);
    EXPECT_EQ(std::string(c.nextLayerName(number).asUTF8()), "Layer1") << "a shown frame starts the names again";
}

TEST_F(LayerPaneFlipbookTest, AStillDocumentEndsTheFollowingOfTheFlipbook) {
    TpFlipbookDocument& flipbook = openFlipbook();
    TpLayerPaneControllerImpl& c = TpLayerPaneControllerImpl::instance();
    const int32_t third = keyframeAt(flipbook, 3);
    c.onDocumentOpened(&flipbook);
    TpStillDocument& still = openDocument<TpStillDocument>([](TpStillDocument& d) { d.setRequestedSize(64, 48); });
    c.onDocumentOpened(&still);
    const int32_t followed = c.layerStack();
    ASSERT_NE(followed, third);
    flipbook.goToFrame(3);
    EXPECT_EQ(c.layerStack(), followed);
    EXPECT_FALSE(c.isFlipbookDocument());
}

// The first emission of the application's shutdown list ends the controller; the second finds none.
TEST_F(LayerPaneFlipbookTest, TheApplicationsShutdownEndsTheController) {
    TpApplication* app = TpApplication::instance();
    ASSERT_NE(app, nullptr);
    TpLayerPaneControllerImpl& c = TpLayerPaneControllerImpl::instance();
    ASSERT_EQ(TpLayerPaneController::instance(), &c);
    app->shutdownCallbacks().emitVoid();
    EXPECT_EQ(TpLayerPaneController::instance(), nullptr);
    EXPECT_EQ(TpPaneMgr::instance().controllerAt(TpPaneMgr::kLayerPane), nullptr);
    app->shutdownCallbacks().emitVoid();
    EXPECT_EQ(TpLayerPaneController::instance(), nullptr);
}

}  // namespace
