/*
 * Drives the hiding of panels during a stroke through the controller's pressed and released
 * signals, with a fake panel control that writes every show, hide and store call into a log. The
 * tests compare that log, so the order of the calls is checked as well as their effect. Restoring
 * runs on a timer, so tests that wait for it spin the event loop by hand, with the delay
 * preference lowered to 10 before the application starts.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <map>

#include "ApplicationTestSupport.h"
#include "Commands/CommandManager/Services/ApplicationServices.h"
#include "XML/UserPreferences.h"

namespace {

// The enumerator's value is the index, so the names must stay in the order of TpPanel; a panel
// added in the middle shifts every later name in the expected logs.
const char* panelName(TpPanel panel) {
    static const char* const names[] = {"palette", "library", "editor",  "pad",     "puck",     "colours",
                                        "layers",  "lagoon",  "tools",   "options", "timeline", "custom"};
    return names[static_cast<int>(panel)];
}

// setVisible changes the map and logs, while storeShown only logs, so storing a state never alters
// what isVisible answers afterwards.
class FakePanels : public TpPanelControl {
public:
    explicit FakePanels(ApplicationLog& log) : m_log(log) {}
    // operator[] adds a false entry for an unknown panel, so panels a test does not mention count
    // as hidden.
    bool isVisible(TpPanel panel) override { return visible[panel]; }
    void setVisible(TpPanel panel, bool on) override {
        visible[panel] = on;
        m_log.add(std::string(on ? "show " : "hide ") + panelName(panel));
    }
    void storeShown(TpPanel panel, bool shown) override {
        m_log.add(std::string(shown ? "store shown " : "store hidden ") + panelName(panel));
    }
    // Tests write here directly to change a panel's state without leaving a log entry.
    std::map<TpPanel, bool> visible;

private:
    ApplicationLog& m_log;
};

class HidePanelsTest : public ApplicationFixture {
protected:
    void SetUp() override {
        ApplicationFixture::SetUp();
        omUserPreference::lookupBool(u"Hide UI Dynamically on Draw") = true;
        omUserPreference::lookupInt(u"Hide UI Restore Delay") = 10;
        for (const char16_t* key : {u"QBrush Palette Visible", u"Layers Editor Visible", u"Tool Palette Visible"}) {
            omUserPreference::lookupBool(key) = false;
        }
        // The fake and its starting state are in place before startApplication, so the start
        // already works with them.
        TpApplication::setPanelControl(&panels);
        panels.visible = {{TpPanel::BrushPalette, true}, {TpPanel::ColorPuck, true}, {TpPanel::LayerPane, true},
                          {TpPanel::Lagoon, true}};
        app = TpApplication::instance();
        ASSERT_TRUE(app->startApplication());
        // Drops what the start itself logged; the tests compare whole logs.
        log.entries.clear();
    }
    void TearDown() override {
        // Preferences outlive the fixture, so later tests in the same process would otherwise see
        // the short delay.
        omUserPreference::lookupBool(u"Hide UI Dynamically on Draw") = false;
        omUserPreference::lookupInt(u"Hide UI Restore Delay") = 620;
        ApplicationFixture::TearDown();
    }
    // Runs the event loop for the time, or until the panels are shown again when untilShown is set.
    void runLoop(int ms, bool untilShown) {
        QElapsedTimer clock;
        clock.start();
        // With untilShown the loop ends as soon as the panels are back, so a limit of 5000 is used
        // up only by a failing test.
        while (clock.elapsed() < ms && !(untilShown && app->panelsShown())) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    FakePanels panels{log};
    TpApplication* app = nullptr;
};

TEST_F(HidePanelsTest, AStrokeHidesEveryPanelAndTheEndOfItBringsBackOnlyTheVisibleOnes) {
    controller->pressed.emitVoid();
    EXPECT_FALSE(app->panelsShown());
    // Panels that were not visible, such as the library, get a hide call too; the pad is the one
    // name left out.
    const std::vector<std::string> hidden = {"hide palette", "hide library", "hide editor", "hide puck",
                                             "hide colours", "hide layers", "hide lagoon", "hide tools",
                                             "hide options", "hide timeline", "hide custom"};
    EXPECT_EQ(log.entries, hidden);
    log.entries.clear();
    // A panel opened while hidden stays: a further stroke hides nothing.
    panels.visible[TpPanel::ToolPane] = true;
    controller->pressed.emitVoid();
    EXPECT_TRUE(log.entries.empty());
    controller->released.emitVoid();
    EXPECT_TRUE(app->restorePending());
    runLoop(5000, true);
    // Just the four panels visible at the first press return. The tool pane, marked visible in the
    // meantime, gets no show call.
    const std::vector<std::string> shown = {"show palette", "show puck", "show layers", "show lagoon",
                                            "refresh cursor"};
    EXPECT_EQ(log.entries, shown);
    EXPECT_TRUE(app->panelsShown());
}

TEST_F(HidePanelsTest, ABlockedRestoreWaitsForTheFirstExpiryAfterTheBlockEnds) {
    controller->pressed.emitVoid();
    app->setRestoreBlocked(true);
    controller->released.emitVoid();
    // Several intervals pass; each expiry re-arms the timer.
    runLoop(50, false);
    EXPECT_FALSE(app->panelsShown());
    EXPECT_TRUE(app->restorePending());
    app->setRestoreBlocked(false);
    runLoop(5000, true);
    EXPECT_TRUE(app->panelsShown());
}

TEST_F(HidePanelsTest, WithThePreferenceOffStrokesDoNothingButTheToggleWorks) {
    // Changed after the start, so the preference has to be read when the stroke comes.
    omUserPreference::lookupBool(u"Hide UI Dynamically on Draw") = false;
    controller->pressed.emitVoid();
    controller->released.emitVoid();
    EXPECT_TRUE(log.entries.empty());
    EXPECT_FALSE(app->restorePending());
    // The Show/Hide UI command reaches the toggle through the command manager's services.
    TpApplicationServices::current().toggleUI();
    EXPECT_FALSE(app->panelsShown());
    // Undoes the toggle made through the services, which shows that both routes work on one state.
    app->togglePanels();
    EXPECT_TRUE(app->panelsShown());
}

TEST_F(HidePanelsTest, ARestoreRaisesTheToolWindowsInOrderOfLastActivation) {
    auto first = std::make_unique<QWidget>();
    auto second = std::make_unique<QWidget>();
    auto gone = std::make_unique<QWidget>();
    first->show();
    second->show();
    app->addWindowToRaise(first.get());
    app->addWindowToRaise(gone.get());
    app->addWindowToRaise(second.get());
    // Adding a window again moves it to the end instead of listing it twice: first, gone, second,
    // first becomes second, first once the destroyed window has dropped out.
    app->addWindowToRaise(first.get());
    gone.reset();
    const std::vector<QWidget*> expected = {second.get(), first.get()};
    EXPECT_EQ(app->windowsToRaise(), expected);
    app->hidePanels();
    app->restorePanels();
    EXPECT_TRUE(app->panelsShown());
    EXPECT_EQ(log.entries.back(), "refresh cursor");
}

TEST_F(HidePanelsTest, QuittingWhileHiddenStoresTheRecordedPanelsAsVisible) {
    // No release follows, so the shutdown happens with the panels still hidden.
    controller->pressed.emitVoid();
    app->shutdownApplication();
    // SetUp stored false for all three keys, so a true here can only have been written since.
    EXPECT_TRUE(omUserPreference::lookupBool(u"QBrush Palette Visible"));
    EXPECT_TRUE(omUserPreference::lookupBool(u"Layers Editor Visible"));
    EXPECT_FALSE(omUserPreference::lookupBool(u"Tool Palette Visible"));
    // indexOf gives -1 for an entry that was never logged; the pad was not visible before the
    // stroke.
    EXPECT_GE(log.indexOf("store shown puck"), 0);
    EXPECT_GE(log.indexOf("store shown lagoon"), 0);
    EXPECT_EQ(log.indexOf("store shown pad"), -1);
}

}  // namespace
