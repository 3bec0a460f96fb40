// The preferences dialog: its pages in order, the page contract on OK, on Cancel and at the tab bar (a real
// mouse press on a tab), the reset button, the controller's files after OK, the four factory resets through
// the reset protocol, and the backups.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "Base/QtText.h"
#include "Base/RTBFunction.h"
#include "Canvas/MarkingMenus/MM.h"
#include "Canvas/MarkingMenus/MarkingMenusInstall.h"
#include "FileFormats/Framework/WinZIPFile.h"
#include "PreferencesFixture.h"
#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
#include "UI/Dialogs/Hotkeys/HotkeyHandler.h"
#include "UI/Dialogs/Preferences/DefaultTab.h"
#include "UI/Dialogs/Preferences/PreferencesController.h"
#include "UI/Dialogs/Preferences/PreferencesDialog.h"
#include "UI/Dialogs/Preferences/PreferencesLagoon.h"
#include "UI/Dialogs/Preferences/PreferencesTab.h"
#include "XML/Preferences.h"
#include "XML/PreferencesBackup.h"
#include "ZipFixtures.h"

namespace {

namespace fs = std::filesystem;
using preferences_fixture::DialogAnswers;
using preferences_fixture::PlatformBoxes;
using preferences_fixture::StubPage;
using Log = std::vector<std::string>;

// The listener is a plain function and cannot capture a log, so it finds one through this pointer.
// While it is null, the listener does nothing.
std::vector<std::string>* g_listenerLog = nullptr;
void preferencesChanged() {
    if (g_listenerLog != nullptr) {
        g_listenerLog->push_back("listeners");
    }
}

// The folder in which the tests look for the files the controller writes.
std::string dataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() +
           "/Quillstead/Quillstead/9.0";
}

// Notes every pass of a factory reset with its flags, and whether the overlay label showed meanwhile.
class RecordingResetHandler : public omPreferenceResetEventHandler {
public:
    // Registers itself for the reset passes and leaves again in the destructor. It keeps a plain
    // pointer to the dialog, so it must be gone before the dialog is.
    explicit RecordingResetHandler(TpQPreferencesDialog* dialog) : m_dialog(dialog) { addHandler(this); }
    ~RecordingResetHandler() override { removeHandler(this); }
    void preResetPreferences(int flags) override { note("first", flags); }
    void resetPreferences(int flags) override { note("second", flags); }
    void postResetPreferences(int flags) override { note("third", flags); }

    Log passes;
    // Starts true and is combined with every pass, so a single pass without the overlay leaves it
    // false for good.
    bool overlayShown = true;
    // Overwritten by each pass, so it tells the state during the latest one.
    bool onTop = false;

private:
    void note(const char* pass, int flags) {
        passes.push_back(std::string(pass) + " " + std::to_string(flags));
        overlayShown = overlayShown && m_dialog->overlayLabel()->isVisible();
        // Reads the flags of the native window, which is null until the window has been created;
        // hence the check in front.
        onTop = m_dialog->windowHandle() != nullptr &&
                m_dialog->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    }
    TpQPreferencesDialog* m_dialog;
};

class PreferencesDialogTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The application must exist and its marking menus must be
    // created before the set can be rebuilt.
    static void SetUpTestSuite() {
        installHotkeyHandler();
        installMarkingMenus();
        installZIPFiles();
        installMessageDialog();
        TpApplication::instance();
        TpApplication::steps().createMarkingMenus();
        markingMenuSet()->rebuildMenus(false);
    }

    void SetUp() override {
        fs::create_directories(dataFolder());
        for (const char* name : {"userPreferences.xml", "customizedHotkeys.xml", "LagoonMMDefinition.xml"}) {
            // remove_all also clears a folder of that name, which the test of the failing write
            // leaves behind.
            fs::remove_all(dataFolder() + "/" + name);
        }
        controller = std::make_unique<TpPreferencesController>(nullptr, std::make_unique<TpLagoonEditorController>(1.0f));
    }
    // Released here and not with the members: the controller is declared before the log, so it
    // would otherwise be destroyed after it.
    void TearDown() override { controller.reset(); }

    // A dialog of stub pages with the given names, ids 0, 1, 2 ...
    TpQPreferencesDialog* stubDialog(std::initializer_list<const char*> names) {
        // The copied initializer_list still refers to the caller's array, so the page factory has
        // to run before the calling statement ends. It does so within makeDialog(), which is why
        // tests can use stubs right away.
        return controller->makeDialog([this, names](TpQPreferencesDialog& dialog) {
            std::vector<TpPreferencesPage> pages;
            int id = 0;
            for (const char* name : names) {
                // The dialog is the page's parent. The stubs list only borrows the pointer, and
                // its index equals the page's id and tab position.
                auto* page = new StubPage(id++, name, log, &dialog);
                stubs.push_back(page);
                pages.push_back({u"Stub", page});
            }
            return pages;
        });
    }

    static bool exists(const char* name) { return fs::exists(dataFolder() + "/" + name); }

    std::unique_ptr<TpPreferencesController> controller;
    std::vector<StubPage*> stubs;
    Log log;
};

TEST_F(PreferencesDialogTest, ThePagesComeInTheirOrderWithTheirTitlesAsTooltips) {
    TpQPreferencesDialog* dialog = controller->makeDialog();
    QTabWidget* tabs = static_cast<QTabWidget*>(dialog->tabWidget());
    const QStringList titles = {"General", "Brush", "Canvas", "Hotkeys", "Lagoon", "Factory Defaults"};
    // Stops the test on a different count, as the loop reads the titles by tab position.
    ASSERT_EQ(tabs->count(), titles.size());
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_EQ(tabs->tabText(i).toStdString(), titles[i].toStdString());
        EXPECT_EQ(tabs->tabToolTip(i).toStdString(), titles[i].toStdString());
        // The id of a page equals its tab position, and findTab() searches by that id. An id past
        // the last page gives null.
        EXPECT_EQ(qobject_cast<TpQPreferencesTab*>(tabs->widget(i))->tabId(), i);
        EXPECT_EQ(dialog->findTab(i), tabs->widget(i));
    }
    EXPECT_EQ(dialog->findTab(6), nullptr);
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_NativeWindow));
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    // Enter never reaches a button by focus, and no program page has a reset button.
    for (QPushButton* button : {dialog->okButton(), dialog->cancelButton(), dialog->resetButton()}) {
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    // The dialog has not been shown, so isVisible() would be false for every button. isHidden()
    // tells whether this one was hidden on purpose.
    EXPECT_TRUE(dialog->resetButton()->isHidden());
}

TEST_F(PreferencesDialogTest, OkAsksTheCurrentPageThenTheOthersAndWritesInTabOrderBeforeTheListeners) {
    CallbackList& listeners = TpApplication::instance()->preferences().callbacks();
    // The connection is kept because the listener must be removed at the end; the application's
    // list outlives the test.
    CallbackConnection* connection = listeners.connectGlobal(new omRTB::FunctionVoidGlobal(&preferencesChanged));
    g_listenerLog = &log;
    TpQPreferencesDialog* dialog = stubDialog({"a", "b", "c"});
    // Drops the calls the pages got while the dialog was being built.
    log.clear();
    // Changing the tab by program does not ask page "a" whether it may be left; the expected log
    // starts with "b".
    static_cast<QTabWidget*>(dialog->tabWidget())->setCurrentIndex(1);
    dialog->accept();
    // The current page is asked through canLeaveTab and not a second time through validateValues.
    // Only when every page has agreed are they written, from left to right, with the current page
    // in its place.
    EXPECT_EQ(log, (Log{"b.canLeaveTab", "a.validateValues", "c.validateValues", "a.applyValues", "b.applyValues",
                        "c.applyValues", "listeners"}));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    // A page that refuses to be written stops OK: the pages before it keep their values, no listener hears.
    struct Case {
        const char* refusing;
        const char* call;
        Log expected;
    };
    // A refusal before writing leaves all pages unwritten. A refusal while writing comes later:
    // "a" has then been written already, and "c" is not reached.
    const Case cases[] = {
        {"b", "leave", {"b.canLeaveTab"}},
        {"c", "valid", {"b.canLeaveTab", "a.validateValues", "c.validateValues"}},
        {"b", "apply", {"b.canLeaveTab", "a.validateValues", "c.validateValues", "a.applyValues", "b.applyValues"}},
    };
    for (const Case& c : cases) {
        for (StubPage* stub : stubs) {
            // All answers go back to yes, so that exactly one page refuses in each case.
            stub->leave = stub->valid = stub->apply = true;
        }
        // The letter gives the index: "a" is 0 and "c" is 2.
        StubPage* refusing = stubs[size_t(c.refusing[0] - 'a')];
        (std::string(c.call) == "leave" ? refusing->leave : std::string(c.call) == "valid" ? refusing->valid
                                                                                            : refusing->apply) = false;
        // The successful OK above left Accepted as the result. It is set to 0 so that an unchanged
        // 0 proves the dialog was not closed as accepted.
        dialog->setResult(0);
        log.clear();
        dialog->accept();
        EXPECT_EQ(log, c.expected) << c.refusing << " " << c.call;
        EXPECT_EQ(dialog->result(), 0) << c.refusing << " " << c.call;
    }
    // The pointer refers to the fixture's log, which ends with this test, so it must not stay set.
    g_listenerLog = nullptr;
    listeners.disconnect(connection);
}

TEST_F(PreferencesDialogTest, APageThatMayNotBeLeftKeepsTheTabBarAndCancelNeedsItsConsent) {
    TpQPreferencesDialog* dialog = stubDialog({"a", "b"});
    dialog->show();
    // The tab bar needs its final geometry before tabRect() can give a point to click on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTabBar* bar = static_cast<QTabWidget*>(dialog->tabWidget())->tabBar();
    stubs[0]->leave = false;
    // Clicks the tab of "b" while "a" refuses to be left: the bar has to stay on 0. The same click
    // works once "a" agrees.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(bar->currentIndex(), 0);
    stubs[0]->leave = true;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(bar->currentIndex(), 1);

    // "b" is the current page now, so its answer decides whether Cancel may close the dialog.
    stubs[1]->cancel = false;
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    stubs[1]->cancel = true;
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(PreferencesDialogTest, TheResetButtonShowsOnlyForPagesThatHaveOne) {
    TpQPreferencesDialog* dialog = stubDialog({"a", "b"});
    // Set after the dialog was built, so the button must take the text when the tab is selected.
    stubs[1]->resetText = "Reset All";
    auto* tabs = static_cast<QTabWidget*>(dialog->tabWidget());
    EXPECT_TRUE(dialog->resetButton()->isHidden());
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(dialog->resetButton()->isHidden());
    EXPECT_EQ(dialog->resetButton()->text().toStdString(), "Reset All");
    log.clear();
    dialog->resetButton()->click();
    // The button resets only the page on show and passes false; the factory reset of everything
    // passes true.
    EXPECT_EQ(log, Log{"b.resetToDefaults(false)"});
    tabs->setCurrentIndex(0);
    EXPECT_TRUE(dialog->resetButton()->isHidden());
}

TEST_F(PreferencesDialogTest, OkAlwaysWritesTheUserPreferencesAndTheOtherFilesOnlyWhenTheirPagesChanged) {
    // Nothing has been marked as changed, so only the user preferences are written.
    controller->apply();
    EXPECT_TRUE(exists("userPreferences.xml"));
    EXPECT_FALSE(exists("customizedHotkeys.xml"));
    EXPECT_FALSE(exists("LagoonMMDefinition.xml"));

    controller->setHotkeysDirty();
    controller->setLagoonDirty();
    controller->apply();
    EXPECT_TRUE(exists("customizedHotkeys.xml"));
    EXPECT_TRUE(exists("LagoonMMDefinition.xml"));
    // Writing clears both marks, so the next OK does not write these files again without a new
    // change.
    EXPECT_FALSE(controller->hotkeysDirty());
    EXPECT_FALSE(controller->lagoonDirty());
    // The saved definitions read back as the menus' commands.
    TpMM* set = markingMenuSet();
    // The commands are noted before the rebuild, because rebuildMenus(true) replaces the menus
    // with what was saved.
    std::map<int32_t, int32_t> before;
    set->menu(2)->commandsByPosition(before);
    set->rebuildMenus(true);
    std::map<int32_t, int32_t> after;
    set->menu(2)->commandsByPosition(after);
    EXPECT_EQ(after, before);
}

TEST_F(PreferencesDialogTest, AFileThatCannotBeWrittenIsNamedInOneWarning) {
    // A folder where the file should be cannot be replaced, whoever runs the test.
    fs::create_directories(dataFolder() + "/userPreferences.xml");
    PlatformBoxes boxes;
    controller->apply();
    ASSERT_EQ(preferences_fixture::platformBoxes().size(), 1u);
    const std::string& text = preferences_fixture::platformBoxes().front();
    // The warning names the file that failed. The hotkeys file was not marked as changed, so no
    // write was tried and it must not be mentioned.
    EXPECT_NE(text.find("userPreferences.xml"), std::string::npos) << text;
    EXPECT_EQ(text.find("customizedHotkeys.xml"), std::string::npos) << text;
    // The failed write leaves what stood in its place untouched.
    EXPECT_TRUE(fs::is_directory(dataFolder() + "/userPreferences.xml"));
}

TEST_F(PreferencesDialogTest, FactoryResetsAskFirstAndPassTheirFlagsThroughEveryHandler) {
    TpQPreferencesDialog* dialog = controller->makeDialog([this](TpQPreferencesDialog& d) {
        std::vector<TpPreferencesPage> pages;
        // Five stubs take the ids 0 to 4, which gives the factory defaults page its usual position
        // 5.
        for (int id = 0; id < 5; ++id) {
            auto* page = new StubPage(id, "p" + std::to_string(id), log, &d);
            stubs.push_back(page);
            pages.push_back({u"Stub", page});
        }
        auto* defaults = new TpQPreferencesDefaultTab(&d);
        // The pages come from this factory, so the test connects the reset signals to the dialog
        // itself.
        QObject::connect(defaults, &TpQPreferencesDefaultTab::resetBrushPaletteAndLib, &d,
                         &TpQPreferencesDialog::onResetBrushPaletteAndLib);
        QObject::connect(defaults, &TpQPreferencesDefaultTab::resetColorPalette, &d,
                         &TpQPreferencesDialog::onResetColorPalette);
        QObject::connect(defaults, &TpQPreferencesDefaultTab::resetImages, &d, &TpQPreferencesDialog::onResetColorImages);
        QObject::connect(defaults, &TpQPreferencesDefaultTab::resetPreferenceSettings, &d,
                         &TpQPreferencesDialog::onResetPreferenceSettings);
        pages.push_back({u"Factory Defaults", defaults});
        return pages;
    });
    auto* defaults = qobject_cast<TpQPreferencesDefaultTab*>(dialog->findTab(5));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // Made after the dialog, and so removed before TearDown() releases the controller.
    RecordingResetHandler handler(dialog);

    struct Case {
        int row;
        const char* question;
        Log passes;
        Log pages;  // what the pages heard
    };
    // The flags add up: 47 is 1 + 2 + 4 + 8 + 32 and so contains the 1, 2 and 32 of the single
    // resets. The third pass comes for 1 and 47 but not for 2 and 32. For the reset of everything,
    // all pages reload their values first, and only then is each told to reset.
    const Case cases[] = {
        {0, "The Brush Palette and Library will be reset to factory default.", {"first 1", "second 1", "third 1"},
         {"p1.loadValues", "p4.loadValues"}},
        {1, "The Color Palette will be reset to factory default.", {"first 2", "second 2"}, {}},
        {2, "The Color Image Set will be reset to factory default.", {"first 32", "second 32"}, {}},
        {3, "All preference settings will be reset to factory defaults.", {"first 47", "second 47", "third 47"},
         {"p0.loadValues", "p1.loadValues", "p2.loadValues", "p3.loadValues", "p4.loadValues",
          "p0.resetToDefaults(true)", "p1.resetToDefaults(true)", "p2.resetToDefaults(true)",
          "p3.resetToDefaults(true)", "p4.resetToDefaults(true)"}},
    };
    for (const Case& c : cases) {
        DialogAnswers answers;
        // The answers are used in order: the first click gets No and the second gets Yes.
        answers.queue(QDialogButtonBox::No);
        answers.queue(QDialogButtonBox::Yes);
        handler.passes.clear();
        handler.onTop = false;
        defaults->button(c.row)->click();
        EXPECT_TRUE(handler.passes.empty()) << c.row << ": No changes nothing";
        // Cleared between the clicks, so the log holds only what the confirmed reset told the
        // pages.
        log.clear();
        defaults->button(c.row)->click();
        EXPECT_EQ(handler.passes, c.passes) << c.row;
        EXPECT_TRUE(handler.overlayShown) << c.row;
        // Only the reset of everything keeps the dialog on top meanwhile, and gives that up after.
        EXPECT_EQ(handler.onTop, c.row == 3) << c.row;
        EXPECT_FALSE(dialog->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint)) << c.row;
        EXPECT_FALSE(dialog->overlayLabel()->isVisible()) << c.row;
        EXPECT_EQ(log, c.pages) << c.row;
        // Both clicks must have asked, including the one that was declined.
        ASSERT_EQ(answers.seen.size(), 2u);
        // Only the beginning is compared, since the question may go on after this sentence.
        EXPECT_TRUE(answers.seen[0].second.startsWith(c.question)) << answers.seen[0].second.toStdString();
        EXPECT_TRUE(dialog->isVisible()) << c.row;
    }
    // The reset of everything leaves the marking menus to be saved on OK.
    EXPECT_TRUE(controller->lagoonDirty());
}

// A fixed date, so that the proposed file name can be compared as a whole: 3 March 2025 gives
// 03_03_2025.
QDate thirdOfMarch() {
    return QDate(2025, 3, 3);
}

// Takes the place of the two file dialogs. They are passed as plain function pointers, so
// everything they exchange with the test is held in static members.
struct BackupDialogs {
    static inline std::string proposed;
    static inline std::string openPath;
    static omString::IString save(QWidget*, const omString::IString&, const omString::IString& suggested,
                                  const omString::IString&) {
        // Notes the proposed path and returns an empty one, so the test sees the proposal without
        // naming a file to save to.
        proposed = omStringToQString(suggested).toStdString();
        return omString::IString();
    }
    static omString::IString open(QWidget*, const omString::IString&, const omString::IString&,
                                  const omString::IString&) {
        return omString::IString(openPath.c_str(), omString::kUTF8Encoding);
    }
};

TEST_F(PreferencesDialogTest, BackupsProposeTheDatedNameAndAHostileArchiveLeavesTheDialogOpen) {
    // The date and the file dialogs are replaced for the whole program, which is why both are set
    // back at the end of the test.
    TpPreferencesBackup::setToday(&thirdOfMarch);
    TpPreferencesBackup::setFileDialogs({&BackupDialogs::save, &BackupDialogs::open});
    TpQPreferencesDialog* dialog = controller->makeDialog();
    auto* defaults = qobject_cast<TpQPreferencesDefaultTab*>(dialog->findTab(5));
    const std::string folder = omStringToQString(dialog->backupFolder()).toStdString();
    EXPECT_EQ(folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString());
    // Button 4 starts a backup and button 5 an import; the buttons before them are the four
    // resets.
    defaults->button(4)->click();
    EXPECT_EQ(BackupDialogs::proposed, folder + "/QSP_Pref_BAK_03_03_2025.zip");

    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    const std::string scratch = QDir::tempPath().toStdString() + "/hostile-backups";
    fs::create_directories(scratch);
    // Each archive begins with an ordinary preferences file, so the refusal has to come from the
    // second member: a path that climbs out of the target folder, or a link.
    const std::vector<std::vector<testing_support::ZipMember>> hostile = {
        {{"userPreferences.xml", "<userPreferences/>"}, {"../../x", "out"}},
        {{"userPreferences.xml", "<userPreferences/>"}, {"link", "/etc", true}},
    };
    for (size_t i = 0; i < hostile.size(); ++i) {
        BackupDialogs::openPath = scratch + "/hostile" + std::to_string(i) + ".zip";
        ASSERT_TRUE(testing_support::writeZip(BackupDialogs::openPath, hostile[i]));
        DialogAnswers answers;
        answers.queue(QDialogButtonBox::Ok);
        defaults->button(5)->click();
        // One message for the whole archive, not one for each member.
        ASSERT_EQ(answers.seen.size(), 1u) << i;
        EXPECT_EQ(answers.seen[0].first.toStdString(), "Import Failed") << i;
        EXPECT_TRUE(dialog->isVisible()) << i;
        // The archive came from another folder, but a failed import must not make that folder the
        // new backup folder.
        EXPECT_EQ(omStringToQString(dialog->backupFolder()).toStdString(), folder) << i;
    }
    // The member "../../x" must not have been written above the scratch folder or above the data
    // folder.
    EXPECT_FALSE(fs::exists(scratch + "/../x"));
    EXPECT_FALSE(fs::exists(dataFolder() + "/../../x"));
    TpPreferencesBackup::setToday(nullptr);
    TpPreferencesBackup::setFileDialogs({nullptr, nullptr});
}

}  // namespace
