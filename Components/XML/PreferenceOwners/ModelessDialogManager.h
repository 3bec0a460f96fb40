#pragma once
// The keeper of the modeless dialogs' persistent state as the preferences and the windows below the
// application reach it: making it registers the dialogs' placement preferences with their defaults.
//
// The application installs the maker at start-up; until then there is no manager. Header-only, so
// that the settings layer reaches it without linking the application.

class TpModelessDialogManager {
public:
    virtual ~TpModelessDialogManager() = default;

    // The brush editor's remembered states: whether it was open (reopened at the next start) and the
    // collapsed flags of its sections 1..n (bit n - 1; n <= 0 is never collapsed).
    virtual void setBrushEditorVisible(bool visible) { (void)visible; }
    virtual bool isGroupCollapsed(int n) const { return (void)n, false; }
    virtual void setGroupCollapsed(int n, bool collapsed) { (void)n, (void)collapsed; }

    // The manager, made on first use by the installed maker (which answers the same manager every
    // time); null while none is installed.
    static TpModelessDialogManager* instance() { return s_maker != nullptr ? s_maker() : nullptr; }
    static void installMaker(TpModelessDialogManager* (*maker)()) { s_maker = maker; }

private:
    static inline TpModelessDialogManager* (*s_maker)() = nullptr;
};
