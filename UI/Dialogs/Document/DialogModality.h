#pragma once
// What the document dialogs of Qt share with the rest of the program while they are open: the main
// window's menu bar greyed, and the toolkit's modal stack (the main window and the panes disabled) for the
// dialog's native window.

class QWidget;

void setMainMenuBarEnabled(bool enabled);
void beginDialogModal(QWidget* dialog);
void endDialogModal(QWidget* dialog);
