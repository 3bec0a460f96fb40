/*
 * Keeps one conditioner and one raw range per tablet interface in function-local statics, indexed
 * by the enum's value. setRawPressureRange stores a device's range and builds the conditioner from
 * it; reloadPressureRanges repeats that build from the stored ranges with the current multiplier.
 * Nothing here takes a lock.
 */
#include "Canvas/Input/PressureMapping.h"

#include <cmath>
#include <memory>

#include "PaintManager/Strokes/PressureConditioner.h"
#include "XML/UserPreferences.h"

namespace {

std::unique_ptr<PressureConditioner>& slot(TpTabletInterface which) {
    // The size must cover every TpTabletInterface value, here and in rawRange.
    static std::unique_ptr<PressureConditioner> slots[3];
    return slots[static_cast<int>(which)];
}

struct RawRange {
    bool known = false;
    std::uint16_t minimum = 0;
    double maximum = 0.0;
};

RawRange& rawRange(TpTabletInterface which) {
    static RawRange ranges[3];
    return ranges[static_cast<int>(which)];
}

}  // namespace

float penPressureMultiplier() {
    // Registered once; the reference is read again on each call, so a changed preference takes
    // effect.
    static float& multiplier = omUserPreference::registerFloat(u"Pen Pressure Multiplier", 1.0f);
    return std::isfinite(multiplier) && multiplier > 0.0f ? multiplier : 1.0f;
}

std::uint16_t dividedPressureMaximum(double maximum, float multiplier) {
    if (!std::isfinite(multiplier) || multiplier <= 0.0f) {
        multiplier = 1.0f;
    }
    const double divided = std::trunc(maximum / multiplier);
    // Negated so that not-a-number also gives 0. 1024 / 1.5 gives 682; 1024 / 0.01 is held to
    // 65535 before the cast, which would be undefined out of range.
    if (!(divided > 0.0)) {
        return 0;
    }
    return divided >= 65535.0 ? 65535 : static_cast<std::uint16_t>(divided);
}

PressureConditioner& pressureConditioner(TpTabletInterface which) {
    std::unique_ptr<PressureConditioner>& conditioner = slot(which);
    if (!conditioner) {
        conditioner = std::make_unique<PressureConditioner>(0, 1024);
    }
    return *conditioner;
}

void rebuildPressureConditioner(TpTabletInterface which, std::uint16_t minimum, std::uint16_t maximum) {
    // Destroys the old conditioner, so a reference from pressureConditioner must not be kept
    // across a rebuild.
    slot(which) = std::make_unique<PressureConditioner>(minimum, maximum);
}

void setRawPressureRange(TpTabletInterface which, std::uint16_t minimum, double maximum) {
    RawRange& raw = rawRange(which);
    raw.known = true;
    raw.minimum = minimum;
    // Stored undivided, so repeated reloads do not compound the multiplier.
    raw.maximum = maximum;
    rebuildPressureConditioner(which, minimum, dividedPressureMaximum(maximum, penPressureMultiplier()));
}

void reloadPressureRanges() {
    for (TpTabletInterface which : {TpTabletInterface::Ink, TpTabletInterface::Wintab, TpTabletInterface::PointerInput}) {
        const RawRange& raw = rawRange(which);
        if (raw.known) {
            rebuildPressureConditioner(which, raw.minimum, dividedPressureMaximum(raw.maximum, penPressureMultiplier()));
        }
    }
}
