#pragma once
// The modeless-dialog manager: where the floating windows and panels were, how large, whether open
// and where docked, kept as user preferences. The windows' controllers read the values when they
// create their windows and write them back as the windows change; the menus read the visibility
// values the first time a menu opens; at start the windows that were open are reopened. Its values
// go back to their defaults on the preference-reset protocol (visibility never).

#include <cstdint>

#include "Base/String.h"
#include "XML/PreferenceOwners/ModelessDialogManager.h"
#include "XML/UserPreferences.h"

class TpAppModelessDialogManager : public TpModelessDialogManager, public omPreferenceResetEventHandler {
public:
    // The values, in their registration order.
    enum Value : int {
        kBrushEditorPosition, kBrushEditorVisible, kBrushEditorSize, kBrushPalettePosition,
        kBrushPaletteVisible, kBrushPaletteDockPosition, kBrushPaletteSize, kBrushLibraryPosition,
        kBrushLibraryVisible, kBrushLibrarySize, kColorEditorPosition, kColorEditorVisible,
        kColorEditorExpanded, kCustomColorsPosition, kCustomColorsSize, kCustomColorsPaletteSize,
        kCustomColorsVisible, kLayersEditorPosition, kLayersEditorSize, kLayersEditorVisible,
        kLayersEditorDockPosition, kImageColorEditorPosition, kImageColorEditorSize, kToolPalettePosition,
        kToolPaletteVisible, kToolPaletteDockPosition, kToolOptionsPosition, kToolOptionsVisible,
        kToolOptionsDockPosition, kToolOptionsDockTarget, kBrushGroupCollapseStatus, kColorSpaceOpen,
        kColorSpaceMode, kBrushEditorActiveTab, kBrushEditorScrollPosition, kValueCount
    };
    // Window numbers of the position table.
    enum Window : int {
        kBrushEditor = 0, kBrushPalette = 1, kBrushLibrary = 2, kColorEditor = 4, kLayersEditor = 5,
        kImageColorEditor = 6, kToolPalette = 8, kToolOptions = 9, kCustomColors = 10
    };

    // The manager, made on first use; also what the settings layer's instance() answers once
    // installMaker() has run.
    static TpAppModelessDialogManager& instance();
    static void installMaker();
    ~TpAppModelessDialogManager() override;

    static const char16_t* keyOf(Value value);

    // Typed access to the live values (the type must be the value's).
    bool flag(Value value) const;
    void setFlag(Value value, bool on);
    std::int32_t number(Value value) const;
    void setNumber(Value value, std::int32_t n);
    void point(Value value, int& x, int& y) const;
    void setPoint(Value value, int x, int y);
    omString::IString activeTabName() const;
    void setActiveTabName(const omString::IString& name);

    bool brushEditorVisible() const { return flag(kBrushEditorVisible); }
    bool brushPaletteVisible() const { return flag(kBrushPaletteVisible); }
    bool brushLibraryVisible() const { return flag(kBrushLibraryVisible); }
    bool colorEditorVisible() const { return flag(kColorEditorVisible); }
    bool customColorsEditorVisible() const { return flag(kCustomColorsVisible); }
    bool layersEditorVisible() const { return flag(kLayersEditorVisible); }
    bool toolPaletteVisible() const { return flag(kToolPaletteVisible); }

    // Through the position table; windows 3 and 7 and those past 10 have no position (0, 0, nothing set).
    void position(int window, int& x, int& y) const;
    void setPosition(int window, int x, int y);

    // Bit n - 1 of the brush editor's collapse status; n <= 0 is never collapsed and never changes.
    bool isGroupCollapsed(int n) const override;
    void setGroupCollapsed(int n, bool collapsed) override;
    void setBrushEditorVisible(bool visible) override { setFlag(kBrushEditorVisible, visible); }

    // Opens, through their controllers, the windows that were open at the last exit.
    void reopenWindows();
    void resetLayerEditorPlacement();
    // A visible own-drawn pane or Qt tool window holds the screen point.
    bool isPointOverPanel(int x, int y) const;

    void resetPreferences(int flags) override;

    // What the manager reaches above it: the windows' controllers open a window; the pane and Qt
    // window managers answer whether a point is over a panel. Installed by their owners.
    struct Hooks {
        void (*openWindow)(Value visibility) = nullptr;
        bool (*isPointOverPane)(int x, int y) = nullptr;
        bool (*isPointOverToolWindow)(int x, int y) = nullptr;
    };
    static void setHooks(const Hooks& hooks);

private:
    TpAppModelessDialogManager();
    void* m_values[kValueCount] = {};
};
