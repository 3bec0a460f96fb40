#pragma once
// The tool-item definition table: for every button the tool pane can show, by its tool item id, the
// command it runs, its localized name (also its tooltip, with the current hotkey in parentheses), its
// icon's base name and its behaviour flags; and the fixed left-to-right order of the pane's entries,
// separators (id -2) included. Tool item ids are a numbering of their own, neither tool ids nor command
// ids. The table keeps the names' hotkey part current and tells its listeners which item's name changed.
//
// Main thread only; made on first use.

#include <cstdint>
#include <map>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"

// Flag bits of a definition.
enum TpToolItemFlag : int32_t {
    toolItemCanDisable = 0x01,     // enabled and disabled by document state
    toolItemMomentary = 0x02,      // never keeps a selected state
    toolItemStaysSelected = 0x04,  // a press on the selected button keeps it selected
    toolItemCommandOnly = 0x08,    // a click only runs the command
    toolItemStrokeStyle = 0x10,    // selecting it deselects Free (item 11) unless it is Free
    toolItemTool = 0x20,           // replaces free drawing while selected
    toolItemGuide = 0x40,          // used together with free drawing
};

class ToolItemDefinition : public om::ReferenceCount {
public:
    ToolItemDefinition(int32_t id, int32_t commandId, const omString::IString& name, const omString::IString& iconName,
                       int32_t flags)
        : id(id), commandId(commandId), name(name), iconName(iconName), flags(flags) {}

    int32_t id;
    int32_t commandId;
    omString::IString name;
    omString::IString iconName;
    int32_t flags;
};

class ToolItemDefinitionTable {
public:
    static constexpr int32_t kSeparatorId = -2;
    static constexpr int32_t kFreeItem = 11;

    ToolItemDefinitionTable();
    ToolItemDefinitionTable(const ToolItemDefinitionTable&) = delete;
    ToolItemDefinitionTable& operator=(const ToolItemDefinitionTable&) = delete;

    // The entries of the pane order (29).
    int32_t count() const { return int32_t(m_order.size()); }
    int32_t idAt(int32_t index) const;
    omString::IString nameAt(int32_t index) const;
    int32_t flagsAt(int32_t index) const;
    void imagesAt(int32_t index, omString::IString& normal, omString::IString& hover, omString::IString& pressed) const;

    // By id: -1, 0, an empty name and three empty image names for an id without a definition.
    int32_t commandFor(int32_t id) const;
    int32_t flagsFor(int32_t id) const;
    omString::IString nameFor(int32_t id) const;
    void imagesFor(int32_t id, omString::IString& normal, omString::IString& hover, omString::IString& pressed) const;

    // A command's binding changed: the first ordered entry running it takes the key in its name.
    void updateHotkeyLabel(int32_t commandId, int32_t key);
    // The first key of every binding of the hotkey handler, in command order.
    void refreshHotkeyLabels();
    // The order and the labels built again.
    void rebuild();

    // The normal, hover and pressed image names of a button of these flags.
    static void buttonImageNames(int32_t flags, const omString::IString& iconName, omString::IString& normal,
                                 omString::IString& hover, omString::IString& pressed);

    // std::uint32_t: the tool item id whose name changed.
    CallbackList nameChanged;

private:
    void defineItems();
    void defineItem(int32_t id, int32_t flags, int32_t commandId, const char* iconName, const omString::IString& name);
    void buildOrder();
    const ToolItemDefinition* find(int32_t id) const;

    std::map<int32_t, om::RefPtr<ToolItemDefinition>> m_definitions;
    std::vector<om::RefPtr<ToolItemDefinition>> m_order;
    bool m_refreshing = false;
};

ToolItemDefinitionTable& toolItemDefinitions();
