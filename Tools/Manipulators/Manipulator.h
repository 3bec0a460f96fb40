#pragma once
// On-canvas handles: small images over the canvas that a tool places, turns, highlights and hit-tests,
// turning the pen samples the tool forwards to them into notifications (moved to a point, dragged to an
// angle or a scale ratio, clicked, reset). A handle never listens to the pen itself.
//
// Every coordinate is in view pixels: a sample's x and y (y from the bottom of the canvas window) times
// its pixel scale. The overlay lives in the view given by TpToolViewServices. Main thread only.

#include <cstdint>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"

class ilImage;
class TpPenEvent;
struct TpOverlayItem;

// A point of two coordinates, and the object form the handles pass around.
template <class T>
struct ilXYstruct {
    T x = 0;
    T y = 0;
    bool operator==(const ilXYstruct&) const = default;
};

template <class S, class T>
struct ilXYobj : S {
    ilXYobj() = default;
    ilXYobj(T px, T py) : S{px, py} {}
};

using TpManipulatorPoint = ilXYobj<ilXYstruct<int>, int>;

// The image turned by r degrees about its centre, read back at its own size (the centred part when the
// turned bounds are larger); null for a null or empty image.
om::RefPtr<ilImage> rotatedCopy(ilImage* source, float r);

class TpManipulator {
public:
    explicit TpManipulator(bool rotatable);
    TpManipulator(const TpManipulator&) = delete;
    TpManipulator& operator=(const TpManipulator&) = delete;
    // Removes the overlay and drops the images and the listeners.
    virtual ~TpManipulator();

    // Stores the centre; moves the overlay when there is one.
    virtual void setPosition(const TpManipulatorPoint& point);
    // Stores the angle (degrees); a rotatable handle re-renders its images once the angle has moved by
    // at least rotationStep since the last rendering.
    virtual void setAngle(float degrees);
    // 0 normal, 1 hover, 2 pressed.
    virtual void setState(int index);
    // The sample lies inside the handle's box (bounds inclusive); never while hidden or without overlay.
    virtual bool hitTest(const TpPenEvent& event);
    virtual void penDown(const TpPenEvent& event);
    // Samples that round to the last drag pixel are dropped before any notification.
    virtual void penDrag(const TpPenEvent& event);
    virtual void penUp(const TpPenEvent& event);
    virtual void reset() {}
    virtual void createOverlay();
    // Drops the images and the size, so the next createOverlay loads and measures them again.
    virtual void releaseImages();

    void ensureOverlay();
    void removeOverlay();
    // Hiding keeps the overlay and the images, at opacity 0.
    void show();
    void hide();
    void setVisible(bool on) { on ? show() : hide(); }
    void setMargin(int32_t margin) { m_margin = margin; }
    void setClampToView(bool on) { m_clampToView = on; }

    const TpManipulatorPoint& position() const { return m_position; }
    TpManipulatorPoint size() const { return TpManipulatorPoint(m_width, m_height); }
    float angle() const { return m_angle; }
    int state() const { return m_state; }
    bool isVisible() const { return m_visible; }
    bool isRotatable() const { return m_rotatable; }
    TpOverlayItem* overlay() const { return m_overlayItem; }
    ilImage* image(int state) const { return state >= 0 && state < 3 ? m_images[state].get() : nullptr; }
    ilImage* rotatedImage(int state) const {
        return state >= 0 && state < 3 ? m_rotatedImages[state].get() : nullptr;
    }
    // The angle the rotated copies were made for.
    float renderedAngle() const { return m_renderedAngle; }

    // The rotation (degrees, 0 to 360) the images are drawn with for a handle angle: the opposite turn,
    // since view y counts upward.
    static float displayRotation(float degrees);
    // The sample's position rounded to whole view pixels.
    static TpManipulatorPoint roundedPoint(const TpPenEvent& event);

    CallbackList penDownListeners;
    CallbackList penDragListeners;
    CallbackList penUpListeners;
    CallbackList trackingCallbacks;

protected:
    // The resource name of a state's image; null for a state without one.
    virtual const char16_t* imageName(int state) const = 0;
    virtual void onPenDown(const TpPenEvent& event);
    virtual void onPenDrag(const TpPenEvent& event);
    virtual void onPenUp(const TpPenEvent& event);
    // Where the image's corner goes: the centre, clamped into the view when clampToView is set, less
    // half the size.
    virtual TpManipulatorPoint topLeft();

    // Clamps a point so that the handle, with its margin, stays inside the canvas window.
    void clampIntoView(TpManipulatorPoint& point) const;

    TpOverlayItem* m_overlayItem = nullptr;
    om::RefPtr<ilImage> m_images[3];
    om::RefPtr<ilImage> m_rotatedImages[3];
    int32_t m_state = 0;
    bool m_visible = true;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_margin = 1;
    bool m_clampToView = true;
    TpManipulatorPoint m_position;
    float m_angle = 0.0f;
    TpManipulatorPoint m_penDownPoint;
    TpManipulatorPoint m_lastDragPoint;
    bool m_rotatable;
    float m_rotationStep = 2.0f;
    float m_renderedAngle = 0.0f;

private:
    void renderRotated(float degrees);
};

// A handle measured against a pivot the owning tool sets.
class TpTransformManipulator : public TpManipulator {
public:
    explicit TpTransformManipulator(bool rotatable) : TpManipulator(rotatable) {}
    void setPivot(float x, float y) { m_pivot[0] = x, m_pivot[1] = y; }
    const float* pivot() const { return m_pivot; }
    // The rounded sample point, clamped like the position when clampToView is set.
    TpManipulatorPoint clampedPenPoint(const TpPenEvent& event) const;

protected:
    float m_pivot[2] = {0.0f, 0.0f};
};

// Emits `clicked` on a pen-up inside its box, and nothing else on pen-up.
class TpCloseManipulator : public TpManipulator {
public:
    TpCloseManipulator() : TpManipulator(false) {}
    CallbackList clicked;

protected:
    const char16_t* imageName(int state) const override;
    void onPenUp(const TpPenEvent& event) override;
};

// Emits `clicked` on a pen-up inside its box, then its pen-up listeners.
class TpFlipManipulator : public TpManipulator {
public:
    TpFlipManipulator() : TpManipulator(true) {}
    CallbackList clicked;

protected:
    const char16_t* imageName(int state) const override;
    void onPenUp(const TpPenEvent& event) override;
};

// Drags report the clamped pen point through `moved` (TpManipulatorPoint); `dragStarted` comes before
// the first one and `dragEnded` at pen-up only after a drag.
class TpMoveManipulator : public TpTransformManipulator {
public:
    TpMoveManipulator() : TpTransformManipulator(false) {}
    void reset() override { resetRequested.emitVoid(); }
    bool isDragging() const { return m_dragging; }

    CallbackList moved;
    CallbackList dragStarted;
    CallbackList dragEnded;
    CallbackList resetRequested;

protected:
    const char16_t* imageName(int state) const override;
    void onPenDown(const TpPenEvent& event) override;
    void onPenDrag(const TpPenEvent& event) override;
    void onPenUp(const TpPenEvent& event) override;

    bool m_dragging = false;
};

class TpCenterManipulator : public TpMoveManipulator {
protected:
    const char16_t* imageName(int state) const override;
};

// Drags report the angle (radians, 0 to 2π) of the pen about the pivot through `angleChanged` (float).
class TpRotateManipulator : public TpTransformManipulator {
public:
    TpRotateManipulator() : TpTransformManipulator(false) {}
    void reset() override { resetRequested.emitVoid(); }
    // The plain rotate images; takes effect at the next createOverlay.
    void setPlainImages(bool on) { m_plainImages = on; }

    // The angle of the vector (dx, dy), in [0, 2π).
    static float angleOf(float dx, float dy);

    CallbackList angleChanged;
    CallbackList resetRequested;

protected:
    const char16_t* imageName(int state) const override;
    void onPenDrag(const TpPenEvent& event) override;

    bool m_plainImages = false;
};

// Drags report the pen's distance from the pivot over its distance at pen-down through `scaleChanged`
// (float). A pen-down on the pivot has no distance to compare with: that drag reports no ratio.
class TpScaleManipulator : public TpTransformManipulator {
public:
    TpScaleManipulator() : TpTransformManipulator(false) {}
    void reset() override { resetRequested.emitVoid(); }

    CallbackList scaleChanged;
    CallbackList resetRequested;

protected:
    const char16_t* imageName(int state) const override;
    void onPenDrag(const TpPenEvent& event) override;
};
