#pragma once
// The colour puck in the program: the tool manager's colour pad, the lagoon services' puck toggles, the
// application's start step and the panel that hiding while drawing takes away.

class TpPanelControl;

// The pad handler, the puck toggles (the brush resize pad's stay with the services installed before)
// and the start step "initializeColorPuck".
void installColorPuck();
// The panel control that answers for the colour puck and hands every other panel on.
TpPanelControl* colorPuckPanelControl(TpPanelControl* others);
