/*
 * Tests scripted runs in two ways: parseScript alone on good and bad texts, and whole runs against
 * a frame whose handlers imitate loading and playback. In a whole run the frame gets a load
 * command, whose handler asks the open dialog for a path, then a play command, whose handler
 * blocks in a nested loop, and at the end WM_CLOSE. The handlers store what they saw in the
 * fixture and the reported lines gather in a static list, which the tests compare with exitCode().
 * A test sets duringPlayback or failedActions before it calls play(), and sets closes back to 0
 * before a second play(), since that counter is what play() waits for.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "WindowFixture.h"
#include "native/Automation.h"
#include "native/FileDialog.h"
#include "native/MessageBox.h"

namespace {

using namespace window_fixture;
namespace automation = native::automation;

TEST(AutomationScript, ReadsPlayAndExpectedMessagesAndRejectsEverythingElseByLine) {
    struct Case {
        const char* text;
        bool ok;
        const char* error;  // a part of the reason
    };
    const Case cases[] = {
        {"play /tmp/r.xml\n", true, ""},
        {"# a run\n\n  play   /tmp/a b.xml  \nexpect-message Recording Load Error\nexpect-message x\n", true, ""},
        {"", false, "no \"play\""},
        {"# only a comment\n", false, "no \"play\""},
        {"play\n", false, "line 1: \"play\" needs an absolute path"},
        {"play relative.xml\n", false, "absolute path"},
        {"play /a.xml\nplay /b.xml\n", false, "line 2: a second \"play\""},
        {"play /a.xml\nexpect-message\n", false, "line 2: \"expect-message\" needs a text"},
        {"play /a.xml\nclick 33221\n", false, "line 2: unknown command \"click\""},
        {"Play /a.xml\n", false, "unknown command \"Play\""},
        {"play /a.xml\nexpect-failed-actions 1\n", true, ""},
        {"play /a.xml\nexpect-failed-actions -1\n", false, "line 2: \"expect-failed-actions\" needs a count"},
        {"play /a.xml\nexpect-failed-actions one\n", false, "needs a count"},
        {"play /a.xml\nscreenshot /tmp/s.png\n", true, ""},
        {"play /a.xml\nscreenshot s.png\n", false, "line 2: \"screenshot\" needs an absolute path"},
        {"record\ntablet-stroke 1,2,0.5 3,4,1\nsave-recording /tmp/r.xml\nplay /a.xml\n", true, ""},
        {"play /a.xml\ntablet-stroke 1,2,0.5\n", false, "line 2: \"tablet-stroke\" needs at least two samples"},
        {"play /a.xml\ntablet-stroke 1,2,0.5 3,4\n", false, "line 2: bad pen sample \"3,4\""},
        {"play /a.xml\ntablet-stroke 1,2,0.5 3,4,1.5\n", false, "bad pen sample \"3,4,1.5\""},
        {"play /a.xml\ntablet-stroke 1,x,0.5 3,4,1\n", false, "bad pen sample \"1,x,0.5\""},
        {"play /a.xml\nsave-recording r.xml\n", false, "\"save-recording\" needs an absolute path"},
    };
    // The reason is compared by substring, so a case can pin just the line number or just the
    // wording without fixing the whole sentence.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        automation::Script script;
        std::string error;
        EXPECT_EQ(automation::parseScript(c.text, &script, &error), c.ok);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    automation::Script script;
    // No error string is passed here, so parsing has to work without a place to put the reason.
    ASSERT_TRUE(automation::parseScript(
        "play /tmp/a b.xml\nexpect-message Recording Load Error\nexpect-message x\n", &script, nullptr));
    // The argument runs to the end of the line: the blank in "a b.xml" belongs to the path and
    // does not start a second argument.
    EXPECT_EQ(script.recording, u"/tmp/a b.xml");
    EXPECT_EQ(script.expectedMessages, (std::vector<std::u16string>{u"Recording Load Error", u"x"}));
    EXPECT_TRUE(script.screenshot.empty());
    EXPECT_TRUE(script.liveSteps.empty());
    // Samples may be parted by more than one blank, as the two before 3.5 show.
    ASSERT_TRUE(automation::parseScript("record\ntablet-stroke 1,2,0.25  3.5,4,1\nsave-recording /r.xml\nplay /a.xml\n",
                                        &script, nullptr));
    // Four lines give three live steps, since "play" is not one of them; the steps keep the order
    // of the script.
    ASSERT_EQ(script.liveSteps.size(), 3u);
    EXPECT_EQ(script.liveSteps[0].kind, automation::Script::LiveStep::record);
    ASSERT_EQ(script.liveSteps[1].samples.size(), 2u);
    EXPECT_EQ(script.liveSteps[1].samples[1].x, 3.5);
    EXPECT_EQ(script.liveSteps[1].samples[0].pressure, 0.25);
    EXPECT_EQ(script.liveSteps[2].path, u"/r.xml");
}

// A frame whose Load Recording asks the open dialog for a path and whose playback runs nested, as
// the program's do; what happens during playback is up to each test.
class AutomationRun : public ::testing::Test {
protected:
    void SetUp() override {
        log().clear();
        log().handlers[WM_COMMAND] = [this](HWND, WPARAM wParam, LPARAM) -> LRESULT {
            // The command number is the low word of wParam; the high word is masked off so that a
            // notification code there can't spoil the comparison.
            if ((wParam & 0xFFFF) == 33224) {
                // Zeroed, so that it reads as a terminated string, and as long as the nMaxFile
                // given below.
                char16_t buffer[260] = {};
                native::OPENFILENAMEW request;
                request.lpstrFile = buffer;
                request.nMaxFile = 260;
                request.lpstrTitle = u"Load Recording";
                loaded = native::GetOpenFileNameW(&request) ? std::u16string(buffer) : u"(cancelled)";
            } else if ((wParam & 0xFFFF) == 33221) {
                playing = true;
                if (duringPlayback) {
                    duringPlayback();
                }
                // Messages posted meanwhile are dispatched here, as the playback pump does.
                playbackOver = false;
                // The flag is set before the message is posted, so that the loop finds it true
                // when the message wakes it. In the other order nothing would guarantee that.
                QTimer::singleShot(30, [this] {
                    playbackOver = true;
                    PostMessage(frame, WM_USER + 1, 0, 0);  // the nested loop looks after a message
                });
                // The condition is a lambda without captures, so the fixture reaches it through
                // the context pointer.
                native::runNestedLoop([](void* self) { return static_cast<AutomationRun*>(self)->playbackOver; },
                                      this);
                playing = false;
                ++playbacks;
            }
            return 0;
        };
        log().handlers[WM_CLOSE] = [this](HWND, WPARAM, LPARAM) -> LRESULT {
            // Keeps whether playback was still on the stack when the close came. The handler does
            // not destroy the frame, which lets one test run a second script on it.
            closedWhilePlaying = playing;
            ++closes;
            return 0;
        };
        // These two are static and outlive the fixture object that gtest makes for each test, so
        // they are reset by hand; the other members start afresh.
        notes.clear();
        failedActions = 0;
    }
    void TearDown() override {
        // The handlers set in SetUp capture this, so neither they nor a run in progress may
        // outlast the fixture.
        automation::reset();
        log().clear();
    }

    // Runs the script until the frame was asked to close.
    void play(const char* scriptText) {
        automation::Script script;
        std::string error;
        ASSERT_TRUE(automation::parseScript(scriptText, &script, &error)) << error;
        // Both callbacks do without captures, which is why the notes and the count of failed
        // actions are static members.
        automation::run(frame, script, &AutomationRun::note, [] { return failedActions; });
        ASSERT_TRUE(pollUntil([this] { return closes > 0; }));
        // Dispatches what is still pending after the first close, so that a second close would
        // show up in the count.
        drain();
    }
    static void note(const char* line) { notes.push_back(line); }
    // Looks for the part in the lines of the whole test: notes is not emptied between two play()
    // calls.
    bool noted(const std::string& part) const {
        for (const std::string& line : notes) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    Scoped frame{createTop()};
    std::u16string loaded;
    std::function<void()> duringPlayback;
    bool playing = false;
    bool playbackOver = false;
    bool closedWhilePlaying = false;
    int playbacks = 0;
    int closes = 0;
    static inline std::vector<std::string> notes;
    static inline int failedActions = 0;
};

TEST_F(AutomationRun, LoadsTheRecordingThroughTheFileDialogPlaysItAndClosesOnlyAfterPlaybackReturned) {
    play("play /tmp/run/recording.xml\n");
    EXPECT_EQ(loaded, u"/tmp/run/recording.xml");
    EXPECT_EQ(playbacks, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(closedWhilePlaying);
    EXPECT_EQ(automation::exitCode(), 0);
    EXPECT_TRUE(noted("automation: playback returned"));
}

TEST_F(AutomationRun, UnexpectedDialogsAreNotedWithTheirTitleAnsweredByDefaultAndFailTheRun) {
    // The starting values -2 and -1 differ from the expected answers, so a dialog that never
    // returned one is noticed.
    int boxAnswer = -2;
    bool secondDialogAnswered = false;
    int qtDialogResult = -1;
    duringPlayback = [&] {
        // The last value is the index of the default button: 0 is yes and 1 is no, so answering by
        // default must give 1.
        boxAnswer = native::messageBox({u"Save changes?", u"Quillstead", native::MessageIcon::warning,
                                        {native::MessageButton::yes, native::MessageButton::no}, 1});
        // A second file dialog has no queued answer: cancelled without showing.
        char16_t buffer[64] = {};
        native::OPENFILENAMEW request;
        request.lpstrFile = buffer;
        request.nMaxFile = 64;
        request.lpstrTitle = u"Save As";
        secondDialogAnswered = native::GetSaveFileNameW(&request);
        // A dialog shown by Qt itself is ended with its default button.
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Flipbook Properties"));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        (new QVBoxLayout(&dialog))->addWidget(buttons);
        // Makes OK the button that the automatic answer presses; its accepted signal then leads to
        // accept(), and exec() returns QDialog::Accepted.
        buttons->button(QDialogButtonBox::Ok)->setDefault(true);
        // A button box only emits signals. Without these connections pressing a button would not
        // end exec().
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        qtDialogResult = dialog.exec();
    };
    play("play /tmp/r.xml\n");
    EXPECT_EQ(boxAnswer, 1);
    EXPECT_FALSE(secondDialogAnswered);
    EXPECT_EQ(qtDialogResult, QDialog::Accepted);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(closedWhilePlaying);
    EXPECT_EQ(automation::exitCode(), 3);
    EXPECT_TRUE(noted("unexpected message box \"Quillstead\": Save changes?"));
    EXPECT_TRUE(noted("unexpected save file dialog \"Save As\""));
    EXPECT_TRUE(noted("unexpected dialog \"Flipbook Properties\""));
}

TEST_F(AutomationRun, ExpectedMessagesAreTakenInOrderAndOneThatNeverCameFailsTheRun) {
    duringPlayback = [] {
        native::messageBox({u"Sorry, couldn't load a recording from the file:\n/x.bin", u"Recording Load Error",
                            native::MessageIcon::warning, {native::MessageButton::ok}, 0});
    };
    // One box appears and one is expected, so the list of expected messages is used up and the run
    // succeeds.
    play("play /tmp/r.xml\nexpect-message Recording Load Error\n");
    EXPECT_EQ(automation::exitCode(), 0);
    EXPECT_TRUE(noted("expected message box \"Recording Load Error\""));

    automation::reset();
    // Set back because play() returns as soon as closes is above 0.
    closes = 0;
    // The same single box now meets the first of two expectations; "Save Error" is still waiting
    // when playback ends, which gives exit code 3.
    play("play /tmp/r.xml\nexpect-message Recording Load Error\nexpect-message Save Error\n");
    EXPECT_EQ(automation::exitCode(), 3);
    EXPECT_TRUE(noted("expected message \"Save Error\" never came"));
}

TEST_F(AutomationRun, FailedActionsOfThePlaybackFailTheRunUnlessTheScriptCountsThem) {
    failedActions = 1;
    play("play /tmp/r.xml\n");
    EXPECT_EQ(automation::exitCode(), 3);
    EXPECT_TRUE(noted("1 recorded actions failed, 0 expected"));

    // Only the close counter is set back here, without automation::reset(), so the 0 expected
    // below also shows that a new run does not inherit the exit code 3 of the one before.
    closes = 0;
    play("play /tmp/r.xml\nexpect-failed-actions 1\n");
    EXPECT_EQ(automation::exitCode(), 0);
    EXPECT_TRUE(noted("1 recorded actions failed, as expected"));
}

TEST_F(AutomationRun, IsInertWithoutTheVariableAndABadScriptClosesTheFrameWithAFailure) {
    qunsetenv("QSP_TEST_AUTOMATION");
    EXPECT_FALSE(automation::start(frame, &AutomationRun::note, nullptr));
    drain();
    // After draining, a close request would have arrived, so 0 means that nothing was started.
    EXPECT_EQ(closes, 0);

    QTemporaryDir folder;
    const QString path = folder.filePath("script");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("play /tmp/r.xml\nwait 100\n");
    // Closed before start() so that the text has reached the disk when the script is read.
    file.close();
    qputenv("QSP_TEST_AUTOMATION", path.toLocal8Bit());
    // True although the script is bad: the return value tells that automation was asked for, and
    // the failure shows later through the close, the exit code and the note.
    EXPECT_TRUE(automation::start(frame, &AutomationRun::note, nullptr));
    // Removed before the next ASSERT, which could leave the test early and let the variable leak
    // into later ones.
    qunsetenv("QSP_TEST_AUTOMATION");
    ASSERT_TRUE(pollUntil([this] { return closes > 0; }));
    EXPECT_EQ(playbacks, 0);
    EXPECT_EQ(automation::exitCode(), 3);
    EXPECT_TRUE(noted("line 2: unknown command \"wait\""));
}

}  // namespace
