// The controller: a colour made active in the editor travels once, as one recorded colour action, to
// the current colour and does not come back; a colour chosen elsewhere reaches the editor without an
// action; brush changes switch External mode; the stored choices are applied at the first showing.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/PaintingActions.h"
#include "Commands/Actions/WindowController.h"
#include "UI/Colors/Editors/ColorEditorWindowController.h"
#include "UI/Qt/QtWindowMgr.h"
#include "XML/UserPreferences.h"

namespace {

using W = TpQColorEditorWindow;
using C = TpQColorEditorWindowController;

// The main window controller's current-colour broadcast, as the program's performs it.
struct BroadcastingWindowController : TpPindleWindowController {
    // The file operations all answer Cancelled, so an action that reaches them does no file work;
    // only colorChanged() below matters to these tests.
    TpFileResult saveDocument(TpSaveFileAction&) override { return TpFileResult::Cancelled; }
    TpFileResult saveDocumentAs(TpSaveFileAsAction&) override { return TpFileResult::Cancelled; }
    TpFileResult exportDocument(TpFileExportAction&) override { return TpFileResult::Cancelled; }
    TpFileResult newDocument(TpFileNewAction&) override { return TpFileResult::Cancelled; }
    TpFileResult openDocument(TpOpenFileAction&) override { return TpFileResult::Cancelled; }
    TpFileResult openNextImage(TpFileNextAction&) override { return TpFileResult::Cancelled; }
    TpFileResult openPreviousImage(TpFilePrevAction&) override { return TpFileResult::Cancelled; }
    TpFileResult newFlipbookFromImages(TpImportImagesAction&) override { return TpFileResult::Cancelled; }
    TpFileResult importImagesIntoFlipbook(TpImportImagesAction&) override { return TpFileResult::Cancelled; }
    // Closes the loop the tests are about: a colour action ends here, is counted, and is handed to
    // the editor's controller with its source, as any listener would receive it. changes therefore
    // counts broadcasts, not calls to the controller.
    void colorChanged(const void* source, const PaintColor& color, const void* extra) override {
        ++changes;
        last = color;
        C::instance()->onCurrentColorChanged(source, color, static_cast<const omColor::HSL*>(extra));
    }
    int changes = 0;
    PaintColor last{};
};

// The hooks set in SetUp() capture nothing and read these globals, so a test steers canvas and
// brush by assigning to them. The components are exact in binary, which lets colours be compared
// for equality.
PaintColor g_canvas{0.5f, 0.25f, 1.0f, 1.0f};
int g_brushMode = 0;
bool g_hasBrush = true;

// Connects the editor window and its controller to the broadcasting main controller and to hooks
// for canvas and brush. Window and controller come from instance() and are not destroyed by the
// fixture, so SetUp() puts the editor mode back to Normal for each test.
class EditorControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        installColorEditorWindowMaker();
        // main is a member of the fixture, so TearDown() must uninstall it; the installed pointer
        // would otherwise outlive the object.
        TpPindleWindowController::install(&main);
        C::Hooks hooks;
        // The comma expression assigns the out parameter first and then returns true. The next
        // hook does the same but returns g_hasBrush, so it can report that there is no brush.
        hooks.canvasColor = [](PaintColor& c) { return c = g_canvas, true; };
        hooks.currentBrushColorMode = [](int& mode) { return mode = g_brushMode, g_hasBrush; };
        C::setHooks(hooks);
        controller = C::instance();
        window = W::instance();
        ASSERT_NE(window, nullptr);
        window->setEditorMode(W::Normal);
    }
    void TearDown() override {
        // Stops and empties the shared recorder even after a failed assertion, so that no action
        // leaks into the next test.
        omActionRecorder::instance().stopRecording();
        omActionRecorder::instance().deleteRecorded();
        TpPindleWindowController::install(nullptr);
    }
    BroadcastingWindowController main;
    C* controller = nullptr;
    W* window = nullptr;
};

// Sends a colour from the window through the action and the broadcast back to the controller. One
// action, one broadcast and one signal from each side show that the returning colour was not
// applied a second time.
TEST_F(EditorControllerTest, PickingRecordsOneActionAndDoesNotComeBack) {
    omActionRecorder::instance().deleteRecorded();
    omActionRecorder::instance().startRecording();
    QSignalSpy relayed(controller, &C::activeColorChanged);
    QSignalSpy active(window, &W::activeColorChanged);
    window->setActiveColor(QColor(0, 128, 255));
    omActionRecorder::instance().stopRecording();
    // ASSERT rather than EXPECT, because the next line indexes the first recorded action.
    ASSERT_EQ(omActionRecorder::instance().recorded().size(), 1u);
    EXPECT_EQ(std::string(omActionRecorder::instance().recorded()[0]->typeName().c_str()), "ChangeColor");
    EXPECT_EQ(main.changes, 1);
    // Compared as 8-bit channels, so the result does not hang on float rounding during conversion.
    EXPECT_EQ(main.last.toRGBA8(), W::toPaintColor(QColor(0, 128, 255)).toRGBA8());
    EXPECT_EQ(active.count(), 1);
    ASSERT_EQ(relayed.count(), 1);
    EXPECT_EQ(relayed[0][0].value<QColor>(), QColor(0, 128, 255));
}

TEST_F(EditorControllerTest, ColoursFromElsewhereComeBackWithoutAnAction) {
    omActionRecorder::instance().deleteRecorded();
    omActionRecorder::instance().startRecording();
    // Only its address is used, as a sender that is neither the window nor the controller.
    int other = 0;
    const PaintColor green{0, 1, 0, 1};
    omActionRecorder::instance().submit(new TpChangeColorAction(green, &other, nullptr), true);
    EXPECT_EQ(window->activeColor(), QColor(0, 255, 0));
    // A second change here would mean that the editor had sent the received colour out again.
    EXPECT_EQ(main.changes, 1) << "the editor's follow-up makes no second change";
    // The same colour again does not reach setActiveColor.
    QSignalSpy active(window, &W::activeColorChanged);
    // Calls the controller directly instead of submitting an action, so main.changes and the
    // recorder are not involved.
    controller->onCurrentColorChanged(&other, green, nullptr);
    EXPECT_EQ(active.count(), 0);
    omActionRecorder::instance().stopRecording();
    // The one action is the test's own; the editor added none, neither for the first broadcast nor
    // for the repeated colour.
    EXPECT_EQ(omActionRecorder::instance().recorded().size(), 1u);
}

// Brush mode 2 takes Normal to External and brush mode 0 brings External back to Normal, while
// Random and Transparency stay as they were.
TEST_F(EditorControllerTest, BrushChangesSwitchExternalMode) {
    struct Case {
        W::EditorMode before;
        int brushMode;
        W::EditorMode after;
    };
    const Case cases[] = {
        {W::Normal, 2, W::External},  {W::External, 0, W::Normal}, {W::Random, 0, W::Random},
        {W::Transparency, 1, W::Transparency},
    };
    for (const Case& c : cases) {
        window->setEditorMode(c.before);
        g_brushMode = c.brushMode;
        controller->onBrushChanged();
        // The message prints the starting mode and brush mode, since the same line checks each
        // case of the table.
        EXPECT_EQ(window->editorMode(), c.after) << int(c.before) << " " << c.brushMode;
    }
    window->setEditorMode(W::Normal);
    // Without a brush the hook returns false, so its mode 2 must be ignored and the editor stays
    // in Normal.
    g_hasBrush = false;
    g_brushMode = 2;
    controller->onBrushChanged();
    EXPECT_EQ(window->editorMode(), W::Normal);
    // The global outlives this test, so it is put back for those that follow.
    g_hasBrush = true;
}

TEST_F(EditorControllerTest, StoredChoicesAreNamesAndApplyOnce) {
    window->setHarmonyMode(W::Triadic);
    // The preference holds the enumerator's name, not its number.
    EXPECT_EQ(omUserPreference::lookupString(u"New Color Editor Harmony Mode"), omString::IString(u"Triadic"));
    // No mode has the value 17, so there is no name to store and the preference becomes empty.
    controller->storeEditorMode(17);
    EXPECT_TRUE(omUserPreference::lookupString(u"New Color Editor Mode").isEmpty());
    EXPECT_EQ(colorEditorEnumValue("RandomMode", omString::IString(u"RandomPinnedGradient")), 2);
    // An unknown name gives -1, which a caller can tell from a real enumerator such as the 2
    // above.
    EXPECT_EQ(colorEditorEnumValue("RandomMode", omString::IString(u"Nonsense")), -1);

    // The first showing happens once per process, so this part runs only if nothing has shown the
    // editor before.
    if (C::isFirstShowingPending()) {
        // These preferences have to be written before showWindow(), which is where they are read
        // and applied.
        omUserPreference::lookupString(u"New Color Editor Active Tab") = omString::IString(u"RGB");
        omUserPreference::lookupString(u"New Color Editor Mode") = omString::IString(u"Normal");
        omUserPreference::lookupFloat(u"Initial JitterH") = std::numeric_limits<float>::infinity();
        omUserPreference::lookupFloat(u"Initial JitterL") = 30;
        // Sets a colour different from the canvas's, so the next check can tell which of the two
        // the controller reports.
        window->setActiveColor(QColor(0, 255, 0));
        EXPECT_EQ(controller->activeColor(), QColor::fromRgbF(0.5f, 0.25f, 1.0f))
            << "before the first showing, the colour the canvas paints with";
        controller->showWindow();
        EXPECT_FALSE(C::isFirstShowingPending());
        // The stored name "RGB" has been turned into tab index 2.
        EXPECT_EQ(window->activeTab(), 2);
        EXPECT_EQ(window->randomHueRange(), 0) << "a non-finite stored range becomes 0";
        EXPECT_EQ(window->randomLightnessRange(), 30);
        // The showing replaced the green set above with the canvas colour.
        EXPECT_EQ(window->activeColor(), QColor::fromRgbF(0.5f, 0.25f, 1.0f));
        EXPECT_TRUE(omUserPreference::lookupBool(u"New Color Editor Visible"));
        window->setActiveColor(QColor(0, 255, 0));
        EXPECT_EQ(controller->activeColor(), QColor(0, 255, 0)) << "then the window's own";
    }
    window->setActiveTabIndex(0);
    controller->hideWindow();
    // Hiding must clear the stored visibility as well as the window, since the preference is what
    // records the user's choice.
    EXPECT_FALSE(omUserPreference::lookupBool(u"New Color Editor Visible"));
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
