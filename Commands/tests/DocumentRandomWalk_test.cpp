// A random walk over the document's history: layer edits, paint edits, attribute commands, the canvas
// steps and the tools' steps, interleaved with runs of undo and redo. After every step the document (every
// layer's pixels, properties and order, the canvas and the tools' states) must equal the snapshot taken at
// that point of the history, while the step and byte limits prune only the oldest steps.

#include <random>
#include <string>

#include "Commands/Document/CanvasCommands.h"
#include "Commands/Document/DocumentCommands.h"
#include "Commands/Document/ToolCommands.h"
#include "DocumentTestSupport.h"

namespace {

using doctest::DocumentPrint;
using doctest::DocumentTest;

// Keeps a single point whatever the index, which is enough because the walk moves just point 0.
class WalkGuides : public TpPerspectiveGuides {
public:
    void setMode(int32_t m) override { mode = m; }
    void setGuideValue(float v) override { value = v; }
    void setGuidePoint(int32_t, const float p[2]) override { point[0] = p[0], point[1] = p[1]; }
    int32_t mode = 0;
    float value = 0;
    float point[2] = {};
};

// Holds the selection state by value, so a state saved before an edit does not change with the
// tool afterwards. The image and transform calls are left empty because the snapshot does not read
// what they would change.
class WalkSelect : public TpSelect {
public:
    TpSelectState saveState() override { return state; }
    void restoreState(const TpSelectState& s) override { state = s; }
    void setTransforms(const Affine2D& f, const Affine2D& s) override { first = f, second = s; }
    void applyTransform(const Affine2D&) override {}
    void setMaskImage(ilImage*) override {}
    void setSavedLayerImage(ilImage*) override {}
    TpSelectState state;
    Affine2D first, second;
};

// Undo and redo do the same thing here: the command passes the transform that should be in force
// afterwards, and the tool takes it over. Of the point pair just the first coordinate is kept.
class WalkTransform : public TpTransformLayerTool {
public:
    void redoTransform(const Affine2D& t, const float p[2]) override { current = t, pair = p[0]; }
    void undoTransform(const Affine2D& t, const float p[2]) override { current = t, pair = p[0]; }
    Affine2D current;
    float pair = 0;
};

// The complete state at one point of the history. The tools are kept as text, so one comparison
// covers them and a failure message can print them.
struct Snapshot {
    DocumentPrint document;
    std::string tools;
};

class RandomWalkTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        TpPerspectiveGuides::install(&guides);
        // The select tool is not installed, because the selection commands get a pointer to it
        // directly.
        TpTransformLayerTool::install(&transform);
    }
    void TearDown() override {
        TpTransformLayerTool::install(nullptr);
        TpPerspectiveGuides::install(nullptr);
        DocumentTest::TearDown();
    }

    // Covers the tool values that edit() changes. The outline goes in by length alone, which is
    // enough because an edit makes it one entry longer. A new kind of tool edit must add its value
    // here, or a wrong undo of it would pass unseen.
    Snapshot snapshot() const {
        std::string tools = "guides " + std::to_string(guides.mode) + " " + std::to_string(guides.point[0]) +
                            " select " + std::to_string(select.state.kind) + " " +
                            std::to_string(select.state.outline.size()) + " " + std::to_string(select.first.tx) +
                            " transform " + std::to_string(transform.current.tx) + " " + std::to_string(transform.pair);
        return {print(), tools};
    }

    // Gives 0 to n - 1, so n must be above 0.
    int rand(int n) { return int(rng() % uint32_t(n)); }
    int32_t layerCount() const { return pm.GetLayerCount(-2, true); }
    // Layer numbers start at 1. This relies on the document having at least one layer, which the
    // delete case in edit() takes care of.
    int32_t anyLayer() { return 1 + rand(layerCount()); }
    ilTile canvas() const {
        ilTile r{0, 0, 0, 0, 0, 1};
        pm.GetCanvasRect(r.x, r.y, r.nx, r.ny, -2);
        return r;
    }
    // Takes each layer with a chance of one half, in rising order. An empty result gets one random
    // layer instead, because the commands refuse an empty list.
    TpLayerList someLayers() {
        TpLayerList list;
        for (int32_t i = 1; i <= layerCount(); ++i) {
            if (rand(2) == 0) {
                list.push_back(i);
            }
        }
        if (list.empty()) {
            list.push_back(anyLayer());
        }
        return list;
    }

    // One document edit; its name, for the messages.
    std::string edit() {
        // Read once before the edit, so the boxes worked out below all start from the same canvas.
        const ilTile c = canvas();
        // Painting has two of the twenty numbers and is twice as likely as any other edit. The
        // default case takes the one left over, 19.
        switch (rand(20)) {
            case 0:
            case 1: {
                const int32_t w = 1 + rand(c.nx), h = 1 + rand(c.ny);
                // The corner runs from 4 pixels before the canvas to 3 beyond its far edge, so a
                // stroke can cross the border or miss the canvas altogether.
                paint(0xFF000000u | uint32_t(rng() & 0xFFFFFF), c.x + rand(c.nx + 8) - 4, c.y + rand(c.ny + 8) - 4, w, h);
                return "paint";
            }
            case 2:
                // Holds the stack at six layers or fewer. When the limit is reached nothing is
                // done, and the walk then checks that the document is unchanged, as it does for a
                // refused command.
                if (layerCount() < 6) {
                    pm.AddLayerAt(-1, nullptr, true, PaintManager::LayerAddDesc{});
                }
                return "add layer";
            case 3:
                if (layerCount() > 1) {
                    pm.DeleteCurrentLayer(-2);
                }
                return "delete layer";
            case 4:
                pm.MoveCurrentLayer(anyLayer());
                return "move layer";
            case 5:
                // The bottom layer has nothing below it to merge into.
                if (pm.GetCurrentLayerIndex(-2) > 1) {
                    pm.MergeLayerDown(pm.GetLayerHandle(-2, -2, true));
                }
                return "merge down";
            case 6:
                // Quarters from 0 to 1 are exact in float, so a value that goes through undo and
                // redo compares equal without a tolerance.
                TpChangeBackgroundCommand::performCommand(rand(2) == 0, PaintColor{float(rand(5)) / 4, 0.5f, 0.25f, 1});
                return "background";
            case 7: {
                omUndo::Group* group = manager->newGroup("PerspectiveGuides", false, false);
                if (rand(2) == 0) {
                    const int32_t old = guides.mode;
                    // As in the real tool's use of these commands, the change comes first and the
                    // command then records the old and new values. The old one has to be read
                    // before this line.
                    guides.mode = rand(4);
                    new TpChangePerspectiveGuidesModeCommand(group, old, guides.mode);
                } else {
                    const float old[2] = {guides.point[0], guides.point[1]};
                    guides.point[0] = float(rand(100));
                    new TpMovePerspectiveGuidesPointCommand(group, 0, old, guides.point);
                }
                return "guides";
            }
            case 8: {
                // Moves the corner by up to 4 pixels either way and picks sides from 8 to 7 more
                // than the present ones, so a crop can enlarge the canvas as well as cut it.
                const ilTile to{c.x + rand(9) - 4, c.y + rand(9) - 4, 0, 8 + rand(c.nx), 8 + rand(c.ny), 1};
                TpCropCommand::performCommand(c, to, rand(2) == 0);
                return "crop";
            }
            case 9:
                if (c.nx < 160 && c.ny < 160) {
                    // The corner goes back by 0 to 7 while the side grows by 8, so the new box
                    // contains the old one and gains at least one pixel at the far edge.
                    TpGrowCanvasCommand::performCommand(c, ilTile{c.x - rand(8), c.y - rand(8), 0, c.nx + 8, c.ny + 8, 1});
                }
                return "grow";
            case 10: {
                // Keeps the canvas from running away in either direction: 64 by 48 is 3072 pixels
                // and doubles to 128 by 96, which is 12288 and is halved the next time.
                const bool up = c.nx * c.ny < 6000;
                const int32_t w = up ? c.nx * 2 : std::max(8, c.nx / 2), h = up ? c.ny * 2 : std::max(8, c.ny / 2);
                // Half of the difference goes to either side, so the centre stays put: going from
                // width 64 to 128 moves x from 0 to -32.
                TpScaleCanvasCommand::performCommand(c, 72, 0, ilTile{c.x - (w - c.nx) / 2, c.y - (h - c.ny) / 2, 0, w, h, 1},
                                                     rand(2) == 0 ? 72.0f : 150.0f, 0);
                return "image size";
            }
            case 11:
                TpRotateCommand::performCommand(rand(2) == 0);
                return "rotate";
            case 12:
                FlipCommand::performCommand(rand(2) == 0, rand(2) == 0);
                return "flip";
            case 13:
                TpHideLayerCommand::performCommand(rand(2) == 0, -2, someLayers());
                return "hide";
            case 14:
                TpLockLayerCommand::performCommand(rand(2) == 0, someLayers());
                return "lock";
            case 15:
                TpLayerTransparencyCommand::performCommand(float(rand(5)) / 4, someLayers());
                return "opacity";
            case 16:
                TpSetLayerBlendModeCommand::performCommand(rand(4), someLayers());
                return "blend mode";
            case 17:
                TpSetLayerColorLableCommand::performCommand(rand(8), someLayers());
                return "label";
            case 18: {
                omUndo::Group* group = manager->newGroup("Select", false, false);
                // Saved before the state is touched, since this copy is what the undo has to bring
                // back.
                TpSelectState old = select.saveState();
                select.state.kind = rand(5);
                select.state.outline.push_back(rand(1000));
                new TpSelectCommand(group, old, &select);
                // Half of the time a second command joins the same group, so one undo has to take
                // back both the move and the selection change.
                if (rand(2) == 0) {
                    Affine2D moved = select.first;
                    moved.tx += 1;
                    TpXFormSelectionCommand::performCommand(group, TpXFormSelectionCommand::kMove, select.first,
                                                            select.second, moved, select.second, &select, 0);
                }
                return "selection";
            }
            default: {
                omUndo::Group* group = manager->newGroup("LayerTransform", false, false);
                Affine2D before = transform.current, after = before;
                after.tx += float(1 + rand(5));
                const float p0[2] = {transform.pair, 0}, p1[2] = {transform.pair + 1, 0};
                // The tool already holds the new transform when the command is made, so the
                // command is only recorded here and first runs on an undo.
                transform.current = after, transform.pair = p1[0];
                new TpTransformLayerCommand(group, before, p0, after, p1);
                return "transform";
            }
        }
    }

    // The fixed seed makes a build repeat the same walk, so the step number in a failure message
    // can be reached again.
    std::mt19937 rng{20261216};
    WalkGuides guides;
    WalkSelect select;
    WalkTransform transform;
};

bool same(const Snapshot& a, const Snapshot& b) { return a.document == b.document && a.tools == b.tools; }

TEST_F(RandomWalkTest, EveryPointOfTheHistoryComesBackExactly) {
    // Both limits are far below what 2000 steps need, so old steps are pruned during the walk and
    // not just at its end.
    manager->setMaxGroups(24);
    manager->setMaxBytes(600000);
    // history[i] is the document after i of the kept steps, and history[0] is the oldest point
    // that undo can still reach. cursor is the index of the present state.
    std::vector<Snapshot> history{snapshot()};
    size_t cursor = 0;
    int undos = 0, redos = 0, pruned = 0;
    for (int step = 0; step < 2000; ++step) {
        const int kind = rand(10);
        // Of ten draws, two start a run of one to five undos, two a run of redos, and the other
        // six make an edit.
        if (kind < 2) {
            for (int n = 1 + rand(5); n > 0 && manager->canUndo(); --n) {
                // Fails when the manager offers an undo for which the test has no earlier
                // snapshot, which would mean the two histories have drifted apart.
                ASSERT_GT(cursor, 0u) << "step " << step;
                ASSERT_TRUE(undo()) << "step " << step;
                --cursor, ++undos;
                ASSERT_TRUE(same(snapshot(), history[cursor]))
                    << "undo at step " << step << "\n"
                    << doctest::describe(snapshot().document) << "expected\n"
                    << doctest::describe(history[cursor].document) << snapshot().tools << " / " << history[cursor].tools;
            }
            continue;
        }
        if (kind < 4) {
            for (int n = 1 + rand(5); n > 0 && manager->canRedo(); --n) {
                ASSERT_LT(cursor + 1, history.size()) << "step " << step;
                ASSERT_TRUE(redo()) << "step " << step;
                ++cursor, ++redos;
                ASSERT_TRUE(same(snapshot(), history[cursor]))
                    << "redo at step " << step << "\n"
                    << doctest::describe(snapshot().document) << "expected\n"
                    << doctest::describe(history[cursor].document) << snapshot().tools << " / " << history[cursor].tools;
            }
            continue;
        }
        omUndo::Group* newest = manager->groupAt(-1);
        // The id tells whether an edit made a step. The number of groups cannot: at the limit a
        // new group pushes out the oldest and the count stays the same.
        const int newestId = newest != nullptr ? newest->id() : 0;
        const std::string what = edit();
        ASSERT_EQ(currentUndoGroup(), nullptr) << what;
        newest = manager->groupAt(-1);
        if (newest == nullptr || newest->id() == newestId) {
            // Refused: nothing may have changed.
            ASSERT_TRUE(same(snapshot(), history[cursor])) << what << " at step " << step << " changed without a step";
            continue;
        }
        // A new step after some undos makes the undone ones unreachable, so their snapshots go as
        // well. The manager must agree, which the canRedo check below confirms.
        history.resize(cursor + 1);
        history.push_back(snapshot());
        ++cursor;
        // The limits drop the oldest steps, and only those.
        while (history.size() - 1 > size_t(manager->numGroups(true))) {
            // With 24 steps kept there are 25 snapshots. The next edit makes 26, one more than 24
            // steps can join, so the oldest goes and cursor moves down with the shifted entries.
            history.erase(history.begin());
            --cursor, ++pruned;
        }
        // The loop above removes surplus snapshots, so what can still fail here is the opposite: a
        // manager that holds more steps than the edits account for.
        ASSERT_EQ(history.size() - 1, size_t(manager->numGroups(true))) << what << " at step " << step;
        ASSERT_FALSE(manager->canRedo());
    }
    // These floors keep the test from passing without having walked back, forward and past the
    // limits often enough.
    EXPECT_GT(undos, 100);
    EXPECT_GT(redos, 50);
    EXPECT_GT(pruned, 0);
    // Back to the oldest kept point.
    while (manager->canUndo()) {
        ASSERT_TRUE(undo());
        --cursor;
    }
    // The manager must run out of undos exactly at the oldest snapshot, neither before it nor
    // beyond it.
    EXPECT_EQ(cursor, 0u);
    EXPECT_TRUE(same(snapshot(), history[0]));
}

}  // namespace
