/*
 * For each menu position the code finds the matching command and asks the brush library controller
 * whether it can run now. The chosen id then passes through the dispatch function back to that
 * same controller.
 */
#include "UI/Dialogs/Small/BrushLibraryMarkingMenu.h"

#include <algorithm>
#include <iterator>

#include "Canvas/MarkingMenus/MarkingMenu.h"
#include "Canvas/View/PindleViewController.h"
#include "UI/Panes/Brushes/BrushLibraryController.h"

int showBrushLibraryMarkingMenu(int x, int y) {
    TpMarkingMenu menu(TpPindleViewController::current(), kBrushLibraryMenuCommands);
    TpBrushLibraryController& library = TpBrushLibraryController::instance();
    // The positions in the order they are added, each with the command the grid order put there.
    for (int32_t position : kAddOrder) {
        // Inverts the grid table: the index at which the position stands is also the index of its
        // command. Position 4 stands at index 1, which gives command 527. Each added position must
        // therefore occur in kGridIndexes.
        const int32_t* at = std::find(std::begin(kGridIndexes), std::end(kGridIndexes), position);
        const int32_t command = kBrushLibraryMenuCommands[at - std::begin(kGridIndexes)];
        menu.setPositionEnabled(position, library.canRunCommand(command));
    }
    const int32_t chosen = menu.markMenu().show(x, y, true);
    if (chosen == -1) {
        return -1;
    }
    dispatchBrushLibraryCommand(chosen);
    return chosen;
}

void dispatchBrushLibraryCommand(int commandId) {
    if (std::find(std::begin(kBrushLibraryMenuCommands), std::end(kBrushLibraryMenuCommands), commandId) ==
        std::end(kBrushLibraryMenuCommands)) {
        return;
    }
    TpBrushLibraryController::instance().runCommand(commandId);
}
