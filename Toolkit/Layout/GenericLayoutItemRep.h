#pragma once
// omUI::GenericLayoutItemRep: a rep with one image and one colour per visual state. At each update
// it picks the entries of its current state, falling back to the normal (state 0) entry where the
// state has none. The image is drawn once at the item's bottom-left corner (image mode 0) or tiled
// over the item's frame (image mode 1).

#include <cstdint>

#include "Toolkit/Layout/WindowLayoutItemRep.h"

class ilImage;

namespace omUI {

class GenericLayoutItemRep : public WindowLayoutItemRep {
public:
    enum ImageMode : std::int32_t { kImageOnce = 0, kImageTiled = 1 };

    explicit GenericLayoutItemRep(const omString::CString& name);
    ~GenericLayoutItemRep() override;

    bool isGeneric() const override { return true; }
    // The base's reset, then the four state images go too (the colours stay).
    void resetImages() override;
    // Only while dirty: the current colour and image become those of the current state.
    void update(WindowLayoutItem* item) override;

    virtual void setImageMode(std::int32_t mode) { m_imageMode = mode; }
    // Wraps each non-null il image in a new toolkit image of scale 1.0.
    virtual void setStateImages(ilImage* normal, ilImage* over, ilImage* pressed, ilImage* disabled);
    virtual void setStateImages(Image* normal, Image* over, Image* pressed, Image* disabled);
    virtual void setStateColors(Color* normal, Color* over, Color* pressed, Color* disabled);
    // The entry of the current state, else the normal one, else null.
    virtual Image* currentStateImage();
    virtual Color* currentStateColor();

    // Holds a reference to the image as the current one and applies the rep's red/blue swap to it.
    void setImage(Image* image);

    std::int32_t imageMode() const { return m_imageMode; }
    Image* stateImage(std::int32_t state) const;
    Color* stateColor(std::int32_t state) const;
    // A value the toolkit core leaves to subclasses (the pane reps keep their notice flag in it).
    std::int32_t auxValue() const { return m_auxValue; }
    void setAuxValue(std::int32_t value) { m_auxValue = value; }

private:
    om::RefPtr<Image> m_stateImages[4];
    om::RefPtr<Color> m_stateColors[4];
    std::int32_t m_imageMode = kImageOnce;
    std::int32_t m_auxValue = 0;
};

}  // namespace omUI
