#pragma once
// The built-in marker colour groups: named selections of marker codes (BuiltInMarkerColors.h), each
// with a representative colour and a category. The colour library of the brush database makes one
// built-in colour set of each, keyed by its position in the table.
//
// The records are filled during static initialisation and never changed; do not read them from
// another static initialiser.

#include <cstdint>
#include <string>

struct MarkerColorGroupRecord {
    std::string Name;     // "ILLUSTRATION_" or "DESIGN_" and the representative code, or the mixed group
    unsigned char R;
    unsigned char G;
    unsigned char B;
    std::int32_t Category;  // 2 illustration, 1 design, 0 the mixed group
    std::string Colors;   // marker codes in display order, each followed by a comma
};

inline constexpr int kBuiltInMarkerColorGroupCount = 27;

extern const MarkerColorGroupRecord builtInMarkerColorGroups[kBuiltInMarkerColorGroupCount];

// The first record of builtInMarkerColorGroups; count receives the number of records.
const MarkerColorGroupRecord* builtInMarkerColorGroupRecords(int& count);
