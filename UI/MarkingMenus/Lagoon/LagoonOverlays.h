#pragma once
// The lagoon's picture: a background (the lagoon ring or, collapsed, the nub, each in a right- and a
// left-handed version) with small state images, the overlays, blended onto it at their centres. The
// composite re-renders only after something changed (an overlay's state, position, value or images,
// the mode or the handedness); overlays tell their owner composite that it is dirty.
//
// Overlay states: 0 normal, 1 disabled, 2 rolled over, 3 pressed, 4 hidden. Positions and pixels count
// y from the bottom row, as the images store them.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Base/ReferenceCount.h"

class ilImage;
class ilKVMemoryImg;
class TpLagoonComposite;

enum TpLagoonOverlayState : int32_t {
    kLagoonOverlayNormal = 0,
    kLagoonOverlayDisabled = 1,
    kLagoonOverlayRolledOver = 2,
    kLagoonOverlayPressed = 3,
    kLagoonOverlayHidden = 4,
};

class TpLagoonOverlay {
public:
    TpLagoonOverlay() = default;
    virtual ~TpLagoonOverlay();
    TpLagoonOverlay(const TpLagoonOverlay&) = delete;
    TpLagoonOverlay& operator=(const TpLagoonOverlay&) = delete;

    // The image to blend at the overlay's centre, or null.
    virtual om::RefPtr<ilImage> render() = 0;
    // Each marks the owner dirty, also when the value is unchanged.
    virtual void setState(int32_t state);
    virtual int32_t getState() const { return m_state; }
    virtual void setPosition(int32_t x, int32_t y);
    virtual void setValue(int32_t value);

    int32_t getValue() const { return m_value; }
    int32_t x() const { return m_x; }
    int32_t y() const { return m_y; }
    void setOwner(TpLagoonComposite* owner) { m_owner = owner; }
    TpLagoonComposite* owner() const { return m_owner; }
    void markOwnerDirty();

    // Private 8-bit copies of the images; a null image changes nothing.
    void setNormalImage(ilImage* image);
    void setRolledOverImage(ilImage* image);
    // A one-channel copy: a one-channel image as it is, the alpha of a four-channel one.
    void setMaskImage(ilImage* image);
    // Keeps the image itself (no copy) as the normal image.
    void setIconImage(ilImage* image);
    // Cuts the output image to the mask over the area both cover.
    void applyMask();

    ilImage* outputImage() const { return m_output.get(); }
    ilImage* maskImage() const { return m_mask.get(); }
    ilImage* normalImage() const { return m_normal.get(); }
    ilImage* rolledOverImage() const { return m_rolledOver.get(); }

protected:
    // A private 8-bit copy of the image, or null.
    static om::RefPtr<ilImage> copyImage(ilImage* image);

    om::RefPtr<ilImage> m_output;
    om::RefPtr<ilImage> m_mask;
    om::RefPtr<ilImage> m_normal;
    om::RefPtr<ilImage> m_rolledOver;

private:
    TpLagoonComposite* m_owner = nullptr;
    int32_t m_state = kLagoonOverlayNormal;
    int32_t m_value = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
};

// Four state images: normal, disabled, rolled over, pressed; nothing when hidden.
class TpMMLagoonOverlay : public TpLagoonOverlay {
public:
    TpMMLagoonOverlay(ilImage* normal, ilImage* disabled, ilImage* rolledOver, ilImage* pressed);
    // Each non-empty name loaded through the resource manager at its current scale.
    explicit TpMMLagoonOverlay(const std::vector<std::string>& names);
    om::RefPtr<ilImage> render() override;
    // The name at the index; empty past the names.
    virtual std::string imageName(size_t index) const;

    ilImage* stateImage(int32_t state) const;

private:
    om::RefPtr<ilImage> m_images[4];
    std::vector<std::string> m_names;
};

// The current colour cut to the mask under its frame; value 0 (the transparent colour) shows the
// transparent-colour frame instead.
class TpColorIndicatorLagoonOverlay : public TpLagoonOverlay {
public:
    // The five images loaded with the resource manager's scale set to imageScale (restored after).
    TpColorIndicatorLagoonOverlay(int32_t x, int32_t y, float imageScale, const std::string& frame,
                                  const std::string& rolledOverFrame, const std::string& mask,
                                  const std::string& transparentFrame, const std::string& transparentRolledOverFrame);
    om::RefPtr<ilImage> render() override;

private:
    om::RefPtr<ilImage> m_transparentFrame;
    om::RefPtr<ilImage> m_transparentRolledOverFrame;
};

// An icon (the normal image, set with setIconImage) over a transparent ground, or over the rolled-over
// image while rolled over or pressed.
class TpToolIndicatorLagoonOverlay : public TpLagoonOverlay {
public:
    om::RefPtr<ilImage> render() override;
};

// The outline circle of a hot spot, drawn by the platform's subclass.
class omHotSpotOverlay : public TpLagoonOverlay {
public:
    explicit omHotSpotOverlay(int32_t radius) : m_radius(radius) {}
    int32_t radius() const { return m_radius; }

private:
    int32_t m_radius;
};

// A one-pixel opaque red circle outline in a (2r + 2)-pixel square, drawn with QPainter.
class omWinHotSpotOverlay : public omHotSpotOverlay {
public:
    using omHotSpotOverlay::omHotSpotOverlay;
    om::RefPtr<ilImage> render() override;
};

omHotSpotOverlay* createHotSpotOverlay(int32_t x, int32_t y, int32_t radius);

class TpLagoonComposite {
public:
    // References taken; the composed image takes the size of the left-handed lagoon image.
    TpLagoonComposite(ilImage* rightLagoon, ilImage* leftLagoon, ilImage* rightNub, ilImage* leftNub,
                      uint32_t background);
    ~TpLagoonComposite();
    TpLagoonComposite(const TpLagoonComposite&) = delete;
    TpLagoonComposite& operator=(const TpLagoonComposite&) = delete;

    // Not owned; the composite becomes the overlay's owner. Answers the new count.
    int32_t addOverlay(TpLagoonOverlay* overlay);
    // The first occurrence; marks dirty only when it was there.
    bool removeOverlay(TpLagoonOverlay* overlay);
    bool replaceOverlay(TpLagoonOverlay* oldOverlay, TpLagoonOverlay* newOverlay);
    TpLagoonOverlay* overlayAt(size_t index) const;
    size_t overlayCount() const { return m_overlays.size(); }

    void showLagoon();
    void showNub();
    void setLeftHanded(bool leftHanded);
    bool isLeftHanded() const { return m_leftHanded; }
    bool isNubMode() const { return m_nubMode; }

    // Renders first when dirty.
    ilImage* image();
    void markDirty() { m_dirty = true; }
    bool isDirty() const { return m_dirty; }
    // How often the composite rendered (for the tests of re-rendering).
    int32_t renderCount() const { return m_renders; }

private:
    void rebuildComposedImage();
    void render();

    om::RefPtr<ilImage> m_leftLagoon;
    om::RefPtr<ilImage> m_rightLagoon;
    om::RefPtr<ilImage> m_leftNub;
    om::RefPtr<ilImage> m_rightNub;
    om::RefPtr<ilKVMemoryImg> m_composed;
    std::vector<TpLagoonOverlay*> m_overlays;
    bool m_dirty = true;
    bool m_leftHanded = false;
    bool m_nubMode = false;
    uint32_t m_background;
    int32_t m_renders = 0;
};
