#pragma once
// What the program installs of the lagoon: the canvas view controller's lagoon (every canvas gets a
// TpPindleLagoon behind the view's TpCanvasLagoon seam), the lagoon's hooks into the marking-menu set
// and the tool manager, and the command manager's lagoon services (nub, handedness, hot-spot outlines).

class TpPindleLagoon;

void installLagoon();
// The lagoon of the current canvas view controller, or null.
TpPindleLagoon* currentLagoon();

class TpPanelControl;
// The panel control that hides and shows the lagoon while drawing and hands every other panel to the
// given control (may be null); process-wide.
TpPanelControl* lagoonPanelControl(TpPanelControl* others);
