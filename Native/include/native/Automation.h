#pragma once
// Test-only driver of the whole program: inert unless the environment variable QSP_TEST_AUTOMATION
// names a script file. The script loads a recording through the frame's Action menu, plays it and
// closes the frame; every modal dialog the script does not expect is logged with its title, answered
// with its default and fails the run. Main thread only; needs the widget application.
//
// Script: one command a line, blank lines and lines starting with '#' ignored, nothing else allowed:
//   play <path>              the recording to load and play (exactly once; absolute path)
//   expect-message <text>    a message box whose title or text contains <text> comes next (in order)
//   expect-failed-actions <n> the number of recorded actions that fail in playback (0 unless given)
//   screenshot <path>        after playback, the screen as a PNG file at <path> (absolute) before closing
//   record                   before the recording is loaded: Start Recording (33222)
//   tablet-stroke <samples>  then a pen stroke on the canvas window: samples "x,y,pressure" in the
//                            canvas window's client pixels, separated by spaces (at least two)
//   save-recording <path>    then Stop (33220) and Save Recording As (33223) into <path> (absolute)

#include <string>
#include <vector>

#include "native/Types.h"

namespace native::automation {

struct Script {
    std::u16string recording;
    std::vector<std::u16string> expectedMessages;
    int expectedFailedActions = 0;
    std::u16string screenshot;
    // Live steps before the recording is played, in script order.
    struct TabletSample {
        double x = 0, y = 0, pressure = 0;
    };
    struct LiveStep {
        enum Kind { record, tabletStroke, saveRecording } kind = record;
        std::vector<TabletSample> samples;
        std::u16string path;
    };
    std::vector<LiveStep> liveSteps;
};

// Reads the script's text; false with a reason naming the line on any fault.
bool parseScript(const std::string& text, Script* script, std::string* error);

// Where the run's notes go besides standard error (the program's phase log).
using NoteSink = void (*)(const char* line);
// How many actions failed in the last playback, as the program's recorder counted them.
using FailedActions = int (*)();

// Called once the main frame exists. Without QSP_TEST_AUTOMATION false and nothing happens. Otherwise
// true: the script is read and its run begins on the frame's queue (a bad script closes the frame at
// once and fails the run).
bool start(HWND frame, NoteSink notes, FailedActions failedActions);
// Runs a parsed script against the frame: the recording's path answers the next file dialog, then the
// frame is sent Load Recording (33224) and Start Playback (33221), both posted; when playback has
// returned, the failed actions are counted and WM_CLOSE is posted.
void run(HWND frame, const Script& script, NoteSink notes, FailedActions failedActions);

// The exit code the run asks for: 0 while nothing went wrong, 3 after a bad script, an unexpected
// dialog, an expected message that never came or another count of failed actions.
int exitCode();
// Leaves the run: the dialog hooks are removed and the failure is forgotten (for tests).
void reset();

}  // namespace native::automation
