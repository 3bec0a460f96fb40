// The timeline's controller over a real flipbook document and paint manager: the frame operations of
// the buttons and commands, the frame limit, the wrap of previous and next inside the view range, the
// view range following the frames, the ghost tints, and playback with its input filter and a document
// that closes while it plays.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWidget>

#include "Session/Documents/tests/DocumentFixture.h"

#include "Commands/Actions/FlipbookPlayback.h"
#include "Engine/PaintManager/tests/StrokeFixture.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "Session/Documents/FlipbookDocument.h"
#include "Commands/Actions/FileActions.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "UI/Panes/Timeline/ImportImages.h"
#include "UI/Panes/Timeline/TimelinePanel.h"
#include "UI/Panes/Timeline/TimelinePanelController.h"
#include "native/MessageBox.h"

namespace {

using doctest::DocumentTest;
using tifftest::wide;

std::vector<std::string> g_boxes;

QAbstractButton* answerOk(QMessageBox& box) {
    g_boxes.push_back(box.text().toStdString());
    return box.button(QMessageBox::Ok);
}

// The pane manager's panel lives to the end of the run, as in the program, and goes with the manager's
// release there.
class ReleasePanes : public ::testing::Environment {
public:
    void TearDown() override { TpPaneMgr::instance().releaseAll(); }
};
::testing::Environment* const g_releasePanes = ::testing::AddGlobalTestEnvironment(new ReleasePanes);

class TimelineControllerTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        strokefixture::undoList();
        pm.ClearUndo();
        PaintManager::SetMaxAnimationFrames(1000);
        TpFlipbookDocument::resetSharedSettings();
        g_boxes.clear();
        native::setMessageBoxAnswerer(answerOk);
        // The controller keeps the panel of the pane manager: one without a window, as before it is shown.
        TpPaneMgr::instance().registerMaker(TpPaneMgr::kTimelinePanel, [] { return new TpTimelinePanel; });
    }
    void TearDown() override {
        controller().documentClosing(nullptr);
        native::setMessageBoxAnswerer(nullptr);
        DocumentTest::TearDown();
        TpFlipbookDocument::resetSharedSettings();
        pm.ClearUndo();
        strokefixture::removeUndoList();
    }
    static TpTimelinePanelControllerImpl& controller() { return TpTimelinePanelControllerImpl::instance(); }

    // A new flipbook of the length, attached as the canvas view does it and opened in the timeline.
    TpFlipbookDocument& flipbook(int32_t length = 12) {
        auto document = std::make_unique<TpFlipbookDocument>();
        document->setupFlipbook(48, 32, 12, length);
        document->prepareNew(wide(std::string()));
        TpFlipbookDocument& made = *document;
        attach(made);
        documents.push_back(std::move(document));
        controller().documentOpened(&made);
        return made;
    }
    static std::vector<int32_t> keyframes(TpFlipbookDocument& document) {
        std::vector<int32_t> found;
        for (int32_t n = 1; n <= document.getFrameCount(); ++n) {
            if (document.isKeyframe(uint32_t(n))) {
                found.push_back(n);
            }
        }
        return found;
    }
};

TEST_F(TimelineControllerTest, FrameOperationsEditTheCurrentFrameOfTheFlipbook) {
    TpFlipbookDocument& book = flipbook(12);
    TpTimelinePanelControllerImpl& c = controller();
    ASSERT_TRUE(c.hasDocument());
    c.goToFrame(3);
    c.addKeyFrame();
    EXPECT_EQ(keyframes(book), (std::vector<int32_t>{3})) << "a key frame at the current frame, not after the last";
    c.goToFrame(5);
    c.addKeyFrame();
    // The duplicate takes the held frame after its key frame; the later key frame stays.
    c.goToFrame(3);
    c.duplicateKeyFrame();
    EXPECT_EQ(keyframes(book), (std::vector<int32_t>{3, 4, 5}));
    // An empty frame inserted at a key frame holds its drawing a frame longer.
    c.goToFrame(4);
    c.insertEmptyFrame();
    EXPECT_EQ(book.getFrameCount(), 13);
    EXPECT_EQ(keyframes(book), (std::vector<int32_t>{3, 4, 6}));
    // Clear on a held frame removes the frame; on a key frame it removes the drawing.
    c.goToFrame(5);
    c.clearKeyFrame();
    EXPECT_EQ(book.getFrameCount(), 12);
    EXPECT_EQ(keyframes(book), (std::vector<int32_t>{3, 4, 5}));
    c.goToFrame(4);
    c.clearKeyFrame();
    EXPECT_EQ(book.getFrameCount(), 12);
    EXPECT_EQ(keyframes(book), (std::vector<int32_t>{3, 5}));
    ASSERT_TRUE(c.canMoveFrame(5, 9, false));
    c.moveFrame(5, 9, false);
    EXPECT_EQ(keyframes(book), (std::vector<int32_t>{3, 9}));
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(TimelineControllerTest, TheFrameLimitRefusesWithItsMessage) {
    TpFlipbookDocument& book = flipbook(1000);
    TpTimelinePanelControllerImpl& c = controller();
    c.goToFrame(1000);
    c.insertEmptyFrame();
    EXPECT_EQ(book.getFrameCount(), 1000);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "An animation cannot contain more than 1000 frames.");
    // Command 2115 at frame 1000: a held frame 1001 is beyond the limit, so nothing happens.
    c.runOperation(TpTimelineOperation::AddKeyframeOnNextFrame);
    EXPECT_TRUE(keyframes(book).empty());
    EXPECT_FALSE(c.canAddKeyFrame(1001));
    EXPECT_FALSE(c.canDuplicateKeyFrame(1001));
    EXPECT_EQ(g_boxes.size(), 1u);
}

TEST_F(TimelineControllerTest, PreviousAndNextWrapInsideTheViewRange) {
    TpFlipbookDocument& book = flipbook(40);
    TpTimelinePanelControllerImpl& c = controller();
    c.setViewRangeStart(10);
    c.setViewRangeEnd(20);
    const struct {
        int32_t from;
        TpTimelineOperation operation;
        int32_t to;
    } cases[] = {
        {20, TpTimelineOperation::NextFrame, 10},     {10, TpTimelineOperation::PreviousFrame, 20},
        {15, TpTimelineOperation::NextFrame, 16},     {15, TpTimelineOperation::PreviousFrame, 14},
    };
    for (const auto& k : cases) {
        c.goToFrame(k.from);
        c.runOperation(k.operation);
        EXPECT_EQ(book.getCurrentFrame(), k.to) << k.from;
    }
    // A one-frame view: both land on its frame.
    c.setViewRangeStart(7);
    c.setViewRangeEnd(7);
    c.goToFrame(7);
    c.goToNextFrame();
    EXPECT_EQ(book.getCurrentFrame(), 7);
    c.goToPreviousFrame();
    EXPECT_EQ(book.getCurrentFrame(), 7);
}

TEST_F(TimelineControllerTest, TheViewFollowsTheCurrentFrameAndAShorterFlipbook) {
    TpFlipbookDocument& book = flipbook(100);
    TpTimelinePanelControllerImpl& c = controller();
    c.setViewRangeStart(10);
    c.setViewRangeEnd(20);
    c.goToFrame(25);
    EXPECT_EQ(book.getViewRangeStart(), 15);
    EXPECT_EQ(book.getViewRangeEnd(), 25);
    c.goToFrame(3);
    EXPECT_EQ(book.getViewRangeStart(), 3);
    EXPECT_EQ(book.getViewRangeEnd(), 13);
    // Shortened below the view: the view ends at the last frame and keeps its length, never before 1.
    c.setViewRangeStart(80);
    c.setViewRangeEnd(90);
    c.goToFrame(80);
    c.setFrameCount(50);
    EXPECT_EQ(book.getViewRangeEnd(), 50);
    EXPECT_EQ(book.getViewRangeStart(), 40);
    c.setViewRangeStart(1);
    c.setViewRangeEnd(50);
    c.setFrameCount(6);
    EXPECT_EQ(book.getViewRangeStart(), 1);
    EXPECT_EQ(book.getViewRangeEnd(), 6);
}

TEST_F(TimelineControllerTest, GhostTintsFollowTheColourLabelsAndAReset) {
    TpFlipbookDocument& book = flipbook(12);
    const struct {
        int32_t command;
        bool tinted;
        uint32_t rgba;
    } cases[] = {
        {2133, false, 0xFFFFFFFFu}, {2134, true, 0xFF0000FFu}, {2135, true, 0xFF007FFFu}, {2136, true, 0xFF00FFFFu},
        {2137, true, 0xFF00FF00u},  {2138, true, 0xFFFF0000u}, {2139, true, 0xFFFF00FFu}, {2140, true, 0xFF000000u},
        {9999, false, 0xFFFFFFFFu},
    };
    for (const auto& k : cases) {
        const TpGhostTint tint = ghostColorFromCommand(k.command);
        EXPECT_EQ(tint.tinted, k.tinted) << k.command;
        EXPECT_EQ(tint.rgba, k.rgba) << k.command;
    }
    TpTimelinePanelControllerImpl& c = controller();
    c.setPreviousGhostColor(2134);
    c.setNextGhostColor(2138);
    EXPECT_EQ(omUserPreference::lookupInt(u"Flipbook Prev Ghost Color"), 2134);
    EXPECT_EQ(omUserPreference::lookupInt(u"Flipbook Next Ghost Color"), 2138);
    c.resetPreferences(8);
    EXPECT_EQ(c.previousGhostColor(), 2133);
    EXPECT_EQ(c.nextGhostColor(), 2133);
    // The counts and switches reach the document's shared settings.
    c.setPreviousGhostCount(4);
    c.togglePreviousGhosts();
    EXPECT_EQ(book.onionSkinPreviousCount(), 4);
    EXPECT_TRUE(book.onionSkinPrevious());
}

TEST_F(TimelineControllerTest, AStillDocumentIsNotAttached) {
    controller().documentClosing(nullptr);
    TpStillDocument still;
    controller().documentOpened(&still);
    EXPECT_FALSE(controller().hasDocument());
    EXPECT_EQ(controller().frameCount(), 0);
}

// The playback filter: Tab, Enter and T pass, other keys and every press stop; motion is swallowed.
TEST_F(TimelineControllerTest, PlaybackStopsOnPressesAndMostKeysAndWhenTheDocumentCloses) {
    TpFlipbookDocument& book = flipbook(12);
    TpTimelinePanelControllerImpl& c = controller();
    const struct {
        native::UINT message;
        native::WPARAM key;
        bool stops;
        bool swallowed;
    } cases[] = {
        {0x0100, 9, false, false},    {0x0100, 13, false, false}, {0x0100, 0x54, false, false},
        {0x0100, 0x41, true, true},   {0x0102, 0x20, true, true}, {0x0201, 0, true, true},
        {0x0204, 0, true, true},      {0x0207, 0, true, true},    {0x0200, 0, false, true},
        {0x0111, 0, true, false},
    };
    for (const auto& k : cases) {
        c.play();
        ASSERT_TRUE(c.isPlaying());
        TpWinPlaybackEventFilter* filter = TpWinPlaybackController::installedFilter();
        ASSERT_NE(filter, nullptr);
        native::MSG message{};
        message.message = k.message;
        message.wParam = k.key;
        EXPECT_EQ(filter->filter(message), k.swallowed) << std::hex << k.message << " " << k.key;
        EXPECT_EQ(c.isPlaying(), !k.stops) << std::hex << k.message << " " << k.key;
        c.stopIfPlaying();
    }
    // A press in a window of Qt's own stops playback too, and is swallowed.
    {
        QWidget editor;
        c.play();
        ASSERT_TRUE(c.isPlaying());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        EXPECT_TRUE(QCoreApplication::sendEvent(&editor, &press)) << "swallowed";
        EXPECT_FALSE(c.isPlaying());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QMouseEvent later(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&editor, &later);
        EXPECT_FALSE(c.isPlaying()) << "after playback the presses are the widgets' again";
    }
    // Play and Play all stop a running playback, whichever started it.
    c.playAll();
    c.play();
    EXPECT_FALSE(c.isPlaying());
    // Closing the document while it plays stops playback first: no timer is left on the document.
    c.play();
    ASSERT_TRUE(c.isPlaying());
    c.documentClosing(&book);
    EXPECT_FALSE(c.isPlaying());
    EXPECT_EQ(TpWinPlaybackController::installedFilter(), nullptr);
    EXPECT_FALSE(c.hasDocument());
    EXPECT_FALSE(book.isPlaying());
}

// Images added to an open flipbook: no more than the flipbook can still take at its current frame.
TEST_F(TimelineControllerTest, ImagesAddedToAFlipbookAreCutToTheFramesItCanStillTake) {
    class FiveFiles : public TpImportImagesDialog {
    public:
        void getSelectedFiles(std::vector<omString::IString>& list) override {
            for (int n = 1; n <= 5; ++n) {
                list.push_back(omString::IString(("/nowhere/p" + std::to_string(n) + ".png").c_str(), omString::kUTF8Encoding));
            }
        }
        bool show() override { return true; }
    };
    // At the last of 1000 frames there is room for one.
    TpFlipbookDocument& book = flipbook(1000);
    controller().goToFrame(1000);
    currentDocumentSlot()->document = &book;
    ASSERT_TRUE(TpImportImagesController::isFlipbookOpen());
    TpImportImagesAction action(false);
    action.canvasWidth = 48;
    action.canvasHeight = 32;
    TpImportImagesController controller(&action);
    controller.setDialog(std::make_unique<FiveFiles>());
    const bool run = controller.run();
    currentDocumentSlot()->document = nullptr;
    ASSERT_TRUE(run);
    EXPECT_EQ(action.files.size(), 1u);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("Quillstead can only support up to 1000 frames."), std::string::npos) << g_boxes[0];
    EXPECT_NE(g_boxes[0].find("Only 1 image will be imported."), std::string::npos) << g_boxes[0];
}

}  // namespace
