/*
 * Keeps up to sixteen command descriptions by compass index and mirrors them into the image items
 * of a marking menu. Both the base class and the command-id layer above it fill positions through
 * setItem, which stores a private copy in the slot and then updates or creates the menu item
 * there. The item's user data points at that copy without owning it, so slot and item must change
 * together.
 */
#include "Canvas/MarkingMenus/MarkingMenu.h"

omMarkingMenu::omMarkingMenu(TpPindleViewController* controller)
    : m_menu(newWinMarkMenu()), m_controller(controller) {
    m_menu->setKeepOnScreen(false);
}

omMarkingMenu::~omMarkingMenu() = default;

// Copies only the even positions, the eight main directions; odd slots keep what they had. The
// menu itself is not shared: setItem rebuilds each entry in this object's own menu from fresh
// copies.
omMarkingMenu& omMarkingMenu::operator=(const omMarkingMenu& other) {
    if (this == &other) {
        return *this;
    }
    for (int32_t i = 0; i < 16; i += 2) {
        if (other.m_slots[i]) {
            setItem(i, *other.m_slots[i]);
        } else {
            m_slots[i] = nullptr;
        }
    }
    m_controller = other.m_controller;
    return *this;
}

const TpMMItemInfo* omMarkingMenu::slot(int32_t compassIndex) const {
    return compassIndex >= 0 && compassIndex < 16 ? m_slots[compassIndex].get() : nullptr;
}

void omMarkingMenu::setItem(int32_t compassIndex, const TpMMItemInfo& info) {
    if (compassIndex < 0 || compassIndex > 15) {
        return;
    }
    om::RefPtr<TpMMItemInfo> copy = new TpMMItemInfo;
    copy->commandId = info.commandId;
    copy->tooltip = info.tooltip;
    copy->image = info.image;
    copy->highlightImage = info.highlightImage;
    copy->disabledImage = info.disabledImage;
    m_slots[compassIndex] = copy;
    // An existing item is changed in place because addImageItem refuses a used index; its state
    // and visibility carry over.
    omMarkItem* item = m_menu->itemAtIndex(compassIndex);
    if (item != nullptr) {
        if (item->isImageItem()) {
            auto* image = static_cast<omMarkImageItem*>(item);
            image->setImage(copy->image);
            image->setHighlightImage(copy->highlightImage);
            image->setDisabledImage(copy->disabledImage);
            image->setTooltip(copy->tooltip);
            image->setId(copy->commandId);
        }
    } else {
        item = m_menu->addImageItem(copy->image, copy->highlightImage, copy->disabledImage, copy->tooltip,
                                    copy->commandId, compassIndex);
        if (item == nullptr) {
            return;
        }
    }
    // A raw pointer: the reference in m_slots is what keeps the info alive.
    item->setUserData(copy.get());
}

// Empty positions are written as 0, and keys outside kAddOrder stay untouched in the map.
void omMarkingMenu::commandsByPosition(std::map<int32_t, int32_t>& out) const {
    for (const int32_t index : kAddOrder) {
        out[index] = m_slots[index] ? m_slots[index]->commandId : 0;
    }
}

int32_t omMarkingMenu::highlightedPosition() const {
    const omMarkItem* highlighted = m_menu->highlightedItem();
    for (const int32_t index : kAddOrder) {
        if (m_menu->itemAtIndex(index) == highlighted) {
            return index;
        }
    }
    // With no match the answer is north: 4 sixteenths of the circle from east is 90 degrees.
    return 4;
}

void omMarkingMenu::setPositionEnabled(int32_t compassIndex, bool enabled) {
    if (omMarkItem* item = m_menu->itemAtIndex(compassIndex)) {
        item->setState(enabled ? omMarkItem::kNormal : omMarkItem::kDisabled);
    }
}

void omMarkingMenu::setPositionVisible(int32_t compassIndex, bool visible) {
    if (omMarkItem* item = m_menu->itemAtIndex(compassIndex)) {
        item->setVisible(visible);
    }
}

TpMarkingMenu::TpMarkingMenu(TpPindleViewController* controller, const int32_t ids[8]) : omMarkingMenu(controller) {
    setCommands(ids);
    ready = true;
}

void TpMarkingMenu::setCommands(const int32_t ids[8]) {
    registerLibraryBrushItems();
    // From grid order to add order: N, NE, E, SE, S, SW, W, NW.
    int32_t ordered[8] = {ids[1], ids[2], ids[4], ids[7], ids[6], ids[5], ids[3], ids[0]};
    const TpMMBrushServices& brushes = TpMMBrushServices::current();
    // A brush command without a brush falls back to the first brush of the current set, so several
    // such ids can end up as the same command.
    for (int32_t& id : ordered) {
        std::int32_t number = 0;
        if (id != 0 && brushCommandFromCommandId(id, number) && brushes.hasBrushForCommand != nullptr &&
            !brushes.hasBrushForCommand(uint32_t(number)) && brushes.commandOfCurrentSetBrush != nullptr) {
            const uint32_t first = brushes.commandOfCurrentSetBrush(0);
            std::uint32_t replacement = first;
            commandIdFromBrushCommand(first, replacement);
            id = int32_t(replacement);
        }
    }
    for (int32_t k = 0; k < 8; ++k) {
        setItemCommand(kAddOrder[k], ordered[k]);
    }
}

// Id 0 leaves the position as it is rather than clearing it. An id without a registered
// description still gets an entry that carries the id.
void TpMarkingMenu::setItemCommand(int32_t compassIndex, int32_t id) {
    if (id == 0) {
        return;
    }
    if (const TpMMItemInfo* info = commandItem(id)) {
        setItem(compassIndex, *info);
        return;
    }
    TpMMItemInfo placeholder;
    placeholder.commandId = id;
    placeholder.tooltip = placeholder.image = placeholder.highlightImage = placeholder.disabledImage = "Dummy";
    setItem(compassIndex, placeholder);
}

// Unlike setItemCommand, an unknown id changes nothing here, so no placeholder replaces the
// present entry.
void TpMarkingMenu::refreshItemCommand(int32_t compassIndex, int32_t id) {
    if (const TpMMItemInfo* info = commandItem(id)) {
        setItem(compassIndex, *info);
    }
}
