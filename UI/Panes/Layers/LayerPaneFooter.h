#pragma once
// TpLayerPaneFooterLayout: the layer pane's command strip. Its first row holds the image buttons (new
// layer, new group, import image, clear layer, layer menu), its second the blend-mode list and the
// opacity regulator; the menu button opens the layer popup menu. Every action goes to the layer pane's
// controller, and before each update walk the buttons follow the controller's enable tests.
//
// Main thread only.

#include <cstdint>
#include <map>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Layout/WindowLayout.h"

class TpPane;
class TpPanImageItem;
class TpPanLayoutItem;
class TpPaneDropList;
class TpPanePopupMenu;
class TpRegulator;

namespace omUI {
class EditBox;
class MouseEvent;
class WindowUpdateContext;
}  // namespace omUI

class TpLayerPaneFooterLayout : public omUI::WindowLayout {
public:
    // The menu's action codes.
    enum Action : std::int32_t {
        kRotate = 0, kFlipHorizontal = 1, kFlipVertical = 2, kMergeVisible = 3, kMergeGroup = 4, kMergeLayers = 5,
        kRasterize = 6, kDeleteHidden = 7, kDelete = 8, kLock = 9, kRename = 10, kDuplicate = 11, kClear = 12,
        kUngroup = 13, kGroupLayers = 14, kNewGroup = 15, kAddImage = 16, kNewLayer = 17
    };

    TpLayerPaneFooterLayout(const omString::CString& name, TpPane* pane, omUI::EditBox* opacityEditBox, int width,
                            int height, std::int32_t orientation);
    ~TpLayerPaneFooterLayout() override;

    void build();
    // The current layer's blend mode in the list, then the opacity controls.
    void refresh();
    void refreshOpacityControls();
    void refreshButtons();
    void refreshMenu();
    // Shows the opacity (0..1) without taking it as a change of the user's.
    void showOpacity(float opacity);
    void updateCommandTooltip(std::int32_t commandId);

    void onMenuButton();
    void onMenuAction(int index);
    void onBlendModeChosen(int index);
    void onOpacityChanged(std::int32_t value, bool final, bool ended, bool started);

    bool preVisitUpdate(omUI::WindowUpdateContext& context) override;

    TpPanImageItem* addLayerButton() const { return m_addLayer.get(); }
    TpPanImageItem* addGroupButton() const { return m_addGroup.get(); }
    TpPanImageItem* importButton() const { return m_import.get(); }
    TpPanImageItem* clearButton() const { return m_clear.get(); }
    TpPanImageItem* menuButton() const { return m_menuButton.get(); }
    TpPaneDropList* blendList() const { return m_blendList.get(); }
    TpRegulator* opacityRegulator() const { return m_regulator.get(); }
    TpPanePopupMenu* menu() const { return m_menu.get(); }
    // The menu entry of an action code, -1 when it has none.
    int menuEntry(std::int32_t action) const;
    // The list entry of a blend code (the "Normal" entry for a code not listed), and the blend command of an entry.
    static int blendEntry(std::int32_t blendCode);
    static std::int32_t blendCommand(int entry);

private:
    om::RefPtr<TpPanImageItem> makeButton(const char* name, const char* images[4], const omString::IString& label);
    void onButton(TpPanLayoutItem* item, omUI::MouseEvent& event);

    om::RefPtr<TpPanImageItem> m_addLayer;
    om::RefPtr<TpPanImageItem> m_addGroup;
    om::RefPtr<TpPanImageItem> m_import;
    om::RefPtr<TpPanImageItem> m_clear;
    om::RefPtr<TpPanImageItem> m_menuButton;
    om::RefPtr<TpPaneDropList> m_blendList;
    om::RefPtr<TpRegulator> m_regulator;
    om::RefPtr<omUI::EditBox> m_opacityEditBox;
    om::RefPtr<TpPanePopupMenu> m_menu;
    TpPane* m_pane;
    bool m_built = false;
    // Set while the footer shows a value itself: the regulator's notice of it is no change of the user's.
    bool m_settingValue = false;
    // The drag began on this footer's regulator (a press, not a typed value).
    bool m_dragging = false;
    std::map<int, int> m_menuEntries;
    CallbackList m_tracking;
};
