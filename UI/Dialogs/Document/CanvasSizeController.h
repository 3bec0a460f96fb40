#pragma once
// The model behind the Canvas Size dialog: the canvas size before the change, the new size, the unit of
// the two size fields and the anchor that says where the picture stays when the canvas grows or shrinks.
// It converts between pixels, lengths and percent, holds the new size to the canvas limits while the user
// types and keeps the dialog's labels current; the canvas itself changes through the recorded action the
// window controller makes of newWidth, newHeight, anchorX and anchorY. One controller a use. Main thread.

#include <cstdint>
#include <memory>

#include "Base/String.h"

class TpQCanvasSizeDialog;

class TpCanvasSizeController {
public:
    // Unit codes of the fields (the dialog's lists order them otherwise).
    enum Unit : int32_t { kPixels = 0, kInches = 1, kCentimetres = 2, kMillimetres = 3, kPercent = 4 };
    static constexpr int32_t kMinimumSide = 16;
    static constexpr int32_t kMaximumSide = 30000;
    static constexpr int64_t kMaximumArea = 100000000;
    // The largest side when the other one is beyond the side limit.
    static constexpr int32_t kSideBesideAnOversizedOne = 3333;

    TpCanvasSizeController();
    virtual ~TpCanvasSizeController();
    TpCanvasSizeController(const TpCanvasSizeController&) = delete;
    TpCanvasSizeController& operator=(const TpCanvasSizeController&) = delete;

    // Stores and answers the document's resolution in pixels per inch.
    float setResolution(float resolution, int32_t resolutionUnit);
    // Starts from the current size in pixels with the centre anchor and runs the dialog; true on OK.
    bool run();

    // What the dialog calls. The setters take the value in the side's unit and answer true when it was
    // refused (the message shows); a value of the same whole number of pixels changes nothing.
    bool setWidth(float value);
    bool setHeight(float value);
    // Both fields always share the unit.
    void setWidthUnit(int32_t unit);
    void setHeightUnit(int32_t unit);
    // Each -1, 0 or +1: x left to right, y bottom to top.
    void setAnchor(int32_t x, int32_t y);

    // ---- the rules ------------------------------------------------------------------------------------
    int32_t maxWidth() const;
    int32_t maxHeight() const;
    // Whether the new size lies within the limits; over the area, the edited side is the one that gives way.
    bool isSizeAllowed(bool widthEdited, bool heightEdited) const;
    float pixelsToUnit(float pixels, float base, int32_t unit) const;
    float unitToPixels(float value, int32_t unit, float base) const;
    omString::IString formatValue(float value, int32_t unit) const;

    TpQCanvasSizeDialog& dialog() { return *m_dialog; }

    int32_t currentWidth = 0;
    int32_t currentHeight = 0;
    float pixelsPerInch = 100.0f;
    float newWidth = 0;
    float newHeight = 0;
    int32_t widthUnit = kPixels;
    int32_t heightUnit = kPixels;
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    bool cancelled = false;

    // run()'s first step: the new size is the current one in pixels, the anchor the centre.
    void reset();

private:
    // The fields the user changed since they were shown, committed again; true when neither was refused.
    bool apply();
    bool commitSide(bool isWidth, float value);
    void updateCurrentSize();
    void updateNewSizeFields();
    void updateNewMemory();
    void updateAnchor();

    std::unique_ptr<TpQCanvasSizeDialog> m_dialog;
};
