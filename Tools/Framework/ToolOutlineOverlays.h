#pragma once
// What the canvas view draws over the canvas for the tools that live above this library: the selection
// shape being drawn, the crop frame, the outline of transformed floating content and the shape tools'
// preview, and the shape tools' pen samples, which the canvas view offers them first. Each tool implements
// its interface beside omTool; the tool manager's view answers find the tools by id (the shape preview
// through the shape guide registered now).
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "Base/Tile.h"

class TpPenEvent;

// The selection tools (29, 30).
class TpSelectionOverlay {
public:
    virtual ~TpSelectionOverlay() = default;
    // A shape is being drawn and shown.
    virtual bool isOutlining() const = 0;
    // Its outline as (x, y) view pixels counted from the top of the client area; false and empty with
    // too few points.
    virtual bool outlinePointsTopDown(std::vector<float>& points) const = 0;
};

// The crop tool (31).
class TpCropOverlay {
public:
    virtual ~TpCropOverlay() = default;
    // A crop rectangle of positive size is under way and no new one is being dragged out.
    virtual bool hasCropFrame() const = 0;
    // A new rectangle is being dragged out (its rubber band differs from a point).
    virtual bool isDrawingNewRect() const = 0;
    // The rectangle grown by the margin, in view pixels.
    virtual ilTile cropBoundsInView(int32_t margin) const = 0;
    // The four corners in view pixels (y from the bottom), of the rubber band or of the rectangle.
    virtual std::vector<float> cropCorners(bool rubberBand) const = 0;
};

// The layer transform tool (4).
class TpTransformOverlay {
public:
    virtual ~TpTransformOverlay() = default;
    virtual bool isOutlineVisible() const = 0;
    // Polylines of (x, y) canvas points, transformed as the content is shown.
    virtual std::vector<std::vector<float>> outlinePolylines() = 0;
};

// The shape tool shown now (line, rectangle, oval, polyline).
class TpShapeGuide {
public:
    virtual ~TpShapeGuide() = default;
    // A new array of count (x, y) view pairs, or null; the caller frees it with delete[].
    virtual float* previewPolygon(int& count, bool& closed) = 0;

    // The canvas view hands an active shape tool its pen-downs and moves ahead of every other tool, and
    // the polyline its hover samples; each goes through the tool's own gates.
    virtual void canvasPenDown(const TpPenEvent& event) = 0;
    virtual void canvasPenMove(const TpPenEvent& event) = 0;
    virtual void canvasHover(const TpPenEvent& event) = 0;

    static TpShapeGuide* current() { return s_current; }
    static void setCurrent(TpShapeGuide* guide) { s_current = guide; }

private:
    static inline TpShapeGuide* s_current = nullptr;
};
