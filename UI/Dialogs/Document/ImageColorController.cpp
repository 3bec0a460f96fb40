/*
 * Turns the integers in the dialog's fields into the scaled numbers of a colour action. The type
 * selects a consecutive run of parameters, and initialise, reset and apply work on that run
 * through the virtual window operations. apply submits an action at once and leaves the stored
 * results alone; accept fills those results for the caller to read after the dialog has closed.
 */
#include "UI/Dialogs/Document/ImageColorController.h"

#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/CanvasActions.h"

int32_t TpImageColorController::firstParameter(int32_t type) {
    switch (type) {
        case kHueSaturation:
            return kHue;
        case kColorBalance:
            return kCyanRed;
        default:
            return kBrightness;
    }
}

int32_t TpImageColorController::parameterCount(int32_t type) {
    return type == kHueSaturation || type == kColorBalance ? 3 : 2;
}

int32_t TpImageColorController::clamp(int32_t parameter, int32_t value) {
    const ParameterRange& range = kParameters[parameter];
    if (value > range.maximum)
        value = range.maximum;
    if (value < range.minimum)
        value = range.minimum;
    return value;
}

// Brightness 75 gives 75 / 150 = 0.5, contrast -25 gives -0.25, and hue 30 gives 30 / -1 = -30.
float TpImageColorController::scaled(int32_t parameter, int32_t value) {
    return static_cast<float>(value) / kParameters[parameter].divisor;
}

TpImageColorController::TpImageColorController(int32_t type) : type(type) {}

TpImageColorController::~TpImageColorController() = default;

void TpImageColorController::setParameterRange(int32_t parameter) {
    // Covers the parameters up to kLightness; the three colour pairs get their common range from
    // setColorBalanceRange.
    if (parameter >= kBrightness && parameter <= kLightness)
        setRange(parameter, kParameters[parameter].minimum, kParameters[parameter].maximum);
}

void TpImageColorController::setColorBalanceRange(int32_t minimum, int32_t maximum) {
    for (int32_t p = kCyanRed; p <= kYellowBlue; ++p)
        setRange(p, minimum, maximum);
}

void TpImageColorController::initialise() {
    const int32_t first = firstParameter(type), count = parameterCount(type);
    if (type == kColorBalance)
        setColorBalanceRange(-100, 100);
    // Each range is set before its value, because a slider limits its position to the range it has
    // at that moment.
    for (int32_t p = first; p < first + count; ++p) {
        if (type != kColorBalance)
            setParameterRange(p);
        resetParameter(p);
    }
}

void TpImageColorController::reset() {
    const int32_t first = firstParameter(type), count = parameterCount(type);
    for (int32_t p = first; p < first + count; ++p)
        resetParameter(p);
}

void TpImageColorController::actionValues(int32_t type, const float values[kParameterCount], float out[3]) {
    const int32_t first = firstParameter(type), count = parameterCount(type);
    // Moves the type's run to the front: for Hue/Saturation the run starts at index 2, so out
    // receives values[2], values[3] and values[4].
    for (int32_t i = 0; i < 3; ++i)
        out[i] = i < count ? values[first + i] : 0.0f;
}

void TpImageColorController::apply() {
    float values[kParameterCount];
    for (int32_t p = 0; p < kParameterCount; ++p)
        values[p] = parameterValue(p);
    float parm[3];
    actionValues(type, values, parm);
    // The gray box counts for Color Balance alone; the other types submit false whatever its
    // state.
    const bool gray = type == kColorBalance && isGrayChecked();
    omActionRecorder::instance().submit(new TpImageColorAction(type, parm[0], parm[1], parm[2], gray), true);
}

bool TpImageColorController::accept() {
    brightness = brightnessValue();
    contrast = contrastValue();
    hue = hueValue();
    saturation = saturationValue();
    lightness = lightnessValue();
    cyanRed = cyanRedValue();
    magentaGreen = magentaGreenValue();
    yellowBlue = yellowBlueValue();
    grayFlag = isGrayChecked();
    return true;
}
