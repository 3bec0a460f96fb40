// The brush editor controller over a fake brush manager and brush tool: edits reach the brush tool at
// once and the library once, 200 ms after the last change; a brush switch, a library reload and the
// shutdown with a save pending; the window's rows, twins, brush types, sections and capture mode.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <thread>

#include "Native/tests/EventLoop.h"
#include "UI/Dialogs/BrushEditor/tests/BrushEditorFakes.h"
#include "XML/UserPreferences.h"

using namespace brusheditortest;
using testing_support::runFor;
using testing_support::runUntil;

namespace {

// Two round brushes sit under commands 1 and 2, with 1 current. The fake services are declared
// before the controller, so they exist when it is built and are destroyed after it.
class BrushEditorControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        brush = roundBrush(20.0f);
        services.brushes[1] = brush;
        other = roundBrush(8.0f);
        other->setId(u"other");
        services.brushes[2] = other;
        services.current = 1;
    }

    FakeServices services;
    TpQBrushEditorDialogController controller;
    om::RefPtr<BrushPreset> brush;
    om::RefPtr<BrushPreset> other;
};

// Separates the two paths of an edit: the brush tool and the broadcasts follow every step, while
// the library waits for a pause.
TEST_F(BrushEditorControllerTest, EditsApplyAtOnceAndTheLibraryIsWrittenOnce200msAfterTheLast) {
    controller.loadCurrentBrush();
    // Fifty slider steps over 150 ms: the brush tool takes each, nothing is written yet.
    QElapsedTimer sinceLast;
    for (int i = 0; i < 50; ++i) {
        float size = 21.0f + float(i);
        sinceLast.start();  // before the change, whose save timer starts within it
        ASSERT_TRUE(controller.setParameterValue(10, size, true));
        EXPECT_FLOAT_EQ(brush->getRadius().maximum, 21.0f + float(i));
        // Sleeping runs no events, so a save timer driven by the event loop cannot fire between
        // two steps, however slow the machine is.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    EXPECT_EQ(services.applications, 50);
    EXPECT_EQ(services.broadcasts.size(), 50u);
    EXPECT_EQ(services.broadcasts.back().second, kBrushChangeParameters);
    // The controller names itself as sender, which is how it can later tell its own broadcasts
    // from those of others.
    EXPECT_EQ(services.broadcasts.back().first, &controller);
    EXPECT_TRUE(services.saved.empty());
    EXPECT_TRUE(controller.isSavePending());

    ASSERT_TRUE(runUntil([&] { return !services.saved.empty(); }, 5000));
    // The timer restarts with every change: the write comes no sooner than 200 ms after the last.
    EXPECT_GE(sinceLast.elapsed(), 200);
    // Waits longer than the 200 ms delay once more, so that a second, superfluous write would show
    // up in the list.
    runFor(300);
    EXPECT_EQ(services.saved, (std::vector<BrushPreset*>{brush.get()}));
    EXPECT_FALSE(controller.isSavePending());
}

// The pending change belongs to the old brush, so it has to be written before the controller lets
// go of that brush.
TEST_F(BrushEditorControllerTest, ASwitchToAnotherBrushSavesThePendingChangeFirst) {
    controller.loadCurrentBrush();
    float size = 30.0f;
    ASSERT_TRUE(controller.setParameterValue(10, size, false));
    ASSERT_TRUE(controller.isSavePending());
    // The fake's current command changes before the notice is sent, because the controller takes
    // the new brush from there.
    services.current = 2;
    controller.onBrushChanged(&services, kBrushChangeCurrent);
    EXPECT_EQ(services.saved, (std::vector<BrushPreset*>{brush.get()}));
    EXPECT_EQ(controller.editedCommand(), 2);
    EXPECT_EQ(controller.editedBrush(), other.get());
    EXPECT_FALSE(controller.isSavePending());
    // A timer left running after the switch would fire in this wait and add a second entry.
    runFor(300);
    EXPECT_EQ(services.saved.size(), 1u) << "the switch wrote the first brush, nothing later";

    // Its own broadcasts change nothing.
    services.current = 1;
    controller.onBrushChanged(&controller, kBrushChangeAll);
    // Had the controller followed its own notice, it would have gone back to command 1, which the
    // services now report as current.
    EXPECT_EQ(controller.editedCommand(), 2);
}

// The two endings of a pending save are opposites: a reload discards it, since writing would put
// the old edit back over the reloaded library, and a shutdown writes it at once.
TEST_F(BrushEditorControllerTest, ALibraryReloadDropsThePendingSaveAndShutdownWritesIt) {
    controller.loadCurrentBrush();
    float size = 30.0f;
    ASSERT_TRUE(controller.setParameterValue(10, size, false));
    omPreferenceResetEventHandler::broadcastReset(1, true);
    EXPECT_FALSE(controller.isSavePending());
    runFor(300);
    EXPECT_TRUE(services.saved.empty()) << "nothing is written after the library was reloaded";

    // The same controller has to accept edits again after the reload; this one leaves a save
    // pending for the shutdown.
    size = 40.0f;
    ASSERT_TRUE(controller.setParameterValue(10, size, false));
    controller.onApplicationShutdown();
    EXPECT_EQ(services.saved, (std::vector<BrushPreset*>{brush.get()}));
    // With no edited brush left, the edit below is refused and returns false.
    EXPECT_EQ(controller.editedBrush(), nullptr);
    size = 50.0f;
    EXPECT_FALSE(controller.setParameterValue(10, size, false)) << "no edits after the shutdown";
    // A second shutdown finds nothing pending, so the count stays at one.
    controller.onApplicationShutdown();
    EXPECT_EQ(services.saved.size(), 1u);
}

// Runs the saves as fail, fail, succeed, fail and expects two messages: the second failure is
// silent, and the success in between makes the next failure worth reporting again.
TEST_F(BrushEditorControllerTest, AFailedSaveIsReportedOnceUntilASaveSucceeds) {
    controller.loadCurrentBrush();
    services.saveSucceeds = false;
    controller.saveEditedBrush();
    controller.saveEditedBrush();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_NE(services.messages[0].find("disk full"), std::string::npos) << services.messages[0];
    // The fake records attempts, so failed saves count here too.
    EXPECT_EQ(services.saved.size(), 2u) << "each edit tries again";
    services.saveSucceeds = true;
    controller.saveEditedBrush();
    services.saveSucceeds = false;
    controller.saveEditedBrush();
    EXPECT_EQ(services.messages.size(), 2u);
}

// id, brush, input, what the brush then holds, whether it committed.
TEST_F(BrushEditorControllerTest, SetParameterValueClampsComparesAndCommits) {
    struct Case {
        const char* name;
        int32_t id;
        // May be null, in which case the plain round brush is used as it is.
        std::function<void(BrushPreset&)> prepare;
        float input;
        // What the caller's variable holds after the call, since setParameterValue writes the
        // limited value back. It can differ from what the brush stores.
        float clamped;
        // Reads the edited value back from the brush; it is called only for rows that commit.
        std::function<float(BrushPreset&)> stored;
        // Expected both as the return value and as exactly one application to the brush tool, or
        // none.
        bool commits;
    };
    const auto maxRadius = [](BrushPreset& b) { return b.getRadius().maximum; };
    // Limiting and committing are separate matters. Paper depth comes back as 1.0 from an input of
    // 2.0 and still commits nothing, and 0.6000004 against a stored 0.6 counts as unchanged, so
    // tiny float differences do not cause a save.
    const std::vector<Case> cases = {
        {"size above the allowed radius", 10, [](BrushPreset& b) { b.setRadiusRange(0.1f, 300.0f); }, 600.0f, 300.0f,
         maxRadius, true},
        {"size below its minimum", 10, nullptr, 0.0f, 0.1f, maxRadius, true},
        {"opacity with heavy pressure unchanged", 20, [](BrushPreset& b) { b.setStrokeOpacity(0.5f, 0.6f); },
         0.6000004f, 0.6000004f, [](BrushPreset& b) { return b.getStrokeOpacity().maximum; }, false},
        {"light-pressure flow", 23, nullptr, 0.3f, 0.3f, [](BrushPreset& b) { return b.getFlow().minimum; }, true},
        {"strength of a smudge brush without its own", 13,
         [](BrushPreset& b) { b.setStampBlendType(BrushPreset::kSmudgeBlend, 0); }, 0.01f, 0.01f,
         [](BrushPreset& b) {
             // The strength is delivered through the argument; the start value keeps the result
             // defined should the call leave it alone.
             float v = 0;
             b.getStrength(v);
             return v;
         },
         true},
        {"rotation wraps no further than 360", 26, nullptr, 400.0f, 360.0f,
         [](BrushPreset& b) { return b.getAngle(); }, true},
        {"scaling percentage keeps at least 1", 27, nullptr, 0.5f, 0.5f,
         [](BrushPreset& b) { return b.getTiltFactor(); }, true},
        {"paper depth", 44, nullptr, 2.0f, 1.0f, [](BrushPreset& b) { return b.paperTextureDepth().minimum; }, false},
        {"rotation randomness", 32, nullptr, 500.0f, 180.0f, [](BrushPreset& b) { return b.getRotationJitter(); },
         true},
        {"a check box id", 34, nullptr, 1.0f, 1.0f, [](BrushPreset&) { return 0.0f; }, false},
        {"an unused id", 5, nullptr, 1.0f, 1.0f, [](BrushPreset&) { return 0.0f; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh brush, so a value or range set by an earlier row cannot leak into
        // the next.
        brush = roundBrush(20.0f);
        if (c.prepare) {
            c.prepare(*brush);
        }
        services.brushes[1] = brush;
        controller.loadCurrentBrush();
        // Taken after the brush is loaded, so only applications caused by the edit itself are
        // counted.
        const int before = services.applications;
        float value = c.input;
        EXPECT_EQ(controller.setParameterValue(c.id, value, false), c.commits);
        EXPECT_FLOAT_EQ(value, c.clamped);
        if (c.commits) {
            // The scaling percentage is the exception: the caller gets 0.5 back, but the brush
            // stores no less than 1.
            EXPECT_FLOAT_EQ(c.stored(*brush), c.id == 27 ? 1.0f : c.clamped);
        }
        EXPECT_EQ(services.applications - before, c.commits ? 1 : 0);
    }
}

TEST_F(BrushEditorControllerTest, SizeKeepsTheLightPressureRatioAndMediaParametersUseTheirSet) {
    brush->setRadiusRange(0.1f, 300.0f);
    controller.loadCurrentBrush();
    float size = 600.0f;
    ASSERT_TRUE(controller.setParameterValue(10, size, false));
    EXPECT_FLOAT_EQ(brush->getRadius().maximum, 300.0f);
    // The light-pressure size follows the limited value, not the input: 300 at a ratio of one half
    // gives 150, whereas 600 would have given 300.
    EXPECT_FLOAT_EQ(brush->getRadius().minimum, 150.0f);
    EXPECT_EQ(services.pressureRefreshes, 1);

    // A pencil's parameters: the value is held to the parameter's range and the media rules run.
    om::RefPtr<BrushPreset> pencil(new BrushPreset());
    pencil->setId(u"pencil");
    pencil->setMediaType(BrushPreset::kPencil);
    // Guards the rest of the block: the id 0 used below addresses a media parameter only on a
    // brush with a fixed set.
    ASSERT_FALSE(pencil->usesCustomParameters());
    services.brushes[1] = pencil;
    controller.loadCurrentBrush();
    const BrushPreset::Range range = pencil->mediaParameterRange(0);
    float value = range.maximum + 100.0f;
    ASSERT_TRUE(controller.setParameterValue(0, value, false));
    EXPECT_FLOAT_EQ(value, range.maximum);
    EXPECT_FLOAT_EQ(pencil->mediaParameterValueAt(0), range.maximum);
    // Repeating the value that is now stored is no change, so the call reports false.
    EXPECT_FALSE(controller.setParameterValue(0, value, false));

    // A blur brush commits the release of its slider even when the value did not change.
    om::RefPtr<BrushPreset> blur(new BrushPreset());
    blur->setId(u"blur");
    blur->setMediaType(BrushPreset::kBlur);
    services.brushes[1] = blur;
    controller.loadCurrentBrush();
    value = blur->mediaParameterValueAt(0);
    // The return value tells whether the value changed, not whether the brush was applied. Both
    // calls below return false, yet the second one, the release, still adds an application.
    const int before = services.applications;
    EXPECT_FALSE(controller.setParameterValue(0, value, true));
    EXPECT_EQ(services.applications, before);
    EXPECT_FALSE(controller.setParameterValue(0, value, false));
    EXPECT_EQ(services.applications, before + 1);
}

TEST_F(BrushEditorControllerTest, BrushTypesSetTheirBlendPairs) {
    FakeDialog dialog;
    controller.loadCurrentBrush();
    // Type index, then the stamp blend and stroke blend expected together. Each type has to set
    // both: going from 7 to 8 must clear the stamp blend 6 as well as set the stroke blend 6.
    // Index 23 lies one past the 23 types and ends at the pair of type 0, although type 22 had
    // just set the stroke blend to 11.
    struct Case {
        int32_t index;
        int32_t stamp;
        int32_t stroke;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 9, 0}, {4, 8, 0}, {7, 6, 0}, {8, 0, 6},
                 {12, 0, 5}, {15, 0, 2}, {22, 0, 11}, {23, 0, 0}};
    for (const Case& c : cases) {
        controller.setBrushType(c.index);
        EXPECT_EQ(brush->getStampBlendType(), c.stamp) << c.index;
        EXPECT_EQ(brush->getStrokeBlendMode(), c.stroke) << c.index;
    }
    // An oil-painting brush has no entry: the list shows "Standard".
    brush->setStampBlendType(BrushPreset::kOilPaintingBlend, 0);
    dialog.visible = true;
    controller.refreshEditor(true);
    EXPECT_EQ(dialog.selectedType, 0);
    // The list: 23 types with separators before the darkening, lightening, contrast and component modes.
    ASSERT_EQ(dialog.typeItems.size(), 27u);
    EXPECT_EQ(dialog.typeItems[8].second, "-");
    EXPECT_EQ(dialog.typeItems[13].second, "-");
    EXPECT_EQ(dialog.typeItems[14], (std::pair<int32_t, std::string>{12, "Lighten"}));
    EXPECT_EQ(dialog.typeItems[18].second, "-");
    EXPECT_EQ(dialog.typeItems[22].second, "-");
}

// Several rows show the same brush value, so a change made through one must move the others, in
// both directions.
TEST_F(BrushEditorControllerTest, RowsOfTheWindowFollowTheirTwins) {
    FakeDialog dialog;
    dialog.visible = true;
    controller.openWindow();
    controller.parameterValueChanged(18, 30.0f, false);
    EXPECT_FLOAT_EQ(dialog.values[18], 30.0f);
    EXPECT_FLOAT_EQ(dialog.values[10], 30.0f) << "heavy-pressure size moves Size";
    controller.parameterValueChanged(10, 40.0f, true);
    EXPECT_FLOAT_EQ(dialog.values[18], 40.0f);
    // Size also moves the light-pressure row, whose expected value is read from the brush because
    // it depends on the kept ratio.
    EXPECT_FLOAT_EQ(dialog.values[19], brush->getRadius().minimum);

    // Emptied before each step so that an entry found afterwards can only come from that step.
    dialog.values.clear();
    controller.parameterValueChanged(20, 0.5f, false);
    EXPECT_FLOAT_EQ(dialog.values[11], 0.5f) << "a normal brush's opacity follows";
    controller.setBrushType(1);  // marker
    dialog.values.clear();
    controller.parameterValueChanged(20, 0.4f, false);
    // Uses count because reading values[11] would insert the missing entry.
    EXPECT_EQ(dialog.values.count(11), 0u);
    controller.parameterValueChanged(22, 0.7f, false);
    EXPECT_FLOAT_EQ(dialog.values[12], 0.7f) << "a marker's flow follows";

    // The basic rows by stamp blend type.
    const auto basicIds = [&] {
        std::vector<int32_t> ids;
        for (const TpBrushParameterInfo& info : dialog.basicRows) {
            ids.push_back(info.id);
        }
        return ids;
    };
    // The brush is still a marker here; the smudge type below swaps the third row from 14 to 13.
    EXPECT_EQ(basicIds(), (std::vector<int32_t>{10, 12, 14}));
    controller.setBrushType(2);
    EXPECT_EQ(basicIds(), (std::vector<int32_t>{10, 12, 13}));
    EXPECT_FLOAT_EQ(dialog.basicRows[2].value, 0.29f) << "the smudge blend's own strength";
    brush->setStampBlendType(BrushPreset::kOilPaintingBlend, 0);
    // The blend was set on the brush directly, behind the controller's back, so the rows change
    // only once a refresh is asked for.
    controller.refreshEditor(true);
    EXPECT_EQ(basicIds(), (std::vector<int32_t>{10}));
}

// The collapsed state is one bit per section, and a set bit means closed.
TEST_F(BrushEditorControllerTest, TheWindowIsBuiltOnceWithItsSectionsAndRemembersThem) {
    FakeDialogStates states;
    states.collapsed = 0b0101;  // Pressure and Nib collapsed
    FakeDialog dialog;
    controller.openWindow();
    EXPECT_EQ(dialog.controller, &controller);
    EXPECT_TRUE(states.editorVisible);
    EXPECT_EQ(dialog.sectionRows[0], (std::vector<int32_t>{18, 19, 20, 21, 22, 23}));
    EXPECT_EQ(dialog.sectionRows[1], (std::vector<int32_t>{24, 25, 26, 27}));
    EXPECT_EQ(dialog.sectionRows[2], (std::vector<int32_t>{28, 39, 40, 41, 43, 44}));
    EXPECT_EQ(dialog.sectionRows[3], (std::vector<int32_t>{29, 30, 31, 32, 33}));
    EXPECT_EQ(dialog.checkBoxIds, (std::vector<int32_t>{34, 35, 36, 37, 38, 42, 45}));
    // The mask 0b0101 has bits 0 and 2 set, so sections 0 and 2 start closed while 1 and 3 are
    // open.
    EXPECT_EQ(dialog.expanded, (std::map<int32_t, bool>{{0, false}, {1, true}, {2, false}, {3, true}}));
    EXPECT_EQ(dialog.brushName, "round");
    EXPECT_EQ(dialog.layout, "standard");

    controller.toggleSection(0);
    EXPECT_TRUE(dialog.expanded[0]);
    // Toggling section 0 clears bit 0 and leaves bit 2 alone: 0b0101 becomes 0b0100.
    EXPECT_EQ(states.collapsed, 0b0100u);
    controller.openWindow();
    // Building the sections again would append to the list and give 12 rows.
    EXPECT_EQ(dialog.sectionRows[0].size(), 6u) << "the sections are built once";

    // A brush with a fixed parameter set shows its own rows instead.
    om::RefPtr<BrushPreset> pencil(new BrushPreset());
    pencil->setId(u"pencil");
    pencil->setMediaType(BrushPreset::kPencil);
    services.brushes[1] = pencil;
    controller.onBrushChanged(&services, kBrushChangeCurrent);
    EXPECT_EQ(dialog.layout, "media");
    // At most four media rows are shown, fewer when the brush has fewer parameters.
    EXPECT_EQ(dialog.mediaRows.size(), size_t(std::min(4, pencil->mediaParameterCount())));
    EXPECT_TRUE(dialog.basicRows.empty());

    controller.closeWindow();
    EXPECT_FALSE(states.editorVisible);
    // Closing tells listeners to refresh everything, not just the parameters.
    EXPECT_EQ(services.broadcasts.back().second, kBrushChangeAll);
}

TEST_F(BrushEditorControllerTest, ChecksAndTheAdvancedControlsFollowTheBrushType) {
    FakeDialog dialog;
    dialog.visible = true;
    controller.openWindow();
    // Per Tip is forced on and disabled for the media blends; With Color needs a texture colour.
    struct Case {
        int32_t type;
        bool perTipEnabled;
        bool colorEnabled;
    } cases[] = {{0, true, true}, {1, false, true}, {2, false, false}, {3, false, false}, {4, true, false},
                 {5, false, false}, {6, false, false}, {7, false, false}, {8, true, true}};
    for (const Case& c : cases) {
        // Cleared before every type, so a true value afterwards must have been forced by the type.
        // Where the box stays enabled, the cleared flag has to survive.
        brush->setIsPaperTextureEachTip(false);
        controller.setBrushType(c.type);
        controller.refreshAdvancedControls();
        EXPECT_EQ(dialog.enabled[42], c.perTipEnabled) << c.type;
        EXPECT_EQ(brush->getIsPaperTextureEachTip(), !c.perTipEnabled) << c.type;
        EXPECT_EQ(dialog.enabled[35], c.colorEnabled) << c.type;
    }
    controller.setBrushType(0);

    // Shape on: the texture body shows; With Color sets texture type 2 and the colour editor's mode 0.
    controller.parameterToggled(34, true);
    EXPECT_TRUE(brush->getUseTexture());
    EXPECT_TRUE(dialog.bodies[34]);
    controller.parameterToggled(35, true);
    EXPECT_EQ(brush->getTextureType(), 2);
    // The count must be exactly one: the colour editor is opened by switching the box on and not
    // again by the refreshes around it.
    EXPECT_EQ(services.count("colour editor 0"), 1);
    // A smudge brush keeps With Color off even with its shape on.
    controller.setBrushType(2);
    controller.refreshAdvancedControls();
    // Both are checked because the brush still has a texture and its shape is on; the smudge type
    // alone has to keep the box disabled and unticked.
    EXPECT_FALSE(dialog.enabled[35]);
    EXPECT_FALSE(dialog.checked[35]);
    controller.setBrushType(0);

    // Per Tip off relabels the depth row and hides its light-pressure twin.
    controller.parameterToggled(42, false);
    EXPECT_EQ(dialog.labels[43], "Depth");
    EXPECT_FALSE(dialog.shown[44]);
    controller.parameterToggled(42, true);
    EXPECT_EQ(dialog.labels[43], "Depth with Heavy Pressure");

    // Ignore Edge is the inverse of the hardness edge; the same state changes nothing.
    const int before = services.applications;
    // Ignoring the edge is already off, so this asks for the present state and must not apply the
    // brush. The toggle to true then turns the hardness edge off, which also disables row 28.
    controller.parameterToggled(36, false);
    EXPECT_EQ(services.applications, before);
    controller.parameterToggled(36, true);
    EXPECT_FALSE(brush->getUseHardnessEdge());
    EXPECT_FALSE(dialog.enabled[28]);
}

// No dialog exists in this test: rows, limits and formatting have to work from the controller
// alone.
TEST_F(BrushEditorControllerTest, ThePadEditsTheToolsBrushThroughRowsWithoutAWindow) {
    brush->setRadiusRange(0.1f, 300.0f);
    // Loads the tool's current brush and prepares its rows; no explicit loadCurrentBrush is needed
    // before it.
    controller.ensureRows();
    ASSERT_EQ(controller.rowCount(), 2);
    TpBrushParameterInfo size = controller.rowInfo(0);
    EXPECT_EQ(size.id, 10);
    EXPECT_EQ(text(size.label), "Size");
    EXPECT_FLOAT_EQ(size.maximum, 300.0f);
    EXPECT_FLOAT_EQ(size.value, 20.0f);
    EXPECT_EQ(controller.rowInfo(1).id, 11);

    float value = 600.0f;
    controller.setRowValue(0, value, true);
    // The limited value is written back, so the pad can show 300 instead of the 600 it asked for.
    EXPECT_FLOAT_EQ(value, 300.0f);
    EXPECT_FLOAT_EQ(controller.rowInfo(0).value, 300.0f);
    float opacity = 0.4f;
    controller.setRowValue(1, opacity, true);
    EXPECT_FLOAT_EQ(brush->getStrokeOpacity().maximum, 0.4f);
    TpBrushParameterInfo slant;
    // Rotation is not one of the two rows and has its own calls for reading and setting.
    ASSERT_TRUE(controller.rotationParameter(slant));
    EXPECT_EQ(text(slant.label), "Rotation");
    float angle = 45.0f;
    controller.setRotation(angle, true);
    EXPECT_FLOAT_EQ(brush->getAngle(), 45.0f);
    EXPECT_EQ(text(controller.formatRowValue(1, 0.5f)), "50%");
    EXPECT_EQ(text(controller.formatAngle(45.0f)), "45°");
    // With the row's decimals, in the user's decimal separator.
    const std::string decimals = text(controller.formatRowValue(0, 12.26f));
    // One decimal is kept, so 12.26 rounds to 12.3; either separator is accepted because it
    // depends on the machine's locale. A whole number drops its decimals, as the next check shows.
    EXPECT_TRUE(decimals == "12.3" || decimals == "12,3") << decimals;
    EXPECT_EQ(text(controller.formatRowValue(0, 12.0f)), "12");

    // The tool switches brushes: the next drag edits the new one.
    services.current = 2;
    // No change notice is sent here, so this call alone has to notice the new current brush, write
    // the old one and rebuild the rows.
    controller.ensureRows();
    EXPECT_EQ(controller.editedBrush(), other.get());
    EXPECT_FLOAT_EQ(controller.rowInfo(0).value, 8.0f);
    EXPECT_EQ(services.saved.size(), 1u) << "the pending change of the first brush was written";
}

TEST_F(BrushEditorControllerTest, ResetsDropThePendingSaveAndBroadcast) {
    FakeDialog dialog;
    controller.loadCurrentBrush();
    float size = 30.0f;
    ASSERT_TRUE(controller.setParameterValue(10, size, false));
    // The earlier edit must not be written in between: the reset discards it and then schedules a
    // save of its own, so something is pending although nothing has been saved.
    controller.resetBrush();
    EXPECT_TRUE(services.saved.empty()) << "the pending save was dropped";
    EXPECT_TRUE(controller.isSavePending()) << "the reset itself is saved later";
    EXPECT_EQ(services.broadcasts.back().second, kBrushChangeAll);

    brush->setUseTextureIcon(true);
    controller.resetIcon();
    EXPECT_FALSE(brush->getUseTextureIcon());
    // An icon reset announces only the icon, while a full reset announces everything.
    EXPECT_EQ(services.broadcasts.back().second, kBrushChangeIcon);

    controller.renameBrush(u"round");
    EXPECT_EQ(dialog.brushName, "round") << "the unchanged name is shown again";
    controller.renameBrush(u"Mine");
    EXPECT_EQ(text(brush->getPersonalizedName()), "Mine");
    EXPECT_EQ(services.broadcasts.back().second, kBrushChangeName);
}

// Capture has three ways out: closing the window, a brush change and a finished capture. Each must
// switch the mode off in the services.
TEST_F(BrushEditorControllerTest, CaptureModeEndsWithTheWindowAndABrushChange) {
    FakeDialog dialog;
    dialog.visible = true;
    controller.openWindow();
    controller.enterCaptureMode(kPaperTexture);
    EXPECT_TRUE(services.capture);
    // Entering the mode ends running operations once before the capture begins.
    EXPECT_EQ(services.count("finish operations"), 1);
    EXPECT_NE(std::find(dialog.calls.begin(), dialog.calls.end(), "capture on 2"), dialog.calls.end());
    controller.closeWindow();
    EXPECT_FALSE(services.capture);
    EXPECT_NE(std::find(dialog.calls.begin(), dialog.calls.end(), "capture off 2"), dialog.calls.end());

    controller.enterCaptureMode(kShapeTexture);
    // The current command is still 1, so the notice by itself ends the capture, even when it leads
    // back to the same brush.
    controller.onBrushChanged(&services, kBrushChangeCurrent);
    EXPECT_FALSE(services.capture);

    // A finished capture becomes the texture and is saved at once, then the unused textures go.
    controller.enterCaptureMode(kShapeTexture);
    // Cleared so that the exact sequence compared below covers captureFinished alone.
    services.journal.clear();
    controller.captureFinished(u"captured");
    EXPECT_FALSE(services.capture);
    EXPECT_EQ(text(brush->textureName()), "captured");
    // The order matters as much as the entries. The save comes first instead of waiting for the
    // timer, and the purge comes last, when the brush already refers to the captured texture and
    // it no longer counts as unused.
    EXPECT_EQ(services.journal, (std::vector<std::string>{"save round", "apply 1", "apply 1", "broadcast 32",
                                                          "item round", "purge"}));
}

}  // namespace
