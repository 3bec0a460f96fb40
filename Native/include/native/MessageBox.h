#pragma once
// Modal message boxes and the warning sound, in place of the platform's message box: Qt's message
// box with its buttons added one by one, application-modal, above every other window and without an
// owner. Main thread only; without a widget application no box is shown.

#include <string>
#include <vector>

class QAbstractButton;
class QMessageBox;

namespace native {

enum class MessageIcon { information, warning, error };
enum class MessageButton { ok, cancel, yes, no, retry, tryAgain, continueOn };

struct MessageBoxRequest {
    std::u16string text;
    std::u16string caption;
    MessageIcon icon = MessageIcon::information;
    std::vector<MessageButton> buttons;  // left to right
    int defaultButton = 0;               // index into buttons
};

// Shows the box until a button is pressed and answers that button's index; -1 when no box can be
// shown (no widget application, no buttons) or it was closed without a button.
int messageBox(const MessageBoxRequest& request);

// Presses a button in place of the user: called with the box ready to be shown, answers the button
// to press, or null for a box closed without one. Null shows boxes again. For tests and automation.
using MessageBoxAnswerer = QAbstractButton* (*)(QMessageBox& box);
void setMessageBoxAnswerer(MessageBoxAnswerer answerer);

// The platform's warning sound; nothing without a widget application.
void warningBeep();

}  // namespace native
