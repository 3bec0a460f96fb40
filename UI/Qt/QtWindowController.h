#pragma once
// TpQWindowController: the base of the controllers that open, hide and query one Qt tool window. The
// window manager and the controllers of the individual windows build on it.

#include "XML/UserPreferences.h"

class TpQWindow;

class TpQWindowController : public omPreferenceResetEventHandler {
public:
    ~TpQWindowController() override = default;

    // The window's open().
    virtual void openWindow();
    // Hides the window.
    virtual void closeWindow();
    virtual bool isWindowVisible();
    // No action unless a controller supports it.
    virtual void showWindow() {}
    virtual void hideWindow() {}
    // The controlled window, or null.
    virtual TpQWindow* window() = 0;
};
