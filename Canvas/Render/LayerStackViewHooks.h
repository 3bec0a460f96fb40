#pragma once
// The layer-stack view's entries of the paint core's platform hook table: a view made for every new stack
// whose host data is a ViewerParms record without an owner (a record that names its view reuses it), the
// references on it, its viewer parameters and display image (an in-memory image whose size and pixels
// the core reads), and its refresh and refresh timer. Written into the table the shell installs
// (platformHookEntries) at start-up, or into any table a test installs; an entry already written is kept.

struct PlatformHookTable;

void fillLayerStackViewHookEntries(PlatformHookTable& table);
