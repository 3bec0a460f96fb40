#pragma once
// Pen pressure conditioning: a raw device sample becomes a pressure in 0..1 through a dead zone at the
// light end (threshold), a power-law response table (hardness) and exponential smoothing across
// successive samples (smoothness). The input handlers build one conditioner per device range and pass
// every raw sample through it. UI thread only.

#include <cstdint>
#include <vector>

// The process-wide shaping defaults, read from the environment once (KVD_PRESSURE_HARDNESS,
// KVD_PRESSURE_THRESHOLD, KVD_PRESSURE_SMOOTHNESS). A value is taken as a decimal number in the C form,
// 0 when it is not one; values that are not finite keep the default, since they would pass every clamp.
struct PressureDefaults {
    float hardness = 0.5f;
    float threshold = 0.15f;
    float smoothness = 0.2f;

    // The defaults with the environment's overrides as it stands now.
    static PressureDefaults FromEnvironment();
    // The process's record, made on first use.
    static const PressureDefaults& Get();
};

class PressureConditioner {
public:
    // The device's raw range; one narrower than 4 steps (or inverted) is taken as 0..1024.
    PressureConditioner(uint16_t minimumRaw, uint16_t maximumRaw);
    // The same with other defaults than the process's.
    PressureConditioner(uint16_t minimumRaw, uint16_t maximumRaw, const PressureDefaults& defaults);
    ~PressureConditioner();
    PressureConditioner(const PressureConditioner&) = default;
    PressureConditioner& operator=(const PressureConditioner&) = default;

    // The conditioned pressure of one raw sample; prepares the table on the first call.
    float Apply(int32_t raw);

    // Out-of-range hardness and threshold take the default; the threshold is then held within
    // 3/range .. 1 - 1/range, the smoothness within 0..0.95.
    void SetHardness(float hardness);
    void SetThreshold(float threshold);
    void SetSmoothness(float smoothness);

    float GetHardness() const { return hardness; }
    float GetThreshold() const { return threshold; }
    float GetSmoothness() const { return smoothness; }
    int32_t GetMinimumRaw() const { return minimumRaw; }
    int32_t GetMaximumRaw() const { return maximumRaw; }
    // The response table's exponent, 8 h² + 0.1.
    float GetExponent() const { return 8.0f * hardness * hardness + 0.1f; }

private:
    void Prepare();
    void AllocateTable();

    PressureDefaults defaults;
    float hardness = 0.0f;
    float threshold = 0.0f;
    float smoothness = 0.0f;
    std::vector<float> curve;
    bool initialised = false;
    bool hardnessSet = false;
    bool thresholdSet = false;
    bool smoothnessSet = false;
    bool tableAllocated = false;
    float lastOutput = 0.0f;
    int32_t minimumRaw = 0;
    int32_t maximumRaw = 0;
    int32_t range = 0;
    float lastIndex = 0.0f;
    float rangeAsFloat = 0.0f;
    float reciprocalRange = 0.0f;
    float thresholdScale = 0.0f;
};
