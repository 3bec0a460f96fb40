#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>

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

// The program's window the box belongs to: the active one, else the largest one shown.
QWidget* ownerWindow() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    QWidget* owner = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog))
            continue;
        if (owner == nullptr || w->width() * w->height() > owner->width() * owner->height())
            owner = w;
    }
    return owner;
}

// Keeps an open box above the program's other windows: without a window manager nothing else would,
// and a window shown while the box waits (the main frame at start-up) would cover it.
class KeepOnTop final : public QObject {
public:
    explicit KeepOnTop(QWidget* box) : m_box(box) { qApp->installEventFilter(this); }
    ~KeepOnTop() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == m_box) {
            QTimer::singleShot(0, m_box, [box = m_box] { box->raise(); });
        } else if (event->type() == QEvent::Show && watched != m_box && watched->isWidgetType() &&
                   static_cast<QWidget*>(watched)->isWindow() && m_box->isVisible()) {
            QTimer::singleShot(0, m_box, [box = m_box] { box->raise(); });
        }
        return false;
    }

private:
    QWidget* m_box;
};

}  // namespace

int messageBox(const MessageBoxRequest& request) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr || request.buttons.empty()) {
        return -1;
    }
    // Owned by the window it speaks for, so that it opens centred over it.
    QMessageBox box(ownerWindow());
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
        const KeepOnTop onTop(&box);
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
