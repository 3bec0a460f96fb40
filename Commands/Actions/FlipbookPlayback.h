#pragma once
// Frame playback of a flipbook (not the playback of recorded actions): TpPlaybackController advances the
// document's current frame at its frame rate, over the whole flipbook or the range the timeline keeps in
// view, once or in a loop. A repeating 10 ms timer checks whether one frame duration has passed since the
// last frame change and then shows the next frame; at most one frame advances per tick, so a late tick
// never skips frames.
//
// TpWinPlaybackController adds the message filter that swallows pointer and key input while a flipbook
// plays and stops the playback on most of it. Until the application's native filter consults playback
// filters, the filter is offered every message of the main thread's pump first, through the platform
// layer's message filter, ahead of the filter that was installed before.
//
// Main thread only: the timer fires through the main thread's event loop.

#include <cstdint>
#include <memory>

#include "Commands/Actions/EventFilter.h"
#include "Base/Stopwatch.h"
#include "native/Types.h"

class TpAnimDocument;
class TpTimelinePanelController;

// The time since the last frame change. The default is the monotonic stopwatch; tests give a clock of
// their own.
class TpPlaybackClock {
public:
    virtual ~TpPlaybackClock() = default;
    virtual void restart() = 0;
    virtual void reset() = 0;
    virtual double elapsedSeconds() = 0;
};

class TpPlaybackController {
public:
    TpPlaybackController(TpAnimDocument* document, TpTimelinePanelController* timeline);
    // Stops the playback timer when it still drives this controller.
    virtual ~TpPlaybackController();
    TpPlaybackController(const TpPlaybackController&) = delete;
    TpPlaybackController& operator=(const TpPlaybackController&) = delete;

    // Plays frames 1 to the frame count (whole flipbook) or the view range, from its first frame. A
    // document whose frame rate is not positive cannot play: nothing starts and the answer is false.
    bool start(bool wholeFlipbook, bool loop);
    void stop();
    // The work of one timer tick.
    void frameStep();

    bool isPlaying() const { return m_playing; }
    int32_t firstFrame() const { return m_firstFrame; }
    int32_t lastFrame() const { return m_lastFrame; }
    int32_t currentFrame() const { return m_currentFrame; }
    bool isLooping() const { return m_loop; }
    double frameDuration() const { return m_frameDuration; }
    TpAnimDocument* document() const { return m_document; }
    TpTimelinePanelController* timeline() const { return m_timeline; }
    // Not owned; null goes back to the stopwatch.
    void setClock(TpPlaybackClock* clock);

protected:
    virtual void onStart() = 0;
    virtual void onStop() = 0;

private:
    TpAnimDocument* m_document;
    TpTimelinePanelController* m_timeline;
    int32_t m_firstFrame = 1;
    int32_t m_lastFrame = 1;
    int32_t m_currentFrame = 1;
    bool m_loop = false;
    bool m_playing = false;
    double m_frameDuration = 0;
    std::unique_ptr<TpPlaybackClock> m_stopwatch;
    TpPlaybackClock* m_clock;
};

class TpWinPlaybackController;

// Swallows pointer and key input during playback and stops the playback on most of it (through the
// timeline's stopPlaybackIfPlaying, which deletes the controller and this filter).
class TpWinPlaybackEventFilter : public TpEventFilter<native::MSG> {
public:
    // The message numbers the filter tells apart.
    enum : native::UINT {
        kNonClientLeftButtonDown = 0x00A1,
        kKeyFirst = 0x0100,
        kUnicodeChar = 0x0109,
        kCommand = 0x0111,
        kSystemCommand = 0x0112,
        kMouseMove = 0x0200,
        kLeftButtonDown = 0x0201,
        kLeftButtonUp = 0x0202,
        kLeftButtonDoubleClick = 0x0203,
        kRightButtonDown = 0x0204,
        kRightButtonUp = 0x0205,
        kRightButtonDoubleClick = 0x0206,
        kMiddleButtonDown = 0x0207,
        kMiddleButtonUp = 0x0208,
        kHorizontalWheel = 0x020E,
    };

    explicit TpWinPlaybackEventFilter(TpPlaybackController* controller) : m_controller(controller) {}
    bool filter(native::MSG& message) override;

private:
    TpPlaybackController* m_controller;
};

class TpWinPlaybackController : public TpPlaybackController {
public:
    TpWinPlaybackController(TpAnimDocument* document, TpTimelinePanelController* timeline);
    ~TpWinPlaybackController() override;

    // The filter installed while playing; null otherwise.
    static TpWinPlaybackEventFilter* installedFilter();

protected:
    void onStart() override;
    void onStop() override;

private:
    TpWinPlaybackEventFilter m_filter;
};

// The platform's playback controller for the timeline; owned by the caller.
TpPlaybackController* createPlaybackController(TpAnimDocument* document, TpTimelinePanelController* timeline);
