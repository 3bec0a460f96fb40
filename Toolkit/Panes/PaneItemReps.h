#pragma once
// The pane reps: reps that name their per-state images (normal, over, pressed, disabled) instead of
// holding them, and load them lazily through the resource manager at its current image scale (the
// pane sets it to the window's scale around drawing), so that a scale change only drops the cached
// images. Variants fade a missing disabled state from the normal image, put a notice background under
// every state, blend state images over a base, fill with colours, stretch nine-slice images to the
// item, or switch between whole sets of state images. A name the resources do not have gives no image
// (the rep's colour alone is drawn).

#include <cstdint>
#include <vector>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Layout/GenericLayoutItemRep.h"

class ilImage;
class ilKVMemoryImg;

namespace omUI {
class Color;
class Image;
class WindowLayoutItem;
}  // namespace omUI

// One of the four visual states (0 normal, 1 over, 2 pressed, 3 disabled).
inline bool isItemState(std::int32_t state) {
    return state >= 0 && state < 4;
}

class TpPaneGenericItemRep : public omUI::GenericLayoutItemRep {
public:
    explicit TpPaneGenericItemRep(const omString::CString& name);
    TpPaneGenericItemRep(const omString::CString& name, const omString::IString& normal, const omString::IString& over,
                         const omString::IString& pressed, const omString::IString& disabled);
    ~TpPaneGenericItemRep() override;

    // The state's image, loaded and cached on first use. A state without a name shows the normal
    // image, the disabled state that image at half opacity (cached); the normal state without a name
    // has none. With the notice flag the loaded images are drawn over the notice background.
    virtual omUI::Image* imageForState(std::int32_t state);
    omUI::Image* currentStateImage() override { return imageForState(state()); }
    // Drops the cached images too.
    void resetImages() override;

    // Drops the cached images, then stores the names.
    void setImages(const omString::IString& normal, const omString::IString& over, const omString::IString& pressed,
                   const omString::IString& disabled);
    const omString::IString* imageNames() const { return m_names; }
    ilImage* ilImageForState(std::int32_t state);
    // The rep's update without an item (Qt widgets refresh their icon so).
    void refresh() { update(nullptr); }
    // Non-zero: the loaded images are drawn over the notice background.
    void setNotice(bool notice) { setAuxValue(notice ? 1 : 0); }
    bool notice() const { return auxValue() != 0; }

protected:
    // The named image as the resources give it at their current scale, over the notice background
    // when the flag is set; null when it cannot be loaded.
    om::RefPtr<ilKVMemoryImg> loadNamed(const omString::IString& name);
    // The four names, without touching the cache.
    void storeNames(const omString::IString& normal, const omString::IString& over, const omString::IString& pressed,
                    const omString::IString& disabled);
    omUI::Image* cached(std::int32_t state) const;
    void cache(std::int32_t state, omUI::Image* image);
    void dropCache();

private:
    omString::IString m_names[4];
    om::RefPtr<omUI::Image> m_cache[4];
};

class TpMultiStateGenericItemRep : public TpPaneGenericItemRep {
public:
    explicit TpMultiStateGenericItemRep(const omString::CString& name);
    ~TpMultiStateGenericItemRep() override;

    void addStateRep(TpPaneGenericItemRep* rep);
    // Takes the state rep's names and its normal colour for all four states; an index without a state
    // rep changes nothing.
    void selectState(std::int32_t index);
    std::int32_t selectedState() const { return m_selected; }
    // The selected state rep's image for the state, cached; the rep's own names while none is selected.
    omUI::Image* imageForState(std::int32_t state) override;
    // Passed on to every state rep first.
    void setState(std::int32_t state) override;
    void resetImages() override;

private:
    std::vector<om::RefPtr<TpPaneGenericItemRep>> m_stateReps;
    std::int32_t m_selected = -1;
};

class TpPaneItemBlendingRep : public omUI::GenericLayoutItemRep {
public:
    explicit TpPaneItemBlendingRep(const omString::CString& name);
    TpPaneItemBlendingRep(const omString::CString& name, const omString::IString& normal, const omString::IString& over,
                          const omString::IString& pressed);
    ~TpPaneItemBlendingRep() override;

    // The base (the normal image) alone in state 0, over the over or pressed image in states 1 and 2,
    // at 0.3 opacity when disabled; with the notice flag over "bk_noticed_normal.png".
    virtual omUI::Image* imageForState(std::int32_t state);
    omUI::Image* currentStateImage() override { return imageForState(state()); }
    // Drops the base too.
    void resetImages() override;

    void setImageNames(const omString::IString& normal, const omString::IString& over, const omString::IString& pressed);
    // Index 0 normal, 1 over, 2 pressed, 3 disabled (unused).
    void setImageName(std::int32_t index, const omString::IString& name);
    void setNotice(bool notice) { setAuxValue(notice ? 1 : 0); }
    bool notice() const { return auxValue() != 0; }

private:
    om::RefPtr<ilKVMemoryImg> base();

    omString::IString m_names[4];
    om::RefPtr<ilKVMemoryImg> m_base;
    bool m_baseLoaded = false;
    om::RefPtr<omUI::Image> m_cache[4];
};

class TpPaneItemColorRep : public omUI::GenericLayoutItemRep {
public:
    explicit TpPaneItemColorRep(const omString::CString& name);
    TpPaneItemColorRep(const omString::CString& name, const PaintColor& normal, const PaintColor& over,
                       const PaintColor& pressed, const PaintColor& disabled);
    TpPaneItemColorRep(const omString::CString& name, const PaintColor& colour);

    void setColors(const PaintColor& normal, const PaintColor& over, const PaintColor& pressed,
                   const PaintColor& disabled);
};

class TpPaneNineSliceRep : public TpPaneGenericItemRep {
public:
    explicit TpPaneNineSliceRep(const omString::CString& name);
    TpPaneNineSliceRep(const omString::CString& name, const omString::IString& normal, const omString::IString& over,
                       const omString::IString& pressed, const omString::IString& disabled);

    // The insets of the first corner (left, near) and of the second (right, far), in the images' 1x
    // pixels; the next request rebuilds the images.
    void setBorders(std::int32_t firstX, std::int32_t firstY, std::int32_t secondX, std::int32_t secondY);
    // The item's pixel size becomes the target; a new one marks the rep dirty.
    void update(omUI::WindowLayoutItem* item) override;
    // The state's image stretched to the target size (as loaded while the target has no size).
    omUI::Image* imageForState(std::int32_t state) override;

private:
    std::int32_t m_borders[4] = {0, 0, 0, 0};
    std::int32_t m_targetWidth = 0;
    std::int32_t m_targetHeight = 0;
};

// ---- helpers --------------------------------------------------------------------------------------------
// The item's name with "Rep" appended.
omString::CString paneRepName(const omString::CString& itemName);
// Gives the item a TpPaneGenericItemRep (named by paneRepName, tiled when asked) unless its rep is one,
// then sets the four names.
void setItemImages(omUI::WindowLayoutItem* item, const omString::IString& normal, const omString::IString& over,
                   const omString::IString& pressed, const omString::IString& disabled, bool tiled);
// Each channel (int)(c x 255 + 0.5) & 0xff.
om::RefPtr<omUI::Color> toToolkitColor(const PaintColor& colour);
// The named image with its red and blue bytes exchanged; plainNameOnly skips the "-2x" variant.
om::RefPtr<ilKVMemoryImg> loadPaneImage(const omString::IString& name, bool plainNameOnly);
// The same with the resource manager's scale set to the scale for the load (restored afterwards).
om::RefPtr<ilKVMemoryImg> loadPaneImageAtScale(const omString::IString& name, float scale);
// Four named images by loadPaneImage, wrapped at scale 1 (null where a name gives none).
void loadFourImages(const omString::IString names[4], om::RefPtr<omUI::Image> images[4]);
