// Taking over the current brush: paint parameters and stroke settings installed with compare-before-
// update, the marker colour rule, the stroke-buffer decision, the engine switches, the lasso path smoother
// and the switches that turn paint undo recording off.
#include <cstdlib>
#include <cstring>

#include "Base/ColorSpace.h"
#include "BrushRendering/Stamp.h"
#include "CurveKernel/Walkers/Profile.h"
#include "CurveKernel/Walkers/SmoothInterpolate2D.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintOps/PaintOps.h"

namespace {

// Multiplies HSV saturation only: pure red (1, 0, 0) has saturation 1, drops to 0.85 and comes out
// as (1, 0.15, 0.15).
constexpr float kMarkerSaturationScale = 0.85f;

// Read once per process: recording is on unless KVD_UNDO_DISABLE is "1".
bool undoEnabledByEnvironment() {
    static const bool enabled = [] {
        const char* value = std::getenv("KVD_UNDO_DISABLE");
        // Only the exact text "1" turns recording off; an unset variable, "0" or "true" leaves it
        // on. The static keeps the first answer, so changing the variable later has no effect.
        return value == nullptr || std::strcmp(value, "1") != 0;
    }();
    return enabled;
}

// Exact comparison of everything the built stamp profile depends on. The radii belong to it
// because SetPaintParams builds the profile for their mean, so a size change alone must rebuild
// it.
bool sameStampShape(const PaintParams& a, const PaintParams& b) {
    const StampProfile& p = a.stampProfile;
    const StampProfile& q = b.stampProfile;
    if (p.profileId != q.profileId || p.profileCount != q.profileCount || p.profileKind != q.profileKind) {
        return false;
    }
    for (int i = 0; i < StampProfile::kValueCount; ++i) {
        if (p.profileValues[i] != q.profileValues[i]) {
            return false;
        }
    }
    return a.minimumRadius == b.minimumRadius && a.maximumRadius == b.maximumRadius;
}

bool paintSettingsSameColor(const PaintColor& a, const PaintColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// Null without a stack or without a current layer. Callers test the result and then leave out the
// layer's part of their work.
PaintOps* currentLayerOps(LayerStack* stack) {
    return stack != nullptr && stack->currentLayer ? stack->currentLayer->GetPaintOps() : nullptr;
}

}  // namespace

// The colour is in and out: with force and marker scaling on, the caller's variable receives the
// scaled, clamped colour. In the other cases it is left as passed. Does nothing while a stroke
// runs.
void PaintManager::SetPaintColor(PaintColor& color, bool force) {
    if (brushStrokeInProgress) {
        return;
    }
    PaintColor shown = color;
    if (strokeSettings.markerMode && strokeSettings.scaleSaturation) {
        ColorTriple hsv = rgbToHsv(ColorTriple(color.red, color.green, color.blue));
        hsv.c1 *= kMarkerSaturationScale;
        const PaintColor rgb = hsvToRgba(hsv);
        shown = PaintColor{rgb.red, rgb.green, rgb.blue, color.alpha};
        if (force) {
            color = shown;
            color.clamp();
        }
    }
    if (force || !paintSettingsSameColor(color, paintParams.color)) {
        const float a = shown.alpha;
        // The stamp takes premultiplied colour in the platform's channel order: red 1 with alpha
        // 0.5 goes in as (0.5, 0, 0, 0.5), or as (0, 0, 0.5, 0.5) in BGRA order.
        if (PaintColor::isBGRAOrder) {
            stamp->SetColor(shown.blue * a, shown.green * a, shown.red * a, a);
        } else {
            stamp->SetColor(shown.red * a, shown.green * a, shown.blue * a, a);
        }
    }
    // Without force the unscaled colour is stored, so that the next comparison is between two
    // unscaled colours; the scaled one went to the stamp only.
    paintParams.color = color;
}

// Each part is compared with the old paintParams before it is passed on, so the record may be
// replaced only at the end. Force skips the comparisons, for a layer or stamp that may hold other
// values. Does nothing while a stroke runs.
void PaintManager::SetPaintParams(const PaintParams& params, bool force) {
    if (brushStrokeInProgress) {
        return;
    }
    // A copy, because SetPaintColor may write the scaled marker colour back and params is const.
    PaintColor color = params.color;
    SetPaintColor(color, force);
    PaintOps* ops = currentLayerOps(currentStack.get());
    if (ops != nullptr && (force || (strokeSettings.markerMode && params.wetness != paintParams.wetness))) {
        ops->set_wetness(params.wetness);
    }
    const int32_t type = strokeSettings.stampBlendType;
    // These types get strength and blending on each call, without a comparison; the others get
    // them only with force.
    const bool usesMaterial = type == 2 || type == 3 || type == 4 || type == 6 || type == 9;
    if (ops != nullptr && (force || usesMaterial)) {
        ops->set_strength(params.strength);
        ops->set_blending(params.blending);
    }
    // An override is passed on at each call, since SetStampProfileOverride only stores it.
    // Otherwise the profile is built for the mean radius: limits of 10 and 30 give a profile for
    // 20.
    if (force || stampProfileOverride || !sameStampShape(params, paintParams)) {
        if (stampProfileOverride) {
            stamp->SetProfile(stampProfileOverride.get());
        } else {
            stamp->SetProfileId(params.stampProfile);
            om::RefPtr<GenericFunction> profile =
                makeStampProfile(params.stampProfile, (params.minimumRadius + params.maximumRadius) * 0.5f);
            stamp->SetProfile(profile.get());
        }
    }
    // The second test asks the stamp itself, because BeginBrushStroke may have given it another
    // source since the last call.
    if ((force || params.paintSource != paintParams.paintSource) &&
        params.paintSource.get() != stamp->GetColorSource()) {
        stamp->SetColorSource(params.paintSource.get());
        // Small or nearly transparent brushes sample the paint source directly.
        if (ops != nullptr && params.paintSource) {
            ops->set_fine_stroke(params.maximumRadius < 10.0f || params.color.alpha < 0.01f);
        }
    }
    // SetPaintColor has already stored the right colour, which may be the scaled one; copying
    // params whole would overwrite it, so it is put back.
    const PaintColor keep = paintParams.color;
    paintParams = params;
    paintParams.color = keep;
}

void PaintManager::SetStrokeSettings(const StrokeSettings& settings) {
    if (brushStrokeInProgress) {
        return;
    }
    // Marker mode overrides the blend type with 1. Without a layer only the record is stored;
    // BeginBrushStroke sends the type again once it has paint operations.
    if (PaintOps* ops = currentLayerOps(currentStack.get())) {
        ops->set_stamp_blend_type(uint8_t(settings.markerMode ? 1 : settings.stampBlendType));
    }
    strokeSettings = settings;
}

// Takes ownership of both records, and either may be null to leave that half unchanged. Answers -1
// without a stack and 0 otherwise, also when a running stroke made it ignore the call.
int32_t PaintManager::ApplyBrushSettings(std::unique_ptr<StrokeSettings> settings,
                                         std::unique_ptr<PaintParams> params) {
    if (brushStrokeInProgress) {
        return 0;
    }
    if (!currentStack) {
        return -1;
    }
    // The stroke settings go first: SetPaintParams reads the marker flags and the blend type from
    // them to scale the colour and to choose what the layer gets.
    if (settings) {
        SetStrokeSettings(*settings);
    }
    if (params) {
        SetPaintParams(*params, true);
    }
    return 0;
}

bool PaintManager::UsesStrokeBuffer() const {
    if (paintParams.cloneFromLayer || paintParams.smear || blurOverlayOn || sharpenOverlayOn) {
        return false;
    }
    switch (strokeSettings.stampBlendType) {
        case 0: case 1: case 2: case 3: case 4: case 6: case 9:
            return true;
        // An eraser takes the buffer only when it is faint: alpha 0.5 does, while alpha 1 with
        // both flows at 1 does not. Types 5 and 7 never do.
        case 8:
            return paintParams.color.alpha < 0.75f || paintParams.minimumFlow < 0.2f ||
                   paintParams.maximumFlow < 0.2f;
        default:
            return false;
    }
}

// Only stores the profile; the stamp receives it at the next SetPaintParams.
void PaintManager::SetStampProfileOverride(GenericFunction* profile) {
    if (profile != stampProfileOverride.get()) {
        stampProfileOverride = profile;
    }
}

void PaintManager::SetGuideSnapActive(bool on) {
    if (guideSnapActive != on) {
        guideSnapActive = on;
    }
}

void PaintManager::SetStackMode(int32_t value) {
    for (int32_t i = 0; i < slotCount; ++i) {
        if (stackSlots[i]) {
            stackSlots[i]->SetStackMode(value);
        }
    }
    // Empty slots are skipped above, so the value is also kept here, apart from the stacks.
    stackMode = value;
}

void PaintManager::SetWarpGridParams(const float values[4]) {
    for (int i = 0; i < 4; ++i) {
        warpGridParams[i] = values[i];
    }
}

void PaintManager::GetWarpGridParams(float values[4]) const {
    for (int i = 0; i < 4; ++i) {
        values[i] = warpGridParams[i];
    }
}

void PaintManager::SetColorJitter(float hue, float saturation, float value) {
    hueJitter = hue;
    saturationJitter = saturation;
    valueJitter = value;
}

// Works once: defaultsApplied makes later calls return, so they cannot overwrite jitter settings
// made since.
void PaintManager::InitStrokeDefaults() {
    if (defaultsApplied) {
        return;
    }
    proxyExitPending = false;
    proxyExitStackIndex = -2;
    colorJitterOn = false;
    hueJitter = saturationJitter = valueJitter = 0.0f;
    hueRange[0] = 0.0f;
    hueRange[1] = 360.0f;
    saturationRange[0] = 0.0f;
    saturationRange[1] = 1.0f;
    // Value runs from 0 to 255 while saturation runs from 0 to 1, the same units in which
    // ApplyColorJitter fills these ranges.
    valueRange[0] = 0.0f;
    valueRange[1] = 255.0f;
    // Makes the first stroke over a filtered overlay build that overlay, since BeginBrushStroke
    // rebuilds it only while this is set.
    layerImagesReplaced = true;
    notifyHostOnStroke = false;
    resampleModeX = resampleModeY = 1;
    defaultsApplied = true;
}

// Call it before each new path: the new smoother knows none of the points of the last one. Until
// the first call SmoothPathPoint gives out nothing.
void PaintManager::ResetPathSmoother() {
    pathSmoother = new Smooth2D(0.9f, 0.921f, 6);
}

// One point in may give none or several out. The result counts points, while out holds x and y in
// turn, so 3 points make 6 floats.
int32_t PaintManager::SmoothPathPoint(const float point[2], std::vector<float>& out) {
    out.clear();
    if (!pathSmoother) {
        return 0;
    }
    pathSmoother->addPoint(point);
    float p[2];
    int32_t count = 0;
    while (pathSmoother->nextPoint(p)) {
        out.push_back(p[0]);
        out.push_back(p[1]);
        ++count;
    }
    return count;
}

// Answers the former state, so that nested callers can each put back what they found instead of
// simply switching recording on.
bool PaintManager::SetUndoSuspended(bool suspended) {
    const bool previous = undoSuspended;
    undoSuspended = suspended;
    return previous;
}

bool PaintManager::IsUndoEnabled() const {
    return undoEnabledByEnvironment() && !undoSuspended && undoEnabled;
}

// Linear from a to b with t held to 0..1: a = 2, b = 6 and t = 0.25 give 3. A t that is not a
// number passes both tests and comes back as the result.
float PaintManager::LerpClamped(float t, float a, float b) {
    if (t < 0.0f) {
        return a;
    }
    if (t > 1.0f) {
        t = 1.0f;
    }
    return a + (b - a) * t;
}
