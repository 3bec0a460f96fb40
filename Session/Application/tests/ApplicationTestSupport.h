/*
 * Lets a test run the real application object against fake owners and read back what it did. SetUp
 * fills the process-wide step table with closures that write to the fixture's log and look up the
 * fixture's switches when they are called, so a test sets controllerCreates, unclean and the rest
 * before it starts the application. The controller made by the factory writes to the same log,
 * which keeps its calls in order with the steps. The closures hold the fixture's address, so
 * TearDown empties the table before the fixture goes away.
 */
#pragma once
// A recording stand-in for every owner the application object drives: each step, question and controller
// call appends its name to one log, so that a test reads the order of start and shutdown. It fills the
// steps for the life of a test and empties them afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/CallbackList.h"
#include "Session/Application/Application.h"

struct ApplicationLog {
    std::vector<std::string> entries;
    void add(const std::string& entry) { entries.push_back(entry); }
    // The position of the first entry, or -1.
    int indexOf(const std::string& entry) const {
        // Finds the first match only; a test that starts the application several times clears the
        // log between runs, or an older entry would answer.
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i] == entry) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

class RecordingController : public TpMainWindowController {
public:
    RecordingController(ApplicationLog& log, bool creates) : m_log(log), m_creates(creates) {}
    // Logged so that the place of the controller's release among the shutdown steps can be
    // checked. The log is held by reference and must outlive the controller.
    ~RecordingController() override { m_log.add("controller deleted"); }

    bool createWindows() override {
        m_log.add("create windows");
        return m_creates;
    }
    bool openPath(const omString::IString& path) override {
        m_log.add(std::string("open ") + path.asUTF8());
        return true;
    }
    bool restoreDocuments(const omString::IString& location, int32_t kind) override {
        // Location and kind go into the entry: "/saved" with kind 2 is logged as "restore /saved
        // 2".
        m_log.add(std::string("restore ") + location.asUTF8() + " " + std::to_string(kind));
        return restores;
    }
    void refreshCursor() override { m_log.add("refresh cursor"); }
    CallbackList* canvasPressedList() override { return &pressed; }
    CallbackList* canvasReleasedList() override { return &released; }
    CallbackList* spareList() override { return &spare; }

    bool restores = true;
    CallbackList pressed;
    CallbackList released;
    CallbackList spare;

private:
    ApplicationLog& m_log;
    bool m_creates;
};

class ApplicationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Variables set in the environment of the test run would otherwise change which steps are
        // taken.
        qunsetenv("QSP_DISABLE_MULTI_TOUCH");
        qunsetenv("QSP_AUTORESTORE_OFF");
        TpApplicationSteps& s = TpApplication::steps();
        // The table outlives each application object, so every test begins from an empty one.
        s = TpApplicationSteps();
        // The closure keeps the bare character pointer, not a copy, so the name must be a string
        // literal.
        const auto step = [this](const char* name) { return [this, name] { log.add(name); }; };
        s.refreshHotkeyTexts = step("hotkey texts");
        s.registerBrushCommands = step("brush commands");
        s.createMarkingMenus = step("marking menus");
        s.deleteMarkingMenus = step("marking menus deleted");
        s.createWindowController = [this]() -> std::unique_ptr<TpMainWindowController> {
            log.add("window controller");
            auto controller = std::make_unique<RecordingController>(log, controllerCreates);
            controller->restores = controllerRestores;
            // A borrowed pointer: ownership goes to the application, and the pointer dangles once
            // the application has deleted the controller.
            this->controller = controller.get();
            return controller;
        };
        s.initializeToolManager = step("tool manager");
        s.startAutoSave = step("auto-save");
        // The question is logged whatever its answer, so a clean start still shows "unclean?".
        s.previousRunUnclean = [this] {
            log.add("unclean?");
            return unclean;
        };
        // Writes no log entry; its values show up in the controller's "restore" entry.
        s.restorableAutoSave = [this](omString::IString& location, int32_t& kind) {
            location = u"/saved";
            kind = 2;
            return true;
        };
        s.askRestore = [this](const omString::IString&) {
            log.add("ask restore");
            return answerYes;
        };
        s.writeUncleanShutdownFlag = step("write flag");
        s.finishPendingToolOperations = step("finish tools");
        s.fileNew = step("file new");
        s.initializeColorPuck = step("colour puck");
        s.initializeBrushResizePad = step("resize pad");
        s.showStoredPanels = step("panels");
        s.setToolPaneAutoHide = [this](bool on) { log.add(on ? "auto-hide on" : "auto-hide off"); };
        s.applyPixelPreview = step("pixel preview");
        s.startMultiTouch = step("touch on");
        s.stopMultiTouch = step("touch off");
        s.closeToolWindows = step("tool windows closed");
        s.completePaintOperation = step("paint operation");
        s.removeMailFolder = step("mail folder");
        s.releasePaintManager = step("paint manager released");
        s.removeUncleanShutdownFlag = step("remove flag");
    }
    void TearDown() override {
        // Asks first because instance() would make a new object just to shut it down. The steps
        // are still filled here, so this shutdown is logged like any other.
        if (TpApplication::exists()) {
            TpApplication::instance()->shutdownApplication();
        }
        TpApplication::steps() = TpApplicationSteps();
        TpApplication::setPanelControl(nullptr);
    }

    ApplicationLog log;
    RecordingController* controller = nullptr;
    bool controllerCreates = true;
    bool controllerRestores = true;
    bool unclean = false;
    bool answerYes = true;
};
