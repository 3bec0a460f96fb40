/*
 * Keeps the pixel size, the document size and the resolution of the image size dialog in step with
 * one another. The width and height members, in fractional pixels, are the central state; document
 * lengths and percentages are derived from them through the resolution and the canvas size. A
 * preview method tries a value while it is being entered and restores the old state if it fails,
 * whereas a set method commits it and reports a refusal in the dialog. Both go through the
 * validate methods, which also recompute dependent values. The canvas size, resolution, resolution
 * unit and resample flag must be set before runDialog(), which fills the other fields from them.
 */
#include "UI/Dialogs/Document/ImageSizeController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Session/Documents/StillDocument.h"
#include "UI/Dialogs/Document/DocumentTexts.h"
#include "UI/Dialogs/Document/ImageSizeDialog.h"
#include "UI/Qt/QtWindowMgr.h"
#include "XML/Help.h"
#include "XML/NumberFormat.h"

using omString::IString;

namespace {

// Held as a double so that products of two sides can be compared with it without integer overflow.
constexpr double kArea = static_cast<double>(TpImageSizeController::kMaximumArea);

// A whole number of a computed size; sizes beyond the int range count as the range's end.
int64_t wholeSize(double value) {
    // Written as a negated test so that NaN, like zero and negative sizes, gives 0.
    if (!(value > 0))
        return 0;
    // The cap keeps the cast defined for huge values and infinity, which do not fit an int64_t.
    return value >= 1e15 ? int64_t(1e15) : static_cast<int64_t>(value);
}

// Clamps while still in 64 bits, so the narrowing to int32_t cannot wrap.
int32_t clampImageSide(int64_t side) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(side, TpImageSizeController::kMinimumSide, TpImageSizeController::kMaximumSide));
}

// The length unit of a resolution unit: inches for pixels per inch, and so on; 0 for none.
int32_t lengthOfResolution(int32_t unit) {
    // Depends on the resolution units following the length units in the same order, four numbers
    // higher.
    return unit >= kImageSizePixelsPerInch && unit <= kImageSizePixelsPerMillimetre ? unit - 4 : 0;
}

bool isPhysical(int32_t unit) {
    return unit >= kImageSizeInches && unit <= kImageSizeMillimetres;
}

// The largest other side for a side: without the lock what the area leaves, under it the largest size of
// the shape that keeps the area. ofHeight: the other side is a height (the side divided by the aspect
// ratio), else a width (multiplied by it).
int32_t largestOtherSide(float side, double aspect, bool locked, bool ofHeight) {
    // Without the lock the given side stays as it is, so the other side may take the whole
    // quotient of area and side.
    if (!locked)
        return clampImageSide(wholeSize(static_cast<float>(kArea) / side));
    const double squared = static_cast<double>(side * side);
    // t is the area of the rectangle that has this side and the locked shape. For a width of 200
    // and an aspect ratio of 2 it is 200 * 200 / 2 = 20000, the area of 200 by 100.
    const auto t = static_cast<float>(ofHeight ? squared / aspect : squared * aspect);
    // A zero side, or a square that overflows a float, gives no usable scale, so the general side
    // limit is the answer.
    if (!(t > 0) || !std::isfinite(t))
        return TpImageSizeController::kMaximumSide;
    // Scaling both sides by s brings the area to the limit. Were the limit 80000 in the 200 by 100
    // case, s would be 2 and the largest height 200.
    const float s = std::sqrt(static_cast<float>(kArea) / t);
    const int64_t same = wholeSize(s * side + 0.5f);
    const double across = ofHeight ? static_cast<double>(side) / aspect : static_cast<double>(side) * aspect;
    int64_t other = wholeSize(across * s + 0.5);
    // Rounding both sides to whole numbers can push their product just over the limit; the integer
    // division trims the other side back under it.
    if (same > 0 && same * other > TpImageSizeController::kMaximumArea)
        other = TpImageSizeController::kMaximumArea / same;
    return clampImageSide(other);
}

}  // namespace

TpImageSizeController::TpImageSizeController()
    : pixelDimensionsPrefix(localizedText(u"Pixel Dimensions: ")),
      rangeMessageText(localizedText(u"A value between %S and %S is required.")),
      m_dialog(std::make_unique<TpQImageSizeDialog>(this)) {}

// Defined here, where the dialog's class is complete, because the unique_ptr needs the full type
// to delete it.
TpImageSizeController::~TpImageSizeController() = default;

// A modal result of 1 commits the pending edits and returns true; any other result goes to
// cancelDialog() and returns false.
bool TpImageSizeController::runDialog() {
    initializeFields();
    if (TpQWindowMgr::instance()->runModalDialog(m_dialog.get()) == 1) {
        acceptValues();
        return true;
    }
    cancelDialog();
    return false;
}

void TpImageSizeController::showHelp() {
    TpHelp::openTopic(TpHelp::kApplicationHelpDocument);
}

// ---- conversions and texts ---------------------------------------------------------------------------------

float TpImageSizeController::pixelsToUnit(float value, float reference, int32_t unit) const {
    // The reference is the size that counts as 100 percent, so 500 pixels against a reference of
    // 1000 give 50. Physical units use the current resolution: 600 pixels at 300 per inch are 2
    // inches. A unit of neither kind gives 0.
    if (unit == kImageSizePixels)
        return value;
    // The conversion functions number the resolution units from 0 for per inch, hence the
    // subtraction of 5 here and in the other calls.
    if (isPhysical(unit))
        return static_cast<float>(convertLength(value, 0, unit, resolution, resolutionUnit - 5));
    if (unit == kImageSizePercent)
        return value / reference * 100.0f;
    return 0;
}

// The inverse of pixelsToUnit. The result is not rounded, so width and height can hold fractions
// of a pixel.
float TpImageSizeController::unitToPixels(float value, int32_t unit, float reference) const {
    if (unit == kImageSizePixels)
        return value;
    if (isPhysical(unit))
        return static_cast<float>(convertLength(value, unit, 0, resolution, resolutionUnit - 5));
    if (unit == kImageSizePercent)
        return reference * value / 100.0f;
    return 0;
}

// Picks the format by the group the unit belongs to; a unit outside the three groups gives an
// empty string.
IString TpImageSizeController::formatValue(float value, int32_t unit) const {
    if (unit >= kImageSizePixels && unit <= kImageSizeMillimetres)
        return formatLength(value, unit);
    if (unit == kImageSizePercent)
        return omNumberFormat::format(omNumberFormat{omNumberFormat::kPercent, 2, true}, value, true);
    if (unit >= kImageSizePixelsPerInch && unit <= kImageSizePixelsPerMillimetre)
        return formatResolution(value, unit - 5);
    return IString();
}

IString TpImageSizeController::message(const IString& low, const IString& high) const {
    return fillPlaceholders(rangeMessageText, low, high);
}

// Takes the limits in pixels and words them in the unit of the field, so that the user reads them
// in the unit they typed.
IString TpImageSizeController::rangeMessage(float minimum, float maximum, float reference, int32_t unit) const {
    return message(formatValue(pixelsToUnit(minimum, reference, unit), unit),
                   formatValue(pixelsToUnit(maximum, reference, unit), unit));
}

// ---- limits ---------------------------------------------------------------------------------------------------

int32_t TpImageSizeController::maxHeight() const {
    // Depends on the current width, so width must be up to date. Under the lock it is the height
    // of the largest allowed rectangle of the locked shape.
    return largestOtherSide(width, aspectRatio, constrainProportions, true);
}

int32_t TpImageSizeController::maxWidth() const {
    return largestOtherSide(height, aspectRatio, constrainProportions, false);
}

// Checks height and returns true when it is within half a pixel of its allowed range, which goes
// to minimum and maximum in pixels. Height itself is never changed here, but under the lock width
// is recomputed, even when the result is false. Callers that want to undo a trial must therefore
// save both sides.
bool TpImageSizeController::validateHeight(float& minimum, float& maximum) {
    const int32_t most = maxHeight();
    minimum = kMinimumSide;
    maximum = static_cast<float>(most);
    const float c = height < kMinimumSide ? kMinimumSide : std::min(static_cast<float>(most), height);
    if (constrainProportions) {
        // In a portrait shape the width is the shorter side and sets the limit. At an aspect ratio
        // of 0.5 the height must be twice the minimum side for the width to reach that minimum.
        if (aspectRatio < 1)
            minimum = static_cast<float>(kMinimumSide / aspectRatio);
        width = static_cast<float>(c * aspectRatio);
        const float d = width < kMinimumSide ? kMinimumSide : std::min(static_cast<float>(maxWidth()), width);
        // The limits are whole numbers, so a difference below half a pixel is taken as rounding
        // and the exact product is kept; this holds the proportions.
        if (std::fabs(d - width) >= 0.5f)
            width = d;
    } else if (static_cast<double>(c) * width > kArea) {
        return false;
    }
    // The same tolerance for height: 100.4 passes against a maximum of 100, while 100.5 does not.
    return std::fabs(c - height) < 0.5f;
}

// The mirror of validateHeight: checks width, leaves it unchanged and recomputes height under the
// lock.
bool TpImageSizeController::validateWidth(float& minimum, float& maximum) {
    const int32_t most = maxWidth();
    minimum = kMinimumSide;
    maximum = static_cast<float>(most);
    const float c = width < kMinimumSide ? kMinimumSide : std::min(static_cast<float>(most), width);
    if (constrainProportions) {
        // In a landscape shape the height is the shorter side. At an aspect ratio of 2 the width
        // must be twice the minimum side.
        if (aspectRatio > 1)
            minimum = static_cast<float>(kMinimumSide * aspectRatio);
        height = static_cast<float>(c / aspectRatio);
        const float d = height < kMinimumSide ? kMinimumSide : std::min(static_cast<float>(maxHeight()), height);
        if (std::fabs(d - height) >= 0.5f)
            height = d;
    } else if (static_cast<double>(c) * height > kArea) {
        return false;
    }
    return std::fabs(c - width) < 0.5f;
}

// Clamps resolution in place and returns true when it needed no change. It also rewrites width and
// height, on failure too, so a caller that wants the old state back must save all three.
bool TpImageSizeController::validateResolution(float& minimum, float& maximum) {
    const float r0 = resolution;
    if (resample && isPhysical(documentWidthUnit) && isPhysical(documentHeightUnit)) {
        const int32_t length = lengthOfResolution(resolutionUnit);
        if (length == 0)
            return false;
        // Both document sides are brought to the length unit of the resolution, so that dividing a
        // pixel limit by a length gives a resolution in the current unit.
        const auto dw = static_cast<float>(convertPhysicalLength(documentWidth, documentWidthUnit, length));
        const auto dh = static_cast<float>(convertPhysicalLength(documentHeight, documentHeightUnit, length));
        // The shorter side sets the lowest resolution and the longer one the highest. For 4 by 2
        // inches these are the minimum side divided by 2 and the maximum side divided by 4.
        minimum = std::max(kMinimumSide / dw, kMinimumSide / dh);
        maximum = std::min(kMaximumSide / dw, kMaximumSide / dh);
        if (resolution < minimum)
            resolution = minimum;
        if (resolution > maximum)
            resolution = maximum;
        // The document size stays; the pixels follow the resolution (the area is not held here).
        width = unitToPixels(dw, length, static_cast<float>(canvasWidth));
        height = unitToPixels(dh, length, static_cast<float>(canvasHeight));
    } else {
        // Without resampling, or with a document size in percent, the pixels are those of the
        // canvas and the resolution has just a fixed range.
        width = static_cast<float>(canvasWidth);
        height = static_cast<float>(canvasHeight);
        minimum = 0.001f;
        maximum = 100000.0f;
        resolution = std::clamp(resolution, minimum, maximum);
    }
    // An exact comparison works here, because a value within the range passes through the clamping
    // untouched.
    return resolution == r0;
}

// ---- display ----------------------------------------------------------------------------------------------------

void TpImageSizeController::updatePixelWidthField() {
    m_dialog->displayPixelWidth(pixelsToUnit(width, static_cast<float>(canvasWidth), pixelWidthUnit), pixelWidthUnit);
}

void TpImageSizeController::updatePixelHeightField() {
    m_dialog->displayPixelHeight(pixelsToUnit(height, static_cast<float>(canvasHeight), pixelHeightUnit),
                                 pixelHeightUnit);
}

void TpImageSizeController::updatePixelFields() {
    updatePixelWidthField();
    updatePixelHeightField();
}

// Always refreshes the stored documentWidth, which validateResolution relies on. With show false
// the field's text is left alone, as is done for the field the value came from.
void TpImageSizeController::updateDocumentWidth(bool show) {
    documentWidth = pixelsToUnit(width, static_cast<float>(canvasWidth), documentWidthUnit);
    if (show)
        m_dialog->displayDocumentWidth(documentWidth, documentWidthUnit);
}

void TpImageSizeController::updateDocumentHeight(bool show) {
    documentHeight = pixelsToUnit(height, static_cast<float>(canvasHeight), documentHeightUnit);
    if (show)
        m_dialog->displayDocumentHeight(documentHeight, documentHeightUnit);
}

void TpImageSizeController::updateResolutionField() {
    m_dialog->displayResolution(resolution, resolutionUnit);
}

void TpImageSizeController::updateDocumentFields() {
    updateDocumentWidth(true);
    updateDocumentHeight(true);
    updateResolutionField();
}

void TpImageSizeController::updatePixelDimensions() {
    // Counts four bytes for each pixel: 1000 by 500 pixels give 2000000 bytes.
    showPixelDimensions(static_cast<double>(height * width) * 4);
}

// A size of 0 shows dashes; the preview methods pass 0 to mark a value that cannot be used.
void TpImageSizeController::showPixelDimensions(double bytes) {
    const IString size =
        bytes > 0 ? omNumberFormat::format(omNumberFormat{omNumberFormat::kByteSize, 0, false}, bytes, true)
                  : IString(u"--");
    m_dialog->setPixelDimensionsTitle(pixelDimensionsPrefix + size);
}

// ---- the fields ----------------------------------------------------------------------------------------------

void TpImageSizeController::initializeFields() {
    // Resolution, its unit and the resample flag are not reset here; they keep what was set before
    // the dialog runs.
    width = static_cast<float>(canvasWidth);
    height = static_cast<float>(canvasHeight);
    pixelWidthUnit = pixelHeightUnit = kImageSizePixels;
    const int32_t length = lengthOfResolution(resolutionUnit);
    documentWidthUnit = documentHeightUnit = length != 0 ? length : kImageSizePercent;
    constrainProportions = true;
    cancelled = false;
    // A canvas without height would divide by zero, so it counts as square.
    aspectRatio = canvasHeight != 0 ? static_cast<double>(static_cast<float>(canvasWidth) /
                                                          static_cast<float>(canvasHeight))
                                    : 1.0;
    updatePixelFields();
    updatePixelDimensions();
    updateDocumentFields();
    // This must follow the assignment of width and height, since the lock reports back through
    // setConstrainProportions, which derives the shape from them.
    m_dialog->setProportionLocked(constrainProportions);
    m_dialog->setResampleChecked(resample);
}

// Commits in a fixed order: pixel size, document size, resolution. The set methods return true for
// a refusal, so the result is inverted: true means that nothing was refused.
bool TpImageSizeController::acceptValues() {
    // Only what the user changed since it was shown is committed again: a field that shows a rounded
    // value (3.33 inches for 1000 pixels at 300 pixels per inch) would otherwise change the size.
    const TpQImageSizeDialog::FieldPair pixels = m_dialog->pixelValues();
    // The units are stored directly, not through the unit setters, which would redraw the fields
    // from the old values before the typed ones are committed.
    pixelWidthUnit = pixels.widthUnit;
    pixelHeightUnit = pixels.heightUnit;
    const bool e1 = pixels.widthEdited && setPixelWidth(pixels.width);
    // The height is skipped once the width was refused, so that its own check cannot replace or
    // hide the error just shown.
    const bool e2 = !e1 && pixels.heightEdited && setPixelHeight(pixels.height);
    // Read after the pixel commits, because those may have redrawn the document fields.
    const TpQImageSizeDialog::FieldPair document = m_dialog->documentValues();
    documentWidthUnit = document.widthUnit;
    documentHeightUnit = document.heightUnit;
    const bool e3 = document.widthEdited && setDocumentWidth(document.width);
    const bool e4 = !e3 && document.heightEdited && setDocumentHeight(document.height);
    const TpQImageSizeDialog::Field shown = m_dialog->resolutionValue();
    resolutionUnit = shown.unit;
    const bool e5 = shown.edited && setResolution(shown.value);
    return !(e1 || e2 || e3 || e4 || e5);
}

// Tries a width without committing it. On success the dependent fields follow, but the width field
// itself is not redrawn, which leaves the typed text in place.
void TpImageSizeController::previewPixelWidth(float value) {
    const float w = width, h = height;
    width = unitToPixels(value, pixelWidthUnit, static_cast<float>(canvasWidth));
    float low = 0, high = 0;
    if (validateWidth(low, high)) {
        if (constrainProportions)
            updatePixelHeightField();
        updatePixelDimensions();
        updateDocumentFields();
    } else {
        // Both sides go back, because validateWidth may have recomputed the height before it
        // refused.
        width = w;
        height = h;
        showPixelDimensions(0);
    }
}

// Works like previewPixelWidth with the sides exchanged.
void TpImageSizeController::previewPixelHeight(float value) {
    const float w = width, h = height;
    height = unitToPixels(value, pixelHeightUnit, static_cast<float>(canvasHeight));
    float low = 0, high = 0;
    if (validateHeight(low, high)) {
        if (constrainProportions)
            updatePixelWidthField();
        updatePixelDimensions();
        updateDocumentFields();
    } else {
        width = w;
        height = h;
        showPixelDimensions(0);
    }
}

// Commits a width and returns true if it was refused. Unlike the preview it does not restore the
// old size: the fields show the refused width beside the message with the allowed range.
bool TpImageSizeController::setPixelWidth(float value) {
    width = unitToPixels(value, pixelWidthUnit, static_cast<float>(canvasWidth));
    float low = 0, high = 0;
    bool refused = false;
    if (validateWidth(low, high)) {
        if (constrainProportions)
            updatePixelHeightField();
        m_dialog->hideError();
    } else {
        updatePixelFields();
        // The limits are in pixels here; the canvas width serves as 100 percent if the field shows
        // percent.
        m_dialog->showError(rangeMessage(low, high, static_cast<float>(canvasWidth), pixelWidthUnit));
        refused = true;
    }
    updatePixelDimensions();
    updateDocumentFields();
    return refused;
}

// The counterpart of setPixelWidth, with the same inverted result: true means refused.
bool TpImageSizeController::setPixelHeight(float value) {
    height = unitToPixels(value, pixelHeightUnit, static_cast<float>(canvasHeight));
    float low = 0, high = 0;
    bool refused = false;
    if (validateHeight(low, high)) {
        if (constrainProportions)
            updatePixelWidthField();
        m_dialog->hideError();
    } else {
        updatePixelFields();
        m_dialog->showError(rangeMessage(low, high, static_cast<float>(canvasHeight), pixelHeightUnit));
        refused = true;
    }
    updatePixelDimensions();
    updateDocumentFields();
    return refused;
}

// Gives the resolution at which the pixels fill the length: 600 pixels over 2 inches are 300 per
// inch, then converted to the current resolution unit. The unit must be a physical one.
float TpImageSizeController::resolutionForSide(float pixels, float value, int32_t unit) const {
    const double inches = convertPhysicalLength(value, unit, kImageSizeInches);
    return static_cast<float>(convertResolution(pixels / inches, 0, resolutionUnit - 5));
}

// Commits one document side and returns true if it was refused. With resampling the length changes
// the pixels at a fixed resolution; otherwise it changes the resolution at fixed pixels.
bool TpImageSizeController::commitDocumentSide(bool isWidth, float value) {
    const int32_t unit = isWidth ? documentWidthUnit : documentHeightUnit;
    const auto canvasSide = static_cast<float>(isWidth ? canvasWidth : canvasHeight);
    // Inside this lambda, width is the flag parameter and not the member that holds the pixels.
    const auto showSide = [&](bool width, bool show) { width ? updateDocumentWidth(show) : updateDocumentHeight(show); };
    float low = 0, high = 0;
    if (resample) {
        (isWidth ? width : height) = unitToPixels(value, unit, canvasSide);
        bool refused = false;
        if (isWidth ? validateWidth(low, high) : validateHeight(low, high)) {
            // The committed side is stored but not redrawn; the other one is redrawn only if the
            // lock made it follow.
            showSide(isWidth, false);
            if (constrainProportions)
                showSide(!isWidth, true);
            float otherLow = 0, otherHigh = 0;
            // The other side must pass as well before an old error is cleared. Under the lock this
            // second check recomputes the committed side from the other one.
            if (isWidth ? validateHeight(otherLow, otherHigh) : validateWidth(otherLow, otherHigh))
                m_dialog->hideError();
        } else {
            updateDocumentFields();
            m_dialog->showError(rangeMessage(low, high, canvasSide, unit));
            refused = true;
        }
        updatePixelFields();
        updatePixelDimensions();
        return refused;
    }
    // Without resampling a length changes the resolution, never the pixels.
    const float r0 = resolution;
    resolution = resolutionForSide(isWidth ? width : height, value, unit);
    // A change this small is float noise from converting back and forth, so it counts as no change
    // and nothing is redrawn.
    if (std::fabs(resolution - r0) < 0.00001f)
        return false;
    if (!validateResolution(low, high)) {
        resolution = r0;
        updateDocumentFields();
        // The limits are the lengths at the highest and the lowest resolution, 100000 and 0.001
        // per inch. For 1000 pixels that is 0.01 to 1000000 inches, shown in the unit of the
        // field.
        m_dialog->showError(
            message(formatValue(static_cast<float>(convertPhysicalLength(canvasSide / 100000, kImageSizeInches, unit)), unit),
                    formatValue(static_cast<float>(convertPhysicalLength(canvasSide / 0.001, kImageSizeInches, unit)), unit)));
        return true;
    }
    updateResolutionField();
    showSide(isWidth, false);
    // A new resolution changes both lengths, so the other side is redrawn whether or not the lock
    // is on.
    showSide(!isWidth, true);
    updatePixelFields();
    updatePixelDimensions();
    m_dialog->hideError();
    return false;
}

bool TpImageSizeController::setDocumentWidth(float value) {
    return commitDocumentSide(true, value);
}

bool TpImageSizeController::setDocumentHeight(float value) {
    return commitDocumentSide(false, value);
}

// The trial form of commitDocumentSide: the same two cases, but a refusal restores the old values
// and shows dashes in place of an error.
void TpImageSizeController::previewDocumentSide(bool isWidth, float value) {
    const int32_t unit = isWidth ? documentWidthUnit : documentHeightUnit;
    const auto canvasSide = static_cast<float>(isWidth ? canvasWidth : canvasHeight);
    const auto showSide = [&](bool width, bool show) { width ? updateDocumentWidth(show) : updateDocumentHeight(show); };
    float low = 0, high = 0;
    if (resample) {
        // Both sides are saved because validation under the lock rewrites the one that was not
        // typed.
        const float w = width, h = height;
        (isWidth ? width : height) = unitToPixels(value, unit, canvasSide);
        if (!(isWidth ? validateWidth(low, high) : validateHeight(low, high))) {
            width = w;
            height = h;
            showPixelDimensions(0);
            return;
        }
        showSide(isWidth, false);
        if (constrainProportions)
            showSide(!isWidth, true);
    } else {
        const float r = resolution;
        resolution = resolutionForSide(isWidth ? width : height, value, unit);
        if (!validateResolution(low, high)) {
            // Only the resolution needs restoring, since without resampling validateResolution
            // sets width and height to the canvas size in either case.
            resolution = r;
            showPixelDimensions(0);
            return;
        }
        updateResolutionField();
        showSide(isWidth, false);
        showSide(!isWidth, true);
    }
    updatePixelFields();
    updatePixelDimensions();
}

void TpImageSizeController::previewDocumentWidth(float value) {
    previewDocumentSide(true, value);
}

void TpImageSizeController::previewDocumentHeight(float value) {
    previewDocumentSide(false, value);
}

// Commits a resolution and returns true if it was refused. A change below 0.00001 is ignored,
// without touching the fields or the error.
bool TpImageSizeController::setResolution(float value) {
    const float change = value - resolution;
    if (change > -0.00001f && change < 0.00001f)
        return false;
    const float w = width, h = height;
    resolution = value;
    float low = 0, high = 0;
    bool refused = false;
    if (validateResolution(low, high)) {
        m_dialog->hideError();
    } else {
        // Redraws the field from the member, which validateResolution has already moved to the
        // nearest limit if the value was out of range.
        updateResolutionField();
        m_dialog->showError(message(formatValue(low, resolutionUnit), formatValue(high, resolutionUnit)));
        refused = true;
    }
    updatePixelFields();
    updatePixelDimensions();
    // Unchanged pixels mean that the new resolution altered the document size: 3000 pixels going
    // from 300 to 150 per inch grow from 10 to 20 inches, so the fields are redrawn. If the pixels
    // changed, the document size was held and its fields can stay.
    const bool unchanged = width == w && height == h;
    updateDocumentWidth(unchanged);
    updateDocumentHeight(unchanged);
    return refused;
}

// Tries a resolution as setResolution does, but shows no error and does not redraw the resolution
// field.
void TpImageSizeController::previewResolution(float value) {
    const float w = width, h = height, r = resolution;
    resolution = value;
    float low = 0, high = 0;
    if (validateResolution(low, high)) {
        updatePixelFields();
        updatePixelDimensions();
        const bool unchanged = width == w && height == h;
        updateDocumentWidth(unchanged);
        updateDocumentHeight(unchanged);
    } else {
        // All three values go back, as validateResolution changes the pixels as well as the
        // resolution.
        width = w;
        height = h;
        resolution = r;
        showPixelDimensions(0);
    }
}

// ---- units, lock and resampling --------------------------------------------------------------------------------

void TpImageSizeController::setPixelWidthUnit(int32_t unit) {
    // The two pixel fields share one unit, so both change together. The stored size stays in
    // pixels and is merely shown anew.
    if (unit == pixelWidthUnit)
        return;
    pixelWidthUnit = pixelHeightUnit = unit;
    updatePixelFields();
}

void TpImageSizeController::setPixelHeightUnit(int32_t unit) {
    if (unit == pixelHeightUnit)
        return;
    pixelWidthUnit = pixelHeightUnit = unit;
    updatePixelFields();
}

void TpImageSizeController::setDocumentWidthUnit(int32_t unit) {
    if (unit == documentWidthUnit)
        return;
    // Redrawing also recomputes documentWidth and documentHeight, so the stored lengths stay in
    // step with their new unit.
    documentWidthUnit = documentHeightUnit = unit;
    updateDocumentFields();
}

void TpImageSizeController::setDocumentHeightUnit(int32_t unit) {
    if (unit == documentHeightUnit)
        return;
    documentWidthUnit = documentHeightUnit = unit;
    updateDocumentFields();
}

void TpImageSizeController::setResolutionUnit(int32_t unit) {
    if (unit == resolutionUnit)
        return;
    // Converts the number so that the density stays the same: 300 per inch become about 118.11 per
    // centimetre. It must come before the assignment below, since it needs the old unit.
    resolution = static_cast<float>(convertResolution(resolution, resolutionUnit - 5, unit - 5));
    resolutionUnit = unit;
    updateDocumentFields();
}

// The shape is taken from the current size whether the lock goes on or off. After free editing to
// 800 by 400, locking holds a ratio of 2.
void TpImageSizeController::setConstrainProportions(bool on) {
    constrainProportions = on;
    aspectRatio = static_cast<double>(width / height);
}

void TpImageSizeController::setResample(bool on) {
    if (!on) {
        // The lock buttons report back through setConstrainProportions: the shape is the one shown now.
        m_dialog->setProportionLocked(true);
        // Pixels and resolution return to those of the canvas, dropping earlier edits, because
        // without resampling the pixel count may not change. canvasResolution is in pixels per
        // inch.
        width = static_cast<float>(canvasWidth);
        height = static_cast<float>(canvasHeight);
        resolution = static_cast<float>(convertResolution(canvasResolution, 0, resolutionUnit - 5));
        updateResolutionField();
        updatePixelFields();
        updatePixelDimensions();
        updateDocumentFields();
    }
    // Turning resampling on changes just this flag; the current size and resolution are the
    // starting point for later edits.
    resample = on;
}
