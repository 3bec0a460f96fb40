#pragma once
// The command item table as the brush layer reaches it: the command id that the marking menus bound
// to a brush command number.
//
// The marking-menu subsystem installs its lookup at start-up; until then (and in every program
// without marking menus) no number has a command id. Header-only, so that the brush layer reaches
// the table without linking the marking menus.

#include <cstdint>

class TpCommandItemTable {
public:
    using BrushCommandLookup = bool (*)(std::uint32_t brushCommand, std::uint32_t& commandId);
    // Null removes the lookup.
    static void installBrushCommandLookup(BrushCommandLookup lookup) { s_brushCommandLookup = lookup; }
    static BrushCommandLookup brushCommandLookup() { return s_brushCommandLookup; }

private:
    static inline BrushCommandLookup s_brushCommandLookup = nullptr;
};

// True with the command id when the command item table maps the brush command number to one.
inline bool commandIdFromBrushCommand(std::uint32_t brushCommand, std::uint32_t& commandId) {
    const TpCommandItemTable::BrushCommandLookup lookup = TpCommandItemTable::brushCommandLookup();
    return lookup != nullptr && lookup(brushCommand, commandId);
}

// ---- brush command items ------------------------------------------------------------------------
// The items that menus and the lagoon draw for brush commands. The marking-menu subsystem installs
// its table; until then registering and removing items does nothing.

#include "Base/String.h"

struct TpCommandItem {
    std::int32_t id = 0;
    omString::IString name;
    omString::IString icon;
    omString::IString text;
};

class TpCommandItemRegistry {
public:
    virtual ~TpCommandItemRegistry() = default;
    // Adds or replaces the item of the item's id.
    virtual void registerCommandItem(const TpCommandItem& item) = 0;
    // Removes the item of that id when there is one.
    virtual void unregisterCommandItem(std::int32_t id) = 0;

    // Null removes the table; the table is borrowed.
    static void install(TpCommandItemRegistry* registry) { s_current = registry; }
    static TpCommandItemRegistry* current() { return s_current; }

private:
    static inline TpCommandItemRegistry* s_current = nullptr;
};

inline void registerCommandItem(const TpCommandItem& item) {
    if (TpCommandItemRegistry* registry = TpCommandItemRegistry::current()) {
        registry->registerCommandItem(item);
    }
}

inline void unregisterCommandItem(std::int32_t id) {
    if (TpCommandItemRegistry* registry = TpCommandItemRegistry::current()) {
        registry->unregisterCommandItem(id);
    }
}
