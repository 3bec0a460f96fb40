#pragma once
// The own-drawn popup menus of the panes. TpPanePopupMenu is the model: text items and separators
// (numbered separately, each kind from 0), the selected and hovered ids and the look
// (TpPanePopupMenuConfig); TpPanePopupMenuImpl is the floating pane that shows it, built from the items
// when its window is first made. Rows stack from the bottom: the first item added is the bottom row.
// The pane hides when a row is chosen, or on the turn after its window loses activation.

#include <cstdint>
#include <map>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Core/Entity.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Panes/Pane.h"

class TpPanTextItem;
class TpPaneGenericItemRep;
class TpPanePopupMenuImpl;

namespace omUI {
class Timer;
}  // namespace omUI

class TpPanePopupMenuItem : public omUI::Entity {
public:
    TpPanePopupMenuItem();
    ~TpPanePopupMenuItem() override;
    virtual bool isText() const { return false; }
    virtual bool isSeparator() const { return false; }

    // bool: whether this item is now the selected one.
    CallbackList selectedStateCallbacks;
    std::int32_t id = -1;
    std::int32_t visible = 1;
};

class TpPanePopupMenuSeparatorItem : public TpPanePopupMenuItem {
public:
    bool isSeparator() const override { return true; }
};

class TpPanePopupMenuTextItem : public TpPanePopupMenuItem {
public:
    explicit TpPanePopupMenuTextItem(const omString::IString& text) : text(text) {}
    bool isText() const override { return true; }
    omString::IString text;
};

class TpPanePopupMenuConfig : public omUI::Entity {
public:
    TpPanePopupMenuConfig();
    ~TpPanePopupMenuConfig() override;

    std::int32_t width = 0;
    std::int32_t option = 2;  // the owner's; the menu does not read it
    std::int32_t textItemHeight = 0;
    std::int32_t separatorHeight = 0;
    std::int32_t fontSize = 0;
    std::int32_t borderHeight = 7;
    std::int32_t separatorTopMargin = 2;
    std::int32_t separatorBottomMargin = 2;
    omString::IString fontName;
    om::RefPtr<omUI::Color> textColor;
    om::RefPtr<omUI::Color> listBackgroundColor;  // the owner's; not drawn
    om::RefPtr<omUI::Color> highlightColor;
    om::RefPtr<omUI::Color> disabledTextColor;
    om::RefPtr<omUI::Image> image;  // the owner's; not drawn
    bool showCheckMark = true;
};

class TpPanePopupMenu : public omUI::Entity {
public:
    // parent: its scale goes to the pane, which it owns; not owned.
    explicit TpPanePopupMenu(omUI::Window* parent);
    ~TpPanePopupMenu() override;

    void addTextItem(const omString::IString& text);
    void addSeparator();
    void items(std::vector<om::RefPtr<TpPanePopupMenuItem>>& out) const { out = m_items; }
    void textItems(std::vector<om::RefPtr<TpPanePopupMenuItem>>& out) const;
    void separators(std::vector<om::RefPtr<TpPanePopupMenuItem>>& out) const;
    TpPanePopupMenuTextItem* findTextItem(std::int32_t id) const;
    // Empty without such an item or while nothing is selected.
    omString::IString textOf(std::int32_t id) const;

    std::int32_t selectedId() const { return m_selected; }
    // Tells every text item whether it is the selected one; no selection callback.
    void setSelected(std::int32_t id);
    // With nothing selected, selects the first text item silently first.
    omString::IString currentText();
    void emitSelection();
    void setHovered(std::int32_t id) { m_hovered = id; }
    std::int32_t hoveredId() const { return m_hovered; }
    void emitHover();

    TpPanePopupMenuImpl* pane();
    // Shows the pane with its bottom-left corner at the screen point, at the parent's scale.
    void popupAt(int x, int y);
    void hide();
    bool isVisible() const;
    // Logical height of the visible rows, both separator margins and the two border bands.
    std::int32_t height();

    // Index within the kind; an index out of range is ignored.
    void setSeparatorVisible(std::int32_t index, bool visible);
    void setTextItemVisible(std::int32_t index, bool visible);
    void setTextItemDisabled(std::int32_t index, bool disabled);
    void setTextItemText(std::int32_t index, const omString::IString& text);

    TpPanePopupMenuConfig* config();
    std::int32_t width() { return config()->width; }
    void setWidth(std::int32_t v) { config()->width = v; }
    std::int32_t textItemHeight() { return config()->textItemHeight; }
    void setTextItemHeight(std::int32_t v) { config()->textItemHeight = v; }
    std::int32_t separatorHeight() { return config()->separatorHeight; }
    void setSeparatorHeight(std::int32_t v) { config()->separatorHeight = v; }
    std::int32_t separatorTopMargin() { return config()->separatorTopMargin; }
    void setSeparatorTopMargin(std::int32_t v) { config()->separatorTopMargin = v; }
    std::int32_t separatorBottomMargin() { return config()->separatorBottomMargin; }
    void setSeparatorBottomMargin(std::int32_t v) { config()->separatorBottomMargin = v; }
    std::int32_t fontSize() { return config()->fontSize; }
    void setFontSize(std::int32_t v) { config()->fontSize = v; }
    const omString::IString& fontName() { return config()->fontName; }
    void setFontName(const omString::IString& v) { config()->fontName = v; }
    omUI::Color* textColor() { return config()->textColor.get(); }
    void setTextColor(omUI::Color* c) { config()->textColor = c; }
    omUI::Color* listBackgroundColor() { return config()->listBackgroundColor.get(); }
    void setListBackgroundColor(omUI::Color* c) { config()->listBackgroundColor = c; }
    omUI::Color* highlightColor() { return config()->highlightColor.get(); }
    void setHighlightColor(omUI::Color* c) { config()->highlightColor = c; }
    omUI::Color* disabledTextColor() { return config()->disabledTextColor.get(); }
    void setDisabledTextColor(omUI::Color* c) { config()->disabledTextColor = c; }
    omUI::Image* image() { return config()->image.get(); }
    void setImage(omUI::Image* image) { config()->image = image; }
    bool showCheckMark() { return config()->showCheckMark; }
    void setShowCheckMark(bool v) { config()->showCheckMark = v; }
    std::int32_t option() { return config()->option; }

    omUI::Window* parent() const { return m_parent; }

    // int: the chosen id.
    CallbackList selectionCallbacks;
    // int: the id of the text item under the pointer.
    CallbackList hoverCallbacks;

private:
    TpPanePopupMenuItem* nthOfKind(std::int32_t index, bool text) const;

    std::vector<om::RefPtr<TpPanePopupMenuItem>> m_items;
    om::RefPtr<TpPanePopupMenuConfig> m_config;
    om::RefPtr<TpPanePopupMenuImpl> m_pane;
    std::int32_t m_selected = -1;
    std::int32_t m_hovered = -1;
    omUI::Window* m_parent;
    std::int32_t m_nextTextId = 0;
    std::int32_t m_nextSeparatorId = 0;
};

// One row of the popup; takes every mouse event.
class TpPanePopupMenuItemLayout : public omUI::WindowLayout {
public:
    TpPanePopupMenuItemLayout(const omString::CString& name, TpPanePopupMenuItem* item);
    ~TpPanePopupMenuItemLayout() override;
    bool handleMouse(omUI::MouseEvent& event) override;
    TpPanePopupMenuItem* menuItem() const { return m_item.get(); }

    // int: the row's menu item id.
    CallbackList draggedOverCallbacks;
    CallbackList hoveredCallbacks;
    CallbackList chosenCallbacks;
    CallbackList leftCallbacks;

protected:
    om::RefPtr<TpPanePopupMenuItem> m_item;
};

class TpPanePopupMenuSeparatorItemLayout : public TpPanePopupMenuItemLayout {
public:
    TpPanePopupMenuSeparatorItemLayout(const omString::CString& name, TpPanePopupMenuItem* item, int width,
                                       int height);
};

class TpPanePopupMenuTextItemLayout : public TpPanePopupMenuItemLayout {
public:
    TpPanePopupMenuTextItemLayout(const omString::CString& name, TpPanePopupMenuItem* item, int width, int height,
                                  float fontSize, const omString::IString& fontName, omUI::Color* textColor,
                                  omUI::Color* disabledTextColor, bool showCheckMark);
    ~TpPanePopupMenuTextItemLayout() override;

    void setChecked(bool checked);
    void onSelectionChanged(bool selected);
    // Out of hit tests while disabled, its text in the disabled colour.
    void setDisabled(bool disabled);
    bool isDisabled() const { return m_disabled; }
    void setText(const omString::IString& text);
    bool handleMouse(omUI::MouseEvent& event) override;
    bool handleLeave() override;
    bool hitTest(omUI::WindowHitContext& context) override;

    TpPanTextItem* textItem() const { return m_text.get(); }
    omUI::WindowLayoutItem* checkMark() const { return m_check.get(); }

private:
    void drawText(omUI::Color* colour);

    om::RefPtr<TpPanTextItem> m_text;
    om::RefPtr<omUI::WindowLayoutItem> m_check;
    om::RefPtr<TpPaneGenericItemRep> m_checkRep;
    float m_fontSize;
    omString::IString m_fontName;
    om::RefPtr<omUI::Color> m_textColor;
    om::RefPtr<omUI::Color> m_disabledColor;
    bool m_showCheckMark;
    bool m_disabled = false;
};

class TpPanePopupMenuImpl : public TpPane {
public:
    TpPanePopupMenuImpl(TpPanePopupMenu* menu, omUI::Window* parent);
    ~TpPanePopupMenuImpl() override;

    void showAt(int x, int y);
    void setTextItemVisible(std::int32_t index, bool visible);
    void setSeparatorVisible(std::int32_t index, bool visible);
    void setTextItemDisabled(std::int32_t index, bool disabled);
    void setTextItemText(std::int32_t index, const omString::IString& text);
    // Measures and lays the whole popup out again.
    void relayout() override;
    void setSeparatorTopMargin(std::int32_t value) { m_separatorTop = value; }
    void setSeparatorBottomMargin(std::int32_t value) { m_separatorBottom = value; }

    void initialize() override;
    void defaultOrigin(omLinear::Point2d& origin) override;
    void onActivate(bool active) override;
    bool enterItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) override;
    bool leaveItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) override;
    bool mousePressed(omUI::MouseEvent& event) override;
    bool mouseReleased(omUI::MouseEvent& event) override;
    bool onLeave() override;
    bool customDrawItem(omUI::WindowUpdateContext& context, omUI::WindowLayoutItem* item) override;

    const std::vector<om::RefPtr<TpPanePopupMenuTextItemLayout>>& textRows() const { return m_textRows; }
    const std::vector<om::RefPtr<TpPanePopupMenuSeparatorItemLayout>>& separatorRows() const { return m_separatorRows; }
    omUI::Timer* closeTimer() const { return m_closeTimer.get(); }

private:
    void buildContent();
    void onRowHovered(int id);
    void onRowLeft(int id);
    void onRowChosen(int id);
    void onCloseTimer(omUI::Timer* timer);

    TpPanePopupMenu* m_menu;
    std::vector<om::RefPtr<TpPanePopupMenuTextItemLayout>> m_textRows;
    std::vector<om::RefPtr<TpPanePopupMenuSeparatorItemLayout>> m_separatorRows;
    om::RefPtr<omUI::WindowLayoutItem> m_topBorder;
    om::RefPtr<omUI::WindowLayoutItem> m_bottomBorder;
    om::RefPtr<omUI::WindowLayout> m_background;
    om::RefPtr<omUI::WindowLayout> m_content;
    omUI::Window* m_parent;
    int m_x = 0;
    int m_y = 0;
    std::int32_t m_separatorTop = 2;
    std::int32_t m_separatorBottom = 2;
    std::map<std::int32_t, bool> m_pendingTextVisible;
    std::map<std::int32_t, bool> m_pendingTextDisabled;
    std::map<std::int32_t, bool> m_pendingSeparatorVisible;
    std::map<std::int32_t, omString::IString> m_pendingText;
    om::RefPtr<omUI::Timer> m_closeTimer;
};
