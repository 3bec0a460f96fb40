/*
 * Lays out the chips, builds their pictures on demand and turns mouse events into callbacks.
 * Images pass from the layout through a chip to its rep, which drops its cached composites and
 * builds the one for its state when next asked. handleMouse finds the chip under the pointer and
 * leads to pressAt, updateHighlight or releaseAt. These share the pressed and hover indices, where
 * -1 means none and 0 the current chip, so a release counts only after a recorded press.
 */
#include "UI/Panes/ColorPalette/ColorLibraryLayout.h"

#include <string>

#include "Image/Memory/KVMemoryImg.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/Pane.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Platform/Cursor.h"

using omString::CString;
using omString::IString;

namespace {

// The chips' pictures in the order base, highlight, mask, overlay.
constexpr const char16_t* kCurrentChipImages[4] = {u"colorChip_active_bkg_transparent.png",
                                                   u"colorChip_active_highlight.png", u"colorChip_active_mask.png",
                                                   u"colorChip_active_shadow.png"};
constexpr const char16_t* kLibraryChipImages[4] = {u"colorChip_bkg_transparent.png", u"colorChip_normal_highlight.png",
                                                   u"colorChip_normal_mask.png", u"colorChip_normal_shadow.png"};
constexpr double kCursorHotspot = 18;

// The pattern must hold exactly one %d. "ColorLib.ColorChip%d.Layout" with 5 gives
// "ColorLib.ColorChip5.Layout"; text beyond 63 characters would be cut.
CString numbered(const char* pattern, int32_t n) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, int(n));
    return CString(text);
}

om::RefPtr<ilImage> loadNamed(const IString& name) {
    return name.isEmpty() ? nullptr : om::RefPtr<ilImage>(loadUIImage(name).get());
}

}  // namespace

// ---- TpColorChipItemRep -----------------------------------------------------------------------------------

TpColorChipItemRep::TpColorChipItemRep(const CString& name) : omUI::GenericLayoutItemRep(name) {}

TpColorChipItemRep::~TpColorChipItemRep() = default;

void TpColorChipItemRep::setImageNames(const IString& base, const IString& highlight, const IString& mask,
                                       const IString& overlay) {
    // The names are kept because resetImages has to load the pictures again later.
    m_names = {base, highlight, mask, overlay};
    loadImages();
}

void TpColorChipItemRep::loadImages() {
    // An empty mask name leaves the mask null, and createAlphaMask is then not called;
    // imageForState skips the masking step.
    m_mask = m_names[2].isEmpty() ? nullptr : om::RefPtr<ilImage>(createAlphaMask(loadNamed(m_names[2]).get()).get());
    m_base = loadNamed(m_names[0]);
    m_overlay = loadNamed(m_names[3]);
    m_highlight = loadNamed(m_names[1]);
    dropComposites();
}

// Any change of an input picture has to end here, or imageForState would go on returning the old
// composite.
void TpColorChipItemRep::dropComposites() {
    for (auto& image : m_stateImages) {
        image = nullptr;
    }
    markDirty();
}

void TpColorChipItemRep::resetImages() {
    omUI::GenericLayoutItemRep::resetImages();
    loadImages();
}

void TpColorChipItemRep::setColorImage(ilImage* image) {
    // Null is allowed: imageForState then gives null for every state.
    m_colorImage = image;
    dropComposites();
}

omUI::Image* TpColorChipItemRep::imageForState(int32_t state) {
    // The range check also guards the index into the four cached images.
    if (state < 0 || state > 3 || !m_colorImage) {
        return nullptr;
    }
    // A reference into the cache, so the assignment at the end fills the slot itself.
    om::RefPtr<omUI::Image>& cached = m_stateImages[size_t(state)];
    if (!cached) {
        ilImage* colour = m_colorImage.get();
        // The first argument lies on top: the colour goes over the base, or over a blank picture
        // made to match the colour when there is no base.
        om::RefPtr<ilImage> image(
            composeImageOver(colour, m_base ? m_base.get() : blankImageLike(colour).get()).get());
        // The selected state takes the highlight in place of the overlay, even when there is none.
        ilImage* top = state == 2 ? m_highlight.get() : m_overlay.get();
        if (top != nullptr) {
            image = om::RefPtr<ilImage>(composeImageOver(top, image.get()).get());
        } else if (state == 2) {
            // Without a highlight the selected state has no picture at all, while the other states
            // simply do without an overlay.
            image = nullptr;
        }
        if (image && m_mask) {
            // The mask comes last, so it shapes the whole stack, highlight or overlay included.
            blendImageInto(m_mask.get(), image.get());
        }
        // A missing result is not cached, so the next call tries again.
        if (!image) {
            return nullptr;
        }
        cached = om::RefPtr<omUI::Image>(new omUI::Image(image.get(), 1.0f));
    }
    return cached.get();
}

omUI::Image* TpColorChipItemRep::currentStateImage() { return imageForState(state()); }

// ---- TpColorChipItem --------------------------------------------------------------------------------------

TpColorChipItem::TpColorChipItem(const CString& name, int32_t index)
    : omUI::WindowLayoutItem(name),
      m_index(index),
      m_rep(new TpColorChipItemRep(numbered("ColorChip.Item%d.Rep", index))) {
    setRep(m_rep.get());
    setInteractive(true);
}

TpColorChipItem::~TpColorChipItem() = default;

void TpColorChipItem::setImageNames(const IString& base, const IString& highlight, const IString& mask,
                                    const IString& overlay) {
    m_rep->setImageNames(base, highlight, mask, overlay);
}

void TpColorChipItem::setColorImage(ilImage* image) { m_rep->setColorImage(image); }

void TpColorChipItem::setSelected(bool on) {
    // State 2 makes imageForState use the highlight, state 0 the overlay. An unchanged state is
    // not set again.
    const int32_t state = on ? 2 : 0;
    if (m_rep->state() != state) {
        m_rep->setState(state);
    }
}

bool TpColorChipItem::isSelected() const { return m_rep->state() == 2; }

// ---- TpColorLibraryLayout ---------------------------------------------------------------------------------

TpColorLibraryLayout::TpColorLibraryLayout(const CString& name, TpPane* pane, bool shadows)
    : omUI::WindowLayout(name, kVertical), m_pane(pane), m_shadows(shadows) {
    const IString ground(u"color_palette_colors_bkg.png");
    m_rep = om::RefPtr<omUI::GenericLayoutItemRep>(new TpPaneGenericItemRep("ColorLib.Layout.Rep", ground, ground,
                                                                            ground, ground));
    setRep(m_rep.get());
    setInteractive(true);

    auto* grid = new omUI::WindowLayout("ColorLib.ColorSetChips.Layout", kVertical);
    grid->setPosition(7, 8);
    grid->setSize(105, 105);
    grid->setFixedSize(105, 105);
    addItem(grid);
    // Row 2 goes in first, at y 0 with chips 7 to 9, and row 0 last, at y 70 with chips 1 to 3.
    // Since chips 1 to 3 are the top row, y grows upwards here.
    for (int32_t row = 2; row >= 0; --row) {
        auto* line = new omUI::WindowLayout(numbered("ColorLib.ColorRow%d.Layout", row), kHorizontal);
        line->setPosition(0, (2 - row) * 35);
        line->setSize(105, 35);
        line->setFixedSize(105, 35);
        grid->addItem(line);
        for (int32_t column = 0; column < 3; ++column) {
            // Row 1, column 2 gives 3 * 1 + 2 + 1 = 6. Index 0 stays free for the current chip.
            const int32_t index = 3 * row + column + 1;
            auto* chip = new TpColorChipItem(numbered("ColorLib.ColorChip%d.Layout", index), index);
            chip->setPosition(column * 35, 0);
            chip->setSize(35, 35);
            // Without shadows the overlay name is empty, which the rep takes as no overlay.
            chip->setImageNames(kLibraryChipImages[0], kLibraryChipImages[1], kLibraryChipImages[2],
                                shadows ? IString(kLibraryChipImages[3]) : IString());
            line->addItem(chip);
            // The map holds plain pointers beside the layout tree, so a chip must stay in the
            // layout as long as it is listed here.
            m_chips[index] = chip;
        }
    }
    auto* current = new TpColorChipItem("ColorLib.CurrentColorChip.Layout", 0);
    // The grid ends at 8 + 105 = 113, so the current chip stands 3 units above it. Its shadow
    // picture does not depend on the shadows flag.
    current->setPosition(7, 116);
    current->setSize(105, 28);
    current->setImageNames(kCurrentChipImages[0], kCurrentChipImages[1], kCurrentChipImages[2], kCurrentChipImages[3]);
    addItem(current);
    m_chips[0] = current;
}

TpColorLibraryLayout::~TpColorLibraryLayout() = default;

// Null for an index outside 0 to 9, which callers have to check.
TpColorChipItem* TpColorLibraryLayout::chip(int32_t index) const {
    auto it = m_chips.find(index);
    return it != m_chips.end() ? it->second : nullptr;
}

// A null entry clears its chip. Unlike setChipImage, this asks the pane for no redraw; the chips'
// reps are only marked dirty.
void TpColorLibraryLayout::setChipImages(const std::array<om::RefPtr<ilImage>, kChipCount>& images) {
    for (int32_t i = 0; i < kChipCount; ++i) {
        if (TpColorChipItem* c = chip(i)) {
            c->setColorImage(images[size_t(i)].get());
        }
    }
}

void TpColorLibraryLayout::setChipImage(int32_t n, ilImage* image) {
    if (TpColorChipItem* c = chip(n)) {
        c->setColorImage(image);
        redrawChip(c);
    }
}

void TpColorLibraryLayout::resetImages() {
    m_rep->resetImages();
    for (auto& [index, c] : m_chips) {
        (void)index;
        c->chipRep()->resetImages();
    }
}

void TpColorLibraryLayout::redrawChip(TpColorChipItem* c) {
    if (m_pane != nullptr && c != nullptr) {
        m_pane->redrawItem(c, false, false);
    }
}

bool TpColorLibraryLayout::handleMouse(omUI::MouseEvent& event) {
    if (!isVisible()) {
        return false;
    }
    // Anything that is not a chip, such as a row or the ground, gives null and counts as a miss.
    auto* hit = dynamic_cast<TpColorChipItem*>(findItemAt(event));
    if (hit == nullptr) {
        // A miss removes the highlight but keeps the pressed index, so a drag can cross a gap and
        // still end on a chip.
        clearHighlight();
        return false;
    }
    const int32_t i = hit->index();
    if (event.pressButton() == omUI::kLeftButton && event.isInitialPress()) {
        pressAt(i);
    } else if (!event.isInitialPress() && !event.isFinalRelease() && event.buttons() != 0) {
        m_hoverIndex = i;
        // Only a drag that began on the current chip lights up its targets; one begun on chip 4
        // just updates the hover index.
        if (m_pressedIndex == 0) {
            updateHighlight();
        }
    } else if (event.isButtonRelease()) {
        return releaseAt(i);
    } else if (i == 0 && m_pane != nullptr) {
        m_pane->setCursor(TpPane::factoryCursor(omUI::Cursor::kPointHand));
    }
    return true;
}

void TpColorLibraryLayout::pressAt(int32_t index) {
    m_pressedIndex = index;
    if (index != 0) {
        return;
    }
    // Emitted before the drag image is read, so a listener can still supply it through
    // setDragImage.
    dragStarted.emitInt(0);
    // Without an image the drag goes on with the cursor unchanged, since the press is already
    // recorded.
    if (!m_dragImage) {
        return;
    }
    const float s = m_pane != nullptr ? m_pane->scaleFactor() : 1.0f;
    const float w = m_pane != nullptr ? m_pane->deviceScaleFactor() : 1.0f;
    // The scale is s * s / w: with s 2 and w 2 it is 2. A w of zero or less counts as 1, which
    // avoids a division by zero.
    om::RefPtr<omUI::Image> picture(new omUI::Image(m_dragImage.get(), s * s / (w > 0.0f ? w : 1.0f)));
    m_dragCursor = om::RefPtr<omUI::Cursor>(new omUI::Cursor(IString(u"ColorPalettePane.Preview"), picture.get(),
                                                             omLinear::Point2d(kCursorHotspot, kCursorHotspot)));
    if (m_pane != nullptr) {
        m_pane->setCursor(m_dragCursor.get());
    }
}

// Keeps at most one chip lit: going from chip 3 to 4 clears 3 first. Over the current chip (0) the
// old highlight goes and no new one is set.
void TpColorLibraryLayout::updateHighlight() {
    if (m_highlighted != nullptr && m_highlighted->index() != m_hoverIndex) {
        clearHighlight();
    }
    if (m_hoverIndex != 0) {
        m_highlighted = chip(m_hoverIndex);
        if (m_highlighted != nullptr) {
            m_highlighted->setSelected(true);
            redrawChip(m_highlighted);
        }
    }
}

void TpColorLibraryLayout::clearHighlight() {
    if (m_highlighted != nullptr) {
        // The state changes before the redraw, which would otherwise still show the highlight.
        m_highlighted->setSelected(false);
        redrawChip(m_highlighted);
        m_highlighted = nullptr;
    }
}

bool TpColorLibraryLayout::releaseAt(int32_t index) {
    const int32_t pressed = m_pressedIndex;
    m_hoverIndex = index;
    if (pressed == -1) {
        return false;
    }
    if (pressed == 0) {
        clearHighlight();
        // Dropping the current chip on itself ends the drag without an event.
        if (index != 0) {
            colorDropped.emitInt(index);
        }
    } else if (pressed == index) {
        // Press and release on chip 4 emit 4. A release on chip 5 instead emits nothing, but still
        // ends the gesture and counts as handled.
        chipClicked.emitInt(index);
    }
    // Cleared after the callbacks, so a listener that asks for pressedIndex() still gets the chip
    // where the gesture began.
    m_pressedIndex = m_hoverIndex = -1;
    return true;
}
