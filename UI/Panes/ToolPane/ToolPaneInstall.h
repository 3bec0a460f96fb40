#pragma once
// What the program installs of the tool pane and the tool options bar: the panes' makers and controllers
// in the pane manager, the controllers behind the tools' seams, the command manager's tool highlight, the
// start steps (auto-hide item, the stored visibility) and the window controller's documents.

void installToolPane();
