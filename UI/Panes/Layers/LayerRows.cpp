/*
 * Builds and drives the rows of the layer list: a shared base row with the eye, color label,
 * opacity slider and mover, a plain layer row, and a group folder row. Every row keeps only a
 * layer index, a stack and display flags, and asks the layer pane controller for the real layer
 * state each time it refreshes. Presses and toggles travel from a child item's signal to a row
 * handler, on to the controller, and back through refresh(), which sets the child items and
 * composes the row's picture. Controller calls may rebuild the list, so handlers either hold a
 * reference to the row or work from local copies. Item geometry is in unscaled layout units
 * counted from the bottom edge, while pictures are in scaled pixels counted from the top.
 */
#include "UI/Panes/Layers/LayerRows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Canvas/Drawing/DrawImage.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintOps/ImageBlender.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Geometry/Rounding.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"
#include "Toolkit/Panes/PanItems.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Win32/ScreenGeometry.h"
#include "UI/Panes/Layers/LayerDoubleStateLayoutItem.h"
#include "UI/Panes/Layers/LayerPane.h"
#include "UI/Panes/Layers/LayerPaneController.h"
#include "UI/Panes/Layers/LayerPictureTools.h"
#include "UI/Panes/Layers/LayersLayout.h"

using omString::CString;
using omString::IString;
using namespace layer_pictures;

namespace {

// Falls back to 1.0 while the layer pane does not exist, so sizes can still be worked out before
// it is created.
float paneScale() {
    TpPane* pane = TpPaneMgr::instance().existingPane(TpPaneMgr::kLayerPane);
    return pane != nullptr ? pane->scaleFactor() : 1.0f;
}

// Turns layout units into picture pixels. At a pane scale of 1.5, px(20) gives 30. The product is
// rounded, so the sum of two converted lengths can differ by a pixel from the converted sum.
int px(double value) { return omUI::roundToInt(value * paneScale()); }

// The repainting goes through the pane when it exists.
void redrawNow(omUI::WindowLayoutItem* item) {
    if (TpPane* pane = TpPaneMgr::instance().existingPane(TpPaneMgr::kLayerPane)) {
        pane->redrawItem(item, true, false);
    }
}

// Does nothing without a layer pane, so the toggle handlers can call it unconditionally.
void refreshPaneWindow() {
    if (TpPane* pane = TpPaneMgr::instance().existingPane(TpPaneMgr::kLayerPane)) {
        pane->refresh();
    }
}

// The image names go in the order normal, over, pressed, disabled. Callers pass .get() of the
// returned reference straight to a setter, so the temporary holds the rep alive until that call
// has finished.
om::RefPtr<TpPaneGenericItemRep> paneRep(const CString& name, const char* normal, const char* over,
                                         const char* pressed, const char* disabled) {
    const auto text = [](const char* image) { return IString(image, omString::kUTF8Encoding); };
    return om::RefPtr<TpPaneGenericItemRep>(
        new TpPaneGenericItemRep(name, text(normal), text(over), text(pressed), text(disabled)));
}

// Makes a vertical container whose size and fixed size agree. Code that later resizes such a
// layout has to set both, as setOpacity and the relayout methods do.
om::RefPtr<omUI::WindowLayout> column(const char* name, double width, double height) {
    om::RefPtr<omUI::WindowLayout> layout(new omUI::WindowLayout(name, omUI::WindowLayout::kVertical));
    layout->setSize(width, height);
    layout->setFixedSize(width, height);
    return layout;
}

// The screen point of a press, top-down, as the marking menus take it.
void menuPoint(const omUI::MouseEvent& event, float& x, float& y) {
    x = float(event.screenPosition().x);
    y = float(omUI::flipScreenY(event.screenPosition().y));
}

// Passes null through, so a picture that could not be composed reaches setImage or the drag code
// as a null image instead of an image around nothing. The scale is 1.0 because the pictures are
// already drawn in scaled pixels.
om::RefPtr<omUI::Image> wrapped(ilKVMemoryImg* picture) {
    if (picture == nullptr) {
        return nullptr;
    }
    return om::RefPtr<omUI::Image>(new omUI::Image(picture, 1.0f));
}

// Entries are in paneRep's order: normal, over, pressed, disabled. The "on" set belongs to a
// visible layer.
constexpr const char* kEyeOn[4] = {"LayerEye.png", "LayerEyeOver.png", "LayerEyeOver.png", "LayerEyeOver.png"};
constexpr const char* kEyeOff[4] = {"LayerEyeClose.png", "LayerEyeCloseOver.png", "LayerEyeCloseOver.png",
                                    "LayerEyeCloseOver.png"};

}  // namespace

// ---- free functions -----------------------------------------------------------------------------------

CString layerRowName(std::int32_t layer) {
    // The fixed text is 21 characters and a 32-bit number needs at most 11, so 48 bytes hold any
    // index with its terminator.
    char name[48];
    std::snprintf(name, sizeof name, "LayerPane.layerLayout%d", int(layer));
    return CString(name);
}

CString groupRowName(std::int32_t layer) {
    char name[48];
    std::snprintf(name, sizeof name, "LayerPane.layerGroupLayout%d", int(layer));
    return CString(name);
}

CString repName(const CString& name) { return name + "Rep"; }

IString reorderTooltip() { return layerPaneText(u"Reorder Layer"); }

IString showHideText(bool visible) { return layerPaneText(visible ? u"Hide Layer" : u"Show Layer"); }

// Shows the flipbook counter in the pane title. With frame 3 current, 2 layers and a limit of 5,
// the text after the word Foreground is " 3        (2/5)". While the background is edited the
// frame number is left out.
void updateLayerPaneTitle() {
    // The cast of a null pointer gives null, so the one test below covers both a missing pane and
    // a pane of another type.
    auto* pane = dynamic_cast<TpLayerPane*>(TpPaneMgr::instance().existingPane(TpPaneMgr::kLayerPane));
    if (pane == nullptr) {
        return;
    }
    TpLayerPaneControllerImpl& c = layerPaneController();
    const TpDocumentSlot* slot = currentDocumentSlot();
    TpPindleDocument* document = slot != nullptr ? slot->document : nullptr;
    if (document == nullptr || !document->isAnimated()) {
        // Resets the title, so a counter from a flipbook does not stay when a document without
        // animation, or none, becomes current.
        pane->setTitle(IString());
        return;
    }
    char text[96];
    const int n = c.layerCount();
    const int limit = TpLayerPaneControllerImpl::flipbookLayerLimit();
    if (c.isEditingFlipbookBackground()) {
        std::snprintf(text, sizeof text, "        (%d/%d)", n, limit);
        pane->setTitle(layerPaneText(u"Background") + IString(text, omString::kUTF8Encoding));
    } else {
        std::snprintf(text, sizeof text, " %d        (%d/%d)", int(c.flipbookCurrentFrame()), n, limit);
        pane->setTitle(layerPaneText(u"Foreground") + IString(text, omString::kUTF8Encoding));
    }
}

// ---- TpLayerItem --------------------------------------------------------------------------------------

TpLayerItem::TpLayerItem(TpLayersLayout* owner)
    : omUI::WindowLayout("NULL", omUI::WindowLayout::kHorizontal), m_owner(owner) {}

TpLayerItem::~TpLayerItem() { releaseItems(); }

void TpLayerItem::releaseItems() {
    // The mover's link back to the row does not keep it; it must not outlive the row either.
    if (m_mover) {
        m_mover->setOwner(nullptr);
    }
    // The build methods register their signal connections here. Clearing them keeps an item that
    // outlives the row from calling a handler on it.
    m_tracking.clear();
}

// Makes an item that swaps between two complete sets of images. State 1 shows the on rep and state
// 2 the off rep. Rep names derive from the item's name: "eye" gives "eyeRep", "eyeRepOn" and
// "eyeRepOff".
om::RefPtr<TpLayerDoubleStateLayoutItem> TpLayerItem::makeTwoState(const char* name, const char* on[4],
                                                                   const char* off[4], double width, double height) {
    om::RefPtr<TpLayerDoubleStateLayoutItem> item(new TpLayerDoubleStateLayoutItem(name));
    const CString rep = repName(name);
    item->setRep(new omUI::WindowLayoutItemRep(rep));
    item->setOnRep(paneRep(rep + "On", on[0], on[1], on[2], on[3]).get());
    item->setOffRep(paneRep(rep + "Off", off[0], off[1], off[2], off[3]).get());
    item->setSize(width, height);
    return item;
}

// Creates the left-hand column, which buildColorLabel and the group's lock then fill, so it has to
// run before them. Plain rows put the column in front of the row's other items, group rows append
// it.
void TpLayerItem::buildEyeAndColor(const char* columnName, double eyeY, bool appendColumn) {
    const int h = TpLayerPaneControllerImpl::defaultRowHeight();
    om::RefPtr<omUI::WindowLayout> eyeColumn = column(columnName, 20, h);
    // m_eyeColumn is a plain pointer. The local reference ends with this method, so the column has
    // to be added to the row before then.
    m_eyeColumn = eyeColumn.get();
    appendColumn ? addItem(m_eyeColumn) : prependItem(m_eyeColumn);
    // The casts only drop the const of the tables to fit the parameter type; makeTwoState reads
    // the names and does not write to them.
    m_eyeRef = makeTwoState("eye", const_cast<const char**>(kEyeOn), const_cast<const char**>(kEyeOff), 20, 20);
    m_eye = m_eyeRef.get();
    m_eye->setPosition(0.0, eyeY);
    omRTB::connect(m_eye->toggled, this, &TpLayerItem::onEyeToggled, m_tracking);
    m_eyeColumn->prependItem(m_eye);
}

// Needs m_eyeColumn to exist already. The reference in m_colorLabelRef is needed besides the
// pointer, because setColorLabelShown takes the label out of the column and puts it back later.
void TpLayerItem::buildColorLabel() {
    m_colorLabelRef = new TpLayerLayoutItem("colorMM");
    m_colorLabel = m_colorLabelRef.get();
    m_colorLabel->setRep(paneRep("colorMMRep", "layer_mm_label_nocolor.png", "layer_mm_label_nocolor.png",
                                 "layer_mm_label_nocolor.png", "layer_mm_label_nocolor.png")
                             .get());
    omRTB::connect(m_colorLabel->mouseEvent, this, &TpLayerItem::onColorLabelMouse, m_tracking);
    m_colorLabel->setSize(20, 20);
    m_colorLabel->setPosition(0, 2);
    m_eyeColumn->prependItem(m_colorLabel);
}

// Creates the 30-unit column at the right edge and places the mover at its top. The plain row adds
// its lock and clipping items to this column, so this must run before those are made.
void TpLayerItem::buildMoveColumn(double width, double height) {
    m_moveColumn = column("moveAndLockLayout", 30, height);
    m_moveColumn->setPosition(width - 30, 0.0);
    addItem(m_moveColumn.get());
    m_mover = new TpLayerLayoutItem("MoverHandler");
    // This back link lets the mover reach its row without owning it; releaseItems cuts it again.
    m_mover->setOwner(this);
    m_mover->setRep(paneRep("MoverHandlerRep", "LayerMove.png", "LayerMoveOver.png", "LayerMoveOver.png",
                            "LayerMoveOver.png")
                        .get());
    m_mover->setSize(25, 25);
    // Layout y counts upwards, so height - 25 puts the 25-unit mover against the top edge of the
    // row.
    m_mover->setPosition(2.0, height - 25);
    m_moveColumn->prependItem(m_mover.get());
}

// Builds three nested items: the track, a fill inside it and a marker inside the fill. The
// starting geometry is that of full opacity, with the fill 64 high and the marker at 59.
void TpLayerItem::buildOpacitySlider(double width) {
    const int r = TpLayerPaneControllerImpl::defaultRowHeight();
    om::RefPtr<omUI::WindowLayout> slider = column("opacity_slider", 15, 64);
    slider->setRep(paneRep("opacity_sliderRep", "SliderBkg.png", "SliderBkg.png", "SliderBkg.png",
                           "SliderBkg_disabled.png")
                       .get());
    slider->setInteractive(true);
    // 45 is the 30 units of the move column plus the slider's own 15, so the two stand side by
    // side. The y value centers the 64-unit track: a row 66 high gives 1.
    slider->setPosition(width - 45, double((r - 64) / 2));
    m_opacitySlider = slider.get();
    addItem(m_opacitySlider);
    om::RefPtr<omUI::WindowLayout> fill(new omUI::WindowLayout("opacity_pos_layout", omUI::WindowLayout::kHorizontal));
    om::RefPtr<TpPaneGenericItemRep> fillRep =
        paneRep("opacity_pos_layoutRep", "SliderMid.png", "SliderMid.png", "SliderMid.png", "SliderMid.png");
    // The fill changes height with the opacity; tiling repeats its image over the new height
    // instead of stretching it.
    fillRep->setImageMode(omUI::GenericLayoutItemRep::kImageTiled);
    fill->setRep(fillRep.get());
    // Neither the fill nor the marker takes input, which leaves the track as the one interactive
    // part of the slider.
    fill->setInteractive(false);
    fill->setSize(15, 64);
    fill->setPosition(0, 0);
    m_opacityFill = fill.get();
    m_opacitySlider->addItem(m_opacityFill);
    om::RefPtr<omUI::WindowLayoutItem> marker(new omUI::WindowLayoutItem("opacity_pos"));
    marker->setRep(paneRep("opacity_posRep", "PosBlue.png", "PosBlue.png", "PosBlue.png", "PosBlue.png").get());
    marker->setInteractive(false);
    marker->setSize(15, 5);
    marker->setPosition(0, 59);
    m_opacityMarker = marker.get();
    m_opacityFill->addItem(m_opacityMarker);
}

// Shows an opacity on the slider. The fill runs over the full 64 units, but the marker, 5 high,
// travels only 59, so that it ends flush with the top at 1.0. An opacity of 0.5 gives a fill of 32
// and a marker position of 29, cut down from 29.5. It changes the display only, not the layer.
void TpLayerItem::setOpacity(float opacity, bool redraw) {
    if (m_opacityFill == nullptr || m_opacityMarker == nullptr) {
        return;
    }
    // A value from a file may be anything: the items never take a negative or oversized extent.
    const float shown = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
    m_opacityFill->setSize(15.0, std::trunc(double(shown) * 64.0));
    m_opacityFill->setFixedSize(15.0, std::trunc(double(shown) * 64.0));
    m_opacityMarker->setPosition(0.0, std::trunc(double(shown) * 59.0));
    if (redraw) {
        redrawNow(m_opacitySlider);
    }
}

// Keeps the last label shown, so a repeated value does not load the images again.
void TpLayerItem::setColorLabel(std::int32_t label) {
    if (label != m_colorLabelValue) {
        m_colorLabelValue = label;
        updateColorLabelImage(label);
    }
}

// The label number indexes the table. Anything outside 0 to 7 falls back to entry 0, the image for
// no color, so an unexpected value cannot read past the table.
void TpLayerItem::updateColorLabelImage(std::int32_t label) {
    static constexpr const char16_t* kNames[8] = {
        u"layer_mm_label_nocolor.png", u"layer_mm_label_red.png",    u"layer_mm_label_orange.png",
        u"layer_mm_label_yellow.png",  u"layer_mm_label_green.png",  u"layer_mm_label_blue.png",
        u"layer_mm_label_violet.png",  u"layer_mm_label_gray.png"};
    auto* rep = m_colorLabel != nullptr ? dynamic_cast<TpPaneGenericItemRep*>(m_colorLabel->rep()) : nullptr;
    if (rep == nullptr) {
        return;
    }
    const IString name(label >= 0 && label < 8 ? kNames[label] : kNames[0]);
    rep->resetImages();
    rep->setImages(name, name, name, name);
}

// Takes the label out of the eye column instead of merely hiding it. m_colorLabelDetached records
// whether it is in the column, so repeated calls with the same value neither add it twice nor
// remove it twice.
void TpLayerItem::setColorLabelShown(bool show) {
    if (m_colorLabel == nullptr || m_eyeColumn == nullptr) {
        return;
    }
    if (show && m_colorLabelDetached) {
        m_eyeColumn->addItem(m_colorLabel);
        m_colorLabelDetached = false;
    } else if (!show && !m_colorLabelDetached) {
        m_eyeColumn->removeItem(m_colorLabel);
        m_colorLabelDetached = true;
    }
    m_colorLabel->setVisible(show);
}

// A stack of -1 marks a row that is tied to no stack, and such a row carries no color label.
void TpLayerItem::updateColorLabelAttachment() { setColorLabelShown(m_stack != -1); }

bool TpLayerItem::isCurrentInOwner() const { return m_owner != nullptr && m_owner->currentLayer() == m_layer; }

// Does nothing for the temporary layer, which keeps whatever selection flag it had. The flag is
// stored first because both updateItemStates and the composed picture read it.
void TpLayerItem::setSelected(bool selected, bool redraw) {
    if (layerPaneController().isTemporaryLayer(m_layer)) {
        return;
    }
    m_selected = selected;
    updateItemStates();
    if (redraw) {
        updateImage();
    }
}

void TpLayerItem::setShown(bool shown) {
    m_shown = shown;
    setVisible(shown);
}

// Lets onMouseEvent refuse to toggle off the last selected row, which would leave the selection
// empty.
bool TpLayerItem::isOnlySelectedRow() const {
    if (m_owner == nullptr) {
        return false;
    }
    const std::vector<std::int32_t> selected = m_owner->selectedLayers();
    return selected.size() == 1 && selected.front() == m_layer;
}

double TpLayerItem::eyeItemTop() const { return m_eye != nullptr ? m_eye->frame().y() : 0.0; }

double TpLayerItem::colorLabelItemTop() const { return m_colorLabel != nullptr ? m_colorLabel->frame().y() : 0.0; }

double TpLayerItem::lockItemTop() const { return m_lock != nullptr ? m_lock->frame().y() : 0.0; }

void TpLayerItem::setEyeItemVisible(bool visible) {
    if (m_eye != nullptr) {
        m_eye->setVisible(visible);
    }
}

void TpLayerItem::setLockItemVisible(bool visible) {
    if (m_lock != nullptr) {
        m_lock->setVisible(visible);
    }
}

// The transparency toggle and the locked overlay share one place in the row, so at most one of
// them is shown. The lock decides which: a locked layer shows the overlay even when show is false,
// and show matters only for an unlocked layer.
void TpLayerItem::updateTransparencyLockItems(bool show) {
    const bool locked = layerPaneController().isLocked(m_layer);
    if (m_transparencyLock != nullptr) {
        m_transparencyLock->setVisible(show && !locked);
    }
    if (m_lockedOverlay != nullptr) {
        m_lockedOverlay->setVisible(locked);
    }
}

// With a single listed row there is nothing to reorder, so the mover appears only on a selected
// row among at least two. Without an owner the visibility stays as it was.
void TpLayerItem::updateMoverVisibility() {
    if (m_mover && m_owner != nullptr) {
        m_mover->setVisible(m_owner->refreshListedCount(false) > 1 && m_selected);
    }
}

// Decides which child items are visible from the controller's state, the selection and m_current.
// Plain and group rows build different sets of items, so each one may be null here. It sets
// visibility and the slider's enabled state, but not the on or off states, which refresh() sets.
void TpLayerItem::updateItemStates() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    const bool multi = m_owner != nullptr && m_owner->hasMultipleSelection();
    const bool locked = c.isLocked(m_layer);
    const bool preserve = c.hasPreserveTransparency(m_layer);
    const bool hidden = c.isHidden(m_layer, m_stack);
    const bool inLockedGroup = c.isInsideLockedGroup(m_layer, c.layerStack());
    const bool clip = c.isClippingMask(m_layer);
    const bool canClip = c.canBeClippingMask(m_layer);
    const bool valid = m_stack != -1;
    // The lock and transparency items act on one layer, so in the m_current == 1 branch they also
    // depend on there being no multiple selection.
    const bool single = valid && !multi;
    setColorLabelShown(valid);
    auto show = [](omUI::WindowLayoutItem* item, bool visible) {
        if (item != nullptr) {
            item->setVisible(visible);
        }
    };
    // In this mode the row shows marks for what is in force and few controls: the lock if the
    // layer is locked, the transparency item if it is preserved, the clipping mark if it is set.
    // The slider is hidden whatever the selection.
    if (m_current == 0) {
        show(m_mover.get(), m_selected);
        show(m_opacitySlider, false);
        show(m_opacityFill, false);
        show(m_opacityMarker, false);
        setLockItemVisible(locked);
        updateTransparencyLockItems(preserve);
        show(m_clippingMask, clip && canClip);
    } else if (m_current == 1) {
        show(m_mover.get(), m_selected);
        // The slider stands for one opacity, so it needs this row selected and no multiple
        // selection.
        const bool slider = m_selected && !multi;
        show(m_opacitySlider, slider);
        show(m_opacityFill, slider);
        show(m_opacityMarker, slider);
        show(m_clippingMask, m_selected && canClip);
        if (m_opacitySlider != nullptr && m_opacitySlider->rep() != nullptr) {
            // A locked or hidden layer keeps its track, drawn disabled and without input. The fill
            // and marker go away, so this has to come after they were shown above.
            const bool editable = !locked && !hidden;
            m_opacitySlider->rep()->setDisabled(!editable, m_opacitySlider);
            m_opacitySlider->setInteractive(editable);
            if (!editable) {
                show(m_opacityFill, false);
                show(m_opacityMarker, false);
            }
        }
        setLockItemVisible(single && (locked || m_selected));
        if (m_transparencyLock != nullptr) {
            updateTransparencyLockItems((preserve || m_selected) && single);
        }
        // Adds the case the line before leaves out: a group that is neither locked nor selected
        // still offers its lock. Inside a locked group the earlier, narrower result stands.
        if (isGroup() && !multi && !inLockedGroup && valid) {
            setLockItemVisible(true);
        }
    }
    // A row without a stack of its own shows no mover beyond what the owner allows.
    updateMoverVisibility();
}

// The text names what a click will do, not the present state, so it has to be set again after each
// change of the lock. The other toggle tooltips work the same way.
IString TpLayerItem::lockTooltip() const {
    return layerPaneText(layerPaneController().isLocked(m_layer) ? u"Unlock Layer" : u"Lock Layer");
}

IString TpLayerItem::eyeTooltip() const { return showHideText(!layerPaneController().isHidden(m_layer, m_stack)); }

IString TpLayerItem::transparencyLockTooltip() const {
    return layerPaneText(layerPaneController().hasPreserveTransparency(m_layer) ? u"Unlock Transparency" : u"Lock Transparency");
}

IString TpLayerItem::clippingMaskTooltip() const {
    return layerPaneText(layerPaneController().isClippingMask(m_layer) ? u"Disable Clipping Mask" : u"Enable Clipping Mask");
}

// Adds this row to the selection or takes it out. The owner's selection sync is suppressed while
// the flags are half changed, and all of it sits between beginLayerChange and endLayerChange,
// which must stay paired.
void TpLayerItem::toggleSelection() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    c.beginLayerChange();
    if (m_owner != nullptr) {
        m_owner->setSuppressSelectionSync(true);
    }
    setSelected(!m_selected, true);
    if (m_owner != nullptr) {
        // Must follow setSelected and come before hasMultipleSelection is asked, so that the
        // answer reflects the flag just changed.
        m_owner->updateSelectionState();
        // While several rows stay selected, the toggled one becomes the document's current layer.
        // With one or none left, the current layer is not touched.
        if (m_owner->hasMultipleSelection()) {
            if (const TpDocumentSlot* slot = currentDocumentSlot(); slot != nullptr && slot->document != nullptr) {
                slot->document->setCurrentLayer(c.layerStack(), m_layer);
            }
            c.showCurrentRow(m_layer);
        }
        // The current row draws its slider and menu marker differently under a multiple selection,
        // so it is repainted even if another row was toggled.
        if (TpLayerItem* current = m_owner->currentRow()) {
            current->refresh(true);
        }
    }
    c.rememberSelectionHandles();
    if (m_owner != nullptr) {
        m_owner->setSuppressSelectionSync(false);
    }
    c.endLayerChange();
}

void TpLayerItem::beginMove() {
    updateImage();
    if (m_owner != nullptr) {
        m_owner->invalidateRow(this);
    }
}

void TpLayerItem::endMove() {
    if (m_mover && m_mover->rep() != nullptr) {
        m_mover->rep()->setState(omUI::WindowLayoutItemRep::kNormal);
        redrawNow(m_mover.get());
    }
}

// Handles a press on the row itself. Ctrl alone toggles the row, Shift with or without Ctrl
// extends through selectLayer, and a plain press makes the layer current and may open the row
// menu. It returns false in one case only: a Ctrl press on the sole selected row. Every event,
// press or not, sets m_edited, which onLeave clears.
bool TpLayerItem::onMouseEvent(omUI::MouseEvent& event) {
    const bool left = event.isDown() && event.buttons() == 1;
    m_edited = true;
    if (!left) {
        return true;
    }
    TpLayerPaneControllerImpl& c = layerPaneController();
    const bool ctrl = event.hasCtrl();
    const bool shift = event.hasShift();
    if (m_owner != nullptr) {
        // Set from the key on each left press, so a press without Ctrl also lifts a suppression
        // left by an earlier one.
        m_owner->setSuppressSelectionSync(ctrl);
    }
    if (ctrl && !shift) {
        if (isOnlySelectedRow()) {
            return false;
        }
        c.submitToggleSelection(m_layer, m_stack);
        return true;
    }
    if (shift) {
        c.selectLayer(m_layer);
        return true;
    }
    // While a temporary layer exists, rows above the current layer are counted one too high for
    // the state after the change. With layer 2 current, a press on row 5 aims at index 4, and a
    // press on row 1 stays at 1. The index is corrected before beginLayerChange runs, since it is
    // measured against the current layer of that moment.
    const std::int32_t t = c.temporaryLayerIndex();
    std::int32_t index = m_layer;
    if (t >= 1) {
        c.blockUpdates(true, true);
        if (m_owner != nullptr && index > m_owner->currentLayer()) {
            --index;
        }
        c.beginLayerChange();
        c.blockUpdates(false, true);
    } else {
        c.beginLayerChange();
    }
    // Read before the change: the rows may be rebuilt while the current layer changes.
    TpLayersLayout* owner = m_owner;
    const omLinear::Point2d local = event.localPosition();
    float x = 0;
    float y = 0;
    menuPoint(event, x, y);
    const std::int32_t layer = m_layer;
    const bool inMenu = isInMenuArea(local);
    bool changed = owner == nullptr || index != owner->currentLayer();
    // A plain press ends a multiple selection. That counts as a change even when the pressed row
    // already was the current one.
    if (owner != nullptr && owner->hasMultipleSelection()) {
        owner->setCurrentRow(index);
        changed = true;
    }
    // This call may destroy the row, so everything below uses locals and no member.
    c.setCurrentLayer(index);
    if (t >= 1) {
        c.blockUpdates(true, true);
    }
    c.rememberSelectionHandles();
    if (inMenu) {
        // The last argument tells the menu code whether the press landed on the row that was
        // already current, with no multiple selection to undo.
        c.showRowMenu(layer, x, y, !changed);
    }
    if (t >= 1) {
        c.blockUpdates(false, true);
    }
    c.endLayerChange();
    return true;
}

// A row that is not current falls back to the reduced set of items. Only the mode changes here;
// the items follow at the next updateItemStates.
bool TpLayerItem::onLeave() {
    m_edited = false;
    if (!isCurrentInOwner()) {
        m_current = 0;
    }
    return false;
}

// Composes the picture on demand: a row whose rep has no image yet gets one just before the update
// visits it.
bool TpLayerItem::preVisitUpdate(omUI::WindowUpdateContext& context) {
    if (rep() != nullptr && rep()->currentImage() == nullptr) {
        updateImage();
    }
    return omUI::WindowLayout::preVisitUpdate(context);
}

// Shows or hides the layer, where on means visible. With a temporary layer the index above the
// current layer drops by one, as it does for a press, and the row of that lower index is the one
// refreshed. With layer 2 current, the eye of row 4 acts on layer 3.
void TpLayerItem::onEyeToggled(bool on) {
    TpLayerPaneControllerImpl& c = layerPaneController();
    const std::int32_t t = c.temporaryLayerIndex();
    std::int32_t index = m_layer;
    TpLayerItem* target = this;
    if (t >= 1) {
        c.beginLayerChange();
        if (m_owner != nullptr && m_owner->currentLayer() < index) {
            --index;
            if (TpLayerItem* row = m_owner->rowForLayer(index)) {
                target = row;
            }
        }
    }
    // Kept alive across the change, which may rebuild the list.
    om::RefPtr<TpLayerItem> keep(target);
    c.setLayersVisible(on, {index}, m_stack);
    target->setEdited(true);
    target->refresh(true);
    if (m_owner != nullptr) {
        m_owner->invalidateRow(target);
    }
    if (m_eye != nullptr) {
        // Set after the change, because the tooltip asks the controller and has to offer the
        // opposite action now.
        m_eye->setLabel(eyeTooltip());
    }
    refreshPaneWindow();
    if (t >= 1) {
        c.endLayerChange();
    }
}

void TpLayerItem::onTransparencyLockToggled(bool on) {
    // The controller may rebuild the list inside the next call; this reference keeps the row alive
    // for the refresh that follows.
    om::RefPtr<TpLayerItem> keep(this);
    layerPaneController().setTransparencyLocked(on, {m_layer});
    // The tooltip is worked out after the setter has run, so it already names the next action.
    showToggledItem(m_transparencyLock, transparencyLockTooltip());
}

void TpLayerItem::onClippingMaskToggled(bool on) {
    om::RefPtr<TpLayerItem> keep(this);
    layerPaneController().setClippingMask(on, {m_layer});
    showToggledItem(m_clippingMask, clippingMaskTooltip());
}

// The common end of the lock, transparency and clipping toggles. It relies on the controller
// having been changed already, since refresh reads the new state back from there.
void TpLayerItem::showToggledItem(omUI::WindowLayoutItem* item, const omString::IString& tooltip) {
    m_edited = true;
    refresh(true);
    if (item != nullptr) {
        item->setLabel(tooltip);
    }
    refreshPaneWindow();
    if (m_owner != nullptr) {
        m_owner->invalidateRow(this);
    }
}

void TpLayerItem::onColorLabelMouse(omUI::MouseEvent& event) {
    if (!event.isDown()) {
        return;
    }
    TpLayerPaneControllerImpl& c = layerPaneController();
    om::RefPtr<TpLayerItem> keep(this);
    c.beginLayerChange();
    float x = 0;
    float y = 0;
    menuPoint(event, x, y);
    // A result above zero is taken as a choice made in the menu. The color is then read back from
    // the controller instead of being derived from the result. Any other result leaves the row as
    // it was, but the layer change is still ended.
    if (c.showColorLabelMenu(m_layer, x, y, true) > 0) {
        setColorLabel(c.colorLabel(m_layer));
        c.refresh(false, true);
    }
    c.endLayerChange();
}

// ---- TpLayerLayout ------------------------------------------------------------------------------------

TpLayerLayout::TpLayerLayout(TpLayersLayout* owner) : TpLayerItem(owner) {
    setInteractive(true);
    // Called from this constructor because the base constructor runs before the derived part
    // exists and could not build its items.
    build();
}

TpLayerLayout::~TpLayerLayout() = default;

// Puts the plain row together. The order counts: the eye column comes before the color label, and
// the move column before the transparency and clipping items, which are added to it without a null
// test.
void TpLayerLayout::build() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    const int w = c.listWidth();
    const int h = TpLayerPaneControllerImpl::defaultRowHeight();
    setSize(w, h);
    setFixedSize(w, h);
    // The eye is 20 high, so h - 22 leaves a gap of 2 below the top edge.
    buildEyeAndColor("eyeAndColor", h - 22, false);
    buildColorLabel();
    buildOpacitySlider(w);
    buildMoveColumn(w, h);
    const char* lockOn[4] = {"LayerLockTrans.png", "LayerLockTransOver.png", "LayerLockTransOver.png",
                             "LayerLockTransOver.png"};
    const char* lockOff[4] = {"LayerUnlockTrans.png", "LayerUnlockTransOver.png", "LayerUnlockTransOver.png",
                              "LayerUnlockTransOver.png"};
    m_transparencyLockRef = makeTwoState("lock_transparency", lockOn, lockOff, 25, 25);
    m_transparencyLock = m_transparencyLockRef.get();
    // Centers the 25-unit item in the row. For a height of 66 the value 20.5 is floored to 20,
    // which keeps the position whole.
    m_transparencyLock->setPosition(2.0, std::floor(h * 0.5 - 12.5));
    // The handler is declared in TpLayerItem, so its member pointer has that class type even when
    // named through TpLayerLayout. The cast makes the object pointer match it.
    omRTB::connect(m_transparencyLock->toggled, static_cast<TpLayerItem*>(this),
                   &TpLayerLayout::onTransparencyLockToggled, m_tracking);
    m_moveColumn->prependItem(m_transparencyLock);
    const char* overlayOn[4] = {"LockAndTransparencyOverlayImage.png", "LockAndTransparencyOverlayImage.png",
                                "LockAndTransparencyOverlayImage.png", "LockAndTransparencyOverlayImage.png"};
    const char* overlayOff[4] = {"LayerLockOverlayImage.png", "LayerLockOverlayImage.png",
                                 "LayerLockOverlayImage.png", "LayerLockOverlayImage.png"};
    m_lockedOverlayRef = makeTwoState("layer_locked_lock_transparency", overlayOn, overlayOff, 25, 25);
    m_lockedOverlay = m_lockedOverlayRef.get();
    // Same place as the transparency toggle it stands in for while the layer is locked. It takes
    // no input, so it only displays.
    m_lockedOverlay->setPosition(2.0, std::floor(h * 0.5 - 12.5));
    m_lockedOverlay->setInteractive(false);
    m_moveColumn->prependItem(m_lockedOverlay);
    const char* clipOn[4] = {"ClippingMaskOn.png", "ClippingMaskOn.png", "ClippingMaskOn.png", "ClippingMaskOn.png"};
    const char* clipOff[4] = {"ClippingMaskOff.png", "ClippingMaskOff.png", "ClippingMaskOff.png",
                              "ClippingMaskOff.png"};
    m_clippingMaskRef = makeTwoState("clipping_mask", clipOn, clipOff, 25, 25);
    m_clippingMask = m_clippingMaskRef.get();
    m_clippingMask->setPosition(2, 0);
    omRTB::connect(m_clippingMask->toggled, static_cast<TpLayerItem*>(this), &TpLayerLayout::onClippingMaskToggled,
                   m_tracking);
    m_moveColumn->prependItem(m_clippingMask);
    setColorLabelShown(m_stack != -1);
    setLockItemVisible(m_stack != -1);
    updateTransparencyLockItems(m_stack != -1);
    layout();
}

// Fits the row to the present list width. Both the slider and the move column are placed from the
// right edge, so their offsets must match those used when they were built.
void TpLayerLayout::relayout() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    const int w = c.listWidth();
    const int h = TpLayerPaneControllerImpl::defaultRowHeight();
    setSize(w, h);
    setFixedSize(w, h);
    if (m_eyeColumn != nullptr) {
        m_eyeColumn->setPosition(5, 0);
    }
    if (m_opacitySlider != nullptr) {
        m_opacitySlider->setPosition(w - 45, (h - 64) / 2);
    }
    if (m_moveColumn) {
        m_moveColumn->setPosition(w - 30, 0);
    }
    placeItems();
}

// Accepts the part of the row between the eye column, which ends at 5 + 20, and the controls on
// the right. With a width of 200, x has to be above 25 and at most 160. If the size is unknown the
// width counts as 0 and no point qualifies.
bool TpLayerLayout::isInMenuArea(const omLinear::Point2d& point) const {
    double w = 0;
    double h = 0;
    if (!getSize(w, h)) {
        w = 0;
    }
    return point.x > 25 && point.x <= w - 40;
}

// Returns true only when the rep was made by this call, which tells refresh that there is no
// picture yet. Tooltips are renewed for visible rows only.
bool TpLayerLayout::ensurePictureRepAndTooltips() {
    bool created = false;
    if (rep() == nullptr) {
        setRep(new omUI::GenericLayoutItemRep("LayerThumbnail"));
        created = true;
    }
    if (isVisible()) {
        if (m_eye != nullptr) {
            m_eye->setLabel(eyeTooltip());
        }
        if (m_colorLabel != nullptr) {
            m_colorLabel->setLabel(layerPaneText(u"Color Label"));
        }
        if (m_transparencyLock != nullptr) {
            m_transparencyLock->setLabel(transparencyLockTooltip());
        }
        if (m_mover) {
            m_mover->setLabel(reorderTooltip());
        }
        if (m_clippingMask != nullptr) {
            m_clippingMask->setLabel(clippingMaskTooltip());
        }
        if (m_lock != nullptr) {
            m_lock->setLabel(lockTooltip());
        }
    }
    return created;
}

// Brings the whole row in line with the controller. The picture is composed again only if forced
// or if the rep is new; states, names and visibility are set each time.
void TpLayerLayout::refresh(bool force) {
    TpLayerPaneControllerImpl& c = layerPaneController();
    const bool created = ensurePictureRepAndTooltips();
    if (created || force) {
        updateImage();
    }
    if (m_stack != -1) {
        const std::int32_t label = c.colorLabel(m_layer);
        if (label != m_colorLabelValue) {
            m_colorLabelValue = label;
            updateColorLabelImage(label);
        }
    }
    updateItemStates();
    updateLayerPaneTitle();
    // The name contains the layer index, so it is written again in case the row now stands for
    // another layer.
    setName(layerRowName(m_layer));
    updateMoverVisibility();
    if (m_eye != nullptr) {
        // Two separate states are involved: the item's state picks the on or off set of images,
        // and the rep's own state is put back to 0 within that set.
        m_eye->setState(c.isHidden(m_layer, m_stack) ? 2 : 1);
        if (m_eye->rep() != nullptr) {
            m_eye->rep()->setState(0);
        }
    }
    setColorLabelShown(m_stack != -1);
    // Runs after updateItemStates to override it: a row without a stack offers no eye,
    // transparency toggle or clipping mask.
    if (m_stack == -1) {
        setEyeItemVisible(false);
        updateTransparencyLockItems(false);
        if (m_clippingMask != nullptr) {
            m_clippingMask->setVisible(false);
        }
    } else {
        setEyeItemVisible(true);
    }
    const bool locked = c.isLocked(m_layer);
    const bool preserve = c.hasPreserveTransparency(m_layer);
    const bool clip = c.isClippingMask(m_layer);
    if (m_lock != nullptr) {
        m_lock->setState(locked ? 1 : 2);
    }
    // The toggle and its overlay swap places when the layer is locked, so both carry the same
    // transparency state.
    for (TpLayerDoubleStateLayoutItem* item : {m_transparencyLock, m_lockedOverlay}) {
        if (item != nullptr) {
            item->setState(preserve ? 1 : 2);
        }
    }
    if (m_clippingMask != nullptr) {
        m_clippingMask->setState(clip ? 1 : 2);
    }
    // currentOpacity belongs to the current layer, so other rows must not show it on their
    // sliders.
    if (isCurrentInOwner() && hasPosition()) {
        setOpacity(c.currentOpacity(), false);
    }
    for (TpLayerDoubleStateLayoutItem* item : {m_lock, m_transparencyLock, m_lockedOverlay, m_clippingMask}) {
        if (item != nullptr && item->rep() != nullptr) {
            item->rep()->setState(0);
        }
    }
}

// Makes sure a rep exists before the picture is composed, since the image is stored in it. The
// cast skips the store if the rep is of a kind that takes no image.
void TpLayerLayout::updateImage() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    c.updateScaleFactor();
    ensurePictureRepAndTooltips();
    const bool multi = m_owner != nullptr && m_owner->hasMultipleSelection();
    TpLayerPaneControllerImpl::Picture picture = c.makeRowPicture(m_stack, m_layer, m_dropMode, false, m_selected, multi);
    if (auto* generic = dynamic_cast<omUI::GenericLayoutItemRep*>(rep())) {
        generic->setImage(wrapped(picture.get()).get());
    }
}

// Asks for the same picture in its drag form and as unselected, whatever the row's own selection
// is. The row's rep is left alone.
om::RefPtr<omUI::Image> TpLayerLayout::dragImage() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    c.updateScaleFactor();
    const bool multi = m_owner != nullptr && m_owner->hasMultipleSelection();
    TpLayerPaneControllerImpl::Picture picture = c.makeRowPicture(m_stack, m_layer, m_dropMode, true, false, multi);
    return wrapped(picture.get());
}

// ---- TpLayerGroupFolderItem ----------------------------------------------------------------------------

TpLayerGroupFolderItem::TpLayerGroupFolderItem(TpLayersLayout* owner) : TpLayerItem(owner) {
    setInteractive(true);
    build();
}

TpLayerGroupFolderItem::~TpLayerGroupFolderItem() { m_picture = nullptr; }

// Puts the group row together, again with each column before its contents. The width comes from
// the content width, not the list width used by plain rows.
void TpLayerGroupFolderItem::build() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    m_width = c.rowContentWidth();
    m_height = TpLayerPaneControllerImpl::defaultRowHeight();
    setSize(m_width, m_height);
    setFixedSize(m_width, m_height);
    // The eye column holds three 20-unit items. For a height of 66 the eye sits at 43, the lock at
    // 23 and the color label at 2, so they stack without overlapping.
    buildEyeAndColor("m_eyeAndColorLayout", (m_height + 20) / 2, true);
    const char* lockOn[4] = {"LockOverlayImage.png", "LockOverlayImage.png", "LockOverlayImage.png",
                             "LockOverlayImage.png"};
    const char* lockOff[4] = {"LayerUnlock.png", "LayerUnlock.png", "LayerUnlock.png", "LayerUnlock.png"};
    m_lockRef = makeTwoState("lock", lockOn, lockOff, 20, 20);
    m_lock = m_lockRef.get();
    m_lock->setPosition(0.0, std::floor(m_height * 0.5 - 10));
    omRTB::connect(m_lock->toggled, this, &TpLayerGroupFolderItem::onLockToggled, m_tracking);
    m_eyeColumn->prependItem(m_lock);
    buildColorLabel();
    // The closed folder is the "on" set, so state 1 means collapsed and state 2 open.
    // onFolderToggled relies on this when it passes its flag on as collapsed.
    const char* closed[4] = {"layergroup_close.png", "layergroup_close_over.png", "layergroup_close.png",
                             "layergroup_close.png"};
    const char* opened[4] = {"layergroup_open.png", "layergroup_open_over.png", "layergroup_open.png",
                             "layergroup_open.png"};
    m_folderIcon = makeTwoState("FolderIcon", closed, opened, 20, 20);
    m_folderIcon->setState(2);
    m_folderIcon->setPosition(28, (m_height - 20) / 2);
    addItem(m_folderIcon.get());
    omRTB::connect(m_folderIcon->toggled, this, &TpLayerGroupFolderItem::onFolderToggled, m_tracking);
    buildOpacitySlider(m_width);
    buildMoveColumn(m_width, m_height);
    // Must follow buildMoveColumn, which creates the mover.
    m_mover->setLabel(reorderTooltip());
    layout();
}

void TpLayerGroupFolderItem::relayout() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    m_width = c.rowContentWidth();
    m_height = TpLayerPaneControllerImpl::defaultRowHeight();
    setSize(m_width, m_height);
    setFixedSize(m_width, m_height);
    if (m_eyeColumn != nullptr) {
        m_eyeColumn->setPosition(5, 0);
    }
    if (m_opacitySlider != nullptr) {
        m_opacitySlider->setPosition(m_width - 45, (66 - 64) / 2);
    }
    if (m_moveColumn) {
        m_moveColumn->setPosition(m_width - 30, 0);
    }
    placeItems();
}

// The folder icon's left edge in picture pixels. With a step of 20 and an inset of 10, level 0
// gives 20 and level 2 gives 50; the inset counts only for nested groups.
std::int32_t TpLayerGroupFolderItem::folderEdge() const {
    TpLayerPaneControllerImpl& c = layerPaneController();
    const std::int32_t step = c.indentStep();
    return m_indentLevel > 0 ? c.thumbnailInset() + m_indentLevel * step : step;
}

void TpLayerGroupFolderItem::setIndentLevel(std::int32_t level) {
    m_indentLevel = level;
    const float s = paneScale();
    if (m_folderIcon) {
        // folderEdge is in pixels but items are placed in layout units, so it is divided by the
        // scale: an edge of 30 at scale 1.5 becomes 20. A change of scale calls for setting the
        // level again.
        m_folderIcon->setPosition(double(omUI::roundToInt(folderEdge() / s)), double((m_height - 20) / 2));
    }
}

// Stops further from the right edge than a plain row does: with a width of 200, x may reach 142.
// An unknown size again matches no point.
bool TpLayerGroupFolderItem::isInMenuArea(const omLinear::Point2d& point) const {
    double w = 0;
    double h = 0;
    if (!getSize(w, h)) {
        w = 0;
    }
    return point.x > 25 && point.x <= w - 58;
}

IString TpLayerGroupFolderItem::lockTooltip() const {
    return layerPaneText(layerPaneController().isLocked(m_layer) ? u"Unlock Group" : u"Lock Group");
}

void TpLayerGroupFolderItem::refresh(bool force) {
    TpLayerPaneControllerImpl& c = layerPaneController();
    updateItemStates();
    if (force) {
        updateImage();
    }
    setName(groupRowName(m_layer));
    if (m_eye != nullptr) {
        m_eye->setState(c.isHidden(m_layer, m_stack) ? 2 : 1);
        if (m_eye->rep() != nullptr) {
            m_eye->rep()->setState(0);
        }
        m_eye->setLabel(eyeTooltip());
    }
    if (m_lock != nullptr) {
        m_lock->setState(c.isLocked(m_layer) ? 1 : 2);
        m_lock->setLabel(lockTooltip());
    }
    if (m_colorLabel != nullptr) {
        m_colorLabel->setLabel(layerPaneText(u"Color Label"));
    }
    if (m_folderIcon) {
        m_folderIcon->setState(c.isGroupCollapsed(m_layer) ? 1 : 2);
        // An icon at m_width - 68 ends at m_width - 48, just short of the slider at m_width - 45.
        // Deeper nesting would run into it, so the icon is hidden, but only on the current row
        // without a multiple selection, where the slider can appear.
        const bool crowded = m_folderIcon->frame().x() > m_width - 68 && isCurrentInOwner() &&
                             (m_owner == nullptr || !m_owner->hasMultipleSelection());
        m_folderIcon->setVisible(!crowded);
    }
    const std::int32_t label = c.colorLabel(m_layer);
    if (label != m_colorLabelValue) {
        m_colorLabelValue = label;
        updateColorLabelImage(label);
    }
    if (m_owner != nullptr && m_owner->refreshListedCount(false) <= 1 && m_mover) {
        m_mover->setVisible(false);
    }
    if (isCurrentInOwner()) {
        setOpacity(c.currentOpacity(), false);
    }
}

void TpLayerGroupFolderItem::updateImage() {
    if (rep() == nullptr) {
        setRep(new TpPaneGenericItemRep("LayerGroupThumbnail"));
    }
    if (auto* generic = dynamic_cast<omUI::GenericLayoutItemRep*>(rep())) {
        generic->setImage(wrapped(composeRowPicture().get()).get());
    }
}

// Draws the group name, shortened to the room right of the folder icon. At scale 1 with a width of
// 200 and an edge of 20, the text starts at 40 and gets 175 - 40 = 135 pixels. It returns null
// when there is no room or no surface, and both callers test for that.
om::RefPtr<ilKVMemoryImg> TpLayerGroupFolderItem::renderName(const IString& text) {
    const float s = paneScale();
    const int offset = omUI::roundToInt(folderEdge() / s) + px(20);
    const int avail = std::max(0, px(m_width - 25) - offset);
    if (avail == 0) {
        return nullptr;
    }
    om::RefPtr<TpDrawImage> surface = createDrawImage(avail, int(std::trunc(24 * s)));
    if (!surface) {
        return nullptr;
    }
    const float size = 9.0f * s;
    const IString font(u"Microsoft Sans Serif");
    const IString shown = fitTextToWidth(*surface, text, float(avail), size, font, 0);
    const PaintColor black{0, 0, 0, 1};
    // shown and font are named locals, so the strings behind these pointers last through drawText.
    // Null pointers are replaced by "" below.
    const char* utf8 = shown.asUTF8();
    const char* family = font.asUTF8();
    surface->drawText(utf8 != nullptr ? utf8 : "", 2 * s, 2 * s, size, &black, 0, family != nullptr ? family : "",
                      nullptr);
    // The draw image writes blue first; the pictures are red first.
    ilKVMemoryImg::swapRedBlue(surface.get());
    return om::RefPtr<ilKVMemoryImg>(surface.get());
}

// Paints the row from back to front: indent, background, shadow, mark, name, control area, menu
// marker, dimming, selection frame, drop marks. Each step covers the ones before it, so the order
// is part of the result. The returned picture is the one held in m_picture, and a later call may
// paint over it.
om::RefPtr<ilKVMemoryImg> TpLayerGroupFolderItem::composeRowPicture() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    c.updateScaleFactor();
    const bool multi = m_owner != nullptr && m_owner->hasMultipleSelection();
    const bool isCurrent = c.isCurrentRow(m_layer, m_stack);
    const std::int32_t step = c.indentStep();
    const std::int32_t n = m_indentLevel;
    const float s = paneScale();
    const int W = px(m_width);
    const int Hp = px(m_height);
    // Deep nesting cannot push the indent past the row: level 12 with a step of 20 in a row 200
    // wide gives 200, and the background loops then draw nothing.
    const int indent = std::min(W, n * step);
    if (!m_picture || m_picture->size.x != W || m_picture->size.y != Hp) {
        m_picture = blankPicture(W, Hp);
    } else {
        // A picture of the right size is used again. It has to be zeroed first because the drawing
        // below blends over what is there. The factor 4 is the bytes per pixel, and the product is
        // formed in size_t.
        std::fill(static_cast<std::uint8_t*>(m_picture->pixelData),
                  static_cast<std::uint8_t*>(m_picture->pixelData) + std::size_t(W) * std::size_t(Hp) * 4, 0);
    }
    if (!m_picture) {
        return nullptr;
    }
    fillRows(m_picture.get(), 0, 0, indent, Hp, kIndentColor);
    // The loops advance by the tile's size, so a tile with a zero side would never let them end.
    if (Picture background = c.rowBackground(); background && background->size.x > 0 && background->size.y > 0) {
        for (int y = 0; y < Hp; y += background->size.y) {
            for (int x = indent; x < W; x += background->size.x) {
                drawOver(m_picture.get(), background.get(), x, y);
            }
        }
    }
    if (n > 0) {
        drawOver(m_picture.get(), c.leftShadow().get(), indent - c.shadowOffset(), 0);
    }
    if (Picture mark = c.groupMark()) {
        drawOver(m_picture.get(), mark.get(), n > 0 ? indent : step, 0);
    }
    // Starts as false so that it has a defined value whether or not isHidden writes to it. The row
    // is dimmed if either answer is true.
    bool effective = false;
    const bool hidden = c.isHidden(m_layer, m_stack, &effective);
    const IString name = c.layerName(m_layer);
    if (!name.isEmpty()) {
        if (Picture text = renderName(name)) {
            // Picture y counts down from the top, so this sets the name against the bottom edge,
            // one step right of the indent.
            drawOver(m_picture.get(), text.get(), (n + 1) * step, Hp - text->size.y);
        }
    }
    if (m_selected) {
        // Lays the background over the last 40 units once more, so the end of a long name does not
        // show behind the controls. At scale 1 and a width of 200 it starts at 160. A background
        // of zero height still advances by one pixel.
        if (Picture background = c.rowBackground(); background && background->size.x > 0) {
            const int from = omUI::roundToInt((m_width - 40) * s);
            for (int y = 0; y < Hp; y += std::max(1, int(background->size.y))) {
                for (int x = from; x < W; x += background->size.x) {
                    drawOver(m_picture.get(), background.get(), x, y);
                }
            }
        }
    }
    if (isCurrent && !multi && m_selected) {
        if (Picture marker = c.menuMarker()) {
            drawOver(m_picture.get(), marker.get(), (W - marker->size.x) / 2, (Hp - marker->size.y) / 2);
        }
    }
    Picture result = m_picture;
    // Dimming comes before the selection frame and the drop marks, so those keep their full
    // strength on a hidden group. The dimmed copy also replaces m_picture, so both names still
    // mean the same picture.
    if (hidden || effective) {
        result = withOpacity(m_picture.get(), 0.7f);
        if (!result) {
            return nullptr;
        }
        m_picture = result;
    }
    if (m_selected) {
        // At small scales px(1) can round to 0; the minimum of 1 keeps the frame visible.
        const int t = std::max(1, px(1));
        fillRows(result.get(), 0, 0, t, Hp, kSelectionColor);
        fillRows(result.get(), 0, 0, W, t, kSelectionColor);
        fillRows(result.get(), W - t, 0, t, Hp, kSelectionColor);
        fillRows(result.get(), 0, Hp - t, W, t, kSelectionColor);
    }
    const int d = px(2);
    // The drop marks show where a dragged row would land: a bar at the top for above, a full frame
    // for into the group, a bar at the bottom for below. They come last, so they cover the
    // selection frame.
    if (m_dropMode == kDropAbove) {
        fillRows(result.get(), 0, 0, W, d, kSelectionColor);
    } else if (m_dropMode == kDropInto) {
        fillRows(result.get(), 0, 0, W, d, kSelectionColor);
        fillRows(result.get(), 0, 0, d, Hp, kSelectionColor);
        fillRows(result.get(), 0, Hp - d, W, d, kSelectionColor);
        fillRows(result.get(), W - d, 0, d, Hp, kSelectionColor);
    } else if (m_dropMode == kDropBelow) {
        fillRows(result.get(), 0, Hp - d, W, d, kSelectionColor);
    }
    return result;
}

// Draws the upper card of the drag picture: background, folder icon and name. The card is
// stretched to the row's width with its corners kept, and a blank picture takes its place if there
// is none. Without either it returns null.
om::RefPtr<ilKVMemoryImg> TpLayerGroupFolderItem::composeDragTop() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    const float s = paneScale();
    const int corner = px(6);
    Picture top;
    if (Picture card = c.reorderBackground()) {
        top = nineSliceImage(card.get(), corner, corner, corner, corner, card->size.y, px(m_width));
    }
    if (!top) {
        top = blankPicture(px(m_width), px(m_height));
    }
    if (!top) {
        return nullptr;
    }
    if (m_folderIcon) {
        // Takes the image from the rep of the present state, so the dragged card shows the folder
        // open or closed as the row does.
        auto* rep = dynamic_cast<TpPaneGenericItemRep*>(m_folderIcon->state() == 1 ? m_folderIcon->onRep()
                                                                                    : m_folderIcon->offRep());
        if (rep != nullptr) {
            if (ilImage* icon = rep->ilImageForState(0)) {
                const omUI::Rectangle f = m_folderIcon->frame();
                // Turns the icon's bottom-based layout position into a top-based picture position.
                // At scale 1, with a card 66 high, an icon 20 high and y at 23, it gives 66 - 28 -
                // 20 = 18.
                const int iconTop = top->size.y - omUI::roundToInt(f.y() * s + px(5)) - icon->size.y;
                drawOver(top.get(), icon, px(f.x()), iconTop);
            }
        }
    }
    const IString name = c.layerName(m_layer);
    if (!name.isEmpty()) {
        if (Picture text = renderName(name)) {
            drawOver(top.get(), text.get(), folderEdge() + px(2) + px(20), (top->size.y - text->size.y) / 2);
        }
    }
    return top;
}

// Lays the group's own card over the stack image from the controller. If there is no stack image
// the card is used alone, and if both are missing the result is null.
om::RefPtr<omUI::Image> TpLayerGroupFolderItem::dragImage() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    c.updateScaleFactor();
    Picture top = composeDragTop();
    Picture base = c.makeDragStackImage();
    if (!base) {
        return wrapped(top.get());
    }
    if (top) {
        drawOver(base.get(), top.get(), 0, 0);
    }
    return wrapped(base.get());
}

void TpLayerGroupFolderItem::onLockToggled(bool on) {
    om::RefPtr<TpLayerItem> keep(this);
    // The lock shown on the row is the row's own group's: it acts on that group, selected or not.
    layerPaneController().setLayersLocked(on, {m_layer});
    showToggledItem(m_lock, lockTooltip());
}

// Nothing of the row is used after this call, so unlike the other toggle handlers it needs no
// reference to keep the row alive.
void TpLayerGroupFolderItem::onFolderToggled(bool on) { layerPaneController().setGroupCollapsed(on, m_layer); }
