// The auto-save manager without a window: its idle timer follows the undo history and the "Enable Auto-Save"
// switch, a refused save is retried after the delay, moved layers make the next save full, the stored delay
// does not survive a start, and the unclean-shutdown flag file is made, found and removed without following
// a link.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>

#include "AutoSave/Recovery/AutoSaveRestoreManager.h"
#include "FileFormats/Tiff/tests/TiffTestSupport.h"
#include "Session/Documents/StillDocument.h"
#include "XML/UserPreferences.h"

using namespace tifftest;

namespace {

int32_t g_delayAtStart = 0;

// The manager is made once per process: the delay stored before it exists is what a start finds.
class ManagerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "qs_recovery_tests";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr)
            m_app = new QCoreApplication(argc, argv);
        omUserPreference::registerInt(u"Auto-Save Delay", 10000, 0) = 30000;
        g_delayAtStart = omUserPreference::registerInt(u"Auto-Save Delay", 10000, 0);
        TpAutoSaveRestoreManager::instance();
        g_delayAtStart = omUserPreference::registerInt(u"Auto-Save Delay", 10000, 0);
    }

private:
    QCoreApplication* m_app = nullptr;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ManagerEnvironment);

class Manager : public ::testing::Test {
protected:
    void SetUp() override {
        TpStillDocument::setDataFolderForTesting(wide(folder.path()));
        manager.hookUp();
        enabled = true;
    }
    void TearDown() override {
        enabled = true;
        manager.stopAllTimers();
        TpStillDocument::setDataFolderForTesting(omString::IString());
    }

    TpAutoSaveRestoreManager& manager = TpAutoSaveRestoreManager::instance();
    bool& enabled = omUserPreference::registerBool(u"Enable Auto-Save", true, 0);
    TempFolder folder;
};

TEST_F(Manager, TheStoredDelayIsReplacedAtStart) {
    EXPECT_EQ(g_delayAtStart, 10000);
}

TEST_F(Manager, TheIdleTimerFollowsTheUndoHistoryWhileAutoSaveIsOn) {
    struct Case {
        bool enabled;
        std::vector<bool> changes;
        bool running;
    };
    for (const Case& c : {Case{true, {true}, true}, Case{true, {true, true, true}, true}, Case{true, {true, false}, false},
                          Case{false, {true}, false}, Case{false, {true, true}, false}}) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << ", " << c.changes.size() << " changes");
        enabled = c.enabled;
        manager.stopAllTimers();
        for (bool changed : c.changes)
            manager.onUndoQueueChanged(changed);
        EXPECT_EQ(manager.isIdleTimerRunning(), c.running);
        if (c.running) {
            EXPECT_EQ(manager.idleTimerInterval(), 10000);
        }
    }
}

TEST_F(Manager, ARefusedSaveIsTriedAgainAfterTheDelay) {
    // No canvas view and no document: the save cannot start, so the timer runs again.
    manager.onUndoQueueChanged(true);
    manager.onIdleTimerFired();
    EXPECT_FALSE(manager.isSaving());
    EXPECT_TRUE(manager.isIdleTimerRunning());
    EXPECT_FALSE(manager.startSave(nullptr));
    // With auto-save off the firing does nothing at all.
    manager.stopAllTimers();
    enabled = false;
    manager.onIdleTimerFired();
    EXPECT_FALSE(manager.isIdleTimerRunning());
}

TEST_F(Manager, MovedLayersMakeTheNextSaveFull) {
    manager.onLayersMoved();
    EXPECT_TRUE(manager.forcingFullSave());
}

TEST_F(Manager, TheFlagFileIsMadeFoundAndRemovedWithoutFollowingALink) {
    const std::string flag = folder.file("UncleanShutdown");
    EXPECT_EQ(TpAutoSaveRestoreManager::uncleanShutdownFlagPath().toStdString(), flag);
    EXPECT_FALSE(manager.checkUncleanShutdown());
    manager.setUncleanShutdownFlag(true);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(flag)).isFile());
    EXPECT_TRUE(manager.checkUncleanShutdown());
    enabled = false;
    EXPECT_FALSE(manager.checkUncleanShutdown());  // auto-save off: no restore is offered
    enabled = true;
    manager.setUncleanShutdownFlag(false);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(flag)));

    // A link planted where the flag goes is neither followed nor taken for the flag.
    const std::string elsewhere = folder.file("elsewhere");
    ASSERT_EQ(::symlink(elsewhere.c_str(), flag.c_str()), 0);
    manager.setUncleanShutdownFlag(true);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(elsewhere)));
    EXPECT_FALSE(manager.checkUncleanShutdown());
}

TEST_F(Manager, ThePathsLieInTheDataFolderAndAreMadeOnDemand) {
    const QString autosave = TpAutoSaveRestoreManager::autoSaveFolderPath(false);
    EXPECT_EQ(autosave.toStdString(), folder.file("Autosave"));
    EXPECT_FALSE(QFileInfo::exists(autosave));  // asked without create: nothing made
    const QString frame = TpAutoSaveRestoreManager::autoSaveSubFolderPath(QStringLiteral("3"));
    EXPECT_EQ(frame.toStdString(), folder.file("Autosave/3"));
    EXPECT_TRUE(QFileInfo(frame).isDir());
    EXPECT_EQ(TpAutoSaveRestoreManager::tempSubFolderPath(QStringLiteral("0")).toStdString(),
              folder.file("Autosave_temp/0"));
    // A data folder that cannot be made gives empty paths, so nothing is written at the root.
    const std::string blocker = folder.file("file");
    writeBytes(blocker, "x");
    TpStillDocument::setDataFolderForTesting(wide(blocker + "/data"));
    EXPECT_TRUE(TpAutoSaveRestoreManager::sharedDataFolderPath().isEmpty());
    EXPECT_TRUE(TpAutoSaveRestoreManager::tempFolderPath().isEmpty());
    EXPECT_TRUE(TpAutoSaveRestoreManager::autoSaveSubFolderPath(QStringLiteral("0")).isEmpty());
    EXPECT_TRUE(TpAutoSaveRestoreManager::autoSaveFolderPath(false).isEmpty());
    EXPECT_TRUE(TpAutoSaveRestoreManager::uncleanShutdownFlagPath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/Autosave")));
}

}  // namespace
