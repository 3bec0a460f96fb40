/*
 * Starts and stops an external on-screen keyboard as focus moves in and out of text fields. A
 * focus change enters through applyTouchKeyboardFocusRule, which reads the kernel's device list
 * again at each entry into a text field, so a keyboard plugged in or pulled out counts from the
 * next one. One QProcess holds the program, and m_shown records that the keyboard was asked for,
 * even when no command is set.
 */
#include "App/Shell/TouchKeyboard.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextEdit>

#include "XML/MessageDialogServices.h"
#include "XML/UserPreferences.h"

namespace TpWin32 {

Keyboard::Keyboard() : m_process(std::make_unique<QProcess>()) {}

// Unlike hide, which asks the program to end, this kills it and gives it up to a second to go
// before the process object is destroyed.
Keyboard::~Keyboard() {
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

bool Keyboard::hasPhysicalKeyboardIn(const QString& devices) {
    // One block per device: "I: Bus=0011 ...", "N: Name=...", "H: Handlers=sysrq kbd event0", ...
    for (const QString& block : devices.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
        // Both flags start afresh for each device, so a USB mouse's bus cannot pair with another
        // device's kbd handler. Bus=0003 with "Handlers=sysrq kbd event0" in one block gives true.
        bool keyboard = false;
        bool physicalBus = false;
        for (const QString& line : block.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("I: "))) {
                const qsizetype at = line.indexOf(QStringLiteral("Bus="));
                const QString bus = at >= 0 ? line.mid(at + 4, 4).toLower() : QString();
                // i8042 (the built-in keyboard), USB, Bluetooth.
                physicalBus = bus == QStringLiteral("0011") || bus == QStringLiteral("0003") ||
                              bus == QStringLiteral("0005");
            } else if (line.startsWith(QStringLiteral("H: Handlers="))) {
                keyboard = line.mid(12).split(QLatin1Char(' ')).contains(QStringLiteral("kbd"));
            }
        }
        if (keyboard && physicalBus) {
            return true;
        }
    }
    return false;
}

QString Keyboard::inputDevices() {
    QFile file(QStringLiteral("/proc/bus/input/devices"));
    // An unreadable list gives an empty text, which counts as no physical keyboard.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool Keyboard::hasPhysicalKeyboard() { return hasPhysicalKeyboardIn(inputDevices()); }

void Keyboard::show() {
    const QString command =
        omStringToQString(omUserPreference::registerString(u"Touch Keyboard Command", omString::IString(), 0));
    QStringList arguments = QProcess::splitCommand(command);
    // A program still running from an earlier show is left alone, so moving between fields starts
    // no second copy.
    if (!arguments.isEmpty() && m_process->state() == QProcess::NotRunning) {
        const QString program = arguments.takeFirst();
        m_process->start(program, arguments, QIODevice::ReadWrite);
    }
    m_shown = true;
}

void Keyboard::hide(bool bringToFront) {
    (void)bringToFront;
    if (!m_shown) {
        return;
    }
    if (findTouchKeyboardWindow()) {
        m_process->terminate();
    }
    m_shown = false;
}

bool Keyboard::findTouchKeyboardWindow() const { return m_process->state() != QProcess::NotRunning; }

bool isTextEntryWidget(const QWidget* widget) {
    return qobject_cast<const QDoubleSpinBox*>(widget) != nullptr || qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr;
}

void applyTouchKeyboardFocusRule(Keyboard& keyboard, QWidget* old, QWidget* now) {
    // The new widget is tested first, so going from one text field to another never hides the
    // keyboard.
    if (isTextEntryWidget(now)) {
        if (!keyboard.hasPhysicalKeyboard()) {
            keyboard.show();
        }
        return;
    }
    if (isTextEntryWidget(old)) {
        const bool fromLine = qobject_cast<QDoubleSpinBox*>(old) != nullptr || qobject_cast<QLineEdit*>(old) != nullptr;
        const bool toList = qobject_cast<QComboBox*>(now) != nullptr || qobject_cast<QListView*>(now) != nullptr;
        keyboard.hide(fromLine && toList);
    }
}

}  // namespace TpWin32
