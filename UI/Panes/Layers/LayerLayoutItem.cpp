/*
 * Passes each mouse event to the item's listeners and reports it as taken, declines leaves, and
 * drops its callback connections when it is destroyed.
 */
#include "UI/Panes/Layers/LayerLayoutItem.h"

#include "Toolkit/Input/Events.h"

TpLayerLayoutItem::TpLayerLayoutItem(const omString::CString& name) : omUI::WindowLayoutItem(name) {}

TpLayerLayoutItem::~TpLayerLayoutItem() {
    m_owner = nullptr;
    toggled.clear();
    mouseEvent.clear();
}

bool TpLayerLayoutItem::onMouseEvent(omUI::MouseEvent& event) {
    mouseEvent.emitArgs<omUI::MouseEvent&>(event);
    return true;
}

bool TpLayerLayoutItem::onLeave() { return false; }
