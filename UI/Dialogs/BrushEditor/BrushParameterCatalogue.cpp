// The vocabulary of the brush editor: every parameter it shows (id, label, range, step, display kind)
// and the brush value each reads and writes, the rows of the basic area and of a media type's parameter
// set, the advanced controls written from the brush, the rows of the resize pad, the number texts and
// the slider mappings.

#include "UI/Dialogs/BrushEditor/BrushParameterCatalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "Brushes/Presets/BrushPreset.h"
#include "Brushes/Presets/MediaParameterSet.h"
#include "UI/Dialogs/BrushEditor/BrushEditorController.h"
#include "UI/Dialogs/BrushEditor/BrushEditorDialogView.h"
#include "UI/Dialogs/BrushEditor/BrushEditorServices.h"
#include "XML/NumberFormat.h"

using omString::IString;

namespace {

// Caps every radius maximum that maxRadius() hands out: a brush whose own range ends at 800 gets
// 511, one that ends at 60 gets 60, and with no brush loaded the answer is 511.
constexpr float kLargestRadius = 511.0f;
// A marker, never a usable limit. Both tables store this same constant, so the exact float
// comparisons with it hold. Code that reads a maximum must test for the mark first, because -1 is
// below every radius minimum.
constexpr float kMaxRadiusMark = -1.0f;  // the row's maximum is the brush's largest allowed radius

using Kind = TpBrushParameterInfo::DisplayKind;

// The numeric parameters.
struct NumericRow {
    // The key shared with kWriteRows. Ids 0 to 3 stay out of both tables because they name the
    // slots of a media type's parameter set.
    int32_t id;
    const char16_t* label;
    // The text for the other end of the slider; null means the parameter has one label.
    const char16_t* trailing;
    // The range is in the brush's own units, not the displayed ones: a percent row from 0.01 to
    // 1.0 is shown as 1 to 100.
    float minimum;
    float maximum;
    float step;
    int32_t kind;
    int32_t decimals;
    // Passed on as displayScale. The number texts made by formatWith do not apply it.
    int32_t scale;
};

// These ranges describe the controls. The limits applied on writing stand separately in
// kWriteRows, so a changed range usually has to be changed there too. An id present here but not
// there would be shown, yet setParameterValue would refuse it.
constexpr NumericRow kNumericRows[] = {
    {10, u"Size", nullptr, 0.1f, kMaxRadiusMark, 0.1f, Kind::kPlain, 1, 1},
    {11, u"Opacity", nullptr, 0.01f, 1.0f, 0.01f, Kind::kPercent, 0, 1},
    {12, u"Flow", nullptr, 0.01f, 1.0f, 0.01f, Kind::kPercent, 0, 1},
    {13, u"Strength", nullptr, 0.01f, 1.0f, 0.01f, Kind::kPercent, 0, 1},
    {14, u"Wetness", nullptr, 0.01f, 1.0f, 0.01f, Kind::kPercent, 0, 1},
    {15, u"Blending", nullptr, 0.0f, 1.0f, 0.01f, Kind::kPercent, 0, 1},
    {16, u"Persistence", nullptr, 0.0f, 1.0f, 0.01f, Kind::kPercent, 0, 1},
    {17, u"Dilution", nullptr, 0.0f, 1.0f, 0.01f, Kind::kPercent, 0, 1},
    {18, u"Size with Heavy Pressure", nullptr, 0.1f, kMaxRadiusMark, 0.1f, Kind::kPlain, 1, 1},
    {19, u"Size with Light Pressure", nullptr, 0.1f, kMaxRadiusMark, 0.1f, Kind::kPlain, 1, 1},
    {20, u"Opacity with Heavy Pressure", nullptr, 0.01f, 1.0f, 0.01f, Kind::kPercent, 0, 1},
    {21, u"Opacity with Light Pressure", nullptr, 0.01f, 1.0f, 0.01f, Kind::kPercent, 0, 1},
    {22, u"Flow with Heavy Pressure", nullptr, 0.01f, 1.0f, 0.01f, Kind::kPercent, 0, 1},
    {23, u"Flow with Light Pressure", nullptr, 0.01f, 1.0f, 0.01f, Kind::kPercent, 0, 1},
    {24, u"Spacing", nullptr, 0.1f, 10.0f, 0.1f, Kind::kPlain, 1, 1},
    {25, u"Roundness", nullptr, 0.01f, 1.0f, 0.01f, Kind::kPercent, 0, 1},
    {26, u"Rotation", nullptr, 0.0f, 360.0f, 1.0f, Kind::kDegrees, 0, 1},
    {27, u"Scaling Percentage", nullptr, 1.0f, 10.0f, 0.01f, Kind::kPercent, 0, 1},
    {28, u"Soft", u"Sharp", 0.0f, 1.0f, 0.01f, Kind::kPlain, 0, 100},
    {29, u"Size Randomness", nullptr, 0.0f, 20.0f, 0.1f, Kind::kPlain, 1, 1},
    {30, u"Opacity Randomness", nullptr, 0.0f, 20.0f, 0.1f, Kind::kPlain, 1, 1},
    {31, u"Flow Randomness", nullptr, 0.0f, 20.0f, 0.1f, Kind::kPlain, 1, 1},
    {32, u"Rotation Randomness", nullptr, 0.0f, 180.0f, 0.1f, Kind::kPlain, 1, 1},
    {33, u"Spacing Randomness", nullptr, 0.0f, 20.0f, 0.1f, Kind::kPlain, 1, 1},
    {39, u"Scale", nullptr, 0.01f, 10.0f, 0.01f, Kind::kPercent, 0, 1},
    {40, u"Brightness", nullptr, -150.0f, 150.0f, 1.0f, Kind::kPlain, 0, 1},
    {41, u"Contrast", nullptr, -100.0f, 100.0f, 1.0f, Kind::kPlain, 0, 1},
    {43, u"Depth with Heavy Pressure", nullptr, 0.0f, 1.0f, 0.01f, Kind::kPercent, 0, 1},
    {44, u"Depth with Light Pressure", nullptr, 0.0f, 1.0f, 0.01f, Kind::kPercent, 0, 1},
};

// Gives null for the check boxes' ids and for media slots 0 to 3, so callers must test the result.
// The pointer leads into the constant table and stays valid.
const NumericRow* numericRow(int32_t id) {
    for (const NumericRow& row : kNumericRows) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

// The check boxes.
struct FlagRow {
    int32_t id;
    const char16_t* label;
};

// These ids fill the gaps that the numeric ids leave between 34 and 45. No id may stand in both
// tables, since one number has to name one control.
constexpr FlagRow kFlagRows[] = {
    {34, u"Shape"}, {35, u"With Color"}, {36, u"Ignore Edge"}, {37, u"Texture"},
    {38, u"Invert"}, {42, u"Per Tip"}, {45, u"Offset Randomness"},
};

// How a numeric parameter is written: the clamp (none when minimum > maximum; the largest allowed radius
// as maximum with kMaxRadiusMark), the brush's current value (false: the brush has no value of its own,
// and any value is written), the write, and whether the pen-pressure dialog follows.
struct WriteRow {
    int32_t id;
    // Both limits are in brush units. They are applied before the comparison with the current
    // value, so dragging further past an end that is already reached changes nothing.
    float minimum;
    float maximum;
    // Fills current and returns true when there is a value to compare with. On false, current must
    // not be relied on.
    bool (*read)(BrushPreset& brush, float& current);
    void (*write)(BrushPreset& brush, float value);
    // True for the rows that touch radius, stroke opacity or flow, the three values that have a
    // light and a heavy pressure end.
    bool pressure;
};

// One of the five named values: current only when the brush has its own (not its blend type's default).
template <bool (BrushPreset::*Get)(float&, bool*)>
bool ownValue(BrushPreset& b, float& current) {
    // Starts false so that a getter that leaves the flag alone counts as reporting the brush's own
    // value.
    bool defaulted = false;
    // A default counts as no value, so choosing exactly the default still writes it. If the blend
    // type's default were 0.5 and the user picked 0.5, the write would go ahead and the brush
    // would then hold 0.5 as its own.
    return (b.*Get)(current, &defaulted) && !defaulted;
}

// Used as a pair with kNoClampHigh: 1 as minimum and 0 as maximum fail the minimum <= maximum
// test, and 0 is not the radius mark either, so setParameterValue leaves the value as it came.
constexpr float kNoClamp = 1.0f;
constexpr float kNoClampHigh = 0.0f;

// The read lambdas use the comma operator: they assign the current value, then return true. Rows
// 10 to 12 compare with the heavy pressure end but write through a scale call. Rows 18 to 23, 43
// and 44 replace one end of a range and fetch the other from the brush at the moment of writing,
// so moving one slider keeps what the other has set.
const WriteRow kWriteRows[] = {
    {10, 0.1f, kMaxRadiusMark, [](BrushPreset& b, float& c) { return c = b.getRadius().maximum, true; },
     [](BrushPreset& b, float v) { b.scaleRadius(v); }, true},
    {11, 0.01f, 1.0f, [](BrushPreset& b, float& c) { return c = b.getStrokeOpacity().maximum, true; },
     [](BrushPreset& b, float v) { b.scaleStrokeOpacity(v); }, true},
    {12, 0.01f, 1.0f, [](BrushPreset& b, float& c) { return c = b.getFlow().maximum, true; },
     [](BrushPreset& b, float v) { b.scaleFlow(v); }, true},
    {13, 0.01f, 1.0f, &ownValue<&BrushPreset::getStrength>, [](BrushPreset& b, float v) { b.setStrength(v, false); },
     false},
    {14, 0.01f, 1.0f, &ownValue<&BrushPreset::getWetness>, [](BrushPreset& b, float v) { b.setWetness(v, false); },
     false},
    {15, 0.0f, 1.0f, &ownValue<&BrushPreset::getBlending>, [](BrushPreset& b, float v) { b.setBlending(v, false); },
     false},
    {16, 0.0f, 1.0f, &ownValue<&BrushPreset::getPersistence>,
     [](BrushPreset& b, float v) { b.setPersistence(v, false); }, false},
    {17, 0.0f, 1.0f, &ownValue<&BrushPreset::getDilution>, [](BrushPreset& b, float v) { b.setDilution(v, false); },
     false},
    {18, 0.1f, kMaxRadiusMark, [](BrushPreset& b, float& c) { return c = b.getRadius().maximum, true; },
     [](BrushPreset& b, float v) { b.setRadius(b.getRadius().minimum, v); }, true},
    {19, 0.1f, kMaxRadiusMark, [](BrushPreset& b, float& c) { return c = b.getRadius().minimum, true; },
     [](BrushPreset& b, float v) { b.setRadius(v, b.getRadius().maximum); }, true},
    {20, 0.01f, 1.0f, [](BrushPreset& b, float& c) { return c = b.getStrokeOpacity().maximum, true; },
     [](BrushPreset& b, float v) { b.setStrokeOpacity(b.getStrokeOpacity().minimum, v); }, true},
    {21, 0.01f, 1.0f, [](BrushPreset& b, float& c) { return c = b.getStrokeOpacity().minimum, true; },
     [](BrushPreset& b, float v) { b.setStrokeOpacity(v, b.getStrokeOpacity().maximum); }, true},
    {22, 0.01f, 1.0f, [](BrushPreset& b, float& c) { return c = b.getFlow().maximum, true; },
     [](BrushPreset& b, float v) { b.setFlow(b.getFlow().minimum, v); }, true},
    {23, 0.01f, 1.0f, [](BrushPreset& b, float& c) { return c = b.getFlow().minimum, true; },
     [](BrushPreset& b, float v) { b.setFlow(v, b.getFlow().maximum); }, true},
    {24, 0.1f, 10.0f, [](BrushPreset& b, float& c) { return c = b.getSpacingBias(), true; },
     [](BrushPreset& b, float v) { b.setSpacingBias(v); }, false},
    {25, 0.01f, 1.0f, [](BrushPreset& b, float& c) { return c = b.getSquish(), true; },
     [](BrushPreset& b, float v) { b.setSquish(v); }, false},
    {26, 0.0f, 360.0f, [](BrushPreset& b, float& c) { return c = b.getAngle(), true; },
     [](BrushPreset& b, float v) { b.setAngle(v); }, false},
    {27, kNoClamp, kNoClampHigh, [](BrushPreset& b, float& c) { return c = b.getTiltFactor(), true; },
     [](BrushPreset& b, float v) { b.setTiltFactor(v); }, false},
    {28, kNoClamp, kNoClampHigh, [](BrushPreset& b, float& c) { return c = b.getHardness(), true; },
     [](BrushPreset& b, float v) { b.setHardness(v); }, false},
    {29, 0.0f, 20.0f, [](BrushPreset& b, float& c) { return c = b.getRadiusJitter(), true; },
     [](BrushPreset& b, float v) { b.setRadiusJitter(v); }, false},
    {30, 0.0f, 20.0f, [](BrushPreset& b, float& c) { return c = b.getStrokeOpacityJitter(), true; },
     [](BrushPreset& b, float v) { b.setStrokeOpacityJitter(v); }, false},
    {31, 0.0f, 20.0f, [](BrushPreset& b, float& c) { return c = b.getFlowJitter(), true; },
     [](BrushPreset& b, float v) { b.setFlowJitter(v); }, false},
    {32, 0.0f, 180.0f, [](BrushPreset& b, float& c) { return c = b.getRotationJitter(), true; },
     [](BrushPreset& b, float v) { b.setRotationJitter(v); }, false},
    {33, 0.0f, 20.0f, [](BrushPreset& b, float& c) { return c = b.getSpacingNoise(), true; },
     [](BrushPreset& b, float v) { b.setSpacingNoise(v); }, false},
    {39, 0.01f, 10.0f, [](BrushPreset& b, float& c) { return c = b.getPaperTextureScale(), true; },
     [](BrushPreset& b, float v) { b.setPaperTextureScale(v); }, false},
    {40, kNoClamp, kNoClampHigh, [](BrushPreset& b, float& c) { return c = b.getPaperTextureBrightness(), true; },
     [](BrushPreset& b, float v) { b.setPaperTextureBrightness(v); }, false},
    {41, kNoClamp, kNoClampHigh, [](BrushPreset& b, float& c) { return c = b.getPaperTextureContrast(), true; },
     [](BrushPreset& b, float v) { b.setPaperTextureContrast(v); }, false},
    {43, 0.0f, 1.0f, [](BrushPreset& b, float& c) { return c = b.paperTextureDepth().maximum, true; },
     [](BrushPreset& b, float v) { b.setPaperTextureDepth(b.paperTextureDepth().minimum, v); }, false},
    {44, 0.0f, 1.0f, [](BrushPreset& b, float& c) { return c = b.paperTextureDepth().minimum, true; },
     [](BrushPreset& b, float v) { b.setPaperTextureDepth(v, b.paperTextureDepth().maximum); }, false},
};

// Null for check boxes, media slots and unknown ids; setParameterValue takes that as a refusal.
const WriteRow* writeRow(int32_t id) {
    for (const WriteRow& row : kWriteRows) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

// An absolute tolerance, far below the finest step of 0.01 in the numeric table. From 16 upwards
// neighbouring floats lie further apart than this, so for large radii it amounts to exact
// equality. NaN compares as different.
bool same(float a, float b) { return std::fabs(a - b) <= 1e-6f; }

float clampTo(float v, float lo, float hi) {
    // Written as a negation on purpose: v < lo would be false for NaN and let it through to the
    // brush. With the limits 0.01 and 1, an input of 0.005 gives 0.01, 3 gives 1 and NaN gives
    // 0.01.
    if (!(v >= lo)) {
        return lo;  // NaN too
    }
    return v > hi ? hi : v;
}

// The three stamp blend types the brush type list offers no texture colour for, nor a free per-tip choice.
bool perTipForced(int32_t typeIndex) { return (typeIndex >= 1 && typeIndex <= 3) || (typeIndex >= 5 && typeIndex <= 7); }

}  // namespace

// ---- descriptions ------------------------------------------------------------------------------------------------

float TpQBrushEditorDialogController::maxRadius() {
    // Depends on the edited brush, so a description built from it holds only for that brush and
    // must be built again after a change of brush.
    return m_editedBrush ? std::min(kLargestRadius, m_editedBrush->getRadiusRange().maximum) : kLargestRadius;
}

IString TpQBrushEditorDialogController::depthLabel() {
    // With one depth for the whole stroke only the maximum is offered and row 44 is hidden, so the
    // pressure wording is dropped. No brush gives the per-tip wording.
    return brushEditorText(!m_editedBrush || m_editedBrush->getIsPaperTextureEachTip() ? u"Depth with Heavy Pressure"
                                                                                         : u"Depth");
}

// Describes a control without its current value; addBasicRows fills that in itself. An unknown id
// gives back a description with nothing but the id set.
TpBrushParameterInfo TpQBrushEditorDialogController::parameterInfo(int32_t id) {
    TpBrushParameterInfo info;
    info.id = id;
    const NumericRow* row = numericRow(id);
    if (row == nullptr) {
        return info;
    }
    // Row 43 is the one label that follows the state of the brush; its text in the table is not
    // used here.
    info.label = id == 43 ? depthLabel() : brushEditorText(row->label);
    if (row->trailing != nullptr) {
        info.trailingLabel = brushEditorText(row->trailing);
    }
    info.minimum = row->minimum;
    // The radius mark is resolved here, so -1 never reaches a control as its maximum.
    info.maximum = row->maximum == kMaxRadiusMark ? maxRadius() : row->maximum;
    info.step = row->step;
    info.displayKind = row->kind;
    info.decimals = row->decimals;
    info.displayScale = row->scale;
    return info;
}

// Gives the id and label only; whether the box is checked comes from refreshAdvancedControls. An
// id outside the table keeps its default label.
TpBrushParameterFlag TpQBrushEditorDialogController::parameterFlag(int32_t id) {
    TpBrushParameterFlag flag;
    flag.id = id;
    for (const FlagRow& row : kFlagRows) {
        if (row.id == id) {
            flag.label = brushEditorText(row.label);
        }
    }
    return flag;
}

// ---- writing ---------------------------------------------------------------------------------------------------

bool TpQBrushEditorDialogController::setParameterValue(int32_t id, float& value, bool dragging) {
    // The value is passed by reference and comes back clamped, even when the result is false
    // because nothing changed. True means that the brush was written and committed.
    if (!m_editedBrush) {
        return false;
    }
    BrushPreset& brush = *m_editedBrush;
    // The low ids are positions in the brush's media parameter set, which may hold fewer than
    // four. Their limits come from the brush itself rather than from kWriteRows.
    if (id >= 0 && id <= 3) {
        if (id >= brush.mediaParameterCount()) {
            return false;
        }
        const BrushPreset::Range range = brush.mediaParameterRange(id);
        value = clampTo(value, range.minimum, range.maximum);
        if (same(value, brush.mediaParameterValueAt(id))) {
            // Letting go of a blur or sharpen slider always commits: the stroke renders afresh.
            if ((brush.isBlur() || brush.isSharpen()) && !dragging) {
                commitChange(true, true, kBrushChangeParameters, true);
            }
            // Still false after the commit above: the result tells whether the value changed, not
            // whether a commit was made.
            return false;
        }
        brush.setMediaParameterAt(id, value);
        // The rules run after the new value is stored and before the commit, so the commit covers
        // whatever they adjust in the brush.
        brush.applyMediaTypeRules();
        commitChange(true, true, kBrushChangeParameters, true);
        return true;
    }
    const WriteRow* row = writeRow(id);
    if (row == nullptr) {
        return false;
    }
    // The second test is needed because the radius mark of -1 lies below the row's minimum of 0.1
    // and would otherwise look like a row without a clamp. For row 18 and a brush that allows up
    // to 60, an input of 75 becomes 60; row 27 passes through unclamped.
    if (row->minimum <= row->maximum || row->maximum == kMaxRadiusMark) {
        value = clampTo(value, row->minimum, row->maximum == kMaxRadiusMark ? maxRadius() : row->maximum);
    }
    float current = 0.0f;
    // The read has to come first: when it returns false, current holds no value of the brush's
    // own, and the short circuit goes on to the write.
    if (row->read(brush, current) && same(value, current)) {
        return false;
    }
    row->write(brush, value);
    commitChange(true, true, kBrushChangeParameters, true);
    // Comes after the write and the commit, so the pen-pressure dialog is refreshed from the new
    // range.
    if (row->pressure) {
        TpBrushEditorServices::current().refreshPenPressure();
    }
    return true;
}

// False means that the request was refused or the brush already had that state. True is weaker:
// for box 35 it says that the type was passed on, without a comparison with the type already set.
bool TpQBrushEditorDialogController::setParameterFlag(int32_t id, bool checked) {
    if (!m_editedBrush) {
        return false;
    }
    BrushPreset& brush = *m_editedBrush;
    switch (id) {
    case 34:
        // A toggle that only repeats the brush's state ends here, so setting the box from the
        // brush causes no commit.
        if (checked == brush.getUseTexture()) {
            return false;
        }
        leaveCaptureMode();
        brush.setUseTexture(checked);
        textureChanged(checked, true, false);
        return true;
    case 35:
        // The colour choice belongs to the shape texture, so it is refused while the brush uses
        // none.
        if (!brush.getUseTexture()) {
            return false;
        }
        // The same coding as in refreshAdvancedControls, which shows the box checked for type 2.
        setTextureType(checked ? 2 : 1);
        return true;
    case 36:
        // Checked means the edge is ignored: only a box that says the opposite of the brush changes it.
        if (checked != brush.getUseHardnessEdge()) {
            return false;
        }
        // Box and brush hold opposite values. With the edge in use (true) and the box just checked
        // (true), the two are equal, so the edge is switched off. If it was off already, true and
        // false differ and the test above returns.
        brush.setUseHardnessEdge(!checked);
        textureChanged(false, true, false);
        return true;
    case 37:
        if (checked == brush.getUsePaperTexture()) {
            return false;
        }
        leaveCaptureMode();
        brush.setUsePaperTexture(checked);
        // The preview is brought up to date only when the texture is switched on, and before the
        // commit.
        if (checked) {
            updatePaperTexturePreview();
        }
        commitChange(true, true, kBrushChangePaperTexture, true);
        return true;
    case 38:
    case 42:
    case 45: {
        // The three plain switches share one path through member pointers. The last branch of both
        // chains stands for 45, so another case label added here also needs its own branch in the
        // getter and the setter chain, or it would change the offset setting.
        bool (BrushPreset::*get)() const = id == 38   ? &BrushPreset::getIsPaperTextureInvert
                                           : id == 42 ? &BrushPreset::getIsPaperTextureEachTip
                                                      : &BrushPreset::getIsPaperTextureOffsetJitter;
        void (BrushPreset::*set)(bool) = id == 38   ? &BrushPreset::setIsPaperTextureInvert
                                         : id == 42 ? &BrushPreset::setIsPaperTextureEachTip
                                                    : &BrushPreset::setIsPaperTextureOffsetJitter;
        if ((brush.*get)() == checked) {
            return false;
        }
        (brush.*set)(checked);
        commitChange(true, true, kBrushChangeParameters, true);
        return true;
    }
    default:
        return true;
    }
}

// ---- rows ----------------------------------------------------------------------------------------------------------

void TpQBrushEditorDialogController::addBasicRows(bool force) {
    if (!m_editedBrush) {
        return;
    }
    BrushPreset& brush = *m_editedBrush;
    TpBrushEditorDialogView* dialog = editorDialog();
    // Force sends the rows to a dialog that is not visible yet. The controller's own list gets
    // them either way.
    const bool toDialog = dialog != nullptr && (force || dialog->isVisible());
    // Appends only. Nothing here empties m_rows, so the caller must start with an empty list or
    // each row would appear twice.
    const auto add = [&](int32_t id, float value) {
        TpBrushParameterInfo info = parameterInfo(id);
        info.value = value;
        m_rows.push_back(info);
        if (toDialog) {
            dialog->addBasicRow(info);
        }
    };
    // Passes null for the defaulted flag because the row shows the value whether it is the brush's
    // own or its type's default. The fallback is assigned again on failure, as the getter may have
    // written to v before returning false.
    const auto named = [&](bool (BrushPreset::*get)(float&, bool*), float fallback) {
        float v = fallback;
        if (!(brush.*get)(v, nullptr)) {
            v = fallback;
        }
        return v;
    };
    // Size has to come first: rowInfo labels index 0 as the size, whatever the brush.
    add(10, brush.getRadius().maximum);
    // The blend type decides which values exist for the brush. A pastel brush gets the ids 10, 12,
    // 15, 16 and 17 at the indexes 0 to 4, which is why an index into m_rows must never be taken
    // for a parameter id. A type not named here gets the size row alone.
    switch (brush.getStampBlendType()) {
    case BrushPreset::kNormalBlend:
        add(11, brush.getStrokeOpacity().maximum);
        break;
    case BrushPreset::kMarkerBlend:
        add(12, brush.getFlow().maximum);
        add(14, named(&BrushPreset::getWetness, 1.0f));
        break;
    case BrushPreset::kSmudgeBlend:
    case BrushPreset::kAcrylicBlend:
    case BrushPreset::kColorlessMarkerBlend:
        add(12, brush.getFlow().maximum);
        add(13, named(&BrushPreset::getStrength, 0.01f));
        break;
    case BrushPreset::kPastelBlend:
        add(12, brush.getFlow().maximum);
        add(15, named(&BrushPreset::getBlending, 0.0f));
        add(16, named(&BrushPreset::getPersistence, 0.0f));
        add(17, named(&BrushPreset::getDilution, 0.0f));
        break;
    case BrushPreset::kEraserBlend:
    case BrushPreset::kGlowBrushBlend:
        add(12, brush.getFlow().maximum);
        break;
    default:
        break;
    }
}

// The counterpart of addBasicRows for brushes with a fixed parameter set. It appends in the same
// way and follows the same rule for a hidden dialog, but takes label, range and format from the
// set instead of the tables.
void TpQBrushEditorDialogController::addMediaParameterRows(bool force) {
    if (!m_editedBrush) {
        return;
    }
    BrushPreset& brush = *m_editedBrush;
    TpBrushEditorDialogView* dialog = editorDialog();
    const bool toDialog = dialog != nullptr && (force || dialog->isVisible());
    // Four is the limit because setParameterValue accepts only the ids 0 to 3 as media slots.
    const int32_t count = std::min(4, brush.mediaParameterCount());
    for (int32_t i = 0; i < count; ++i) {
        const MediaParameter* parameter = brush.mediaParameterAt(i);
        if (parameter == nullptr) {
            continue;
        }
        TpBrushParameterInfo info;
        info.id = i;
        info.name = parameter->key;
        info.label = brushEditorText(parameter->label.c_str());
        info.minimum = parameter->minimum;
        info.maximum = parameter->maximum;
        info.step = parameter->step;
        // The unit uses the same codes as the display kinds, so it can go to formatWith unchanged.
        info.displayKind = parameter->unit;
        info.decimals = parameter->decimals;
        info.displayScale = 1;
        info.value = brush.mediaParameterValueAt(i);
        if (toDialog) {
            // The row must exist in the dialog before its label and value are written. The call
            // after it reads the parameter from the brush, not from m_rows, so it works before the
            // row is appended below.
            dialog->addMediaParameterRow(info);
            showMediaParameterValue(i, info.value);
        }
        m_rows.push_back(info);
    }
}

// Carries the brush's state to the dialog in one direction and commits nothing. Does nothing
// without a dialog or a brush.
void TpQBrushEditorDialogController::refreshAdvancedControls() {
    TpBrushEditorDialogView* dialog = editorDialog();
    if (dialog == nullptr || !m_editedBrush) {
        return;
    }
    BrushPreset& brush = *m_editedBrush;
    const int32_t typeIndex = brush.getStyleIndex();
    dialog->selectBrushType(typeIndex);
    const BrushPreset::Range allowed = brush.getRadiusRange();
    // The ranges go in before the values, so that the two radii are set against this brush's
    // limits and not those of the one shown before.
    dialog->setParameterRange(18, allowed.minimum, allowed.maximum, 0.1f);
    dialog->setParameterRange(19, allowed.minimum, allowed.maximum, 0.1f);
    const struct {
        int32_t id;
        float value;
    } values[] = {
        {28, brush.getHardness()},          {18, brush.getRadius().maximum},        {19, brush.getRadius().minimum},
        {20, brush.getStrokeOpacity().maximum}, {21, brush.getStrokeOpacity().minimum}, {22, brush.getFlow().maximum},
        {23, brush.getFlow().minimum},      {25, brush.getSquish()},                {27, brush.getTiltFactor()},
        {26, brush.getAngle()},             {24, brush.getSpacingBias()},           {33, brush.getSpacingNoise()},
        {32, brush.getRotationJitter()},    {30, brush.getStrokeOpacityJitter()},   {31, brush.getFlowJitter()},
        {29, brush.getRadiusJitter()},
    };
    for (const auto& v : values) {
        dialog->setParameterValue(v.id, v.value);
    }
    dialog->selectTiltItem(brush.getRotateToStroke());
    dialog->setOpacityRowsAvailable(brush.isPlainStampBlend());
    // Hardness has an effect to offer only while the edge is in use. With the edge ignored, slider
    // 28 is disabled and box 36 is checked, both from the same brush flag.
    dialog->setParameterEnabled(28, brush.getUseHardnessEdge());
    dialog->setParameterChecked(34, brush.getUseTexture());
    dialog->setTextureBodyVisible(34, brush.getUseTexture());
    // Both the brush and its type must allow the colour: the type indexes 2 to 7 rule it out,
    // while 1 and 8 leave the decision to the brush.
    const bool colorAvailable = brush.allowsTextureType2() && (typeIndex < 2 || typeIndex > 7);
    dialog->setParameterEnabled(35, colorAvailable);
    // Shown unchecked while the choice is not available, even if the brush stores type 2; the
    // stored type is left alone.
    dialog->setParameterChecked(35, colorAvailable && brush.getTextureType() == 2);
    dialog->setParameterChecked(36, !brush.getUseHardnessEdge());
    dialog->setParameterChecked(37, brush.getUsePaperTexture());
    dialog->setTextureBodyVisible(37, brush.getUsePaperTexture());
    dialog->setParameterChecked(38, brush.getIsPaperTextureInvert());
    dialog->setParameterValue(39, brush.getPaperTextureScale());
    dialog->setParameterValue(40, brush.getPaperTextureBrightness());
    dialog->setParameterValue(41, brush.getPaperTextureContrast());
    // For these types the setting is fixed to true, so the box is locked and the brush itself is
    // corrected. This must happen before the lines below, which read the flag for the box, the
    // label of row 43 and the visibility of row 44.
    if (perTipForced(typeIndex)) {
        dialog->setParameterEnabled(42, false);
        brush.setIsPaperTextureEachTip(true);
    } else {
        dialog->setParameterEnabled(42, true);
    }
    dialog->setParameterChecked(42, brush.getIsPaperTextureEachTip());
    dialog->setParameterValue(43, brush.paperTextureDepth().maximum);
    dialog->setParameterValue(44, brush.paperTextureDepth().minimum);
    // The label follows the per-tip flag, so it is written again on each refresh together with the
    // visibility of the light pressure row.
    dialog->setParameterLabels(43, depthLabel(), IString());
    dialog->setParameterVisible(44, brush.getIsPaperTextureEachTip());
    dialog->setParameterChecked(45, brush.getIsPaperTextureOffsetJitter());
    dialog->showStandardLayout();
}

// Writes one media slot to the dialog, and does nothing without a dialog or brush or for an index
// outside 0 to 3. It does not touch the brush.
void TpQBrushEditorDialogController::showMediaParameterValue(int32_t i, float value) {
    TpBrushEditorDialogView* dialog = editorDialog();
    if (dialog == nullptr || !m_editedBrush || i < 0 || i > 3) {
        return;
    }
    // Only a parameter with its own formatter carries the value in its label; the others keep the
    // label they were added with.
    if (const MediaParameter* parameter = m_editedBrush->mediaParameterAt(i); parameter && parameter->formatter) {
        IString label = brushEditorText(parameter->label.c_str());
        // If a plain parameter labelled "Grade" had a formatter that turned 2 into "HB", the label
        // would read "Grade: HB/2".
        label.append(u": ").append(formatMediaParameterValue(i, value));
        dialog->setMediaParameterLabel(i, label);
    }
    dialog->setMediaParameterValue(i, value);
}

// ---- texts -----------------------------------------------------------------------------------------------------------

IString TpQBrushEditorDialogController::formatWith(int32_t kind, int32_t decimals, float value) {
    // Chooses the number format from the display kind and expects the value in brush units.
    // Callers must not multiply a percent value beforehand.
    omNumberFormat format;
    format.decimals = decimals;
    format.trimZeros = true;
    switch (kind) {
    case Kind::kPlain:
        format.kind = omNumberFormat::kPlain;
        return omNumberFormat::format(format, value, true);
    case Kind::kPercent:
        format.kind = omNumberFormat::kPercent;
        // Widened to double before the multiplication, so the product is not rounded to float
        // again: 0.35 is formatted as 35.
        return omNumberFormat::format(format, double(value) * 100.0, true);
    case Kind::kDegrees:
        format.kind = omNumberFormat::kDegrees;
        return omNumberFormat::format(format, value, true);
    default: {
        // Large enough for any finite float: the longest has a sign, 39 digits, the point and one
        // decimal, which makes 43 characters with the terminator.
        char text[64];
        std::snprintf(text, sizeof text, "%.1f", double(value));
        return IString(text, omString::kUTF8Encoding);
    }
    }
}

// Returns an empty text when there is no brush or the slot has no parameter.
IString TpQBrushEditorDialogController::formatMediaParameterValue(int32_t i, float value) {
    const MediaParameter* parameter = m_editedBrush ? m_editedBrush->mediaParameterAt(i) : nullptr;
    if (parameter == nullptr) {
        return IString();
    }
    // The formatter counts only for plain units; its text comes first, then a slash and the
    // number. A percent or degree parameter shows the number alone, even if it has a formatter.
    if (parameter->unit == Kind::kPlain && parameter->formatter != nullptr) {
        IString text(parameter->formatter(value));
        text.append(u"/").append(formatWith(Kind::kPlain, parameter->decimals, value));
        return text;
    }
    return formatWith(parameter->unit, parameter->decimals, value);
}

// The index is a position in m_rows, not a parameter id. The value to format comes from the
// caller, so a value that has not been written yet can be shown too; the row supplies just its
// format.
IString TpQBrushEditorDialogController::formatRowValue(int32_t index, float value) {
    if (!m_editedBrush || index < 0 || index >= rowCount()) {
        return IString();
    }
    const TpBrushParameterInfo& row = m_rows[size_t(index)];
    return formatWith(row.displayKind, row.decimals, value);
}

// Uses the same kind and decimals as the rotation that rotationParameter describes, so the two
// show alike.
IString TpQBrushEditorDialogController::formatAngle(float value) { return formatWith(Kind::kDegrees, 0, value); }

// ---- the resize pad's rows ----------------------------------------------------------------------------------------------

void TpQBrushEditorDialogController::ensureRows() {
    // The pad edits the brush the tool paints with, even before the first broadcast reached the editor.
    if (!m_editedBrush || m_editedCommand != TpBrushEditorServices::current().currentBrushCommand()) {
        loadCurrentBrush();
    }
    TpBrushEditorDialogView* dialog = editorDialog();
    // A visible dialog or a list already filled means there is nothing to build. The brush is
    // tested again here because the load above may have left none.
    if ((dialog != nullptr && dialog->isVisible()) || !m_rows.empty() || !m_editedBrush) {
        return;
    }
    // The dialog is absent or hidden at this point, and without force the rows go to m_rows alone.
    m_editedBrush->usesCustomParameters() ? addBasicRows(false) : addMediaParameterRows(false);
}

// Returns a copy of the stored row, with values read afresh where the brush may have changed since
// the row was built. An invalid index or a missing brush gives a default description.
TpBrushParameterInfo TpQBrushEditorDialogController::rowInfo(int32_t index) {
    if (!m_editedBrush || index < 0 || index >= rowCount()) {
        return TpBrushParameterInfo{};
    }
    BrushPreset& brush = *m_editedBrush;
    TpBrushParameterInfo info = m_rows[size_t(index)];
    if (brush.usesCustomParameters()) {
        switch (info.id) {
        case 10: info.value = brush.getRadius().maximum; break;
        case 11: info.value = brush.getStrokeOpacity().maximum; break;
        case 12: info.value = brush.getFlow().maximum; break;
        default: break;
        }
    } else {
        // The row's index serves as the slot number, since the rows of a media set are appended in
        // slot order from 0.
        info.value = brush.mediaParameterValueAt(index);
    }
    // The resize pad calls its first row "Size" even when the media set has another label for it.
    if (index == 0) {
        info.label = brushEditorText(u"Size");
    }
    return info;
}

// The pad's way to write a row. On the handled rows the value comes back as accepted, after
// clamping, so the pad can show what was really set.
void TpQBrushEditorDialogController::setRowValue(int32_t index, float& value, bool refreshPreviewNow) {
    if (!m_editedBrush || index < 0 || index >= rowCount()) {
        return;
    }
    BrushPreset& brush = *m_editedBrush;
    TpBrushEditorDialogView* dialog = editorDialog();
    const bool visible = dialog != nullptr && dialog->isVisible();
    // Works on a hidden dialog too, which keeps its controls in step with the brush for when it is
    // shown.
    const auto show = [&](int32_t id, float v) {
        if (dialog != nullptr) {
            dialog->setParameterValue(id, v);
        }
    };
    if (brush.usesCustomParameters()) {
        switch (m_rows[size_t(index)].id) {
        case 10:
            // The result is ignored because the value is read back from the brush next. The
            // dragging argument has no effect here, as it matters only for media slots.
            setParameterValue(10, value, false);
            value = brush.getRadius().maximum;
            // One radius stands behind three controls: the size, and the heavy and light pressure
            // ends. All three are written, or the advanced sliders would still show the range from
            // before the scaling. Opacity and flow below follow the same pattern.
            show(10, value), show(18, value), show(19, brush.getRadius().minimum);
            break;
        case 11:
            setParameterValue(11, value, false);
            value = brush.getStrokeOpacity().maximum;
            show(11, value), show(20, value), show(21, brush.getStrokeOpacity().minimum);
            break;
        case 12:
            setParameterValue(12, value, false);
            value = brush.getFlow().maximum;
            show(12, value), show(22, value), show(23, brush.getFlow().minimum);
            break;
        case 13:
            setParameterValue(13, value, false);
            // Strength has no pressure ends, so one control is enough, and the value is already
            // clamped by the call above.
            show(13, value);
            break;
        default:
            return;
        }
    } else {
        const BrushPreset::Range range = brush.mediaParameterRange(index);
        // This path commits without comparing with the old value, unlike setParameterValue.
        value = clampTo(value, range.minimum, range.maximum);
        brush.setMediaParameterAt(index, value);
        brush.applyMediaTypeRules();
        commitChange(true, true, kBrushChangeParameters, true);
        if (visible) {
            showMediaParameterValue(index, value);
        }
    }
    // Visible already implies that the dialog is not null, so no further test is needed before the
    // call.
    if (refreshPreviewNow && visible) {
        dialog->scheduleBrushPreview();
    }
}

// Finds the value that the pad turns. False means the brush has no rotation to offer, and out is
// then untouched.
bool TpQBrushEditorDialogController::rotationParameter(TpBrushParameterInfo& out) {
    if (!m_editedBrush) {
        return false;
    }
    BrushPreset& brush = *m_editedBrush;
    // For a media set the first row shown in degrees is taken as the rotation. That row is looked
    // for in m_rows, so the rows must have been built first, as ensureRows does.
    if (!brush.usesCustomParameters()) {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].displayKind == Kind::kDegrees) {
                out = m_rows[i];
                out.value = brush.mediaParameterValueAt(int32_t(i));
                return true;
            }
        }
        return false;
    }
    // Cleared first, so that nothing from the caller's earlier use remains. The limits below
    // repeat row 26 of the numeric table and must change with it.
    out = TpBrushParameterInfo{};
    out.id = 26;
    out.label = brushEditorText(u"Rotation");
    out.minimum = 0.0f;
    out.maximum = 360.0f;
    out.step = 1.0f;
    out.displayKind = Kind::kDegrees;
    out.decimals = 0;
    out.displayScale = 1;
    out.value = brush.getAngle();
    return true;
}

// Writes what rotationParameter reads, and returns the value in force through the reference.
void TpQBrushEditorDialogController::setRotation(float& value, bool refreshPreviewNow) {
    if (!m_editedBrush) {
        return;
    }
    BrushPreset& brush = *m_editedBrush;
    TpBrushEditorDialogView* dialog = editorDialog();
    if (brush.usesCustomParameters()) {
        brush.setAngle(value);
        // Read back because the value went to the brush without a clamp here; the caller and
        // slider 26 then show the angle that the brush holds.
        value = brush.getAngle();
        commitChange(true, true, kBrushChangeParameters, true);
        if (dialog != nullptr) {
            dialog->setParameterValue(26, value);
        }
    } else {
        // The same search as in rotationParameter, so both work on the same slot. Without such a
        // row the brush and the value stay as they are.
        auto degrees = std::find_if(m_rows.begin(), m_rows.end(),
                                    [](const TpBrushParameterInfo& row) { return row.displayKind == Kind::kDegrees; });
        if (degrees == m_rows.end()) {
            return;
        }
        const int32_t i = int32_t(degrees - m_rows.begin());
        const BrushPreset::Range range = brush.mediaParameterRange(i);
        value = clampTo(value, range.minimum, range.maximum);
        brush.setMediaParameterAt(i, value);
        brush.applyMediaTypeRules();
        commitChange(true, true, kBrushChangeParameters, true);
        showMediaParameterValue(i, value);
    }
    if (refreshPreviewNow && dialog != nullptr && dialog->isVisible()) {
        dialog->scheduleBrushPreview();
    }
}

// ---- slider mappings ------------------------------------------------------------------------------------------------

namespace {

// The size curve: the share of the range at slider step t (0..200) and back.
struct SizeKnot {
    float step;
    float share;
};
// Half of the slider's travel covers the lowest tenth of the range, which gives small brushes fine
// control, and the last 25 steps cover the upper half. Both columns must rise strictly, because
// the two mappings divide by the differences between neighbouring knots.
constexpr SizeKnot kSizeKnots[] = {{0.0f, 0.0f}, {100.0f, 0.1f}, {150.0f, 0.2f}, {175.0f, 0.5f}, {200.0f, 1.0f}};

}  // namespace

// The position is in the units of the value, not in steps. For a range of 0 to 100, position 80 is
// step 160, which lies 10 of 25 steps past the knot at 150: the share is 0.2 + 0.3 * 10 / 25 =
// 0.32, and the value 32.
float brushSizeSliderToValue(float position, float minimum, float maximum) {
    const float range = maximum - minimum;
    const float step = range / 200.0f;
    // Written as a negation so that an empty, reversed or NaN range also ends here, before the
    // division by step.
    if (!(step > 0.0f)) {
        return minimum;
    }
    const float t = (position - minimum) / step;
    if (std::fabs(t) < 1e-6f || t < 0.0f) {
        return minimum;
    }
    for (size_t k = 1; k < std::size(kSizeKnots); ++k) {
        const SizeKnot& a = kSizeKnots[k - 1];
        const SizeKnot& b = kSizeKnots[k];
        // The last segment also takes a t that rounding has pushed just above 200.
        if (t <= b.step || k + 1 == std::size(kSizeKnots)) {
            const float share = a.share + (b.share - a.share) * (t - a.step) / (b.step - a.step);
            return minimum + range * share;
        }
    }
    return maximum;
}

// The inverse of brushSizeSliderToValue, rounded down to a whole step. For a range of 0 to 100,
// the value 32 has the share 0.32, which gives step 150 + 25 * 0.12 / 0.3 = 160 and position 80.
float brushSizeValueToSlider(float value, float minimum, float maximum) {
    if (value >= maximum) {
        return maximum;
    }
    // Catches NaN as well. After the two tests the value lies strictly between the limits, so the
    // range is positive and the division below is sound.
    if (!(value > minimum)) {
        return minimum;
    }
    const float range = maximum - minimum;
    const float share = (value - minimum) / range;
    float t = 200.0f;
    for (size_t k = 1; k < std::size(kSizeKnots); ++k) {
        const SizeKnot& a = kSizeKnots[k - 1];
        const SizeKnot& b = kSizeKnots[k];
        if (share <= b.share) {
            t = a.step + (b.step - a.step) * (share - a.share) / (b.share - a.share);
            break;
        }
    }
    // Whole steps; the tolerance keeps a value that lands on a step from dropping below it by rounding.
    const float steps = std::trunc(t + 1e-3f);
    // Turns steps back into the units of the value. Because of the whole steps a round trip can
    // lose a little: in a range of 0 to 100, 10.1 falls at step 100.5, is placed at 50, and reads
    // back as 10.
    return minimum + steps * (range / 200.0f);
}

// Puts the value 1, the unscaled size, in the middle of the slider, with a straight line on either
// side. The limits must lie on both sides of 1. For 0.01 to 10 the middle is 5.005: position
// 2.5075 gives 0.505 and position 7.5025 gives 5.5.
float scaleSliderToValue(float position, float minimum, float maximum) {
    if (position <= minimum) {
        return minimum;
    }
    if (position >= maximum) {
        return maximum;
    }
    // The end tests above leave a position strictly inside the limits, so both halves have a
    // length above zero to divide by.
    const float middle = (minimum + maximum) / 2.0f;
    if (position <= middle) {
        return minimum + (1.0f - minimum) * (position - minimum) / (middle - minimum);
    }
    return 1.0f + (maximum - 1.0f) * (position - middle) / (maximum - middle);
}

// The inverse of scaleSliderToValue, without rounding to steps: for 0.01 to 10, 0.505 returns to
// 2.5075 and 5.5 to 7.5025.
float scaleValueToSlider(float value, float minimum, float maximum) {
    if (value <= minimum) {
        return minimum;
    }
    if (value >= maximum) {
        return maximum;
    }
    const float middle = (minimum + maximum) / 2.0f;
    // The split is at the value 1, where the other direction splits at the middle position.
    // Neither divisor can be zero: here the minimum is below a value of at most 1, and in the line
    // after it the maximum is above a value greater than 1.
    if (value <= 1.0f) {
        return minimum + (middle - minimum) * (value - minimum) / (1.0f - minimum);
    }
    return middle + (maximum - middle) * (value - 1.0f) / (maximum - 1.0f);
}
