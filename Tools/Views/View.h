#pragma once
// The on-canvas view kit: small retained views that float over the canvas (the colour puck and its
// colour indicator, the brush resize pad). They are not windows: they take pen events from the canvas
// view controller and show themselves as overlay images of the canvas view.
//
// TpView is the base: a position, a state (0 hidden, above 0 shown), an enabled flag with its opacity
// factor, and the input and drawing hooks. TpViewGroup owns child views, routes input to them and moves
// them with itself.
//
// Positions are logical units (pixels at 100 %) in the canvas window, origin at its bottom-left corner,
// y upward, as pen events count. A child's position is in the same space as its parent's. The scale s
// between logical units and canvas pixels is the canvas view's interface scale (DPI / 96).
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Canvas/Input/PenEvent.h"
#include "XML/UserPreferences.h"

class ilImage;
class TpViewGroup;

struct TpViewPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const TpViewPoint&) const = default;
};

// The canvas view's interface scale, 1 without a view controller.
float viewScale();
// Logical units to canvas pixels and back, each coordinate rounded half away from zero.
TpViewPoint toCanvasPixels(const TpViewPoint& p);
TpViewPoint fromCanvasPixels(const TpViewPoint& p);
int32_t scaleToCanvasPixels(float length);
// A pen event's point in canvas pixels: each coordinate + 0.5, truncated.
TpViewPoint roundedEventPoint(const TpPenEvent& event);
// A resource image loaded with the resource manager's image scale set to the interface scale (and put
// back after); null when there is none.
om::RefPtr<ilImage> loadViewImage(const omString::IString& name);

class TpView : public omPreferenceResetEventHandler {
public:
    static constexpr int32_t kPressedFlag = 0x4000;
    static constexpr float kDisabledFactor = 0.3f;

    TpView(const TpViewPoint& position, int32_t id);
    ~TpView() override;
    TpView(const TpView&) = delete;
    TpView& operator=(const TpView&) = delete;

    // ---- input hooks: true when the event was taken ----------------------------------------------------
    virtual bool hitTest(const TpPenEvent& event) = 0;
    // The pen moves with no button down.
    virtual bool onHover(const TpPenEvent& event) { return (void)event, false; }
    virtual bool onDrag(const TpPenEvent& event) { return (void)event, false; }
    // Sets the pressed flag.
    virtual bool onPress(const TpPenEvent& event);
    // A release with the pressed flag set is a click; the flag is consumed.
    virtual bool onRelease(const TpPenEvent& event);
    virtual void beginHotkeyMode() {}
    virtual void endHotkeyMode() {}

    // ---- drawing hooks ---------------------------------------------------------------------------------
    virtual void resetImages() {}
    // drawOverlay.
    virtual void refreshView();
    virtual void setPosition(const TpViewPoint& position) { m_position = position; }
    // Logical size; -1 in the base.
    virtual int32_t viewWidth() const { return -1; }
    virtual int32_t viewHeight() const { return -1; }
    virtual void drawOverlay() {}
    virtual void onShownChanged(bool shown) { (void)shown; }
    virtual void onOpacityChanged(float opacity) { (void)opacity; }
    virtual void onClick(const TpPenEvent& event) { (void)event; }

    // ---- state -----------------------------------------------------------------------------------------
    bool isShown() const { return m_state > 0; }
    // Nothing when already so; else state 1 or 0, refreshView, onShownChanged.
    void setShown(bool shown);
    int32_t state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    // Answers the previous flag; a change sets the enable factor (1 or 0.3) and calls onOpacityChanged.
    bool setEnabled(bool enabled);
    float opacity() const { return m_opacity; }
    void setOpacity(float opacity);
    float effectiveOpacity() const { return m_opacity * m_enableFactor; }
    int32_t id() const { return m_id; }

    const TpViewPoint& viewPosition() const { return m_position; }
    // Without notification.
    void storePosition(const TpViewPoint& position) { m_position = position; }
    TpViewPoint pixelPosition() const { return toCanvasPixels(m_position); }
    TpViewGroup* parent() const { return m_parent; }
    void setParent(TpViewGroup* group) { m_parent = group; }
    bool isPressed() const { return (m_flags & kPressedFlag) != 0; }
    void setPressed(bool pressed);

    // A position whose centre lies on the canvas: a view off the canvas horizontally comes back at
    // 92 units from the left edge (mirrored when "Left Handed" is set), one off it vertically 42 units
    // below the top edge.
    TpViewPoint fallbackPosition() const;

protected:
    void setState(int32_t state) { m_state = state; }

private:
    TpViewPoint m_position;
    TpViewGroup* m_parent = nullptr;
    int32_t m_state = 0;
    int32_t m_id;
    float m_opacity = 1.0f;
    bool m_enabled = true;
    float m_enableFactor = 1.0f;
    int32_t m_flags = 0;
};

class TpViewGroup : public TpView {
public:
    using TpView::TpView;

    // The group owns the child from then on; null is ignored.
    void addChild(TpView* child);
    // The last child (in insertion order) whose hitTest takes the event, or null.
    TpView* childHitBy(const TpPenEvent& event) const;
    TpView* capturedChild() const { return m_captured; }
    const std::vector<std::unique_ptr<TpView>>& children() const { return m_children; }

    bool onHover(const TpPenEvent& event) override;
    bool onPress(const TpPenEvent& event) override;
    bool onDrag(const TpPenEvent& event) override;
    bool onRelease(const TpPenEvent& event) override;
    void resetImages() override;
    // Own drawOverlay, then each child's refreshView.
    void refreshView() override;
    // The children move by the same delta.
    void setPosition(const TpViewPoint& position) override;
    void onShownChanged(bool shown) override;

private:
    std::vector<std::unique_ptr<TpView>> m_children;
    TpView* m_captured = nullptr;
};
