#pragma once
// The four modes of the perspective guides (one-point, two-point, three-point and fisheye) behind one
// interface: where their vanishing-point handles are and how dragging one moves its point, which lines
// are drawn over the canvas, and onto which line a stroke is snapped. The points live in the open
// document's record (canvas coordinates); everything drawn and every decision works in view pixels.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/Tile.h"
#include "Tools/Guides/VanishingPointSnap.h"

class TpPenEvent;
class TpPerspectiveGuidesImpl;
struct TpOverlayItem;
struct TpPerspectiveGuidesData;
struct og_spline;
class ilImage;

namespace tppg {
// The open document's record; null without a document.
TpPerspectiveGuidesData* guidesData();
// The open document's current stack; -1 without a document or a current stack.
int32_t documentStackIndex();
// The current stack's canvas (x, y, 0, w, h, 0); all zero without a document or a current stack.
ilTile guidesCanvasRect();
// The record's defaults over the current stack's canvas; nothing without a document, a current stack
// or a canvas.
void initGuidesData();
// Canvas and view coordinates of the current stack; (0, 0) without a document or a current stack.
void guidesCanvasToView(const float canvas[2], float view[2]);
void guidesViewToCanvas(const float view[2], float canvas[2]);
// The view rotation in radians and the zoom factor of the current stack's view.
double viewRotation();
double viewZoom();
// Bounding rectangle of view points (x, y pairs): floor(min - 2), ceil(extent + 4); empty for none.
ilTile boundsOf(const float* points, int32_t count);
}  // namespace tppg

// The handle of one perspective point: an overlay image of the canvas view centred on the point's view
// position, with normal, hovered and locked looks.
class TpPGPointHandle {
public:
    enum Look { kNormal = 0, kHovered = 1, kLocked = 2 };

    explicit TpPGPointHandle(int32_t index);
    ~TpPGPointHandle();
    TpPGPointHandle(const TpPGPointHandle&) = delete;
    TpPGPointHandle& operator=(const TpPGPointHandle&) = delete;

    void show();
    void hide();
    bool isShown() const { return m_item != nullptr; }
    void setPosition(float x, float y);
    float x() const { return m_position[0]; }
    float y() const { return m_position[1]; }
    // Inside the image's rectangle centred on the position (integer half sizes).
    bool hitTest(float x, float y) const;
    bool press(const TpPenEvent& pen);
    void drag(const TpPenEvent& pen);
    void release();
    bool hover(const TpPenEvent& pen);
    void setLockedLook(bool locked);
    int32_t look() const { return m_look; }
    void setOpacity(float opacity);
    int32_t index() const { return m_index; }

    CallbackList hoverEntered;  // int32_t index
    CallbackList hoverLeft;     // int32_t index
    CallbackList dragStarted;   // int32_t index
    CallbackList dragEnded;     // int32_t index
    CallbackList dragged;       // int32_t index, float dx, float dy, int32_t modifiers: offset from the press

private:
    void loadImages();
    void refreshLook();
    int32_t halfWidth() const { return m_width / 2; }
    int32_t halfHeight() const { return m_height / 2; }

    int32_t m_index;
    TpOverlayItem* m_item = nullptr;
    om::RefPtr<ilImage> m_images[3];
    int32_t m_width = 0, m_height = 0;
    int32_t m_look = kNormal;
    float m_position[2] = {0, 0};
    float m_opacity = 1.0f;
    bool m_pressed = false;
    bool m_dragging = false;
    float m_pressAt[2] = {0, 0};
    float m_lastDrag[2] = {0, 0};
};

// One drawable polyline of a rep.
struct TpPGItem {
    std::vector<float> points;  // x, y pairs in view pixels
    uint32_t color = 0xFF000000u;  // ARGB
    bool stippled = false;
    bool closed = false;
};

// A set of drawable polylines with the bounding rectangle of their points; the cursor-guide reps also
// keep the highlighted (locked) direction.
class TpPGRep {
public:
    static constexpr uint32_t kOrange = 0xFFD68041u;
    static constexpr uint32_t kYellow = 0xFFEAE26Au;
    static constexpr uint32_t kBlack = 0xFF000000u;
    static constexpr uint32_t kGrey = 0xFFC0C0C0u;

    std::vector<TpPGItem> items;
    ilTile rect{0, 0, 0, 0, 0, 1};
    int32_t highlighted = -1;

    void clear() {
        items.clear();
        rect = ilTile{0, 0, 0, 0, 0, 1};
    }
    void updateRect();
    // Cursor guides: black, or grey for the directions other than a locked one.
    uint32_t cursorColor(int32_t index) const { return highlighted >= 0 && index != highlighted ? kGrey : kBlack; }
};
class TpLineSegCursorGuidesRepAdapt : public TpPGRep {};
class TpArcCursorGuidesRep : public TpPGRep {};
class TpHorizonLinesRep1 : public TpPGRep {};
class TpHorizonLinesRep2 : public TpPGRep {};
class TpHorizonLinesRep3 : public TpPGRep {};
class TpHorizonLinesRep5 : public TpPGRep {};

class TpPerspectiveGuidesMode {
public:
    explicit TpPerspectiveGuidesMode(TpPerspectiveGuidesImpl& tool) : m_tool(tool) {}
    virtual ~TpPerspectiveGuidesMode() = default;

    virtual int32_t snapKind() const = 0;
    virtual og_spline* guideCurve() { return nullptr; }
    virtual bool pressHandle(const TpPenEvent& pen) = 0;
    virtual bool dragHandle(const TpPenEvent& pen) = 0;
    virtual void releaseHandle() = 0;
    virtual void hover(const TpPenEvent& pen) = 0;
    virtual void viewChanged() = 0;
    virtual void overlaysReset() = 0;
    virtual bool isOnHandle(const TpPenEvent& pen) = 0;
    // Start and current position in view pixels; true once the stroke's line is chosen.
    virtual bool decideSnap(const float start[2], const float current[2], bool straight) {
        return (void)start, (void)current, (void)straight, false;
    }
    virtual void snapPoint(float& x, float& y, og_spline* curve) { (void)x, (void)y, (void)curve; }
    virtual int32_t itemCount() = 0;
    // Borrowed until the next change of the mode.
    virtual const TpPGItem* item(int32_t index) = 0;
    virtual void cycleLockedDirection(bool forward) = 0;
    virtual void setLocked(bool locked) = 0;
    virtual void setPoint(int32_t index, const float point[2]) = 0;
    virtual void setRadius(float radius) { (void)radius; }
    virtual void setVisible(bool visible) = 0;
    virtual bool cursorAt(int32_t& cursorId) = 0;
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    virtual ilTile takeDirtyRect() = 0;

    // The whole view, or the rectangle takeDirtyRect answers.
    void redrawGuides(bool whole);
    TpPerspectiveGuidesImpl& tool() const { return m_tool; }

    CallbackList trackingCallbacks;

private:
    TpPerspectiveGuidesImpl& m_tool;
};

// What all four modes share; the mode classes give the geometry.
template <int32_t Index, int32_t N, class CursorRep, class HorizonRep, class Calculator>
class TpPGModeImpl : public TpPerspectiveGuidesMode {
public:
    static constexpr int32_t kModeIndex = Index;
    static constexpr int32_t kHandleCount = N;

    explicit TpPGModeImpl(TpPerspectiveGuidesImpl& tool);
    ~TpPGModeImpl() override;

    int32_t snapKind() const override { return calculatorSnapKind(m_calculator); }
    bool pressHandle(const TpPenEvent& pen) override;
    bool dragHandle(const TpPenEvent& pen) override;
    void releaseHandle() override;
    void hover(const TpPenEvent& pen) override;
    void viewChanged() override;
    void overlaysReset() override;
    bool isOnHandle(const TpPenEvent& pen) override;
    bool decideSnap(const float start[2], const float current[2], bool straight) override;
    void snapPoint(float& x, float& y, og_spline* curve) override;
    int32_t itemCount() override;
    const TpPGItem* item(int32_t index) override;
    void cycleLockedDirection(bool forward) override;
    void setLocked(bool locked) override;
    void setPoint(int32_t index, const float point[2]) override;
    void setVisible(bool visible) override;
    bool cursorAt(int32_t& cursorId) override;
    void activate() override;
    void deactivate() override;
    ilTile takeDirtyRect() override;

    TpPGPointHandle* handle(int32_t i) const { return i >= 0 && i < N ? m_handles[size_t(i)].get() : nullptr; }
    // 0 automatic, 1 to 3 the locked direction 0 to 2.
    int32_t lockedPosition() const { return m_lockedPosition; }
    bool cursorGuidesShown() const { return m_cursorGuidesShown; }
    bool handleHovered() const { return m_handleHovered; }
    const Calculator& calculator() const { return m_calculator; }
    const CursorRep& cursorGuides() const { return m_cursorRep; }
    const HorizonRep& horizonLines() const { return m_horizonRep; }

protected:
    virtual void beginPointDrag(int32_t index);
    virtual void commitPointDrag(int32_t index);
    virtual void setUpSnap(const float start[2], Calculator& calculator, bool straight) = 0;
    virtual void computeHorizonLines(ilTile& rect, HorizonRep& rep) = 0;
    virtual void computeCursorGuides(CursorRep& rep, const float at[2]) = 0;
    virtual int32_t calculatorSnapKind(const Calculator& calculator) const { return calculator.kind(); }
    virtual void pointDragStarted(int32_t index);
    virtual void pointDragEnded(int32_t index) { (void)index; }
    virtual void pointDragged(int32_t index, const float delta[2]) = 0;
    virtual void pointChanged(int32_t index, const float point[2]) { (void)index, (void)point; }

    // Point j of this mode's block, in canvas and in view coordinates.
    void canvasPoint(int32_t j, float out[2]) const;
    void viewPoint(int32_t j, float out[2]) const;
    void placeHandles();
    // After a point or radius change: horizon lines and cursor guides again, without repainting.
    void refresh();
    bool horizonShown() const;

    std::array<std::unique_ptr<TpPGPointHandle>, N> m_handles;
    float m_hover[2] = {0, 0};
    float m_guidesAt[2] = {0, 0};
    bool m_handleHovered = false;
    bool m_cursorGuidesShown = false;
    bool m_cursorGuidesChanged = false;
    bool m_active = false;
    CursorRep m_cursorRep;
    HorizonRep m_horizonRep;
    Calculator m_calculator;
    ilTile m_dirty{0, 0, 0, 0, 0, 1};
    int32_t m_lockedPosition = 0;
    float m_dragStart[2] = {0, 0};
    float m_dragStartRadius = 0;
    float m_dragViewStart[2] = {0, 0};

private:
    void onHoverEntered(int32_t index);
    void onHoverLeft(int32_t index);
    void onDragStarted(int32_t index);
    void onDragEnded(int32_t index);
    void onDragged(int32_t index, float dx, float dy, int32_t modifiers);
    void updateGuides(bool repaint);
};

// The three line modes: three candidate directions at a point, and two with the straight modifier.
template <int32_t Index, int32_t N, class HorizonRep>
class TpPGLineMode : public TpPGModeImpl<Index, N, TpLineSegCursorGuidesRepAdapt, HorizonRep, TpSnapCalculator> {
public:
    using TpPGModeImpl<Index, N, TpLineSegCursorGuidesRepAdapt, HorizonRep, TpSnapCalculator>::TpPGModeImpl;

    // Unit directions (zero where none) at the view point p.
    virtual void directions(const float p[2], float out[3][2]) const = 0;
    virtual void straightDirections(float out[2][2]) const = 0;

protected:
    void setUpSnap(const float start[2], TpSnapCalculator& calculator, bool straight) override;
    void computeCursorGuides(TpLineSegCursorGuidesRepAdapt& rep, const float at[2]) override;
};

class TpPGModeOnePoint : public TpPGLineMode<0, 1, TpHorizonLinesRep1> {
public:
    using TpPGLineMode::TpPGLineMode;
    void directions(const float p[2], float out[3][2]) const override;
    void straightDirections(float out[2][2]) const override;

protected:
    void computeHorizonLines(ilTile& rect, TpHorizonLinesRep1& rep) override;
    void pointDragged(int32_t index, const float delta[2]) override;
};

class TpPGModeTwoPoints : public TpPGLineMode<1, 2, TpHorizonLinesRep2> {
public:
    using TpPGLineMode::TpPGLineMode;
    void directions(const float p[2], float out[3][2]) const override;
    void straightDirections(float out[2][2]) const override;

protected:
    void computeHorizonLines(ilTile& rect, TpHorizonLinesRep2& rep) override;
    void pointDragged(int32_t index, const float delta[2]) override;
};

class TpPGModeThreePoints : public TpPGLineMode<2, 3, TpHorizonLinesRep3> {
public:
    using TpPGLineMode::TpPGLineMode;
    void directions(const float p[2], float out[3][2]) const override;
    void straightDirections(float out[2][2]) const override;

protected:
    void computeHorizonLines(ilTile& rect, TpHorizonLinesRep3& rep) override;
    void pointDragged(int32_t index, const float delta[2]) override;
};

class TpPGModeFishEye
    : public TpPGModeImpl<3, 5, TpArcCursorGuidesRep, TpHorizonLinesRep5, TpFishEyeSnapCalculator> {
public:
    static constexpr float kMinimumRadius = 45.0f;

    using TpPGModeImpl::TpPGModeImpl;
    void setRadius(float radius) override;
    // The circle in view pixels and the two axis directions of the rotated view.
    void viewCircle(float center[2], float& radius) const;
    static void axes(float out[2][2]);

protected:
    void beginPointDrag(int32_t index) override;
    void commitPointDrag(int32_t index) override;
    void setUpSnap(const float start[2], TpFishEyeSnapCalculator& calculator, bool straight) override;
    void computeHorizonLines(ilTile& rect, TpHorizonLinesRep5& rep) override;
    void computeCursorGuides(TpArcCursorGuidesRep& rep, const float at[2]) override;
    void pointDragged(int32_t index, const float delta[2]) override;
    void pointChanged(int32_t index, const float point[2]) override;
};
