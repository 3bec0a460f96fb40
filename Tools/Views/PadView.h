#pragma once
// TpPadView: a view group drawn from images and shown as one overlay of the canvas view, with a circular
// body, a corner handle that moves it, a close button that hides it and five states: 0 hidden, 1 normal,
// 2 close button under the pen, 3 centre pressed, 4 moving. Its pen events pass through an event
// compressor (moves coalesced on a 10 ms tick). The colour puck and the brush resize pad derive from it.
//
// Regions, in canvas pixels relative to the pad's pixel position, constants scaled by the interface
// scale: the close button within 10 of (82, 84); the handle corner below (92, 94) within 34 of it along
// both axes together; the body within 47 of (46, 49), whose ring from 26 outward is the handle too, the
// rest the centre.
//
// Main thread only.

#include <array>
#include <functional>
#include <memory>

#include "Base/CallbackList.h"
#include "Image/Base/Image.h"
#include "Tools/Views/View.h"

class EventCompressHelper;
class TpLSVBase;

class TpPadView : public TpViewGroup {
public:
    enum State : int32_t { kHidden = 0, kNormal = 1, kOverClose = 2, kCentrePressed = 3, kMoving = 4 };
    enum Region : int32_t { kCentre = 0, kHandle = 1, kOutside = 2, kClose = 3 };
    static constexpr int32_t kDefaultSide = 95;

    explicit TpPadView(const TpViewPoint& position, int32_t id = -1);
    ~TpPadView() override;

    // ---- the kit's hooks -------------------------------------------------------------------------------
    bool hitTest(const TpPenEvent& event) override;
    bool onHover(const TpPenEvent& event) override;
    // Through the compressor; the answer is the handled flag its last delivered event left.
    bool onPress(const TpPenEvent& event) override;
    bool onDrag(const TpPenEvent& event) override;
    bool onRelease(const TpPenEvent& event) override;
    void beginHotkeyMode() override;
    void endHotkeyMode() override { m_hotkeyMode = false; }
    void resetImages() override;
    int32_t viewWidth() const override;
    int32_t viewHeight() const override;
    void drawOverlay() override;
    void onOpacityChanged(float opacity) override;

    // ---- the pad's own ---------------------------------------------------------------------------------
    virtual bool containsEvent(const TpPenEvent& event) { return hitTest(event); }
    // Canvas pixels.
    virtual bool containsPoint(int32_t x, int32_t y);
    virtual void onPenDown(const TpPenEvent& event);
    virtual void onPenMove(const TpPenEvent& event);
    virtual void onPenUp(const TpPenEvent& event);
    virtual void connectPenEvents(bool connect);
    // Shows a hidden pad at its fallback position (held on the canvas), or hides a shown one.
    virtual void toggleShown();
    virtual void beginMove(const TpPenEvent& event);
    virtual void onMoved(const TpPenEvent& event);
    virtual void endMove(const TpPenEvent& event);
    // The image the overlay shows now, or null when it was removed.
    virtual void onOverlayImageChanged(ilImage* image) { (void)image; }
    // The resource names of the normal image and, optionally, of the close-button-hover image.
    virtual std::vector<omString::IString> imageNames() = 0;
    virtual void onCentrePressed() {}
    virtual void composeStateImage(int32_t state) { (void)state; }

    Region regionAt(int32_t x, int32_t y) const;
    // Loads the images named by imageNames at the interface scale unless loaded; true when it loaded.
    bool loadImages();
    ilImage* stateImage(int32_t state) const;
    ilImage* normalImage() const { return m_normal.get(); }
    ilImage* hoverImage() const { return m_hover.get(); }
    int32_t lastDrawnState() const { return m_lastDrawn; }
    bool isHotkeyMode() const { return m_hotkeyMode; }
    bool isMoving() const { return m_moving; }
    Region pressRegion() const { return m_pressRegion; }

    // Held on the canvas window: a pixel position below 1 goes to 0, one past the far edge back inside.
    TpViewPoint clampToCanvas(const TpViewPoint& position) const;
    void clampAndApplyPosition();
    // The canvas window changed from the old size (logical units): a pad nearer the top or right edge
    // keeps its distance from that edge.
    void followCanvasResize(int32_t oldWidth, int32_t oldHeight);
    // Called with the pixel position while the pad is moved; none by default.
    void setMoveListener(std::function<void(const TpViewPoint&)> listener) { m_moveListener = std::move(listener); }

    // The canvas view's overlay list, or null before a document view exists.
    static TpLSVBase* canvasView();

    CallbackList trackingCallbacks;

protected:
    void setStateAndCompose(int32_t state);
    // The opacity of the overlay as it is shown now, without changing the view's own opacity.
    void setOverlayOpacity(float opacity);
    bool handled() const { return m_handled; }

private:
    std::unique_ptr<EventCompressHelper> m_compressor;
    CallbackList m_penTracking;
    om::RefPtr<ilImage> m_normal;
    om::RefPtr<ilImage> m_hover;
    Region m_pressRegion = kOutside;
    TpViewPoint m_lastPoint{-1, -1};
    bool m_hotkeyMode = false;
    bool m_closePress = false;
    bool m_handled = false;
    int32_t m_lastDrawn = 0;
    std::array<om::RefPtr<ilImage>, 5> m_stateImages;
    bool m_moving = false;
    std::function<void(const TpViewPoint&)> m_moveListener;
    CallbackConnection* m_imageReset = nullptr;
};
