/*
 * Drives the program from a text script: it plays a recording, optionally after making one live,
 * and turns every surprise into a failing exit code. start reads and parses the script, and run
 * installs the dialog hooks, a polling timer and a replacement window procedure on the frame, then
 * posts commands to the frame. When the playback command returns, that procedure compares what
 * happened with what the script expected, takes the screenshot if one was asked for, and closes
 * the frame. The pieces share one State, which reset clears after undoing the hooks.
 */
#include "native/Automation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPixmap>
#include <QPointingDevice>
#include <QPushButton>
#include <QScreen>
#include <QTabletEvent>
#include <QWidget>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <string_view>

#include "native/Constants.h"
#include "native/FileDialog.h"
#include "native/MessageBox.h"
#include "native/Windows.h"

namespace native::automation {

namespace {

// Command ids posted to the frame as WM_COMMAND. kStartPlayback is also the one frameProcedure
// watches for.
constexpr UINT kStartRecording = 33222;
constexpr UINT kStopRecording = 33220;
constexpr UINT kSaveRecording = 33223;
constexpr UINT kStartPlayback = 33221;
// Long enough for the frame to lay out its canvas before a live step draws on it.
constexpr int kLiveStartMs = 300;
constexpr UINT kLoadRecording = 33224;
constexpr int kExitFailed = 3;
constexpr int kModalPollMs = 50;
// Long enough for the canvas to repaint what playback drew before the screen is taken.
constexpr int kScreenshotSettleMs = 500;

// Everything one run needs, reachable from hooks and callbacks that carry no context pointer.
// reset replaces it as a whole, so a new field needs a default that means "no run".
struct State {
    HWND frame = nullptr;
    WNDPROC frameProcedure = nullptr;
    NoteSink notes = nullptr;
    FailedActions failedActions = nullptr;
    int expectedFailedActions = 0;
    // Answers are used from the front, one per file dialog, so their order must match the order in
    // which the dialogs ask.
    std::deque<std::u16string> fileAnswers;
    std::deque<std::u16string> expectedMessages;
    std::u16string screenshot;
    bool failed = false;
    // The timer is a child of qApp and may be destroyed with it. QPointer then turns null, and the
    // delete in reset does nothing.
    QPointer<QTimer> modalPoll;
};

State& state() {
    static State s;
    return s;
}

void note(const QString& line) {
    // The sink gets a pointer into this local array, so it must copy the text if it wants to keep
    // it after the call.
    const QByteArray bytes = QStringLiteral("automation: %1").arg(line).toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
    if (state().notes != nullptr) {
        state().notes(bytes.constData());
    }
}

// Failure is sticky: the run carries on to report further problems, and only reset clears the
// flag.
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
    // Only the front expectation is compared, as a case-sensitive part of the title or the text.
    // If "A" then "B" are expected and "B" comes first, that is a failure and both stay queued.
    const bool expected =
        !s.expectedMessages.empty() && (title.contains(QString::fromStdU16String(s.expectedMessages.front())) ||
                                        text.contains(QString::fromStdU16String(s.expectedMessages.front())));
    if (expected) {
        s.expectedMessages.pop_front();
        // Passing all three strings to one arg call substitutes them in a single pass, so a "%1"
        // inside a title is not taken for a placeholder.
        note(QStringLiteral("expected %1 \"%2\"%3").arg(kind, title, detail));
    } else {
        fail(QStringLiteral("unexpected %1 \"%2\"%3").arg(kind, title, detail));
    }
}

// Prefers the default button, then the escape button, then the first one. The answer is null only
// for a box without buttons.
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

// Hook for message boxes. It returns the chosen button without clicking it, whereas
// answerModalWindows clicks for itself.
QAbstractButton* answerMessageBox(QMessageBox& box) {
    sawDialog(QStringLiteral("message box"), box.windowTitle(), box.text());
    return defaultButtonOf(box);
}

// Hook for file dialogs. With no answer left it fails the run, returns false and leaves path
// untouched; the open flag only affects the wording of that failure.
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
    // The timer also fires inside the nested event loop of a modal window, which is what lets this
    // reach a window that blocks its caller. One window is handled per tick, and one still open at
    // the next tick is counted again.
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
    // No body text is passed for other dialogs, so an expected message can match only their title.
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

// The canvas window: the first descendant of the frame whose class is the canvas view's.
HWND findCanvas(HWND parent) {
    // Depth first: each child is tested, then its whole subtree, before the next sibling.
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        char16_t name[256] = {};
        // The buffer starts zeroed, so a failed call leaves an empty name that matches nothing.
        GetClassNameW(child, name, 256);
        if (std::u16string_view(name).ends_with(u".TpWin32PindleView")) {
            return child;
        }
        if (HWND found = findCanvas(child)) {
            return found;
        }
    }
    return nullptr;
}

// A pen stroke sent to the canvas window's host as the tablet would send it: press, moves, release.
bool sendTabletStroke(const std::vector<Script::TabletSample>& samples) {
    HWND canvas = findCanvas(state().frame);
    QWidget* host = canvas != nullptr ? hostWidget(canvas) : nullptr;
    if (host == nullptr) {
        return false;
    }
    // Static, so that the device outlives every event that points to it and all strokes come from
    // the same pen.
    static QPointingDevice pen("automation pen", 4141, QInputDevice::DeviceType::Stylus,
                               QPointingDevice::PointerType::Pen,
                               QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const bool first = i == 0;
        const bool last = i + 1 == samples.size();
        // Three samples give press, move, release; two give press and release with no move. A
        // single sample would be a press without a release, which parseScript rules out by asking
        // for at least two.
        const QEvent::Type type = first ? QEvent::TabletPress : last ? QEvent::TabletRelease : QEvent::TabletMove;
        const QPointF local(samples[i].x, samples[i].y);
        const QPointF global = host->mapToGlobal(local);
        // button is the one that changed with this event, so moves carry none. buttons is what is
        // held afterwards, so the release carries none.
        const Qt::MouseButton button = first || last ? Qt::LeftButton : Qt::NoButton;
        const Qt::MouseButtons buttons = last ? Qt::NoButton : Qt::LeftButton;
        // The release has zero pressure whatever the script gave for the last sample.
        QTabletEvent event(type, &pen, local, global, last ? 0.0 : samples[i].pressure, 0.0f, 0.0f, 0.0f, 0.0, 0.0f,
                           Qt::NoModifier, button, buttons);
        QCoreApplication::sendEvent(host, &event);
        // Lets the program handle whatever the event queued before the next sample arrives.
        QCoreApplication::processEvents();
    }
    return true;
}

// Posted messages to one window keep their order, so the recording is loaded before playback
// starts. Posting also lets the caller return before either command runs.
void postPlayback() {
    PostMessage(state().frame, WM_COMMAND, kLoadRecording, 0);
    PostMessage(state().frame, WM_COMMAND, kStartPlayback, 0);
}

// The live steps, in order, then the playback. Posted commands and the pen's messages share the frame's
// queue, so each step sees the ones before it done.
void runLiveSteps(const std::vector<Script::LiveStep>& steps) {
    State& s = state();
    for (const Script::LiveStep& step : steps) {
        switch (step.kind) {
        case Script::LiveStep::record:
            PostMessage(s.frame, WM_COMMAND, kStartRecording, 0);
            // The command was only posted; this runs it now, so that recording is on before the
            // next step draws.
            QCoreApplication::processEvents();
            note(QStringLiteral("recording"));
            break;
        case Script::LiveStep::tabletStroke:
            if (!sendTabletStroke(step.samples)) {
                fail(QStringLiteral("no canvas window for the pen stroke"));
                return;
            }
            note(QStringLiteral("pen stroke of %1 samples").arg(step.samples.size()));
            break;
        case Script::LiveStep::saveRecording:
            PostMessage(s.frame, WM_COMMAND, kStopRecording, 0);
            // run has already queued the recording to play, but the save dialog asks first, so its
            // path goes to the front. The queue [play path] becomes [save path, play path]: saving
            // takes the first and loading the second.
            s.fileAnswers.push_front(step.path);
            PostMessage(s.frame, WM_COMMAND, kSaveRecording, 0);
            QCoreApplication::processEvents();
            note(QStringLiteral("recording saved"));
            break;
        }
    }
    postPlayback();
}

// Asks the frame to close through its normal WM_CLOSE handling. Without a frame that can take the
// message, the event loop is ended directly with the run's exit code.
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
    // The original procedure goes first, because playback happens inside this call and the checks
    // below need its outcome.
    const LRESULT result = CallWindowProcW(original, window, message, wParam, lParam);
    // The low word holds the command id and the high word tells where it came from. An accelerator
    // sends 0x000181C5 for 33221 (0x81C5), and the mask lets that match too.
    if (message == WM_COMMAND && (wParam & 0xFFFF) == kStartPlayback && window == s.frame) {
        note(QStringLiteral("playback returned"));
        const int failed = s.failedActions != nullptr ? s.failedActions() : 0;
        // The count must match exactly: no failures when two are expected fails the run as well.
        // Without a callback the count is taken as zero.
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
        // Both queues are now empty while the hooks and the poll stay active, so a dialog that
        // appears during the screenshot wait or while closing counts as unexpected.
        s.expectedMessages.clear();
        if (s.screenshot.empty()) {
            closeFrame();
        } else {
            // A timer rather than a sleep, since the event loop has to keep running for the canvas
            // to repaint.
            QTimer::singleShot(kScreenshotSettleMs, qApp, [] {
                State& now = state();
                const QString path = QString::fromStdU16String(now.screenshot);
                QScreen* screen = QGuiApplication::primaryScreen();
                // Window 0 means the whole screen, so whatever covers the frame is in the picture.
                // The format is PNG whatever the file's extension.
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

// Reads one command per line, skipping blank lines and those starting with "#". script is written
// only on success, and error may be null. Repeated "expect-message" lines add up, while for
// "screenshot" and "expect-failed-actions" the last line wins.
bool parseScript(const std::string& text, Script* script, std::string* error) {
    Script parsed;
    bool havePlay = false;
    const QStringList lines = QString::fromUtf8(text.data(), qsizetype(text.size())).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // Only the first space separates, so "play /tmp/my run" gives the command "play" and the
        // argument "/tmp/my run".
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString command = space < 0 ? line : line.left(space);
        const QString argument = space < 0 ? QString() : line.mid(space + 1).trimmed();
        // Always returns false, so a caller can report and leave in one statement. Line numbers
        // start at 1 and count skipped lines too.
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
        } else if (command == QLatin1String("record")) {
            // Live steps keep their script order among themselves and run before playback,
            // wherever the "play" line stands.
            parsed.liveSteps.push_back({Script::LiveStep::record, {}, {}});
        } else if (command == QLatin1String("tablet-stroke")) {
            Script::LiveStep step{Script::LiveStep::tabletStroke, {}, {}};
            // Samples are x,y,pressure triples separated by spaces, such as "10,20,0.5 30,40,1".
            for (const QString& sample : argument.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QStringList parts = sample.split(QLatin1Char(','));
                bool ok[3] = {false, false, false};
                if (parts.size() == 3) {
                    step.samples.push_back({parts[0].toDouble(&ok[0]), parts[1].toDouble(&ok[1]), parts[2].toDouble(&ok[2])});
                }
                // A sample without exactly three parts adds nothing and leaves the ok flags false.
                // They must be tested first, because back() on a still empty list is undefined.
                if (!ok[0] || !ok[1] || !ok[2] || step.samples.back().pressure < 0.0 || step.samples.back().pressure > 1.0) {
                    return reject(QStringLiteral("bad pen sample \"%1\"").arg(sample));
                }
            }
            if (step.samples.size() < 2) {
                return reject(QStringLiteral("\"tablet-stroke\" needs at least two samples"));
            }
            parsed.liveSteps.push_back(std::move(step));
        } else if (command == QLatin1String("save-recording")) {
            if (argument.isEmpty() || !argument.startsWith(QLatin1Char('/'))) {
                return reject(QStringLiteral("\"save-recording\" needs an absolute path"));
            }
            parsed.liveSteps.push_back({Script::LiveStep::saveRecording, {}, argument.toStdU16String()});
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

// Returns before the playback is done; the rest happens through posted messages and timers.
// Starting with reset undoes the hooks of an earlier run, so the frame is not wrapped twice.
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
    // Saved before the replacement goes in, because frameProcedure forwards each message to it
    // from the first one on.
    s.frameProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(frame, GWLP_WNDPROC));
    SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&frameProcedure));
    note(QStringLiteral("playing %1").arg(QString::fromStdU16String(script.recording)));
    if (script.liveSteps.empty()) {
        postPlayback();
    } else {
        // The steps are copied into the callback, since the caller's script may be gone when the
        // timer fires.
        QTimer::singleShot(kLiveStartMs, qApp, [steps = script.liveSteps] { runLiveSteps(steps); });
    }
}

// Answers whether automation was asked for, not whether it worked: an unreadable or bad script
// also returns true, and the failure shows in exitCode.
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
    // reset comes first because it would wipe the failure. The frame and sink are then set so that
    // fail can report and closeFrame has a window to close.
    reset();
    state().frame = frame;
    state().notes = notes;
    fail(QStringLiteral("bad script %1: %2").arg(path, QString::fromStdString(error)));
    closeFrame();
    return true;
}

// Must be read before reset, which clears the failure.
int exitCode() { return state().failed ? kExitFailed : 0; }

void reset() {
    State& s = state();
    // The old procedure is put back only while ours is still the current one, so that a procedure
    // installed on top later is not thrown out. This has to come before the state is cleared, as
    // it needs the saved frame and procedure.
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
