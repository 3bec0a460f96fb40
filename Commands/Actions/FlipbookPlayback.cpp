/*
 * Drives flipbook playback with one shared timer and one shared message filter. start sets the
 * range and the clock, starts the timer and installs the filter through onStart; ticks then reach
 * frameStep, which shows the next frame once its time has come. Playback ends through stop, called
 * at the end of the range or, usually by way of the timeline, from the message filter. Ending it
 * can delete the controller while its own method is still running, so the code copies what it
 * needs beforehand.
 */
#include "Commands/Actions/FlipbookPlayback.h"

#include "Commands/CommandManager/AnimDocument.h"
#include "Platform/Timer.h"
#include "Commands/Actions/TimelinePanelController.h"
#include "native/Messages.h"

namespace {

constexpr int kTickMilliseconds = int(0.01 * 1000);

// The one timer of flipbook playback, and the controller it drives.
std::unique_ptr<omTimer> g_playbackTimer;
// Marks whose timer is running, so that a controller which has lost the timer to a later start
// neither stops nor destroys it.
TpPlaybackController* g_timerOwner = nullptr;

void tick(omTimer*, void* controller) {
    static_cast<TpPlaybackController*>(controller)->frameStep();
}

class StopwatchClock : public TpPlaybackClock {
public:
    void restart() override {
        m_watch.reset();
        m_watch.start();
    }
    void reset() override { m_watch.reset(); }
    double elapsedSeconds() override { return m_watch.elapsed(); }

private:
    omStopwatch m_watch;
};

// The playback filter in front of the platform layer's message filter.
TpWinPlaybackEventFilter* g_playbackFilter = nullptr;
native::MessageFilter g_previousFilter = nullptr;

bool offerToPlayback(native::MSG& message) {
    // The filter may end the playback, which removes it and puts the previous filter back.
    const native::MessageFilter previous = g_previousFilter;
    // A command message stops the playback but is not swallowed. By then g_previousFilter has been
    // cleared, and the copy taken above still passes the message on.
    if (g_playbackFilter != nullptr && g_playbackFilter->filter(message)) {
        return true;
    }
    return previous != nullptr && previous(message);
}

// Acts only for the filter now installed, so a late call from another controller changes nothing.
// The null test matters because two null pointers would compare equal.
void removeFilter(TpWinPlaybackEventFilter* filter) {
    if (g_playbackFilter == filter && filter != nullptr) {
        native::setMessageFilter(g_previousFilter);
        g_playbackFilter = nullptr;
        g_previousFilter = nullptr;
    }
}

}  // namespace

// ---- the controller -------------------------------------------------------------------------------

TpPlaybackController::TpPlaybackController(TpAnimDocument* document, TpTimelinePanelController* timeline)
    : m_document(document), m_timeline(timeline), m_stopwatch(new StopwatchClock), m_clock(m_stopwatch.get()) {}

TpPlaybackController::~TpPlaybackController() {
    if (g_timerOwner == this) {
        g_playbackTimer.reset();
        g_timerOwner = nullptr;
    }
}

void TpPlaybackController::setClock(TpPlaybackClock* clock) {
    m_clock = clock != nullptr ? clock : m_stopwatch.get();
}

bool TpPlaybackController::start(bool wholeFlipbook, bool loop) {
    if (m_document == nullptr) {
        return false;
    }
    // At a rate of 0 no frame would ever advance while the filter swallows the user's input.
    const int32_t rate = m_document->getFrameRate();
    if (rate <= 0) {
        return false;
    }
    m_firstFrame = wholeFlipbook ? 1 : m_document->getViewRangeStart();
    m_lastFrame = wholeFlipbook ? m_document->getFrameCount() : m_document->getViewRangeEnd();
    m_currentFrame = m_firstFrame;
    m_loop = loop;
    m_frameDuration = 1.0 / double(rate);
    m_document->beginPlayback();
    // The old timer is destroyed before its successor is made, whichever controller it served.
    g_playbackTimer.reset();
    g_playbackTimer = std::make_unique<omTimer>(kTickMilliseconds, &tick, this, true);
    g_timerOwner = this;
    m_clock->restart();
    g_playbackTimer->start();
    m_playing = true;
    onStart();
    return true;
}

void TpPlaybackController::stop() {
    if (!m_playing) {
        return;
    }
    // Cleared first, so a nested stop or a further tick returns at once. The timer object itself
    // remains until the next start or the owner's destructor.
    m_playing = false;
    onStop();
    if (g_timerOwner == this && g_playbackTimer) {
        g_playbackTimer->stop();
    }
    m_clock->reset();
    m_document->endPlayback();
}

void TpPlaybackController::frameStep() {
    if (!m_playing || m_clock->elapsedSeconds() < m_frameDuration) {
        return;
    }
    m_clock->restart();
    // With frames 1 to 3 and no loop, 2 and 3 are shown, and the next step reaches 4 and ends the
    // playback, so frame 3 keeps its full duration. In a loop, 4 becomes 1.
    ++m_currentFrame;
    if (m_currentFrame > m_lastFrame) {
        if (!m_loop) {
            // The timeline deletes this controller: nothing of it is touched afterwards.
            TpTimelinePanelController* timeline = m_timeline;
            stop();
            if (timeline != nullptr) {
                timeline->playbackEnded();
            }
            return;
        }
        m_currentFrame = m_firstFrame;
    }
    m_document->showFrame(m_currentFrame);
}

// ---- the message filter ---------------------------------------------------------------------------

bool TpWinPlaybackEventFilter::filter(native::MSG& message) {
    const native::UINT n = message.message;
    bool stop = false;
    bool swallow = false;
    // These stop the playback yet go on to the application, so a menu command or a press on the
    // window frame still takes effect.
    if (n == kNonClientLeftButtonDown || n == kCommand || n == kSystemCommand) {
        stop = true;
    } else if (n >= kKeyFirst && n <= kUnicodeChar) {
        // Tab, Enter and T belong to the timeline's own handling during playback.
        const native::WPARAM key = message.wParam;
        if (key != 9 && key != 13 && key != 0x54) {
            stop = swallow = true;
        }
    } else if (n == kLeftButtonDown || n == kRightButtonDown || n == kMiddleButtonDown) {
        stop = swallow = true;
    } else if (n == kMouseMove || n == kLeftButtonUp || n == kLeftButtonDoubleClick || n == kRightButtonUp ||
               n == kRightButtonDoubleClick || (n >= kMiddleButtonUp && n <= kHorizontalWheel)) {
        swallow = true;
    }
    if (stop) {
        // Stopping deletes the controller and this filter: the answer is decided before.
        TpPlaybackController* controller = m_controller;
        if (TpTimelinePanelController* timeline = controller->timeline()) {
            timeline->stopPlaybackIfPlaying();
        } else {
            controller->stop();
        }
    }
    return swallow;
}

// ---- the platform's controller --------------------------------------------------------------------

TpWinPlaybackController::TpWinPlaybackController(TpAnimDocument* document, TpTimelinePanelController* timeline)
    : TpPlaybackController(document, timeline), m_filter(this) {}

// The filter is a member, so it must leave the global pointer before it is destroyed. The base
// destructor handles the timer but cannot reach this class's onStop.
TpWinPlaybackController::~TpWinPlaybackController() {
    removeFilter(&m_filter);
}

TpWinPlaybackEventFilter* TpWinPlaybackController::installedFilter() {
    return g_playbackFilter;
}

void TpWinPlaybackController::onStart() {
    // If a playback filter is already in place, only the pointer changes. Installing again would
    // save offerToPlayback as its own predecessor, and unswallowed messages would recurse without
    // end.
    if (g_playbackFilter == nullptr) {
        g_previousFilter = native::setMessageFilter(&offerToPlayback);
    }
    g_playbackFilter = &m_filter;
}

void TpWinPlaybackController::onStop() {
    removeFilter(&m_filter);
}

TpPlaybackController* createPlaybackController(TpAnimDocument* document, TpTimelinePanelController* timeline) {
    return new TpWinPlaybackController(document, timeline);
}
