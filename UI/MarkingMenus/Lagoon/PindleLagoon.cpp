/*
 * Draws the lagoon palette of menu spots, undo and redo buttons and small indicators, and turns
 * pen input on it into commands. Composites, overlays and hot regions exist twice, set 0 at scale
 * 1 and set 1 at the controller's UI scale; state changes go to both, while drawing and hit
 * testing use the set picked by setInUse. Layout strings give centres and radii, placeSpot turns
 * them into overlay positions and hot circles, and redraw hands the composed image to the layer
 * stack view. The composites hold plain pointers to overlays owned here, so an overlay must leave
 * its composite before it is destroyed.
 */
#include "UI/MarkingMenus/Lagoon/PindleLagoon.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/Input/Touch/GestureRecognizer.h"
#include "Canvas/MarkingMenus/CommandItems.h"
#include "Canvas/MarkingMenus/MMDefinitions.h"
#include "Canvas/MarkingMenus/MarkingMenu.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/View/PindleViewController.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/Undo/Undo.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintOps/ImageBlender.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Graphics/UIImages.h"
#include "UI/MarkingMenus/Lagoon/LagoonOverlays.h"
#include "XML/UserPreferences.h"

namespace {

// The table is a function-local static, so it is built on first use and does not depend on the
// initialisation order of other globals.
TpPindleLagoonHooks& hooksStore() {
    static TpPindleLagoonHooks hooks;
    return hooks;
}

// The built-in layouts: x, y and radius of each spot in lagoon pixels at scale 1.
constexpr const char* kFullRight =
    "Hotspot[MM0]=(55,  135, 22);Hotspot[MM1]=(96,  118, 22);Hotspot[MM2]=(133, 90, 22);Hotspot[MM3]=(162, 58, "
    "22);Hotspot[MM4]=(178, 24, 22);Hotspot[MM5]=(15, 142, 22);Hotspot[CurColor]=(15, 60,15);Hotspot[CurTool]=(15, "
    "87,15);Hotspot[SaveIndicator]=(16, 16,15);Hotspot[UndoButton]=(94, 16, 15);Hotspot[RedoButton]=(128, 16, 15)";
// Lists MM6 where the right-handed layout lists MM5. placeSpot skips a name it cannot find, so the
// spot of the other hand gets no position and no hot circle.
constexpr const char* kFullLeft =
    "Hotspot[MM0]=(196, 134, 22);Hotspot[MM1]=(157, 120, 22);Hotspot[MM2]=(120, 91, 22);Hotspot[MM3]=(92, 60, "
    "22);Hotspot[MM4]=(71, 24, 22);Hotspot[MM6]=(233, 142, 22);Hotspot[CurColor]=(234, 60, 15);Hotspot[CurTool]=("
    "234, 87, 15);Hotspot[SaveIndicator]=(234, 16, 15);Hotspot[UndoButton]=(120, 16, 15);Hotspot[RedoButton]=(154,"
    "16, 15)";
constexpr const char* kNubRight =
    "Offset[MM5]=(0, 0);Hotspot[MM5]=(15,  143, 22);Hotspot[UndoButton]=(94,  16, 15);Hotspot[RedoButton]=(128, "
    "16, 15)";
constexpr const char* kNubLeft =
    "Offset[MM6]=(0, 0);Hotspot[MM6]=(236, 143, 22);Hotspot[UndoButton]=(120, 16, 15);Hotspot[RedoButton]=(154, "
    "16, 15)";

// The place in this table is the spot index used throughout: 0 to 6 are the menus, the rest the
// indicators and buttons. layoutNub picks 5, 6, 10 and 11 by number, so reordering the names would
// move its spots.
constexpr const char* kSpotNames[12] = {"MM0", "MM1", "MM2", "MM3", "MM4", "MM5", "MM6",
                                        "SaveIndicator", "CurColor", "CurTool", "UndoButton", "RedoButton"};

// The cast to unsigned char in the lambda matters: toupper is undefined for negative char values
// other than EOF.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// An empty name gives null, which is how a menu definition with missing image names ends up with
// no picture for that state.
om::RefPtr<ilImage> loadNormal(const std::string& name) {
    return name.empty() ? nullptr : uiResourceManager()->loadImage(omString::IString(name.c_str(), omString::kUTF8Encoding), false);
}

om::RefPtr<ilImage> loadScaled(const std::string& name, float scale) {
    if (name.empty()) {
        return nullptr;
    }
    return om::RefPtr<ilImage>(loadUIImageAtScale(omString::IString(name.c_str(), omString::kUTF8Encoding), scale).get());
}

omString::IString localized(const char* key) {
    return uiResourceManager()->localizedString(omString::IString(key, omString::kUTF8Encoding));
}

// Snapped to 0 and 1 near the ends and held to [0, 1] (NaN as 0), so that no component wraps.
uint8_t colourByte(float component) {
    float v = std::isnan(component) ? 0.0f : component;
    if (v < 0.0001f) {
        v = 0.0f;
    } else if (v > 0.9999f) {
        v = 1.0f;
    }
    // Adding 0.5 before the truncating cast rounds to the nearest byte: 0.5 gives 127.5 + 0.5 =
    // 128, and 1.0 gives 255.5, cut to 255.
    return uint8_t(v * 255.0f + 0.5f);
}

// Writes the icon onto a copy of the outline at (0, 0) over the smaller of the two sizes.
om::RefPtr<ilImage> iconOnOutline(ilImage* outline, ilImage* icon) {
    // Without an outline the icon itself comes back, uncopied; without an icon the result is a
    // bare copy of the outline. The outline passed in is never written to.
    if (outline == nullptr) {
        return icon;
    }
    om::RefPtr<ilImage> result(ilKVMemoryImg::createCopy(outline).get());
    if (!result || icon == nullptr) {
        return result;
    }
    om::RefPtr<ImageBlender> blender(new ImageBlender(result.get()));
    blender->set_blend_op(1);
    blender->rect_copy(0, 0, std::min(outline->size.x, icon->size.x), std::min(outline->size.y, icon->size.y), icon, 0,
                       0, nullptr);
    return result;
}

}  // namespace

// Replaces the whole table, so a hook left empty in the new one is empty from then on. Callers of
// current() hold a reference to the same store and see the change at once.
void TpPindleLagoonHooks::install(const TpPindleLagoonHooks& hooks) { hooksStore() = hooks; }

const TpPindleLagoonHooks& TpPindleLagoonHooks::current() { return hooksStore(); }

// ---- construction -----------------------------------------------------------------------------------------

TpPindleLagoon::TpPindleLagoon(TpPindleViewController& controller) : m_controller(controller) {
    // Must be set before build(), which asks the provider for the first tool icon through
    // refreshToolIcon.
    m_toolIconProvider = [this] {
        return ToolIndicatorImages{loadNormal("modeIndicator_pencil.png"), loadScaled("modeIndicator_pencil.png", scale())};
    };
    build();
    // The menu positions adjustMenuItems checks for items with ids above 9999. They include the
    // positions it hides, so such an item is shown even there.
    m_positions = {4, 2, 0, 14, 12, 10, 8, 6};
    updateViewSize();
}

TpPindleLagoon::~TpPindleLagoon() {
    // The undo callback writes to the undo and redo overlays, so its tracking and connection go
    // before the overlays do.
    m_undoTracking.clear();
    m_undoConnection = nullptr;
    deleteOverlays();
}

float TpPindleLagoon::scale() const { return m_controller.uiScaleFactor(); }

// Exactly 1.0 and anything below use the normal set; 1.25, for example, picks the scaled one.
int32_t TpPindleLagoon::setInUse() const { return scale() > 1.0f ? 1 : 0; }

TpMMLagoonOverlay* TpPindleLagoon::menuSpot(int32_t set, int32_t index) const {
    // Null for an index outside the spots, which also covers the time between deleteMenuOverlays
    // and buildMenuOverlays, when the lists are empty.
    return index >= 0 && size_t(index) < m_menuSpots[set].size() ? m_menuSpots[set][size_t(index)].get() : nullptr;
}

// Expects no overlays or composites from an earlier build; rebuild() clears them first. The steps
// depend on each other: the composites and the handedness come before the menu spots, and the undo
// and redo buttons before the colour.
void TpPindleLagoon::build() {
    const float s = scale();
    // In the order the composite's constructor takes them: right lagoon, left lagoon, right nub,
    // left nub.
    const char* backgrounds[4] = {"PindleLagoon.png", "PindleLagoon_L.png", "Nub.png", "Nub_L.png"};
    om::RefPtr<ilImage> normal[4], scaled[4];
    for (int i = 0; i < 4; ++i) {
        normal[i] = loadNormal(backgrounds[i]);
        scaled[i] = loadScaled(backgrounds[i], s);
    }
    m_composites[0] = std::make_unique<TpLagoonComposite>(normal[0].get(), normal[1].get(), normal[2].get(),
                                                          normal[3].get(), 0u);
    m_composites[1] = std::make_unique<TpLagoonComposite>(scaled[0].get(), scaled[1].get(), scaled[2].get(),
                                                          scaled[3].get(), 0u);
    // Read before buildMenuOverlays, which uses it to decide whether MM5 or MM6 starts hidden.
    m_leftHanded = omUserPreference::lookupBool(u"Left Handed");

    buildMenuOverlays();

    const char* undoNames[4] = {"undo_button.png", "undo_button_dim.png", "undo_button_over.png", "undo_button_press.png"};
    const char* redoNames[4] = {"redo_button.png", "redo_button_dim.png", "redo_button_over.png", "redo_button_press.png"};
    m_undo[0] = std::make_unique<TpMMLagoonOverlay>(std::vector<std::string>(undoNames, undoNames + 4));
    m_redo[0] = std::make_unique<TpMMLagoonOverlay>(std::vector<std::string>(redoNames, redoNames + 4));
    m_undo[1] = std::make_unique<TpMMLagoonOverlay>(loadScaled(undoNames[0], s).get(), loadScaled(undoNames[1], s).get(),
                                                    loadScaled(undoNames[2], s).get(), loadScaled(undoNames[3], s).get());
    m_redo[1] = std::make_unique<TpMMLagoonOverlay>(loadScaled(redoNames[0], s).get(), loadScaled(redoNames[1], s).get(),
                                                    loadScaled(redoNames[2], s).get(), loadScaled(redoNames[3], s).get());
    for (int set = 0; set < 2; ++set) {
        m_undo[set]->setState(kLagoonOverlayDisabled);
        m_redo[set]->setState(kLagoonOverlayDisabled);
        m_save[set] = std::make_unique<TpToolIndicatorLagoonOverlay>();
        m_save[set]->setIconImage(set == 0 ? loadNormal("Saving.png").get() : loadScaled("Saving.png", s).get());
        m_save[set]->setRolledOverImage(set == 0 ? loadNormal("Saving_over.png").get()
                                                 : loadScaled("Saving_over.png", s).get());
        // applyVisibility leaves the save indicator alone, so this state survives collapsing and
        // expanding.
        m_save[set]->setState(kLagoonOverlayHidden);
        m_swatch[set] = std::make_unique<TpColorIndicatorLagoonOverlay>(
            0, 0, set == 0 ? 1.0f : s, "CurrentColour.png", "CurrentColour_over.png", "CurrentColourMask.png",
            "CurrentColourTransparency.png", "CurrentColourTransparency_over.png");
    }
    // A colour other than 0 triggers redraw() here, and the first redraw may connect the undo
    // state and write to the undo and redo overlays. Those must therefore exist by now.
    setColor(m_controller.getCurrentColor());
    for (int set = 0; set < 2; ++set) {
        m_tool[set] = std::make_unique<TpToolIndicatorLagoonOverlay>();
        m_tool[set]->setRolledOverImage(set == 0 ? loadNormal("currentTool_over.png").get()
                                                 : loadScaled("currentTool_over.png", s).get());
    }
    refreshToolIcon();
    for (int set = 0; set < 2; ++set) {
        TpLagoonComposite& composite = *m_composites[set];
        composite.setLeftHanded(m_leftHanded);
        composite.addOverlay(m_save[set].get());
        composite.addOverlay(m_swatch[set].get());
        composite.addOverlay(m_tool[set].get());
        composite.addOverlay(m_undo[set].get());
        composite.addOverlay(m_redo[set].get());
    }
    // Overrides the starting states above with those for the current mode and undo flags, which
    // matters when a rebuild happens while collapsed.
    applyVisibility();
    updateViewSize();
}

// Appends seven spots to each set, so the lists must be empty beforehand; otherwise indices 0 to 6
// would still name the old spots.
void TpPindleLagoon::buildMenuOverlays() {
    const float s = scale();
    for (int32_t i = 0; i < 7; ++i) {
        std::vector<std::string> names = definitionFor("MM" + std::to_string(i))->overlayImages;
        // A definition read without its four image names shows no image rather than reading past them.
        names.resize(4);
        auto normal = std::make_unique<TpMMLagoonOverlay>(names);
        auto scaled = std::make_unique<TpMMLagoonOverlay>(loadScaled(names[0], s).get(), loadScaled(names[1], s).get(),
                                                          loadScaled(names[2], s).get(), loadScaled(names[3], s).get());
        // One of the two outer spots is hidden: MM5 for the left hand, MM6 for the right, matching
        // the names the layouts leave out.
        const bool hidden = m_leftHanded ? i == 5 : i == 6;
        if (hidden) {
            normal->setState(kLagoonOverlayHidden);
            scaled->setState(kLagoonOverlayHidden);
        }
        m_menuSpots[0].push_back(std::move(normal));
        m_menuSpots[1].push_back(std::move(scaled));
    }
    // The spots sit under the buttons and indicators, which are added after them.
    for (int set = 0; set < 2; ++set) {
        // On a rebuild of the menus alone the composite already holds the other overlays. They are
        // taken off from the front, which keeps their order, and put back after the new spots.
        // During build() the composite is still empty and nothing is moved.
        std::vector<TpLagoonOverlay*> rest;
        while (m_composites[set]->overlayCount() > 0) {
            TpLagoonOverlay* overlay = m_composites[set]->overlayAt(0);
            m_composites[set]->removeOverlay(overlay);
            rest.push_back(overlay);
        }
        for (auto& spot : m_menuSpots[set]) {
            m_composites[set]->addOverlay(spot.get());
        }
        for (TpLagoonOverlay* overlay : rest) {
            m_composites[set]->addOverlay(overlay);
        }
    }
}

void TpPindleLagoon::deleteMenuOverlays() {
    for (int set = 0; set < 2; ++set) {
        for (auto& spot : m_menuSpots[set]) {
            // The composite does not own the spot, so it has to forget the pointer before clear()
            // destroys the object.
            if (m_composites[set]) {
                m_composites[set]->removeOverlay(spot.get());
            }
        }
        m_menuSpots[set].clear();
    }
}

void TpPindleLagoon::deleteOverlays() {
    // The outlines go first, while the composites they were added to still exist.
    clearHotSpots();
    deleteMenuOverlays();
    for (int set = 0; set < 2; ++set) {
        TpLagoonOverlay* overlays[5] = {m_save[set].get(), m_swatch[set].get(), m_tool[set].get(), m_undo[set].get(),
                                        m_redo[set].get()};
        for (TpLagoonOverlay* overlay : overlays) {
            // Either may be null when the set was never built or has already been torn down, so a
            // second call does nothing.
            if (overlay != nullptr && m_composites[set]) {
                m_composites[set]->removeOverlay(overlay);
            }
        }
        m_save[set].reset();
        m_swatch[set].reset();
        m_tool[set].reset();
        m_undo[set].reset();
        m_redo[set].reset();
        m_composites[set].reset();
    }
}

// Loads every image again at the current scale. The collapsed mode, the undo flags and the tool
// icon provider are members that build() does not reset, so they carry over; the handedness is
// read again from the preference.
void TpPindleLagoon::rebuild() {
    deleteOverlays();
    build();
}

void TpPindleLagoon::rebuildMenuOverlays() {
    deleteMenuOverlays();
    buildMenuOverlays();
    // New spots start without a position from the layout string; the layout run inside this call
    // gives them one before the redraw.
    updateViewSize();
}

// ---- visibility and layout --------------------------------------------------------------------------------

void TpPindleLagoon::applyVisibility() {
    // Writes the resting state of the overlays for the current mode into both sets. It indexes
    // spots 5 and 6 directly, so buildMenuOverlays must have run.
    for (int set = 0; set < 2; ++set) {
        if (m_collapsed) {
            m_undo[set]->setState(kLagoonOverlayHidden);
            m_redo[set]->setState(kLagoonOverlayHidden);
            for (auto& spot : m_menuSpots[set]) {
                spot->setState(kLagoonOverlayHidden);
            }
            m_swatch[set]->setState(kLagoonOverlayHidden);
            m_tool[set]->setState(kLagoonOverlayHidden);
            continue;
        }
        m_undo[set]->setState(m_canUndo ? kLagoonOverlayNormal : kLagoonOverlayDisabled);
        m_redo[set]->setState(m_canRedo ? kLagoonOverlayNormal : kLagoonOverlayDisabled);
        for (auto& spot : m_menuSpots[set]) {
            spot->setState(kLagoonOverlayNormal);
        }
        // Must follow the loop, which has just made all seven spots visible, including the one
        // belonging to the other hand.
        m_menuSpots[set][5]->setState(m_leftHanded ? kLagoonOverlayHidden : kLagoonOverlayNormal);
        m_menuSpots[set][6]->setState(m_leftHanded ? kLagoonOverlayNormal : kLagoonOverlayHidden);
        m_swatch[set]->setState(kLagoonOverlayNormal);
        m_tool[set]->setState(kLagoonOverlayNormal);
    }
}

void TpPindleLagoon::updateViewSize() {
    m_viewWidth = m_controller.windowWidth();
    m_viewHeight = m_controller.windowHeight();
    layout();
    redraw();
}

// Resets the origin to 0 or to the layout's offset. For the left hand only redraw() works out the
// real horizontal origin, so each layout has to be followed by a redraw before pen positions are
// converted.
void TpPindleLagoon::layout() {
    if (m_collapsed) {
        layoutNub();
    } else {
        layoutFull();
    }
}

void TpPindleLagoon::layoutFull() {
    // Both the text and the search keys are put in upper case, so the names match whatever their
    // case.
    const std::string text = upper(m_leftHanded ? kFullLeft : kFullRight);
    m_originX = 0;
    m_originY = 0;
    const std::string offsetKey = upper("OFFSET[lagoon]=");
    const size_t at = text.find(offsetKey);
    if (at != std::string::npos) {
        unsigned x = 0, y = 0;
        // Taken only when both numbers parse; otherwise the origin stays at 0, 0.
        if (std::sscanf(text.c_str() + at + offsetKey.size(), "(%u,%u)", &x, &y) == 2) {
            m_originX = int32_t(x);
            m_originY = int32_t(y);
        }
    }
    // Drops the circles of the previous layout; without this a repeated layout would pile up
    // regions and outlines.
    clearHotSpots();
    for (int32_t i = 0; i < 12; ++i) {
        placeSpot(text, kSpotNames[i], i);
    }
    for (auto& composite : m_composites) {
        composite->setLeftHanded(m_leftHanded);
        composite->showLagoon();
    }
}

void TpPindleLagoon::layoutNub() {
    for (auto& composite : m_composites) {
        composite->setLeftHanded(m_leftHanded);
        composite->showNub();
    }
    const std::string text = upper(m_leftHanded ? kNubLeft : kNubRight);
    m_originX = 0;
    m_originY = 0;
    clearHotSpots();
    // Only the outer menu spot and undo and redo get circles in nub mode, and the layout text
    // names just one of MM5 and MM6. The two buttons are hidden by applyVisibility, but a press on
    // their circles still has to pass containsPoint.
    for (int32_t i : {5, 6, 10, 11}) {
        placeSpot(text, kSpotNames[i], i);
    }
}

void TpPindleLagoon::clearHotSpots() {
    for (int set = 0; set < 2; ++set) {
        m_hotRegions[set].clear();
        for (auto& outline : m_outlines[set]) {
            // Tested because deleteOverlays can come here when the composites are already gone.
            if (m_composites[set]) {
                m_composites[set]->removeOverlay(outline.get());
            }
        }
        m_outlines[set].clear();
    }
}

// Finds one spot in an upper-case layout string, moves its overlays and registers its circle in
// both sets. A missing name, or an entry with fewer than two numbers, leaves the spot without a
// circle and its overlays where they were.
void TpPindleLagoon::placeSpot(const std::string& layout, const char* name, int32_t index) {
    const std::string key = upper(std::string("HOTSPOT[") + name + "]=");
    const size_t at = layout.find(key);
    if (at == std::string::npos) {
        return;
    }
    unsigned values[3] = {0, 0, 25};
    // Starts on the equals sign, the last character of the key. %u skips leading blanks, so "(55,
    // 135, 22)" reads as 55, 135 and 22; an entry with only two numbers gets radius 25.
    const int read = std::sscanf(layout.c_str() + at + key.size() - 1, "=(%u,%u,%u)", &values[0], &values[1], &values[2]);
    if (read < 2) {
        return;
    }
    if (read == 2) {
        values[2] = 25;
    }
    const float s = scale();
    int32_t sets[2][3];
    for (int k = 0; k < 3; ++k) {
        sets[0][k] = int32_t(values[k]);
        // Each value is scaled on its own and rounded, halves away from zero: at scale 1.5 the
        // entry 55, 135, 22 becomes 83, 203, 33.
        sets[1][k] = int32_t(std::lround(double(values[k]) * double(s)));
    }
    for (int set = 0; set < 2; ++set) {
        const int32_t x = sets[set][0], y = sets[set][1], r = sets[set][2];
        TpLagoonOverlay* overlay = nullptr;
        if (index < 7) {
            overlay = menuSpot(set, index);
        } else if (index == kSaveIndicatorSpot) {
            overlay = m_save[set].get();
        } else if (index == kColorSpot) {
            overlay = m_swatch[set].get();
        } else if (index == kToolSpot) {
            overlay = m_tool[set].get();
        } else if (index == kUndoSpot) {
            overlay = m_undo[set].get();
        } else if (index == kRedoSpot) {
            overlay = m_redo[set].get();
        }
        if (overlay != nullptr) {
            overlay->setPosition(x, y);
        }
        if (m_showHotSpots) {
            // Added after the other overlays, so the outlines lie on top of them. m_outlines owns
            // them and clearHotSpots takes them off again.
            std::unique_ptr<TpLagoonOverlay> outline(createHotSpotOverlay(x, y, r));
            m_composites[set]->addOverlay(outline.get());
            m_outlines[set].push_back(std::move(outline));
        }
        // Region ids are one above the spot index; onPenDown and onPenHover subtract the 1 again.
        m_hotRegions[set].addCircle(index + 1, x, y, r);
    }
}

void TpPindleLagoon::redraw() {
    // Done before composing, so a first connection can still correct the undo and redo buttons in
    // this image. It may call redraw() again, but by then the connection is set and the nested
    // call does not repeat it.
    connectUndoState();
    ilImage* image = m_composites[setInUse()]->image();
    m_width = image != nullptr ? image->size.x : 0;
    m_height = image != nullptr ? image->size.y : 0;
    if (m_leftHanded) {
        // Puts the image against the right edge: 250 pixels wide in a view of 1024, it starts at x
        // = 774. The width comes from the composed image, so this cannot be done in layout().
        m_originX = m_viewWidth - m_width;
    }
    if (TpLSVBase* view = m_controller.layerStackView()) {
        // While hidden the size and origin are still kept up to date, but the view gets no image.
        if (image != nullptr && !m_hidden) {
            const int32_t origin[2] = {m_originX, m_originY};
            view->setPlacedImage(image, origin);
        }
    }
}

void TpPindleLagoon::setHidden(bool hidden) {
    if (hidden == m_hidden) {
        return;
    }
    m_hidden = hidden;
    if (hidden) {
        // Forgets a press in progress, so a release after hiding is not claimed by the lagoon and
        // runs no held-back command.
        m_pressHeld = false;
        m_pendingCommand = 0;
        if (TpLSVBase* view = m_controller.layerStackView()) {
            const int32_t origin[2] = {m_originX, m_originY};
            view->setPlacedImage(nullptr, origin);
        }
        m_controller.redraw(true);
        return;
    }
    redraw();
}

// ---- opaque test and pen events ------------------------------------------------------------------------------

bool TpPindleLagoon::containsPoint(int32_t x, int32_t y) {
    if (m_hidden) {
        return false;
    }
    // Asking for the image renders it first when it is dirty, so the test sees the current look
    // and not the last one drawn.
    ilImage* image = m_composites[setInUse()]->image();
    auto* pixels = dynamic_cast<ilKVMemoryImg*>(image);
    if (pixels == nullptr || pixels->pixelData == nullptr || x < 0 || y < 0 || x >= image->size.x ||
        y >= image->size.y) {
        return false;
    }
    const auto* data = static_cast<const uint8_t*>(pixels->pixelData);
    // Tests the alpha byte of a four-byte pixel, with rows stored without padding. Alpha 25 still
    // counts as outside and 26 as inside, so faint edges let the pen through to what lies below.
    return data[(size_t(y) * size_t(image->size.x) + size_t(x)) * 4 + 3] > 25;
}

bool TpPindleLagoon::containsViewPoint(int32_t x, int32_t y) { return containsPoint(x - m_originX, y - m_originY); }

// Answers whether the lagoon takes the press. Undo, redo, colour and tool run their command at
// once, the save spot waits for the release, and a menu spot runs what its menu returns.
bool TpPindleLagoon::onPenDown(const TpPenEvent& event) {
    m_controller.hideTooltip(true);
    // From event units to pixels, then relative to the image: x = 400 at a pixel scale of 2 with
    // the origin at 774 gives 26.
    const int32_t x = int32_t(event.x * event.pixelScale - float(m_originX));
    const int32_t y = int32_t(event.y * event.pixelScale - float(m_originY));
    if (!containsPoint(x, y)) {
        return false;
    }
    m_pressHeld = true;
    const TpPindleLagoonHooks& hooks = TpPindleLagoonHooks::current();
    if (hooks.endTemporaryTool) {
        hooks.endTemporaryTool();
    }
    const int32_t id = m_hotRegions[setInUse()].hitTest(x, y);
    if (id < 0) {
        // Off the spots: the press and its release stay the lagoon's and run nothing.
        return true;
    }
    const int32_t index = id - 1;
    showPressed(index);
    if (hooks.rebuildMenus) {
        hooks.rebuildMenus();
    }
    int32_t command = 0;
    switch (index) {
        case kUndoSpot:
            command = 532;
            break;
        case kRedoSpot:
            command = 533;
            break;
        case kColorSpot:
            command = 559;
            break;
        case kToolSpot:
            command = 513;
            break;
        case kSaveIndicatorSpot:
            // Held back until onPenUp, which runs it and clears it.
            m_pendingCommand = 682;
            return true;
        default: {
            if (index < 0 || index > 6) {
                return true;
            }
            // Without a menu for this spot the press is still taken, but nothing runs.
            TpMarkingMenu* menu = hooks.menu ? hooks.menu(index) : nullptr;
            if (menu == nullptr) {
                return true;
            }
            if (hooks.updateItemStates) {
                hooks.updateItemStates(menu);
            }
            // Changes the menu object itself, so the call with restore set to true must follow
            // with the same index once the menu closes.
            adjustMenuItems(index, menu, false);
            float sx = event.x, sy = event.y;
            m_controller.canvasToScreen(sx, sy);
            // The call returns only with the chosen id, so what onPenUp would do, ending the
            // rollover and the press, is done right after it.
            const int32_t chosen = hooks.showMenu ? hooks.showMenu(menu, int32_t(sx), int32_t(sy)) : -1;
            rollover(kNoSpot);
            m_pressHeld = false;
            adjustMenuItems(index, menu, true);
            // The menu took the release, so the gestures never hear of it otherwise.
            TpGestureRecognizerRegistry::instance().resumeAll();
            // Zero means that nothing was chosen.
            if (chosen == 0) {
                return true;
            }
            if (chosen == 682) {
                m_pendingCommand = 682;
                return true;
            }
            command = chosen;
            break;
        }
    }
    // These two ids can only come from a menu, as the fixed spots above set other commands. They
    // are swapped for the ids to be executed in their place.
    if (command == 506) {
        command = 688;
    } else if (command == 503) {
        command = 689;
    }
    if (hooks.executeCommand) {
        hooks.executeCommand(command);
    }
    return true;
}

// Hides and disables fixed positions in the menus of MM4 and, for the right hand, MM5; with
// restore true it brings the same ones back. Other menus have no positions to hide.
void TpPindleLagoon::adjustMenuItems(int32_t index, TpMarkingMenu* menu, bool restore) {
    std::vector<int32_t> hidden;
    if (index == 4) {
        hidden = {10, 12, 14};
    } else if (index == 5 && !m_leftHanded) {
        hidden = {6, 8, 10};
    }
    for (int32_t position : hidden) {
        menu->setPositionVisible(position, restore);
        menu->setPositionEnabled(position, restore);
    }
    // Runs after the hiding so that it wins: with an item of id 10000 at position 12 of MM4's
    // menu, the loop above hides it and this one shows it again.
    for (int32_t position : m_positions) {
        if (menu->markMenu().idAtIndex(position) > 9999) {
            menu->setPositionVisible(position, true);
            menu->setPositionEnabled(position, true);
        }
    }
}

bool TpPindleLagoon::onPenHover(const TpPenEvent& event) {
    const int32_t x = int32_t(event.x * event.pixelScale - float(m_originX));
    const int32_t y = int32_t(event.y * event.pixelScale - float(m_originY));
    if (!containsPoint(x, y)) {
        // Leaving the opaque area ends the highlight and the tooltip of the last spot.
        rollover(kNoSpot);
        return false;
    }
    // Between the spots hitTest answers a negative id, and the index below it matches no overlay
    // and has no tooltip, so the old highlight simply goes out.
    rollover(m_hotRegions[setInUse()].hitTest(x, y) - 1);
    const TpPindleLagoonHooks& hooks = TpPindleLagoonHooks::current();
    if (hooks.lagoonHover) {
        hooks.lagoonHover(event);
    }
    m_controller.setCursorId(25);
    return true;
}

bool TpPindleLagoon::onPenUp(const TpPenEvent& event) {
    (void)event;
    rollover(kNoSpot);
    // No press is held, so the release is not the lagoon's and the caller learns that from the
    // false result.
    if (!m_pressHeld) {
        return false;
    }
    m_pressHeld = false;
    if (m_pendingCommand != 0) {
        const int32_t command = m_pendingCommand;
        // Cleared before the command runs, so that a command which leads back here cannot start it
        // a second time.
        m_pendingCommand = 0;
        const TpPindleLagoonHooks& hooks = TpPindleLagoonHooks::current();
        if (hooks.executeCommand) {
            hooks.executeCommand(command);
        }
    }
    return true;
}

// ---- spot looks ---------------------------------------------------------------------------------------------

void TpPindleLagoon::overlaysOfSpot(int32_t index, TpLagoonOverlay* out[2]) const {
    // The save indicator has no case here, so hovering over it or pressing it leaves its state as
    // it was. Any index without a case gives two nulls, which the callers skip.
    for (int set = 0; set < 2; ++set) {
        out[set] = nullptr;
        if (index >= 0 && index < 7) {
            out[set] = menuSpot(set, index);
        } else if (index == kColorSpot) {
            out[set] = m_swatch[set].get();
        } else if (index == kToolSpot) {
            out[set] = m_tool[set].get();
        } else if (index == kUndoSpot) {
            out[set] = m_undo[set].get();
        } else if (index == kRedoSpot) {
            out[set] = m_redo[set].get();
        }
    }
}

void TpPindleLagoon::restSpot(int32_t index) {
    TpLagoonOverlay* overlays[2];
    overlaysOfSpot(index, overlays);
    for (TpLagoonOverlay* overlay : overlays) {
        if (overlay == nullptr) {
            continue;
        }
        // Undo and redo rest as disabled when there is nothing to undo or redo; the other spots
        // always rest as normal.
        if (index == kUndoSpot) {
            overlay->setState(m_canUndo ? kLagoonOverlayNormal : kLagoonOverlayDisabled);
        } else if (index == kRedoSpot) {
            overlay->setState(m_canRedo ? kLagoonOverlayNormal : kLagoonOverlayDisabled);
        } else {
            overlay->setState(kLagoonOverlayNormal);
        }
    }
}

void TpPindleLagoon::rollover(int32_t index) {
    // Pen moves within one spot end here, so the tooltip and the image change only when the pen
    // enters another spot or leaves.
    if (index == m_rolledOver) {
        return;
    }
    if (!m_collapsed) {
        restSpot(m_rolledOver);
    }
    TpLagoonOverlay* overlays[2];
    overlaysOfSpot(index, overlays);
    for (TpLagoonOverlay* overlay : overlays) {
        if (overlay == nullptr) {
            continue;
        }
        // A button that cannot act stays dimmed under the pen instead of lighting up.
        const bool enabled = index == kUndoSpot ? m_canUndo : index == kRedoSpot ? m_canRedo : true;
        overlay->setState(enabled ? kLagoonOverlayRolledOver : kLagoonOverlayDisabled);
    }
    const omString::IString tip = spotTooltip(index);
    if (tip.isEmpty()) {
        m_controller.hideTooltip(false);
    } else {
        m_controller.setTooltipText(tip);
    }
    redraw();
    m_rolledOver = index;
}

void TpPindleLagoon::showPressed(int32_t index) {
    if (!m_collapsed) {
        restSpot(m_rolledOver);
    }
    TpLagoonOverlay* overlays[2];
    overlaysOfSpot(index, overlays);
    for (TpLagoonOverlay* overlay : overlays) {
        if (overlay == nullptr) {
            continue;
        }
        const bool enabled = index == kUndoSpot ? m_canUndo : index == kRedoSpot ? m_canRedo : true;
        overlay->setState(enabled ? kLagoonOverlayPressed : kLagoonOverlayDisabled);
    }
    redraw();
    // Remembered as the rolled-over spot, so the next rollover() to another index puts the pressed
    // look back to rest.
    m_rolledOver = index;
}

omString::IString TpPindleLagoon::spotTooltip(int32_t index) const {
    if (index >= 0 && index < 7) {
        return uiResourceManager()->localizedString(
            omString::IString(definitionFor("MM" + std::to_string(index))->tooltip.c_str(), omString::kUTF8Encoding));
    }
    switch (index) {
        case kSaveIndicatorSpot:
            return localized("SaveIndicator");
        case kColorSpot:
            return localized("Current Color");
        case kToolSpot:
            return localized("Current Tool");
        case kUndoSpot:
            // The same command ids that onPenDown runs for these spots, so tooltip and action stay
            // together.
            return omString::IString(commandItemTooltip(532, false).c_str(), omString::kUTF8Encoding);
        case kRedoSpot:
            return omString::IString(commandItemTooltip(533, false).c_str(), omString::kUTF8Encoding);
        default:
            return omString::IString();
    }
}

// ---- settings -------------------------------------------------------------------------------------------------

void TpPindleLagoon::setLeftHanded(bool leftHanded) {
    if (leftHanded == m_leftHanded) {
        return;
    }
    m_leftHanded = leftHanded;
    // Writes through the returned reference, so build() reads the new value when the lagoon is
    // next rebuilt.
    omUserPreference::lookupBool(u"Left Handed") = leftHanded;
    for (int set = 0; set < 2; ++set) {
        m_composites[set]->setLeftHanded(leftHanded);
        m_menuSpots[set][5]->setState(leftHanded ? kLagoonOverlayHidden : kLagoonOverlayNormal);
        m_menuSpots[set][6]->setState(leftHanded ? kLagoonOverlayNormal : kLagoonOverlayHidden);
    }
    if (!leftHanded) {
        m_originX = 0;
    }
    layout();
    redraw();
}

void TpPindleLagoon::setCollapsed(bool collapsed) {
    if (collapsed == m_collapsed) {
        return;
    }
    m_collapsed = collapsed;
    omUserPreference::lookupBool(u"IsNub") = collapsed;
    // The overlay states are settled before the redraw, so the image is composed once with the nub
    // or ring and the matching overlays.
    applyVisibility();
    layout();
    redraw();
}

void TpPindleLagoon::setShowHotSpots(bool show) {
    m_showHotSpots = show;
    layout();
    redraw();
}

void TpPindleLagoon::setColor(const PaintColor& colour) {
    uint8_t bytes[4];
    // The bytes follow the pixel order of the images: opaque red is 0, 0, 255, 255 in BGRA order
    // and 255, 0, 0, 255 in RGBA order.
    if (PaintColor::isBGRAOrder) {
        bytes[0] = colourByte(colour.blue);
        bytes[1] = colourByte(colour.green);
        bytes[2] = colourByte(colour.red);
    } else {
        bytes[0] = colourByte(colour.red);
        bytes[1] = colourByte(colour.green);
        bytes[2] = colourByte(colour.blue);
    }
    bytes[3] = colourByte(colour.alpha);
    uint32_t packed = 0;
    std::memcpy(&packed, bytes, 4);
    const int32_t value = int32_t(packed);
    // Set 0 can answer for both, as the two swatches are only ever set together. An unchanged
    // colour costs no redraw.
    if (!m_swatch[0] || value == m_swatch[0]->getValue()) {
        return;
    }
    m_swatch[0]->setValue(value);
    m_swatch[1]->setValue(value);
    // Guarded because redraw() reads the composites without checking them.
    if (m_composites[0]) {
        redraw();
    }
}

// ---- tool icon ------------------------------------------------------------------------------------------------

void TpPindleLagoon::refreshToolIcon() {
    // Does not redraw by itself; build() and setToolIconProvider do that afterwards.
    if (!m_toolIconProvider || !m_tool[0]) {
        return;
    }
    const ToolIndicatorImages images = m_toolIconProvider();
    m_tool[0]->setIconImage(images.normal.get());
    m_tool[1]->setIconImage(images.scaled.get());
}

void TpPindleLagoon::setToolIconProvider(ToolIconProvider provider) {
    m_toolIconProvider = std::move(provider);
    refreshToolIcon();
    redraw();
}

void TpPindleLagoon::SetCurrentToolIcon(const omString::IString& name) {
    const std::string plain = std::string(name.asUTF8());
    // The name is captured by value because the provider outlives this call: each rebuild runs it
    // again and so loads the icon at the scale of that moment.
    setToolIconProvider([this, plain] { return ToolIndicatorImages{loadNormal(plain), loadScaled(plain, scale())}; });
}

void TpPindleLagoon::SetCurrentToolIconWithOutBK(const omString::IString& name) {
    const std::string plain = std::string(name.asUTF8());
    setToolIconProvider([this, plain] {
        const float s = scale();
        om::RefPtr<ilImage> normal =
            iconOnOutline(loadNormal("modeIndicator_outline.png").get(), loadNormal(plain).get());
        om::RefPtr<ilImage> outline = loadScaled("modeIndicator_outline.png", s);
        // When the outline cannot be loaded at this scale, the scaled set falls back to the
        // finished normal picture.
        om::RefPtr<ilImage> scaled = outline ? iconOnOutline(outline.get(), loadScaled(plain, s).get()) : normal;
        return ToolIndicatorImages{normal, scaled};
    });
}

// ---- undo state ---------------------------------------------------------------------------------------------

bool TpPindleLagoon::readUndoState(bool& canUndo, bool& canRedo) const {
    const TpPindleDocument* document = slotDocument(currentDocumentSlot());
    // Without a document both flags come out false, so the buttons are dimmed.
    canUndo = document != nullptr && document->canUndo();
    canRedo = document != nullptr && document->canRedo();
    return document != nullptr;
}

void TpPindleLagoon::connectUndoState() {
    // Every redraw comes through here, so the attempt is repeated until both an undo manager and a
    // document exist, and is a quick return from then on.
    if (m_undoConnection != nullptr) {
        return;
    }
    omUndo::Manager* manager = omUndo::currentManager();
    if (manager == nullptr || slotDocument(currentDocumentSlot()) == nullptr) {
        return;
    }
    m_undoConnection = omRTB::connect(manager->changedCallbacks, this, &TpPindleLagoon::onUndoStateChanged, m_undoTracking);
    // Run once by hand, since the callback reports only later changes and the buttons would
    // otherwise keep their old state until then.
    onUndoStateChanged(true);
}

void TpPindleLagoon::onUndoStateChanged(bool flag) {
    if (!flag) {
        // Forgetting the connection lets the next redraw connect again, to whichever manager is
        // current then.
        m_undoConnection = nullptr;
        return;
    }
    // The buttons are hidden on the nub; writing a normal or disabled state here would bring them
    // back.
    if (m_collapsed) {
        return;
    }
    readUndoState(m_canUndo, m_canRedo);
    bool changed = false;
    for (int set = 0; set < 2; ++set) {
        const int32_t undoState = m_canUndo ? kLagoonOverlayNormal : kLagoonOverlayDisabled;
        const int32_t redoState = m_canRedo ? kLagoonOverlayNormal : kLagoonOverlayDisabled;
        // Compares with the state shown, not with the old flag, so a button still rolled over or
        // pressed also returns to its resting look.
        if (m_undo[set]->getState() != undoState) {
            m_undo[set]->setState(undoState);
            changed = true;
        }
        if (m_redo[set]->getState() != redoState) {
            m_redo[set]->setState(redoState);
            changed = true;
        }
    }
    // Setting a state marks the composite dirty even when the value is the same, so both the
    // writes and the redraw are kept to real changes.
    if (changed) {
        redraw();
    }
}
