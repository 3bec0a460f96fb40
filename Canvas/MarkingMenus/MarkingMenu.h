#pragma once
// The application's marking menu: a radial menu of eight image items, one per compass direction, each
// showing a command of the command item table. Commands are given in the reading order of a 3 × 3 grid
// without its centre (north-west, north, north-east, west, east, south-west, south, south-east), which
// land at the compass indexes 6, 4, 2, 8, 0, 10, 12, 14; 0 leaves a direction empty. Items are added
// north first and then clockwise, which is also the order that breaks ties of direction.

#include <cstdint>
#include <map>
#include <memory>

#include "Canvas/MarkingMenus/CommandItems.h"
#include "Canvas/MarkingMenus/WinMarkMenu.h"

class TpPindleViewController;

// The grid order's compass indexes, and the order in which items are added.
inline constexpr int32_t kGridIndexes[8] = {6, 4, 2, 8, 0, 10, 12, 14};
inline constexpr int32_t kAddOrder[8] = {4, 2, 0, 14, 12, 10, 8, 6};

class omMarkingMenu {
public:
    explicit omMarkingMenu(TpPindleViewController* controller);
    virtual ~omMarkingMenu();
    omMarkingMenu(const omMarkingMenu&) = delete;
    omMarkingMenu& operator=(const omMarkingMenu& other);

    omMarkMenu& markMenu() { return *m_menu; }
    // Keeps a copy of the record at the direction and makes (or updates) the item there.
    void setItem(int32_t compassIndex, const TpMMItemInfo& info);
    void commandsByPosition(std::map<int32_t, int32_t>& out) const;
    int32_t highlightedPosition() const;
    void setPositionEnabled(int32_t compassIndex, bool enabled);
    void setPositionVisible(int32_t compassIndex, bool visible);
    void setTooltipsEnabled(bool on) { m_menu->setTooltipsEnabled(on); }
    TpPindleViewController* controller() const { return m_controller; }
    const TpMMItemInfo* slot(int32_t compassIndex) const;

protected:
    om::RefPtr<TpMMItemInfo> m_slots[16];
    std::unique_ptr<omWinMarkMenu> m_menu;
    TpPindleViewController* m_controller;
};

class TpMarkingMenu : public omMarkingMenu {
public:
    TpMarkingMenu(TpPindleViewController* controller, const int32_t ids[8]);
    // Grid order; a library brush that no longer exists gives way to the current set's first brush.
    void setCommands(const int32_t ids[8]);
    void setItemCommand(int32_t compassIndex, int32_t id);
    void refreshItemCommand(int32_t compassIndex, int32_t id);
    bool ready = false;
};
