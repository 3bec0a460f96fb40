/*
 * Builds the catalogue array from rows pulled in by the preprocessor and exposes it as a pointer
 * plus count.
 */
#include "Brushes/Presets/BuiltInMarkerColors.h"

// The rows come from data/marker-colours.tsv through scripts/make-marker-color-table.py.
const MarkerColorRecord builtInMarkerColors[kBuiltInMarkerColorCount] = {
#include "Brushes/Presets/BuiltInMarkerColors.inc"
};

const MarkerColorRecord* builtInMarkerColorRecords(int& count) {
    count = kBuiltInMarkerColorCount;
    return builtInMarkerColors;
}
