#include "native/Automation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <deque>

#include "native/Constants.h"
#include "native/FileDialog.h"
#include "native/MessageBox.h"
#include "native/Windows.h"

namespace native::automation {

namespace {

constexpr UINT kStartPlayback = 33221;
constexpr UINT kLoadRecording = 33224;
constexpr int kExitFailed = 3;
constexpr int kModalPollMs = 50;
// Long enough for the canvas to repaint what playback drew before the screen is taken.
constexpr int kScreenshotSettleMs = 500;

struct State {
    HWND frame = nullptr;
    WNDPROC frameProcedure = nullptr;
    NoteSink notes = nullptr;
    FailedActions failedActions = nullptr;
    int expectedFailedActions = 0;
    std::deque<std::u16string> fileAnswers;
    std::deque<std::u16string> expectedMessages;
    std::u16string screenshot;
    bool failed = false;
    QPointer<QTimer> modalPoll;
};

State& state() {
    static State s;
    return s;
}

void note(const QString& line) {
    const QByteArray bytes = QStringLiteral("automation: %1").arg(line).toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
    if (state().notes != nullptr) {
        state().notes(bytes.constData());
    }
}

void fail(const QString& line) {
    state().failed = true;
    note(line);
}

QString oneLine(const QString& text) {
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return flat.simplified();
}

// A message box or dialog the run sees: expected when it is the next expected message.
void sawDialog(const QString& kind, const QString& title, const QString& text) {
    State& s = state();
    const QString detail = text.isEmpty() ? QString() : QStringLiteral(": ") + oneLine(text);
    const bool expected =
        !s.expectedMessages.empty() && (title.contains(QString::fromStdU16String(s.expectedMessages.front())) ||
                                        text.contains(QString::fromStdU16String(s.expectedMessages.front())));
    if (expected) {
        s.expectedMessages.pop_front();
        note(QStringLiteral("expected %1 \"%2\"%3").arg(kind, title, detail));
    } else {
        fail(QStringLiteral("unexpected %1 \"%2\"%3").arg(kind, title, detail));
    }
}

QAbstractButton* defaultButtonOf(QMessageBox& box) {
    if (QAbstractButton* button = box.defaultButton()) {
        return button;
    }
    if (QAbstractButton* button = box.escapeButton()) {
        return button;
    }
    const QList<QAbstractButton*> buttons = box.buttons();
    return buttons.isEmpty() ? nullptr : buttons.constFirst();
}

QAbstractButton* answerMessageBox(QMessageBox& box) {
    sawDialog(QStringLiteral("message box"), box.windowTitle(), box.text());
    return defaultButtonOf(box);
}

bool answerFileDialog(const OPENFILENAMEW& request, bool open, std::u16string* path) {
    State& s = state();
    if (!s.fileAnswers.empty()) {
        *path = s.fileAnswers.front();
        s.fileAnswers.pop_front();
        note(QStringLiteral("file dialog answered: %1").arg(QString::fromStdU16String(*path)));
        return true;
    }
    const QString title = request.lpstrTitle != nullptr ? QString::fromUtf16(request.lpstrTitle) : QString();
    fail(QStringLiteral("unexpected %1 file dialog \"%2\"").arg(open ? QStringLiteral("open") : QStringLiteral("save"),
                                                              title));
    return false;
}

// Modal windows that come past the two hooks above (Qt's own message boxes and dialogs): noted and
// ended with their default button, or rejected when they have none.
void answerModalWindows() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        sawDialog(QStringLiteral("message box"), box->windowTitle(), box->text());
        if (QAbstractButton* button = defaultButtonOf(*box)) {
            button->click();
        } else {
            box->reject();
        }
        return;
    }
    sawDialog(QStringLiteral("dialog"), modal->windowTitle(), QString());
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isEnabled()) {
                button->click();
                return;
            }
        }
        dialog->reject();
        return;
    }
    modal->close();
}

void closeFrame() {
    State& s = state();
    if (s.frame == nullptr || !PostMessage(s.frame, WM_CLOSE, 0, 0)) {
        QCoreApplication::exit(exitCode());
    }
}

// The frame's procedure with the end of playback observed: the run closes the program once playback
// has returned, which it does only after the last action or a Stop.
LRESULT frameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = state();
    const WNDPROC original = s.frameProcedure;
    const LRESULT result = CallWindowProcW(original, window, message, wParam, lParam);
    if (message == WM_COMMAND && (wParam & 0xFFFF) == kStartPlayback && window == s.frame) {
        note(QStringLiteral("playback returned"));
        const int failed = s.failedActions != nullptr ? s.failedActions() : 0;
        if (failed != s.expectedFailedActions) {
            fail(QStringLiteral("%1 recorded actions failed, %2 expected").arg(failed).arg(s.expectedFailedActions));
        } else if (failed > 0) {
            note(QStringLiteral("%1 recorded actions failed, as expected").arg(failed));
        }
        for (const std::u16string& unasked : s.fileAnswers) {
            fail(QStringLiteral("no file dialog asked for %1").arg(QString::fromStdU16String(unasked)));
        }
        s.fileAnswers.clear();
        for (const std::u16string& missing : s.expectedMessages) {
            fail(QStringLiteral("expected message \"%1\" never came").arg(QString::fromStdU16String(missing)));
        }
        s.expectedMessages.clear();
        if (s.screenshot.empty()) {
            closeFrame();
        } else {
            QTimer::singleShot(kScreenshotSettleMs, qApp, [] {
                State& now = state();
                const QString path = QString::fromStdU16String(now.screenshot);
                QScreen* screen = QGuiApplication::primaryScreen();
                if (screen != nullptr && screen->grabWindow(0).save(path, "PNG")) {
                    note(QStringLiteral("screenshot %1").arg(path));
                } else {
                    fail(QStringLiteral("could not take the screenshot %1").arg(path));
                }
                closeFrame();
            });
        }
    }
    return result;
}


}  // namespace

bool parseScript(const std::string& text, Script* script, std::string* error) {
    Script parsed;
    bool havePlay = false;
    const QStringList lines = QString::fromUtf8(text.data(), qsizetype(text.size())).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString command = space < 0 ? line : line.left(space);
        const QString argument = space < 0 ? QString() : line.mid(space + 1).trimmed();
        auto reject = [&](const QString& why) {
            if (error != nullptr) {
                *error = QStringLiteral("line %1: %2").arg(i + 1).arg(why).toStdString();
            }
            return false;
        };
        if (command == QLatin1String("play")) {
            if (havePlay) {
                return reject(QStringLiteral("a second \"play\""));
            }
            if (argument.isEmpty() || !argument.startsWith(QLatin1Char('/'))) {
                return reject(QStringLiteral("\"play\" needs an absolute path"));
            }
            parsed.recording = argument.toStdU16String();
            havePlay = true;
        } else if (command == QLatin1String("expect-message")) {
            if (argument.isEmpty()) {
                return reject(QStringLiteral("\"expect-message\" needs a text"));
            }
            parsed.expectedMessages.push_back(argument.toStdU16String());
        } else if (command == QLatin1String("expect-failed-actions")) {
            bool ok = false;
            const int count = argument.toInt(&ok);
            if (!ok || count < 0) {
                return reject(QStringLiteral("\"expect-failed-actions\" needs a count"));
            }
            parsed.expectedFailedActions = count;
        } else if (command == QLatin1String("screenshot")) {
            if (argument.isEmpty() || !argument.startsWith(QLatin1Char('/'))) {
                return reject(QStringLiteral("\"screenshot\" needs an absolute path"));
            }
            parsed.screenshot = argument.toStdU16String();
        } else {
            return reject(QStringLiteral("unknown command \"%1\"").arg(command));
        }
    }
    if (!havePlay) {
        if (error != nullptr) {
            *error = "no \"play\" line";
        }
        return false;
    }
    *script = std::move(parsed);
    return true;
}

void run(HWND frame, const Script& script, NoteSink notes, FailedActions failedActions) {
    reset();
    State& s = state();
    s.frame = frame;
    s.notes = notes;
    s.failedActions = failedActions;
    s.expectedFailedActions = script.expectedFailedActions;
    s.screenshot = script.screenshot;
    s.fileAnswers.push_back(script.recording);
    s.expectedMessages.assign(script.expectedMessages.begin(), script.expectedMessages.end());
    setMessageBoxAnswerer(&answerMessageBox);
    setFileDialogAnswerer(&answerFileDialog);
    auto* poll = new QTimer(qApp);
    poll->setInterval(kModalPollMs);
    QObject::connect(poll, &QTimer::timeout, poll, &answerModalWindows);
    poll->start();
    s.modalPoll = poll;
    if (frame == nullptr || !IsWindow(frame)) {
        fail(QStringLiteral("no main window"));
        closeFrame();
        return;
    }
    s.frameProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(frame, GWLP_WNDPROC));
    SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&frameProcedure));
    note(QStringLiteral("playing %1").arg(QString::fromStdU16String(script.recording)));
    PostMessage(frame, WM_COMMAND, kLoadRecording, 0);
    PostMessage(frame, WM_COMMAND, kStartPlayback, 0);
}

bool start(HWND frame, NoteSink notes, FailedActions failedActions) {
    const QString path = qEnvironmentVariable("QSP_TEST_AUTOMATION");
    if (path.isEmpty()) {
        return false;
    }
    QFile file(path);
    std::string error;
    Script script;
    if (!file.open(QIODevice::ReadOnly)) {
        error = "cannot read the file";
    } else if (parseScript(file.readAll().toStdString(), &script, &error)) {
        run(frame, script, notes, failedActions);
        return true;
    }
    reset();
    state().frame = frame;
    state().notes = notes;
    fail(QStringLiteral("bad script %1: %2").arg(path, QString::fromStdString(error)));
    closeFrame();
    return true;
}

int exitCode() { return state().failed ? kExitFailed : 0; }

void reset() {
    State& s = state();
    if (s.frame != nullptr && s.frameProcedure != nullptr && IsWindow(s.frame) &&
        GetWindowLongPtrW(s.frame, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&frameProcedure)) {
        SetWindowLongPtrW(s.frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s.frameProcedure));
    }
    delete s.modalPoll.data();
    setMessageBoxAnswerer(nullptr);
    setFileDialogAnswerer(nullptr);
    s = State();
}

}  // namespace native::automation
