/*
 * Shows a framed text box whose entries and selection live in a popup menu that menu() creates on
 * first use. build() assembles frame, background and text from the stored sizes and background
 * colour, so those are set before it. A press reaches handleMouse(), which hides an open menu or
 * works out a spot and pops it up; the choice returns through onMenuSelection(), which refreshes
 * the text, redraws the item in an owning pane and emits the id. The methods at the end pass
 * straight to the menu, and even a plain query creates it.
 */
#include "Toolkit/Panes/PaneDropList.h"

#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/GenericLayoutItemRep.h"
#include "Toolkit/Panes/PanItems.h"
#include "Toolkit/Panes/Pane.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Panes/PanePopupMenu.h"
#include "Toolkit/Panes/PaneScrolling.h"

namespace {

using omString::IString;

// The colours are built on the first call and kept by the static array, so callers get a pointer
// they don't own. The index must be 0 to 2; it isn't checked.
omUI::Color* listColor(int which) {
    static const om::RefPtr<omUI::Color> colours[] = {
        omUI::Color::create(1, 1, 1, 255),    // text, second
        omUI::Color::create(0, 0, 0, 0),      // background
        omUI::Color::create(0, 0, 0, 100),    // disabled text
    };
    return colours[which].get();
}

}  // namespace

TpPaneDropList::TpPaneDropList(const omString::CString& name, omUI::Window* owner)
    : omUI::WindowLayout(name, kHorizontal),
      m_owner(owner),
      m_text(new TpPanTextItem("DropListText")),
      m_textColor(listColor(0)),
      m_secondColor(listColor(0)),
      m_backgroundColor(listColor(1)) {
    setSize(148, 23);
    setInteractive(true);
}

TpPaneDropList::~TpPaneDropList() = default;

// Reads the width and height that setWidth() and setHeight() merely store; the layout's own size
// isn't changed here. The default 148 x 23 gives a container of 144 x 19 at (2, 2) and a text item
// of 142 x 17.
TpPanTextItem* TpPaneDropList::build() {
    const int w = m_width;
    const int h = m_height;
    // A frame rep of this class set beforehand is kept, so a caller can supply other border
    // images.
    if (dynamic_cast<TpPaneGenericItemRep*>(rep()) == nullptr) {
        om::RefPtr<TpPaneGenericItemRep> frameRep(new TpPaneGenericItemRep(
            "DropListBorderRep", u"drop_list_normal.png", u"drop_list_over.png", u"drop_list_over.png", IString()));
        setRep(frameRep.get());
    }
    om::RefPtr<omUI::WindowLayout> container(new omUI::WindowLayout("TextContainer", kHorizontal));
    container->setInteractive(false);
    container->setSize(w - 4, h - 4);
    container->setPosition(2, 2);
    om::RefPtr<omUI::GenericLayoutItemRep> background(new omUI::GenericLayoutItemRep("DropListBackgroundRep"));
    omUI::Color* fill = m_backgroundColor.get();
    background->setStateColors(fill, fill, fill, fill);
    container->setRep(background.get());
    // Qualified because this class's addItem() for texts hides the layout's addItem().
    omUI::WindowLayout::addItem(container.get());

    m_text->setInteractive(false);
    m_text->setSize(w - 6, h - 6);
    m_text->setPosition(m_textX, m_textY);
    container->addItem(m_text.get());
    return m_text.get();
}

// The selection signal is connected together with the creation, so repeated calls don't add
// connections and a choice is handled once.
TpPanePopupMenu* TpPaneDropList::menu() {
    if (!m_menu) {
        m_menu = new TpPanePopupMenu(m_owner);
        omRTB::connect(m_menu->selectionCallbacks, this, &TpPaneDropList::onMenuSelection);
    }
    return m_menu.get();
}

void TpPaneDropList::addItem(const IString& text) {
    menu()->addTextItem(text);
}

void TpPaneDropList::addSeparator() {
    menu()->addSeparator();
}

void TpPaneDropList::showText() {
    omUI::Color* colour = m_disabled ? listColor(2) : m_textColor.get();
    m_text->setStyledText(menu()->currentText(), float(m_textSize), m_fontName, colour, TpPanTextItemRep::kCentred, 0, 0,
                          0, 0, 0.0f);
}

void TpPaneDropList::select(std::int32_t id) {
    menu()->setSelected(id);
    showText();
}

void TpPaneDropList::setDisabled(bool disabled) {
    m_disabled = disabled;
    // The rep can still be null before build().
    if (rep() != nullptr) {
        rep()->setDisabled(disabled, this);
    }
    showText();
}

// A disabled list reports no hit, which keeps presses from opening its menu.
bool TpPaneDropList::hitTest(omUI::WindowHitContext& context) {
    return !m_disabled && omUI::WindowLayout::hitTest(context);
}

void TpPaneDropList::onMenuSelection(int id) {
    showText();
    menu()->setSelected(id);
    // The owner is held as a plain window and need not be a pane; the item redraw is asked of a
    // TpPane.
    if (auto* pane = dynamic_cast<TpPane*>(m_owner)) {
        pane->redrawItem(this, true, false);
    }
    // Emitted last, so that listeners find the text and the selection already up to date.
    selectionCallbacks.emitArgs<int>(id);
}

bool TpPaneDropList::handleMouse(omUI::MouseEvent& event) {
    // A forwarded event counts only when its position resolves to this list; otherwise it is left
    // for others.
    if (event.isForwarded() && findItemAt(event) != this) {
        return false;
    }
    if (!event.isButtonPress()) {
        return true;
    }
    TpPanePopupMenu* m = menu();
    if (m->isVisible()) {
        m->hide();
        return true;
    }
    omUI::Rectangle frame;
    // Without an owner, or when the list isn't found in the owner's layout, there is nothing to
    // place the menu against; the press still counts as handled.
    if (m_owner == nullptr || !findLayoutItemFrame(m_owner, this, frame)) {
        return true;
    }
    const omUI::Rectangle owner = m_owner->frame();
    const int menuHeight = m->height();
    const int x = int(owner.x() + frame.x() + 0.5);
    // y grows upward and names the menu's bottom edge. With the owner at y 100, the box at 200 and
    // 23 high, and a menu 80 high, y is 243, so the menu's top at 323 meets the box's top.
    int y = int(owner.y() + frame.y() + frame.height() - menuHeight + 0.5);
    omUI::Rectangle area;
    if (m_owner->monitorFrame(area)) {
        // The work area is divided by the scale to match the units of the owner's frame: 1200
        // becomes 800 at 1.5. A scale of 0 or less counts as 1.
        const double scale = scaleFactor() > 0 ? scaleFactor() : 1.0;
        const double areaY = area.y() / scale;
        const double areaHeight = area.height() / scale;
        // In the example above, a work area starting at 260 puts 243 outside, so the menu stands
        // on the box's bottom edge at 300 instead.
        if (areaY > y) {
            y = int(owner.y() + frame.y() + 0.5);
        }
        const int top = int(areaY + areaHeight);
        // Checked last, so the top limit wins: with the top at 370, 300 + 80 is too high and y
        // drops to 290.
        if (y + menuHeight > top) {
            y = top - menuHeight;
        }
    }
    m->popupAt(x, y);
    return true;
}

// ---- the menu's, through the list ------------------------------------------------------------------------------

std::int32_t TpPaneDropList::selectedId() { return menu()->selectedId(); }
IString TpPaneDropList::currentText() { return menu()->currentText(); }
// The menu's height, not the box's, which is height(); menuWidth() and width() differ in the same
// way.
std::int32_t TpPaneDropList::menuHeight() { return menu()->height(); }
bool TpPaneDropList::isMenuVisible() { return menu()->isVisible(); }
void TpPaneDropList::hideMenu() { menu()->hide(); }
void TpPaneDropList::popupAt(int x, int y) { menu()->popupAt(x, y); }
void TpPaneDropList::setSeparatorVisible(std::int32_t index, bool visible) { menu()->setSeparatorVisible(index, visible); }
void TpPaneDropList::setTextItemVisible(std::int32_t index, bool visible) { menu()->setTextItemVisible(index, visible); }
void TpPaneDropList::setTextItemDisabled(std::int32_t index, bool disabled) { menu()->setTextItemDisabled(index, disabled); }
// Changes the menu entry alone. The box picks up a new text for the selected entry at the next
// select(), setDisabled() or choice.
void TpPaneDropList::setTextItemText(std::int32_t index, const IString& text) { menu()->setTextItemText(index, text); }
std::int32_t TpPaneDropList::menuWidth() { return menu()->width(); }
void TpPaneDropList::setMenuWidth(std::int32_t v) { menu()->setWidth(v); }
std::int32_t TpPaneDropList::textItemHeight() { return menu()->textItemHeight(); }
void TpPaneDropList::setTextItemHeight(std::int32_t v) { menu()->setTextItemHeight(v); }
std::int32_t TpPaneDropList::separatorHeight() { return menu()->separatorHeight(); }
void TpPaneDropList::setSeparatorHeight(std::int32_t v) { menu()->setSeparatorHeight(v); }
std::int32_t TpPaneDropList::separatorTopMargin() { return menu()->separatorTopMargin(); }
void TpPaneDropList::setSeparatorTopMargin(std::int32_t v) { menu()->setSeparatorTopMargin(v); }
std::int32_t TpPaneDropList::separatorBottomMargin() { return menu()->separatorBottomMargin(); }
void TpPaneDropList::setSeparatorBottomMargin(std::int32_t v) { menu()->setSeparatorBottomMargin(v); }
std::int32_t TpPaneDropList::menuFontSize() { return menu()->fontSize(); }
void TpPaneDropList::setMenuFontSize(std::int32_t v) { menu()->setFontSize(v); }
const IString& TpPaneDropList::menuFontName() { return menu()->fontName(); }
void TpPaneDropList::setMenuFontName(const IString& v) { menu()->setFontName(v); }
omUI::Color* TpPaneDropList::menuTextColor() { return menu()->textColor(); }
void TpPaneDropList::setMenuTextColor(omUI::Color* c) { menu()->setTextColor(c); }
omUI::Color* TpPaneDropList::listBackgroundColor() { return menu()->listBackgroundColor(); }
void TpPaneDropList::setListBackgroundColor(omUI::Color* c) { menu()->setListBackgroundColor(c); }
omUI::Color* TpPaneDropList::highlightColor() { return menu()->highlightColor(); }
void TpPaneDropList::setHighlightColor(omUI::Color* c) { menu()->setHighlightColor(c); }
// For the menu; the box's own disabled text takes the fixed listColor(2).
omUI::Color* TpPaneDropList::disabledTextColor() { return menu()->disabledTextColor(); }
void TpPaneDropList::setDisabledTextColor(omUI::Color* c) { menu()->setDisabledTextColor(c); }
omUI::Image* TpPaneDropList::image() { return menu()->image(); }
void TpPaneDropList::setImage(omUI::Image* image) { menu()->setImage(image); }
bool TpPaneDropList::showCheckMark() { return menu()->showCheckMark(); }
void TpPaneDropList::setShowCheckMark(bool v) { menu()->setShowCheckMark(v); }
std::int32_t TpPaneDropList::menuOption() { return menu()->option(); }
