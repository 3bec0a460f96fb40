#pragma once
// The recorder behind the command manager's Action menu: the recording controls of
// omActionRecorderServices carried out by omActionRecorder. The application installs one at start-up
// (omActionRecorderServices::install). Requests for actions build the action with the constructor that
// commands use and submit it with perform set.

#include "Commands/Actions/ActionRecorder.h"
#include "Commands/CommandManager/Services/ActionRecorderServices.h"

class TpActionRecorderServices : public omActionRecorderServices {
public:
    void startRecording() override { omActionRecorder::instance().startRecording(); }
    void stopRecording() override { omActionRecorder::instance().stopRecording(); }
    void stopPlayback() override { omActionRecorder::instance().stopPlayback(); }
    bool isPlaying() override { return omActionRecorder::instance().isPlaying(); }
    void setSpeed(float speed) override { omActionRecorder::instance().setSpeed(speed); }
    // The runs of one Start Playback add up in one result.
    void resetPlaybackResult() override { m_result = omPlaybackResult(); }
    void play() override { omActionRecorder::instance().play(m_result); }
    // Actions whose request carries arguments are built with them; the others (plain actions only) are
    // made by name from the registry. Unknown names are dropped.
    void submit(const TpActionRequest& request) override;

    const omPlaybackResult& playbackResult() const { return m_result; }

private:
    omPlaybackResult m_result;
};
