#pragma once
// TpToolPane: the horizontal strip of tool buttons over the main window, floating or docked to its top
// or bottom edge. One button per entry of the tool-item table, in its order, with separators, between
// the framework's left grip and the right grip that holds the close button. A press on a button
// reports (id, selected) to the controller, which runs the item's command; the buttons' selected
// states follow the active tool, the document and the pen-only mode.
//
// Button rep states: 0 normal, 1 hover, 2 selected (pressed), 3 disabled.
//
// Main thread only.

#include <cstdint>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Session/Documents/StillDocument.h"
#include "Toolkit/Panes/HorizontalPanel.h"
#include "Toolkit/Panes/PaneItemReps.h"

// The rectangle (logical units, y upward) lies wholly on one of the window's screens.
bool liesOnAScreen(const omUI::Window& window, const omUI::Rectangle& rectangle);

// A pane window that was resized or shown for the first time can reach the screen before the platform
// window took its new size, leaving parts unpainted: the pane at the pane manager's index is drawn whole
// once more shortly after (coalesced).
void repaintPaneSoon(int index);

// The rep of a tool button: the tool item id and its normal, hover and pressed image names.
class TpToolPaneItemBlendingRep : public TpPaneItemBlendingRep {
public:
    TpToolPaneItemBlendingRep(int32_t id, const omString::IString& normal, const omString::IString& hover,
                              const omString::IString& pressed);
    int32_t id() const { return m_id; }

private:
    int32_t m_id;
};

// The rep of a separator: its number and one colour for every state.
class TpToolPaneItemColorRep : public TpPaneItemColorRep {
public:
    TpToolPaneItemColorRep(int32_t number, const PaintColor& colour);
    int32_t id() const { return m_id; }

private:
    int32_t m_id;
};

// The rep of a grip or of the background: an id and four image names.
class TpToolPaneItemImageRep : public TpPaneGenericItemRep {
public:
    TpToolPaneItemImageRep(int32_t id, const omString::IString& normal, const omString::IString& hover,
                           const omString::IString& pressed, const omString::IString& disabled);
    int32_t id() const { return m_id; }

private:
    int32_t m_id;
};

class TpToolPane : public TpHorizontalPanel, public IPenModeListener {
public:
    static constexpr int kHeight = 44;
    static constexpr int32_t kLeftGripRep = 1048577;
    static constexpr int32_t kRightGripRep = 1048578;
    static constexpr int32_t kBackgroundRep = 1050625;

    TpToolPane();
    ~TpToolPane() override;

    // ---- what the controller calls ----------------------------------------------------------------------
    // The button (or separator) whose rep carries the id, or null.
    omUI::WindowLayoutItem* findToolItem(int32_t id) const;
    // The first button or separator whose selected state is selected and whose flags share a bit with
    // the mask.
    bool findFlaggedToolItem(int32_t mask, bool selected, int32_t& id) const;
    // Nothing for momentary items or without the button.
    void setItemSelected(int32_t id, bool on);
    bool isItemSelected(int32_t id) const;
    // Only for items that can be disabled.
    void setButtonEnabled(int32_t id, bool enabled);
    void setButtonVisible(int32_t id, bool visible);
    void updateTooltip(int32_t id);
    void rebuildButtons();
    // The frame (logical units, y upward) for the HUD and the options bar; false without a window.
    bool toolPaneFrame(omUI::Rectangle& frame) const;
    omUI::WindowLayoutItem* pressedItem() const { return m_pressedItem; }
    omUI::WindowLayoutItem* hotItem() const { return m_hotItem; }
    bool isBuilt() const { return contentLayout() != nullptr; }

    // ---- the framework's hooks ----------------------------------------------------------------------------
    int panelHeight() override { return kHeight; }
    void initialize() override;
    void onImplementationCreated() override;
    bool enterItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) override;
    bool leaveItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) override;
    bool hoverCloseButton(omUI::MouseEvent& event, omUI::WindowLayoutItem* item, bool hover) override;
    bool dockStateChanged(omUI::DockAttribute* attribute, bool docked) override;
    bool mousePressed(omUI::MouseEvent& event) override;
    void defaultOrigin(omLinear::Point2d& origin) override;
    bool storedFrame(omUI::Rectangle& frame) override;
    std::int32_t dockEdges() override;
    void onFrameChanged(const omUI::Rectangle& pixelFrame) override;
    omString::IString leftGripImage(int look, int state) override;
    omString::IString rightGripImage(int look, int state) override;
    void buildBackgroundReps() override;
    void applyBackground() override;

    void penModeChanged(bool on) override;

    // The tool item id of a button or separator item, -1 for any other item.
    static int32_t itemId(const omUI::WindowLayoutItem* item);
    static bool isToolButton(const omUI::WindowLayoutItem* item);

private:
    void addButtons();
    void addSeparator(int32_t number);
    void addToolButton(int32_t index);
    void setHotItem(omUI::WindowLayoutItem* item);
    bool pressItem(omUI::WindowLayoutItem* item);
    void relayoutButtons();

    omUI::WindowLayoutItem* m_pressedItem = nullptr;
    omUI::WindowLayoutItem* m_hotItem = nullptr;
    TpToolPaneItemBlendingRep* m_penButtonRep = nullptr;
    om::RefPtr<TpToolPaneItemImageRep> m_backgrounds[3];
};
