// What the program installs of the brush editor.

#include <gtest/gtest.h>

#include "Brushes/Management/BrushManagerServices.h"
#include "Session/Application/Application.h"
#include "Tools/Brush/BrushResize.h"
#include "UI/Dialogs/BrushEditor/BrushEditorInstall.h"
#include "UI/Dialogs/BrushEditor/tests/BrushEditorFakes.h"

using namespace brusheditortest;

namespace {

// The fake services are created after the installation, yet the refusal message lands in them, so
// the installed step must look up the services when it runs and not when it is installed.
TEST(BrushEditorInstall, TheControllerAnswersThePadAndTheCaptureRefusalsAndTheComposerTheIcons) {
    installBrushEditor();
    EXPECT_EQ(TpBrushResizeEditor::current(), &TpQBrushEditorDialogController::instance());
    EXPECT_NE(TpTextureIconRenderer::current(), nullptr);
    FakeServices services;
    ASSERT_TRUE(TpApplication::steps().showCaptureModeMessage);
    TpApplication::steps().showCaptureModeMessage(0);
    EXPECT_EQ(services.messages,
              (std::vector<std::string>{"Please quit the capture mode before you switch to the other brush."}));
    // The installed hooks are process-wide, so they are emptied again for whichever test runs next
    // in the same process.
    TpBrushResizeEditor::install(nullptr);
    TpTextureIconRenderer::install(nullptr);
    TpApplication::steps().showCaptureModeMessage = nullptr;
}

}  // namespace
