// Icons of the factory brushes.

#include "Brushes/Factory/FactoryIcons.h"

#include "Brushes/Factory/FactoryBrushSource.h"
#include "Brushes/Factory/FactoryLibraryWriter.h"
#include "Brushes/Factory/SampleStroke.h"
#include "Brushes/Presets/BuiltInMarkerColors.h"
#include "Image/Memory/KVMemoryImg.h"

// Picks an icon's stroke colour and pixel size and leaves the drawing to renderBrushIcon. Marker
// codes must match exactly, and channels of 0 to 255 become 0 to 1, so 51 gives 0.2; an empty or
// unknown code silently falls back to the ink.
PaintColor factoryIconColour(const FactoryBrushRecord& record) {
    if (!record.iconColour.empty()) {
        int count = 0;
        const MarkerColorRecord* colours = builtInMarkerColorRecords(count);
        for (int i = 0; i < count; ++i) {
            if (colours[i].Number == record.iconColour) {
                return PaintColor{colours[i].R / 255.0f, colours[i].G / 255.0f, colours[i].B / 255.0f, 1.0f};
            }
        }
    }
    return PaintColor{0.12f, 0.13f, 0.2f, 1.0f};
}

om::RefPtr<ilKVMemoryImg> renderFactoryIcon(BrushPreset& brush, const FactoryBrushRecord& record, int resolution) {
    return renderBrushIcon(brush, kFactoryIconWidth * resolution, kFactoryIconHeight * resolution,
                           factoryIconColour(record));
}
