#pragma once
// The icon of a factory brush: its sample stroke on paper, in the ink colour or in the marker colour
// its record names.

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"

class BrushPreset;
class ilKVMemoryImg;
struct FactoryBrushRecord;

// The stroke colour of a record's icon: the built-in marker colour of its code, else a dark ink.
PaintColor factoryIconColour(const FactoryBrushRecord& record);

// The icon at resolution 1 or 2 (twice each side of kFactoryIconWidth x kFactoryIconHeight).
om::RefPtr<ilKVMemoryImg> renderFactoryIcon(BrushPreset& brush, const FactoryBrushRecord& record, int resolution);
