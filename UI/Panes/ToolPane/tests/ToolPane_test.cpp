// The tool-item table, the tool pane with its controller and the tool options bar on the toolkit's fake
// platform: presses on real buttons to the commands run and the buttons' states, the tools' states, the
// document's undo state, renamed items, and the bar's groups, regulator and placement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/Undo/Undo.h"
#include "Toolkit/Core/Identifiers.h"
#include "Toolkit/Docking/WindowDockTargets.h"
#include "Toolkit/Panes/PaneEditBox.h"
#include "Toolkit/Panes/PaneRegulator.h"
#include "Toolkit/Panes/PaneScrolling.h"
#include "Toolkit/Panes/tests/PaneTestSupport.h"
#include "UI/Panes/ToolPane/ToolItemDefinitions.h"
#include "UI/Panes/ToolPane/ToolOptionsPanel.h"
#include "UI/Panes/ToolPane/ToolPane.h"
#include "UI/Panes/ToolPane/ToolPaneController.h"
#include "XML/PreferenceOwners/HotkeyHandler.h"
#include "XML/UserPreferences.h"

namespace {

using omString::IString;

std::string text(const IString& s) { return s.asUTF8(); }

// A hotkey handler whose key texts are "Key<code>", 90 being "Ctrl+Z" and 7 having none.
class FakeHotkeys : public TpHotkeyHandler {
public:
    void resetToDefaults() override {}
    IString keyText(int32_t code) override {
        if (code == 90) {
            return IString(u"Ctrl+Z");
        }
        return code == 7 ? IString() : IString(("Key" + std::to_string(code)).c_str(), omString::kUTF8Encoding);
    }
};

TpHotkeyHandler* makeFakeHotkeys() { return new FakeHotkeys; }

// Keeps the ids in the order they were told, repeats included, so a test can check how often a
// rename was reported as well as for which item.
struct NameListener {
    std::vector<uint32_t> ids;
    CallbackList trackingCallbacks;
    void changed(uint32_t id) { ids.push_back(id); }
};

// ---- the pane and its controller ------------------------------------------------------------------------

TpToolPane* g_made = nullptr;

// Runs each test on a real pane made through the pane manager, with the commands caught in `run`
// instead of executed. The controller and the pane manager are process-wide, so whatever the
// constructor sets there outlives the fixture unless the destructor takes it back.
class ToolPaneTest : public pane_test::PaneTest {
protected:
    ToolPaneTest() {
        g_made = nullptr;
        // The maker is not unregistered afterwards, so it uses the global g_made and captures
        // nothing of the fixture.
        TpPaneMgr::instance().registerMaker(
            TpPaneMgr::kToolPane, [] { return g_made = new TpToolPane; }, [](TpPane* p) { return p == g_made; });
        TpToolPaneHooks hooks;
        // Only two hooks are filled; the empty ones fall back to their default answers.
        hooks.executeCommand = [this](int32_t id) { run.push_back(id); };
        hooks.canCrop = [] { return true; };
        TpToolPaneHooks::install(hooks);
        // The lookup gives a reference, so this writes the preference. It has to happen before
        // showPane, as do the maker and the hooks, and g_made is read only after that call has had
        // the pane made.
        omUserPreference::lookupInt(u"Tool Palette Dock Position") = 0;
        controller().showPane();
        pane = g_made;
    }
    // The pane is hidden before its implementation is destroyed. Installing empty hooks at the end
    // drops the lambda that holds this fixture's address, which would otherwise dangle in the
    // process-wide hooks.
    ~ToolPaneTest() override {
        controller().hidePane();
        if (pane != nullptr) {
            pane->destroyImplementation();
        }
        TpToolPaneHooks::install(TpToolPaneHooks());
    }
    static TpToolPaneControllerImpl& controller() { return TpToolPaneControllerImpl::instance(); }

    // A press and release of the left button on the item.
    bool click(int32_t id) {
        // Sends the events through the pane's own entry point, so its hit test decides what is
        // pressed. The release names the left button as the one that changed, with none still
        // held. The result tells only that the item was found and has a frame, not that it
        // reacted: a disabled button still gives true.
        omUI::WindowLayoutItem* item = pane->findToolItem(id);
        omUI::Rectangle frame;
        if (item == nullptr || !omUI::findLayoutItemFrame(pane, item, frame)) {
            return false;
        }
        const double x = frame.x() + frame.width() / 2, y = frame.y() + frame.height() / 2;
        omUI::MouseEvent move = pane_test::mouseAt(*pane, x, y, 0, 0);
        pane->onMouseEvent(move);
        omUI::MouseEvent press = pane_test::mouseAt(*pane, x, y, omUI::kLeftButton, omUI::kLeftButton, 1);
        pane->onMouseEvent(press);
        omUI::MouseEvent release = pane_test::mouseAt(*pane, x, y, omUI::kLeftButton, 0, 1);
        pane->onMouseEvent(release);
        return true;
    }
    // The id must belong to an item of the pane; for others, findToolItem gives null.
    int32_t state(int32_t id) const { return pane->findToolItem(id)->rep()->state(); }

    TpToolPane* pane = nullptr;
    std::vector<int32_t> run;
};

TEST_F(ToolPaneTest, TheButtonsAndSeparatorsStandInTheTablesOrder) {
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->hasImplementation());
    int buttons = 0;
    std::vector<int32_t> separators;
    // A child is either a button or a separator, and a separator is a small layout whose first
    // item carries the id. The 22 buttons and 7 separators add up to the 29 entries of the table.
    for (const om::RefPtr<omUI::WindowLayoutItem>& child : pane->contentLayout()->items()) {
        if (TpToolPane::isToolButton(child.get())) {
            ++buttons;
            EXPECT_EQ(text(child->label()), text(toolItemDefinitions().nameFor(TpToolPane::itemId(child.get()))));
        } else if (child->isLayout()) {
            separators.push_back(TpToolPane::itemId(static_cast<omUI::WindowLayout*>(child.get())->items().front().get()));
        }
    }
    EXPECT_EQ(buttons, 22);
    EXPECT_EQ(separators, (std::vector<int32_t>{291, 292, 293, 294, 295, 296, 297}));
    EXPECT_EQ(pane->frame().height(), 44);
    EXPECT_NE(pane->findToolItem(293), nullptr);
    // Item 7 has a definition, whose name a later test reads, but no place in the order, so the
    // pane has no button for it.
    EXPECT_EQ(pane->findToolItem(7), nullptr);
}

TEST_F(ToolPaneTest, APressRunsTheItemsCommandAndLeavesTheButtonInTheStateItsFlagsGive) {
    struct Case {
        const char* what;
        int32_t id;
        bool selectedBefore;
        std::vector<int32_t> run;
        bool selectedAfter;
    };
    // The cases differ in how the button answers. Item 2 runs 742 and stays selected when it was
    // off, but runs 612 and is released when it was on. Item 22 runs 638 and ends up selected
    // either way, while item 30 runs 880 both times and flips. Items 0 and 16 run their command
    // and keep no selection.
    const Case cases[] = {
        {"undo (one-shot)", 0, false, {532}, false},
        {"select, off", 2, false, {742}, true},
        {"select, on: back to free drawing", 2, true, {612}, false},
        {"steady stroke stays selected", 22, true, {638}, true},
        {"steady stroke", 22, false, {638}, true},
        {"guides toggle on", 30, false, {880}, true},
        {"guides toggle off", 30, true, {880}, false},
        {"layers window", 16, false, {504}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets its own starting state, because the case before may have left the same
        // button selected. `run` is cleared after that, so only what the click runs is compared.
        pane->setItemSelected(c.id, c.selectedBefore);
        run.clear();
        ASSERT_TRUE(click(c.id));
        EXPECT_EQ(run, c.run);
        EXPECT_EQ(state(c.id) == omUI::WindowLayoutItemRep::kPressed, c.selectedAfter);
        // The release must also end the press, or the next case would start with a button still
        // held.
        EXPECT_EQ(pane->pressedItem(), nullptr);
    }
    // A disabled button takes no part in hit tests.
    pane->setButtonEnabled(0, false);
    EXPECT_EQ(state(0), omUI::WindowLayoutItemRep::kDisabled);
    run.clear();
    // The result of click is ignored on purpose: the item is found even though it is disabled, and
    // the empty `run` is the proof.
    click(0);
    EXPECT_TRUE(run.empty());
    // Buttons that are never disabled ignore the request.
    pane->setButtonEnabled(2, false);
    EXPECT_NE(state(2), omUI::WindowLayoutItemRep::kDisabled);
}

TEST_F(ToolPaneTest, ToolsLightTheirButtons) {
    struct Case {
        int32_t tool, item;
    };
    // Several tools may share one item: 2 and 29 both light item 2, and 14 and 31 both light item
    // 3. Tool 0 belongs to item 11, and the unknown tool 99 gives -1.
    for (const Case& c : {Case{2, 2}, Case{29, 2}, Case{5, 4}, Case{14, 3}, Case{31, 3}, Case{23, 21}, Case{24, 22},
                          Case{28, 23}, Case{32, 27}, Case{33, 29}, Case{34, 30}, Case{21, 24}, Case{13, 9},
                          Case{37, 37}, Case{0, 11}, Case{99, -1}}) {
        EXPECT_EQ(TpToolPaneControllerImpl::toolItemOfTool(c.tool), c.item) << c.tool;
        // The mapping is checked for every case, the look only where there is a button to look at.
        // The -1 of tool 99 finds none, and item 37 is left out by its number.
        if (pane->findToolItem(c.item) == nullptr || c.item == 37) {
            continue;
        }
        controller().toolStateChanged(c.tool, true);
        EXPECT_EQ(state(c.item), omUI::WindowLayoutItemRep::kPressed) << c.tool;
        controller().toolStateChanged(c.tool, false);
        EXPECT_EQ(state(c.item), omUI::WindowLayoutItemRep::kNormal) << c.tool;
    }
    // Momentary buttons never keep a selected look.
    controller().setItemSelected(16, true);
    EXPECT_EQ(state(16), omUI::WindowLayoutItemRep::kNormal);
}

TEST_F(ToolPaneTest, DockingSwitchesTheLookAndTheCloseButton) {
    // The first image name is the one for the normal state. The cast is unchecked, so this may be
    // used only for items with a generic pane rep, as the background and the grips have.
    auto normalName = [](omUI::WindowLayoutItem* item) {
        return text(static_cast<TpPaneGenericItemRep*>(item->rep())->imageNames()[0]);
    };
    pane->dockTargets()->dockTo(&main, omUI::kDockAligned, omUI::kDockBottom);
    EXPECT_EQ(normalName(pane->contentLayout()), "tool_pane_background_bottom.png");
    EXPECT_EQ(normalName(pane->leftGrip()), "toolbar_handleL_bottom.png");
    EXPECT_EQ(normalName(pane->rightGrip()), "toolbar_handleR_bottom.png");
    EXPECT_FALSE(pane->closeButton()->isVisible());
    // The way back is tested on the same pane, so a docked picture or a hidden close button left
    // behind would show up.
    pane->dockTargets()->undockFromMainWindow();
    EXPECT_EQ(normalName(pane->contentLayout()), "tool_pane_background.png");
    EXPECT_EQ(normalName(pane->leftGrip()), "toolbar_handleL.png");
    EXPECT_TRUE(pane->closeButton()->isVisible());
}

TEST_F(ToolPaneTest, ARenamedItemsButtonTakesItsNewNameAtOnce) {
    // The fake has to be in place before the first rebinding, since the key texts in the expected
    // names come from it: code 66 becomes \"Key66\" and item 1 becomes \"Redo (Key66)\".
    TpHotkeyHandler::installMaker(&makeFakeHotkeys);
    toolItemDefinitions().updateHotkeyLabel(533, 66);
    EXPECT_EQ(text(pane->findToolItem(1)->label()), "Redo (Key66)");
    // Hiding does not destroy the pane, so its buttons must go on following the table; otherwise
    // the next showing would bring back an old name. The second key differs from the first because
    // an unchanged name is not reported.
    controller().hidePane();
    toolItemDefinitions().updateHotkeyLabel(533, 89);
    EXPECT_EQ(text(pane->findToolItem(1)->label()), "Redo (Key89)");
}

struct SlotDocument : TpPindleDocument {
    void setModified(bool) override {}
};

TEST_F(ToolPaneTest, UndoAndRedoFollowARealUndoManagerWithOneConnectionAfterHideAndShow) {
    SlotDocument document;
    currentDocumentSlot()->document = &document;
    omUndo::Manager* manager = omUndo::createManager();
    omUndo::setCurrentManager(manager);
    // Only the difference is checked, so connections the manager may already have do not matter.
    const int before = manager->changedCallbacks.count();
    // Each round gives the controller several chances to connect to the same manager. A count
    // above `before + 1` would mean that old connections pile up and that every undo change
    // refreshes the buttons more than once.
    for (int i = 0; i < 3; ++i) {
        controller().hidePane();
        controller().showPane();
        controller().connectDocument();
    }
    EXPECT_EQ(manager->changedCallbacks.count(), before + 1);
    // A new manager has nothing to undo or redo, so both buttons start disabled. The group added
    // below gives something to undo, and the notification then enables item 0 alone.
    EXPECT_EQ(state(0), omUI::WindowLayoutItemRep::kDisabled);
    EXPECT_EQ(state(1), omUI::WindowLayoutItemRep::kDisabled);
    manager->newGroup("stroke", false, false);
    manager->notifyChanged();
    EXPECT_NE(state(0), omUI::WindowLayoutItemRep::kDisabled);
    EXPECT_EQ(state(1), omUI::WindowLayoutItemRep::kDisabled);
    // Taking the manager away must make the controller drop its connection.
    omUndo::setCurrentManager(nullptr);
    EXPECT_FALSE(controller().isDocumentConnected());
    // The slot is shared by the whole process while the document is local to this test, so its
    // address has to be taken out before the test returns.
    currentDocumentSlot()->document = nullptr;
}

// ---- the options bar --------------------------------------------------------------------------------------

struct RecordingDelegate : IToolOptionsPanelDelegate {
    // All four callbacks write to one list, so the order between different kinds can be compared
    // too, such as a change before its commit.
    std::vector<std::string> calls;
    void buttonClicked(int32_t id) override { calls.push_back("clicked " + std::to_string(id)); }
    void regulatorChanged(int32_t id, int32_t value) override {
        calls.push_back("changed " + std::to_string(id) + " " + std::to_string(value));
    }
    void regulatorCommitted(int32_t id) override { calls.push_back("committed " + std::to_string(id)); }
    void panelCleared() override { calls.push_back("cleared"); }
};

TpToolOptionsPanel* g_bar = nullptr;

// Drives the options bar through its process-wide controller, with a delegate that records what it
// is told. Unlike the tool pane's fixture it shows nothing at first, so g_bar may stay null for a
// whole test.
class OptionsBarTest : public pane_test::PaneTest {
protected:
    OptionsBarTest() {
        g_bar = nullptr;
        TpPaneMgr::instance().registerMaker(
            TpPaneMgr::kToolOptionsPanel, [] { return g_bar = new TpToolOptionsPanel; },
            [](TpPane* p) { return p == g_bar; });
        omUserPreference::lookupInt(u"Tool Options Panel Dock Position") = 0;
        bar().setDelegate(&delegate);
    }
    // The delegate is a member of this fixture, so it is detached first: the controller then keeps
    // no pointer to it, and the clear below reports nothing to it. Clearing also keeps one test's
    // items from turning up in the next.
    ~OptionsBarTest() override {
        bar().setDelegate(nullptr);
        bar().clear();
        bar().hidePane();
        if (g_bar != nullptr && g_bar->hasImplementation()) {
            g_bar->destroyImplementation();
        }
    }
    static TpToolOptionsPanelControllerImpl& bar() { return TpToolOptionsPanelControllerImpl::instance(); }
    // A press and release at the item's centre, in its parent's coordinates.
    void click(omUI::WindowLayoutItem* item) {
        // The events go straight to the item without a hit test by the pane, so the bar need not
        // be shown for a click to work.
        const omUI::Rectangle f = item->frame();
        const omLinear::Point2d at(f.x() + f.width() / 2, f.y() + f.height() / 2);
        omUI::MouseEvent press(at, at, at, omUI::kLeftButton, omUI::kLeftButton, 1, 0);
        item->handleMouse(press);
        omUI::MouseEvent release(at, at, at, omUI::kLeftButton, 0, 1, 0);
        item->handleMouse(release);
    }

    RecordingDelegate delegate;
};

TEST_F(OptionsBarTest, ARadioGroupChecksTheClickedMemberOnlyThenTellsTheDelegate) {
    // The first two buttons share group 3 and the first one starts checked, so clicking the second
    // has a check to take away.
    auto* first = dynamic_cast<TpToggleButton*>(bar().addToggleButton(1, u"One", "a.png", true, 3, ""));
    auto* second = dynamic_cast<TpToggleButton*>(bar().addToggleButton(2, u"Two", "b.png", false, 3, ""));
    auto* single = dynamic_cast<TpToggleButton*>(bar().addToggleButton(4, u"Own", "c.png", false, -1, ""));
    ASSERT_TRUE(first && second && single);
    click(second);
    EXPECT_FALSE(first->isChecked());
    EXPECT_TRUE(second->isChecked());
    // One entry only: the click is reported for the button that was hit, and the unchecking of the
    // other member goes unreported.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"clicked 2"}));
    // The selected look of a group member goes to it alone, whatever the flag says.
    bar().setSelected(1, false);
    EXPECT_TRUE(first->isDown());
    EXPECT_FALSE(second->isDown());
    // A tool checking a member unchecks the others of its group.
    dynamic_cast<TpToolOptionButton*>(second)->setChecked(true);
    EXPECT_FALSE(first->isChecked());
}

TEST_F(OptionsBarTest, AFortyTypedIntoATwoToSixteenRegulatorGivesSixteenThenTheCommit) {
    auto* regulator = dynamic_cast<TpToolOptionRegulator*>(bar().addRegulator(7, "Sectors", u"Sectors: 2~16"));
    ASSERT_NE(regulator, nullptr);
    // The upper end comes first: 16 is the maximum and 2 the minimum.
    regulator->setRange(16, 2);
    // A value set by the program is not reported back, as the empty list shows; only the user's
    // input reaches the delegate.
    regulator->setValue(4);
    EXPECT_TRUE(delegate.calls.empty());
    // Stands for the user typing 40 and confirming it. The value is limited to 16 before it is
    // passed on, so the edit box, the slider and the regulator agree and the delegate never sees
    // 40.
    regulator->editBox()->onTextCommitted(regulator->editBox()->textItem(), u"40");
    EXPECT_EQ(regulator->editBox()->value(), 16);
    EXPECT_EQ(regulator->slider()->value(), 16);
    EXPECT_EQ(regulator->value(), 16);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"changed 7 16", "committed 7"}));
    // A disabled regulator keeps the toolkit's custom walks from its children, the tooltip walk aside.
    regulator->setEnabled(false);
    omUI::IWindowCustomVisitContext other("other");
    omUI::IWindowCustomVisitContext tooltip(omString::CString(omUI::kIdentifierPrefix) + ".tooltip");
    // True keeps the walk from the children and false lets it in. The tooltip walk is recognised
    // by its name, the toolkit's prefix followed by \".tooltip\".
    EXPECT_TRUE(regulator->preVisitCustom(other));
    EXPECT_FALSE(regulator->preVisitCustom(tooltip));
}

TEST_F(OptionsBarTest, ShowingAnEmptyBarLeavesItHiddenAndClearTellsTheDelegateFirst) {
    bar().showPane();
    // Either outcome is fine: the bar was never made, or it was made and stays hidden.
    EXPECT_TRUE(g_bar == nullptr || !g_bar->isVisible());
    bar().addButton(1, u"One", "a.png");
    bar().addSeparator();
    // A separator counts as an item, so one button and one separator make two.
    EXPECT_EQ(bar().itemCount(), 2);
    bar().clear();
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"cleared"}));
    EXPECT_EQ(bar().itemCount(), 0);
    // With no delegate to tell, clear must still empty the bar.
    bar().setDelegate(nullptr);
    bar().addButton(1, u"One", "a.png");
    bar().clear();
    EXPECT_EQ(bar().itemCount(), 0);
}

TEST_F(OptionsBarTest, WithoutAStoredPositionOrToolPaneTheBarIsCentredNinetyBelowTheMainWindowsTop) {
    // 32767 for both coordinates stands for no stored position, the same value that
    // installToolPane registers as the default.
    omUserPreference::lookupPoint(u"Tool Options Panel Position") = omPreferencePoint{32767, 32767};
    // At least one item is needed, because an empty bar stays hidden.
    bar().addButton(1, u"One", "a.png");
    bar().showPane();
    ASSERT_NE(g_bar, nullptr);
    const omUI::Rectangle frame = g_bar->frame();
    // The fake main window starts at 100 and is 1200 wide, so a bar 200 wide would stand at 100 +
    // 500 = 600. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(frame.x(), int(100 + (1200 - frame.width()) * 0.5), 1);
    // The y axis points upwards: the window's top is at 100 + 800 = 900, and 90 below it is 810.
    EXPECT_EQ(frame.y(), 100 + 800 - 90);
}

// ---- the table (last: its resources make the program's toolkit factory, which the fakes above may not meet) ----------------------------------------------------------------------------------------------

TEST(ToolItemTableTest, TheOrderHolds22ButtonsAnd7SeparatorsAndLookupsOfMissingIdsAnswerNothing) {
    ToolItemDefinitionTable& table = toolItemDefinitions();
    ASSERT_EQ(table.count(), 29);
    int separators = 0;
    for (int32_t i = 0; i < table.count(); ++i) {
        // A separator's place in the order holds -2 instead of an item id.
        separators += table.idAt(i) == -2 ? 1 : 0;
    }
    EXPECT_EQ(separators, 7);
    // For an id without a definition, and for the separator mark itself, the lookups give -1, 0
    // and an empty name, so callers can ask without checking first.
    for (int32_t id : {10, -2, 19, 34}) {
        EXPECT_EQ(table.commandFor(id), -1) << id;
        EXPECT_EQ(table.flagsFor(id), 0) << id;
        EXPECT_TRUE(table.nameFor(id).isEmpty()) << id;
    }
    IString normal, hover, pressed;
    // imagesAt takes a place in the order and imagesFor an item id. Place 2 gives three empty
    // names, whereas id 2 below gives tool_select.png.
    table.imagesAt(2, normal, hover, pressed);
    EXPECT_TRUE(normal.isEmpty() && hover.isEmpty() && pressed.isEmpty());

    struct Case {
        int32_t id;
        const char *normal, *hover, *pressed;
    };
    // The hover picture is the same for all five; the pressed one depends on the item. Item 16
    // keeps its normal picture, 0 and 2 take the press picture, and 22 and 30 take the active one.
    for (const Case& c : {Case{16, "tool_layerEditor.png", "bk_tool_over.png", "tool_layerEditor.png"},
                          Case{30, "tool_guides.png", "bk_tool_over.png", "bk_tool_active.png"},
                          Case{0, "tool_undo.png", "bk_tool_over.png", "bk_tool_press.png"},
                          Case{2, "tool_select.png", "bk_tool_over.png", "bk_tool_press.png"},
                          Case{22, "tool_smooth.png", "bk_tool_over.png", "bk_tool_active.png"}}) {
        table.imagesFor(c.id, normal, hover, pressed);
        EXPECT_EQ(text(normal), c.normal) << c.id;
        EXPECT_EQ(text(hover), c.hover) << c.id;
        EXPECT_EQ(text(pressed), c.pressed) << c.id;
    }
}

TEST(ToolItemTableTest, ARebindingRenamesTheFirstOrderedItemOfTheCommandAndTellsItsListenersOnce) {
    TpHotkeyHandler::installMaker(&makeFakeHotkeys);
    ToolItemDefinitionTable& table = toolItemDefinitions();
    NameListener listener;
    omRTB::connect(table.nameChanged, &listener, &NameListener::changed);
    struct Case {
        int32_t command, key;
        const char* name;
        std::vector<uint32_t> told;
    };
    // The cases build on each other and must keep their order. The second repeats the first
    // binding, so the name stays and nobody is told. Key 7 has no text, so the brackets disappear.
    // Command 604 leaves item 0 as \"Undo\" and tells nobody. The last case sets the name to
    // \"Undo (Ctrl+Z)\".
    const Case cases[] = {
        {532, 65, "Undo (Key65)", {0}},
        {532, 65, "Undo (Key65)", {}},
        {532, 7, "Undo", {0}},
        {604, 66, "Undo", {}},  // the ruler's item has no place in the order
        {532, 90, "Undo (Ctrl+Z)", {0}},
    };
    for (const Case& c : cases) {
        listener.ids.clear();
        table.updateHotkeyLabel(c.command, c.key);
        EXPECT_EQ(text(table.nameFor(0)), c.name) << c.key;
        EXPECT_EQ(listener.ids, c.told) << c.key;
    }
    // The rebinding of command 604 to key 66 above has not touched this name either.
    EXPECT_EQ(text(table.nameFor(7)), "Ruler (R)");
    // A rebuild renames nobody's listeners.
    listener.ids.clear();
    table.rebuild();
    EXPECT_TRUE(listener.ids.empty());
    EXPECT_EQ(table.count(), 29);
}

}  // namespace
