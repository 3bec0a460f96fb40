#pragma once
// The on-canvas handles of a pending gradient: one colour handle per colour stop (a swatch of the stop's
// colour in a frame, a short stem and a small delete button beside it), and the ghost handle that follows
// the pointer along the gradient's guide line. Each handle is one overlay item of the view the tools draw
// in; they are not TpManipulators and answer their own IManipulator interface. Positions are view pixels
// (y from the bottom); sizes are given at DPI scale 1 and multiplied by the canvas window's DPI scale.
//
// Main thread only.

#include <cstdint>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"

class ilImage;
struct TpOverlayItem;

class IManipulator {
public:
    virtual ~IManipulator() = default;
    virtual void build() = 0;
    virtual void createExtras() = 0;
    virtual void removeFromView() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // The centre, in view pixels.
    virtual void setPosition(int32_t x, int32_t y) = 0;
    virtual void position(int32_t& x, int32_t& y) const = 0;
    virtual bool hitTest(int32_t x, int32_t y) = 0;
    virtual void tapped() = 0;
    // 0 normal, 1 hover, 2 selected, 3 hover again.
    virtual void setState(int32_t state) = 0;
    virtual int32_t state() const = 0;
};

class TpFillManipulator : public IManipulator, public om::ReferenceCount {
public:
    TpFillManipulator();
    ~TpFillManipulator() override;

    void build() override;
    void createExtras() override {}
    void removeFromView() override;
    void show() override;
    void hide() override;
    void setPosition(int32_t x, int32_t y) override;
    void position(int32_t& x, int32_t& y) const override { x = m_centre[0], y = m_centre[1]; }
    // The child first (hit part = its kind), then the own box, edges included.
    bool hitTest(int32_t x, int32_t y) override;
    void tapped() override {}
    void setState(int32_t state) override;
    int32_t state() const override { return m_state; }

    // A square of 42 (colour handles) or 16 (delete buttons) times the DPI scale, rounded.
    virtual void updateSize();
    // 1 start, 2 middle, 3 end, 4 delete button.
    virtual int32_t kind() const = 0;
    virtual void showExtras() {}
    virtual void hideExtras() {}
    // Where the child goes.
    virtual void extrasPosition(int32_t& x, int32_t& y) const { x = m_centre[0], y = m_centre[1]; }
    virtual const char16_t* normalImageName() const = 0;
    virtual const char16_t* hoverImageName() const = 0;
    virtual const char16_t* selectedImageName() const = 0;
    void topLeft(int32_t& x, int32_t& y) const;

    int32_t hitPart() const { return m_hitPart; }
    int32_t width() const { return m_size[0]; }
    int32_t height() const { return m_size[1]; }
    TpFillManipulator* child() const { return m_child.get(); }
    TpOverlayItem* overlayItem() const { return m_item; }
    bool isShown() const { return m_shown; }

protected:
    // The state images: the named resources, loaded at the interface scale; colour handles draw their own.
    virtual void loadStateImages();
    void showStateImage();

    int32_t m_size[2] = {0, 0};
    int32_t m_centre[2] = {0, 0};
    TpFillManipulator* m_owner = nullptr;
    om::RefPtr<TpFillManipulator> m_child;
    int32_t m_hitPart = 0;
    om::RefPtr<ilImage> m_images[4];
    TpOverlayItem* m_item = nullptr;
    int32_t m_state = 0;
    bool m_shown = true;
};

class TpDeleteColorManipulator : public TpFillManipulator {
public:
    explicit TpDeleteColorManipulator(TpFillManipulator* owner) { m_owner = owner; }
    void updateSize() override;
    int32_t kind() const override { return 4; }
    const char16_t* normalImageName() const override { return u"fill_remove_point.png"; }
    const char16_t* hoverImageName() const override { return u"fill_remove_point_over.png"; }
    const char16_t* selectedImageName() const override { return u"fill_remove_point_over.png"; }
};

// The swatch of a colour handle: the colour inside the mask, with the state's frame over it.
class TpColorManipulatorOverlay {
public:
    TpColorManipulatorOverlay();
    void setColor(const PaintColor& color);
    // The colour packed as 8-bit R, G, B, A, red in the low byte.
    uint32_t packedColor() const { return m_packed; }
    // A new image of the swatch in the state (2 and 3 use the selected frame).
    om::RefPtr<ilImage> draw(int32_t state) const;

private:
    uint32_t m_packed = 0;
    om::RefPtr<ilImage> m_frames[3];
    om::RefPtr<ilImage> m_mask;
};

class TpColorManipulator : public TpFillManipulator {
public:
    TpColorManipulator(const PaintColor& color, float position);
    ~TpColorManipulator() override;

    void createExtras() override;
    void removeFromView() override;
    void show() override;
    void hide() override;
    void setPosition(int32_t x, int32_t y) override;
    int32_t kind() const override { return m_kind; }
    // Pinned handles show neither delete button nor stem.
    void showExtras() override;
    void hideExtras() override;
    void extrasPosition(int32_t& x, int32_t& y) const override;
    const char16_t* normalImageName() const override { return u"fill_color_point.png"; }
    const char16_t* hoverImageName() const override { return u"fill_color_point_over.png"; }
    const char16_t* selectedImageName() const override { return u"fill_color_point_over.png"; }

    void setKind(int32_t kind) { m_kind = kind; }
    void setStemImage(ilImage* stem);
    const char16_t* maskImageName() const { return u"fill_color_point_mask.png"; }
    void setColor(const PaintColor& color);
    const PaintColor& color() const { return m_color; }
    // The stem turned to the gradient line's slope.
    void rotateStem(float slope);
    // Hover highlight of the handle and its delete button.
    void hoverAt(int32_t x, int32_t y);

    float slope() const { return m_slope; }
    float stopPosition() const { return m_position; }
    void setStopPosition(float position) { m_position = position; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    bool isPinned() const { return m_pinned; }
    void setPinned(bool pinned);
    bool extrasShown() const { return m_extrasShown; }
    TpOverlayItem* stemItem() const { return m_stemItem; }
    TpColorManipulatorOverlay& swatch() { return m_swatch; }

protected:
    void loadStateImages() override;

private:
    void addStemItem();
    void stemPosition(int32_t& x, int32_t& y) const;

    float m_slope = 0.0f;
    PaintColor m_color;
    float m_position = 0.0f;
    bool m_selected = false;
    TpColorManipulatorOverlay m_swatch;
    om::RefPtr<ilImage> m_stem;
    om::RefPtr<ilImage> m_rotatedStem;
    TpOverlayItem* m_stemItem = nullptr;
    int32_t m_kind = 2;
    bool m_pinned = false;
    bool m_extrasShown = false;
};

// The ghost handle on the guide line.
class TpStartColorManipulator : public TpColorManipulator {
public:
    TpStartColorManipulator(const PaintColor& color, float position) : TpColorManipulator(color, position) {
        setKind(1);
    }
    void createExtras() override {}
};

class TpEndColorManipulator : public TpColorManipulator {
public:
    TpEndColorManipulator(const PaintColor& color, float position) : TpColorManipulator(color, position) {
        setKind(3);
    }
    void createExtras() override {}
};
