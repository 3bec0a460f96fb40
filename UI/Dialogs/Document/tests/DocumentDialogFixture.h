#pragma once
// What the document dialogs' tests share: the program's window controller with its main frame and canvas,
// a new 120 x 90 document for each test on Qt's offscreen platform, the layer-stack views the paint core makes for the
// previews' stacks, and a user who acts on the modal dialog that a run shows, one step after another.
#include "PaintManager/Manager/PaintManager.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "App/WindowController/PindleWindowController.h"
#include "App/Windows/ImageColorPreview.h"
#include "Base/PlatformHooks.h"
#include "Canvas/Render/LayerStackViewHooks.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/FileActions.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/Undo/DovezUdodCommand.h"
#include "FileFormats/Tiff/tests/TiffTestSupport.h"
#include "PaintManager/PntUndoDatabase.h"
#include "Session/Documents/StillDocument.h"
#include "XML/UserPreferences.h"
#include "native/Constants.h"
#include "native/Messages.h"

namespace document_dialogs {

// The program's window controller, made once for a run of the tests: its main frame's end asks Qt to quit,
// which the next run forgets.
class WindowControllerEnvironment : public ::testing::Environment {
public:
    static TpWinPindleWindowController& controller() {
        static WindowControllerEnvironment* environment = [] {
            auto* made = new WindowControllerEnvironment;
            ::testing::AddGlobalTestEnvironment(made);
            return made;
        }();
        if (!environment->m_controller) {
            forgetEarlierQuits();
            // The views of the stacks go with the stacks: the hooks stay until the controller has gone.
            environment->m_savedHooks = platformHooks;
            fillLayerStackViewHookEntries(platformHooks);
            environment->m_controller = std::make_unique<TpWinPindleWindowController>();
            EXPECT_TRUE(environment->m_controller->createWindows());
        }
        return *environment->m_controller;
    }
    // Once a run (a repetition) is over.
    void TearDown() override {
        if (m_controller) {
            m_controller.reset();
            platformHooks = m_savedHooks;
        }
    }

    // The main frame of an earlier run asked the program to quit: its native queue holds the quit, which
    // would end the next modal run.
    static void forgetEarlierQuits() {
        native::MSG quit;
        while (native::PeekMessage(&quit, nullptr, native::WM_QUIT, native::WM_QUIT, native::PM_REMOVE)) {
        }
    }

private:
    std::unique_ptr<TpWinPindleWindowController> m_controller;
    PlatformHookTable m_savedHooks;
};

class DocumentDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        TpStillDocument::setDataFolderForTesting(tifftest::wide(data.path()));
        if (GetPntUndoDatabase() == nullptr)
            InstallPntUndoList(&onPaintUndoRecordAdded);
        PaintManager::Instance().SetCanvasSizeLimits(30000, 100000000);
        TpPindleViewControllerServices::install(&viewServices);
        TpWin32ImageColorPreview::install();
        controller = &WindowControllerEnvironment::controller();
        newDocument(120, 90);
    }
    void TearDown() override {
        ++generation();
        imageColorPreviewMaker() = nullptr;
        TpPindleViewControllerServices::install(nullptr);
        recorder().stopRecording();
        recorder().deleteRecorded();
        TpStillDocument::setDataFolderForTesting(omString::IString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A new still document of the size replaces the open one, unsaved.
    void newDocument(int32_t width, int32_t height) {
        auto* action = new TpFileNewAction(false, true);
        action->canvasWidth = width;
        action->canvasHeight = height;
        ASSERT_TRUE(action->perform());
        recorder().submit(action, false);
        recorder().deleteRecorded();
    }

    static omActionRecorder& recorder() { return omActionRecorder::instance(); }
    int32_t documentStack() const { return controller->document()->layerStackIndex(); }
    // A layer of flat blocks of colour over the whole canvas, the last one nearly grey; current.
    void paintBlocks() {
        PaintManager& pm = PaintManager::Instance();
        const int32_t w = 120, h = 90;
        std::vector<uint8_t> pixels(size_t(w) * h * 4);
        static const uint8_t colours[4][4] = {{200, 40, 30, 255}, {30, 160, 60, 255}, {40, 60, 190, 255},
                                              {140, 130, 120, 255}};
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* c = colours[(x < w / 2 ? 0 : 1) + (y < h / 2 ? 0 : 2)];
                std::copy(c, c + 4, &pixels[(size_t(y) * w + x) * 4]);
            }
        }
        ilPixel transparent;
        om::RefPtr<ilSmartImage> image(new ilSmartImage(transparent));
        image->setTile(0, 0, 0, w, h, 1, pixels.data(), 0, 0, 0, w, h, 1, nullptr);
        pm.AddLayer(image.get(), nullptr, false, 0, false, documentStack(), 0, 0, false, false, -2, false, -1, true);
    }
    std::vector<uint8_t> layerPixels() {
        om::RefPtr<ilImage> flat = PaintManager::Instance().FlattenLayerStack(documentStack(), 0);
        if (flat == nullptr)
            return {};
        flat->validate();
        return tifftest::pixelsOf(flat.get(), 0, 0, flat->getWidth(), flat->getHeight());
    }

    // The user's steps on what a modal run shows, each after the events of the one before; a run the steps
    // leave open fails the test. shown answers whether the run's dialog is up and ready for the steps.
    using Step = std::function<void()>;
    void script(std::vector<Step> steps, std::function<bool()> shown, std::function<void()> close) {
        auto shared = std::make_shared<std::vector<Step>>(std::move(steps));
        next(shared, 0, std::move(shown), std::move(close), ++generation());
    }

    TpWinPindleWindowController* controller = nullptr;

private:
    static int& generation() {
        static int value = 0;
        return value;
    }
    void next(std::shared_ptr<std::vector<Step>> steps, size_t index, std::function<bool()> shown,
              std::function<void()> close, int id) {
        QTimer::singleShot(10, [this, steps, index, shown, close, id] {
            if (id != generation())
                return;
            if (!shown()) {
                // Not shown yet: the run has not begun; shown no more: it is over.
                if (index == 0)
                    next(steps, index, shown, close, id);
                return;
            }
            if (index >= steps->size()) {
                ADD_FAILURE() << "the dialog stayed open after the last step";
                close();
                return;
            }
            (*steps)[index]();
            next(steps, index + 1, shown, close, id);
        });
    }

    TpPindleViewControllerServices viewServices;
    tifftest::TempFolder data;
};

}  // namespace document_dialogs
