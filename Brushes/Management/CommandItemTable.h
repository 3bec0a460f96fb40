#pragma once
// The command item table as the brush layer and the command manager reach it: the command id that the
// marking menus bound to a brush command number, and the brush command bound to an item id.
//
// The marking-menu subsystem installs its lookup at start-up; until then (and in every program
// without marking menus) no number has a command id. Header-only, so that the brush layer reaches
// the table without linking the marking menus.

#include <cstdint>

class TpCommandItemTable {
public:
    using BrushCommandLookup = bool (*)(std::uint32_t brushCommand, std::uint32_t& commandId);
    using CommandIdLookup = bool (*)(std::int32_t commandId, std::int32_t& brushCommand);
    // Null removes the lookup.
    static void installBrushCommandLookup(BrushCommandLookup lookup) { s_brushCommandLookup = lookup; }
    static BrushCommandLookup brushCommandLookup() { return s_brushCommandLookup; }
    static void installCommandIdLookup(CommandIdLookup lookup) { s_commandIdLookup = lookup; }
    static CommandIdLookup commandIdLookup() { return s_commandIdLookup; }

private:
    static inline BrushCommandLookup s_brushCommandLookup = nullptr;
    static inline CommandIdLookup s_commandIdLookup = nullptr;
};

// True with the command id when the command item table maps the brush command number to one.
inline bool commandIdFromBrushCommand(std::uint32_t brushCommand, std::uint32_t& commandId) {
    const TpCommandItemTable::BrushCommandLookup lookup = TpCommandItemTable::brushCommandLookup();
    return lookup != nullptr && lookup(brushCommand, commandId);
}

// True with the brush command when the command item table assigns one to the item id.
inline bool brushCommandFromCommandId(std::int32_t commandId, std::int32_t& brushCommand) {
    const TpCommandItemTable::CommandIdLookup lookup = TpCommandItemTable::commandIdLookup();
    return lookup != nullptr && lookup(commandId, brushCommand);
}

// ---- brush command items ------------------------------------------------------------------------
// The items that menus and the lagoon draw for brush commands. The marking-menu subsystem installs
// its table; until then registering and removing items does nothing.

#include "Base/String.h"

// What the brush manager tells the command item table of one brush: its command id, its name (the
// item's tooltip), its image name and its highlight image name.
struct TpBrushCommandInfo {
    std::int32_t id = 0;
    omString::IString name;
    omString::IString icon;
    omString::IString text;  // the highlight image name
};

class TpCommandItemRegistry {
public:
    virtual ~TpCommandItemRegistry() = default;
    // Adds or replaces the item of the item's id.
    virtual void registerCommandItem(const TpBrushCommandInfo& item) = 0;
    // Removes the item of that id when there is one.
    virtual void unregisterCommandItem(std::int32_t id) = 0;

    // Null removes the table; the table is borrowed.
    static void install(TpCommandItemRegistry* registry) { s_current = registry; }
    static TpCommandItemRegistry* current() { return s_current; }

private:
    static inline TpCommandItemRegistry* s_current = nullptr;
};

inline void registerCommandItem(const TpBrushCommandInfo& item) {
    if (TpCommandItemRegistry* registry = TpCommandItemRegistry::current()) {
        registry->registerCommandItem(item);
    }
}

inline void unregisterCommandItem(std::int32_t id) {
    if (TpCommandItemRegistry* registry = TpCommandItemRegistry::current()) {
        registry->unregisterCommandItem(id);
    }
}
