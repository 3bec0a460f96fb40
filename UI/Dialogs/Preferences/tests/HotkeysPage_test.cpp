// The Hotkeys page: the key-capture field as a table of presses, the rules for unusable keys, the key
// binding model (Qt's model tester, flags, roles, reset), applying with recording targets, and the clash
// protocol in the real page and dialog with the question answered in the user's place.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Canvas/MarkingMenus/CommandItems.h"
#include "Canvas/MarkingMenus/MM.h"
#include "Canvas/MarkingMenus/MarkingMenusInstall.h"
#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
#include "UI/Dialogs/Hotkeys/HotkeyHandler.h"
#include "UI/Dialogs/Preferences/HotkeysTab.h"
#include "UI/Dialogs/Preferences/KeyBindingEditor.h"
#include "UI/Dialogs/Preferences/KeyBindingModel.h"
#include "UI/Dialogs/Preferences/PreferencesController.h"
#include "UI/Dialogs/Preferences/PreferencesDialog.h"
#include "UI/Dialogs/Preferences/PreferencesLagoon.h"
#include "UI/Panes/ToolPane/ToolItemDefinitions.h"
#include "XML/UserPreferences.h"
#include "native/MessageBox.h"

namespace {

constexpr int kCtrl = Qt::ControlModifier;
constexpr int kShift = Qt::ShiftModifier;
constexpr int kUndo = 532, kRedo = 533, kDeselect = 508, kLasso = 689, kNew = 541, kColorPicker = 2040;
constexpr int kZoomIn = 2150;

// Answers the program's message boxes in the user's place, in order, and keeps their texts.
struct Questions {
    Questions() {
        current() = this;
        native::setMessageBoxAnswerer([](QMessageBox& box) -> QAbstractButton* {
            Questions* q = current();
            q->asked.push_back(box.text().toStdString());
            if (q->answers.empty()) {
                ADD_FAILURE() << "an unexpected question: " << box.text().toStdString();
                return box.button(QMessageBox::Cancel);
            }
            const QMessageBox::StandardButton answer = q->answers.front();
            q->answers.pop_front();
            return box.button(answer);
        });
    }
    ~Questions() {
        native::setMessageBoxAnswerer(nullptr);
        current() = nullptr;
        EXPECT_TRUE(answers.empty()) << answers.size() << " answers were never asked for";
    }
    static Questions*& current() {
        static Questions* q = nullptr;
        return q;
    }
    std::deque<QMessageBox::StandardButton> answers;
    std::vector<std::string> asked;
};

// Keeps every call of the model's targets and passes the handler's on.
class RecordingTargets : public TpKeyBindingTargets {
public:
    RecordingTargets() { install(this); }
    ~RecordingTargets() override { install(nullptr); }
    void setCommandKey(int32_t command, int key) override {
        note("key", command, key);
        TpKeyBindingTargets::setCommandKey(command, key);
    }
    void rebuildKeyMap() override {
        log.push_back("rebuild");
        TpKeyBindingTargets::rebuildKeyMap();
    }
    void updateMenuHotkeyLabel(int32_t command, int key) override { note("menu", command, key); }
    void updateHotkeyLabel(int32_t command, int key) override { note("tool", command, key); }
    void setCommandItemHotkey(int32_t command, int key) override { note("item", command, key); }
    void setCommandShortcutFromKey(int32_t command, int key) override { note("registry", command, key); }

    std::vector<std::string> log;

private:
    void note(const char* what, int32_t command, int key) {
        log.push_back(std::string(what) + " " + std::to_string(command) + " " + std::to_string(key));
    }
};

TpWinHotkeyHandler& handler() {
    return keyBindingHotkeyHandler();
}

QKeySequence chord(int key) {
    return QKeySequence(key);
}

class HotkeysPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        installHotkeyHandler();
        installMarkingMenus();
        TpApplication::instance();
        if (markingMenuSet() == nullptr) {
            TpApplication::steps().createMarkingMenus();
        }
    }
    void SetUp() override { handler().applyDefaults(); }
    void TearDown() override { handler().applyDefaults(); }

    // The page, shown and active, as a person sees it.
    std::unique_ptr<TpQPreferencesHotkeysTab> shownPage() {
        auto page = std::make_unique<TpQPreferencesHotkeysTab>(nullptr);
        page->resize(500, 600);
        page->show();
        QApplication::setActiveWindow(page.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        return page;
    }
    // Makes the command's hotkey cell current, which opens its editor, and gives the editor the focus.
    static TpQKeySequenceEdit* openEditor(TpQPreferencesHotkeysTab& page, const QModelIndex& cell) {
        page.view()->setCurrentIndex(cell);
        TpQKeySequenceEdit* editor = page.delegate()->editor();
        if (editor != nullptr) {
            editor->setFocus();
        }
        return editor;
    }
    // Runs what closes the open editor and waits for the delegate to report the close: Return commits
    // through a queued call and the close is reported after the event that hid the editor.
    static void closeEditor(TpQPreferencesHotkeysTab& page, const std::function<void()>& action) {
        QSignalSpy closed(page.delegate(), &TpQKeyBindingEditorDelegate::editorClosed);
        action();
        EXPECT_TRUE(closed.count() > 0 || closed.wait(5000));
    }
    static void commit(TpQPreferencesHotkeysTab& page) {
        closeEditor(page, [&page] { press(page.delegate()->editor(), Qt::Key_Return); });
    }
    static void press(QWidget* widget, int key, int modifiers = 0, const QString& text = QString()) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QApplication::sendEvent(widget, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), text);
        QApplication::sendEvent(widget, &up);
    }
    static int keyOf(const TpQKeyBindingTreeModel& model, const QModelIndex& cell) {
        return firstKeyOf(model.data(cell, Qt::EditRole).value<QKeySequence>());
    }
    // The hotkey cell of a command in the category of the given title.
    static QModelIndex cellIn(const TpQKeyBindingTreeModel& model, const char* category, int32_t command) {
        for (int c = 0; c < model.rowCount(); ++c) {
            const QModelIndex heading = model.index(c, 0);
            if (model.data(heading, Qt::DisplayRole).toString() != QLatin1String(category)) {
                continue;
            }
            for (int r = 0; r < model.rowCount(heading); ++r) {
                if (model.itemOf(model.index(r, 0, heading))->commandId() == command) {
                    return model.index(r, 1, heading);
                }
            }
        }
        return QModelIndex();
    }
};

// ---- the key-capture field --------------------------------------------------------------------------------

TEST_F(HotkeysPage, TheFieldRecordsOneChordPerPressAndIgnoresWhatIsNoHotkey) {
    struct Press {
        const char* what;
        int key;
        int modifiers;
        const char* text;
        bool autoRepeat;
        int recorded;  // -1: the sequence stays as it was
    };
    const Press presses[] = {
        {"Ctrl alone", Qt::Key_Control, kCtrl, "", false, -1},
        {"Ctrl+S", Qt::Key_S, kCtrl, "\x13", false, kCtrl | Qt::Key_S},
        {"an auto-repeated A", Qt::Key_A, 0, "a", true, -1},
        {"Backspace", Qt::Key_Backspace, 0, "\b", false, 0},
        {"Shift+Delete", Qt::Key_Delete, kShift, "", false, kShift | Qt::Key_Delete},
        {"Delete", Qt::Key_Delete, 0, "", false, 0},
        {"G", Qt::Key_G, 0, "g", false, Qt::Key_G},
        {"Tab", Qt::Key_Tab, 0, "\t", false, -1},
        {"Ctrl+Tab", Qt::Key_Tab, kCtrl, "", false, kCtrl | Qt::Key_Tab},
        {"Escape", Qt::Key_Escape, 0, "\x1b", false, -1},
        {"Caps Lock", Qt::Key_CapsLock, 0, "", false, -1},
        // The key's own character, not the one Shift makes of it.
        {"Shift+1", Qt::Key_Exclam, kShift, "!", false, kShift | Qt::Key_1},
        {"Ctrl with the =/+ key", Qt::Key_Equal, kCtrl, "=", false, kCtrl | Qt::Key_Plus},
    };
    TpQKeySequenceEdit edit(nullptr);
    QSignalSpy changed(&edit, &TpQKeySequenceEdit::keySequenceChanged);
    int expected = 0;
    for (const Press& p : presses) {
        changed.clear();
        QKeyEvent event(QEvent::KeyPress, p.key, Qt::KeyboardModifiers(p.modifiers), QString::fromLatin1(p.text),
                        p.autoRepeat);
        QApplication::sendEvent(&edit, &event);
        if (p.recorded >= 0) {
            expected = p.recorded;
        }
        EXPECT_EQ(firstKeyOf(edit.keySequence()), expected) << p.what;
        EXPECT_EQ(changed.count(), p.recorded >= 0 ? 1 : 0) << p.what;
        EXPECT_EQ(edit.lineEdit()->text(), handler().keyTextAsQString(expected)) << p.what;
    }
    // Backspace emptied the field: its announcement carried the empty sequence.
    edit.setKeySequence(chord(Qt::Key_G));
    changed.clear();
    press(&edit, Qt::Key_Backspace);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.front().front().value<QKeySequence>().isEmpty());
    // The space bar reads as the handler names it; no key shortcut of the program reaches past the field.
    edit.setKeySequence(chord(Qt::Key_Space));
    EXPECT_EQ(edit.lineEdit()->text(), handler().keyTextAsQString(Qt::Key_Space));
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
    shortcut.ignore();
    QApplication::sendEvent(&edit, &shortcut);
    EXPECT_TRUE(shortcut.isAccepted());
}

TEST_F(HotkeysPage, ResetGivesTheDefaultAndClearEmptiesOnlyAFieldWithAKey) {
    TpQKeySequenceEdit edit(nullptr);
    QSignalSpy changed(&edit, &TpQKeySequenceEdit::keySequenceChanged);
    edit.setKeySequence(chord(kCtrl | Qt::Key_U));
    EXPECT_EQ(changed.count(), 0);  // shown, not announced
    edit.setDefaultSequence(chord(kCtrl | Qt::Key_Z));
    edit.resetShortcut();
    EXPECT_EQ(firstKeyOf(edit.keySequence()), kCtrl | Qt::Key_Z);
    edit.clearShortcut();
    EXPECT_TRUE(edit.keySequence().isEmpty());
    edit.clearShortcut();
    EXPECT_EQ(changed.count(), 2);
    // A command without a default: reset empties the field.
    edit.setKeySequence(chord(Qt::Key_G));
    edit.setDefaultSequence(QKeySequence());
    edit.resetShortcut();
    EXPECT_TRUE(edit.keySequence().isEmpty());
}

// ---- the rules --------------------------------------------------------------------------------------------

TEST_F(HotkeysPage, ReservedKeysAndTheHoldRule) {
    TpQKeyBindingTreeModel model(nullptr);
    const QModelIndex colorPicker = cellIn(model, "Color", kColorPicker);
    const QModelIndex fileNew = cellIn(model, "File", kNew);
    ASSERT_TRUE(colorPicker.isValid() && fileNew.isValid());
    struct Case {
        int key;
        bool reserved;
    };
    const Case keys[] = {
        {Qt::Key_F5, true},          {kCtrl | Qt::Key_F5, false}, {Qt::Key_3, true},         {Qt::Key_7, false},
        {kShift | Qt::Key_3, false}, {Qt::Key_Up, true},          {Qt::Key_Left, true},      {Qt::Key_Down, true},
        {Qt::Key_Right, true},       {kShift | Qt::Key_Up, false}, {Qt::Key_CapsLock, true}, {Qt::Key_Menu, true},
        {0, false},
    };
    for (const Case& c : keys) {
        EXPECT_EQ(TpQKeyBindingEditorDelegate::isReservedSequence(chord(c.key)), c.reserved) << std::hex << c.key;
    }
    EXPECT_TRUE(TpQKeyBindingEditorDelegate::violatesHoldRule(colorPicker, chord(kShift | Qt::Key_I)));
    EXPECT_FALSE(TpQKeyBindingEditorDelegate::violatesHoldRule(colorPicker, chord(Qt::Key_I)));
    EXPECT_FALSE(TpQKeyBindingEditorDelegate::violatesHoldRule(fileNew, chord(kShift | Qt::Key_I)));
}

TEST_F(HotkeysPage, TypingReportsUnusableKeysAndCommittingThemStoresAndAsksNothing) {
    auto page = shownPage();
    TpQKeyBindingTreeModel& model = *page->model();
    const QModelIndex undo = cellIn(model, "Edit", kUndo);
    TpQKeySequenceEdit* editor = openEditor(*page, undo);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(page->deleteButton()->isEnabled());
    EXPECT_TRUE(page->errorRow()->isHidden());
    press(editor, Qt::Key_F5);
    EXPECT_FALSE(page->errorRow()->isHidden());
    EXPECT_EQ(page->errorLabel()->text().toStdString(), "The key pressed cannot be used as a hotkey.");
    press(editor, Qt::Key_F5, kCtrl);
    EXPECT_TRUE(page->errorRow()->isHidden());
    press(editor, Qt::Key_F5);
    // Return commits: the reserved key is not stored, and nothing is asked (Questions fails on any box).
    Questions questions;
    commit(*page);
    EXPECT_EQ(keyOf(model, undo), kCtrl | Qt::Key_Z);
    EXPECT_TRUE(questions.asked.empty());
    EXPECT_FALSE(page->delegate()->editing());

    // The hold rule on the colour picker's row.
    editor = openEditor(*page, cellIn(model, "Color", kColorPicker));
    ASSERT_NE(editor, nullptr);
    press(editor, Qt::Key_I, kShift, QStringLiteral("I"));
    EXPECT_EQ(page->errorLabel()->text().toStdString(), "Your input key won't work. It must be only one character.");
    EXPECT_FALSE(page->errorRow()->isHidden());
    commit(*page);
    EXPECT_EQ(keyOf(model, cellIn(model, "Color", kColorPicker)), int(Qt::Key_I));
}

// ---- the model --------------------------------------------------------------------------------------------

TEST_F(HotkeysPage, TheModelIsASoundQtTreeOfCategoriesAndCommands) {
    TpQKeyBindingTreeModel model(nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QStringList titles = {"File", "Edit", "Tools", "Layer", "View", "Brush", "Color", "Flipbook"};
    const int counts[] = {9, 11, 26, 4, 8, 7, 2, 5};
    ASSERT_EQ(model.rowCount(), titles.size());
    for (int c = 0; c < model.rowCount(); ++c) {
        const QModelIndex heading = model.index(c, 0);
        EXPECT_EQ(model.data(heading, Qt::DisplayRole).toString(), titles[c]);
        EXPECT_EQ(model.rowCount(heading), counts[c]) << c;
        EXPECT_EQ(model.flags(heading), Qt::ItemIsEnabled);
    }
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), "Command");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), "Hotkey");
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());

    const QModelIndex undo = cellIn(model, "Edit", kUndo);
    const QModelIndex undoName = undo.siblingAtColumn(0);
    EXPECT_EQ(model.rowCount(undoName), 0);
    EXPECT_FALSE(model.index(0, 0, undoName).isValid());
    EXPECT_EQ(int(model.flags(undo)), 35);
    EXPECT_EQ(int(model.flags(undoName)), 33);
    EXPECT_EQ(model.data(undoName, Qt::DisplayRole).toString().toStdString(), "Undo");
    EXPECT_EQ(model.data(undo, Qt::DisplayRole).toString(), handler().keyTextAsQString(kCtrl | Qt::Key_Z));
    EXPECT_EQ(model.data(undo, Qt::TextAlignmentRole).toInt(), int(Qt::AlignVCenter));
    const QVariant decoration = model.data(undoName, Qt::DecorationRole);
    EXPECT_TRUE(decoration.isValid());
    EXPECT_TRUE(decoration.toString().isEmpty());
    EXPECT_FALSE(model.data(undo, Qt::CheckStateRole).isValid());
    // The space bar's name, and nothing for a command without a key.
    EXPECT_EQ(model.data(cellIn(model, "View", 502), Qt::DisplayRole).toString(),
              handler().keyTextAsQString(Qt::Key_Space));
    EXPECT_TRUE(model.data(cellIn(model, "Tools", 2050), Qt::DisplayRole).toString().isEmpty());
    EXPECT_TRUE(model.data(undo.parent().siblingAtColumn(1), Qt::DisplayRole).toString().isEmpty());
    EXPECT_FALSE(model.data(undo.parent().siblingAtColumn(1), Qt::EditRole).isValid());

    // Only the edit role of the hotkey cell writes.
    EXPECT_FALSE(model.setData(undo, QVariant::fromValue(chord(Qt::Key_G)), Qt::DisplayRole));
    EXPECT_FALSE(model.setData(undoName, QVariant::fromValue(chord(Qt::Key_G)), Qt::EditRole));
    EXPECT_EQ(keyOf(model, undo), kCtrl | Qt::Key_Z);
    EXPECT_TRUE(model.setData(undo, QVariant::fromValue(chord(Qt::Key_G)), Qt::EditRole));
    EXPECT_EQ(keyOf(model, undo), int(Qt::Key_G));
    EXPECT_TRUE(model.setData(undo, QVariant(), Qt::EditRole));
    EXPECT_EQ(keyOf(model, undo), 0);
}

TEST_F(HotkeysPage, ResetAllGivesEveryRowItsDefaultAndApplyingStoresThem) {
    handler().setCommandKey(kUndo, kCtrl | Qt::Key_U);
    handler().setCommandKey(2050, Qt::Key_G);  // Scale has no default key
    TpQKeyBindingTreeModel model(nullptr);
    EXPECT_EQ(keyOf(model, cellIn(model, "Edit", kUndo)), kCtrl | Qt::Key_U);
    EXPECT_EQ(firstKeyOf(model.data(cellIn(model, "Edit", kUndo), Qt::UserRole).value<QKeySequence>()),
              kCtrl | Qt::Key_Z);
    model.resetAllToDefaults();
    EXPECT_EQ(keyOf(model, cellIn(model, "Edit", kUndo)), kCtrl | Qt::Key_Z);
    EXPECT_TRUE(model.data(cellIn(model, "Tools", 2050), Qt::DisplayRole).toString().isEmpty());
    // Nothing reaches the handler before applying.
    EXPECT_EQ(handler().commandKey(kUndo), kCtrl | Qt::Key_U);
    RecordingTargets targets;
    EXPECT_TRUE(model.applyChanges());
    EXPECT_EQ(handler().commandKey(kUndo), kCtrl | Qt::Key_Z);
    EXPECT_EQ(handler().commandKey(2050), 0);
    EXPECT_EQ(handler().commandForKey(Qt::Key_G), -1);
}

TEST_F(HotkeysPage, ApplyingPublishesEachChangedCommandOnceInOrderAndRebuildsOnce) {
    TpQKeyBindingTreeModel model(nullptr);
    QSignalSpy dirty(&model, &TpQKeyBindingTreeModel::hotkeysDirty);
    RecordingTargets targets;
    EXPECT_TRUE(model.applyChanges());
    EXPECT_TRUE(targets.log.empty());
    EXPECT_EQ(dirty.count(), 0);

    const int ctrlU = kCtrl | Qt::Key_U, ctrlK = kCtrl | Qt::Key_K;
    model.setData(cellIn(model, "Edit", kUndo), QVariant::fromValue(chord(ctrlU)), Qt::EditRole);
    // Deselect's two rows, as the editor keeps them.
    model.setData(cellIn(model, "Edit", kDeselect), QVariant::fromValue(chord(ctrlK)), Qt::EditRole);
    model.setData(cellIn(model, "Tools", kDeselect), QVariant::fromValue(chord(ctrlK)), Qt::EditRole);
    model.setData(cellIn(model, "Tools", kLasso), QVariant::fromValue(chord(Qt::Key_G)), Qt::EditRole);
    EXPECT_TRUE(model.applyChanges());
    auto row = [](int32_t command, int key, std::initializer_list<const char*> hooks) {
        std::vector<std::string> lines{"key " + std::to_string(command) + " " + std::to_string(key)};
        for (const char* hook : hooks) {
            lines.push_back(std::string(hook) + " " + std::to_string(command) + " " + std::to_string(key));
        }
        return lines;
    };
    std::vector<std::string> expected;
    for (const auto& lines : {row(kUndo, ctrlU, {"menu", "tool", "item", "registry"}),
                              row(kDeselect, ctrlK, {"menu", "tool", "item", "registry"}),
                              row(kLasso, Qt::Key_G, {"item", "registry"})}) {
        expected.insert(expected.end(), lines.begin(), lines.end());
    }
    expected.push_back("rebuild");
    EXPECT_EQ(targets.log, expected);
    EXPECT_EQ(dirty.count(), 1);
    EXPECT_EQ(handler().commandForKey(ctrlK), kDeselect);
    EXPECT_EQ(handler().commandForKey(Qt::Key_G), kLasso);
    EXPECT_EQ(handler().commandForKey(Qt::Key_L), -1);
}

TEST_F(HotkeysPage, TheProgramsTargetsShowTheNewKeyInTheToolPaneItemsAndCommandItems) {
    commandItemTable();
    TpQKeyBindingTreeModel model(nullptr);
    model.setData(cellIn(model, "Tools", kLasso), QVariant::fromValue(chord(Qt::Key_G)), Qt::EditRole);
    model.setData(cellIn(model, "Tools", 690), QVariant::fromValue(chord(Qt::Key_J)), Qt::EditRole);
    model.applyChanges();
    EXPECT_NE(commandItemTooltip(kLasso, false).find("(G)"), std::string::npos) << commandItemTooltip(kLasso, false);
    ToolItemDefinitionTable& tools = toolItemDefinitions();
    bool shown = false;
    for (int32_t i = 0; i < tools.count(); ++i) {
        if (tools.commandFor(tools.idAt(i)) == 690) {
            const std::string name = tools.nameAt(i).asUTF8();
            EXPECT_NE(name.find("(J)"), std::string::npos) << name;
            shown = true;
        }
    }
    EXPECT_TRUE(shown);
    // The handler's one map of bindings is what the tables walk when they are built again.
    EXPECT_EQ(handler().bindings().at(690).front(), int(Qt::Key_J));
}

// ---- the clash protocol -----------------------------------------------------------------------------------

TEST_F(HotkeysPage, AKeyAnotherCommandHoldsIsMovedOnlyAfterTheUserAgreed) {
    auto page = shownPage();
    TpQKeyBindingTreeModel& model = *page->model();
    const QModelIndex undo = cellIn(model, "Edit", kUndo);
    const QModelIndex redo = cellIn(model, "Edit", kRedo);
    const int ctrlY = kCtrl | Qt::Key_Y;

    // Cancel: nothing stored, and the editor opens on Undo again.
    {
        Questions questions;
        questions.answers = {QMessageBox::Cancel};
        press(openEditor(*page, undo), Qt::Key_Y, kCtrl);
        commit(*page);
        ASSERT_EQ(questions.asked.size(), 1u);
        EXPECT_EQ(questions.asked.front(), "The specified hotkey is assigned to \"Redo\". Replace?");
    }
    EXPECT_EQ(keyOf(model, undo), kCtrl | Qt::Key_Z);
    EXPECT_EQ(keyOf(model, redo), ctrlY);
    EXPECT_EQ(page->view()->currentIndex(), undo);
    EXPECT_TRUE(page->delegate()->editing());

    // OK: Undo takes the key, Redo loses it and its editor opens for a new one.
    {
        Questions questions;
        questions.answers = {QMessageBox::Ok};
        press(page->delegate()->editor(), Qt::Key_Y, kCtrl);
        commit(*page);
        EXPECT_EQ(questions.asked.size(), 1u);
    }
    EXPECT_EQ(keyOf(model, undo), ctrlY);
    EXPECT_EQ(keyOf(model, redo), 0);
    EXPECT_EQ(page->view()->currentIndex(), redo);
    EXPECT_TRUE(page->delegate()->editing());
    closeEditor(*page, [&page] { page->cancelKeyEdit(); });
}

TEST_F(HotkeysPage, ACommandListedTwiceKeepsOneKeyWithoutAClash) {
    auto page = shownPage();
    TpQKeyBindingTreeModel& model = *page->model();
    Questions questions;  // no question is expected
    press(openEditor(*page, cellIn(model, "Edit", kDeselect)), Qt::Key_K, kCtrl);
    commit(*page);
    EXPECT_EQ(keyOf(model, cellIn(model, "Edit", kDeselect)), kCtrl | Qt::Key_K);
    EXPECT_EQ(keyOf(model, cellIn(model, "Tools", kDeselect)), kCtrl | Qt::Key_K);
    // Giving the Tools row its own key again is no clash with the Edit row either.
    press(openEditor(*page, cellIn(model, "Tools", kDeselect)), Qt::Key_D, kCtrl);
    commit(*page);
    EXPECT_EQ(keyOf(model, cellIn(model, "Edit", kDeselect)), kCtrl | Qt::Key_D);
    EXPECT_FALSE(page->view()->currentIndex().isValid());
}

TEST_F(HotkeysPage, TheKeyOfACommandOutsideTheTreeIsAskedAboutToo) {
    auto page = shownPage();
    TpQKeyBindingTreeModel& model = *page->model();
    const QModelIndex undo = cellIn(model, "Edit", kUndo);
    const int ctrlPlus = kCtrl | Qt::Key_Plus;
    ASSERT_EQ(handler().commandForKey(ctrlPlus), kZoomIn);
    {
        Questions questions;
        questions.answers = {QMessageBox::Ok};
        press(openEditor(*page, undo), Qt::Key_Equal, kCtrl, QStringLiteral("="));
        commit(*page);
        ASSERT_EQ(questions.asked.size(), 1u);
        EXPECT_EQ(questions.asked.front(), "The specified hotkey is assigned to \"Zoom in\". Replace?");
    }
    EXPECT_EQ(keyOf(model, undo), ctrlPlus);
    RecordingTargets targets;
    model.applyChanges();
    EXPECT_EQ(handler().commandForKey(ctrlPlus), kUndo);
    EXPECT_EQ(handler().commandKey(kZoomIn), 0);
    EXPECT_EQ(targets.log.back(), "rebuild");
}

TEST_F(HotkeysPage, OkWithAnOpenClashingEditorAsksAndKeepsTheDialogOpen) {
    // The canvas page checks its values at OK: the new-canvas preferences as the document registers them.
    omUserPreference::registerBool(u"New Canvas Size From Window", true, 0) = true;
    omUserPreference::registerFloat(u"New Canvas Width", 1024) = 1024;
    omUserPreference::registerString(u"New Canvas Width Unit", u"pixel", 0) = u"pixel";
    omUserPreference::registerFloat(u"New Canvas Height", 1024) = 1024;
    omUserPreference::registerString(u"New Canvas Height Unit", u"pixel", 0) = u"pixel";
    omUserPreference::registerFloat(u"New Canvas Resolution", 100) = 100;
    omUserPreference::registerString(u"New Canvas Resolution Unit", u"pixels/inch", 0) = u"pixels/inch";
    auto controller = std::make_unique<TpPreferencesController>(nullptr, std::make_unique<TpLagoonEditorController>(1.0f));
    TpQPreferencesDialog* dialog = controller->makeDialog();
    dialog->show();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* page = static_cast<TpQPreferencesHotkeysTab*>(dialog->findTab(TpQPreferencesTab::kHotkeys));
    static_cast<QTabWidget*>(dialog->tabWidget())->setCurrentWidget(page);
    TpQKeyBindingTreeModel& model = *page->model();
    press(openEditor(*page, cellIn(model, "Edit", kUndo)), Qt::Key_Y, kCtrl);
    {
        Questions questions;
        questions.answers = {QMessageBox::Ok};
        closeEditor(*page, [dialog] { dialog->accept(); });
        EXPECT_EQ(questions.asked.size(), 1u);
    }
    // The editor committed without a key press (the window lost its activation), and the dialog goes
    // on with Redo's row.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(page->view()->currentIndex(), cellIn(model, "Edit", kRedo));
    EXPECT_EQ(handler().commandKey(kUndo), kCtrl | Qt::Key_Z);  // nothing applied yet

    // Without a clash OK settles the editor and applies it.
    press(page->delegate()->editor(), Qt::Key_R, kCtrl);
    dialog->accept();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(handler().commandKey(kUndo), kCtrl | Qt::Key_Y);
    EXPECT_EQ(handler().commandKey(kRedo), kCtrl | Qt::Key_R);
    EXPECT_TRUE(controller->hotkeysDirty());
    controller->deleteDialog();
}

TEST_F(HotkeysPage, TheButtonsDeleteAndResetWorkOnTheOpenEditorAndResetAllAsksFirst) {
    auto page = shownPage();
    TpQKeyBindingTreeModel& model = *page->model();
    const QModelIndex undo = cellIn(model, "Edit", kUndo);
    // The page opens with every category expanded and nothing to delete or reset.
    for (int c = 0; c < model.rowCount(); ++c) {
        EXPECT_TRUE(page->view()->isExpanded(model.index(c, 0)));
    }
    EXPECT_FALSE(page->deleteButton()->isEnabled());
    EXPECT_FALSE(page->resetButton()->isEnabled());
    // A command's name cell opens nothing.
    page->view()->setCurrentIndex(undo.siblingAtColumn(0));
    EXPECT_FALSE(page->deleteButton()->isEnabled());
    EXPECT_EQ(page->delegate()->editor(), nullptr);

    TpQKeySequenceEdit* editor = openEditor(*page, undo);
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
    EXPECT_TRUE(editor->keySequence().isEmpty());
    EXPECT_EQ(keyOf(model, undo), kCtrl | Qt::Key_Z);  // the cell changes on commit
    QTest::mouseClick(page->resetButton(), Qt::LeftButton);
    EXPECT_EQ(firstKeyOf(editor->keySequence()), kCtrl | Qt::Key_Z);
    QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
    // Another row made current commits the empty key.
    openEditor(*page, cellIn(model, "Edit", kRedo));
    EXPECT_EQ(keyOf(model, undo), 0);
    closeEditor(*page, [&page] { page->cancelKeyEdit(); });

    // A category title collapses and expands with one click each.
    const QModelIndex file = model.index(0, 0);
    QTest::mouseClick(page->view()->viewport(), Qt::LeftButton, {}, page->view()->visualRect(file).center());
    EXPECT_FALSE(page->view()->isExpanded(file));
    QTest::mouseClick(page->view()->viewport(), Qt::LeftButton, {}, page->view()->visualRect(file).center());
    EXPECT_TRUE(page->view()->isExpanded(file));

    {
        Questions questions;
        questions.answers = {QMessageBox::Cancel, QMessageBox::Ok};
        page->resetToDefaults(false);
        EXPECT_EQ(keyOf(model, undo), 0);
        page->resetToDefaults(false);
        EXPECT_EQ(keyOf(model, undo), kCtrl | Qt::Key_Z);
        EXPECT_EQ(questions.asked.size(), 2u);
    }
    // The reset of all preferences asks nothing.
    model.setData(undo, QVariant(), Qt::EditRole);
    page->resetToDefaults(true);
    EXPECT_EQ(keyOf(model, undo), kCtrl | Qt::Key_Z);
}

}  // namespace
