#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include "native/MessageBox.h"

namespace native {

namespace {

MessageBoxAnswerer g_messageAnswerer = nullptr;

QMessageBox::Icon qtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::warning:
            return QMessageBox::Warning;
        case MessageIcon::error:
            return QMessageBox::Critical;
        case MessageIcon::information:
            break;
    }
    return QMessageBox::Information;
}

// The standard buttons carry Qt's own translated texts; the two the standard set lacks are added
// with a role, so that Escape and the layout treat them as the platform would.
QAbstractButton* addButton(QMessageBox& box, MessageButton button) {
    switch (button) {
        case MessageButton::ok:
            return box.addButton(QMessageBox::Ok);
        case MessageButton::cancel:
            return box.addButton(QMessageBox::Cancel);
        case MessageButton::yes:
            return box.addButton(QMessageBox::Yes);
        case MessageButton::no:
            return box.addButton(QMessageBox::No);
        case MessageButton::retry:
            return box.addButton(QMessageBox::Retry);
        case MessageButton::tryAgain:
            return box.addButton(QApplication::translate("native::MessageBox", "Try Again"),
                                 QMessageBox::AcceptRole);
        case MessageButton::continueOn:
            return box.addButton(QApplication::translate("native::MessageBox", "Continue"),
                                 QMessageBox::AcceptRole);
    }
    return nullptr;
}

}  // namespace

int messageBox(const MessageBoxRequest& request) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr || request.buttons.empty()) {
        return -1;
    }
    QMessageBox box;
    box.setWindowTitle(QString::fromStdU16String(request.caption));
    box.setText(QString::fromStdU16String(request.text));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(qtIcon(request.icon));
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    std::vector<QAbstractButton*> buttons;
    for (MessageButton button : request.buttons) {
        buttons.push_back(addButton(box, button));
    }
    const int defaultIndex =
        request.defaultButton >= 0 && request.defaultButton < static_cast<int>(buttons.size())
            ? request.defaultButton
            : 0;
    if (auto* push = qobject_cast<QPushButton*>(buttons[defaultIndex])) {
        box.setDefaultButton(push);
    }
    QAbstractButton* pressed = nullptr;
    if (g_messageAnswerer != nullptr) {
        pressed = g_messageAnswerer(box);
    } else {
        box.exec();
        pressed = box.clickedButton();
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (pressed != nullptr && buttons[i] == pressed) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void setMessageBoxAnswerer(MessageBoxAnswerer answerer) {
    g_messageAnswerer = answerer;
}

void warningBeep() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QApplication::beep();
    }
}

}  // namespace native
