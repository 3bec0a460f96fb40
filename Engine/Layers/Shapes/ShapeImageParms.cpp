/*
 * Keeps the settings of a shape and works out which edits make its masks and picture stale.
 * Setters compare before they raise both dirty flags, NeedsRedraw adds the generators' own flags,
 * and DiffersForMask compares two records by the values of the parts that are switched on. The
 * constructors and ResetToDefaults write fields directly and leave both flags raised. FinishMask
 * belongs at the end of a mask build, because it inverts whatever coverage the mask holds at that
 * moment.
 */
#include "Layers/Shapes/ShapeImageParms.h"

#include "Image/Smart/SmartImage.h"
#include "PaintOps/PaintOps.h"

namespace {

// A value equal to the stored one raises no flag, so writing the same setting again costs no mask
// rebuild. Since -0.0 equals 0.0, that change is not stored either.
template <class T>
void setIfDifferent(ShapeImageParms& parms, T& field, T value) {
    if (field != value) {
        field = value;
        parms.MarkMaskDirty();
    }
}

// Rounds down to a multiple of 128 for negative values too: 200 gives 128, -1 gives -128 and -128
// stays. The negative branch rounds the magnitude up, then negates it.
int32_t pageFloor(int32_t v) {
    return v >= 0 ? v & ~127 : -(((-v) + 127) & ~127);
}

}  // namespace

bool PaintParamsDiffer(const PaintParams& a, const PaintParams& b) {
    return a.strokeDiffers(b) || a.colorDiffers(b);
}

ShapeImageParms::ShapeImageParms(int32_t shapeKind) : kind(shapeKind) {
    ResetToDefaults();
}

// The reset comes first so that both flags are set; the lines below then overwrite the defaults. A
// field added to the class needs its own line here, or the copy silently keeps the default.
ShapeImageParms::ShapeImageParms(const ShapeImageParms& source) : Resource(), kind(source.kind) {
    ResetToDefaults();
    fillParamX = source.fillParamX;
    fillParamY = source.fillParamY;
    fillOpacity = source.fillOpacity;
    warpGridDensity = source.warpGridDensity;
    showWarpGrid = source.showWarpGrid;
    strokeParamX = source.strokeParamX;
    strokeParamY = source.strokeParamY;
    strokeFlow = source.strokeFlow;
    strokeStampParamA = source.strokeStampParamA;
    strokeStampParamB = source.strokeStampParamB;
    strokeParamC = source.strokeParamC;
    paintParams = source.paintParams;
    fillOverStroke = source.fillOverStroke;
    fillEnabled = source.fillEnabled;
    strokeEnabled = source.strokeEnabled;
    regionEnabled = source.regionEnabled;
    region = source.region;
    inverted = source.inverted;
    fillGenerator.CopyFrom(source.fillGenerator);
    strokeGenerator.CopyFrom(source.strokeGenerator);
}

ShapeImageParms::~ShapeImageParms() {
    fillGenerator.SelectGenerator(nullptr);
    fillGenerator.SetImage(nullptr);
    strokeGenerator.SelectGenerator(nullptr);
    strokeGenerator.SetImage(nullptr);
}

void ShapeImageParms::ResetToDefaults() {
    fillGenerator.SelectGenerator(ImageGeneratorSolid::kTypeName);
    strokeGenerator.SelectGenerator(ImageGeneratorSolid::kTypeName);
    warpGridDensity = 40.0f;
    fillParamX = fillParamY = 0.0f;
    strokeParamX = strokeParamY = 0.0f;
    showWarpGrid = false;
    fillOpacity = 1.0f;
    strokeFlow = 1.0f;
    strokeStampParamA = 1.0f;
    strokeStampParamB = 0.0f;
    strokeParamC = 1.0f;
    fillOverStroke = false;
    fillEnabled = true;
    strokeEnabled = true;
    // Just these five fields of the brush record are reset; its others, such as the colour, keep
    // their values.
    paintParams.minimumRadius = 4.0f;
    paintParams.maximumRadius = 4.0f;
    paintParams.minimumFlow = 1.0f;
    paintParams.maximumFlow = 1.0f;
    paintParams.stampProfile.profileId = 4;
    changed = maskDirty = true;
}

void ShapeImageParms::SetFillEnabled(bool on) { setIfDifferent(*this, fillEnabled, on); }
void ShapeImageParms::SetStrokeEnabled(bool on) { setIfDifferent(*this, strokeEnabled, on); }
void ShapeImageParms::SetFillOverStroke(bool on) { setIfDifferent(*this, fillOverStroke, on); }
void ShapeImageParms::SetFillOpacity(float value) { setIfDifferent(*this, fillOpacity, value); }
void ShapeImageParms::SetStrokeFlow(float value) { setIfDifferent(*this, strokeFlow, value); }
void ShapeImageParms::SetStrokeStampParamA(float value) { setIfDifferent(*this, strokeStampParamA, value); }
void ShapeImageParms::SetStrokeStampParamB(float value) { setIfDifferent(*this, strokeStampParamB, value); }
void ShapeImageParms::SetStrokeParamC(float value) { setIfDifferent(*this, strokeParamC, value); }
void ShapeImageParms::SetShowWarpGrid(bool on) { setIfDifferent(*this, showWarpGrid, on); }
void ShapeImageParms::SetWarpGridDensity(float value) { setIfDifferent(*this, warpGridDensity, value); }
void ShapeImageParms::SetInverted(bool on) { setIfDifferent(*this, inverted, on); }
void ShapeImageParms::SetRegionEnabled(bool on) { setIfDifferent(*this, regionEnabled, on); }

void ShapeImageParms::SetRegion(const ilTile& value) {
    // z and nz take no part in the test, so a region that differs in those alone is not stored.
    if (value.x != region.x || value.y != region.y || value.nx != region.nx || value.ny != region.ny) {
        region = value;
        MarkMaskDirty();
    }
}

void ShapeImageParms::SetPaintParams(const PaintParams& value) {
    // Compared before the assignment, as afterwards the two records would be equal.
    const bool differ = PaintParamsDiffer(paintParams, value);
    paintParams = value;
    if (differ) {
        MarkMaskDirty();
    }
}

bool ShapeImageParms::NeedsRedraw() const {
    // ClearChanged lowers the parameters' flag alone, so a generatorChanged that is still set
    // keeps this true.
    return fillGenerator.generatorChanged || strokeGenerator.generatorChanged || changed;
}

bool ShapeImageParms::DiffersForMask(const ShapeImageParms* other) const {
    if (other == nullptr) {
        return false;
    }
    if (fillEnabled != other->fillEnabled || strokeEnabled != other->strokeEnabled) {
        return true;
    }
    // The records agree on both switches from here on, so testing this one's is enough. Values of
    // a part that is off do not count.
    if (fillEnabled && (fillOpacity != other->fillOpacity || fillParamX != other->fillParamX ||
                        fillParamY != other->fillParamY)) {
        return true;
    }
    if (!strokeEnabled) {
        return false;
    }
    if (strokeFlow != other->strokeFlow || strokeParamX != other->strokeParamX ||
        strokeParamY != other->strokeParamY || strokeStampParamA != other->strokeStampParamA ||
        strokeStampParamB != other->strokeStampParamB || strokeParamC != other->strokeParamC) {
        return true;
    }
    return PaintParamsDiffer(paintParams, other->paintParams);
}

void ShapeImageParms::FinishMask(ilImage* mask, bool isFill) const {
    if (mask == nullptr || !isFill || !inverted) {
        return;
    }
    ilSmartImage* smart = ilSmartImage::isSmartImage(mask);
    ilTile bounds{0, 0, 0, 0, 0, 1};
    if (smart != nullptr) {
        smart->getDataBounds(bounds);
    } else {
        mask->validate();
        bounds = ilTile{0, 0, 0, mask->size.x, mask->size.y, 1};
    }
    if (!bounds.isEmpty()) {
        // Whole pages: the pages that hold data are turned over together with the fill value.
        const int32_t x0 = pageFloor(bounds.x), y0 = pageFloor(bounds.y);
        // Adding 127 before rounding down rounds the far edge up: data from 10 to 210 covers pages
        // 0 to 256.
        const int32_t x1 = pageFloor(bounds.x + bounds.nx + 127), y1 = pageFloor(bounds.y + bounds.ny + 127);
        om::RefPtr<PaintOps> ops(new PaintOps(mask, true));
        // Source times (1 - destination), with nothing of the old value added: white turns
        // coverage 200 into 55.
        ops->set_blend_op(kFactorOneMinusDestinationAlpha, kFactorZero);
        const uint8_t ones[4] = {255, 255, 255, 255};
        ops->fill_rect(x0, y0, x1 - x0, y1 - y0, ones, nullptr);
    }
    // A fill of zero in each channel becomes 255 and any other fill becomes 0. This also happens
    // when the mask holds no data, so an inverted shape with nothing drawn ends as full coverage.
    bool fillIsZero = true;
    for (int32_t c = 0; c < mask->fill.count; ++c) {
        fillIsZero = fillIsZero && mask->fill.channelValue(c) == 0.0;
    }
    ilPixel flipped = mask->fill;
    for (int32_t c = 0; c < mask->fill.count; ++c) {
        flipped.setChannel(fillIsZero ? 255.0 : 0.0, c);
    }
    mask->setFill(flipped);
    if (smart != nullptr) {
        // The flipped fill now counts as coverage, and CompositeThroughMask draws within the data
        // bounds alone, so these have to reach over the region.
        smart->growBounds(region);
    }
}
