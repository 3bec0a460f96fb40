/*
 * Connects the flipbook timeline pane to the open animated document. One shared controller follows
 * documents opening and closing, attaches to the panel on first need, and turns panel actions and
 * timeline commands into calls on the document. Most frame changes and playback go through
 * performFrameOperation, which finishes pending tool work first. Signals come back from the
 * document to refresh thumbnails and keep the visible frame range valid. Nearly every method tests
 * m_document, and code that touches m_panel calls attachedPanel first, because either can be null.
 */
#include "UI/Panes/Timeline/TimelinePanelController.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include "Canvas/View/PindleViewController.h"
#include "Commands/Actions/FlipbookPlayback.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
#include "Session/Documents/FlipbookDocument.h"
#include "Toolkit/Win32/WinFakeMainWindow.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Panes/Timeline/FlipBookExport.h"
#include "UI/Panes/Timeline/TimelinePanel.h"
#include "UI/Panes/Timeline/TimelineTexts.h"
#include "XML/MessageBox.h"
#include "XML/UserPreferences.h"

namespace {

const char16_t* const kPreviousGhostColorKey = u"Flipbook Prev Ghost Color";
const char16_t* const kNextGhostColorKey = u"Flipbook Next Ghost Color";

struct TintRow {
    int32_t command;
    uint8_t r, g, b;
};

// The colour-label commands' tints; "Gray" tints black.
constexpr TintRow kTints[] = {
    {2134, 255, 0, 0},   {2135, 255, 127, 0}, {2136, 255, 255, 0}, {2137, 0, 255, 0},
    {2138, 0, 0, 255},   {2139, 255, 0, 255}, {2140, 0, 0, 0},
};

// Presses in windows of Qt's own (the colour editor, the dialogs) never pass the platform layer's
// message filter, which sees only keys of those: while a flipbook plays they stop it and are swallowed,
// as presses in the program's native windows are.
class PlaybackPressFilter final : public QObject {
public:
    // The controller is borrowed, not owned. It has to outlive the filter, which playbackStopped
    // removes.
    explicit PlaybackPressFilter(TpTimelinePanelControllerImpl* controller) : m_controller(controller) {}

protected:
    // Installed on the application object, so it sees events for every Qt object in the program.
    // Only a press or double-click is considered; the rest pass through untouched.
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) {
            return false;
        }
        // True swallows the press, which happens only if something was playing. Stopping also
        // uninstalls this filter and schedules its deletion, so the object still exists when the
        // call returns here.
        return m_controller->stopIfPlaying();
    }

private:
    TpTimelinePanelControllerImpl* m_controller;
};

// Set only between a successful playback start and playbackStopped. A null value is what allows
// startPlayback to install a new filter.
PlaybackPressFilter* g_pressFilter = nullptr;

}  // namespace

// Packs the tint with red in the low byte and full alpha in the high byte: command 2135 (255, 127,
// 0) gives 0xFF007FFF. A command without a row, such as the "no colour" label, returns a default
// TpGhostTint.
TpGhostTint ghostColorFromCommand(int32_t command) {
    TpGhostTint tint;
    for (const TintRow& row : kTints) {
        if (row.command == command) {
            tint.tinted = true;
            tint.rgba = uint32_t(row.r) | uint32_t(row.g) << 8 | uint32_t(row.b) << 16 | 0xFF000000u;
        }
    }
    return tint;
}

TpTimelinePanelControllerImpl& TpTimelinePanelControllerImpl::instance() {
    // Built on first use and never deleted here, so the destructor does not run on its own during
    // static teardown.
    static TpTimelinePanelControllerImpl* controller = new TpTimelinePanelControllerImpl;
    return *controller;
}

// Both ghost colours are registered as preferences holding a command number, not a colour. The
// keys have to match those resetPreferences uses.
TpTimelinePanelControllerImpl::TpTimelinePanelControllerImpl()
    : m_previousGhostColor(omUserPreference::registerInt(kPreviousGhostColorKey, kNoColor, 0)),
      m_nextGhostColor(omUserPreference::registerInt(kNextGhostColorKey, kNoColor, 0)) {
    omPreferenceResetEventHandler::addHandler(this);
}

TpTimelinePanelControllerImpl::~TpTimelinePanelControllerImpl() {
    if (m_panel != nullptr) {
        // The panel can outlive this object, so its pointers back are cleared.
        m_panel->setController(nullptr);
        m_panel->setDelegate(nullptr);
    }
    omPreferenceResetEventHandler::removeHandler(this);
    m_documentConnections.clear();
}

void TpTimelinePanelControllerImpl::connectToWindowController(TpMainWindowController& controller) {
    // Only the first call connects anything. Later calls return before either callback list is
    // touched, so a document is not reported twice.
    if (m_openedConnection != nullptr) {
        return;
    }
    m_openedConnection = omRTB::connect(controller.newDocumentCallbacks, this,
                                        &TpTimelinePanelControllerImpl::onWindowControllerDocument);
    omRTB::connect(controller.documentClosedCallbacks, this, &TpTimelinePanelControllerImpl::onWindowControllerClosing);
}

void TpTimelinePanelControllerImpl::onWindowControllerDocument(TpPindleDocument* document) {
    documentOpened(document);
}

void TpTimelinePanelControllerImpl::onWindowControllerClosing(TpPindleDocument* document) {
    documentClosing(document);
}

// ---- the pane --------------------------------------------------------------------------------------------------

TpPane* TpTimelinePanelControllerImpl::pane() {
    return attachedPanel();
}

// The panel is fetched from the pane manager (which makes it) when first needed, and given this
// controller and delegate.
TpTimelinePanel* TpTimelinePanelControllerImpl::attachedPanel() {
    // The pane manager deletes its panes when the main window goes.
    if (TpPaneMgr::instance().isReleased()) {
        // Drops the pointer because the panel may already be gone. This is why callers go through
        // attachedPanel before using m_panel, even when it was set earlier.
        m_panel = nullptr;
        return nullptr;
    }
    // The fetch is tried once. The flag is set before the pane manager is asked, so a nested call
    // made while the panel is being built gets null instead of starting a second fetch. If the
    // manager gives no panel of the right type, the result stays null.
    if (m_panel == nullptr && !m_panelFetched) {
        m_panelFetched = true;
        m_panel = dynamic_cast<TpTimelinePanel*>(TpPaneMgr::instance().timelinePanel());
        if (m_panel != nullptr) {
            m_panel->setController(this);
            m_panel->setDelegate(this);
        }
    }
    return m_panel;
}

void TpTimelinePanelControllerImpl::showPane() {
    if (m_document == nullptr || attachedPanel() == nullptr) {
        return;
    }
    // Range and width are adjusted only when the panel is about to appear; a panel already on
    // screen keeps what the user has set.
    if (!m_panel->isVisible()) {
        int width = 1280;
        if (TpPindleViewController* view = TpPindleViewController::current()) {
            width = view->windowWidth();
        }
        // The display scale applies only to the widest layout; the two narrower ones use fixed
        // widths.
        float scale = 1.0f;
        if (omUI::WinFakeMainWindow* main = omUI::WinFakeMainWindow::instance()) {
            if (main->nativeHandle() != nullptr) {
                scale = dpiScaleForWindow(main->nativeHandle());
            }
        }
        // Three layouts by view width: from 1280 up, 24 frames; from 1024 to 1279, 20 frames;
        // below 1024, 12 frames.
        int allowed = 24;
        int panelWidth = int(1100 * scale);
        if (width < 1024) {
            allowed = 12;
            panelWidth = 640;
        } else if (width < 1280) {
            allowed = 20;
            panelWidth = 796;
        }
        // The panel takes at most 70% of the view. With a width of 800 the chosen 640 is cut to
        // 560; with 1000 the limit is 700 and 640 stands.
        if (panelWidth > 0.7 * width) {
            panelWidth = int(0.7 * width);
        }
        // Both ends of the range are inclusive, hence the +1. A range starting at 5 with 20 frames
        // allowed ends at 24. A shorter range is not widened.
        if (viewEnd() - viewStart() + 1 > allowed) {
            setViewRangeEnd(viewStart() - 1 + allowed);
        }
        m_panel->fitToWidth(panelWidth);
    }
    TpPaneController::showPane();
}

void TpTimelinePanelControllerImpl::resetPreferences(int flags) {
    // Ghost colours are reset only when bit 8 is among the flags.
    if ((flags & 8) == 0) {
        return;
    }
    omUserPreference::resetByName(kPreviousGhostColorKey);
    omUserPreference::resetByName(kNextGhostColorKey);
    // With no document open there is nothing to push the colours to; documentOpened applies them
    // to the next one.
    if (m_document != nullptr) {
        applyGhostColors();
        if (attachedPanel() != nullptr) {
            m_panel->refresh();
        }
    }
}

void TpTimelinePanelControllerImpl::postResetPreferences(int flags) {
    if ((flags & (0x8 | 0x10)) == 0 || attachedPanel() == nullptr) {
        return;
    }
    // Applies the pane's own visibility state to the panel again after the reset.
    setPaneVisible(m_panel, isPaneVisible());
}

void TpTimelinePanelControllerImpl::toggleAutoKeyFrame() {
    setAutoKeyFrame(!isAutoKeyFrame());
}

// ---- frame operations ------------------------------------------------------------------------------------------

void TpTimelinePanelControllerImpl::showFrameLimitMessage() {
    omMessageBox(timelineText(u"An animation cannot contain more than 1000 frames."), omString::IString(),
                 kMessageBoxInformation, kMessageBoxOK, kMessageBoxResultOK);
}

// Common route for frame edits, navigation and playback. The meaning of a and b depends on the
// kind: a is a frame for kAdd and kGoTo, a count for kSetCount, and a play-all switch for kPlay;
// kMove uses both with insert. The frame limit is not checked here, so callers that add frames
// check it first.
void TpTimelinePanelControllerImpl::performFrameOperation(Kind kind, int32_t a, int32_t b, bool insert) {
    if (m_document == nullptr) {
        return;
    }
    // Must come before the current frame is read, so that the number used below is the one left
    // after any pending tool work has ended.
    TpPindleToolManagerServices::current().finishPendingOperations(true);
    // The frame list reads 0 as "after the last frame": the current frame is named.
    const uint32_t current = uint32_t(m_document->getCurrentFrame());
    switch (kind) {
        case kAdd:
            // Here 0 stands for the current frame, as addKeyFrame passes it;
            // addKeyFrameOnNextFrame passes a real number.
            m_document->addKeyframe(a == 0 ? current : uint32_t(a));
            break;
        case kInsert:
            m_document->insertFrame(current);
            break;
        case kDuplicate:
            m_document->duplicateKeyframe(current);
            break;
        case kClear:
            m_document->deleteKeyframe(current);
            break;
        case kMove:
            m_document->moveFrames(uint32_t(a), uint32_t(b), insert);
            break;
        case kGoTo:
            m_document->goToFrame(uint32_t(a));
            break;
        case kPlay:
            // Play is a toggle: while something plays, either play command stops it and the
            // play-all switch is ignored.
            if (m_playback != nullptr) {
                stopPlayback();
            } else {
                startPlayback(a != 0);
            }
            break;
        case kSetCount:
            m_document->setFrameCount(uint32_t(a));
            break;
    }
}

void TpTimelinePanelControllerImpl::addKeyFrame() {
    if (canAddKeyFrame(currentFrame())) {
        performFrameOperation(kAdd, 0);
    } else {
        showFrameLimitMessage();
    }
}

void TpTimelinePanelControllerImpl::insertEmptyFrame() {
    if (canInsertEmptyFrame(currentFrame())) {
        performFrameOperation(kInsert);
    } else {
        showFrameLimitMessage();
    }
}

void TpTimelinePanelControllerImpl::duplicateKeyFrame() {
    if (canDuplicateKeyFrame(currentFrame())) {
        performFrameOperation(kDuplicate);
    } else {
        showFrameLimitMessage();
    }
}

void TpTimelinePanelControllerImpl::clearKeyFrame() {
    // No limit check is needed, since clearing cannot push the animation past its maximum.
    performFrameOperation(kClear);
}

void TpTimelinePanelControllerImpl::moveFrame(int32_t from, int32_t to, bool insert) {
    performFrameOperation(kMove, from, to, insert);
}

void TpTimelinePanelControllerImpl::setViewRangeStart(int32_t frame) {
    if (m_document != nullptr) {
        m_document->setViewRangeStart(frame);
    }
}

void TpTimelinePanelControllerImpl::setViewRangeEnd(int32_t frame) {
    if (m_document != nullptr) {
        m_document->setViewRangeEnd(frame);
    }
}

void TpTimelinePanelControllerImpl::setFrameCount(int32_t count) {
    performFrameOperation(kSetCount, count);
}

void TpTimelinePanelControllerImpl::goToFrame(int32_t frame) {
    performFrameOperation(kGoTo, frame);
}

void TpTimelinePanelControllerImpl::goToFirstFrame() {
    performFrameOperation(kGoTo, 1);
}

void TpTimelinePanelControllerImpl::goToPreviousFrame() {
    const int32_t current = currentFrame();
    // Wraps within the visible range, not the whole animation: with 5 to 10 in view, going back
    // from 5 leads to 10.
    performFrameOperation(kGoTo, current == viewStart() ? viewEnd() : current - 1);
}

void TpTimelinePanelControllerImpl::goToNextFrame() {
    const int32_t current = currentFrame();
    // The mirror of goToPreviousFrame: with 5 to 10 in view, 10 leads back to 5.
    performFrameOperation(kGoTo, current == viewEnd() ? viewStart() : current + 1);
}

void TpTimelinePanelControllerImpl::play() {
    performFrameOperation(kPlay, 0);
}

void TpTimelinePanelControllerImpl::playAll() {
    performFrameOperation(kPlay, 1);
}

// ---- ghosts --------------------------------------------------------------------------------------------------

void TpTimelinePanelControllerImpl::setPreviousGhostCount(int32_t count) {
    if (m_document != nullptr) {
        m_document->setOnionSkinPreviousCount(count);
    }
}

void TpTimelinePanelControllerImpl::setNextGhostCount(int32_t count) {
    if (m_document != nullptr) {
        m_document->setOnionSkinNextCount(count);
    }
}

void TpTimelinePanelControllerImpl::togglePreviousGhosts() {
    if (m_document != nullptr) {
        m_document->setOnionSkinPrevious(!m_document->onionSkinPrevious());
    }
}

void TpTimelinePanelControllerImpl::toggleNextGhosts() {
    if (m_document != nullptr) {
        m_document->setOnionSkinNext(!m_document->onionSkinNext());
    }
}

void TpTimelinePanelControllerImpl::setPreviousGhostColor(int32_t label) {
    // The label is stored even with no document, so a choice made then takes effect when one
    // opens.
    m_previousGhostColor = label;
    if (m_document != nullptr) {
        // Whether to tint and which colour are separate document settings, so both are set
        // together to stay in step.
        const TpGhostTint tint = ghostColorFromCommand(label);
        m_document->setOnionTintPrevious(tint.tinted);
        m_document->setOnionColorPrevious(tint.rgba);
    }
}

void TpTimelinePanelControllerImpl::setNextGhostColor(int32_t label) {
    m_nextGhostColor = label;
    if (m_document != nullptr) {
        const TpGhostTint tint = ghostColorFromCommand(label);
        m_document->setOnionTintNext(tint.tinted);
        m_document->setOnionColorNext(tint.rgba);
    }
}

// Assigns each stored label to itself for the side effect of sending its tint to the current
// document.
void TpTimelinePanelControllerImpl::applyGhostColors() {
    setPreviousGhostColor(m_previousGhostColor);
    setNextGhostColor(m_nextGhostColor);
}

int32_t TpTimelinePanelControllerImpl::previousGhostCount() {
    return m_document != nullptr ? m_document->onionSkinPreviousCount() : 1;
}

int32_t TpTimelinePanelControllerImpl::nextGhostCount() {
    return m_document != nullptr ? m_document->onionSkinNextCount() : 1;
}

// ---- background, queries -------------------------------------------------------------------------------------

void TpTimelinePanelControllerImpl::editBackground() {
    if (m_document != nullptr) {
        m_document->setEditBackground(true);
    }
}

// The timeline's eye shows and hides the background plane (not the background colour).
void TpTimelinePanelControllerImpl::setBackgroundVisible(bool visible) {
    if (m_document != nullptr) {
        m_document->setShowBackground(visible);
    }
}

bool TpTimelinePanelControllerImpl::isBackgroundVisible() {
    return m_document != nullptr && m_document->frameList().IsShowBackground();
}

int32_t TpTimelinePanelControllerImpl::frameCount() {
    return m_document != nullptr ? m_document->getFrameCount() : 0;
}

int32_t TpTimelinePanelControllerImpl::viewStart() {
    // With no document, start, end and current frame all read 1 while frameCount reads 0, so range
    // arithmetic in callers still works.
    return m_document != nullptr ? m_document->getViewRangeStart() : 1;
}

int32_t TpTimelinePanelControllerImpl::viewEnd() {
    return m_document != nullptr ? m_document->getViewRangeEnd() : 1;
}

int32_t TpTimelinePanelControllerImpl::currentFrame() {
    return m_document != nullptr ? m_document->getCurrentFrame() : 1;
}

bool TpTimelinePanelControllerImpl::isKeyFrame(int32_t frame) {
    // The lower bound is tested before the cast, since a negative frame would turn into a huge
    // unsigned number.
    return m_document != nullptr && frame >= 1 && m_document->isKeyframe(uint32_t(frame));
}

// The output is written only on success; on false the caller's value is left as it was.
bool TpTimelinePanelControllerImpl::currentKeyFrame(int32_t& frame) {
    if (m_document == nullptr) {
        return false;
    }
    const AnimFrame* shown = m_document->frameList().GetShownFrame();
    if (shown == nullptr) {
        return false;
    }
    frame = int32_t(shown->frameNumber);
    return true;
}

// The document copies a frame's picture at its own size; the cells want it fitted into theirs,
// centred and in proportion.
om::RefPtr<ilImage> TpTimelinePanelControllerImpl::frameThumbnail(int32_t frame, int32_t width, int32_t height) {
    // An empty reference means there is no picture; callers have to accept it.
    if (m_document == nullptr || width < 1 || height < 1 || frame < 1) {
        return {};
    }
    int32_t canvasWidth = 0, canvasHeight = 0;
    m_document->canvasSize(canvasWidth, canvasHeight);
    om::RefPtr<ilImage> picture = m_document->frameImage(uint32_t(frame), canvasWidth, canvasHeight);
    if (picture == nullptr || canvasWidth < 1 || canvasHeight < 1) {
        return {};
    }
    // This image owns the pixels and the wrapper below writes straight into them. Four bytes per
    // pixel means rows carry no padding, so the wrapper's plain interleaved layout matches.
    QImage source(canvasWidth, canvasHeight, QImage::Format_RGBA8888);
    {
        om::RefPtr<ilKVMemoryImg> wrap(
            new ilKVMemoryImg(source.bits(), canvasWidth, canvasHeight, 1, 4, ilUChar, ilInterleaved));
        wrap->copyTile(0, 0, 0, canvasWidth, canvasHeight, 1, picture.get(), 0, 0, 0, nullptr, 1);
    }
    // The smaller ratio keeps the whole canvas visible. A 1920 by 1080 canvas in a 96 by 96 cell
    // gives 0.05, so the picture is 96 by 54 and sits 21 pixels from the top.
    const double factor = std::min(double(width) / canvasWidth, double(height) / canvasHeight);
    // Rounds to the nearest pixel but never to zero: a 4000 by 10 canvas in a 64 by 64 cell would
    // come out 0 high and is drawn 1 high.
    const int fittedWidth = std::max(1, int(canvasWidth * factor + 0.5));
    const int fittedHeight = std::max(1, int(canvasHeight * factor + 0.5));
    QImage fitted(width, height, QImage::Format_RGBA8888);
    // A new QImage holds undefined pixels, so the margins around the picture have to be cleared.
    fitted.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image's pixels are read again.
        QPainter painter(&fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect((width - fittedWidth) / 2, (height - fittedHeight) / 2, fittedWidth, fittedHeight),
                          source);
    }
    fitted.convertTo(QImage::Format_RGBA8888);
    // This wrapper only borrows the pixels of a local image that is destroyed on return, so the
    // result is a second image built from it, not the wrapper itself.
    om::RefPtr<ilKVMemoryImg> wrap(new ilKVMemoryImg(fitted.bits(), width, height, 1, 4, ilUChar, ilInterleaved));
    return om::RefPtr<ilImage>(new ilKVMemoryImg(wrap.get()));
}

bool TpTimelinePanelControllerImpl::isAutoKeyFrame() {
    return m_document != nullptr && m_document->autoKeyframe();
}

void TpTimelinePanelControllerImpl::setAutoKeyFrame(bool on) {
    if (m_document != nullptr) {
        m_document->setAutoKeyframe(on);
    }
}

void TpTimelinePanelControllerImpl::beginScrub() {
    if (m_document != nullptr) {
        m_document->beginTimelinePreview();
    }
}

void TpTimelinePanelControllerImpl::endScrub() {
    // An end without a matching begin does nothing.
    if (m_document != nullptr && m_document->isTimelinePreviewing()) {
        m_document->endTimelinePreview();
    }
}

bool TpTimelinePanelControllerImpl::isScrubbing() {
    return m_document != nullptr && m_document->isTimelinePreviewing();
}

bool TpTimelinePanelControllerImpl::isEditingBackground() {
    return m_document != nullptr && m_document->isEditingBackground();
}

bool TpTimelinePanelControllerImpl::canAddKeyFrame(int32_t frame) {
    // The document is asked only once the frame is known to lie from 1 to kFrameLimit, which also
    // makes the cast to unsigned harmless. The other checks of this kind follow the same pattern.
    return m_document != nullptr && frame >= 1 && frame <= kFrameLimit && m_document->canAddKeyframe(uint32_t(frame));
}

bool TpTimelinePanelControllerImpl::canDuplicateKeyFrame(int32_t frame) {
    return m_document != nullptr && frame >= 1 && frame <= kFrameLimit &&
           m_document->canDuplicateKeyframe(uint32_t(frame));
}

bool TpTimelinePanelControllerImpl::canInsertEmptyFrame(int32_t frame) {
    return m_document != nullptr && frame >= 1 && frame <= kFrameLimit &&
           m_document->frameList().CanInsertFrame(uint32_t(frame));
}

bool TpTimelinePanelControllerImpl::canMoveFrame(int32_t from, int32_t to, bool insert) {
    return m_document != nullptr && from >= 1 && to >= 1 && from <= kFrameLimit && to <= kFrameLimit &&
           m_document->canMoveFrames(uint32_t(from), uint32_t(to), insert);
}

// ---- commands ------------------------------------------------------------------------------------------------

void TpTimelinePanelControllerImpl::runOperation(TpTimelineOperation operation) {
    // Without a document the add, insert and duplicate checks answer false, which would bring up
    // the frame limit message; returning here keeps commands from doing that.
    if (m_document == nullptr) {
        return;
    }
    switch (operation) {
        case TpTimelineOperation::PreviousFrame:
            goToPreviousFrame();
            break;
        case TpTimelineOperation::NextFrame:
            goToNextFrame();
            break;
        case TpTimelineOperation::AddKeyframeOnNextFrame:
            addKeyFrameOnNextFrame();
            break;
        case TpTimelineOperation::PreviousKeyframe:
            goToPreviousKeyFrame();
            break;
        case TpTimelineOperation::NextKeyframe:
            goToNextKeyFrame();
            break;
        case TpTimelineOperation::RemoveFrame:
            clearKeyFrame();
            break;
        case TpTimelineOperation::DuplicateKeyframe:
            duplicateKeyFrame();
            break;
        case TpTimelineOperation::InsertEmptyFrame:
            insertEmptyFrame();
            break;
        case TpTimelineOperation::GhostPrevious:
            togglePreviousGhosts();
            break;
        case TpTimelineOperation::GhostNext:
            toggleNextGhosts();
            break;
        case TpTimelineOperation::AutoKeyframe:
            toggleAutoKeyFrame();
            break;
        case TpTimelineOperation::PlayStop:
            play();
            break;
    }
}

// Moves on without overwriting: if the next frame is already a key frame it is only shown,
// otherwise a key frame is added there. At the limit nothing happens and no message appears.
void TpTimelinePanelControllerImpl::addKeyFrameOnNextFrame() {
    const int32_t next = currentFrame() + 1;
    if (isKeyFrame(next)) {
        performFrameOperation(kGoTo, next);
    } else if (next <= kFrameLimit) {
        performFrameOperation(kAdd, next);
    }
}

// Searches forward from the frame after the current one. It stops at the end of the visible range
// and does not wrap; if no key frame is found, the current frame stays.
void TpTimelinePanelControllerImpl::goToNextKeyFrame() {
    for (int32_t n = currentFrame() + 1; n <= viewEnd(); ++n) {
        if (isKeyFrame(n)) {
            performFrameOperation(kGoTo, n);
            return;
        }
    }
}

void TpTimelinePanelControllerImpl::goToPreviousKeyFrame() {
    for (int32_t n = currentFrame() - 1; n >= viewStart() && n >= 1; --n) {
        if (isKeyFrame(n)) {
            performFrameOperation(kGoTo, n);
            return;
        }
    }
}

// Finds the key frame at or before the current frame, since that one holds the picture: with key
// frames at 1 and 5 and the current frame at 7, the thumbnail of 5 is redrawn. A key frame outside
// the visible range is skipped.
void TpTimelinePanelControllerImpl::refreshCurrentKeyFrame() {
    if (m_document == nullptr || attachedPanel() == nullptr) {
        return;
    }
    int32_t n = currentFrame();
    while (n > 0 && !isKeyFrame(n)) {
        --n;
    }
    if (n >= viewStart() && n <= viewEnd()) {
        m_panel->refreshFrameThumbnail(n);
    }
}

// ---- playback -------------------------------------------------------------------------------------------------

void TpTimelinePanelControllerImpl::startPlayback(bool playAll) {
    // The panel is told before playback starts; if the start fails, playbackStopped sets it back.
    if (attachedPanel() != nullptr) {
        m_panel->setPlaying(true);
    }
    // Overwrites the pointer without freeing an old controller, so this may run only while nothing
    // is playing. performFrameOperation ensures that.
    m_playback = createPlaybackController(m_document, this);
    if (!m_playback->start(playAll, m_loop)) {
        playbackStopped();
        return;
    }
    // Installed only after a successful start, so a failed one leaves mouse presses alone.
    if (qApp != nullptr && g_pressFilter == nullptr) {
        g_pressFilter = new PlaybackPressFilter(this);
        qApp->installEventFilter(g_pressFilter);
    }
}

void TpTimelinePanelControllerImpl::stopPlayback() {
    if (m_playback != nullptr) {
        m_playback->stop();
    }
    playbackStopped();
}

// Shared clean-up for a normal stop and a failed start. It may be run again with nothing playing:
// both pointers are then null, and only the panel's playing state is set once more.
void TpTimelinePanelControllerImpl::playbackStopped() {
    if (g_pressFilter != nullptr) {
        // Stopping may run inside the filter's own event handling: it goes later.
        if (qApp != nullptr) {
            qApp->removeEventFilter(g_pressFilter);
        }
        g_pressFilter->deleteLater();
        g_pressFilter = nullptr;
    }
    // The member is cleared before the delete, so code reached from the destructor already sees
    // playback as over.
    TpPlaybackController* playback = m_playback;
    m_playback = nullptr;
    delete playback;
    if (attachedPanel() != nullptr) {
        m_panel->setPlaying(false);
    }
}

// The result says whether there was anything to stop, which the press filter uses to decide
// whether to swallow the press.
bool TpTimelinePanelControllerImpl::stopIfPlaying() {
    if (m_playback == nullptr) {
        return false;
    }
    stopPlayback();
    return true;
}

// ---- documents -------------------------------------------------------------------------------------------------

void TpTimelinePanelControllerImpl::documentOpened(TpPindleDocument* opened) {
    auto* flipbook = dynamic_cast<TpFlipbookDocument*>(opened);
    // Other kinds of document are ignored, and a flipbook already attached stays attached.
    if (flipbook == nullptr || !opened->isAnimated()) {
        return;
    }
    // The old document's connections go before the pointer changes, so its signals cannot be taken
    // for those of the new one.
    m_documentConnections.clear();
    m_document = flipbook;
    omRTB::connect(flipbook->framesChanged, this, &TpTimelinePanelControllerImpl::onFramesChanged,
                   m_documentConnections);
    omRTB::connect(flipbook->currentFrameChanged, this, &TpTimelinePanelControllerImpl::onCurrentFrameChanged,
                   m_documentConnections);
    omRTB::connect(flipbook->backgroundEditingChanged, this,
                   &TpTimelinePanelControllerImpl::onBackgroundEditingChanged, m_documentConnections);
    // Needs m_document set, as does showPane. The panel is refreshed last because showPane may
    // shorten the visible range.
    applyGhostColors();
    showPane();
    if (attachedPanel() != nullptr) {
        m_panel->update(15);
        m_panel->refreshFrames();
        m_panel->refresh();
    }
}

void TpTimelinePanelControllerImpl::documentClosing(TpPindleDocument* closing) {
    // A null argument closes whatever document is attached; any other document is ignored unless
    // it is the attached one.
    if (m_document == nullptr || (closing != nullptr && dynamic_cast<TpFlipbookDocument*>(closing) != m_document)) {
        return;
    }
    // Playback uses the document, so it stops first. m_document is cleared last, because hiding
    // and notifying the panel may still query this controller.
    stopIfPlaying();
    hidePane();
    if (attachedPanel() != nullptr) {
        m_panel->documentClosed();
    }
    m_documentConnections.clear();
    m_document = nullptr;
}

// Shifts the visible range just far enough to include the frame, keeping its length, and returns
// true if it moved. With 1 to 24 in view, frame 30 gives 7 to 30; with 10 to 33 in view, frame 3
// gives 3 to 26.
bool TpTimelinePanelControllerImpl::ensureFrameInView(int32_t frame) {
    const int32_t start = viewStart(), end = viewEnd();
    const int32_t span = end - start;
    if (uint32_t(frame) < uint32_t(start)) {
        // The leading end moves first in each direction, so the start does not pass the end
        // between the two calls.
        setViewRangeStart(frame);
        setViewRangeEnd(frame + span);
        return true;
    }
    if (uint32_t(frame) > uint32_t(end)) {
        setViewRangeEnd(frame);
        setViewRangeStart(frame - span);
        return true;
    }
    return false;
}

void TpTimelinePanelControllerImpl::onCurrentFrameChanged(uint32_t frame) {
    if (attachedPanel() == nullptr) {
        return;
    }
    if (ensureFrameInView(int32_t(frame))) {
        // The fuller update is used when the frame lies beyond the count the panel last cached.
        m_panel->update(int32_t(frame) > m_panel->cachedFrameCount() ? 15 : 7);
        m_panel->refresh();
    }
    m_panel->refreshFrames();
}

void TpTimelinePanelControllerImpl::onFramesChanged(uint32_t, const std::vector<uint32_t>& frames) {
    if (attachedPanel() == nullptr) {
        return;
    }
    for (uint32_t frame : frames) {
        m_panel->refreshFrameThumbnail(int32_t(frame));
    }
    const int32_t count = frameCount();
    // The panel's cached count shows whether frames were added or removed; if it is unchanged, the
    // visible range needs no correction.
    if (count != m_panel->cachedFrameCount()) {
        int32_t flags = 9;
        const int32_t span = viewEnd() - viewStart();
        // Pulls the range back inside a shortened animation, keeping its length where possible: 10
        // to 33 with 30 frames left becomes 7 to 30, and with 15 left becomes 1 to 15.
        if (viewEnd() > count) {
            setViewRangeEnd(count);
            setViewRangeStart(std::max(1, count - span));
            flags = 15;
        }
        // Keeps the start at least one frame before the last, when there are two or more: a range
        // of only frame 20 in a 20-frame animation starts at 19 instead. Adding 6 to the initial 9
        // gives the same 15 as above.
        if (viewStart() > count - 1) {
            setViewRangeStart(std::max(1, count - 1));
            flags |= 6;
        }
        m_panel->update(flags);
    }
    m_panel->refreshFrames();
}

void TpTimelinePanelControllerImpl::onBackgroundEditingChanged(bool) {
    if (attachedPanel() != nullptr) {
        m_panel->refreshFrames();
    }
}

// ---- services and installation ----------------------------------------------------------------------------------


void TpTimelinePaneServices::runTimelineOperation(TpTimelineOperation operation) {
    TpTimelinePanelControllerImpl::instance().runOperation(operation);
}

bool TpTimelinePaneServices::runFlipbookExportDialog(FlipBookExportSettings& settings) {
    TpWinFlipBookExportController& controller = TpWinFlipBookExportController::instance();
    // The shared dialog controller keeps its settings between runs, so the caller's are loaded
    // each time.
    controller.setSettings(settings);
    if (!controller.runDialog(TpApplication::instance() != nullptr ? TpApplication::instance()->mainWindowController() : nullptr)) {
        return false;
    }
    // Copied back only when the dialog is accepted; on cancel the caller's settings are unchanged.
    settings = controller.settings();
    return true;
}

void installTimelinePane() {
    TpPaneMgr& manager = TpPaneMgr::instance();
    // Only the recipe for the panel is registered here. The controller, by contrast, is created by
    // the instance call below if it does not exist yet.
    manager.registerMaker(TpPaneMgr::kTimelinePanel, [] { return new TpTimelinePanel; });
    manager.registerController(TpPaneMgr::kTimelinePanel, &TpTimelinePanelControllerImpl::instance());
}
