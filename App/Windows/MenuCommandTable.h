#pragma once
// The hotkey handler's menu-command table: which command each menu item shows, and its inverse
// from command ids to menu command numbers, built once on first use.

#include <cstdint>

struct TpMenuCommandPair {
    int32_t menuCommand;
    int32_t command;
};

// The 24 pairs in table order.
const TpMenuCommandPair* menuCommandTable(int32_t& count);
// The menu command number that shows the command; 0 when no menu item shows it.
int32_t menuCommandForCommand(int32_t commandId);
