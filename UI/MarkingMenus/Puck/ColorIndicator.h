#pragma once
// TpColorIndicator: the round colour swatch in the middle of the colour puck. It shows the current
// colour and is the puck's drag surface: a drag beyond a small threshold changes the colour's HSL
// saturation (mostly sideways) or lightness (mostly up or down), 500 pixels of travel sweeping the whole
// range, with the value in the on-canvas read-out; a press and release without such a drag is a click.
// It puts no overlay of its own on the canvas: it composes one image that the puck draws into its own.
//
// Main thread only.

#include <cstdint>

#include "Base/PaintColor.h"
#include "Image/Base/Image.h"
#include "Tools/Views/View.h"

class TpView;

class OnClickListener {
public:
    virtual ~OnClickListener() = default;
    virtual void onViewClicked(TpView* view) = 0;
};

class IColorChangedListener {
public:
    virtual ~IColorChangedListener() = default;
    // preview: an optional second colour for a live preview (the indicator passes none).
    virtual void onColorChanging(const PaintColor& colour, const PaintColor* preview) = 0;
    virtual void onColorChanged(const PaintColor& colour, const PaintColor* preview) = 0;
};

class TpColorIndicator : public TpView {
public:
    enum DragMode : int32_t { kNoDrag = -1, kSaturation = 1, kLightness = 2 };
    static constexpr float kTravel = 500.0f;

    explicit TpColorIndicator(const TpViewPoint& position, int32_t id = 1);
    ~TpColorIndicator() override;

    void setClickListener(OnClickListener* listener) { m_clickListener = listener; }
    void setColorListener(IColorChangedListener* listener) { m_colorListener = listener; }
    // The current colour becomes the last one and the colour the current one; nothing for the same colour.
    void setColor(const PaintColor& colour);
    const PaintColor& currentColor() const { return m_current; }
    const PaintColor& lastColor() const { return m_last; }
    // Null before the images are loaded.
    om::RefPtr<ilImage> composedImage() const { return m_composed; }

    bool hitTest(const TpPenEvent& event) override;
    bool onPress(const TpPenEvent& event) override;
    bool onDrag(const TpPenEvent& event) override;
    bool onRelease(const TpPenEvent& event) override;
    void resetImages() override;
    // Loads the images (the indicator shows no overlay of its own).
    void drawOverlay() override;
    void onClick(const TpPenEvent& event) override;

    // The pixels a drag must pass (strictly) before it starts, at the interface scale.
    static int32_t dragThreshold();
    bool isDragging() const { return m_dragging; }
    DragMode dragMode() const { return m_dragMode; }
    float saturation() const { return m_saturation; }
    float lightness() const { return m_lightness; }
    // hslToRgb of the drag's hue, saturation and lightness, opaque, near-0 and near-1 components snapped.
    PaintColor colorFromHsl() const;
    bool imagesLoaded() const { return m_loaded; }

private:
    void loadImages();
    void paintSingleColor(const PaintColor& colour);
    void paintTwoColors(const PaintColor& last, const PaintColor& current);
    void changeSaturation(float delta);
    void changeLightness(float delta);
    // The value moves by delta within 0..1; the halves are repainted, the read-out and the listener told.
    void changeValue(float& value, float delta, const char16_t* readoutFormat);

    om::RefPtr<ilImage> m_composed;
    om::RefPtr<ilImage> m_indicatorMask, m_background, m_currentHalf, m_lastHalf, m_currentMask, m_lastMask,
        m_upMask, m_downMask;
    float m_hue = 0, m_saturation = 0, m_lightness = 0;
    bool m_loaded = false;
    PaintColor m_last{0, 0, 0, 1};
    PaintColor m_current{0, 0, 0, 1};
    OnClickListener* m_clickListener = nullptr;
    IColorChangedListener* m_colorListener = nullptr;
    TpViewPoint m_dragPoint;
    bool m_dragging = false;
    DragMode m_dragMode = kNoDrag;
    bool m_axisLocked = false;
};
