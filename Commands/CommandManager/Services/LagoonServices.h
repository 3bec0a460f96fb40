#pragma once
// What the command manager asks of the lagoon toolbar and the pucks: the lagoon's layout and hotspot
// display, and the colour puck and brush resize pad. The lagoon installs this once it exists; until then
// the built-in services stand for a lagoon that is shown at the right, with no pucks.

#include "Commands/CommandManager/Services/BuiltInServices.h"

class TpPindleLagoonServices : public TpInstallableServices<TpPindleLagoonServices> {
public:
    virtual ~TpPindleLagoonServices() = default;

    // Collapsed to its nub.
    virtual bool isNub() { return false; }
    virtual bool isLeftHanded() { return false; }
    virtual bool showHotspots() { return false; }
    virtual void setShowHotspots(bool on) { (void)on; }

    // The colour puck (TpColorPad) and the brush resize pad (TpBrushResizePad).
    virtual bool isColorPuckShown() { return false; }
    virtual void toggleColorPuck() {}
    virtual bool isBrushPuckShown() { return false; }
    virtual void toggleBrushPuck() {}
};
