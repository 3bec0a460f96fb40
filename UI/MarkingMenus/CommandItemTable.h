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
