/*
 * Captures a key combination in a small field and commits it to the hotkey tree under the rules
 * for usable and already taken keys. The delegate opens the field on a hotkey cell, loads the
 * current and default keys from the model, and checks each change the field signals. On commit,
 * setModelData drops an unusable key, asks before taking a key from another command, then writes
 * the key to the rows of the edited command. Closing is a chain: the close hint sets
 * m_closePending, the field's hide event is answered by a queued call, and that call emits
 * editorClosed. The mutable members describe one open editor, so the delegate serves one editor at
 * a time.
 */
#include "UI/Dialogs/Preferences/KeyBindingEditor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <set>
#include <vector>

#include "Base/QtText.h"
#include "Commands/CommandManager/CommandManager.h"
#include "Commands/CommandManager/CommandRegistry.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Dialogs/Hotkeys/HotkeyHandler.h"
#include "UI/Dialogs/Preferences/KeyBindingModel.h"
#include "UI/Dialogs/Preferences/PreferencesTab.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "XML/MessageBox.h"
#include "native/Input.h"

using preferencesStyle::localized;

namespace {

// Keeps the modifiers that belong to a chord. Other Qt flags, such as the keypad flag, are
// dropped, so Delete on the keypad counts as a key without modifiers.
constexpr int kChordModifierMask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
// The hotkey handler's pseudo-commands (Alt, Shift, the arrows, page up and down ...): a key the user
// gives a command simply shadows them, as the default bindings do.
constexpr int32_t kFirstPseudoCommand = 9000;
// Both ends belong to the range: 9000 and 9010 are pseudo-commands, 9011 is not.
constexpr int32_t kLastPseudoCommand = 9010;

// The internal pointer is a tree item only in an index of TpQKeyBindingTreeModel. The model type
// is therefore checked before the cast, and an index of another model, or an invalid one, gives
// null.
const TpQKeyBindingTreeItem* bindingItemOf(const QModelIndex& index) {
    if (!index.isValid() || qobject_cast<const TpQKeyBindingTreeModel*>(index.model()) == nullptr) {
        return nullptr;
    }
    return static_cast<const TpQKeyBindingTreeItem*>(index.internalPointer());
}

// Gives -1 when the index has no item, so callers can compare commands without a null check.
int32_t bindingCommandOf(const QModelIndex& index) {
    const TpQKeyBindingTreeItem* item = bindingItemOf(index);
    return item != nullptr ? item->commandId() : -1;
}

// The keys that only change the modifiers, or the keyboard's state, and never make a chord of their own.
bool isKeyStateKey(int key) {
    static const std::set<int> keys = {Qt::Key_Control, Qt::Key_Shift,  Qt::Key_Alt,      Qt::Key_Meta,
                                       Qt::Key_AltGr,   Qt::Key_Super_L, Qt::Key_Pause,   Qt::Key_SysReq,
                                       Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock};
    return keys.count(key) != 0;
}

// The name the clash question gives a command the tree does not list: the registry's, else that of the
// commands the registry has no name for.
QString unlistedCommandName(int32_t command) {
    const QString registered = omStringToQString(commandRegistry().localizedCommandName(command));
    if (!registered.isEmpty()) {
        return registered;
    }
    struct Named {
        int32_t command;
        const char16_t* name;
    };
    static constexpr Named kNames[] = {
        {2070, u"Select the layer below"}, {2071, u"Select the layer above"},
        {2150, u"Zoom in"},                {2151, u"Zoom out"},
        {2157, u"Rotate canvas right a little"}, {2158, u"Rotate canvas left a little"},
    };
    for (const Named& named : kNames) {
        if (named.command == command) {
            return localized(named.name);
        }
    }
    // Last resort, so the question always has something to name: a command 2200 known to neither
    // source appears as "Command 2200".
    return localized(u"Command %1").arg(command);
}

}  // namespace

// ---- the key-capture field --------------------------------------------------------------------------------

TpQKeySequenceEdit::TpQKeySequenceEdit(QWidget* parent) : QFrame(parent), m_lineEdit(new QLineEdit(this)) {
    setObjectName(QStringLiteral("keySequenceEdit"));
    auto* layout = new QHBoxLayout(this);
    const int margin = scaleByWidgetDpi(0, this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(scaleByWidgetDpi(4, this));
    m_lineEdit->setObjectName(QStringLiteral("keySequenceEdit"));
    m_lineEdit->setReadOnly(true);
    m_lineEdit->setDragEnabled(false);
    m_lineEdit->setAlignment(Qt::AlignLeft);
    // Focus given to the line edit goes to this frame, so key presses arrive in keyPressEvent here
    // and not in the line edit.
    m_lineEdit->setFocusProxy(this);
    setFocusPolicy(m_lineEdit->focusPolicy());
    setAttribute(Qt::WA_InputMethodEnabled);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_lineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_lineEdit);
    applyStyle();
}

void TpQKeySequenceEdit::applyStyle() {
    // The size is fixed in the style text, so it must be built again whenever the scale changes;
    // event() does that. 12 px at 96 DPI becomes 18 px at 144 DPI.
    m_lineEdit->setStyleSheet(QStringLiteral("QLineEdit#keySequenceEdit { \n padding: 0px; \n font-size: %1px; \n} \n")
                                  .arg(scaleByWidgetDpi(12, this)));
}

// Loads a key without keySequenceChanged, so filling the editor from the model does not count as
// user input and raises no check.
void TpQKeySequenceEdit::setKeySequence(const QKeySequence& sequence) {
    if (sequence == m_keySequence) {
        return;
    }
    storeSequence(sequence, false);
    m_lineEdit->selectAll();
}

void TpQKeySequenceEdit::setDefaultSequence(const QKeySequence& sequence) {
    m_defaultSequence = sequence;
}

// An already empty field stays silent; otherwise the change is signalled and the delegate checks
// it like a typed key.
void TpQKeySequenceEdit::clearShortcut() {
    if (!m_keySequence.isEmpty()) {
        storeSequence(QKeySequence(), true);
    }
}

void TpQKeySequenceEdit::resetShortcut() {
    // Signals even when the default is already shown, so the delegate reports on the key again.
    storeSequence(m_defaultSequence, true);
    m_lineEdit->selectAll();
}

// The one place where the sequence and its text change, which keeps them in step. The sequence is
// stored before the signal, so a receiver that reads keySequence() sees the new value.
void TpQKeySequenceEdit::storeSequence(const QKeySequence& sequence, bool notify) {
    m_keySequence = sequence;
    m_lineEdit->setText(keyBindingHotkeyHandler().keyTextAsQString(firstKeyOf(sequence)));
    if (notify) {
        emit keySequenceChanged(m_keySequence);
    }
}

bool TpQKeySequenceEdit::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        // No shortcut of the program fires while the field has the focus.
        event->accept();
        // Accepting ShortcutOverride makes Qt deliver the combination as an ordinary key press,
        // which keyPressEvent then captures. Returning here also keeps these events from the base
        // class.
        return true;
    // Fires on every hide, whatever the cause; the delegate uses m_closePending to tell a real
    // close from the others.
    case QEvent::Hide: emit closed(); break;
    default:
        if (event->type() == TpQScaleFactorChangedEvent::eventType()) {
            applyStyle();
        }
        break;
    }
    return QFrame::event(event);
}

void TpQKeySequenceEdit::keyPressEvent(QKeyEvent* event) {
    // A held key is captured once, at its first press.
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    const int key = event->key();
    // Pressing Ctrl on the way to Ctrl+K must not touch the stored sequence; the modifier is read
    // from the event of the K.
    if (isKeyStateKey(key)) {
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The view and the delegate close the editor.
        event->ignore();
        return;
    }
    const int modifiers = int(event->modifiers()) & kChordModifierMask;
    // Only the bare keys empty the field. With a modifier, as in Ctrl+Delete, they go on to be
    // captured as a chord.
    if (modifiers == 0 && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        event->accept();
        storeSequence(QKeySequence(), true);
        return;
    }
    // Through the virtual key, so the chord does not depend on what Shift does to the character.
    // A key reserved alone (Tab, Return, Caps Lock, the media keys) is fine with a modifier.
    const int pressed = native::hotkeyQtKeyFromVirtualKey(native::virtualKeyOf(*event));
    // With Shift+1 on a US layout Qt reports '!', but the virtual key leads to Qt::Key_1 (0x31),
    // and with Shift (0x02000000) the chord is 0x02000031. A key without a Qt counterpart gives 0
    // and not a lone modifier value.
    const int chord = pressed != 0 ? pressed | modifiers : 0;
    if (!TpWinHotkeyHandler::isAssignableKey(chord)) {
        // The sequence shown before stays, and the ignored event may go on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    storeSequence(QKeySequence(chord), true);
}

void TpQKeySequenceEdit::focusInEvent(QFocusEvent* event) {
    // The line edit does not get the real focus, so it is handed the event to draw itself as
    // focused. event() is public in QObject but protected in QWidget, hence the cast. The direct
    // call also bypasses event filters.
    static_cast<QObject*>(m_lineEdit)->event(event);
    QFrame::focusInEvent(event);
}

void TpQKeySequenceEdit::focusOutEvent(QFocusEvent* event) {
    static_cast<QObject*>(m_lineEdit)->event(event);
    QFrame::focusOutEvent(event);
}

// ---- the delegate -----------------------------------------------------------------------------------------

TpQKeyBindingEditorDelegate::TpQKeyBindingEditorDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    // Before the view's own connection: the hint is known when the view hides the editor.
    connect(this, &QAbstractItemDelegate::closeEditor, this, &TpQKeyBindingEditorDelegate::onCloseEditor);
}

void TpQKeyBindingEditorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    QStyledItemDelegate::paint(painter, copy, index);
}

QWidget* TpQKeyBindingEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const {
    if (index.column() != TpQKeyBindingTreeModel::kHotkeyColumn) {
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    // A notification still queued from the previous editor finds the flag down and does nothing.
    // Otherwise it would clear m_editor and report a close while the new editor is open.
    m_closePending = false;
    auto* editor = new TpQKeySequenceEdit(parent);
    m_editor = editor;
    editor->setFocusPolicy(Qt::StrongFocus);
    connect(editor, &TpQKeySequenceEdit::keySequenceChanged, this, &TpQKeyBindingEditorDelegate::onKeySequenceChanged);
    connect(editor, &TpQKeySequenceEdit::closed, this, &TpQKeyBindingEditorDelegate::onEditorClosed);
    // Comes before the view calls setEditorData, so the editor holds no key yet when receivers
    // run.
    emit const_cast<TpQKeyBindingEditorDelegate*>(this)->editorCreated();
    return editor;
}

void TpQKeyBindingEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* edit = qobject_cast<TpQKeySequenceEdit*>(editor);
    if (index.column() != TpQKeyBindingTreeModel::kHotkeyColumn || edit == nullptr) {
        return;
    }
    m_editing = true;
    // Kept for onKeySequenceChanged, which gets only the sequence but needs the row's command for
    // the hold rule.
    m_editedIndex = index;
    // EditRole carries the key the row has now, UserRole the command's default that resetEditor()
    // goes back to.
    edit->setKeySequence(index.data(Qt::EditRole).value<QKeySequence>());
    edit->setDefaultSequence(index.data(Qt::UserRole).value<QKeySequence>());
}

void TpQKeyBindingEditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                               const QModelIndex& index) const {
    // Cleared first, so a cancelEditing() that arrives while the question is open does nothing.
    m_editing = false;
    auto* edit = qobject_cast<TpQKeySequenceEdit*>(editor);
    if (index.column() != TpQKeyBindingTreeModel::kHotkeyColumn || edit == nullptr || model == nullptr) {
        return;
    }
    // Read once: the editor is not touched while the question below is open.
    const QKeySequence sequence = edit->keySequence();
    // A refused key is dropped without a message; the row keeps the key it had.
    if (isReservedSequence(sequence) || violatesHoldRule(index, sequence)) {
        return;
    }
    auto* self = const_cast<TpQKeyBindingEditorDelegate*>(this);
    QModelIndex conflict;
    if (!sequence.isEmpty()) {
        conflict = findConflict(sequence, model, index);
    }
    if (conflict.isValid()) {
        // Removes the menu mnemonic mark, so "&Save" is shown as "Save".
        const QString name = model->data(conflict, Qt::DisplayRole).toString().remove(QLatin1Char('&'));
        const bool replace = askReplace(name);
        // Set whatever the close hint was, so hiding the editor ends in editorClosed.
        m_closePending = true;
        if (!replace) {
            // Nothing has been written at this point; both commands keep their keys and the same
            // row is named for another try.
            emit self->requestEditLater(index);
            return;
        }
        const QModelIndex conflictKey = conflict.siblingAtColumn(TpQKeyBindingTreeModel::kHotkeyColumn);
        model->setData(conflictKey, QVariant::fromValue(QKeySequence()), Qt::EditRole);
        // The losing command may stand in several rows. All of them are emptied, or the key would
        // still show there and clash again at the next commit.
        for (const QModelIndex& cell : findSameCommandRows(model, conflict)) {
            model->setData(cell, QVariant::fromValue(QKeySequence()), Qt::EditRole);
        }
        // Names the row that has just lost its key, so the user can give it a new one.
        emit self->requestEditLater(conflict);
    } else if (auto* tree = qobject_cast<TpQKeyBindingTreeModel*>(model); tree != nullptr && !sequence.isEmpty()) {
        // A command the tree does not list may hold the key too; it is not taken without asking either.
        const int32_t other = keyBindingHotkeyHandler().commandForKey(firstKeyOf(sequence));
        const bool pseudo = other >= kFirstPseudoCommand && other <= kLastPseudoCommand;
        // The handler keeps the old keys until OK, so its answer can be out of date. A listed
        // command it names has already been moved to another key in the tree, or findConflict
        // would have found it. An unlisted one whose key was taken earlier is remembered by the
        // tree and not asked about twice.
        if (other > 0 && !pseudo && other != bindingCommandOf(index) && !tree->listsCommand(other) &&
            !tree->keyTakenFrom(other)) {
            if (!askReplace(unlistedCommandName(other).remove(QLatin1Char('&')))) {
                m_closePending = true;
                emit self->requestEditLater(index);
                return;
            }
            // There is no row to empty, so the tree records the loss instead.
            tree->takeKeyFromUnlistedCommand(other);
        }
    }
    store(model, index, sequence);
}

void TpQKeyBindingEditorDelegate::store(QAbstractItemModel* model, const QModelIndex& index,
                                        const QKeySequence& sequence) const {
    model->setData(index, QVariant::fromValue(sequence), Qt::EditRole);
    // Rows of the same command must agree, since findConflict skips them and would not notice a
    // difference.
    for (const QModelIndex& cell : findSameCommandRows(model, index)) {
        model->setData(cell, QVariant::fromValue(sequence), Qt::EditRole);
    }
}

bool TpQKeyBindingEditorDelegate::askReplace(const QString& name) const {
    QString text = localized(u"The specified hotkey is assigned to \"%1\". Replace?");
    text.replace(QStringLiteral("%1"), name);
    // Covers the whole time the box is open; eventFilter reads it.
    m_asking = true;
    const int32_t answer = omMessageBox(qStringToIString(text), omString::IString(), kMessageBoxWarning,
                                        kMessageBoxOKCancel, kMessageBoxResultOK);
    m_asking = false;
    return answer == kMessageBoxResultOK;
}

bool TpQKeyBindingEditorDelegate::eventFilter(QObject* object, QEvent* event) {
    if (m_asking) {
        // The question's box takes the focus from the editor; the commit that asked is still running.
        return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void TpQKeyBindingEditorDelegate::onKeySequenceChanged(const QKeySequence& sequence) {
    // The order decides which warning shows: a key that breaks both rules is reported as reserved.
    if (isReservedSequence(sequence)) {
        emit checkInputError(InputReservedKey);
    } else if (violatesHoldRule(m_editedIndex, sequence)) {
        emit checkInputError(InputNotSingleKey);
    } else {
        emit checkInputError(InputOk);
    }
}

void TpQKeyBindingEditorDelegate::onCloseEditor(QWidget*, QAbstractItemDelegate::EndEditHint hint) {
    // The hints for editing the next or previous item are left out: the view then moves on to
    // another cell, and the page is not told that editing ended.
    if (hint == QAbstractItemDelegate::NoHint || hint == QAbstractItemDelegate::SubmitModelCache ||
        hint == QAbstractItemDelegate::RevertModelCache) {
        m_closePending = true;
    }
}

void TpQKeyBindingEditorDelegate::onEditorClosed() {
    if (m_closePending) {
        // The hide event arrives while the view is still closing the editor. Waiting for the event
        // loop lets that finish before receivers react, for instance by opening another editor.
        QTimer::singleShot(0, this, &TpQKeyBindingEditorDelegate::postNotifyEditorClosed);
    }
}

void TpQKeyBindingEditorDelegate::postNotifyEditorClosed() {
    // The flag may have dropped since the call was queued, through a new editor or an earlier
    // notification, so one close is reported once.
    if (!m_closePending) {
        return;
    }
    m_closePending = false;
    m_editor = nullptr;
    emit editorClosed();
}

void TpQKeyBindingEditorDelegate::cancelEditing() {
    if (!m_editing) {
        return;
    }
    m_editing = false;
    // Emitted without commitData, so the model is not written. RevertModelCache is one of the
    // hints that set m_closePending, so editorClosed follows.
    emit closeEditor(m_editor, QAbstractItemDelegate::RevertModelCache);
}

void TpQKeyBindingEditorDelegate::clearEditor() {
    if (m_editor != nullptr) {
        m_editor->clearShortcut();
    }
}

void TpQKeyBindingEditorDelegate::resetEditor() {
    if (m_editor != nullptr) {
        m_editor->resetShortcut();
    }
}

// ---- the rules --------------------------------------------------------------------------------------------

bool TpQKeyBindingEditorDelegate::isReservedSequence(const QKeySequence& sequence) {
    if (sequence.isEmpty()) {
        return false;
    }
    const int chord = firstKeyOf(sequence);
    // The comparison is on the whole chord, so a modifier lifts a key out of the range. F1 is
    // 0x01000030, between CapsLock (0x01000024) and Direction_R (0x01000060); Shift+F1 is
    // 0x03000030 and is allowed. Likewise 6 is reserved, while 7 and Ctrl+6 are not.
    if ((chord >= Qt::Key_CapsLock && chord <= Qt::Key_Direction_R) || (chord >= Qt::Key_1 && chord <= Qt::Key_6)) {
        return true;
    }
    // The arrow codes lie just below CapsLock, outside the range above, so they are listed by
    // hand.
    static const std::set<QKeySequence> arrows = {QKeySequence(Qt::Key_Up), QKeySequence(Qt::Key_Down),
                                                  QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_Right)};
    return arrows.count(sequence) != 0;
}

bool TpQKeyBindingEditorDelegate::violatesHoldRule(const QModelIndex& index, const QKeySequence& sequence) {
    return TpCommandManager::isHoldCommand(bindingCommandOf(index)) && TpWinHotkeyHandler::hasModifiers(firstKeyOf(sequence));
}

// ---- walks over the tree ----------------------------------------------------------------------------------

QModelIndex TpQKeyBindingEditorDelegate::findConflict(const QKeySequence& sequence, const QAbstractItemModel* model,
                                                      const QModelIndex& editedIndex) {
    const int32_t edited = bindingCommandOf(editedIndex);
    // The stack holds the parents still to be visited, beginning with the invisible root, so the
    // tree may have any depth.
    std::vector<QModelIndex> parents{QModelIndex()};
    while (!parents.empty()) {
        const QModelIndex parent = parents.back();
        parents.pop_back();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i0 = model->index(r, TpQKeyBindingTreeModel::kCommandColumn, parent);
            const QModelIndex i1 = model->index(r, TpQKeyBindingTreeModel::kHotkeyColumn, parent);
            // Other rows of the edited command hold the same key by design and are no clash.
            if (i1 != editedIndex && sharesKey(sequence, i1) && bindingCommandOf(i0) != edited) {
                return i0;
            }
            parents.push_back(i0);
        }
    }
    return QModelIndex();
}

bool TpQKeyBindingEditorDelegate::sharesKey(const QKeySequence& sequence, const QModelIndex& index) {
    if (!index.isValid()) {
        return false;
    }
    const QVariant value = index.model()->data(index, Qt::EditRole);
    if (!value.isValid() || value.value<QKeySequence>().isEmpty()) {
        return false;
    }
    // Compares chord by chord, so one common chord is enough: "Ctrl+K, Ctrl+C" clashes with
    // "Ctrl+C". PortableText does not vary with the language. A comma key survives the split
    // because "Ctrl+," has no space after the comma.
    const QStringList rowParts =
        value.value<QKeySequence>().toString(QKeySequence::PortableText).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    const QStringList parts = sequence.toString(QKeySequence::PortableText).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    for (const QString& rowPart : rowParts) {
        for (const QString& part : parts) {
            if (rowPart.compare(part, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
    }
    return false;
}

QModelIndexList TpQKeyBindingEditorDelegate::findSameCommandRows(const QAbstractItemModel* model,
                                                                 const QModelIndex& index) {
    QModelIndexList cells;
    // Brought to the name column, so callers may pass either cell of the row and that row is still
    // left out of the result.
    const QModelIndex own = index.siblingAtColumn(TpQKeyBindingTreeModel::kCommandColumn);
    const int32_t command = bindingCommandOf(index);
    std::vector<QModelIndex> parents{QModelIndex()};
    while (!parents.empty()) {
        const QModelIndex parent = parents.back();
        parents.pop_back();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i0 = model->index(r, TpQKeyBindingTreeModel::kCommandColumn, parent);
            if (i0 != own && bindingCommandOf(i0) == command) {
                cells.push_back(model->index(r, TpQKeyBindingTreeModel::kHotkeyColumn, parent));
            }
            if (model->hasChildren(i0)) {
                parents.push_back(i0);
            }
        }
    }
    return cells;
}
