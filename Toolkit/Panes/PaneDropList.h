#pragma once
// TpPaneDropList: the drop-down list of the own-drawn panes, a framed box showing the selected entry's
// text that pops a TpPanePopupMenu up over itself when pressed (a second press closes it). The menu
// opens downward from the box's top edge, upward from its bottom edge where it would leave the work
// area at the bottom, and is pushed down below the work area's top. Choosing an entry, the current
// one included, updates the text and reports the id.

#include <cstdint>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Layout/WindowLayout.h"

class TpPanTextItem;
class TpPanePopupMenu;

namespace omUI {
class Image;
class Window;
}  // namespace omUI

class TpPaneDropList : public omUI::WindowLayout {
public:
    // owner: shows the list and parents its menu; not owned.
    TpPaneDropList(const omString::CString& name, omUI::Window* owner);
    ~TpPaneDropList() override;

    // The frame, its background and the text item; after width and height are set.
    TpPanTextItem* build();
    TpPanePopupMenu* menu();
    void addItem(const omString::IString& text);
    void addSeparator();
    // Shows the entry's text; no callback, no redraw.
    void select(std::int32_t id);
    void setDisabled(bool disabled);
    bool isDisabled() const { return m_disabled; }
    void onMenuSelection(int id);

    bool handleMouse(omUI::MouseEvent& event) override;
    bool hitTest(omUI::WindowHitContext& context) override;

    std::int32_t height() const { return m_height; }
    void setHeight(std::int32_t v) { m_height = v; }
    std::int32_t width() const { return m_width; }
    void setWidth(std::int32_t v) { m_width = v; }
    std::int32_t textX() const { return m_textX; }
    void setTextX(std::int32_t v) { m_textX = v; }
    std::int32_t textY() const { return m_textY; }
    void setTextY(std::int32_t v) { m_textY = v; }
    std::int32_t textSize() const { return m_textSize; }
    void setTextSize(std::int32_t v) { m_textSize = v; }
    std::int32_t option() const { return m_option; }
    void setOption(std::int32_t v) { m_option = v; }
    const omString::IString& fontName() const { return m_fontName; }
    void setFontName(const omString::IString& v) { m_fontName = v; }
    omUI::Color* textColor() const { return m_textColor.get(); }
    void setTextColor(omUI::Color* c) { m_textColor = c; }
    omUI::Color* secondColor() const { return m_secondColor.get(); }
    void setSecondColor(omUI::Color* c) { m_secondColor = c; }
    omUI::Color* backgroundColor() const { return m_backgroundColor.get(); }
    void setBackgroundColor(omUI::Color* c) { m_backgroundColor = c; }
    TpPanTextItem* textItem() const { return m_text.get(); }

    // ---- the menu's, through the list ----
    std::int32_t selectedId();
    omString::IString currentText();
    std::int32_t menuHeight();
    bool isMenuVisible();
    void hideMenu();
    void popupAt(int x, int y);
    void setSeparatorVisible(std::int32_t index, bool visible);
    void setTextItemVisible(std::int32_t index, bool visible);
    void setTextItemDisabled(std::int32_t index, bool disabled);
    void setTextItemText(std::int32_t index, const omString::IString& text);
    std::int32_t menuWidth();
    void setMenuWidth(std::int32_t v);
    std::int32_t textItemHeight();
    void setTextItemHeight(std::int32_t v);
    std::int32_t separatorHeight();
    void setSeparatorHeight(std::int32_t v);
    std::int32_t separatorTopMargin();
    void setSeparatorTopMargin(std::int32_t v);
    std::int32_t separatorBottomMargin();
    void setSeparatorBottomMargin(std::int32_t v);
    std::int32_t menuFontSize();
    void setMenuFontSize(std::int32_t v);
    const omString::IString& menuFontName();
    void setMenuFontName(const omString::IString& v);
    omUI::Color* menuTextColor();
    void setMenuTextColor(omUI::Color* c);
    omUI::Color* listBackgroundColor();
    void setListBackgroundColor(omUI::Color* c);
    omUI::Color* highlightColor();
    void setHighlightColor(omUI::Color* c);
    omUI::Color* disabledTextColor();
    void setDisabledTextColor(omUI::Color* c);
    omUI::Image* image();
    void setImage(omUI::Image* image);
    bool showCheckMark();
    void setShowCheckMark(bool v);
    std::int32_t menuOption();

    // int: the chosen id.
    CallbackList selectionCallbacks;

private:
    void showText();

    om::RefPtr<TpPanePopupMenu> m_menu;
    omUI::Window* m_owner;
    om::RefPtr<TpPanTextItem> m_text;
    std::int32_t m_height = 23;
    std::int32_t m_width = 148;
    std::int32_t m_textX = 0;
    std::int32_t m_textY = 0;
    std::int32_t m_textSize = 0;
    std::int32_t m_option = 0;
    om::RefPtr<omUI::Color> m_textColor;
    om::RefPtr<omUI::Color> m_secondColor;
    om::RefPtr<omUI::Color> m_backgroundColor;
    omString::IString m_fontName;
    bool m_disabled = false;
};
