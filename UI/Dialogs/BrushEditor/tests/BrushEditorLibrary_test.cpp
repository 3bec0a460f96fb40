// The brush editor over the real brush manager, factory library and brush tool, without a window: a size
// set on the current brush reaches the brush tool's stroke at once and the user library once, 200 ms
// later; a fresh start reads it back; Reset brings back the factory brush.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Management/BrushCmdsIO.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Native/tests/EventLoop.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Brush/Brush.h"
#include "UI/Dialogs/BrushEditor/BrushEditorController.h"
#include "UI/Dialogs/BrushEditor/BrushEditorServices.h"
#include "UI/Dialogs/BrushEditor/tests/BrushEditorFakes.h"

using namespace brusheditortest;
using omString::IString;
using testing_support::runUntil;

namespace {

constexpr int32_t kRoundBrush = 20100;

IString wide(const std::string& s) { return IString(s.c_str(), omString::kUTF8Encoding); }

IString& testIds(IString& out) {
    static int next = 0;
    out.sprintf(u"7E571000%08X%08X%08X", 0, 0, ++next);
    return out;
}

// The program's services, with the broadcasts counted and no message box.
struct Listening : TpBrushEditorServices {
    Listening() { install(this); }
    ~Listening() override { install(nullptr); }
    void brushChanged(const void*, int32_t what) override { broadcasts.push_back(what); }
    void updateCommandItem(const TpBrushCommandInfo&) override {}
    int32_t messageBox(const IString& text, const IString&, int32_t, int32_t, int32_t defaultButton) override {
        messages.push_back(brusheditortest::text(text));
        return defaultButton;
    }
    std::vector<int32_t> broadcasts;
    std::vector<std::string> messages;
};

class BrushEditorLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BrushPresetDatabase::initializeModule(&testIds, nullptr); }
    static void TearDownTestSuite() { BrushPresetDatabase::releaseModule(); }

    void SetUp() override {
        TpBrushCmdsIO placement;
        ASSERT_TRUE(placement.setFolder(omOS::Filename(wide(kPreferences))));
        folder = placement.file().directory().asUTF8();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/brushCmds.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<commands version=\"1.0\">\n"
            << "  <command cmdId=\"" << kRoundBrush << "\" brushId=\"Round Brush\"/>\n</commands>\n";
        TpBrushLibraryManager::setProgramFolder(
            wide(std::filesystem::path(QS_FACTORY_LIBRARY).parent_path().parent_path().string()));
        start();
    }
    void TearDown() override {
        stop();
        TpBrushLibraryManager::setProgramFolder(IString());
        std::filesystem::remove_all(folder);
    }
    void start() {
        TpBrushCommandMap::instance().clear();
        ASSERT_TRUE(TpBrushLibraryManager::instance().initializeLibrary(omOS::Filename(wide(kPreferences))))
            << TpBrushLibraryManager::lastError().asUTF8();
        TpBrush::selectBrushCommand(kRoundBrush);
        ASSERT_EQ(TpBrush::currentCommand(), kRoundBrush);
    }
    void stop() {
        TpBrushLibraryManager::instance().close();
        TpBrushCommandMap::instance().clear();
        TpBrush::resetProcessState();
    }
    float toolRadius() { return PaintManager::Instance().GetPaintParams().maximumRadius; }
    om::RefPtr<BrushPreset> libraryBrush() { return TpBrushLibraryManager::instance().brushForCommand(kRoundBrush); }

    static constexpr const char* kPreferences = "qs-brusheditor-library";
    std::string folder;
    Listening services;
};

TEST_F(BrushEditorLibrary, ASizeReachesTheToolAtOnceAndTheUserLibraryOnceAndResetBringsTheFactoryBack) {
    const float factory = libraryBrush()->getRadius().maximum;
    const float wanted = factory + 7.5f;
    {
        TpQBrushEditorDialogController controller;
        controller.ensureRows();
        ASSERT_EQ(controller.editedCommand(), kRoundBrush);
        float size = wanted;
        ASSERT_TRUE(controller.setParameterValue(10, size, false));
        EXPECT_FLOAT_EQ(toolRadius(), wanted) << "the brush tool paints with the change at once";
        EXPECT_EQ(services.broadcasts, (std::vector<int32_t>{kBrushChangeParameters}));
        ASSERT_FALSE(TpBrushLibraryManager::instance().library()->userLibrary()->findBrush(u"Round Brush"))
            << "not yet written";
        ASSERT_TRUE(runUntil([] {
            return bool(TpBrushLibraryManager::instance().library()->userLibrary()->findBrush(u"Round Brush"));
        }, 5000));
        EXPECT_FLOAT_EQ(controller.editedBrush()->getRadius().maximum, wanted);
        EXPECT_EQ(controller.editedBrush(), libraryBrush().get()) << "the user copy is now the edited brush";
        EXPECT_FLOAT_EQ(toolRadius(), wanted);
    }
    stop();
    start();
    EXPECT_FLOAT_EQ(libraryBrush()->getRadius().maximum, wanted) << "read back from the user library";
    EXPECT_FLOAT_EQ(toolRadius(), wanted);

    TpQBrushEditorDialogController controller;
    controller.ensureRows();
    controller.resetBrush();
    EXPECT_FLOAT_EQ(libraryBrush()->getRadius().maximum, factory);
    EXPECT_FLOAT_EQ(toolRadius(), factory) << "the tool follows the reset";
    EXPECT_EQ(services.broadcasts.back(), kBrushChangeAll);
    controller.onApplicationShutdown();
    EXPECT_TRUE(services.messages.empty());
}

}  // namespace
