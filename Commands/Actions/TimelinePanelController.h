#pragma once
// The flipbook timeline's controller as flipbook playback reaches it. The timeline panel comes with the
// user interface; it creates the playback controller, starts it and deletes it when playback ends.

class TpTimelinePanelController {
public:
    virtual ~TpTimelinePanelController() = default;

    // Playback reached the end of a range played once: the timeline deletes the playback controller and
    // resets its play state.
    virtual void playbackEnded() = 0;
    // Stops playback when the timeline is playing (stop, then the end-of-playback handling).
    virtual void stopPlaybackIfPlaying() = 0;
};
