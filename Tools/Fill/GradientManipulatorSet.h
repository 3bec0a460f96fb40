#pragma once
// The on-canvas editor of a pending gradient: the guide line from the start to the end point, one colour
// handle per stop on it (the first is the start handle, the last the end handle) and the ghost handle
// that follows the pointer along the line, where a click adds a stop. The set turns pointer gestures into
// edits of the fill description's end points and stops, reports each edit to the gradient tool, and
// applies the states the gradient undo commands hand back.
//
// Points are view pixels (y from the bottom); the fill description holds current-layer coordinates.
// Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Commands/Document/ToolSeams.h"
#include "PaintOps/Fill/GradientFill.h"

class ilImage;
class FillRegionRecord;
class TpColorManipulator;
struct TpOverlayItem;

// One state of a gradient edit. The command base reads numbers[0] (stop position) and numbers[1] (handle
// index), which sync() copies from the named fields, and fills walk with the old and new position and
// index of a handle move in the direction of the walk.
class TpGradientEditState : public TpGradientFillCommandState {
public:
    void sync() {
        numbers[0] = position;
        numbers[1] = float(index);
    }
    float oldPosition() const { return walk[0]; }
    float newPosition() const { return walk[1]; }
    int32_t oldIndex() const { return int32_t(walk[2]); }
    int32_t newIndex() const { return int32_t(walk[3]); }

    float start[2] = {0, 0}, end[2] = {0, 0};
    float seed[2] = {0, 0};
    // The handle's point, current-layer coordinates.
    float point[2] = {0, 0};
    float position = 0.0f;
    int32_t index = -1;
    PaintColor colour{0, 0, 0, 0};
    int32_t tolerance = 1;
    float slope = 0.0f;
    bool sampleAllLayers = false;
    std::vector<GradientStop> stops;
    // A placement holds a gradient (the empty state before one does not).
    bool placed = false;
    // The undo group the state was recorded in; a state of a finished gradient is not applied.
    uint32_t session = 0;
};

// What the set asks of the gradient tool.
class IGradientFillManipulatorHandler {
public:
    virtual ~IGradientFillManipulatorHandler() = default;
    virtual bool recordChange(int32_t kind, TpGradientEditState* before, TpGradientEditState* after) = 0;
    virtual bool refreshPreview(bool updatePalette) = 0;
    virtual void stopSelected(const PaintColor& color, const void* source) = 0;
};

// The guide line: an image of the view's size with the line drawn through the paint core.
class TpGradientLineRep : public om::ReferenceCount {
public:
    ~TpGradientLineRep() override;
    void setPoints(float sx, float sy, float ex, float ey);
    // Within 10 view pixels of the line through the points, projecting strictly between them; never while
    // the points coincide.
    bool hitTest(float x, float y) const;
    // Redraws only on a change.
    void setHighlighted(bool on);
    bool isHighlighted() const { return m_highlighted; }
    void redraw();
    void show(bool shown);
    ilImage* image() const { return m_image.get(); }

private:
    om::RefPtr<ilImage> m_image;
    int32_t m_stack = -1;
    TpOverlayItem* m_item = nullptr;
    float m_start[3] = {0, 0, 0}, m_end[3] = {0, 0, 0};
    bool m_highlighted = false;
    bool m_shown = true;
};

// The stem every handle turns to the line's slope: a short vertical line in a square image.
class TpGradientStemImage : public om::ReferenceCount {
public:
    TpGradientStemImage();
    ilImage* image() const { return m_image.get(); }

private:
    om::RefPtr<ilImage> m_image;
};

// Draws two-point strokes of the guide brushes into a transparent image of its size: one pass of the pen
// (highlighted) or a white and a black pass of the pencil. stack is the private stack, created on first use.
void drawGuideStroke(ilImage* image, int32_t& stack, const float a[2], const float b[2], bool highlighted);

class TpGradientManipulatorSet {
public:
    TpGradientManipulatorSet(IGradientFillManipulatorHandler* handler, FillRegionRecord* description);
    ~TpGradientManipulatorSet();

    // The fill description the set edits (the tool replaces its record for each gradient).
    void setDescription(FillRegionRecord* description) { m_description = description; }

    void place();
    void hide();
    void clear();
    void rebuild();
    void relayout();
    void showAll();
    void hideAll();
    bool pressAt(float x, float y);
    bool dragTo(float x, float y);
    bool releaseAt(float x, float y);
    void hoverAt(float x, float y);
    bool tapAt(float x, float y);
    void beginMove(float x, float y);
    void moveTo(float x, float y);
    void endMove();
    PaintColor selectedColor() const;
    int32_t selectedIndex() const;
    bool hasSelection() const { return m_selected != nullptr; }
    // The fixed end while the start or end handle is dragged.
    std::optional<std::pair<float, float>> constraintAnchor() const;
    static void snapToOctant(const float anchor[2], float point[2]);
    void setSelectedStopColor(const PaintColor& color, const void* source);

    void applyInsertStop(const TpGradientEditState& t);
    void applyStopColor(const TpGradientEditState& t);
    void applyEndPoints(const TpGradientEditState& t);
    void applyMove(const TpGradientEditState& t);
    void applyRemoveStop(const TpGradientEditState& t);

    bool isBuilt() const { return m_built; }
    bool isShown() const { return m_shown; }
    int32_t mode() const { return m_mode; }
    float slope() const { return m_slope; }
    int32_t handleCount() const { return int32_t(m_handles.size()); }
    TpColorManipulator* handleAt(int32_t i) const;
    TpGradientLineRep* guideLine() const { return m_line.get(); }
    TpColorManipulator* ghost() const { return m_ghost.get(); }
    bool ghostShown() const { return m_ghostShown; }
    void viewStart(float& x, float& y) const { x = m_start[0], y = m_start[1]; }
    void viewEnd(float& x, float& y) const { x = m_end[0], y = m_end[1]; }
    // "----Color Manipulator n---" and one line per handle, for debugging.
    void print() const;

private:
    void selectHandle(TpColorManipulator* handle);
    void reportSelected();
    void computeViewPoints();
    void computeSlope();
    void layoutHandles();
    void redrawLine();
    int32_t insertSorted(om::RefPtr<TpColorManipulator> handle);
    void reorderOverlays();
    void pin();
    void unpin();
    void addStopAt(float x, float y);
    void deletePressedStop();
    // Removes the handle by the start, end or middle rule; false below three handles.
    bool removeHandle(int32_t index);
    void renormaliseHandles();
    int32_t indexOf(const TpColorManipulator* handle) const;
    om::RefPtr<TpColorManipulator> makeHandle(const PaintColor& color, float position, int32_t kind);
    void toLayer(float& x, float& y) const;
    void toView(float& x, float& y) const;
    // The projection parameter of p on the line from start to end, and the projected point.
    float project(float x, float y, float& qx, float& qy) const;
    om::RefPtr<TpGradientEditState> newState() const;

    bool m_built = false;
    bool m_shown = false;
    om::RefPtr<TpGradientLineRep> m_line;
    std::vector<om::RefPtr<TpColorManipulator>> m_handles;
    om::RefPtr<TpGradientStemImage> m_stem;
    om::RefPtr<TpColorManipulator> m_selected;
    om::RefPtr<TpColorManipulator> m_hovered;
    int32_t m_mode = 0;
    float m_lastMove[2] = {0, 0};
    bool m_moving = false;
    IGradientFillManipulatorHandler* m_handler;
    FillRegionRecord* m_description;
    float m_start[2] = {0, 0}, m_end[2] = {0, 0};
    int32_t m_pressPixel[2] = {0, 0};
    om::RefPtr<TpGradientEditState> m_before, m_after;
    float m_slope = 0.0f;
    om::RefPtr<TpColorManipulator> m_ghost;
    bool m_ghostShown = false;
};
