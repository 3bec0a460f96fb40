#pragma once
// What the command manager asks of the lagoon toolbar and the pucks: the lagoon's layout and hotspot
// display, and the colour puck and brush resize pad. The lagoon installs this once it exists; until then
// the built-in services stand for a lagoon that is shown at the right, with no pucks.

#include "Commands/CommandManager/Services/BuiltInServices.h"

class TpPindleLagoonServices {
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

    // The installed services, or the built-in ones.
    static TpPindleLagoonServices& current() { return *s_current; }
    // Borrowed; null returns to the built-in services.
    static void install(TpPindleLagoonServices* services) {
        s_installed = services;
        s_current = services != nullptr ? services : &s_builtIn.get();
    }
    static bool isInstalled() { return s_installed != nullptr; }

private:
    static inline TpPindleLagoonServices* s_installed = nullptr;
    static TpBuiltInServices<TpPindleLagoonServices> s_builtIn;
    // The installed services, else the built-in ones.
    static TpPindleLagoonServices* s_current;
};

inline constinit TpBuiltInServices<TpPindleLagoonServices> TpPindleLagoonServices::s_builtIn;
inline constinit TpPindleLagoonServices* TpPindleLagoonServices::s_current =
    &TpPindleLagoonServices::s_builtIn.get();
