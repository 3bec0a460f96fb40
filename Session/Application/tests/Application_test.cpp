/*
 * Checks the application object from outside, through the order of entries in the fixture's log
 * and through the state it leaves behind. Most tests make the object, start it, shut it down and
 * compare the log; since shutdown deletes the object, anything read from it is read before that.
 * The database tests watch SQLite's global temporary folder pointer instead, and the id test needs
 * no object at all.
 */
#include <QRegularExpression>
#include <sqlite3.h>

#include <set>
#include <string>

#include "ApplicationTestSupport.h"
#include "Commands/CommandManager/Services/ApplicationServices.h"
#include "FileFormats/Framework/FileSystemManager.h"
#include "XML/MessageDialogServices.h"
#include "XML/PreferenceOwners/BrushManager.h"

namespace {

TEST_F(ApplicationFixture, StartAndShutdownRunEveryStepInOrder) {
    TpApplication* app = TpApplication::instance();
    ASSERT_TRUE(app->startApplication());
    EXPECT_TRUE(app->isStarted());
    app->shutdownApplication();
    EXPECT_FALSE(TpApplication::exists());
    // Comparing the whole list also catches a step that is added, repeated or lost. No "open"
    // entry appears because no path was queued, and "write flag" follows "unclean?" because
    // nothing was restored. The controller goes before the paint manager is released, and the flag
    // is removed last.
    const std::vector<std::string> expected = {
        "hotkey texts", "brush commands", "marking menus", "window controller", "create windows",
        "tool manager", "auto-save", "unclean?", "write flag", "finish tools", "file new", "colour puck",
        "resize pad", "panels", "auto-hide off", "pixel preview", "touch on",
        // shutdown
        "touch off", "tool windows closed", "paint operation", "mail folder", "controller deleted",
        "marking menus deleted", "paint manager released", "remove flag"};
    EXPECT_EQ(log.entries, expected);
}

TEST_F(ApplicationFixture, EveryStartSetsTheDatabaseTemporaryFolderAndItsShutdownGivesItBack) {
    const std::string folder = omFileSystemManager::instance()->temporaryFolder().asUTF8();
    // The second run shows that a new object sets the folder again after the first shutdown
    // cleared it.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        TpApplication* app = TpApplication::instance();
        // Checked before startApplication: the folder is in place as soon as the object exists.
        ASSERT_NE(sqlite3_temp_directory, nullptr);
        EXPECT_EQ(std::string(sqlite3_temp_directory), folder);
        ASSERT_TRUE(app->startApplication());
        app->shutdownApplication();
        EXPECT_EQ(sqlite3_temp_directory, nullptr);
    }
}

TEST_F(ApplicationFixture, ShutdownClosesTheBrushLibraryBeforeTheDatabaseModuleIsReleased) {
    struct ClosingManager : TpBrushManager {
        bool initializeLibrary(const omOS::Filename&) override { return true; }
        void saveBrushCommands(const omOS::Filename&) override {}
        void loadLegacyBrushPresets(const omOS::Filename&) override {}
        void close() override {
            ++closes;
            // The temporary folder pointer serves as the sign that the database module is live,
            // since it is null after shutdown. A later close overwrites the value, so the last one
            // is what the test sees.
            moduleLiveAtClose = sqlite3_temp_directory != nullptr;
        }
        int closes = 0;
        bool moduleLiveAtClose = false;
    };
    // Static so that the captureless lambda below can name it, and so that it outlives the test
    // body.
    static ClosingManager manager;
    TpBrushManager::installMaker([]() -> TpBrushManager* { return &manager; });
    TpApplication* app = TpApplication::instance();
    ASSERT_TRUE(app->startApplication());
    app->shutdownApplication();
    // The maker is process-wide; left in place it would hand this manager to later tests.
    TpBrushManager::installMaker(nullptr);
    EXPECT_GE(manager.closes, 1);
    EXPECT_TRUE(manager.moduleLiveAtClose);
}

TEST_F(ApplicationFixture, FailedControllerStartsNothingAndShutdownOnlyDeletes) {
    controllerCreates = false;
    TpApplication* app = TpApplication::instance();
    EXPECT_FALSE(app->startApplication());
    EXPECT_FALSE(app->isStarted());
    // The failed start has already let go of the controller, before any shutdown is asked for.
    EXPECT_EQ(app->mainWindowController(), nullptr);
    app->shutdownApplication();
    // The list stops short of the tool manager, and no shutdown step other than the deletions
    // runs, not even "remove flag", as the flag was never written.
    const std::vector<std::string> expected = {"hotkey texts",  "brush commands",     "marking menus",
                                               "window controller", "create windows", "controller deleted",
                                               "marking menus deleted"};
    EXPECT_EQ(log.entries, expected);
}

// The command manager's refusals while a texture is captured reach the step the brush editor installs.
TEST_F(ApplicationFixture, TheCaptureModeMessageGoesToItsStep) {
    TpApplication* app = TpApplication::instance();
    // The step is still empty here, so this call does nothing; that is why the list below holds 4
    // once and not twice.
    TpApplicationServices::current().showCaptureModeMessage(4);
    std::vector<int32_t> kinds;
    TpApplication::steps().showCaptureModeMessage = [&](int32_t kind) { kinds.push_back(kind); };
    TpApplicationServices::current().showCaptureModeMessage(4);
    TpApplicationServices::current().showCaptureModeMessage(0);
    EXPECT_EQ(kinds, (std::vector<int32_t>{4, 0}));
    app->shutdownApplication();
}

TEST_F(ApplicationFixture, MultiTouchStaysOffWhenDisabled) {
    qputenv("QSP_DISABLE_MULTI_TOUCH", "");
    TpApplication* app = TpApplication::instance();
    ASSERT_TRUE(app->startApplication());
    app->shutdownApplication();
    qunsetenv("QSP_DISABLE_MULTI_TOUCH");
    // Both must be absent: touch that was never started is not stopped either.
    EXPECT_EQ(log.indexOf("touch on"), -1);
    EXPECT_EQ(log.indexOf("touch off"), -1);
}

TEST_F(ApplicationFixture, PathsBeforeStartWaitAndOnlyTheLastOpensAfterTheFirstDocument) {
    TpApplication* app = TpApplication::instance();
    // Queuing a path counts as success, though nothing is opened yet; the log stays empty until
    // the start.
    EXPECT_TRUE(app->openOrQueuePath(u"/a.tif"));
    EXPECT_TRUE(app->openOrQueuePath(u"/b.tif"));
    EXPECT_EQ(log.entries.size(), 0u);
    ASSERT_TRUE(app->startApplication());
    EXPECT_EQ(log.indexOf("open /a.tif"), -1);
    // Asserted because a missing entry gives -1, which would pass the comparison with "colour
    // puck" below.
    ASSERT_GE(log.indexOf("open /b.tif"), 0);
    EXPECT_LT(log.indexOf("file new"), log.indexOf("open /b.tif"));
    EXPECT_LT(log.indexOf("open /b.tif"), log.indexOf("colour puck"));
    EXPECT_TRUE(app->pendingPath().isEmpty());
    // Once started, a path opens at once.
    EXPECT_TRUE(app->openOrQueuePath(u"/c.tif"));
    EXPECT_EQ(log.entries.back(), "open /c.tif");
}

TEST_F(ApplicationFixture, RestoreAfterUncleanShutdownKeepsThePendingPathAndTheFlag) {
    struct Case {
        bool unclean;
        bool yes;
        bool restores;
        // The expected outcome; the three fields before it are the inputs. It is true only when
        // all three are.
        bool restored;
    };
    const Case cases[] = {
        {false, true, true, false},  // clean run: no question
        {true, false, true, false},  // the user says no
        {true, true, false, false},  // nothing could be restored
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unclean) + std::to_string(c.yes) + std::to_string(c.restores));
        // All four runs share one log, and indexOf would find entries of an earlier run.
        log.entries.clear();
        unclean = c.unclean;
        answerYes = c.yes;
        controllerRestores = c.restores;
        TpApplication* app = TpApplication::instance();
        app->openOrQueuePath(u"/pending.tif");
        ASSERT_TRUE(app->startApplication());
        EXPECT_EQ(log.indexOf("ask restore") >= 0, c.unclean);
        EXPECT_EQ(log.indexOf("restore /saved 2") >= 0, c.unclean && c.yes);
        // These four follow from the outcome alone. In the third case the question is asked and
        // "restore /saved 2" is logged, but the controller answers false, so the start goes on as
        // usual: flag written, new file made, pending path opened and emptied. In the fourth, none
        // of that happens and the path stays queued.
        EXPECT_EQ(log.indexOf("write flag") >= 0, !c.restored);
        EXPECT_EQ(log.indexOf("file new") >= 0, !c.restored);
        EXPECT_EQ(log.indexOf("open /pending.tif") >= 0, !c.restored);
        EXPECT_EQ(app->pendingPath().isEmpty(), !c.restored);
        app->shutdownApplication();
    }
}

TEST_F(ApplicationFixture, NoRestoreQuestionWhenAutoRestoreIsOff) {
    // The run counts as unclean, so only the variable can keep the question away.
    unclean = true;
    qputenv("QSP_AUTORESTORE_OFF", "1");
    TpApplication* app = TpApplication::instance();
    ASSERT_TRUE(app->startApplication());
    qunsetenv("QSP_AUTORESTORE_OFF");
    EXPECT_EQ(log.indexOf("ask restore"), -1);
    EXPECT_GE(log.indexOf("file new"), 0);
}

TEST(ApplicationIds, UniqueIdsAreThirtyTwoUpperCaseHexDigitsAndDiffer) {
    // The fixed length also proves zero padding: a word of 0x1A has to appear as 0000001A, or the
    // text would be shorter than 32 digits.
    const QRegularExpression form(QStringLiteral("^[0-9A-F]{32}$"));
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        omString::IString id;
        TpApplication::makeUniqueId(id);
        const std::string text = id.asUTF8();
        EXPECT_TRUE(form.match(QString::fromStdString(text)).hasMatch()) << text;
        seen.insert(text);
    }
    // The set drops duplicates, so 200 entries mean that no two ids were equal; a chance collision
    // of random UUIDs is too unlikely to matter.
    EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
