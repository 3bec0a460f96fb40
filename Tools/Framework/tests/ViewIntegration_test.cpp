// The tool manager under the real canvas view controller (over a canvas window double with a real layer
// stack): the controller's pen road reaches the current tool through the manager's lists, and the scroll
// bars scroll the view through the recorded scroll action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Canvas/View/CanvasWidgets.h"
#include "Canvas/View/ScrollBarMessage.h"
#include "Canvas/View/tests/ViewTestSupport.h"
#include "FakeToolClock.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ScrollTool.h"
#include "Tools/Framework/ToolCoordinates.h"

namespace {

// A brush stand-in that feeds its coalescer from the manager's pen lists.
class StrokeTool : public TpTool {
public:
    explicit StrokeTool(omToolManager* manager) : TpTool(manager, true) {}
    bool activate() override {
        // Connects once however often it is called; deactivate() clears the flag so that the
        // connections are made anew next time.
        if (!listenersConnected()) {
            TpPindleToolManager& m = *pindleToolManager();
            m_down = omRTB::connect(m.penDownCallbacks, this, &StrokeTool::onDown);
            m_move = omRTB::connect(m.penMoveCallbacks, this, &StrokeTool::onMove);
            m_up = omRTB::connect(m.penUpCallbacks, this, &StrokeTool::onUp);
            setListenersConnected(true);
        }
        setActive(true);
        return true;
    }
    bool deactivate() override {
        TpPindleToolManager& m = *pindleToolManager();
        m.penDownCallbacks.disconnect(m_down);
        m.penMoveCallbacks.disconnect(m_move);
        m.penUpCallbacks.disconnect(m_up);
        setListenersConnected(false);
        setActive(false);
        return true;
    }
    void penDown(const TpPenEvent& e) override { log.push_back("down " + std::to_string(int(e.x))); }
    void penMove(const TpPenEvent& e) override { log.push_back("move " + std::to_string(int(e.x))); }
    void penUp(const TpPenEvent& e) override { log.push_back("up " + std::to_string(int(e.x))); }
    int32_t id() const override { return 0; }
    const char* name() const override { return "BrushTool"; }

    std::vector<std::string> log;

private:
    void onDown(const TpPenEvent& e) { feedPenDown(e); }
    void onMove(const TpPenEvent& e) { feedPenMove(e); }
    void onUp(const TpPenEvent& e) { feedPenUp(e); }
    CallbackConnection *m_down = nullptr, *m_move = nullptr, *m_up = nullptr;
};

std::vector<TpPindleToolManager::ToolEntry> tableWithStrokeTool() {
    auto table = TpPindleToolManager::toolTable();
    // Replaces the first entry by position, so this relies on the brush heading the table. The
    // explicit return type makes the lambda yield the base pointer that a maker returns.
    table[0].make = [](TpPindleToolManager& m) -> omTool* { return new StrokeTool(&m); };
    return table;
}

class ViewIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override { manager.activateBrushTool(); }

    // Members are destroyed in reverse order, so the manager and its tools go before the clock and
    // the view they work with.
    ViewFixture f{600, 500, 300, 200};
    FakeToolClock clock;
    TpPindleToolManager manager{tableWithStrokeTool()};
};

TEST_F(ViewIntegrationTest, TheViewsPenRoadReachesTheCurrentTool) {
    ASSERT_EQ(TpCanvasToolManager::current(), &manager);
    auto& brush = *static_cast<StrokeTool*>(manager.getTool(TpToolId::kBrush));
    f.controller->penDown(penAt(40, 40));
    // Twenty moves, one clock step apart, reach the tool as two, at 50 and 60. The down and the up
    // pass unthinned.
    for (int x = 41; x <= 60; ++x) {
        f.controller->penMove(penAt(float(x), 40));
        clock.advance(1);
    }
    f.controller->penUp(penAt(61, 40));
    EXPECT_EQ(brush.log, (std::vector<std::string>{"down 40", "move 50", "move 60", "up 61"}));
}

TEST_F(ViewIntegrationTest, ScrollBarsScrollTheViewAndAreRecorded) {
    f.controller->setUseScrollBar(true);
    f.setView(1, 0, 0, 0, 0, 0);
    f.controller->updateScrollBars();
    ASSERT_TRUE(f.controller->hasScrollBars());
    auto* scroll = static_cast<TpScrollTool*>(manager.getTool(TpToolId::kScroll));

    TpScrollBarMessage step;
    step.orientation = 0;
    step.kind = 2;  // one step forward
    f.controller->scrollBarMessage(step);
    EXPECT_FLOAT_EQ(f.view().translateX, 10);
    // The coordinate helpers follow the scrolled view.
    float x = 50, y = 50;
    // The view has moved by 10, so canvas x 50 is shown at 50 - 10 = 40.
    canvasToView(x, y);
    EXPECT_FLOAT_EQ(x, 40);

    TpScrollBarMessage ignored = step;
    // A kind the scroll tool does not handle neither moves the view nor adds an event, so the
    // recording still holds just the first step.
    ignored.kind = 7;
    f.controller->scrollBarMessage(ignored);
    EXPECT_FLOAT_EQ(f.view().translateX, 10);
    EXPECT_EQ(scroll->scrollAction()->events().size(), 1u);
    f.controller->setUseScrollBar(false);
}

// A lagoon that keeps the indicator images it is asked to show.
class IndicatorLagoon : public TpCanvasLagoon {
public:
    // The list belongs to the test, because the controller owns the lagoon and may destroy it
    // before the results are read.
    explicit IndicatorLagoon(std::vector<std::string>* shown) : m_shown(shown) {}
    void setCurrentToolIconWithOutBK(const omString::IString& image) override { m_shown->push_back(image.asUTF8()); }

private:
    std::vector<std::string>* m_shown;
};

TEST_F(ViewIntegrationTest, AToolsModeIndicatorReachesTheViewsLagoon) {
    std::vector<std::string> shown;
    TpTool::setModeIndicator(u"indicator-a");  // no lagoon yet: nothing to show it, nothing breaks
    f.controller->setLagoon(std::make_unique<IndicatorLagoon>(&shown));
    // The indicator set before there was a lagoon is not kept and shown later, so the list holds
    // this one alone.
    TpTool::setModeIndicator(u"indicator-b");
    EXPECT_EQ(shown, std::vector<std::string>{"indicator-b"});
    // The controller belongs to the fixture and outlives the local list. Removing the lagoon here
    // keeps it from holding a pointer to a list that is gone.
    f.controller->setLagoon(nullptr);
}

}  // namespace
