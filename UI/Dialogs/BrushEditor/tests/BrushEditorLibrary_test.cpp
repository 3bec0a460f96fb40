// The brush editor over the real brush manager, factory library and brush tool, without a window: a size
// set on the current brush reaches the brush tool's stroke at once and the user library once, 200 ms
// later; a fresh start reads it back; Reset brings back the factory brush.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <unistd.h>

#include <filesystem>

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Native/tests/EventLoop.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Brush/Brush.h"
#include "UI/Dialogs/BrushEditor/BrushEditorController.h"
#include "UI/Dialogs/BrushEditor/BrushEditorServices.h"
#include "UI/Dialogs/BrushEditor/PreviewGenerator.h"
#include "Image/Memory/KVMemoryImg.h"
#include "BrushRendering/WorkerPool.h"
#include "UI/Dialogs/BrushEditor/tests/BrushEditorFakes.h"
#include "UI/Dialogs/BrushEditor/tests/FactoryLibraryFolder.h"

using namespace brusheditortest;
using omString::IString;
using testing_support::runUntil;

namespace {

constexpr int32_t kRoundBrush = kRoundBrushCommand;

// Supplies predictable ids in place of random ones. The counter grows with each call and is not
// reset between tests, so the ids stay distinct within a run; the first ends in 00000001.
IString& testIds(IString& out) {
    static int next = 0;
    out.sprintf(u"7E571000%08X%08X%08X", 0, 0, ++next);
    return out;
}

// The program's services, with the broadcasts counted and no message box.
struct Listening : TpBrushEditorServices {
    // Whatever is not overridden here falls through to the real services, so edits reach the
    // actual library and brush tool.
    Listening() { install(this); }
    // A command set here stands for the brush tool's (the previews' brush).
    int32_t currentBrushCommand() override { return previewCommand != 0 ? previewCommand : TpBrushEditorServices::currentBrushCommand(); }
    int32_t previewCommand = 0;
    ~Listening() override { install(nullptr); }
    void brushChanged(const void*, int32_t what) override { broadcasts.push_back(what); }
    void updateCommandItem(const TpBrushCommandInfo&) override {}
    // Messages are kept so that a test can demand there were none, and the default answer keeps
    // the run from blocking.
    int32_t messageBox(const IString& text, const IString&, int32_t, int32_t, int32_t defaultButton) override {
        // The qualified name is needed because the parameter called text hides the helper function
        // of that name.
        messages.push_back(brusheditortest::text(text));
        return defaultButton;
    }
    std::vector<int32_t> broadcasts;
    std::vector<std::string> messages;
};

class BrushEditorLibrary : public ::testing::Test {
protected:
    // The id source goes in once for the suite, before any test's SetUp opens a library.
    static void SetUpTestSuite() { BrushPresetDatabase::initializeModule(&testIds, nullptr); }
    static void TearDownTestSuite() {
        BrushPresetDatabase::releaseModule();
        npc::WorkerPool::instance().stop();
    }

    // A fatal assertion inside the helper only returns from the helper, so its outcome is checked
    // here before a library is opened on a folder that may be incomplete.
    void SetUp() override {
        prepareFactoryLibraryFolder(kPreferences, folder);
        if (!HasFatalFailure()) {
            start();
        }
    }
    // The library is closed before its folder is deleted, so the files are not removed from under
    // an open database.
    void TearDown() override {
        stop();
        TpBrushLibraryManager::setProgramFolder(IString());
        std::filesystem::remove_all(folder);
    }
    void start() { openFactoryLibrary(kPreferences); }
    // Together with start this imitates a program restart: library, command map and brush tool
    // state are all dropped, so what a test reads next must come from disk.
    void stop() {
        TpBrushLibraryManager::instance().close();
        TpBrushCommandMap::instance().clear();
        TpBrush::resetProcessState();
    }
    // Reads the radius from the paint parameters and not from the preset, which shows whether a
    // change really reached the tool.
    float toolRadius() { return PaintManager::Instance().GetPaintParams().maximumRadius; }
    om::RefPtr<BrushPreset> libraryBrush() { return TpBrushLibraryManager::instance().brushForCommand(kRoundBrush); }

    // A folder of the process's own: runs at once never share a library.
    const std::string kPreferences = "qs-brusheditor-library-" + std::to_string(getpid());
    // Filled in by SetUp through the helper and deleted with its contents by TearDown.
    std::string folder;
    // As a member it is installed before SetUp opens the library and removed only after TearDown
    // has closed it.
    Listening services;
};

TEST_F(BrushEditorLibrary, ASizeReachesTheToolAtOnceAndTheUserLibraryOnceAndResetBringsTheFactoryBack) {
    const float factory = libraryBrush()->getRadius().maximum;
    // Derived from the factory value so that it is sure to differ from it, whatever size the
    // factory brush has.
    const float wanted = factory + 7.5f;
    {
        TpQBrushEditorDialogController controller;
        controller.ensureRows();
        ASSERT_EQ(controller.editedCommand(), kRoundBrush);
        float size = wanted;
        ASSERT_TRUE(controller.setParameterValue(10, size, false));
        EXPECT_FLOAT_EQ(toolRadius(), wanted) << "the brush tool paints with the change at once";
        EXPECT_EQ(services.broadcasts, (std::vector<int32_t>{kBrushChangeParameters}));
        // Must be checked before the event loop runs, since the delayed write can only happen
        // there. If the brush were already present, the wait below would prove nothing.
        ASSERT_FALSE(TpBrushLibraryManager::instance().library()->userLibrary()->findBrush(u"Round Brush"))
            << "not yet written";
        // Runs the event loop until the brush appears in the user library. The limit is only a
        // ceiling, far above the 200 ms delay, so a slow machine does not fail the test.
        ASSERT_TRUE(runUntil([] {
            return bool(TpBrushLibraryManager::instance().library()->userLibrary()->findBrush(u"Round Brush"));
        }, 5000));
        EXPECT_FLOAT_EQ(controller.editedBrush()->getRadius().maximum, wanted);
        EXPECT_EQ(controller.editedBrush(), libraryBrush().get()) << "the user copy is now the edited brush";
        EXPECT_FLOAT_EQ(toolRadius(), wanted);
    }
    // The first controller has gone out of scope by now, so nothing of the edit survives in memory
    // through it.
    stop();
    start();
    EXPECT_FLOAT_EQ(libraryBrush()->getRadius().maximum, wanted) << "read back from the user library";
    EXPECT_FLOAT_EQ(toolRadius(), wanted);

    TpQBrushEditorDialogController controller;
    controller.ensureRows();
    controller.resetBrush();
    EXPECT_FLOAT_EQ(libraryBrush()->getRadius().maximum, factory);
    EXPECT_FLOAT_EQ(toolRadius(), factory) << "the tool follows the reset";
    // Only the last broadcast is compared, because the list still holds those from the first half
    // of the test.
    EXPECT_EQ(services.broadcasts.back(), kBrushChangeAll);
    // Shutdown comes before the message check so that a message raised while shutting down would
    // be caught too.
    controller.onApplicationShutdown();
    EXPECT_TRUE(services.messages.empty());
}

// Every factory brush has a stroke preview and a dab preview; a contact sheet of them goes to
// build/test-artifacts/ for people to look at.
TEST_F(BrushEditorLibrary, EveryFactoryBrushHasAStrokeAndADabPreview) {
    TpBrushLibraryManager& manager = TpBrushLibraryManager::instance();
    std::vector<std::pair<int32_t, std::string>> brushes;
    for (std::size_t set = 0; set < manager.brushSetCount(); ++set) {
        for (std::size_t b = 0; b < manager.brushCountInSet(set); ++b) {
            const uint32_t command = manager.commandOfBrushAt(set, b);
            brushes.push_back({int32_t(command), manager.brushNameForCommand(command).asUTF8()});
        }
    }
    // Guards against a library that failed to load: with no brushes the loop below would check
    // nothing and still pass.
    ASSERT_GT(brushes.size(), 50u);
    // Both images are four-channel, 8-bit and interleaved, matching the pixel layout of the QImage
    // they are copied into. They are reused for all brushes.
    om::RefPtr<ilKVMemoryImg> stroke(new ilKVMemoryImg(304, 124, 1, 4, ilUChar, ilInterleaved));
    om::RefPtr<ilKVMemoryImg> dab(new ilKVMemoryImg(80, 80, 1, 4, ilUChar, ilInterleaved));
    om::RefPtr<TpPreviewGenerator> strokes(new TpPreviewGenerator(stroke.get()));
    om::RefPtr<TpPreviewGenerator> dabs(new TpPreviewGenerator(dab.get()));
    const int columns = 4;
    // The row count is rounded up so a partly filled last row still fits: 51 brushes in 4 columns
    // give (51 + 3) / 4 = 13 rows, or 1820 pixels.
    QImage sheet(columns * 400, int((brushes.size() + columns - 1) / columns) * 140, QImage::Format_RGB32);
    sheet.fill(Qt::lightGray);
    QPainter painter(&sheet);
    const auto picture = [](ilImage* image) {
        QImage out(image->getWidth(), image->getHeight(), QImage::Format_RGBA8888_Premultiplied);
        for (int32_t y = 0; y < image->getHeight(); ++y) {
            image->getTile(0, y, 0, image->getWidth(), 1, 1, out.scanLine(image->getHeight() - 1 - y), 0, y, 0,
                           image->getWidth(), 1, 1, nullptr);
        }
        return out;
    };
    for (std::size_t i = 0; i < brushes.size(); ++i) {
        const auto& [command, name] = brushes[i];
        SCOPED_TRACE(name);
        // The stroke preview takes no command and follows the current brush, so the override has
        // to be set before it renders; the dab preview is given its command directly.
        services.previewCommand = command;
        strokes->renderBrushPreview();
        dabs->renderDabPreview(command);
        const QImage s = picture(stroke.get()), d = picture(dab.get());
        // Something was painted over the background: the stroke's middle differs from its corner.
        bool painted = false;
        // Walks down the middle column and stops at the first pixel that differs from the one near
        // the corner.
        for (int y = 0; y < s.height() && !painted; ++y) {
            painted = s.pixel(s.width() / 2, y) != s.pixel(1, 1);
        }
        EXPECT_TRUE(painted);
        // Cells are 400 by 140: brush 5 lands in column 1, row 1, at (400, 140). The 80-pixel dab
        // at offset 310 clears the 304-pixel stroke and ends at 390, inside the cell; the name
        // goes below both.
        const int x = int(i % columns) * 400, y = int(i / columns) * 140;
        painter.drawImage(x, y, s);
        painter.drawImage(x + 310, y + 20, d);
        painter.drawText(x, y + 136, QString::fromStdString(name));
    }
    services.previewCommand = 0;
    // Painting on the sheet is finished before it is written to a file.
    painter.end();
    // Saving an image does not create folders, so the path is made first; mkpath also accepts one
    // that already exists.
    QDir().mkpath(QS_TEST_ARTIFACTS);
    EXPECT_TRUE(sheet.save(QString(QS_TEST_ARTIFACTS) + "/brush-previews.png"));
}

}  // namespace
