/*
 * Matches a dragged object with the places that take it, by the runtime type of the payload.
 * Registration builds one info per payload type with a list of droppables. beginDrag selects the
 * info, findDropTarget records the zone and droppable under the pointer, and dropImage serves the
 * picture of that droppable until endDrag resets the drag state.
 */
#include "Toolkit/Panes/DragAndDrop.h"

#include <typeinfo>

#include "Image/Memory/KVMemoryImg.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Panes/PaneScrolling.h"

namespace {

bool sameKind(const om::ReferenceCount* a, const om::ReferenceCount* b) {
    // Compares the exact dynamic types, so an object of a derived class does not match a prototype
    // of its base. Null matches nothing, not even null.
    return a != nullptr && b != nullptr && typeid(*a) == typeid(*b);
}

}  // namespace

TpDragAndDropManager::TpDragAndDropManager() = default;
TpDragAndDropManager::~TpDragAndDropManager() = default;

TpDragAndDropInfo* TpDragAndDropManager::infoOfKind(const om::ReferenceCount* object) const {
    for (const auto& info : m_infos) {
        if (sameKind(info->prototype.get(), object)) {
            return info.get();
        }
    }
    return nullptr;
}

void TpDragAndDropManager::registerDroppable(om::ReferenceCount* prototype, om::ReferenceCount* target,
                                             om::ReferenceCount* key,
                                             const std::vector<omUI::WindowLayoutItem*>& zones,
                                             const omString::IString& imageName, std::int32_t imageX,
                                             std::int32_t imageY, TpDropAcceptTest accept) {
    if (prototype == nullptr) {
        return;
    }
    TpDragAndDropInfo* info = infoOfKind(prototype);
    // A second registration for the same payload type joins the existing info, and the first
    // prototype stays as its representative.
    if (info == nullptr) {
        om::RefPtr<TpDragAndDropInfo> made(new TpDragAndDropInfo());
        made->prototype = prototype;
        m_infos.push_back(made);
        info = made.get();
    }
    om::RefPtr<TpDroppableInfo> droppable(new TpDroppableInfo());
    droppable->target = target;
    droppable->key = key;
    droppable->zones = zones;
    droppable->imageName = imageName;
    droppable->imageX = imageX;
    droppable->imageY = imageY;
    droppable->accept = std::move(accept);
    // The order of registration is the order in which findDropTarget tries the droppables.
    info->droppables.push_back(droppable);
}

void TpDragAndDropManager::setDropZones(om::ReferenceCount* payload, om::ReferenceCount* key,
                                        const std::vector<omUI::WindowLayoutItem*>& zones) {
    TpDragAndDropInfo* info = infoOfKind(payload);
    if (info == nullptr || key == nullptr) {
        return;
    }
    for (const auto& droppable : info->droppables) {
        // The key is matched by type as well, and the first match ends the search. A droppable
        // registered with a null key cannot be reached here.
        if (sameKind(droppable->key.get(), key)) {
            droppable->zones = zones;
            return;
        }
    }
}

bool TpDragAndDropManager::beginDrag(om::ReferenceCount* payload) {
    m_payload = payload;
    m_info = infoOfKind(payload);
    // An unregistered type, or a null payload, leaves no drag running.
    if (!m_info) {
        m_payload = nullptr;
        return false;
    }
    return true;
}

bool TpDragAndDropManager::findDropTarget(omUI::Window* window, const omUI::MouseEvent& event) {
    if (!m_info || window == nullptr) {
        return false;
    }
    const omLinear::Point2d& point = event.localPosition();
    for (const auto& droppable : m_info->droppables) {
        // Cleared for every droppable tried, so a search without success leaves no target behind
        // and dropImage then answers false.
        m_zone = nullptr;
        m_droppable = nullptr;
        for (omUI::WindowLayoutItem* zone : droppable->zones) {
            omUI::Rectangle frame;
            if (zone == nullptr || !omUI::findLayoutItemFrame(window, zone, frame)) {
                continue;  // not in this window
            }
            // Half-open, so adjoining zones do not share an edge: a zone at x 100 with width 50
            // holds 100 but not 150.
            const bool inside = point.x >= frame.x() && point.x < frame.x() + frame.width() && point.y >= frame.y() &&
                                point.y < frame.y() + frame.height();
            if (!inside) {
                continue;
            }
            // A droppable without a test accepts any point in its zones.
            if (!droppable->accept || droppable->accept(zone, point)) {
                m_zone = zone;
                m_droppable = droppable;
                return true;
            }
            // When zones overlap and the first refuses, the later zones of this droppable are not
            // asked; the search moves on to the next droppable.
            break;  // the first zone holding the point decides for this droppable
        }
    }
    return false;
}

bool TpDragAndDropManager::dropImage(om::RefPtr<omUI::Image>& image, std::int32_t& x, std::int32_t& y) {
    if (!m_droppable) {
        return false;
    }
    // Loaded on first request and then kept. A failed load is tried again on the next call, and
    // the method still answers true with a null image, so callers must check the image too.
    if (!m_droppable->image && !m_droppable->imageName.isEmpty()) {
        if (om::RefPtr<ilKVMemoryImg> loaded = loadPaneImage(m_droppable->imageName, false)) {
            m_droppable->image = new omUI::Image(loaded.get(), 1.0f);
        }
    }
    image = m_droppable->image;
    x = m_droppable->imageX;
    y = m_droppable->imageY;
    return true;
}

void TpDragAndDropManager::endDrag() {
    m_payload = nullptr;
    m_info = nullptr;
    m_zone = nullptr;
    m_droppable = nullptr;
}

void TpDragAndDropManager::clear() {
    // The drag ends first, so that m_info and m_droppable do not refer to entries the list has
    // dropped.
    endDrag();
    m_infos.clear();
}

void TpDragAndDropManager::releaseImages() {
    for (const auto& info : m_infos) {
        for (const auto& droppable : info->droppables) {
            // The image name stays, so the next dropImage loads the picture again.
            droppable->image = nullptr;
        }
    }
}
