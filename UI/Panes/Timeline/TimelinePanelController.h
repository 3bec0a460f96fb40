#pragma once
// TpTimelinePanelControllerImpl: the one controller of the flipbook timeline (the commands' and the
// playback's TpTimelinePanelController). It implements the panel's delegate against the attached
// flipbook document, follows the window controller's documents, forwards the document's frame
// notifications to the panel, starts and stops playback, keeps the two ghost colour preferences, shows
// and hides the pane, and carries out the timeline commands of the command dispatcher.
//
// Frame edits first ask the tool manager to finish pending on-canvas operations, so that a floating
// selection or a transform is committed before the frames change. Main thread only.

#include <cstdint>
#include <vector>

#include "Base/CallbackList.h"
#include "Commands/Actions/TimelinePanelController.h"
#include "Commands/CommandManager/Services/PaneControllerServices.h"
#include "Toolkit/Panes/PaneController.h"
#include "UI/Panes/Timeline/TimelineDelegates.h"

class TpFlipbookDocument;
class TpMainWindowController;
class TpPindleDocument;
class TpPlaybackController;
class TpTimelinePanel;

// The tint of a ghost colour label (2134 red .. 2140 gray); any other id is untinted white.
struct TpGhostTint {
    bool tinted = false;
    // Red in the lowest byte, alpha in the highest.
    uint32_t rgba = 0xFFFFFFFFu;
};
TpGhostTint ghostColorFromCommand(int32_t command);

class TpTimelinePanelControllerImpl final : public TpTimelinePanelController,
                                            public TpPaneController,
                                            public ITimelinePanelDelegate {
public:
    static constexpr int32_t kNoColor = 2133;
    static constexpr int32_t kFrameLimit = 1000;

    // Made on first use, for the rest of the process. The timeline panel's maker must be registered
    // before (installTimelinePane does both).
    static TpTimelinePanelControllerImpl& instance();
    // Follows the documents of the window controller (once).
    void connectToWindowController(TpMainWindowController& controller);

    ~TpTimelinePanelControllerImpl() override;

    // ---- the playback's seam ------------------------------------------------------------------------
    void playbackEnded() override { playbackStopped(); }
    void stopPlaybackIfPlaying() override { stopIfPlaying(); }

    // ---- the pane controller ------------------------------------------------------------------------
    TpPane* pane() override;
    // Chooses the panel's width from the canvas view when the pane is not visible yet; nothing without
    // a document.
    void showPane() override;
    void paneCloseRequested() override { hidePane(); }
    // Bit 8: both ghost colours back to "No Color".
    void resetPreferences(int flags) override;
    // Bits 0x8 or 0x10: the pane re-placed at its default frame.
    void postResetPreferences(int flags) override;
    void toggleAutoKeyFrame();

    // ---- the delegate -------------------------------------------------------------------------------
    bool hasDocument() override { return m_document != nullptr; }
    void addKeyFrame() override;
    void insertEmptyFrame() override;
    void duplicateKeyFrame() override;
    void clearKeyFrame() override;
    void moveFrame(int32_t from, int32_t to, bool insert) override;
    void setViewRangeStart(int32_t frame) override;
    void setViewRangeEnd(int32_t frame) override;
    void setFrameCount(int32_t count) override;
    void goToFrame(int32_t frame) override;
    void setPreviousGhostCount(int32_t count) override;
    void setNextGhostCount(int32_t count) override;
    void togglePreviousGhosts() override;
    void toggleNextGhosts() override;
    void setPreviousGhostColor(int32_t label) override;
    void setNextGhostColor(int32_t label) override;
    bool toggleLoop() override { return m_loop = !m_loop; }
    void goToFirstFrame() override;
    void goToPreviousFrame() override;
    void goToNextFrame() override;
    void play() override;
    void playAll() override;
    void editBackground() override;
    void setBackgroundVisible(bool visible) override;
    bool isBackgroundVisible() override;
    int32_t frameCount() override;
    int32_t viewStart() override;
    int32_t viewEnd() override;
    int32_t currentFrame() override;
    bool isKeyFrame(int32_t frame) override;
    bool currentKeyFrame(int32_t& frame) override;
    om::RefPtr<ilImage> frameThumbnail(int32_t frame, int32_t width, int32_t height) override;
    int32_t previousGhostCount() override;
    int32_t nextGhostCount() override;
    bool isLooping() override { return m_loop; }
    bool isAutoKeyFrame() override;
    void setAutoKeyFrame(bool on) override;
    void beginScrub() override;
    void endScrub() override;
    bool isScrubbing() override;
    bool isEditingBackground() override;
    bool canAddKeyFrame(int32_t frame) override;
    bool canDuplicateKeyFrame(int32_t frame) override;
    bool canInsertEmptyFrame(int32_t frame) override;
    bool canMoveFrame(int32_t from, int32_t to, bool insert) override;

    // ---- commands -----------------------------------------------------------------------------------
    void runOperation(TpTimelineOperation operation);
    void addKeyFrameOnNextFrame();
    void goToNextKeyFrame();
    void goToPreviousKeyFrame();
    // Repaints the cell of the key frame that holds the current frame, when it is in view.
    void refreshCurrentKeyFrame();

    // ---- documents and playback ---------------------------------------------------------------------
    void documentOpened(TpPindleDocument* document);
    // Stops a running playback first: the document is going away under the playback timer.
    void documentClosing(TpPindleDocument* document);
    // Moves the view range by its own length so that it holds the frame; true when it moved.
    bool ensureFrameInView(int32_t frame);
    bool isPlaying() const { return m_playback != nullptr; }
    // Stops a running playback; answers whether one ran.
    bool stopIfPlaying();
    void playbackStopped();
    TpFlipbookDocument* document() const { return m_document; }
    TpTimelinePanel* panel() { return attachedPanel(); }
    int32_t previousGhostColor() const { return m_previousGhostColor; }
    int32_t nextGhostColor() const { return m_nextGhostColor; }

    // The frame-limit message.
    static void showFrameLimitMessage();

    CallbackList trackingCallbacks;

private:
    TpTimelinePanelControllerImpl();

    enum Kind : int32_t { kAdd = 0, kInsert, kDuplicate, kClear, kMove, kGoTo, kPlay, kSetCount };
    TpTimelinePanel* attachedPanel();
    void performFrameOperation(Kind kind, int32_t a = 0, int32_t b = 0, bool insert = false);
    void startPlayback(bool playAll);
    void stopPlayback();
    void applyGhostColors();

    void onFramesChanged(uint32_t current, const std::vector<uint32_t>& frames);
    void onCurrentFrameChanged(uint32_t frame);
    void onBackgroundEditingChanged(bool editing);
    void onWindowControllerDocument(TpPindleDocument* document);
    void onWindowControllerClosing(TpPindleDocument* document);

    CallbackList m_documentConnections;
    TpFlipbookDocument* m_document = nullptr;
    TpPlaybackController* m_playback = nullptr;
    bool m_loop = true;
    int32_t& m_previousGhostColor;
    int32_t& m_nextGhostColor;
    TpTimelinePanel* m_panel = nullptr;
    bool m_panelFetched = false;
    CallbackConnection* m_openedConnection = nullptr;
};

// The timeline's part of the command manager's pane services: the timeline operations and the flipbook
// export dialog; everything else goes on to the services given (null: the built-in ones).
class TpTimelinePaneServices : public TpPaneControllerServicesLink {
public:
    explicit TpTimelinePaneServices(TpPaneControllerServices* others = nullptr)
        : TpPaneControllerServicesLink(others) {}
    void runTimelineOperation(TpTimelineOperation operation) override;
    bool runFlipbookExportDialog(FlipBookExportSettings& settings) override;
};

// Registers the timeline panel's maker with the pane manager, makes the controller and registers it as
// the pane's controller.
void installTimelinePane();
