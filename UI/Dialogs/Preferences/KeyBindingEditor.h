#pragma once
// Editing one hotkey in the Hotkeys page's tree.
//
// TpQKeySequenceEdit: a key-capture field. While it has the keyboard focus the next key combination the
// user presses becomes its one-chord sequence, shown as text in a read-only line edit; Backspace or
// Delete alone empties it. The key is read through its virtual key, so Shift+1 is "Shift+1" and the
// "=/+" key is '+' with whatever modifiers are held, as the hotkey handler counts keys.
//
// TpQKeyBindingEditorDelegate: the view's delegate. It opens a key-capture field on a command's hotkey
// cell, reports while the user types whether the key is usable (checkInputError), and on commit refuses
// unusable keys, asks before taking a key another command holds (also a command the tree does not list),
// stores the key in every row of the command and names the row to edit next. Only the model changes.
//
// Main thread only.

#include <QFrame>
#include <QKeySequence>
#include <QModelIndex>
#include <QStyledItemDelegate>

class QLineEdit;
class TpQKeyBindingTreeModel;

class TpQKeySequenceEdit : public QFrame {
    Q_OBJECT
public:
    explicit TpQKeySequenceEdit(QWidget* parent);

    const QKeySequence& keySequence() const { return m_keySequence; }
    const QKeySequence& defaultSequence() const { return m_defaultSequence; }
    QLineEdit* lineEdit() const { return m_lineEdit; }

signals:
    void keySequenceChanged(const QKeySequence& sequence);
    void closed();

public slots:
    void setKeySequence(const QKeySequence& sequence);
    void setDefaultSequence(const QKeySequence& sequence);
    void clearShortcut();
    void resetShortcut();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void storeSequence(const QKeySequence& sequence, bool notify);
    void applyStyle();

    QKeySequence m_keySequence;
    QKeySequence m_defaultSequence;
    QLineEdit* m_lineEdit;
};

class TpQKeyBindingEditorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The kinds checkInputError reports.
    enum InputError : int { InputOk = 0, InputReservedKey = 1, InputNotSingleKey = 2 };

    explicit TpQKeyBindingEditorDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // Closes the open editor without committing.
    void cancelEditing();
    // The open editor becomes empty, or shows the command's default key.
    void clearEditor();
    void resetEditor();
    bool editing() const { return m_editing; }
    TpQKeySequenceEdit* editor() const { return m_editor; }

    // F1..F35 and the keys around them, the digits 1 to 6 and the four arrows, each without modifiers.
    static bool isReservedSequence(const QKeySequence& sequence);
    // A hold command of the edited row and a key with modifiers.
    static bool violatesHoldRule(const QModelIndex& index, const QKeySequence& sequence);

signals:
    void checkInputError(int errType);
    void editorCreated();
    void editorClosed();
    void requestEditLater(const QModelIndex& indexToEdit);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private slots:
    void onKeySequenceChanged(const QKeySequence& sequence);
    void onCloseEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);
    void onEditorClosed();
    void postNotifyEditorClosed();

private:
    // A row of another command whose key the sequence shares (its name cell); invalid when none.
    static QModelIndex findConflict(const QKeySequence& sequence, const QAbstractItemModel* model,
                                    const QModelIndex& editedIndex);
    static bool sharesKey(const QKeySequence& sequence, const QModelIndex& index);
    // The hotkey cells of the other rows of the index's command.
    static QModelIndexList findSameCommandRows(const QAbstractItemModel* model, const QModelIndex& index);
    // The answer to "replace?" for a key another command holds.
    bool askReplace(const QString& name) const;
    void store(QAbstractItemModel* model, const QModelIndex& index, const QKeySequence& sequence) const;

    // Mutable: the view's const delegate calls keep the state of the one open editor.
    mutable TpQKeySequenceEdit* m_editor = nullptr;
    mutable bool m_editing = false;
    mutable bool m_closePending = false;
    mutable QModelIndex m_editedIndex;
    // While the clash question is open the editor's focus loss is not a commit.
    mutable bool m_asking = false;
};
