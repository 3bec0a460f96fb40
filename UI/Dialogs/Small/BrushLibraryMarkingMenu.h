#pragma once
// The brush library's marking menu: the eight brush and brush-set commands of a brush group's menu button
// as a radial menu at the pointer, each item available as the brush library controller says, the chosen
// command carried out by that controller. Runs inside the button's press and returns when the menu closes.
// Main thread only.

#include <cstdint>

// The commands in the grid order the menu takes them (positions 6, 4, 2, 8, 0, 10, 12, 14): New Brush,
// New Brush Set, Delete Brush Set, Copy Brush, Pin Set To Palette, Delete Brush, Import Brush Set,
// Export Brush Set.
inline constexpr int32_t kBrushLibraryMenuCommands[8] = {524, 527, 528, 526, 529, 525, 530, 531};

// Pops the menu at the screen point; the chosen command (already carried out), or -1 for none.
int showBrushLibraryMarkingMenu(int x, int y);
// Carries out one of the eight commands on the brush library controller; other ids do nothing.
void dispatchBrushLibraryCommand(int commandId);
