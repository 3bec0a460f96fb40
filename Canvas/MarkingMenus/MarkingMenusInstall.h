#pragma once
// What the program installs of the marking menus: the command item table behind the brush layer's
// seams, the marking-menu file behind the preference files, the set made and deleted by the start
// steps, the canvas's marking-menu hooks (a right-button press on the canvas opens the current menu
// under the pointer), and the item pictures.

class TpMM;

void installMarkingMenus();
// The application's marking-menu set; null before the start step made it and after shutdown.
TpMM* markingMenuSet();
// The item picture of the program: the command's brush icon or the named image over the item
// background (faded for a disabled item), "palette_customBrush.png" when neither exists.
void installMarkingMenuItemImages();
void releaseMarkingMenuItemImages();
