#pragma once
// The description of one slider parameter of the current brush, as the brush editor hands it to its
// dialog's rows and to the on-canvas resize pad: what the row shows, its range and the current value in
// the parameter's own units. A plain value record.

#include <cstdint>

#include "Base/String.h"

struct TpBrushParameterInfo {
    // Display kinds: how the stored value is shown.
    enum DisplayKind : int32_t { kPercent = 0, kDegrees = 1, kPlain = 2 };

    int32_t id = -1;  // the parameter id, or the key of a media parameter
    int32_t second = -1;
    omString::IString name;  // the internal name (media parameters only)
    omString::IString label;
    omString::IString trailingLabel;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float step = 0.0f;
    float value = 0.0f;
    int32_t displayKind = kPlain;
    int32_t decimals = 0;
    int32_t displayScale = 1;
};
