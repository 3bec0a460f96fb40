// The own-drawn panes on the platform layer's windows (offscreen), each against a QListWidget of the same
// size and rows redrawn and scrolled the same way:
//   LayerPane   100 layers: a whole redraw, and one scroll step (a row) with its redraw;
//   Timeline    200 frames: a whole redraw, and one scroll step (a frame) with its redraw;
//   ToolChoice  a click on a tool's button in the tool pane to the frame that shows it chosen with its
//               options bar filled (the fill tool's and the selection tool's items, as they build them),
//               against a QToolBar's exclusive action and a second tool bar cleared and refilled.
// A case's time is the work and every paint it causes, delivered before the next iteration; the counter
// "paints" says how many paint events one iteration delivered (a case that paints nothing is no figure).
#include <QActionGroup>
#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QToolBar>

#include <map>
#include <memory>
#include <string>

#include "BenchReport.h"
#include "PaneBench.h"
#include "Image/Memory/KVMemoryImg.h"
#include "UI/Panes/Layers/tests/window/LayerPaneTestSupport.h"
#include "UI/Panes/Timeline/TimelinePanel.h"
#include "UI/Panes/ToolPane/ToolItemDefinitions.h"
#include "UI/Panes/ToolPane/ToolOptionsPanel.h"
#include "UI/Panes/ToolPane/ToolPane.h"
#include "UI/Panes/ToolPane/ToolPaneController.h"
#include "XML/UserPreferences.h"
#include "UI/Panes/Timeline/TimelineScrollBar.h"

namespace {

using panebench::click;
using panebench::deliver;
using panebench::PaintCounter;
using panebench::reportPaints;


// ---- the reference: Qt's list widget with the rows of the same height and width ------------------------

struct ReferenceList {
    QListWidget list;
    // rowHeight is an item's extent along the scrolling direction: its height in a vertical list,
    // its width in a horizontal one. The other extent is the list's own less 20, so a horizontal
    // list 126 high gets items 106 high.
    ReferenceList(QSize size, int rows, int rowHeight, bool horizontal) {
        list.resize(size);
        list.setUniformItemSizes(true);
        // Per pixel scrolling makes the bar's values pixels; referenceScroll relies on it when it
        // adds rowHeight to move by one item.
        list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        if (horizontal) {
            // A single unwrapped line of items runs past the right edge, which gives the
            // horizontal bar its range.
            list.setFlow(QListView::LeftToRight);
            list.setWrapping(false);
        }
        // A row of 24 gets an icon of 20, a row of 60 one of 40. The row has to be higher than 4,
        // or the pixmap would be empty.
        const int icon = std::min(rowHeight - 4, 40);
        list.setIconSize(QSize(icon, icon));
        QPixmap picture(icon, icon);
        picture.fill(Qt::white);
        {
            // The block ends the painter before the pixmap is handed to the icons; a pixmap should
            // not be used while a painter is still active on it.
            QPainter painter(&picture);
            painter.fillRect(4, 4, icon / 2, icon / 2, QColor(0x20, 0x40, 0xc0));
        }
        for (int n = 0; n < rows; ++n) {
            auto* item = new QListWidgetItem(QIcon(picture), QStringLiteral("Layer %1").arg(n + 1));
            item->setSizeHint(horizontal ? QSize(rowHeight, size.height() - 20) : QSize(size.width() - 20, rowHeight));
            list.addItem(item);
        }
        // The first layout and paint are delivered here, so a counter made afterwards starts with
        // a list at rest.
        list.show();
        deliver();
    }
    QScrollBar* bar(bool horizontal) { return horizontal ? list.horizontalScrollBar() : list.verticalScrollBar(); }
};

void referenceRedraw(benchmark::State& state, QSize size, int rows, int rowHeight, bool horizontal) {
    ReferenceList reference(size, rows, rowHeight, horizontal);
    PaintCounter counter(reference.list.viewport());
    for (auto _ : state) {
        reference.list.viewport()->update();
        deliver();
    }
    reportPaints(state, counter);
}

void referenceScroll(benchmark::State& state, QSize size, int rows, int rowHeight, bool horizontal) {
    ReferenceList reference(size, rows, rowHeight, horizontal);
    QScrollBar* bar = reference.bar(horizontal);
    // Watches the viewport alone. The scroll bar's own repaint is part of the time but not of the
    // count.
    PaintCounter counter(reference.list.viewport());
    for (auto _ : state) {
        // Goes back to the start when a whole step no longer fits: with a step of 40 and a maximum
        // of 100 the values are 40, 80, 0. A step larger than the maximum would leave the bar at
        // 0, and reportPaints would then refuse the case for want of paints.
        bar->setValue(bar->value() + rowHeight > bar->maximum() ? 0 : bar->value() + rowHeight);
        deliver();
    }
    reportPaints(state, counter);
}

// ---- the layer pane ----------------------------------------------------------------------------------------

constexpr int kLayers = 100;

class LayerPaneBench : public layerpane_test::LayerPaneTest {
public:
    explicit LayerPaneBench(int layers) {
        // No test runner drives the fixture here, so the constructor and destructor call SetUp and
        // TearDown themselves. The empty TestBody is there only so that the class can be
        // instantiated.
        SetUp();
        // Two layers come with the document.
        for (int n = 2; n < layers; ++n) {
            // Starting at 2, the loop adds 98 layers for 100 and none for 2. The product wraps at
            // 32 bits and its low 24 bits become the colour below a full top byte, so neighbours
            // differ clearly: n = 2 gives 0xFF6EF362.
            addLayer(0xFF000000u | uint32_t(n * 2654435761u & 0xFFFFFFu), n % 40, n % 30, 8, 8);
        }
        rebuild();
    }
    ~LayerPaneBench() override { TearDown(); }
    void TestBody() override {}

    // Asks the pane being shown, so a LayerPaneBench has to be alive during the call, as in
    // layerRowHeight().
    static int rowHeight() { return shownPane()->layerRowHeight(); }
    TpLayerPane* pane() const { return window; }
    QWidget* hostWidget() const { return host(); }
    int32_t layerCount() const { return count(); }
};

void BM_LayerPaneRedraw_ours(benchmark::State& state) {
    LayerPaneBench bench(kLayers);
    // The case's name promises 100 layers; a fixture that starts with another number of layers
    // ends the case here instead of giving a figure for the wrong size.
    if (bench.layerCount() != kLayers) {
        state.SkipWithError("the document has not the layers asked for");
        return;
    }
    PaintCounter counter(bench.hostWidget());
    for (auto _ : state) {
        bench.pane()->invalidate(true, omUI::Rectangle());
        deliver();
    }
    reportPaints(state, counter);
}

QSize layerPaneSize() {
    // Two layers are what the document starts with, so nothing is added for the measuring. The
    // bench is torn down on return, before the reference list is made.
    LayerPaneBench bench(2);
    return bench.hostWidget()->size();
}
int layerRowHeight() {
    LayerPaneBench bench(2);
    return LayerPaneBench::rowHeight();
}

void BM_LayerPaneRedraw_reference(benchmark::State& state) {
    // Both helpers open and close a bench of their own, so the order in which the arguments are
    // evaluated does not matter.
    referenceRedraw(state, layerPaneSize(), kLayers, layerRowHeight(), false);
}

void BM_LayerPaneScroll_ours(benchmark::State& state) {
    LayerPaneBench bench(kLayers);
    TpLayerPane* pane = bench.pane();
    const double content = pane->layersLayout()->contentHeight();
    const double visible = pane->layersLayout()->visibleRectangle().height();
    // Also keeps the divisor of the step below above zero.
    if (content <= visible) {
        state.SkipWithError("the rows fit the pane: nothing to scroll");
        return;
    }
    // One row as a share of the scrollable distance. Rows of 40 in a content of 4000 with 400
    // visible give 40 / 3600, about 0.011, so some 90 steps lead from top to bottom.
    const double step = double(pane->layerRowHeight()) / (content - visible);
    double fraction = 0;
    PaintCounter counter(bench.hostWidget());
    for (auto _ : state) {
        // Starts again at the top when the next step would pass 1.0, so the pane is never asked
        // for a position beyond its end.
        fraction = fraction + step > 1.0 ? 0.0 : fraction + step;
        pane->scrollToFraction(fraction);
        deliver();
    }
    reportPaints(state, counter);
}

void BM_LayerPaneScroll_reference(benchmark::State& state) {
    referenceScroll(state, layerPaneSize(), kLayers, layerRowHeight(), false);
}

// ---- the timeline ------------------------------------------------------------------------------------------

constexpr int kFrames = 200;

// A flipbook as the delegate's answers, a key frame every fourth frame; its thumbnails are made once per
// size, as the document keeps its own.
class Flipbook : public ITimelinePanelDelegate {
public:
    bool hasDocument() override { return true; }
    // The editing and playing calls do nothing, so the flipbook stays the same through all
    // iterations. Only the view range and the current frame are kept.
    void addKeyFrame() override {}
    void insertEmptyFrame() override {}
    void duplicateKeyFrame() override {}
    void clearKeyFrame() override {}
    void moveFrame(int32_t, int32_t, bool) override {}
    // BM_TimelineScroll_ours reads start back to work out its next position, so the range has to
    // be stored as given; a setter that ignored it would leave the scroll at one place.
    void setViewRangeStart(int32_t frame) override { start = frame; }
    void setViewRangeEnd(int32_t frame) override { end = frame; }
    void setFrameCount(int32_t) override {}
    void goToFrame(int32_t frame) override { current = frame; }
    void setPreviousGhostCount(int32_t) override {}
    void setNextGhostCount(int32_t) override {}
    void togglePreviousGhosts() override {}
    void toggleNextGhosts() override {}
    void setPreviousGhostColor(int32_t) override {}
    void setNextGhostColor(int32_t) override {}
    bool toggleLoop() override { return true; }
    void goToFirstFrame() override {}
    void goToPreviousFrame() override {}
    void goToNextFrame() override {}
    void play() override {}
    void playAll() override {}
    void editBackground() override {}
    void setBackgroundVisible(bool) override {}
    bool isBackgroundVisible() override { return true; }
    int32_t frameCount() override { return kFrames; }
    int32_t viewStart() override { return start; }
    int32_t viewEnd() override { return end; }
    int32_t currentFrame() override { return current; }
    // Frames count from 1, so the key frames are 1, 5, 9 and so on up to 197.
    bool isKeyFrame(int32_t frame) override { return frame % 4 == 1; }
    bool currentKeyFrame(int32_t& frame) override {
        // The last key frame at or before the current one: 3 gives 3 - 2 = 1, 8 gives 8 - 3 = 5,
        // and 5 gives itself. Frame 1 is a key frame, so there is an answer for every current
        // frame from 1 up.
        frame = current - (current - 1) % 4;
        return true;
    }
    om::RefPtr<ilImage> frameThumbnail(int32_t, int32_t width, int32_t height) override {
        // Width in the upper half of the key and height in the lower keep 80 by 45 apart from 45
        // by 80. The frame number is left out, so all frames share one image per size. The
        // reference is to the map's own slot, so filling it below also stores the image.
        om::RefPtr<ilImage>& made = thumbnails[uint64_t(uint32_t(width)) << 32 | uint32_t(height)];
        if (!made) {
            made = om::RefPtr<ilImage>(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
        }
        return made;
    }
    int32_t previousGhostCount() override { return 1; }
    int32_t nextGhostCount() override { return 1; }
    bool isLooping() override { return true; }
    bool isAutoKeyFrame() override { return false; }
    void setAutoKeyFrame(bool) override {}
    void beginScrub() override {}
    void endScrub() override {}
    bool isScrubbing() override { return false; }
    bool isEditingBackground() override { return false; }
    bool canAddKeyFrame(int32_t) override { return true; }
    bool canDuplicateKeyFrame(int32_t) override { return true; }
    bool canInsertEmptyFrame(int32_t) override { return true; }
    bool canMoveFrame(int32_t, int32_t, bool) override { return true; }

    int32_t start = 1, end = 24, current = 3;
    std::map<uint64_t, om::RefPtr<ilImage>> thumbnails;
};

class TimelineController : public TpPaneController {
public:
    TpPane* pane() override { return TpPaneMgr::instance().timelinePanel(); }
};

// The panel as the program shows it in a 1280 pixel window: 1100 pixels wide, 24 frames in view.
struct TimelineBench {
    // The panel is handed the addresses of book and controller, so both are members that live as
    // long as the bench. The panel itself comes from the pane manager and is not deleted here.
    Flipbook book;
    TimelineController controller;
    TpTimelinePanel* panel = nullptr;
    TimelineBench() {
        // Several cases make a TimelineBench, one after the other; the static runs the
        // registration only for the first.
        static const bool registered = [] {
            TpPaneMgr::instance().registerMaker(TpPaneMgr::kTimelinePanel, [] { return new TpTimelinePanel; });
            return true;
        }();
        (void)registered;
        panel = dynamic_cast<TpTimelinePanel*>(controller.pane());
        if (panel == nullptr) {
            return;
        }
        panel->setController(&controller);
        panel->setDelegate(&book);
        // Width, controller and delegate are set before the pane is shown, so its first paint
        // already has the flipbook and the final size.
        panel->fitToWidth(1100);
        controller.showPane();
        panel->update(1 | 2 | 4 | 8);
        deliver();
    }
    ~TimelineBench() {
        if (panel != nullptr) {
            controller.hidePane();
            // The delegate is a member of this bench and is about to go, so it is taken off the
            // panel once the pane is hidden.
            panel->setDelegate(nullptr);
            deliver();
        }
    }
    // Null when there is no panel or its implementation is not a WinPanelWindow; the cases check
    // for it before they measure.
    QWidget* host() const {
        auto* impl = panel != nullptr ? dynamic_cast<omUI::WinPanelWindow*>(panel->implementation()) : nullptr;
        return impl != nullptr ? native::hostWidget(impl->nativeHandle()) : nullptr;
    }
};

void BM_TimelineRedraw_ours(benchmark::State& state) {
    TimelineBench bench;
    if (bench.host() == nullptr) {
        state.SkipWithError("the timeline has no window");
        return;
    }
    PaintCounter counter(bench.host());
    for (auto _ : state) {
        bench.panel->invalidate(true, omUI::Rectangle());
        deliver();
    }
    reportPaints(state, counter);
}

QSize timelineSize() {
    TimelineBench bench;
    // The fallback keeps the reference usable when the timeline has no window.
    return bench.host() != nullptr ? bench.host()->size() : QSize(1100, 126);
}

void BM_TimelineRedraw_reference(benchmark::State& state) {
    // The cell's width goes in as rowHeight, since the list runs horizontally and its items are
    // the frames' columns.
    referenceRedraw(state, timelineSize(), kFrames, TpTimelinePanel::kCellWidth, true);
}

void BM_TimelineScroll_ours(benchmark::State& state) {
    TimelineBench bench;
    if (bench.host() == nullptr) {
        state.SkipWithError("the timeline has no window");
        return;
    }
    // Taken once from the opening range, 24 - 1 = 23, so the wrap below does not depend on what
    // the panel stores as the end.
    const int32_t span = bench.book.end - bench.book.start;
    PaintCounter counter(bench.host());
    for (auto _ : state) {
        // The first frame in view moves on by one until the last is frame 200. From 176, 199 is
        // below 200 and the view goes on to 177; there 177 + 23 reaches 200 and it returns to 1.
        const int32_t start = bench.book.start + span >= kFrames ? 1 : bench.book.start + 1;
        bench.panel->scrollViewTo(start);
        deliver();
    }
    reportPaints(state, counter);
}

void BM_TimelineScroll_reference(benchmark::State& state) {
    referenceScroll(state, timelineSize(), kFrames, TpTimelinePanel::kCellWidth, true);
}

// ---- choosing a tool ------------------------------------------------------------------------------------

// The options of the two tools the bench switches between, as their options controllers build them.
void fillOptions(TpToolOptionsPanelController& bar) {
    const char* modes[] = {"tool_solidFill.png", "tool_linearFill.png", "tool_radialFill.png", "select_lasso.png"};
    for (int n = 0; n < 4; ++n) {
        bar.addToggleButton(n + 1, u"Fill", modes[n], n == 0, 1, "");
    }
    bar.addSeparator();
    // When no regulator comes back only its range and value are left out; the rest of the bar is
    // still built.
    if (IToolOptionRegulator* tolerance = bar.addRegulator(10, "Tolerance", u"Tolerance: 1~255")) {
        tolerance->setRange(255, 1);
        tolerance->setValue(32);
    }
    bar.addToggleButton(11, u"Sample all layers", "tool_sampleAllLayers_off.png", false, -1, "tool_sampleAllLayers_on.png");
    bar.addSeparator();
    bar.addButton(12, u"Reverse", "tool_gradient_fill_reverse.png");
    bar.addSeparator();
    bar.addButton(13, u"Cancel", "tool_cancel.png");
    bar.addButton(14, u"Ok", "tool_commit.png");
}

void selectionOptions(TpToolOptionsPanelController& bar) {
    const char* shapes[] = {"select_rectangle.png", "select_oval.png", "select_lasso.png", "select_polyline.png",
                            "select_magicWand.png"};
    for (int n = 0; n < 5; ++n) {
        bar.addToggleButton(n + 1, u"Shape", shapes[n], n == 0, 1, "bk_tool_active.png");
    }
    bar.addSeparator();
    bar.addToggleButton(6, u"Sample all layers", "tool_sampleAllLayers_off.png", false, -1, "tool_sampleAllLayers_on.png");
    bar.addButton(7, u"Draw Outline", "select_stroke.png");
    bar.addSeparator();
    const char* combines[] = {"select_replace.png", "select_add.png", "select_remove.png"};
    for (int n = 0; n < 3; ++n) {
        // Yields the ids 8, 9 and 10, following on from 7. Ids need to differ only within one bar:
        // the fill options use some of the same numbers, but the bar is cleared between the two.
        bar.addToggleButton(8 + n, u"Combine", combines[n], n == 0, 2, "bk_tool_selected.png");
    }
}

class NoOptions : public IToolOptionsPanelDelegate {
public:
    // The bench clicks only in the tool pane, so the option items need a delegate but no action.
    void buttonClicked(int32_t) override {}
};

// The tool pane and the options bar as the program installs them; the pane's command runs what a tool's
// activation does to them: the options bar refilled by the new tool.
struct ToolChoiceBench {
    std::vector<int32_t> tools;  // two tool items of the pane
    int32_t chosen = -1;
    int chosenCommands = 0;
    NoOptions delegates[2];

    ToolChoiceBench() {
        static const bool registered = [] {
            // Both positions are set before the makers are registered, and so before either pane
            // is made through them.
            omUserPreference::lookupInt(u"Tool Palette Dock Position") = 0;
            omUserPreference::lookupInt(u"Tool Options Panel Dock Position") = 0;
            TpPaneMgr::instance().registerMaker(TpPaneMgr::kToolPane, [] { return new TpToolPane; },
                                                [](TpPane* p) { return dynamic_cast<TpToolPane*>(p) != nullptr; });
            TpPaneMgr::instance().registerMaker(TpPaneMgr::kToolOptionsPanel, [] { return new TpToolOptionsPanel; });
            TpToolPaneController::install(&TpToolPaneControllerImpl::instance());
            TpToolOptionsPanelController::install(&TpToolOptionsPanelControllerImpl::instance());
            return true;
        }();
        (void)registered;
        const ToolItemDefinitionTable& table = toolItemDefinitions();
        // Takes the first two entries flagged as tools and passes over the others. With fewer than
        // two, BM_ToolChoice_ours gives up.
        for (int32_t i = 0; i < table.count() && tools.size() < 2; ++i) {
            if ((table.flagsAt(i) & toolItemTool) != 0) {
                tools.push_back(table.idAt(i));
            }
        }
        TpToolPaneHooks hooks;
        // The hook holds this, so the destructor installs empty hooks before the bench is gone.
        hooks.executeCommand = [this](int32_t command) {
            // Only the second tool's command gives 1; any other gives 0 and the fill options. The
            // size is tested first because tools[1] may not exist.
            const int which = tools.size() == 2 && command == toolItemDefinitions().commandFor(tools[1]) ? 1 : 0;
            ++chosenCommands;
            TpToolOptionsPanelControllerImpl& bar = TpToolOptionsPanelControllerImpl::instance();
            // The bar is hidden while its items are exchanged, and the old items go before the new
            // tool's delegate is set. This whole refill is part of the time of a click.
            bar.hidePane();
            bar.clear();
            bar.setDelegate(&delegates[which]);
            which == 0 ? fillOptions(bar) : selectionOptions(bar);
            bar.showPane();
        };
        TpToolPaneHooks::install(hooks);
        TpToolPaneControllerImpl::instance().showPane();
        deliver();
    }
    ~ToolChoiceBench() {
        TpToolOptionsPanelControllerImpl& bar = TpToolOptionsPanelControllerImpl::instance();
        bar.hidePane();
        bar.clear();
        // The bar's controller is a single instance that outlives the bench, so it must not keep a
        // pointer to one of the delegates.
        bar.setDelegate(nullptr);
        TpToolPaneControllerImpl::instance().hidePane();
        TpToolPaneHooks::install(TpToolPaneHooks());
        deliver();
    }
    TpToolPane* pane() const { return TpToolPaneControllerImpl::instance().toolPane(); }
    static QWidget* hostOf(TpPane* pane) {
        auto* impl = pane != nullptr ? dynamic_cast<omUI::WinPanelWindow*>(pane->implementation()) : nullptr;
        return impl != nullptr ? native::hostWidget(impl->nativeHandle()) : nullptr;
    }
    QWidget* paneHost() const { return hostOf(pane()); }
    // May be null as long as no tool has been chosen, which is why the case clicks once before it
    // asks for this widget.
    QWidget* barHost() const { return hostOf(TpPaneMgr::instance().existingPane(TpPaneMgr::kToolOptionsPanel)); }

    // A press and release of the left button on the tool's button, as Qt delivers them to the pane's host.
    bool clickTool(int32_t item) {
        TpToolPane* p = pane();
        QWidget* host = paneHost();
        omUI::Rectangle frame;
        omUI::WindowLayoutItem* button = p != nullptr ? p->findToolItem(item) : nullptr;
        if (host == nullptr || button == nullptr || !omUI::findLayoutItemFrame(p, button, frame)) {
            return false;
        }
        // The layout counts y upwards from the bottom and Qt downwards from the top, so the
        // button's centre is turned over. In a pane 400 high, a button at y 300 with height 40 has
        // its centre at 320, which becomes 400 - 1 - 320 = 79.
        const QPoint at(int(frame.x() + frame.width() / 2), int(p->frame().height() - 1 - (frame.y() + frame.height() / 2)));
        // A move to the same point goes ahead of the press, as it would with a real pointer
        // arriving at the button.
        click(host, at, true);
        return true;
    }
};

void BM_ToolChoice_ours(benchmark::State& state) {
    ToolChoiceBench bench;
    if (bench.tools.size() != 2 || bench.paneHost() == nullptr) {
        state.SkipWithError("the tool pane has no window or no two tools");
        return;
    }
    // This click is not timed: it fills the bar for the first time and chooses tool 0, so the
    // timed clicks can begin with tool 1. Its result needs no check, since a failed click leaves
    // chosenCommands at 0.
    bench.clickTool(bench.tools[0]);
    if (bench.barHost() == nullptr || bench.chosenCommands == 0) {
        state.SkipWithError("a click on the tool's button chose nothing");
        return;
    }
    // The pane and the bar have separate windows, so each gets a counter. Only the pane's decides
    // whether the case counts; the bar's paints are reported beside it.
    PaintCounter pane(bench.paneHost());
    PaintCounter bar(bench.barHost());
    int next = 1;
    const int before = bench.chosenCommands;
    for (auto _ : state) {
        bench.clickTool(bench.tools[std::size_t(next)]);
        next ^= 1;
    }
    // The untimed click is left out through before; 1 means that every timed click ran a tool's
    // command.
    state.counters["chosen"] = double(bench.chosenCommands - before) / double(state.iterations());
    state.counters["bar paints"] = double(bar.paints) / double(state.iterations());
    reportPaints(state, pane);
}

void BM_ToolChoice_reference(benchmark::State& state) {
    QToolBar tools;
    QToolBar options;
    // The group is exclusive by default, so checking one action clears the other. Declared after
    // its parent tools, it is destroyed first and so is not deleted a second time by the parent.
    QActionGroup group(&tools);
    QPixmap picture(32, 32);
    picture.fill(QColor(0x40, 0x40, 0x40));
    std::vector<QAction*> actions;
    for (int n = 0; n < 20; ++n) {
        QAction* action = tools.addAction(QIcon(picture), QStringLiteral("Tool %1").arg(n));
        action->setCheckable(true);
        group.addAction(action);
        actions.push_back(action);
    }
    const int counts[2] = {10, 11};  // the two option sets' items
    QObject::connect(&group, &QActionGroup::triggered, [&](QAction* action) {
        options.clear();
        // The second action fills the longer set and any other the shorter one, so alternating
        // clicks refill the bar with different contents each time.
        const int which = action == actions[1] ? 1 : 0;
        for (int n = 0; n < counts[which]; ++n) {
            options.addAction(QIcon(picture), QStringLiteral("Option %1").arg(n))->setCheckable(true);
            // A separator follows items 4 and 8, so both sets, with 10 and 11 items, get two.
            if (n % 4 == 3) {
                options.addSeparator();
            }
        }
    });
    tools.show();
    options.show();
    deliver();
    PaintCounter counter(&tools);
    int next = 0;
    for (auto _ : state) {
        // The action has no area of its own to click; the tool bar's button for it takes the mouse
        // events, in its own coordinates.
        QWidget* button = tools.widgetForAction(actions[std::size_t(next)]);
        click(button, button->rect().center(), true);
        next ^= 1;
    }
    reportPaints(state, counter);
}

// The counts in the names are plain text, so a change of kLayers or kFrames has to be repeated
// here.
BENCHMARK(BM_LayerPaneRedraw_ours)->Name("LayerPane/100 layers/redraw/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerPaneRedraw_reference)->Name("LayerPane/100 layers/redraw/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerPaneScroll_ours)->Name("LayerPane/100 layers/scroll step/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerPaneScroll_reference)->Name("LayerPane/100 layers/scroll step/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimelineRedraw_ours)->Name("Timeline/200 frames/redraw/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimelineRedraw_reference)->Name("Timeline/200 frames/redraw/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimelineScroll_ours)->Name("Timeline/200 frames/scroll step/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimelineScroll_reference)->Name("Timeline/200 frames/scroll step/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolChoice_ours)->Name("ToolChoice/click to frame/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolChoice_reference)->Name("ToolChoice/click to frame/reference")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform's name while the application is constructed, so it has to be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RatioReporter reporter;
    const bool ran = runBenchmarks(argc, argv, reporter);
    // The panes go with the main window in the program, before the application.
    TpPaneMgr::instance().releaseAll();
    return ran ? 0 : 1;
}
