#pragma once
// The live preference values that the General, Brush and Canvas pages of the preferences dialog edit,
// as one record of references taken when the dialog opens, and the value checks the pages share.
//
// The references point at the registry's live values (the document's and the canvas view's
// preferences); "Pen Mode" goes through the open document so that its listeners hear of a change.
// Main thread only.

#include <cstdint>

#include "Base/String.h"

class TpPindleDocument;

struct TpNewCanvasDefaults {
    bool fromWindow = true;
    float width = 1024;
    int32_t widthUnit = 0;
    float height = 1024;
    int32_t heightUnit = 0;
    float resolution = 100;
    int32_t resolutionUnit = 0;
};

class TpPreferencesValues {
public:
    // References to the registered values (registered with the registry's starting values when
    // missing); document may be null, and pen mode is then read and written as a plain preference.
    explicit TpPreferencesValues(TpPindleDocument* document);

    uint32_t* undoQueueSize;
    bool* pageUpIsPrevious;
    bool* displayLayersIntroduction;
    bool* useScrollBar;
    bool* importIntoNewLayer;
    bool* defaultSaveTiff;
    bool* autoCollapse;
    int32_t* prefStartPage;
    int32_t* tabletInputApi;
    bool* newCanvasSizeFromWindow;
    float* newCanvasWidth;
    omString::IString* newCanvasWidthUnit;
    float* newCanvasHeight;
    omString::IString* newCanvasHeightUnit;
    float* newCanvasResolution;
    omString::IString* newCanvasResolutionUnit;

    bool isPenMode() const;
    void setPenMode(bool on);

    // The seven new-canvas values, the units as numbers (-1 for a key that names no unit).
    TpNewCanvasDefaults getNewCanvasDefaults() const;
    // Stores the seven values, the units as their keys (empty for a unit outside the lists).
    void setNewCanvasDefaults(const TpNewCanvasDefaults& defaults);

private:
    TpPindleDocument* m_document;
    bool* m_penMode;
};

// The canvas limits the checks hold entries to.
inline constexpr int32_t kMinCanvasSide = 16;
inline constexpr int32_t kMaxCanvasSide = 30000;
inline constexpr double kMaxCanvasArea = 100000000.0;

// Each check answers true for an acceptable value; otherwise it writes the substitute and the
// translated message and answers false.
//
// A side in its unit (0 pixels, 1 inches, 2 cm, 3 mm) at the resolution, rounded to whole pixels, lies
// in 16..30000; with otherSidePixels above 0 the area of both sides must also be allowed, and the upper
// bound becomes 100000000 / otherSidePixels when that is smaller. The substitute is the nearer bound in
// the value's unit.
bool checkCanvasSideLength(double value, int32_t unit, double resolution, int32_t resolutionUnit,
                           double& substitute, omString::IString& message, double otherSidePixels);
// 0.001..100000; otherwise the unit's default (50 per cm, 5 per mm, else 100).
bool checkCanvasResolution(double value, int32_t resolutionUnit, double& substitute, omString::IString& message);
// 1..100; otherwise 1 for 0 and 100 above.
bool checkUndoQueueSize(uint32_t value, uint32_t& substitute, omString::IString& message);

// The text through the resource manager's localisation lookup (the key itself without a translation).
omString::IString preferencesLocalized(const char16_t* english);
