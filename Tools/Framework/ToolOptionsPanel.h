#pragma once
// The tool options bar and the tool pane as the tools reach them. The bar knows no tool: the options
// controller of the active tool fills it and becomes its delegate; the bar reports each user action on an
// item to the delegate with the item's id, and calls panelCleared before it removes its items. The bar
// and the pane come with the user interface above this library, which implements these classes and
// installs its controllers; until then instance() answers null and the tools skip the calls.
//
// Main thread only.

#include <cstdint>

#include "Base/String.h"
#include "Toolkit/Geometry/Rectangle.h"

// Implemented by every tool options controller; owned by its tool.
class IToolOptionsPanelDelegate {
public:
    virtual ~IToolOptionsPanelDelegate() = default;
    virtual void buttonClicked(int32_t itemId) = 0;
    virtual void buttonDoubleClicked(int32_t itemId) { (void)itemId; }
    virtual void regulatorChanged(int32_t itemId, int32_t value) { (void)itemId, (void)value; }
    // The user let go of a regulator.
    virtual void regulatorCommitted(int32_t itemId) { (void)itemId; }
    virtual void numberChanged(int32_t itemId, int32_t value) { (void)itemId, (void)value; }
    // The bar is about to remove every item: forget the item pointers kept.
    virtual void panelCleared() {}
    // The options pane was moved, docked or rebuilt, or preferences were reset; controllers that rebuild
    // their items do so when bit 0x8 is set.
    virtual void preferencesReset(int32_t mask) { (void)mask; }
};

// A push or toggle button of the bar, as the tools see it (the bar wraps its pane buttons in one).
class TpToolOptionButton {
public:
    virtual ~TpToolOptionButton() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    // Toggles only: checks it (the group unchecks the others); emits nothing.
    virtual void setChecked(bool checked) { (void)checked; }
};

// A number box with a vertical slider, as the tools see the bar's regulator.
class IToolOptionRegulator {
public:
    virtual ~IToolOptionRegulator() = default;
    // Maximum first.
    virtual void setRange(int32_t maximum, int32_t minimum) = 0;
    // Emits nothing.
    virtual void setValue(int32_t value) = 0;
    virtual int32_t value() const = 0;
    // The value read-out on the canvas while the slider moves.
    virtual void setTooltipEnabled(bool on) = 0;
    virtual void setEnabled(bool enabled) { (void)enabled; }
};

class TpToolOptionsPanelController {
public:
    virtual ~TpToolOptionsPanelController() = default;

    // panelCleared of the delegate first, then every item goes. The delegate stays.
    virtual void clear() = 0;
    virtual void setDelegate(IToolOptionsPanelDelegate* delegate) = 0;
    virtual IToolOptionsPanelDelegate* delegate() const = 0;
    // The items stay the bar's; labels are shown as tooltips.
    virtual TpToolOptionButton* addButton(int32_t id, const omString::IString& label, const char* image) = 0;
    // group 0 or more: an exclusive choice with the other toggles of the group. An empty pressed image
    // keeps the bar's own.
    virtual TpToolOptionButton* addToggleButton(int32_t id, const omString::IString& label, const char* image, bool checked,
                                      int32_t group, const char* pressedImage) = 0;
    virtual IToolOptionRegulator* addRegulator(int32_t id, const char* name, const omString::IString& tooltip) = 0;
    virtual void addSeparator() = 0;
    // Shown only while it has items.
    virtual void showPane() = 0;
    virtual void hidePane() = 0;
    // A tool leaving the bar: the pane hides, and when owner still fills it the items and the delegate go.
    void leave(IToolOptionsPanelDelegate* owner) {
        hidePane();
        if (delegate() == owner) {
            clear();
            setDelegate(nullptr);
        }
    }

    static TpToolOptionsPanelController* instance() { return s_instance; }
    // Borrowed; null removes it.
    static void install(TpToolOptionsPanelController* controller) { s_instance = controller; }

private:
    static inline TpToolOptionsPanelController* s_instance = nullptr;
};

class TpToolPaneController {
public:
    virtual ~TpToolPaneController() = default;
    // A tool (the tool manager's id) became active or inactive; the pane shows its button so.
    virtual void toolStateChanged(int32_t toolId, bool active) = 0;
    // Shows the button of the tool item on or off.
    virtual void setItemSelected(int32_t itemId, bool on) { (void)itemId, (void)on; }
    // The undo, redo, deselect and add-text buttons follow the document (true: it changed).
    virtual void refreshDocumentState(bool changed) { (void)changed; }
    // The selection changed: Deselect follows.
    virtual void updateDeselect() {}
    // The layers changed: Add Text Layer follows.
    virtual void updateAddText() {}
    // The tool pane's window is shown, and its frame in toolkit pixels (y up); the HUD keeps clear of it.
    virtual bool isToolPaneVisible() { return false; }
    virtual omUI::Rectangle toolPaneFrame() { return omUI::Rectangle(); }

    static TpToolPaneController* instance() { return s_instance; }
    static void install(TpToolPaneController* controller) { s_instance = controller; }

private:
    static inline TpToolPaneController* s_instance = nullptr;
};
