/*
 * Applies one operation to all of a guide's handles and decides whether the pen belongs to the
 * close handle or to the snapped stroke. penDown makes that choice and records it in the tool's
 * own active-handle field, which penMove and penUp then follow, even when the pen leaves the
 * handle.
 */
#include "Tools/Guides/GuideHandles.h"

#include <algorithm>

void TpGuideHandles::setVisible(bool on) {
    for (auto& h : m_slots) {
        if (h != nullptr) {
            h->setVisible(on);
        }
    }
}

void TpGuideHandles::highlight(const TpPenEvent& event) {
    if (TpSnapTool::isPanZoomActive()) {
        return;
    }
    for (auto& h : m_slots) {
        if (h != nullptr) {
            h->setState(h->hitTest(event) ? 1 : 0);
        }
    }
}

bool TpGuideHandles::isUnder(const TpPenEvent& event) const {
    return std::any_of(m_slots.begin(), m_slots.end(),
                       [&](auto& h) { return h != nullptr && h->hitTest(event); });
}

void TpGuideHandles::penDown(const TpPenEvent& event) {
    TpManipulator* close = m_slots[m_close].get();
    if (close == nullptr || !close->hitTest(event)) {
        m_tool.beginSnapStroke(event);
        return;
    }
    m_active = int32_t(m_close);
    close->setState(2);
    close->penDown(event);
}

void TpGuideHandles::penMove(const TpPenEvent& event) {
    if (!closeIsActive()) {
        m_tool.continueSnapStroke(event);
        return;
    }
    m_slots[m_close]->penDrag(event);
}

void TpGuideHandles::penUp(const TpPenEvent& event) {
    if (!closeIsActive()) {
        m_tool.endSnapStroke(event);
        return;
    }
    // The number is given back before the handle sees the pen-up, so the tool already has no
    // active handle when the click runs.
    m_active = m_none;
    // The click may hide the guide, which deletes the handle.
    m_slots[m_close]->penUp(event);
}
