#pragma once
// The command item table: from a command id to what a marking menu shows for it (the command to run, an
// icon image name, a localized tooltip with the command's shortcut in parentheses). It holds the
// built-in rows and one item per library brush, which the brush manager registers and removes, and the
// fixed correspondence between the built-in brushes' legacy command ids and their brush-command numbers.
// Process-wide, built on first use. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Brushes/Management/CommandItemTable.h"

class ilImage;

// The record a marking menu copies into a direction.
class TpMMItemInfo : public om::ReferenceCount {
public:
    int32_t commandId = 0;
    std::string tooltip;
    std::string image;
    std::string highlightImage;
    std::string disabledImage;
};

// One entry of the table.
class TpCommandItem {
public:
    int32_t key = 0;
    int32_t id = 0;
    std::string tooltip;
    std::string image;
    std::string highlightImage;
    std::string disabledImage;
    om::RefPtr<TpMMItemInfo> info;  // made on the first request
};

// What the table asks of the brush manager; installed by the program (tests install fakes). Without
// them the library holds no brushes.
struct TpMMBrushServices {
    void (*brushCommandInfos)(std::vector<TpBrushCommandInfo>& out) = nullptr;
    bool (*hasBrushForCommand)(uint32_t brushCommand) = nullptr;
    uint32_t (*commandOfCurrentSetBrush)(size_t index) = nullptr;
    om::RefPtr<ilImage> (*brushIcon)(uint32_t brushCommand, float size) = nullptr;

    static void install(const TpMMBrushServices& services);
    static const TpMMBrushServices& current();
};

void commandItemTable();
void ensureCommandItems();
void registerLibraryBrushItems();
// 688 and 689 are looked up as 506 and 503; without an item, the item of brush-command number 0.
TpMMItemInfo* commandItem(int32_t id);
TpMMItemInfo* commandItemExact(int32_t id);
// With shortcutCut the text before the first " (" (else before the first "(").
std::string commandItemTooltip(int32_t id, bool shortcutCut);
// brushCommandFromCommandId, commandIdFromBrushCommand and registerCommandItem are the brush layer's
// (Brushes/Management/CommandItemTable.h), answered by this table once installCommandItemTable ran.
void brushCommandItemIds(std::vector<int32_t>& out);
void commandItemTooltips(std::map<int32_t, std::pair<std::string, int32_t>>& out);
bool isKnownCommand(int32_t id);
bool hasCommandItem(int32_t id);
// An id a marking-menu item may run: 500 to 9010, and 10000 and above with an item; the category headings
// 9011 to 9021 of the command lists are none.
bool isCommandItemId(int32_t id);
om::RefPtr<ilImage> commandIconImage(int32_t id, float size);
void removeCommandItem(int32_t id);
void setCommandItemHotkey(int32_t id, int32_t keyCode);
void applyCustomHotkeysToItems();
void resetCommandItemTable();
// Sends the command id whose tooltip changed (emitUInt).
CallbackList& commandItemChanged();
// The items by key, for the image lists that a build checks.
const std::map<int32_t, TpCommandItem>& commandItemsByKey();

// Fills the brush layer's seams (the brush-command lookups and the item registry) with this table.
void installCommandItemTable();
