#pragma once
// The registry of drop zones for drags between own-drawn panes. A kind of dragged thing is the dynamic
// type of a prototype object; for each kind, droppables name the layout items (zones) that accept it,
// an image to show there and an optional accept test. While dragging, the registry answers which zone
// and droppable lie under the pointer (the first registered wins overlaps unless its test refuses);
// moving the image and dropping are the panes' own business.

#include <cstdint>
#include <functional>
#include <vector>

#include "Base/Linear/Vector2.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"

namespace omUI {
class Image;
class MouseEvent;
class Window;
class WindowLayoutItem;
}  // namespace omUI

// zone, point in the window's logical units.
using TpDropAcceptTest = std::function<bool(omUI::WindowLayoutItem*, const omLinear::Point2d&)>;

class TpDroppableInfo : public om::ReferenceCount {
public:
    om::RefPtr<om::ReferenceCount> target;
    om::RefPtr<om::ReferenceCount> key;
    std::vector<omUI::WindowLayoutItem*> zones;
    omString::IString imageName;
    om::RefPtr<omUI::Image> image;
    std::int32_t imageX = 0;
    std::int32_t imageY = 0;
    TpDropAcceptTest accept;
};

class TpDragAndDropInfo : public om::ReferenceCount {
public:
    om::RefPtr<om::ReferenceCount> prototype;
    std::vector<om::RefPtr<TpDroppableInfo>> droppables;
};

class TpDragAndDropManager : public om::ReferenceCount {
public:
    TpDragAndDropManager();
    ~TpDragAndDropManager() override;

    void registerDroppable(om::ReferenceCount* prototype, om::ReferenceCount* target, om::ReferenceCount* key,
                           const std::vector<omUI::WindowLayoutItem*>& zones, const omString::IString& imageName,
                           std::int32_t imageX, std::int32_t imageY, TpDropAcceptTest accept = {});
    void setDropZones(om::ReferenceCount* payload, om::ReferenceCount* key,
                      const std::vector<omUI::WindowLayoutItem*>& zones);
    // False, and no drag, for a payload of a kind nobody registered.
    bool beginDrag(om::ReferenceCount* payload);
    bool findDropTarget(omUI::Window* window, const omUI::MouseEvent& event);
    bool dropImage(om::RefPtr<omUI::Image>& image, std::int32_t& x, std::int32_t& y);
    void endDrag();
    // endDrag, and every registration goes.
    void clear();
    bool isDragging() const { return m_payload.get() != nullptr; }
    void releaseImages();

    omUI::WindowLayoutItem* currentZone() const { return m_zone; }
    TpDroppableInfo* currentDroppable() const { return m_droppable.get(); }

private:
    TpDragAndDropInfo* infoOfKind(const om::ReferenceCount* object) const;

    std::vector<om::RefPtr<TpDragAndDropInfo>> m_infos;
    om::RefPtr<om::ReferenceCount> m_payload;
    om::RefPtr<TpDragAndDropInfo> m_info;
    omUI::WindowLayoutItem* m_zone = nullptr;
    om::RefPtr<TpDroppableInfo> m_droppable;
};
