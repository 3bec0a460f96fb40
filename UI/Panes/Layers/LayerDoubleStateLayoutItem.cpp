/*
 * Keeps two reps and makes one of them current as the state changes; the highlight is set on
 * whichever is current. Presses and owner calls both change the state through setState.
 */
#include "UI/Panes/Layers/LayerDoubleStateLayoutItem.h"

#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"

TpLayerDoubleStateLayoutItem::TpLayerDoubleStateLayoutItem(const omString::CString& name) : TpLayerLayoutItem(name) {}

TpLayerDoubleStateLayoutItem::~TpLayerDoubleStateLayoutItem() {
    m_offRep.reset();
    m_onRep.reset();
}

void TpLayerDoubleStateLayoutItem::setOnRep(omUI::WindowLayoutItemRep* rep) {
    m_onRep = rep;
    if (this->rep() == nullptr && rep != nullptr) {
        setRep(rep);
        setHighlight(false);
    }
}

void TpLayerDoubleStateLayoutItem::setOffRep(omUI::WindowLayoutItemRep* rep) { m_offRep = rep; }

void TpLayerDoubleStateLayoutItem::setState(std::int32_t state) {
    if (state == m_state) {
        return;
    }
    m_state = state;
    omUI::WindowLayoutItemRep* shown = state == 1 ? m_onRep.get() : m_offRep.get();
    if (shown != nullptr) {
        shown->resetImages();
    }
    // A missing rep leaves the item with none, so highlighting does nothing until one is set.
    setRep(shown);
}

void TpLayerDoubleStateLayoutItem::toggle() { setState(m_state == 1 ? 2 : 1); }

bool TpLayerDoubleStateLayoutItem::onMouseEvent(omUI::MouseEvent& event) {
    if (event.isDown()) {
        toggle();
        // Sent after the flip: a first press in state 0 moves to 1 and sends true.
        toggled.emitBool(m_state == 1);
    }
    // Comes after the toggle so that the newly shown rep is lit, not the one just replaced.
    setHighlight(true);
    return true;
}

bool TpLayerDoubleStateLayoutItem::onLeave() {
    setHighlight(false);
    return true;
}

void TpLayerDoubleStateLayoutItem::setHighlight(bool on) {
    omUI::WindowLayoutItemRep* current = rep();
    // A disabled rep keeps its look.
    if (current != nullptr && !current->isDisabled()) {
        current->setState(on ? omUI::WindowLayoutItemRep::kOver : omUI::WindowLayoutItemRep::kNormal);
    }
}
