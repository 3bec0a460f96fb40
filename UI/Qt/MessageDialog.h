#pragma once
// MessageDialog: the program's Qt message box: an icon, a word-wrapped text and standard buttons,
// application modal over the main frame, on the window toolkit's modal stack while it is shown, with
// the main window's menu bar greyed from construction to the end. installMessageDialog makes it the
// box the libraries below reach through MessageDialogServices. Main thread.

#include <QDialog>
#include <QDialogButtonBox>
#include <QIcon>
#include <QString>

class QLabel;

class MessageDialog : public QDialog {
public:
    MessageDialog(const QString& title, const QString& text, QDialogButtonBox::StandardButtons buttons,
                  QWidget* parent);

    // OK only.
    static void information(QWidget* parent, const QString& title, const QString& text);
    // Yes and No; true for Yes.
    static bool question(QWidget* parent, const QString& title, const QString& text);
    // Yes, No and Cancel: the chosen standard button, or 0 when Escape rejected the dialog.
    static int askYesNoCancel(QWidget* parent, const QString& title, const QString& text);

    // A dialog destroyed without running gives the menu bar back too.
    ~MessageDialog() override;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* e) override;

private:
    // Sizes at the dialog's DPI scale.
    void applyMetrics();

    QLabel* m_iconLabel;
    QLabel* m_textLabel;
    QDialogButtonBox* m_buttons;
    QIcon m_icon;
    bool m_onModalStack = false;
    bool m_menuBarGreyed = false;
};

// The dialogs above become the ones of MessageDialogServices.
void installMessageDialog();
