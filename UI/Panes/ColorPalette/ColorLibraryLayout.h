#pragma once
// A colour library of the colour palette pane: a wide current chip (index 0) above nine library chips
// (1 to 9, three rows of three, 1 to 3 at the top). The library only shows the images its controller
// gives it; it turns pointer gestures into three events: a library chip clicked (press and release on
// it), the current chip dropped on a library chip, and a drag of the current chip started.
//
// A chip's look is composed from a base picture, the content image, an overlay (a highlight when
// selected) and a mask.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <map>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Image/Base/Image.h"
#include "Toolkit/Layout/GenericLayoutItemRep.h"
#include "Toolkit/Layout/WindowLayout.h"

class TpPane;
namespace omUI {
class Cursor;
class Image;
}  // namespace omUI

class TpColorChipItemRep : public omUI::GenericLayoutItemRep {
public:
    explicit TpColorChipItemRep(const omString::CString& name);
    ~TpColorChipItemRep() override;

    bool isNative() const override { return false; }
    bool hasHitShape(const omLinear::Point2d&) const override { return false; }
    // The images are loaded again from their names; the composites go.
    void resetImages() override;
    // The composite of the current state, made once until an input changes.
    omUI::Image* currentStateImage() override;

    // Base, highlight, mask and overlay names; an empty name gives no image.
    void setImageNames(const omString::IString& base, const omString::IString& highlight, const omString::IString& mask,
                       const omString::IString& overlay);
    void setColorImage(ilImage* image);
    ilImage* colorImage() const { return m_colorImage.get(); }
    // The composite of a state (0 to 3), null without a colour image.
    omUI::Image* imageForState(int32_t state);

private:
    void loadImages();
    void dropComposites();

    std::array<omString::IString, 4> m_names;
    om::RefPtr<ilImage> m_base, m_highlight, m_overlay, m_mask;
    om::RefPtr<ilImage> m_colorImage;
    std::array<om::RefPtr<omUI::Image>, 4> m_stateImages;
};

class TpColorChipItem : public omUI::WindowLayoutItem {
public:
    TpColorChipItem(const omString::CString& name, int32_t index);
    ~TpColorChipItem() override;

    int32_t index() const { return m_index; }
    TpColorChipItemRep* chipRep() const { return m_rep.get(); }
    void setImageNames(const omString::IString& base, const omString::IString& highlight, const omString::IString& mask,
                       const omString::IString& overlay);
    void setColorImage(ilImage* image);
    // The rep's state 2 when on, 0 when off.
    void setSelected(bool on);
    bool isSelected() const;

private:
    int32_t m_index;
    om::RefPtr<TpColorChipItemRep> m_rep;
};

class TpColorLibraryLayout : public omUI::WindowLayout {
public:
    static constexpr int32_t kChipCount = 10;

    // shadows: the library chips get the shadow overlay.
    TpColorLibraryLayout(const omString::CString& name, TpPane* pane, bool shadows);
    ~TpColorLibraryLayout() override;

    // Chip i shows images[i], for every given image.
    void setChipImages(const std::array<om::RefPtr<ilImage>, kChipCount>& images);
    // Chip n shows the image and is redrawn.
    void setChipImage(int32_t n, ilImage* image);
    void setDragImage(ilImage* image) { m_dragImage = image; }
    ilImage* dragImage() const { return m_dragImage.get(); }
    // The library's and every chip's pictures are loaded again (after a scale change).
    void resetImages();

    TpColorChipItem* chip(int32_t index) const;
    int32_t pressedIndex() const { return m_pressedIndex; }
    int32_t hoverIndex() const { return m_hoverIndex; }
    TpColorChipItem* highlightedChip() const { return m_highlighted; }
    omUI::Cursor* dragCursor() const { return m_dragCursor.get(); }

    bool handleMouse(omUI::MouseEvent& event) override;

    // int32_t n: the current chip was dropped on library chip n.
    CallbackList colorDropped;
    // int32_t n: press and release on library chip n.
    CallbackList chipClicked;
    // int32_t 0: a press on the current chip.
    CallbackList dragStarted;

private:
    void pressAt(int32_t index);
    bool releaseAt(int32_t index);
    void updateHighlight();
    void clearHighlight();
    void redrawChip(TpColorChipItem* chip);

    TpPane* m_pane;
    bool m_shadows;
    om::RefPtr<omUI::GenericLayoutItemRep> m_rep;
    std::map<int32_t, TpColorChipItem*> m_chips;
    int32_t m_pressedIndex = -1;
    int32_t m_hoverIndex = -1;
    TpColorChipItem* m_highlighted = nullptr;
    om::RefPtr<ilImage> m_dragImage;
    om::RefPtr<omUI::Cursor> m_dragCursor;
};
