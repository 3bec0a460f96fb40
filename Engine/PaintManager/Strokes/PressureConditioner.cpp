/*
 * Turns raw device samples into smoothed pressures through a lookup table built on first need.
 * Settings may be given before the first sample: each setter marks its value as set, and the first
 * Apply fills the rest from the defaults. Hardness shapes the table, the threshold decides where
 * reading it begins, and smoothness mixes in the previous output. That output is kept in the
 * object, so samples must arrive in order and equal samples can give different results.
 */
#include "PaintManager/Strokes/PressureConditioner.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// C atof rules without the process locale: leading blanks, an optional sign, the longest number; 0 when
// there is none.
double parseDecimal(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // A second sign is refused by hand: from_chars accepts a minus itself and would read "+-5" as
    // -5.
    if (*text == '+' || *text == '-') {
        return 0.0;
    }
    double value = 0.0;
    const auto result = std::from_chars(text, text + std::strlen(text), value, std::chars_format::general);
    if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

void override(float& field, const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr) {
        return;
    }
    const float value = static_cast<float>(parseDecimal(text));
    if (std::isfinite(value)) {
        field = value;
    }
}

}  // namespace

PressureDefaults PressureDefaults::FromEnvironment() {
    PressureDefaults d;
    override(d.hardness, "KVD_PRESSURE_HARDNESS");
    override(d.threshold, "KVD_PRESSURE_THRESHOLD");
    override(d.smoothness, "KVD_PRESSURE_SMOOTHNESS");
    return d;
}

const PressureDefaults& PressureDefaults::Get() {
    // The object is never deleted, so the reference stays valid even during static destruction.
    static const PressureDefaults* defaults = new PressureDefaults(FromEnvironment());
    return *defaults;
}

PressureConditioner::PressureConditioner(uint16_t minimum, uint16_t maximum)
    : PressureConditioner(minimum, maximum, PressureDefaults::Get()) {}

PressureConditioner::PressureConditioner(uint16_t minimum, uint16_t maximum, const PressureDefaults& d)
    : defaults(d), minimumRaw(minimum), maximumRaw(maximum) {}

PressureConditioner::~PressureConditioner() = default;

// Runs once. The setters call it first because they need the final range, which can differ from
// the one given to the constructor. At exactly 4 steps both threshold limits meet at 0.75.
void PressureConditioner::AllocateTable() {
    if (tableAllocated) {
        return;
    }
    // A range under 4 steps would divide by zero in the table or cross the threshold clamps.
    if (maximumRaw - minimumRaw < 4) {
        minimumRaw = 0;
        maximumRaw = 1024;
    }
    range = maximumRaw - minimumRaw;
    curve.assign(static_cast<size_t>(range) + 1, 0.0f);
    lastIndex = static_cast<float>(range - 1);
    rangeAsFloat = static_cast<float>(range);
    reciprocalRange = 1.0f / rangeAsFloat;
    tableAllocated = true;
}

void PressureConditioner::Prepare() {
    AllocateTable();
    if (!hardnessSet) {
        SetHardness(defaults.hardness);
    }
    if (!thresholdSet) {
        SetThreshold(defaults.threshold);
    }
    if (!smoothnessSet) {
        SetSmoothness(defaults.smoothness);
    }
    initialised = true;
}

void PressureConditioner::SetHardness(float h) {
    if (h == hardness && hardnessSet) {
        return;
    }
    // The negated test also catches NaN, which fails both comparisons.
    if (!(h >= 0.0f && h <= 1.0f)) {
        h = defaults.hardness;
    }
    hardness = h;
    AllocateTable();
    const float step = 1.0f / static_cast<float>(range - 1);
    // Hardness 0.5 gives the exponent 2.1, so an entry half way up the table holds about 0.23.
    // Hardness 0 gives 0.1, which lifts light pressure, and 1 gives 8.1, which flattens it.
    const float exponent = 8.0f * h * h + 0.1f;
    for (int32_t i = 0; i < range; ++i) {
        const float base = static_cast<float>(i) * step;
        curve[static_cast<size_t>(i)] = static_cast<float>(std::pow(static_cast<double>(base), double(exponent)));
    }
    hardnessSet = true;
}

void PressureConditioner::SetThreshold(float t) {
    if (t == threshold && thresholdSet) {
        return;
    }
    if (!(t >= 0.0f && t <= 1.0f)) {
        t = defaults.threshold;
    }
    threshold = t;
    AllocateTable();
    if (threshold >= 1.0f - reciprocalRange) {
        threshold = 1.0f - reciprocalRange;
    }
    if (threshold <= 3.0f / rangeAsFloat) {
        threshold = 3.0f / rangeAsFloat;
    }
    // Stretches the part above the threshold back to 0..1: at 0.15 the scale is about 1.176.
    thresholdScale = threshold != 1.0f ? 1.0f / (1.0f - threshold) : 0.0f;
    thresholdSet = true;
}

void PressureConditioner::SetSmoothness(float s) {
    // With a smoothness of 1 the output would never leave its previous value. NaN passes this test
    // and becomes 0 in the next one.
    if (s > 0.95f) {
        s = 0.95f;
    }
    if (!(s >= 0.0f)) {
        s = 0.0f;
    }
    smoothness = s;
    smoothnessSet = true;
}

float PressureConditioner::Apply(int32_t raw) {
    if (!initialised) {
        Prepare();
    }
    if (raw < minimumRaw) {
        raw = minimumRaw;
    } else if (raw > maximumRaw) {
        raw = maximumRaw;
    }
    const float p = static_cast<float>(raw - minimumRaw) * reciprocalRange;
    float result;
    if (p >= threshold) {
        // With range 0..1024 and the built-in defaults, raw 512 gives p = 0.5 and index 421, whose
        // entry is about 0.155. After a previous output of 0 the result is about 0.124.
        int32_t index = static_cast<int32_t>((p - threshold) * thresholdScale * lastIndex);
        if (index < 0) {
            index = 0;
        } else if (index > range - 1) {
            index = range - 1;
        }
        const float c = curve[static_cast<size_t>(index)];
        result = c + smoothness * (lastOutput - c);
    } else {
        // Inside the dead zone the output fades instead of dropping at once: at smoothness 0.2 and
        // threshold 0.15, 0.9 becomes 0.18, and the next such sample gives 0.036, which is cut to
        // 0.
        result = smoothness * lastOutput;
        if (result < threshold) {
            result = 0.0f;
        }
    }
    lastOutput = result;
    return result;
}
