// The tools' commands hand the stored tool states back: selection states, transforms and images to the
// selection tool, transform steps to the layer transform tool, warp and crop states to their tools, and the
// gradient operations by type.

#include "Commands/Document/ToolCommands.h"

#include <string>

#include "Image/Memory/KVMemoryImg.h"
#include "UndoTestSupport.h"

namespace {

// Runs tool commands through the fixture's undo manager against fake tools that log what they are
// handed, so a test sees which state came back, through which call and in which direction.
// Commands join a group when constructed and the tests never delete them. The fakes live on the
// stack: the selection tool is passed straight to its commands, while the other tools are reached
// through a static install slot. A test that fills such a slot puts null back at its end, or the
// slot would keep pointing at a destroyed object.
class FakeSelect : public TpSelect {
public:
    TpSelectState saveState() override { return state; }
    void restoreState(const TpSelectState& s) override { state = s; }
    void setTransforms(const Affine2D& f, const Affine2D& s) override { first = f, second = s; }
    // Counts the calls as well as keeping the value, because an untouched applied matrix alone
    // could not show whether a call was made.
    void applyTransform(const Affine2D& t) override { applied = t, ++applies; }
    void setMaskImage(ilImage* image) override { mask = image; }
    void setSavedLayerImage(ilImage* image) override { saved = image; }

    TpSelectState state;
    Affine2D first, second, applied;
    int applies = 0;
    ilImage* mask = nullptr;
    ilImage* saved = nullptr;
};

// Varies tx alone, so one small number identifies a transform in comparisons and in the logs.
Affine2D shift(float tx) {
    Affine2D a;
    a.tx = tx;
    return a;
}

TEST_F(UndoManagerTest, SelectionStateGoesBackAndForth) {
    FakeSelect tool;
    TpSelectState old = tool.saveState();
    // The command receives only the old state and the tool, so the state to redo can come only
    // from the tool. The edit therefore has to be in place before the command is built.
    tool.state.outline = {1, 2, 3};
    tool.state.kind = 2;
    omUndo::Group* group = manager->newGroup("select", false, false);
    auto* command = new TpSelectCommand(group, old, &tool);
    EXPECT_STREQ(command->name(), "Select");
    ASSERT_TRUE(manager->undoIt(nullptr));
    EXPECT_TRUE(tool.state.outline.empty());
    EXPECT_EQ(tool.state.kind, 0);
    ASSERT_TRUE(manager->doIt(nullptr));
    EXPECT_EQ(tool.state.outline, (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(UndoManagerTest, SelectionTransformsAndTheApplyFlag) {
    // The flag doubles as the expected count: with 0 applyTransform is never called, with 1 it
    // runs once for the do and once more for the undo, which gives 2 * apply.
    for (int32_t apply : {0, 1}) {
        SCOPED_TRACE(apply);
        FakeSelect tool;
        omUndo::Group* group = manager->newGroup("xform", false, false);
        // The first pair of transforms is the state before, the second the state after.
        // performCommand carries the step out at once, so the tool already holds 3 and 4 before
        // any undo.
        ASSERT_TRUE(TpXFormSelectionCommand::performCommand(group, TpXFormSelectionCommand::kMove, shift(1), shift(2),
                                                            shift(3), shift(4), &tool, apply));
        EXPECT_EQ(tool.first, shift(3));
        EXPECT_EQ(tool.second, shift(4));
        EXPECT_EQ(tool.applies, apply);
        ASSERT_TRUE(manager->undoIt(nullptr));
        EXPECT_EQ(tool.first, shift(1));
        EXPECT_EQ(tool.second, shift(2));
        EXPECT_EQ(tool.applies, 2 * apply);
        if (apply != 0) {
            EXPECT_EQ(tool.applied, shift(1));
        }
        EXPECT_STREQ(group->commandAt(0)->name(), "XFormSelectionMove");
    }
}

TEST_F(UndoManagerTest, SelectionImagesSetOrClearedAndTheOpposite) {
    // This reference keeps the image alive while the fake holds bare pointers, which are compared
    // by identity only.
    om::RefPtr<ilImage> image(new ilKVMemoryImg(4, 4, 1, 1, ilUChar, ilInterleaved));
    FakeSelect tool;
    tool.mask = image.get();
    omUndo::Group* group = manager->newGroup("images", false, false);
    // set false: do clears the mask and undo puts the image back.
    ASSERT_TRUE(TpSetSelectMaskImgCommand::performCommand(group, false, image.get(), &tool));
    EXPECT_EQ(tool.mask, nullptr);
    ASSERT_TRUE(TpSetSelectOrigLayerImgCommand::performCommand(group, true, image.get(), &tool));
    EXPECT_EQ(tool.saved, image.get());
    // One undo takes back both commands of the group, so the mask returns and the saved image is
    // cleared together.
    ASSERT_TRUE(manager->undoIt(nullptr));
    EXPECT_EQ(tool.mask, image.get());
    EXPECT_EQ(tool.saved, nullptr);
    EXPECT_STREQ(group->commandAt(0)->name(), "SetSelectMaskImg");
    EXPECT_STREQ(group->commandAt(1)->name(), "SetSelectOrigImg");
}

class FakeTransformTool : public TpTransformLayerTool {
public:
    // An entry is a letter, tx and p[0]: "u11" is an undo handed shift(1) and p1. Values must stay
    // single digits for the log to read unambiguously.
    void redoTransform(const Affine2D& t, const float p[2]) override { log += "r" + std::to_string(int(t.tx)) + std::to_string(int(p[0])); }
    void undoTransform(const Affine2D& t, const float p[2]) override { log += "u" + std::to_string(int(t.tx)) + std::to_string(int(p[0])); }
    std::string log;
};

TEST_F(UndoManagerTest, LayerTransformStepsWalkTheToolsOpenGroupOneAtATime) {
    FakeTransformTool tool;
    TpTransformLayerTool::install(&tool);
    omUndo::Group* group = manager->newGroup("LayerTransform", false, true);
    // With a step of 1 each walk moves a single command, so the two commands below need two undos.
    group->setStep(1);
    const float p0[2] = {0, 0}, p1[2] = {1, 0}, p2[2] = {2, 0};
    new TpTransformLayerCommand(group, shift(0), p0, shift(1), p1);
    new TpTransformLayerCommand(group, shift(1), p1, shift(2), p2);
    ASSERT_TRUE(manager->undoIt(nullptr));
    ASSERT_TRUE(manager->undoIt(nullptr));
    EXPECT_FALSE(manager->canUndo());
    ASSERT_TRUE(manager->doIt(nullptr));
    // Undoing the second command hands over its before values (1, 1), undoing the first gives (0,
    // 0), and the redo of the first gives its after values (1, 1).
    EXPECT_EQ(tool.log, "u11u00r11");
    TpTransformLayerTool::install(nullptr);
}

class FakeStateTool : public TpWarpTool {
public:
    bool applyState(WarpCommandState* state) override {
        log += restoring ? "R" : "A";
        // The flag is used up by one apply, so "RA" proves that undo raised it before applying and
        // that redo did not raise it again.
        restoring = false;
        last = state;
        return true;
    }
    void setRestoring(bool on) override { restoring = on; }
    bool restoring = false;
    WarpCommandState* last = nullptr;
    std::string log;
};

TEST_F(UndoManagerTest, WarpStepsApplyTheStatesThroughTheTool) {
    FakeStateTool tool;
    TpWarpTool::install(&tool);
    WarpEngineBase engine;
    om::RefPtr<TpWarpCommandState> before(new TpWarpCommandState), after(new TpWarpCommandState);
    omUndo::Group* group = manager->newGroup("WarpLayers", false, false);
    new TpWarpCommand(group, nullptr, engine, before.get(), after.get());
    ASSERT_TRUE(manager->undoIt(nullptr));
    EXPECT_EQ(tool.last, before.get());
    ASSERT_TRUE(manager->doIt(nullptr));
    EXPECT_EQ(tool.last, after.get());
    EXPECT_EQ(tool.log, "RA");
    TpWarpTool::install(nullptr);
}

TEST(WarpStateTest, CaptureOutsideFourCornerModeFailsForWarpButNotForCrop) {
    WarpEngineBase engine;  // no boundary: not in four-corner mode
    TpWarpCommandState warp;
    EXPECT_FALSE(warp.capture(engine));
    TpCropCommandState crop;
    EXPECT_TRUE(crop.capture(engine));
    EXPECT_FALSE(crop.captured);

    // Corners go left top, left bottom, right bottom, right top, with y growing upwards. The crop
    // frame is their extent: 20 - 0 wide and 10 - 0 high.
    const float lt[2] = {0, 10}, lb[2] = {0, 0}, rb[2] = {20, 0}, rt[2] = {20, 10};
    engine.setCorners(lt, lb, rb, rt);
    ASSERT_TRUE(warp.capture(engine));
    ASSERT_TRUE(crop.capture(engine));
    EXPECT_TRUE(crop.captured);
    EXPECT_EQ(crop.frame.nx, 20);
    EXPECT_EQ(crop.frame.ny, 10);
    // Moves only the left top corner away, so reading (0, 10) back can come only from the applied
    // warp state.
    const float moved[2] = {5, 5};
    engine.setCorners(moved, lb, rb, rt);
    ASSERT_TRUE(warp.apply(engine));
    float a[2], b[2], c[2], d[2];
    ASSERT_TRUE(engine.getCorners(a, b, c, d));
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 10);
}

class FakeGradient : public IGradientFillCommandHandler {
public:
    void operation1(TpGradientFillCommandState* s) override { note(1, s); }
    void operation2(TpGradientFillCommandState* s) override { note(2, s); }
    void operation3(TpGradientFillCommandState* s) override { note(3, s); }
    void operation4(TpGradientFillCommandState* s) override { note(4, s); }
    void operation5(TpGradientFillCommandState* s) override { note(5, s); }
    void operation6(TpGradientFillCommandState* s) override { note(6, s); }
    void operation7() override { note(7, nullptr); }
    void operation8(TpGradientFillCommandState* s) override { note(8, s); }
    void note(int slot, TpGradientFillCommandState* s) {
        // Tells states apart by address; a null or unknown one logs "-", provided before and after
        // are set.
        log += std::to_string(slot) + (s == before ? "b" : s == after ? "a" : "-");
    }
    TpGradientFillCommandState* before = nullptr;
    TpGradientFillCommandState* after = nullptr;
    std::string log;
};

TEST_F(UndoManagerTest, GradientTypesDispatchToTheToolsOperations) {
    struct Case {
        int32_t type;
        const char* undoThenRedo;
    };
    // Type 4 undoes as 5 with the after state; type 5 redoes with the before state and undoes as 4.
    const Case cases[] = {{0, "1b1a"}, {1, "3b3a"}, {2, "2b2a"}, {3, "4b4a"}, {4, "6a5a"},
                          {5, "5b6b"}, {6, ""},      {7, "7-7-"}, {8, "8b8a"}};
    FakeGradient tool;
    // The first slot serves the linear commands, the second the radial ones, which stay without a
    // handler here.
    IGradientFillCommandHandler::install(&tool, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        om::RefPtr<TpGradientFillCommandState> before(new TpGradientFillCommandState),
            after(new TpGradientFillCommandState);
        // The states are new for each case, so the fake's pointers and log must be reset before
        // the walk.
        tool.before = before.get(), tool.after = after.get(), tool.log.clear();
        omUndo::Group* group = manager->newGroup("gradient", false, false);
        new TpLinearFillCommand(group, before.get(), after.get(), c.type);
        ASSERT_TRUE(manager->undoIt(nullptr));
        ASSERT_TRUE(manager->doIt(nullptr));
        EXPECT_EQ(tool.log, c.undoThenRedo);
    }
    // The radial tool has no handler: the command fails.
    omUndo::Group* group = manager->newGroup("gradient", false, false);
    new TpRadialFillCommand(group, nullptr, nullptr, 0);
    manager->undoIt(nullptr);
    EXPECT_EQ(manager->numGroups(false), 0);
    IGradientFillCommandHandler::install(nullptr, nullptr);
}

TEST_F(UndoManagerTest, GradientType2HandsTheNumbersOfBothStates) {
    FakeGradient tool;
    IGradientFillCommandHandler::install(&tool, nullptr);
    om::RefPtr<TpGradientFillCommandState> before(new TpGradientFillCommandState), after(new TpGradientFillCommandState);
    before->numbers[0] = 1, before->numbers[1] = 2;
    after->numbers[0] = 3, after->numbers[1] = 4;
    omUndo::Group* group = manager->newGroup("gradient", false, false);
    new TpLinearFillCommand(group, before.get(), after.get(), 2);
    ASSERT_TRUE(manager->undoIt(nullptr));
    // Each number becomes a pair, the value being left and then the one to reach. Undo goes from 3
    // to 1 and from 4 to 2 and writes into the before state; redo writes the reversed pairs into
    // the after state.
    EXPECT_EQ(std::vector<float>(before->walk, before->walk + 4), (std::vector<float>{3, 1, 4, 2}));
    ASSERT_TRUE(manager->doIt(nullptr));
    EXPECT_EQ(std::vector<float>(after->walk, after->walk + 4), (std::vector<float>{1, 3, 2, 4}));
    IGradientFillCommandHandler::install(nullptr, nullptr);
}

}  // namespace
