/*
 * Holds the new canvas size in pixels and translates it to and from the unit of the dialog's
 * fields. A run copies the current size, shows the dialog modally and, on OK, commits the edited
 * fields again. Every edit of a side passes through one routine that converts, stores and then
 * checks the value, judging limits by whole pixels. The labels are always rebuilt from the
 * controller's fields, so those must be up to date before a label is refreshed. The current size
 * and resolution have to be set before the run, because the start values, percentages and lengths
 * derive from them.
 */
#include "UI/Dialogs/Document/CanvasSizeController.h"

#include <algorithm>

#include "Session/Documents/StillDocument.h"
#include "UI/Dialogs/Document/CanvasSizeDialog.h"
#include "UI/Dialogs/Document/DocumentTexts.h"
#include "UI/Qt/QtWindowMgr.h"
#include "XML/NumberFormat.h"

using omString::IString;

namespace {

// The whole pixels of a side, truncated; sides beyond the int range count as its end.
int32_t wholePixels(float value) {
    // The negated comparison also catches NaN, which compares false with everything. Casting NaN
    // or a value beyond the int range would be undefined.
    if (!(value > -2e9f))
        return -2000000000;
    return value >= 2e9f ? 2000000000 : static_cast<int32_t>(value);
}

int32_t clampCanvasSide(int64_t side) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(side, TpCanvasSizeController::kMinimumSide, TpCanvasSizeController::kMaximumSide));
}

// The largest side beside another of s whole pixels.
int32_t largestBeside(int32_t s) {
    // Also keeps a side of 0 away from the division below.
    if (s < TpCanvasSizeController::kMinimumSide)
        return TpCanvasSizeController::kMaximumSide;
    if (s > TpCanvasSizeController::kMaximumSide)
        return TpCanvasSizeController::kSideBesideAnOversizedOne;
    // Beside 5000 pixels the area allows 20000. Beside 2000 it would allow 50000, which the side
    // limit cuts to 30000.
    return clampCanvasSide(TpCanvasSizeController::kMaximumArea / s);
}

IString canvasMemoryText(double pixels) {
    // Four bytes are counted for each pixel, so 1000 by 1000 pixels give 4000000 bytes.
    return omNumberFormat::format(omNumberFormat{omNumberFormat::kByteSize, 0, false}, pixels * 4, true);
}

}  // namespace

// The dialog receives this controller while it is still being built. Its pointer is the last
// member declared, so the size, unit and anchor fields already have their defaults by then.
TpCanvasSizeController::TpCanvasSizeController() : m_dialog(std::make_unique<TpQCanvasSizeDialog>(this)) {}

// Defined here because the header only declares the dialog class, and destroying the owned dialog
// needs the full type.
TpCanvasSizeController::~TpCanvasSizeController() = default;

float TpCanvasSizeController::setResolution(float resolution, int32_t resolutionUnit) {
    pixelsPerInch = static_cast<float>(convertResolution(resolution, resolutionUnit, 0));
    return pixelsPerInch;
}

bool TpCanvasSizeController::run() {
    reset();
    if (TpQWindowMgr::instance()->runModalDialog(m_dialog.get()) == 1) {
        apply();
        return true;
    }
    cancelled = true;
    return false;
}

float TpCanvasSizeController::pixelsToUnit(float pixels, float base, int32_t unit) const {
    // The four length units have consecutive codes, which go to the conversion unchanged; percent
    // is relative to the base, so 1500 pixels on a base of 1000 are 150. The base must not be 0
    // for percent.
    if (unit >= kPixels && unit <= kMillimetres)
        return static_cast<float>(convertLength(pixels, 0, unit, pixelsPerInch, 0));
    if (unit == kPercent)
        return pixels / base * 100.0f;
    return 0;
}

float TpCanvasSizeController::unitToPixels(float value, int32_t unit, float base) const {
    if (unit >= kPixels && unit <= kMillimetres)
        return static_cast<float>(convertLength(value, unit, 0, pixelsPerInch, 0));
    if (unit == kPercent)
        return base * value / 100.0f;
    return 0;
}

IString TpCanvasSizeController::formatValue(float value, int32_t unit) const {
    if (unit >= kPixels && unit <= kMillimetres)
        return formatLength(value, unit);
    if (unit == kPercent)
        return omNumberFormat::format(omNumberFormat{omNumberFormat::kPercent, 2, true}, value, true);
    return IString();
}

int32_t TpCanvasSizeController::maxHeight() const {
    return largestBeside(wholePixels(newWidth));
}

int32_t TpCanvasSizeController::maxWidth() const {
    return largestBeside(wholePixels(newHeight));
}

bool TpCanvasSizeController::isSizeAllowed(bool widthEdited, bool heightEdited) const {
    int64_t w = clampCanvasSide(wholePixels(newWidth));
    int64_t h = clampCanvasSide(wholePixels(newHeight));
    // If both sides are within their own limits but the area is not, the edited side is shrunk to
    // fit, and the comparison below then fails. For 20000 by 10000 with the width edited, the
    // width becomes 10000 and the size is refused. With neither flag set the area does not count,
    // and with both the width gives way.
    if (w * h > kMaximumArea) {
        if (widthEdited)
            w = kMaximumArea / h;
        else if (heightEdited)
            h = kMaximumArea / w;
    }
    return wholePixels(newWidth) == w && wholePixels(newHeight) == h;
}

// ---- the dialog's labels ---------------------------------------------------------------------------------------

void TpCanvasSizeController::reset() {
    newWidth = static_cast<float>(currentWidth);
    newHeight = static_cast<float>(currentHeight);
    // Units, sizes and anchor are all set before the updates below, which read them.
    widthUnit = heightUnit = kPixels;
    anchorX = anchorY = 0;
    cancelled = false;
    updateCurrentSize();
    updateNewSizeFields();
    updateNewMemory();
    updateAnchor();
}

void TpCanvasSizeController::updateCurrentSize() {
    // The current size is never shown as a percentage of itself.
    const int32_t wu = widthUnit == kPercent ? kPixels : widthUnit;
    const int32_t hu = heightUnit == kPercent ? kPixels : heightUnit;
    const auto w = static_cast<float>(currentWidth), h = static_cast<float>(currentHeight);
    // The product is formed in double, since two large int sides could overflow.
    m_dialog->setCurrentSizeTexts(formatValue(pixelsToUnit(w, w, wu), wu), formatValue(pixelsToUnit(h, h, hu), hu),
                                  canvasMemoryText(static_cast<double>(currentWidth) * currentHeight));
}

void TpCanvasSizeController::updateNewSizeFields() {
    m_dialog->setValues(pixelsToUnit(newWidth, static_cast<float>(currentWidth), widthUnit), widthUnit,
                        pixelsToUnit(newHeight, static_cast<float>(currentHeight), heightUnit), heightUnit);
}

void TpCanvasSizeController::updateNewMemory() {
    m_dialog->setNewMemoryText(canvasMemoryText(static_cast<double>(newWidth) * newHeight));
}

void TpCanvasSizeController::updateAnchor() {
    m_dialog->showAnchor(anchorX, anchorY);
}

// ---- edits -------------------------------------------------------------------------------------------------------

bool TpCanvasSizeController::commitSide(bool isWidth, float value) {
    const int32_t unit = isWidth ? widthUnit : heightUnit;
    const int32_t current = isWidth ? currentWidth : currentHeight;
    float& side = isWidth ? newWidth : newHeight;
    const float p = unitToPixels(value, unit, static_cast<float>(current));
    // Retyping a value that lands on the same whole pixel keeps the stored side, fraction
    // included, and leaves the dialog as it is.
    if (wholePixels(p) == wholePixels(side))
        return false;
    // The limit depends on the other side alone, so storing the new value next does not change it.
    const int32_t most = isWidth ? maxWidth() : maxHeight();
    // Stored before the check because isSizeAllowed() reads the stored sides. A refused value
    // stays stored, and the fields and memory text show it.
    side = p;
    bool refused = false;
    if (isSizeAllowed(isWidth, !isWidth)) {
        m_dialog->hideError();
    } else {
        updateNewSizeFields();
        // The limits appear in the field's own unit. With a current side of 1000 pixels and
        // percent chosen, the minimum of 16 reads as 1.6 percent.
        const auto bound = [&](float pixels) {
            return formatValue(pixelsToUnit(pixels, static_cast<float>(current), unit), unit);
        };
        m_dialog->showError(fillPlaceholders(localizedText(u"A value between %S and %S is required."),
                                             bound(kMinimumSide), bound(static_cast<float>(most))));
        refused = true;
    }
    updateNewMemory();
    updateAnchor();
    return refused;
}

bool TpCanvasSizeController::setWidth(float value) {
    return commitSide(true, value);
}

bool TpCanvasSizeController::setHeight(float value) {
    return commitSide(false, value);
}

void TpCanvasSizeController::setWidthUnit(int32_t unit) {
    if (unit == widthUnit)
        return;
    // The stored size is in pixels, so changing the unit only changes how it is shown.
    widthUnit = heightUnit = unit;
    updateCurrentSize();
    updateNewSizeFields();
    updateNewMemory();
}

void TpCanvasSizeController::setHeightUnit(int32_t unit) {
    if (unit == heightUnit)
        return;
    widthUnit = heightUnit = unit;
    updateCurrentSize();
    updateNewSizeFields();
    updateNewMemory();
}

void TpCanvasSizeController::setAnchor(int32_t x, int32_t y) {
    if (x == anchorX && y == anchorY)
        return;
    anchorX = x;
    anchorY = y;
    updateAnchor();
}

bool TpCanvasSizeController::apply() {
    // A field that shows a rounded value (3.33 inches for 1000 pixels at 300 pixels per inch) would
    // otherwise change the size though the user left it alone.
    const TpQCanvasSizeDialog::Values values = m_dialog->readValues();
    // The units come first because the setters read the values in them. They are assigned
    // directly, without the refresh of the fields that the unit setters do.
    widthUnit = values.widthUnit;
    heightUnit = values.heightUnit;
    // The width is committed first, so the height is checked against the new width. Keeping two
    // results lets the height be committed even when the width was refused.
    const bool widthRefused = values.widthEdited && setWidth(values.width);
    const bool heightRefused = values.heightEdited && setHeight(values.height);
    return !widthRefused && !heightRefused;
}
