/*
 * Builds the layer pane's two rows of controls and turns what the user does with them into calls
 * on layerPaneController(). Two tables fill the popup menu and the blend list; their rows are
 * numbered without the separators, and that number links a widget's callback to an action or a
 * command. State flows the other way through the refresh methods, which read the controller and
 * set the widgets. The constructor runs build(), so the widgets exist before a refresh. For
 * opacity, two flags tell a value shown by the code from a user's change and hold a drag between
 * its begin and its end.
 */
#include "UI/Panes/Layers/LayerPaneFooter.h"

#include <algorithm>
#include <cmath>

#include "Canvas/MarkingMenus/CommandItems.h"
#include "Platform/ResourceManager.h"
#include "Commands/CommandManager/CommandContext.h"
#include "Toolkit/Controls/EditBox.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/PanItems.h"
#include "Toolkit/Panes/Pane.h"
#include "Toolkit/Panes/PaneDropList.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Panes/PanePopupMenu.h"
#include "Toolkit/Panes/PaneRegulator.h"
#include "Toolkit/Panes/PaneScrolling.h"
#include "UI/Panes/Layers/LayerPane.h"
#include "UI/Panes/Layers/LayerPaneController.h"
#include "UI/Panes/Layers/LayerRows.h"

using omString::IString;

namespace {

IString tooltip(std::int32_t commandId) { return IString(commandItemTooltip(commandId, false).c_str(), omString::kUTF8Encoding); }

const IString kFont(u"Microsoft Sans Serif");

// One line of the popup menu. Its position among the text rows, separators not counted, is the
// entry number the menu reports, and action is what that number is turned back into.
struct MenuRow {
    const char16_t* text;  // null: a separator
    std::int32_t action;
};

// The order here is the order on screen and need not follow the action codes: Flip Vertically has
// action 2 but entry 0, Rotate CW has action 0 but entry 2. build() records the entry of each
// action, so rows can be moved. An action must appear once, since a second row would overwrite the
// first in that map.
constexpr MenuRow kMenu[] = {
    {u"Flip Vertically", 2}, {u"Flip Horizontally", 1}, {u"Rotate CW", 0}, {nullptr, -1},
    {u"Merge Visible", 3}, {u"Merge Group", 4}, {u"Merge Layers", 5}, {nullptr, -1},
    {u"Rasterize Text Layer", 6}, {nullptr, -1}, {u"Delete Hidden Layers", 7}, {u"Delete", 8},
    {u"Lock", 9}, {u"Rename", 10}, {u"Duplicate", 11}, {nullptr, -1}, {u"Clear", 12}, {nullptr, -1},
    {u"Ungroup", 13}, {u"Group Layers", 14}, {u"New Group", 15}, {nullptr, -1}, {u"Add Image...", 16},
    {u"New Layer", 17},
};

// The code is compared with the controller's currentBlendMode(); the command is what
// applyBlendMode() is given. A negative code is taken for a separator, so 0xffff, which is 65535
// in an int32, still counts as an entry.
struct BlendRow {
    std::int32_t code;  // -1: a separator
    std::int32_t command;
};

constexpr BlendRow kBlendList[] = {
    {11, 702}, {8, 699}, {10, 701}, {9, 700}, {-1, 0}, {15, 707}, {16, 708}, {4, 696}, {-1, 0},
    {23, 715}, {22, 714}, {2, 614}, {21, 705}, {3, 616}, {5, 697}, {-1, 0}, {14, 706}, {13, 704},
    {1, 615}, {6, 698}, {-1, 0}, {35, 887}, {34, 886}, {-1, 0}, {0, 613}, {-1, 0}, {0xffff, 713},
};

// Positions in kBlendList, counted from zero with entries and separators apart, to be changed
// together with the table. Nineteen entries stand before {0, 613}, so it is 19; {0xffff, 713}
// follows as 20, and the separator between them is the sixth, number 5.
constexpr int kNormalEntry = 19;
constexpr int kPassThroughEntry = 20;
constexpr int kPassThroughSeparator = 5;

bool commandsAvailable() { return TpCommandContext::current() != nullptr; }

}  // namespace

// build() runs last because it hands m_pane and m_opacityEditBox to the widgets it makes. The edit
// box is held by a counted reference but the pane by a plain pointer, so the pane must still exist
// whenever a handler runs.
TpLayerPaneFooterLayout::TpLayerPaneFooterLayout(const omString::CString& name, TpPane* pane,
                                                 omUI::EditBox* opacityEditBox, int width, int height,
                                                 std::int32_t orientation)
    : omUI::WindowLayout(name, orientation), m_opacityEditBox(opacityEditBox), m_pane(pane) {
    setSize(width, height);
    setFixedSize(width, height);
    build();
}

// The callback connections go first, so that letting go of the menu cannot lead into
// onMenuAction() on a half-destroyed footer.
TpLayerPaneFooterLayout::~TpLayerPaneFooterLayout() {
    m_tracking.clear();
    m_menu = nullptr;
    m_menuEntries.clear();
}

// images holds the normal, over, down and disabled pictures, in that order. The buttons share the
// handler onButton(), which tells them apart by address, so a new button also has to be kept in a
// member and tested there.
om::RefPtr<TpPanImageItem> TpLayerPaneFooterLayout::makeButton(const char* name, const char* images[4],
                                                               const IString& label) {
    om::RefPtr<TpPanImageItem> button(new TpPanImageItem(name));
    button->setSize(20, 20);
    button->setMargins(10, 7, 10, 7);
    const auto text = [](const char* image) { return IString(image, omString::kUTF8Encoding); };
    button->setImages(text(images[0]), text(images[1]), text(images[2]), text(images[3]));
    button->setLabel(label);
    omRTB::connect(button->dragCallbacks, this, &TpLayerPaneFooterLayout::onButton, m_tracking);
    return button;
}

void TpLayerPaneFooterLayout::build() {
    // The constructor has already called this public method; a second run would add the rows and
    // the connections again.
    if (m_built) {
        return;
    }
    m_built = true;
    const IString bar(u"LayerEditor_icon_bar_bg.png");
    om::RefPtr<TpPaneNineSliceRep> background(new TpPaneNineSliceRep(name() + "Rep", bar, bar, bar, bar));
    background->setBorders(6, 6, 1, 1);
    setRep(background.get());

    om::RefPtr<omUI::WindowLayout> first(new omUI::WindowLayout("containerOfrow1", omUI::WindowLayout::kHorizontal));
    const char* add[4] = {"layer_control_addbutton.png", "layer_control_addbutton_over.png",
                          "layer_control_addbutton_down.png", "layer_control_addbutton_disable.png"};
    const char* group[4] = {"menu_group_normal.png", "menu_group_over.png", "menu_group_down.png",
                            "menu_group_disable.png"};
    const char* import[4] = {"layer_control_importbutton.png", "layer_control_importbutton_over.png",
                             "layer_control_importbutton_down.png", "layer_control_importbutton_disable.png"};
    const char* clear[4] = {"layer_control_clearbutton.png", "layer_control_clearbutton_over.png",
                            "layer_control_clearbutton_down.png", "layer_control_clearbutton_disable.png"};
    const char* menu[4] = {"menu_hum_normal.png", "menu_hum_over.png", "menu_hum_down.png", "menu_hum_disable.png"};
    m_addLayer = makeButton("LayerPane.FooterAddLayer", add, tooltip(590));
    m_addGroup = makeButton("LayerPane.FooterText", group, tooltip(736));
    m_import = makeButton("LayerPane.FooterImportImage", import, tooltip(544));
    m_clear = makeButton("LayerPane.FooterClearLayer", clear, tooltip(534));
    m_menuButton = makeButton("LayerPane.FooterImportImage", menu, layerPaneText(u"Layer Menu"));
    for (TpPanImageItem* button : {m_addLayer.get(), m_addGroup.get(), m_import.get(), m_clear.get(), m_menuButton.get()}) {
        first->addItem(button);
    }

    m_menu = new TpPanePopupMenu(m_pane);
    omRTB::connect(m_menu->selectionCallbacks, this, &TpLayerPaneFooterLayout::onMenuAction, m_tracking);
    m_menu->setWidth(148);
    m_menu->setTextItemHeight(20);
    m_menu->setFontSize(8);
    m_menu->setFontName(kFont);
    int entry = 0;
    for (const MenuRow& row : kMenu) {
        if (row.text == nullptr) {
            m_menu->addSeparator();
            continue;
        }
        m_menu->addTextItem(layerPaneText(row.text));
        // entry advances on text rows alone: Merge Visible is the fifth row of the table but has
        // one separator before it, so it gets entry 3.
        m_menuEntries[row.action] = entry++;
    }

    om::RefPtr<omUI::WindowLayout> second(new omUI::WindowLayout("containerOfrow1", omUI::WindowLayout::kHorizontal));
    second->setMargins(0, 0, 0, 10);
    m_blendList = new TpPaneDropList("LayerPane.FooterDropList", m_pane);
    m_blendList->setMargins(10, 0, 0, 0);
    m_blendList->setHeight(23);
    m_blendList->setWidth(148);
    m_blendList->setFontName(kFont);
    m_blendList->setTextSize(8);
    m_blendList->setOption(1);
    m_blendList->build();
    m_blendList->setMenuWidth(148);
    m_blendList->setTextItemHeight(20);
    m_blendList->setMenuFontSize(8);
    m_blendList->setMenuFontName(kFont);
    // Items go in by table order, which blendEntry() and blendCommand() count through again. An
    // item added outside this loop would shift their numbers.
    for (const BlendRow& row : kBlendList) {
        if (row.code < 0) {
            m_blendList->addSeparator();
        } else {
            m_blendList->addItem(TpLayerPaneControllerImpl::blendModeName(row.code));
        }
    }
    omRTB::connect(m_blendList->selectionCallbacks, this, &TpLayerPaneFooterLayout::onBlendModeChosen, m_tracking);
    second->addItem(m_blendList.get());
    m_regulator = new TpRegulator(m_opacityEditBox.get(), m_pane);
    m_regulator->setMargins(10, 0, 0, -1);
    second->addItem(m_regulator.get());
    omRTB::connect(m_regulator->regulatorChanged, this, &TpLayerPaneFooterLayout::onOpacityChanged, m_tracking);
    // Vertical layouts stack from the bottom: the list row first, the buttons above it.
    addItem(second.get());
    addItem(first.get());
    layout();
}

int TpLayerPaneFooterLayout::menuEntry(std::int32_t action) const {
    const auto it = m_menuEntries.find(action);
    return it != m_menuEntries.end() ? it->second : -1;
}

// Separators do not count: code 15 has four entries and one separator before it and gives entry 4.
int TpLayerPaneFooterLayout::blendEntry(std::int32_t blendCode) {
    int entry = 0;
    for (const BlendRow& row : kBlendList) {
        if (row.code < 0) {
            continue;
        }
        if (row.code == blendCode) {
            return entry;
        }
        ++entry;
    }
    return kNormalEntry;
}

// The reverse of blendEntry(): entry 4 gives 707, the command in the row of code 15. A negative
// entry or one past the end gives -1, which onBlendModeChosen() drops.
std::int32_t TpLayerPaneFooterLayout::blendCommand(int entry) {
    int index = 0;
    for (const BlendRow& row : kBlendList) {
        if (row.code < 0) {
            continue;
        }
        if (index++ == entry) {
            return row.command;
        }
    }
    return -1;
}

void TpLayerPaneFooterLayout::refresh() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    if (m_blendList) {
        m_blendList->select(blendEntry(c.currentBlendMode()));
        const bool group = c.currentLayerIsGroup();
        // For a layer that is not a group the entry is hidden, not removed, so the entry numbers
        // stay in step with the table.
        m_blendList->setTextItemVisible(kPassThroughEntry, group);
        m_blendList->setSeparatorVisible(kPassThroughSeparator, group);
    }
    refreshOpacityControls();
}

void TpLayerPaneFooterLayout::refreshOpacityControls() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    const TpLayerPaneControllerImpl::LayerList selection = c.selectedIndices();
    // An empty selection disables the controls, and so does one locked or hidden layer among
    // several, since an opacity change is begun for the whole selection.
    bool disable = selection.empty();
    for (const std::int32_t layer : selection) {
        disable = disable || c.isLocked(layer) || c.isHidden(layer);
    }
    if (m_blendList) {
        m_blendList->setDisabled(disable);
    }
    if (m_regulator) {
        m_regulator->setDisabled(disable);
    }
}

void TpLayerPaneFooterLayout::refreshButtons() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    auto follow = [](TpPanImageItem* button, bool enabled) {
        if (button == nullptr) {
            return;
        }
        // preVisitUpdate() comes through here on each update walk, so a button that is already
        // enabled is left untouched.
        if (!enabled) {
            button->setDisabled(true);
        } else if (button->isDisabled()) {
            button->setDisabled(false);
        }
    };
    follow(m_menuButton.get(), true);
    follow(m_addLayer.get(), c.canAddLayer());
    // Without a command context the clear, group and import buttons keep their last state; the
    // menu and new-layer buttons have been set by now.
    if (!commandsAvailable()) {
        return;
    }
    follow(m_clear.get(), c.canClear());
    follow(m_addGroup.get(), c.canAddGroup());
    follow(m_import.get(), c.canAddImage());
}

// onMenuButton() calls this just before the popup opens, so the entries show what is possible for
// the selection at that moment.
void TpLayerPaneFooterLayout::refreshMenu() {
    if (!commandsAvailable() || !m_menu) {
        return;
    }
    TpLayerPaneControllerImpl& c = layerPaneController();
    // The menu's setter takes the opposite sense, hence the negation. An action with no row in the
    // menu is skipped.
    auto enable = [this](std::int32_t action, bool on) {
        const int entry = menuEntry(action);
        if (entry >= 0) {
            m_menu->setTextItemDisabled(entry, !on);
        }
    };
    enable(kRasterize, c.canRasterizeTextLayer());
    enable(kLock, c.selectionOutsideLockedGroups());
    // The text names what choosing the entry will do. onMenuAction() asks allSelectedLocked()
    // again and sets the opposite, so the two tests must stay the same.
    m_menu->setTextItemText(menuEntry(kLock), layerPaneText(c.allSelectedLocked() ? u"UnLock Layers" : u"Lock Layers"));
    enable(kRename, c.selectionOutsideLockedGroups());
    enable(kDelete, c.canDeleteSelectedLayers());
    enable(kUngroup, c.selectionHasGroup());
    enable(kGroupLayers, c.canGroupLayers());
    enable(kNewGroup, c.canAddGroup());
    enable(kAddImage, c.canAddImage());
    enable(kClear, c.canClear());
    enable(kNewLayer, c.canAddLayer());
    enable(kDuplicate, c.canDuplicate());
    enable(kMergeVisible, c.canMergeVisible());
    enable(kMergeGroup, c.canMergeGroup());
    enable(kMergeLayers, c.canMergeLayers());
    enable(kDeleteHidden, c.canDeleteHiddenLayers());
    enable(kRotate, c.canEditCurrentLayer());
    enable(kFlipHorizontal, c.canClearLayer());
    enable(kFlipVertical, c.canClearLayer());
}

void TpLayerPaneFooterLayout::showOpacity(float opacity) {
    if (!m_regulator) {
        return;
    }
    // std::clamp would let NaN through, and converting NaN to an integer is undefined, so it is
    // shown as 0. The 0.5 added below rounds to the nearest percent: 0.456 becomes 46.1 and shows
    // 46, while 1.7 is clamped and shows 100.
    const float shown = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
    // The regulator announces the value it is given; that notice is not the user's change.
    m_settingValue = true;
    m_regulator->setValue(std::int32_t(shown * 100.0f + 0.5f), false);
    // The flag covers a notice that arrives during setValue(); one delivered later would pass for
    // a user's change.
    m_settingValue = false;
}

// The ids are those build() gave to tooltip(). The menu button's label is no command's text, so it
// has no id here, and other ids are ignored.
void TpLayerPaneFooterLayout::updateCommandTooltip(std::int32_t commandId) {
    TpPanImageItem* button = commandId == 534   ? m_clear.get()
                             : commandId == 544 ? m_import.get()
                             : commandId == 590 ? m_addLayer.get()
                             : commandId == 736 ? m_addGroup.get()
                                                : nullptr;
    if (button != nullptr) {
        button->setLabel(tooltip(commandId));
    }
}

void TpLayerPaneFooterLayout::onButton(TpPanLayoutItem* item, omUI::MouseEvent& event) {
    // Acting on the initial press alone keeps later events of the same press from adding a second
    // layer.
    if (!event.isInitialPress() || event.buttons() != 1) {
        return;
    }
    TpLayerPaneControllerImpl& c = layerPaneController();
    if (item == m_addLayer.get()) {
        c.addLayer(false);
    } else if (item == m_addGroup.get()) {
        c.addGroup();
    } else if (item == m_import.get()) {
        c.addImage();
    } else if (item == m_clear.get()) {
        c.clearLayer();
    } else if (item == m_menuButton.get()) {
        onMenuButton();
    }
}

void TpLayerPaneFooterLayout::onMenuButton() {
    if (!m_menu || m_pane == nullptr) {
        return;
    }
    // The menu button is a toggle: a press while the menu is open closes it.
    if (m_menu->isVisible()) {
        m_menu->hide();
        return;
    }
    omUI::Rectangle button;
    if (!omUI::findLayoutItemFrame(m_pane, m_menuButton.get(), button)) {
        return;
    }
    const omUI::Rectangle pane = m_pane->frame();
    const int height = m_menu->height();
    const int width = 148;
    double x = pane.x() + button.x();
    // y up: the menu's top meets the button's top and it hangs down from there.
    double y = pane.y() + button.y() + button.height() - height;
    omUI::Rectangle area;
    if (m_pane->monitorFrame(area)) {
        // Dividing by the scale brings the monitor's frame into the units of the pane's frame: at
        // scale 2 a monitor 3840 wide starting at 0 gives right = 1920. A scale of zero or less
        // counts as 1.
        const double scale = m_pane->scaleFactor() > 0 ? m_pane->scaleFactor() : 1.0;
        const double left = area.x() / scale;
        const double right = left + area.width() / scale;
        const double bottom = area.y() / scale;
        const double top = bottom + area.height() / scale;
        // Too far right, the menu lines up its right edge with the button's: with right = 1920 and
        // a button at 1800, 40 wide, x becomes 1800 + 40 - 148 = 1692. The clamp to the left edge
        // follows, so it wins on a narrow monitor.
        if (x + width > right) {
            x = pane.x() + button.x() + button.width() - width;
        }
        x = std::max(x, left);
        // With no room below, the menu's bottom moves to the button's bottom and it grows upward.
        // The top test comes last, so a menu taller than the monitor keeps its first entries in
        // view.
        if (y < bottom) {
            y = pane.y() + button.y();
        }
        if (y + height > top) {
            y = top - height;
        }
    }
    refreshMenu();
    // floor(x + 0.5) also rounds to the nearest for negative positions, as on a monitor left of
    // the origin: -10.6 gives -11, where a plain cast would give -10.
    m_menu->popupAt(int(std::floor(x + 0.5)), int(std::floor(y + 0.5)));
}

void TpLayerPaneFooterLayout::onMenuAction(int index) {
    TpLayerPaneControllerImpl& c = layerPaneController();
    // Finds the action whose recorded entry equals index. Entries are distinct, so the order of
    // this list does not change the result. A new action needs a place here as well as its table
    // row and its case, or choosing it does nothing.
    static constexpr std::int32_t kOrder[] = {3, 4, 5, 6, 9, 7, 8, 11, 10, 13, 14, 15, 12, 17, 16, 0, 1, 2};
    for (const std::int32_t action : kOrder) {
        if (menuEntry(action) != index) {
            continue;
        }
        switch (action) {
        case kMergeVisible: c.mergeVisibleLayers(); break;
        case kMergeGroup: c.mergeGroup(); break;
        case kMergeLayers: c.mergeSelectedLayers(); break;
        case kRasterize: c.executeRasterizeCommand(); break;
        case kLock: c.setLayersLocked(!c.allSelectedLocked(), c.selectedIndices()); break;
        case kDeleteHidden: c.deleteHiddenLayers(); break;
        case kDelete: c.executeDeleteCommand(); break;
        case kDuplicate: c.duplicateSelectedLayers(); break;
        case kRename: c.renameCurrentLayer(); break;
        case kUngroup: c.ungroupSelectedLayers(); break;
        case kGroupLayers: c.groupSelectedLayers(); break;
        case kNewGroup: c.addGroup(); break;
        case kClear: c.clearLayer(); break;
        case kNewLayer: c.addLayer(false); break;
        case kAddImage: c.addImage(); break;
        case kRotate: c.rotatePivot(); break;
        case kFlipHorizontal: c.flipHorizontal(); break;
        case kFlipVertical: c.flipVertical(); break;
        default: break;
        }
        return;
    }
}

void TpLayerPaneFooterLayout::onBlendModeChosen(int index) {
    const std::int32_t command = blendCommand(index);
    if (command > 0) {
        layerPaneController().applyBlendMode(command);
    }
}

// value is a percentage. A drag sends started first, then its moves, then ended; a typed value
// comes as final and ended together and runs through begin, set and end in one call. When
// beginOpacityChange() refuses, neither the row nor the controller gets the value.
void TpLayerPaneFooterLayout::onOpacityChanged(std::int32_t value, bool final, bool ended, bool started) {
    if (m_settingValue) {
        return;
    }
    TpLayerPaneControllerImpl& c = layerPaneController();
    const float opacity = float(value) / 100.0f;
    // A drag begins on the press alone; a typed value is a change of its own, begun and ended at once.
    if (started) {
        m_dragging = c.beginOpacityChange(c.selectedIndices());
        if (!m_dragging) {
            return;
        }
    } else if (final && ended && !m_dragging) {
        if (!c.beginOpacityChange(c.selectedIndices())) {
            return;
        }
        m_dragging = true;
    }
    if (!m_dragging) {
        return;
    }
    // The cast gives null for a missing pane or one of another type; then the controller alone is
    // told.
    if (auto* pane = dynamic_cast<TpLayerPane*>(m_pane)) {
        if (TpLayerItem* row = pane->currentRow()) {
            row->setOpacity(opacity, true);
        }
    }
    c.setOpacity(opacity, ended);
    // Clearing the flag lets the next typed value begin a change of its own; left set, that value
    // would skip beginOpacityChange().
    if (ended) {
        c.endOpacityChange();
        m_dragging = false;
    }
}

// The buttons are set before the base class goes on with the walk, so it meets their present
// state.
bool TpLayerPaneFooterLayout::preVisitUpdate(omUI::WindowUpdateContext& context) {
    refreshButtons();
    return omUI::WindowLayout::preVisitUpdate(context);
}
