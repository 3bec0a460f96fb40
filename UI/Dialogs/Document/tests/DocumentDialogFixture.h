#pragma once
// What the document dialogs' tests share: the program's window controller with its main frame, canvas and
// a new 120 x 90 document on Qt's offscreen platform, the layer-stack views the paint core makes for the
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

class DocumentDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = platformHooks;
        fillLayerStackViewHookEntries(platformHooks);
        TpStillDocument::setDataFolderForTesting(tifftest::wide(data.path()));
        omUserPreference::registerBool(u"New Canvas Size From Window", true, 0) = false;
        omUserPreference::registerFloat(u"New Canvas Width", 1024) = 120;
        omUserPreference::registerFloat(u"New Canvas Height", 1024) = 90;
        if (GetPntUndoDatabase() == nullptr)
            InstallPntUndoList(&onPaintUndoRecordAdded);
        PaintManager::Instance().SetCanvasSizeLimits(30000, 100000000);
        TpPindleViewControllerServices::install(&viewServices);
        TpWin32ImageColorPreview::install();
        controller = std::make_unique<TpWinPindleWindowController>();
        ASSERT_TRUE(controller->createWindows());
        auto* action = new TpFileNewAction();
        ASSERT_TRUE(action->perform());
        recorder().submit(action, false);
        recorder().deleteRecorded();
    }
    void TearDown() override {
        ++generation();
        controller.reset();
        // The main frame's end asks the program to quit: the next test's modal loops must not see it.
        native::MSG quit;
        while (native::PeekMessage(&quit, nullptr, native::WM_QUIT, native::WM_QUIT, native::PM_REMOVE)) {
        }
        imageColorPreviewMaker() = nullptr;
        TpPindleViewControllerServices::install(nullptr);
        recorder().stopRecording();
        recorder().deleteRecorded();
        for (const char16_t* key : {u"New Canvas Size From Window", u"New Canvas Width", u"New Canvas Height"})
            omUserPreference::resetByName(key);
        TpStillDocument::setDataFolderForTesting(omString::IString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platformHooks = saved;
    }

    static omActionRecorder& recorder() { return omActionRecorder::instance(); }
    int32_t documentStack() const { return controller->document()->layerStackIndex(); }
    // A layer of flat blocks of colour over the whole canvas, current.
    void paintBlocks() {
        PaintManager& pm = PaintManager::Instance();
        const int32_t w = 120, h = 90;
        std::vector<uint8_t> pixels(size_t(w) * h * 4);
        static const uint8_t colours[4][4] = {{200, 40, 30, 255}, {30, 160, 60, 255}, {40, 60, 190, 255},
                                              {180, 170, 50, 255}};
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
    // leave open fails the test. find answers the dialog's widget or window handle as a non-null pointer.
    using Step = std::function<void()>;
    void script(std::vector<Step> steps, std::function<bool()> shown, std::function<void()> close) {
        auto shared = std::make_shared<std::vector<Step>>(std::move(steps));
        next(shared, 0, std::move(shown), std::move(close), ++generation());
    }

    std::unique_ptr<TpWinPindleWindowController> controller;

private:
    static int& generation() {
        static int value = 0;
        return value;
    }
    void next(std::shared_ptr<std::vector<Step>> steps, size_t index, std::function<bool()> shown,
              std::function<void()> close, int id) {
        QTimer::singleShot(10, [this, steps, index, shown, close, id] {
            if (id != generation() || !shown())
                return;
            if (index >= steps->size()) {
                ADD_FAILURE() << "the dialog stayed open after the last step";
                close();
                return;
            }
            (*steps)[index]();
            next(steps, index + 1, shown, close, id);
        });
    }

    PlatformHookTable saved;
    TpPindleViewControllerServices viewServices;
    tifftest::TempFolder data;
};

}  // namespace document_dialogs
