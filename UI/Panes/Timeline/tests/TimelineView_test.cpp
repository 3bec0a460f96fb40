// The timeline's view against a fake flipbook behind its delegate: the panel's frame-number boxes and
// buttons, the thumbnail bar's cells, clicks, scrubs and drops, the repaint set of a current-frame
// change, and the scroll bar's geometry, drags and pages. Events are toolkit events in the receiving
// item's own units.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include <set>
#include <string>
#include <vector>

#include "Image/Memory/KVMemoryImg.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/PaneButton.h"
#include "Toolkit/Panes/PaneEditBox.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "UI/Panes/Timeline/BackgroundFrameRow.h"
#include "UI/Panes/Timeline/FrameThumbsBar.h"
#include "UI/Panes/Timeline/GhostColorItem.h"
#include "UI/Panes/Timeline/TimelinePanel.h"
#include "UI/Panes/Timeline/TimelineScrollBar.h"
#include "native/MessageBox.h"

namespace {

using omString::IString;

// Filled by answerOk in the order the boxes come up. The panel fixture clears it, and so does each
// row of the frame count test.
std::vector<std::string> g_messages;

// Presses OK on each box, so a warning that asks for consent, such as the one about cut key
// frames, is accepted and the change goes ahead.
QAbstractButton* answerOk(QMessageBox& box) {
    g_messages.push_back(box.text().toStdString());
    return box.button(QMessageBox::Ok);
}

// A flipbook as the delegate's answers: frames, view, current frame and key frames, and the calls.
class FakeFlipbook : public ITimelinePanelDelegate {
public:
    bool hasDocument() override { return true; }
    void addKeyFrame() override { keys.insert(current); }
    void insertEmptyFrame() override { ++count; }
    void duplicateKeyFrame() override {}
    void clearKeyFrame() override { keys.erase(current); }
    // Records the call and leaves the key frames alone, so several drops can be tried from one
    // starting state. The flag becomes 1 or 0 to fit the row of integers: a move from 1 to 3 with
    // insertion reads {1, 3, 1}.
    void moveFrame(int32_t from, int32_t to, bool insert) override {
        moves.push_back({from, to, insert ? 1 : 0});
    }
    // The setters store what they are given without a check. Any refusal or limit that the tests
    // see is therefore the work of the panel or the bar.
    void setViewRangeStart(int32_t frame) override { start = frame; }
    void setViewRangeEnd(int32_t frame) override { end = frame; }
    void setFrameCount(int32_t n) override { count = n; }
    // Each call is recorded, even one for the frame that is already current, so the tests can see
    // repeated visits.
    void goToFrame(int32_t frame) override {
        current = frame;
        visited.push_back(frame);
    }
    void setPreviousGhostCount(int32_t) override {}
    void setNextGhostCount(int32_t) override {}
    void togglePreviousGhosts() override {}
    void toggleNextGhosts() override {}
    void setPreviousGhostColor(int32_t) override {}
    void setNextGhostColor(int32_t) override {}
    // Assigns and returns the new state, not the one before the toggle.
    bool toggleLoop() override { return loop = !loop; }
    void goToFirstFrame() override { goToFrame(1); }
    void goToPreviousFrame() override {}
    void goToNextFrame() override {}
    void play() override {}
    void playAll() override {}
    void editBackground() override {}
    void setBackgroundVisible(bool) override {}
    bool isBackgroundVisible() override { return true; }
    int32_t frameCount() override { return count; }
    int32_t viewStart() override { return start; }
    int32_t viewEnd() override { return end; }
    int32_t currentFrame() override { return current; }
    bool isKeyFrame(int32_t frame) override { return keys.count(frame) != 0; }
    // Walks back from the current frame to the nearest key frame. With key frame 3 and current
    // frame 5 it gives 3. With no key frame at or before the current one it returns false and
    // leaves the argument as it was.
    bool currentKeyFrame(int32_t& frame) override {
        for (int32_t n = current; n >= 1; --n) {
            if (keys.count(n) != 0) {
                frame = n;
                return true;
            }
        }
        return false;
    }
    // A new image of the asked size on each call, with four channels of unsigned bytes, so that
    // cells have a picture to draw without a document.
    om::RefPtr<ilImage> frameThumbnail(int32_t, int32_t width, int32_t height) override {
        return om::RefPtr<ilImage>(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    }
    int32_t previousGhostCount() override { return 1; }
    int32_t nextGhostCount() override { return 1; }
    bool isLooping() override { return loop; }
    bool isAutoKeyFrame() override { return false; }
    void setAutoKeyFrame(bool) override {}
    void beginScrub() override { scrubbing = true, ++scrubs; }
    void endScrub() override { scrubbing = false; }
    bool isScrubbing() override { return scrubbing; }
    bool isEditingBackground() override { return false; }
    // The answers that the button states rest on. A frame that is already a key frame cannot
    // become one, and an insertion also needs the flipbook to be below 1000 frames.
    bool canAddKeyFrame(int32_t frame) override { return frame <= 1000 && keys.count(frame) == 0; }
    bool canDuplicateKeyFrame(int32_t frame) override { return frame <= 1000; }
    bool canInsertEmptyFrame(int32_t frame) override { return frame <= 1000 && count < 1000; }
    bool canMoveFrame(int32_t, int32_t, bool) override { return true; }

    // Frames count from 1 and the view includes both ends, so 10 to 20 shows eleven frames.
    int32_t count = 40, start = 10, end = 20, current = 10;
    std::set<int32_t> keys;
    bool loop = true, scrubbing = false;
    int scrubs = 0;
    std::vector<int32_t> visited;
    std::vector<std::vector<int32_t>> moves;
};

std::string utf8Of(const IString& text) {
    return std::string(text.asUTF8());
}

// The same point serves for all three positions, since the tests speak in the receiving item's own
// units. The first number is the button that changed and the second the buttons still held, as the
// three helpers below use them.
omUI::MouseEvent at(double x, double y, int button, int buttons) {
    return omUI::MouseEvent(omLinear::Point2d(x, y), omLinear::Point2d(x, y), omLinear::Point2d(x, y), button, buttons,
                            0, 0);
}
omUI::MouseEvent press(double x, double y) { return at(x, y, 1, 1); }
// No button changes here but one is still held, which makes the move part of a drag.
omUI::MouseEvent moveTo(double x, double y) { return at(x, y, 0, 1); }
omUI::MouseEvent release(double x, double y) { return at(x, y, 1, 0); }

// The panel's layout as its window's creation builds it, without the window.
class TimelinePanelTest : public ::testing::Test {
protected:
    TimelinePanelTest() {
        g_messages.clear();
        native::setMessageBoxAnswerer(answerOk);
        // The delegate is set before initialize(), so the flipbook is there to ask while the
        // layout is built.
        panel.setDelegate(&book);
        panel.initialize();
    }
    ~TimelinePanelTest() override { native::setMessageBoxAnswerer(nullptr); }
    // Goes straight to the handler that takes a committed text, without key events or focus.
    void commit(TpEditBox* box, const char* text) { panel.onFrameNumberCommitted(box, IString(text, omString::kUTF8Encoding)); }

    // The panel keeps a pointer to the book, so the book is declared first and destroyed last.
    FakeFlipbook book;
    TpTimelinePanel panel;
};

TEST_F(TimelinePanelTest, TheViewRangeBoxesRefuseWhatTheyCannotShow) {
    ASSERT_NE(panel.playbackStartBox(), nullptr);
    // The widest view in the rows below has 20 frames. With room for 30, the panel's width cannot
    // be what changes a result.
    ASSERT_GE(panel.visibleFrameCount(), 30);
    // Each row starts from the view 10 to 20 of 40 frames, a span of 10. A start of 25 moves the
    // end to 25 + 10 = 35. An end of 5 would put the start at -5, so it is held at 1. The number
    // is read as far as it goes: " +12x" counts as 12, while "abc" changes nothing.
    const struct {
        const char* box;
        const char* text;
        int32_t start, end;
    } cases[] = {
        {"start", "25", 25, 35},  // past the end: the end follows with the old span
        {"start", "1", 1, 20},
        {"start", "40", 10, 20},  // the last frame cannot start the view
        {"start", "0", 10, 20},   {"start", "abc", 10, 20}, {"start", "10", 10, 20},
        {"start", " +12x", 12, 20},
        {"end", "1", 10, 20},     // a view of one frame is refused
        {"end", "41", 10, 20},    {"end", "20", 10, 20},
        {"end", "15", 10, 15},    {"end", "5", 1, 5},      // before the start: the start follows
    };
    for (const auto& k : cases) {
        // The book is put back for each row, because an accepted value stays in it.
        book.start = 10, book.end = 20, book.current = 10;
        // The name is made a std::string because comparing two const char pointers would compare
        // addresses.
        const bool start = std::string(k.box) == "start";
        TpEditBox* box = start ? panel.playbackStartBox() : panel.playbackEndBox();
        commit(box, k.text);
        EXPECT_EQ(book.start, k.start) << k.box << " " << k.text;
        EXPECT_EQ(book.end, k.end) << k.box << " " << k.text;
        // Holds for refused values too: the text that was typed gives way to the view's real
        // number.
        EXPECT_EQ(box->value(), start ? book.start : book.end) << "the box shows the view again: " << k.text;
    }
    EXPECT_TRUE(g_messages.empty()) << "refused view values show no message";
}

TEST_F(TimelinePanelTest, TheFrameCountBoxWarnsAndKeepsItsLimits) {
    // Shortening to 25 frames cuts off key frame 30, so the user is asked, and the OK of answerOk
    // lets it through. Growing to 60 loses nothing and is silent. A text that is no number is
    // dropped without a message, unlike a number outside the limits.
    const struct {
        const char* text;
        int32_t count;
        const char* message;
    } cases[] = {
        {"1001", 40, "An animation cannot contain more than 1000 frames."},
        {"1", 40, "An animation should contain at least 2 frames."},
        {"25", 25, "Cut away keyframes will be deleted."},
        {"60", 60, ""},
        {"x", 40, ""},
    };
    for (const auto& k : cases) {
        // The view ends at 20, inside the shortest accepted count of 25, so the rows do not depend
        // on the view being moved.
        book.count = 40, book.start = 1, book.end = 20;
        book.keys = {1, 30};
        g_messages.clear();
        commit(panel.frameCountBox(), k.text);
        EXPECT_EQ(book.count, k.count) << k.text;
        // An empty message in the row means that no box came up at all, not a box with an empty
        // text.
        EXPECT_EQ(g_messages, std::string(k.message).empty() ? std::vector<std::string>{}
                                                              : std::vector<std::string>{k.message})
            << k.text;
    }
}

TEST_F(TimelinePanelTest, ButtonStatesFollowTheFlipbook) {
    // Frame 1 is a key frame of a flipbook at its smallest length. Both editing buttons checked
    // here are off, each for its own reason.
    book.count = 2, book.current = 1, book.keys = {1};
    panel.updateButtonStates();
    EXPECT_FALSE(panel.button(TpTimelinePanel::kClearKeyFrame)->isEnabled()) << "two frames cannot lose one";
    EXPECT_FALSE(panel.button(TpTimelinePanel::kAddKeyFrame)->isEnabled()) << "already a key frame";
    EXPECT_EQ(panel.button(TpTimelinePanel::kClearKeyFrame)->label(), IString(u"Clear keyframe"));
    // Frame 2 is a held frame, where the same button takes out the frame and not a drawing. The
    // label follows what a press would do.
    book.count = 40, book.current = 2;
    panel.updateButtonStates();
    EXPECT_TRUE(panel.button(TpTimelinePanel::kClearKeyFrame)->isEnabled());
    EXPECT_EQ(panel.button(TpTimelinePanel::kClearKeyFrame)->label(), IString(u"Remove empty frame"));
    // While playing the editing buttons stay off whatever the frame.
    panel.setPlaying(true);
    // Frame 3 is no key frame, so the add button would be on if nothing played. The refresh works
    // the states out again and must still keep them off.
    book.current = 3;
    panel.refreshFrames();
    EXPECT_FALSE(panel.button(TpTimelinePanel::kAddKeyFrame)->isEnabled());
    EXPECT_FALSE(panel.button(TpTimelinePanel::kInsertEmptyFrame)->isEnabled());
    panel.setPlaying(false);
    // Ending playback brings the buttons back by itself, without a call of updateButtonStates.
    EXPECT_TRUE(panel.button(TpTimelinePanel::kAddKeyFrame)->isEnabled());
    // The narrowest panel shows the view's cells and the two palettes.
    book.start = 5, book.end = 5;
    int minimum = 0, maximum = 0;
    panel.widthLimits(minimum, maximum);
    EXPECT_EQ(minimum, 309);
}

// ---- the thumbnail bar -----------------------------------------------------------------------------------------

class ThumbnailBarTest : public ::testing::Test {
protected:
    // The bar is handed the book's address, so the book is declared before it and outlives it.
    ThumbnailBarTest() : bar(new TpFrameThumbsBarLayout(&book, nullptr)) {
        // Three frames share 100 units. By the widths checked below, frame 1 covers 0 to 33, frame
        // 2 covers 33 to 67 and frame 3 covers 67 to 100. The x values of the clicks and drops in
        // the next tests rest on this.
        book.count = 12, book.start = 1, book.end = 3, book.current = 1;
        bar->setSize(100, 87);
        // Builds the cells from the size and the view, so it comes after both are set.
        bar->refresh();
    }
    FakeFlipbook book;
    om::RefPtr<TpFrameThumbsBarLayout> bar;
};

TEST_F(ThumbnailBarTest, CellsFillTheBarWithoutGaps) {
    std::vector<int> widths;
    std::vector<std::string> names;
    for (const auto& cell : bar->cells()) {
        widths.push_back(int(cell->frame().width()));
        names.push_back(cell->name().c_str());
    }
    // The odd unit goes to the middle cell, so that the widths add up to exactly 100.
    EXPECT_EQ(widths, (std::vector<int>{33, 34, 33}));
    EXPECT_EQ(names, (std::vector<std::string>{"1f", "2f", "3f"}));
    // Cells narrower than 20 are not made, but the bar still answers clicks.
    book.end = 12;
    bar->refresh();
    EXPECT_TRUE(bar->cells().empty());
    // Twelve frames in 100 units are 8.33 wide each. The press at 45 is 5.4 frames in, which is
    // frame 6, and the release at 47 falls in the same one. The temporary unique_ptr keeps the
    // event alive to the end of the statement and gives the call an object it can refer to.
    bar->onMouseEvent(*std::make_unique<omUI::MouseEvent>(press(45, 20)));
    bar->onMouseEvent(*std::make_unique<omUI::MouseEvent>(release(47, 22)));
    EXPECT_EQ(book.visited, (std::vector<int32_t>{6}));
}

TEST_F(ThumbnailBarTest, AClickWithinEightUnitsSelectsAndAScrubEndsOnAnyRelease) {
    // The event is taken by value, which gives the bar a named object to refer to for the length
    // of the call.
    const auto send = [this](omUI::MouseEvent event) { return bar->onMouseEvent(event); };
    // A held frame: the press and a release 7 units away select it.
    EXPECT_TRUE(send(press(50, 20)));
    EXPECT_TRUE(send(moveTo(55, 25)));
    // Seven units off in both directions is 9.9 in a straight line and still counts as a click, so
    // the limit applies to each axis on its own.
    EXPECT_TRUE(send(release(57, 27)));
    EXPECT_EQ(book.visited, (std::vector<int32_t>{2}));
    // Dragged 9 units, a held frame's picture neither selects nor moves.
    book.visited.clear();
    send(press(50, 20));
    send(moveTo(59, 20));
    send(release(59, 20));
    EXPECT_TRUE(book.visited.empty());
    EXPECT_TRUE(book.moves.empty());
    // A drag along the number strip scrubs; released over the dragged frame's own picture (no drop
    // target there) it still ends the scrub.
    send(press(10, 80));
    // At y 80 the press is on the number strip, while y 20 is on the picture. That choice, made at
    // the press, decides between scrubbing and dragging a frame.
    send(moveTo(60, 80));
    EXPECT_TRUE(book.scrubbing);
    send(moveTo(60, 80));
    // The press over frame 1 and two moves to the same place leave one visit in all, so a move
    // that stays within a frame does not go to it again.
    EXPECT_EQ(book.visited, (std::vector<int32_t>{2}));
    // 250 lies far beyond the bar's width of 100, as happens when the mouse leaves the bar during
    // a scrub.
    send(moveTo(250, 80));
    EXPECT_EQ(book.visited.back(), 3) << "past the right end the last visible frame";
    send(moveTo(15, 20));
    send(release(15, 20));
    EXPECT_FALSE(book.scrubbing);
    // Checks the type of the state, so the next press starts afresh and is not taken as part of
    // the old drag.
    EXPECT_NE(dynamic_cast<DragState::IdleState*>(bar->state()), nullptr);
}

TEST_F(ThumbnailBarTest, AKeyFrameDropsBeforeAfterOrOntoItsTarget) {
    book.keys = {1, 3};
    // Frame 3 covers 67 to 100, so a quarter is about 8 units: 70 is in the first, 95 in the last
    // and 83 between them. Before it reads as an insertion at 3, after it as an insertion at 4,
    // and onto it as a move to 3 without insertion. The held frame 2 has no such zones at its
    // middle, 50.
    const struct {
        double x;
        std::vector<int32_t> move;  // from, to, insert
    } cases[] = {
        {70, {1, 3, 1}},   // the first quarter of a key frame: before it
        {95, {1, 4, 1}},   // the last quarter: after it
        {83, {1, 3, 0}},   // its middle: onto it
        {50, {1, 2, 0}},   // a held frame: onto it
        {300, {1, 4, 1}},  // past the right end: after the last cell
    };
    for (const auto& k : cases) {
        book.moves.clear();
        // Frame 1 is a key frame, so a drag of its picture can move it. A held frame's picture
        // stays put, as the test above shows.
        bar->onMouseEvent(*std::make_unique<omUI::MouseEvent>(press(10, 20)));
        bar->onMouseEvent(*std::make_unique<omUI::MouseEvent>(moveTo(k.x, 20)));
        // The marker is up while the button is held and must be gone after the release, whatever
        // the kind of drop.
        EXPECT_TRUE(bar->isDropMarkerShown());
        bar->onMouseEvent(*std::make_unique<omUI::MouseEvent>(release(k.x, 20)));
        EXPECT_FALSE(bar->isDropMarkerShown());
        // Stops the test here if no move was recorded, because the next line reads the first
        // entry.
        ASSERT_EQ(book.moves.size(), 1u) << k.x;
        EXPECT_EQ(book.moves[0], k.move) << k.x;
    }
    // Dropped back over itself: nothing moves.
    book.moves.clear();
    bar->onMouseEvent(*std::make_unique<omUI::MouseEvent>(press(10, 20)));
    // At 30 the mouse is still over frame 1 but 20 units from the press, so this is a real drag
    // and not a click.
    bar->onMouseEvent(*std::make_unique<omUI::MouseEvent>(moveTo(30, 20)));
    bar->onMouseEvent(*std::make_unique<omUI::MouseEvent>(release(30, 20)));
    EXPECT_TRUE(book.moves.empty());
}

TEST_F(ThumbnailBarTest, ACurrentFrameChangeRepaintsOnlyTheCellsThatChangeLook) {
    book.count = 12, book.start = 1, book.end = 8, book.current = 1;
    // Eight frames in 320 units are 40 wide each, above the least width of 20, so the cells are
    // made.
    bar->setSize(320, 87);
    bar->refresh();
    // The new cells start out needing paint. Drawing them once clears that, and the checks below
    // then see the effect of the frame change alone.
    for (const auto& cell : bar->cells()) {
        cell->rep()->update(cell.get());
    }
    // Collects the cells that need paint and draws them at once, so each call reports what has
    // changed since the one before.
    const auto repainted = [this] {
        std::vector<int32_t> frames;
        for (const auto& cell : bar->cells()) {
            if (cell->rep()->isDirty()) {
                frames.push_back(cell->frameNumber());
                cell->rep()->update(cell.get());
            }
        }
        return frames;
    };
    book.current = 5;
    bar->currentFrameChanged();
    EXPECT_EQ(repainted(), (std::vector<int32_t>{1, 2, 5, 6})) << "the old and new current frames and their right neighbours";
    // The key frame is set without telling the bar. Going from 5 to 4 touches 5 and 6 for the old
    // frame and 4 and 5 for the new one, and the hold that now begins at 3 adds frame 3.
    book.keys = {3};
    book.current = 4;
    bar->currentFrameChanged();
    EXPECT_EQ(repainted(), (std::vector<int32_t>{3, 4, 5, 6})) << "the new hold from its key frame";
}

// ---- the scroll bar -------------------------------------------------------------------------------------------

class RecordingScrollDelegate : public ITimelineScrollBarDelegate {
public:
    // The frame comes by reference, so a delegate could correct it. This one answers yes or no and
    // leaves the value alone.
    bool validateViewStart(int32_t& s) override { return s >= 1; }
    bool validateViewEnd(int32_t& e) override { return e <= frames; }
    void scrollViewTo(int32_t s) override { scrolls.push_back(s); }
    void setViewStart(int32_t s) override { starts.push_back(s); }
    void setViewEnd(int32_t e) override { ends.push_back(e); }
    // Counts up and down, so it is 1 during a drag and 0 after it. A missing end or a second one
    // would show as another number.
    void beginViewDrag() override { ++drags; }
    void endViewDrag() override { --drags; }
    int32_t frames = 100;
    int drags = 0;
    std::vector<int32_t> scrolls, starts, ends;
};

TEST(TimelineScrollBar, GeometryDragsAndPages) {
    RecordingScrollDelegate delegate;
    om::RefPtr<TpTimelineScrollBar> bar(new TpTimelineScrollBar(&delegate, nullptr));
    // The expected sizes fit together: 404 less 24 for the two ends leaves 380. Of that, 80
    // belongs to the body whatever the view, and the other 300 over 100 frames gives a step of 3.
    // Ten visible frames make a body of 80 + 30 = 110.
    bar->setWidth(404);
    bar->setFrameCount(100);
    bar->setViewStart(1);
    bar->setViewEnd(10);
    // The setters are followed by relayout() before the geometry is read or an event is sent.
    bar->relayout();
    EXPECT_DOUBLE_EQ(bar->frameStep(), 3.0);
    EXPECT_EQ(bar->handleX(), 0);
    EXPECT_EQ(bar->bodyWidth(), 110);
    EXPECT_EQ(int(bar->body()->frame().x()), 12);
    // A drag of the body by less than a step changes nothing; far left stops at 1, far right at 100.
    const auto send = [&](omUI::MouseEvent event) { return bar->onMouseEvent(event); };
    // The body covers 12 to 122, so a press at 40 takes hold of it.
    send(press(40, 7));
    EXPECT_EQ(delegate.drags, 1);
    send(moveTo(42, 7));
    EXPECT_TRUE(delegate.scrolls.empty());
    send(moveTo(1000, 7));
    // The last start that still shows ten frames of 100 is 91, since both ends of the view count.
    EXPECT_EQ(delegate.scrolls.back(), 91);
    EXPECT_EQ(bar->viewEnd(), 100);
    send(release(1000, 7));
    EXPECT_EQ(delegate.drags, 0);
    // Paging: 1..10 of 100 pages right to 10..19; 5..14 pages left to 1..10.
    bar->setViewStart(1), bar->setViewEnd(10), bar->relayout();
    // 300 is on the track to the right of the body. A page moves by one frame less than the view
    // shows, here 9, so frame 10 stays visible as the new first frame.
    send(press(300, 7));
    send(release(300, 7));
    EXPECT_EQ(bar->viewStart(), 10);
    EXPECT_EQ(bar->viewEnd(), 19);
    EXPECT_EQ(delegate.drags, 0) << "a press on the track starts no drag";
    bar->setViewStart(5), bar->setViewEnd(14), bar->relayout();
    // 2 lies to the left of the body. A full page back from 5 would start at -4, so the view is
    // held at 1 and keeps its ten frames.
    send(press(2, 7));
    EXPECT_EQ(bar->viewStart(), 1);
    EXPECT_EQ(bar->viewEnd(), 10);
}

TEST(TimelineScrollBar, ABarWithNoRoomForStepsFillsWithItsBodyAndIgnoresDrags) {
    RecordingScrollDelegate delegate;
    om::RefPtr<TpTimelineScrollBar> bar(new TpTimelineScrollBar(&delegate, nullptr));
    // 104 less 24 leaves exactly the 80 that the body needs, and 90 leaves less. In both cases
    // nothing remains to share among the frames.
    for (int width : {104, 90}) {
        bar->setWidth(width);
        bar->setFrameCount(100);
        bar->setViewStart(3);
        bar->setViewEnd(6);
        bar->relayout();
        // With a step of 0 no distance stands for a frame. The drag of 540 units below must
        // therefore leave the view alone and not turn into a frame number.
        EXPECT_EQ(bar->frameStep(), 0.0) << width;
        EXPECT_EQ(bar->handleX(), 0) << width;
        EXPECT_EQ(bar->bodyWidth(), width - 24) << width;
        bar->onMouseEvent(*std::make_unique<omUI::MouseEvent>(press(40, 7)));
        bar->onMouseEvent(*std::make_unique<omUI::MouseEvent>(moveTo(-500, 7)));
        bar->onMouseEvent(*std::make_unique<omUI::MouseEvent>(release(-500, 7)));
        EXPECT_TRUE(delegate.scrolls.empty()) << width;
        EXPECT_EQ(bar->viewStart(), 3) << width;
    }
}

}  // namespace

// ---- the background row and the ghost colour item -------------------------------------------------------

class BackgroundBook : public FakeFlipbook {
public:
    // The base class ignores these calls and reports the background as visible. Here the
    // visibility is kept and the edits are counted, so a press on the eye can be told from one on
    // the row.
    void editBackground() override { ++edits; }
    void setBackgroundVisible(bool visible) override { shown = visible; }
    bool isBackgroundVisible() override { return shown; }
    int edits = 0;
    bool shown = false;
};

TEST(TimelineBackgroundRow, TheEyeShowsAndHidesAndTheRestOfTheRowEditsTheBackground) {
    BackgroundBook book;
    om::RefPtr<TpBackgroundFrameThumbsBarLayout> row(new TpBackgroundFrameThumbsBarLayout(&book, nullptr));
    row->setSize(400, 20);
    row->backgroundRep()->update(row.get());  // places the eye left of the centred label
    const auto send = [&](omUI::MouseEvent event) { return row->onMouseEvent(event); };
    // Find the eye: the first x along the row that the rep's test takes.
    double eye = -1;
    // Steps along the middle of the row and stops at the first hit. The press then aims 10 units
    // further in, so that it does not land on the eye's very edge.
    for (double x = 0; x < 400 && eye < 0; x += 1) {
        if (row->backgroundRep()->hitTestEye(x, 10)) {
            eye = x + 10;
        }
    }
    // The result is dropped. After the scan, the last point given to the rep is now one outside
    // the eye.
    row->backgroundRep()->hitTestEye(-1, -1);
    ASSERT_GT(eye, 0);
    EXPECT_TRUE(send(press(eye, 10)));
    EXPECT_TRUE(book.shown) << "the hidden background is shown";
    EXPECT_EQ(book.edits, 0) << "the eye does not make the background the edited frame";
    send(release(eye, 10));
    // A press at 5 misses the eye, so it falls to the rest of the row and counts as an edit.
    EXPECT_TRUE(send(press(5, 10)));
    EXPECT_EQ(book.edits, 1);
    EXPECT_FALSE(send(moveTo(5, 10))) << "a plain move over the row is not taken";
    EXPECT_FALSE(send(release(5, 40))) << "a release beyond the row is not the row's";
}

// The command that the next menu returns, where 0 stands for a menu closed without a choice.
int32_t g_picked = 0;
int g_menus = 0;

// Takes the place of the real menu: it ignores the position, counts the call and returns at once.
int32_t pickFromMenu(double, double) {
    ++g_menus;
    return g_picked;
}

// Keeps the commands in order and with repeats, so that a second announcement of the same colour
// can be seen.
struct ColourListener {
    void heard(std::uint32_t command) { heardCommands.push_back(int32_t(command)); }
    std::vector<int32_t> heardCommands;
    CallbackList trackingCallbacks;
};

TEST(TimelineGhostColorItem, APickIsStoredShownAndAnnouncedADismissalChangesNothing) {
    // The runner is set for the whole class and not for one item, so it is put back to null at the
    // end of the test.
    TpGhostColorLayout::setMenuRunner(&pickFromMenu);
    // 9999 matches no tint, and the item then shows the picture for no colour while it keeps the
    // command it was given.
    om::RefPtr<TpGhostColorLayout> item(new TpGhostColorLayout("ghost.prev.color", nullptr, 9999));
    EXPECT_EQ(utf8Of(item->swatchRep()->imageNames()[0]), "flipbook_colorghost_mm_nocolor.png");
    ColourListener listener;
    omRTB::connect(item->changed, &listener, &ColourListener::heard);
    g_picked = 0;
    EXPECT_TRUE(item->onMouseEvent(*std::make_unique<omUI::MouseEvent>(press(10, 10))));
    // The menu did open, so the unchanged command and the silent listener come from the dismissal
    // and not from a press that was missed.
    EXPECT_EQ(g_menus, 1);
    EXPECT_EQ(item->colourCommand(), 9999);
    EXPECT_TRUE(listener.heardCommands.empty());
    g_picked = 2136;
    item->onMouseEvent(*std::make_unique<omUI::MouseEvent>(press(10, 10)));
    item->onMouseEvent(*std::make_unique<omUI::MouseEvent>(press(10, 10)));
    EXPECT_EQ(item->colourCommand(), 2136);
    EXPECT_EQ(listener.heardCommands, (std::vector<int32_t>{2136, 2136})) << "the same tint again still tells";
    EXPECT_EQ(utf8Of(item->swatchRep()->imageNames()[0]), "flipbook_colorghost_mm_yellow.png");
    // At x 30 the press is outside the swatch. It is not taken, which leaves it to whatever lies
    // beside the item.
    EXPECT_FALSE(item->onMouseEvent(*std::make_unique<omUI::MouseEvent>(press(30, 10)))) << "beside the swatch";
    TpGhostColorLayout::setMenuRunner(nullptr);
}
