#include "UI/Dialogs/Preferences/PreferencesValues.h"

#include <algorithm>
#include <cmath>

#include "Base/QtText.h"
#include "Commands/Actions/FileActions.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Platform/ResourceManager.h"
#include "Session/Documents/StillDocument.h"
#include "XML/UserPreferences.h"

using omString::IString;

namespace {

// The first placeholder of the translated text, when it has one, takes the value.
void fillFirst(QString& text, const char* placeholder, const QString& value) {
    const qsizetype at = text.indexOf(QLatin1String(placeholder));
    if (at >= 0) {
        text.replace(at, 2, value);
    }
}

}  // namespace

IString preferencesLocalized(const char16_t* english) {
    const IString key(english);
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    omResourceManager* resources = omResourceManager::current;
    return resources != nullptr ? resources->localizedString(key) : key;
}

TpPreferencesValues::TpPreferencesValues(TpPindleDocument* document)
    : undoQueueSize(&omUserPreference::lookupUInt(u"Undo Queue Size")),
      pageUpIsPrevious(&omUserPreference::lookupBool(u"Page Up Is Previous")),
      displayLayersIntroduction(&omUserPreference::lookupBool(u"Display Layers Introduction")),
      useScrollBar(&omUserPreference::lookupBool(u"UseScrollBar")),
      importIntoNewLayer(&omUserPreference::lookupBool(u"Import a image into a new layer")),
      defaultSaveTiff(&omUserPreference::lookupBool(u"Default save format is Tiff")),
      autoCollapse(&omUserPreference::lookupBool(u"AutoCollapse")),
      prefStartPage(&omUserPreference::lookupInt(u"PrefStartPage")),
      tabletInputApi(&omUserPreference::lookupInt(u"TabletInputAPI")),
      newCanvasSizeFromWindow(&omUserPreference::lookupBool(u"New Canvas Size From Window")),
      newCanvasWidth(&omUserPreference::lookupFloat(u"New Canvas Width")),
      newCanvasWidthUnit(&omUserPreference::lookupString(u"New Canvas Width Unit")),
      newCanvasHeight(&omUserPreference::lookupFloat(u"New Canvas Height")),
      newCanvasHeightUnit(&omUserPreference::lookupString(u"New Canvas Height Unit")),
      newCanvasResolution(&omUserPreference::lookupFloat(u"New Canvas Resolution")),
      newCanvasResolutionUnit(&omUserPreference::lookupString(u"New Canvas Resolution Unit")),
      m_document(document),
      m_penMode(&omUserPreference::lookupBool(u"Pen Mode")) {}

bool TpPreferencesValues::isPenMode() const {
    return m_document != nullptr ? m_document->isPenMode() : *m_penMode;
}

void TpPreferencesValues::setPenMode(bool on) {
    if (m_document != nullptr) {
        m_document->setPenMode(on);
    } else {
        *m_penMode = on;
    }
}

TpNewCanvasDefaults TpPreferencesValues::getNewCanvasDefaults() const {
    TpNewCanvasDefaults defaults;
    defaults.fromWindow = *newCanvasSizeFromWindow;
    defaults.width = *newCanvasWidth;
    defaults.widthUnit = sizeUnitFromName(*newCanvasWidthUnit);
    defaults.height = *newCanvasHeight;
    defaults.heightUnit = sizeUnitFromName(*newCanvasHeightUnit);
    defaults.resolution = *newCanvasResolution;
    defaults.resolutionUnit = resolutionUnitFromName(*newCanvasResolutionUnit);
    return defaults;
}

void TpPreferencesValues::setNewCanvasDefaults(const TpNewCanvasDefaults& defaults) {
    *newCanvasSizeFromWindow = defaults.fromWindow;
    *newCanvasWidth = defaults.width;
    *newCanvasWidthUnit = sizeUnitName(defaults.widthUnit);
    *newCanvasHeight = defaults.height;
    *newCanvasHeightUnit = sizeUnitName(defaults.heightUnit);
    *newCanvasResolution = defaults.resolution;
    *newCanvasResolutionUnit = resolutionUnitName(defaults.resolutionUnit);
}

// ---- value checks ------------------------------------------------------------------------------------

bool checkCanvasSideLength(double value, int32_t unit, double resolution, int32_t resolutionUnit,
                           double& substitute, IString& message, double otherSidePixels) {
    const double pixels = convertLength(value, unit, 0, resolution, resolutionUnit);
    // Whole pixels as the canvas gets them; a NaN or a huge value lands outside the range.
    const double rounded = std::isfinite(pixels) ? std::trunc(pixels + 0.5) : -1;
    const bool inRange = rounded >= kMinCanvasSide && rounded <= kMaxCanvasSide;
    const bool areaAllowed =
        otherSidePixels <= 0 ||
        (inRange && PaintManager::Instance().IsCanvasSizeAllowed(int32_t(otherSidePixels), int32_t(rounded)));
    if (inRange && areaAllowed) {
        return true;
    }
    double maximum = kMaxCanvasSide;
    if (otherSidePixels > 0) {
        maximum = std::min(maximum, std::trunc(kMaxCanvasArea / otherSidePixels));
    }
    const double lower = convertLength(kMinCanvasSide, 0, unit, resolution, resolutionUnit);
    const double upper = convertLength(maximum, 0, unit, resolution, resolutionUnit);
    substitute = pixels < kMinCanvasSide || !std::isfinite(pixels) ? lower : upper;
    QString text = omStringToQString(
        preferencesLocalized(u"A value between %S and %S is required. The nearest value was substituted."));
    fillFirst(text, "%S", omStringToQString(formatLength(lower, unit)));
    fillFirst(text, "%S", omStringToQString(formatLength(upper, unit)));
    message = qStringToIString(text);
    return false;
}

bool checkCanvasResolution(double value, int32_t resolutionUnit, double& substitute, IString& message) {
    if (value >= 0.001 && value <= 100000) {
        return true;
    }
    substitute = resolutionUnit == 1 ? 50 : resolutionUnit == 2 ? 5 : 100;
    message = preferencesLocalized(u"The default value was substituted.");
    return false;
}

bool checkUndoQueueSize(uint32_t value, uint32_t& substitute, IString& message) {
    if (value >= 1 && value <= 100) {
        return true;
    }
    substitute = value == 0 ? 1 : 100;
    QString text = omStringToQString(
        preferencesLocalized(u"A value between %u and %u is required. The nearest value was substituted."));
    fillFirst(text, "%u", QString::number(1));
    fillFirst(text, "%u", QString::number(100));
    message = qStringToIString(text);
    return false;
}
