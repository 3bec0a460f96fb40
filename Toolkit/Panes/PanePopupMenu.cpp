/*
 * Runs a popup menu in two halves: a model that holds the items, the selection and the config, and
 * a pane that turns them into rows in its own window. The pane object is made on first need, but
 * its window and rows only at the first show; changes asked for before then wait in pending maps
 * and are replayed. Mouse events reach the pane, which sets the row's rep state and passes the
 * event to the row; the row recolours itself and emits its id, and the pane hands that id back to
 * the model, which tells the menu's listeners. Items and config therefore have to be complete
 * before the first popupAt, because the rows are built once. Text rows also share one normal text
 * colour across menus.
 */
#include "Toolkit/Panes/PanePopupMenu.h"

#include <cmath>

#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/GenericLayoutItemRep.h"
#include "Toolkit/Panes/PanItems.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Platform/Timer.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "Toolkit/Windows/WindowStyle.h"

namespace {

using omString::IString;

// The program's menu colours, made once.
omUI::Color* constantColor(int which) {
    // The static array holds a reference to its colours for the rest of the program, so the raw
    // pointers handed out stay valid. Its order must match the enum below: kHighlight is 1 and
    // picks the second entry.
    static const om::RefPtr<omUI::Color> colours[] = {
        omUI::Color::create(0, 0, 0, 255),          // text
        omUI::Color::create(24, 141, 251, 255),     // highlight
        omUI::Color::create(245, 245, 245, 255),    // list background
        omUI::Color::create(155, 155, 155, 255),    // disabled text
        omUI::Color::create(255, 255, 255, 255),    // hovered row text
        omUI::Color::create(215, 215, 215, 255),    // separator
        omUI::Color::create(0, 0, 0, 0),            // row background
    };
    return colours[which].get();
}
// These are indices into the array in constantColor; a colour added in one place needs its entry
// at the same position in the other.
enum { kText, kHighlight, kListBackground, kDisabledText, kHoverText, kSeparator, kClear };

// Every text row draws its normal text in the text colour of the menu whose row was built last.
om::RefPtr<omUI::Color>& normalRowTextColor() {
    // Handed out by reference so that a text row's constructor can replace it. Rows read it again
    // at each redraw in the normal colour, so a row built earlier takes on the newer colour the
    // next time it is left, chosen, enabled or given a text.
    static om::RefPtr<omUI::Color> colour = omUI::Color::create(0, 0, 0, 255);
    return colour;
}

// Joins stem and id, so "Text" with id 3 gives "Text3".
omString::CString numbered(const char* stem, std::int32_t id) {
    omString::CString name(stem);
    name += std::to_string(id).c_str();
    return name;
}

}  // namespace

// ---- items and config ----------------------------------------------------------------------------------------

TpPanePopupMenuItem::TpPanePopupMenuItem() = default;
TpPanePopupMenuItem::~TpPanePopupMenuItem() = default;

// Starts with references to the shared constant colours; putting another colour in one config
// leaves other menus as they are.
TpPanePopupMenuConfig::TpPanePopupMenuConfig()
    : textColor(constantColor(kText)),
      listBackgroundColor(constantColor(kListBackground)),
      highlightColor(constantColor(kHighlight)),
      disabledTextColor(constantColor(kDisabledText)) {}

TpPanePopupMenuConfig::~TpPanePopupMenuConfig() = default;

// ---- TpPanePopupMenu -----------------------------------------------------------------------------------------

TpPanePopupMenu::TpPanePopupMenu(omUI::Window* parent) : m_parent(parent) {}

// Takes the window down explicitly rather than leaving it to the release of the reference, since
// the pane points back to this menu. A pane that was never shown has no implementation and needs
// nothing.
TpPanePopupMenu::~TpPanePopupMenu() {
    if (m_pane && m_pane->hasImplementation()) {
        m_pane->destroyImplementation();
    }
}

void TpPanePopupMenu::addTextItem(const IString& text) {
    om::RefPtr<TpPanePopupMenuItem> item(new TpPanePopupMenuTextItem(text));
    // Texts and separators count their ids separately, so a text and a separator can carry the
    // same id; a lookup by id has to check the kind as well.
    item->id = m_nextTextId++;
    m_items.push_back(item);
}

void TpPanePopupMenu::addSeparator() {
    om::RefPtr<TpPanePopupMenuItem> item(new TpPanePopupMenuSeparatorItem());
    item->id = m_nextSeparatorId++;
    m_items.push_back(item);
}

void TpPanePopupMenu::textItems(std::vector<om::RefPtr<TpPanePopupMenuItem>>& out) const {
    out.clear();
    for (const auto& item : m_items) {
        if (item->isText()) {
            out.push_back(item);
        }
    }
}

void TpPanePopupMenu::separators(std::vector<om::RefPtr<TpPanePopupMenuItem>>& out) const {
    out.clear();
    for (const auto& item : m_items) {
        if (item->isSeparator()) {
            out.push_back(item);
        }
    }
}

// The index counts items of one kind only, hidden ones included. With text, separator, text in the
// list, index 1 among the texts is the third item. The pane's row vectors are filled in the same
// order, so the same index finds the matching row. A negative index or one past the end gives
// null.
TpPanePopupMenuItem* TpPanePopupMenu::nthOfKind(std::int32_t index, bool text) const {
    if (index < 0) {
        return nullptr;
    }
    std::int32_t seen = 0;
    for (const auto& item : m_items) {
        if (text ? item->isText() : item->isSeparator()) {
            if (seen++ == index) {
                return item.get();
            }
        }
    }
    return nullptr;
}

// Searches by id, not by position; the kind is checked first because a separator may have the same
// id, and because the cast relies on it.
TpPanePopupMenuTextItem* TpPanePopupMenu::findTextItem(std::int32_t id) const {
    for (const auto& item : m_items) {
        if (item->isText() && item->id == id) {
            return static_cast<TpPanePopupMenuTextItem*>(item.get());
        }
    }
    return nullptr;
}

IString TpPanePopupMenu::textOf(std::int32_t id) const {
    // The guard looks at the selection, not at the id asked for: while nothing is selected, the
    // result is empty for any id.
    if (m_selected < 0) {
        return {};
    }
    TpPanePopupMenuTextItem* item = findTextItem(id);
    return item != nullptr ? item->text : IString();
}

void TpPanePopupMenu::setSelected(std::int32_t id) {
    m_selected = id;
    // Works on a copy because a callback may add items to the menu, which would invalidate an
    // iteration over m_items; the copied references also keep the items alive meanwhile.
    const std::vector<om::RefPtr<TpPanePopupMenuItem>> items = m_items;
    for (const auto& item : items) {
        if (item->isText()) {
            // Text items other than the chosen one are told false, which clears the previous check
            // mark. An id that matches no text item thus clears them all. Selection listeners are
            // not called from here; that is left to emitSelection.
            item->selectedStateCallbacks.emitBool(item->id == id);
        }
    }
}

// With no selection yet, the first text item becomes the selected one, hidden or not. This sets
// the id directly, without the callbacks that setSelected emits. A menu without text items stays
// unselected and gives an empty text.
IString TpPanePopupMenu::currentText() {
    if (m_selected < 0) {
        for (const auto& item : m_items) {
            if (item->isText()) {
                m_selected = item->id;
                break;
            }
        }
    }
    return textOf(m_selected);
}

void TpPanePopupMenu::emitSelection() {
    selectionCallbacks.emitArgs<int>(m_selected);
}

void TpPanePopupMenu::emitHover() {
    hoverCallbacks.emitArgs<int>(m_hovered);
}

// Makes the pane object but not its window, so the setters and height() can call it long before
// the menu is shown.
TpPanePopupMenuImpl* TpPanePopupMenu::pane() {
    if (!m_pane) {
        m_pane = new TpPanePopupMenuImpl(this, m_parent);
    }
    return m_pane.get();
}

void TpPanePopupMenu::popupAt(int x, int y) {
    TpPanePopupMenuImpl* p = pane();
    if (m_parent != nullptr) {
        // Must come before showAt, which converts the layout to pixels with this scale. Without a
        // parent the pane keeps the scale it has.
        p->setScaleFactor(m_parent->deviceScaleFactor());
    }
    p->showAt(x, y);
}

void TpPanePopupMenu::hide() {
    if (m_pane) {
        m_pane->hide();
    }
}

bool TpPanePopupMenu::isVisible() const {
    return m_pane && m_pane->isVisible();
}

// Adds up the visible items in whole device pixels and converts the sum back, so that the result
// fits parts that are rounded one by one. At scale 1.5, with two texts of height 25, a border of 7
// and no separators, the parts are 38 and 11 pixels: 2 x 11 + 2 x 38 = 98, and 98 / 1.5 + 0.5 is
// cut to 65, where the unrounded sum would be 64.
std::int32_t TpPanePopupMenu::height() {
    TpPanePopupMenuConfig* c = config();
    TpPanePopupMenuImpl* p = pane();
    std::int32_t texts = 0;
    std::int32_t separators = 0;
    for (const auto& item : m_items) {
        if (item->visible == 0) {
            continue;
        }
        if (item->isText()) {
            ++texts;
        } else if (item->isSeparator()) {
            ++separators;
        }
    }
    auto px = [p](std::int32_t v) { return std::int32_t(std::lround(double(v) * p->scaleFactor())); };
    const std::int64_t pixels =
        std::int64_t(separators) * (px(c->separatorBottomMargin) + px(c->separatorTopMargin) + px(c->separatorHeight)) +
        2 * std::int64_t(px(c->borderHeight)) + std::int64_t(texts) * px(c->textItemHeight);
    return std::int32_t(double(pixels) / p->scaleFactor() + 0.5);
}

void TpPanePopupMenu::setSeparatorVisible(std::int32_t index, bool visible) {
    if (TpPanePopupMenuItem* item = nthOfKind(index, false)) {
        // The flag in the item is what height() counts; the call below changes the row itself, or
        // is kept until there is one. Both have to change together.
        item->visible = visible ? 1 : 0;
        pane()->setSeparatorVisible(index, visible);
    }
}

void TpPanePopupMenu::setTextItemVisible(std::int32_t index, bool visible) {
    if (TpPanePopupMenuItem* item = nthOfKind(index, true)) {
        item->visible = visible ? 1 : 0;
        pane()->setTextItemVisible(index, visible);
    }
}

void TpPanePopupMenu::setTextItemDisabled(std::int32_t index, bool disabled) {
    if (nthOfKind(index, true) != nullptr) {
        // The disabled state is not stored in the item: only the row, or the pane's pending map
        // before the first show, knows it.
        pane()->setTextItemDisabled(index, disabled);
    }
}

void TpPanePopupMenu::setTextItemText(std::int32_t index, const IString& text) {
    if (auto* item = static_cast<TpPanePopupMenuTextItem*>(nthOfKind(index, true))) {
        // Stored in the item first, so that rows built later start with the new text; the pane
        // call then redraws a row that already exists.
        item->text = text;
        pane()->setTextItemText(index, text);
    }
}

// Made on first use with the default colours. Fonts, colours and row sizes are read when the rows
// are built, so changes to them belong before the first show.
TpPanePopupMenuConfig* TpPanePopupMenu::config() {
    if (!m_config) {
        m_config = new TpPanePopupMenuConfig();
    }
    return m_config.get();
}

// ---- rows ----------------------------------------------------------------------------------------------------

TpPanePopupMenuItemLayout::TpPanePopupMenuItemLayout(const omString::CString& name, TpPanePopupMenuItem* item)
    : omUI::WindowLayout(name, kHorizontal), m_item(item) {}

TpPanePopupMenuItemLayout::~TpPanePopupMenuItemLayout() = default;

// Reports the event as handled and does nothing else; text rows override it.
bool TpPanePopupMenuItemLayout::handleMouse(omUI::MouseEvent&) {
    return true;
}

TpPanePopupMenuSeparatorItemLayout::TpPanePopupMenuSeparatorItemLayout(const omString::CString& name,
                                                                       TpPanePopupMenuItem* item, int width,
                                                                       int height)
    : TpPanePopupMenuItemLayout(name, item) {
    om::RefPtr<TpPaneGenericItemRep> rep(new TpPaneGenericItemRep("ContentRightBorderRep"));
    omUI::Color* grey = constantColor(kSeparator);
    // The same grey in the four states means that a state change cannot alter the line's look.
    rep->setStateColors(grey, grey, grey, grey);
    setRep(rep.get());
    setSize(width, height);
    setInteractive(false);
}

TpPanePopupMenuTextItemLayout::TpPanePopupMenuTextItemLayout(const omString::CString& name,
                                                             TpPanePopupMenuItem* item, int width, int height,
                                                             float fontSize, const IString& fontName,
                                                             omUI::Color* textColor, omUI::Color* disabledTextColor,
                                                             bool showCheckMark)
    : TpPanePopupMenuItemLayout(name, item),
      m_fontSize(fontSize),
      m_fontName(fontName),
      m_textColor(textColor),
      m_disabledColor(disabledTextColor),
      m_showCheckMark(showCheckMark) {
    setInteractive(true);
    // Has to precede setStyledText below, which already draws with the shared colour.
    normalRowTextColor() = textColor;

    m_check = new omUI::WindowLayoutItem("ContentRightBorder");
    // Centres the 5 x 5 mark in the row: a height of 25 gives y = 10. The mark ends at x = 15,
    // left of the text item, which starts at 20.
    m_check->setPosition(10, (height - 5) / 2);
    m_check->setSize(5, 5);
    // Only the second name, the one for state 1, differs; handleMouse switches to it so that the
    // mark suits the highlighted row.
    m_checkRep = new TpPaneGenericItemRep("ContentRightBorderRep", u"menu_selected_normal.png",
                                          u"menu_selected_hover.png", u"menu_selected_normal.png",
                                          u"menu_selected_normal.png");
    m_checkRep->setState(0);
    m_check->setRep(m_checkRep.get());
    m_check->setVisible(false);
    // The mark and the text are both non-interactive, as enterItem passes such items by; the row
    // is the one that reacts to the mouse.
    m_check->setInteractive(false);
    addItem(m_check.get());

    m_text = new TpPanTextItem(numbered("TextContent", item->id));
    const IString text = item->isText() ? static_cast<TpPanePopupMenuTextItem*>(item)->text : IString();
    m_text->setStyledText(text, fontSize, fontName, normalRowTextColor().get(), 0, 0, 0, 0, 0, 0.0f);
    m_text->setPosition(20, 0);
    m_text->setMargins(10, 0, 0, 0);
    m_text->setSize(width, height);
    m_text->setInteractive(false);
    addItem(m_text.get());

    setSize(width, height);
    // This is how setSelected in the menu reaches the row: the item emits and the row shows or
    // hides its mark.
    omRTB::connect(item->selectedStateCallbacks, this, &TpPanePopupMenuTextItemLayout::onSelectionChanged);
}

TpPanePopupMenuTextItemLayout::~TpPanePopupMenuTextItemLayout() = default;

// Styles the item's current text afresh with the given colour. The other arguments must stay equal
// to those in the constructor, or a row would change its look on the first hover.
void TpPanePopupMenuTextItemLayout::drawText(omUI::Color* colour) {
    const IString text = m_item->isText() ? static_cast<TpPanePopupMenuTextItem*>(m_item.get())->text : IString();
    m_text->setStyledText(text, m_fontSize, m_fontName, colour, 0, 0, 0, 0, 0, 0.0f);
}

// Does nothing in a menu without check marks, where the mark stays hidden as the constructor left
// it.
void TpPanePopupMenuTextItemLayout::setChecked(bool checked) {
    if (m_showCheckMark) {
        m_check->setVisible(checked);
        m_checkRep->setState(0);
    }
}

void TpPanePopupMenuTextItemLayout::onSelectionChanged(bool selected) {
    if (m_showCheckMark && m_check->isVisible() != selected) {
        m_check->setVisible(selected);
    }
}

void TpPanePopupMenuTextItemLayout::setDisabled(bool disabled) {
    // Remembered so that a later setText keeps the disabled colour and hitTest turns the mouse
    // away.
    m_disabled = disabled;
    drawText(disabled ? m_disabledColor.get() : normalRowTextColor().get());
}

void TpPanePopupMenuTextItemLayout::setText(const IString& text) {
    if (m_item->isText()) {
        // The text goes into the item because drawText reads it from there.
        static_cast<TpPanePopupMenuTextItem*>(m_item.get())->text = text;
    }
    drawText(m_disabled ? m_disabledColor.get() : normalRowTextColor().get());
}

// A disabled row reports no hit, so it is neither highlighted nor chosen through the mouse.
bool TpPanePopupMenuTextItemLayout::hitTest(omUI::WindowHitContext& context) {
    return !m_disabled && TpPanePopupMenuItemLayout::hitTest(context);
}

// The pane calls this on entering, pressing and releasing, so whatever the event, the row first
// reports a hover and takes its highlighted look. A button still down then reports a drag over the
// row. The final release reports the choice and afterwards puts back the normal look, so the row
// is not left highlighted when the menu opens again.
bool TpPanePopupMenuTextItemLayout::handleMouse(omUI::MouseEvent& event) {
    const int id = m_item->id;
    hoveredCallbacks.emitArgs<int>(id);
    drawText(constantColor(kHoverText));
    m_checkRep->setState(1);
    if (event.buttons() != 0) {
        draggedOverCallbacks.emitArgs<int>(id);
    } else if (event.isFinalRelease()) {
        chosenCallbacks.emitArgs<int>(id);
        drawText(normalRowTextColor().get());
        m_checkRep->setState(0);
    }
    return true;
}

// Undoes the highlighted look that handleMouse gave the row; the background is reset by the pane,
// which sets the rep's state before it calls this.
bool TpPanePopupMenuTextItemLayout::handleLeave() {
    leftCallbacks.emitArgs<int>(m_item->id);
    drawText(normalRowTextColor().get());
    m_checkRep->setState(0);
    return true;
}

// ---- TpPanePopupMenuImpl -------------------------------------------------------------------------------------

TpPanePopupMenuImpl::TpPanePopupMenuImpl(TpPanePopupMenu* menu, omUI::Window* parent)
    : m_menu(menu), m_parent(parent), m_closeTimer(new omUI::Timer(0)) {
    setTrackHoverWhileButtonHeld(true);
    setDeferralEnabled(false);
    omRTB::connect(m_closeTimer->fired, this, &TpPanePopupMenuImpl::onCloseTimer);
}

TpPanePopupMenuImpl::~TpPanePopupMenuImpl() {
    // A timer still running must not call back into a pane that is going away.
    m_closeTimer->stop();
}

void TpPanePopupMenuImpl::onCloseTimer(omUI::Timer*) {
    hide();
}

void TpPanePopupMenuImpl::initialize() {
    setBackgroundColor(nullptr);
    TpPane::initialize();
    setOwner(m_parent);
    style()->setBehaviourFlag(false);
    // The content is built only once; if the window is made again, the existing rows are used,
    // with their texts, marks and connections.
    if (!m_background) {
        buildContent();
    }
    rootLayout()->layout();
    // The position was stored by showAt before it made the implementation. This size is
    // provisional, since changes still pending can hide rows; showAt measures again after
    // replaying them.
    rootLayout()->setFrame(omUI::Rectangle(m_x, m_y, m_menu->width(), m_menu->height()));
    style()->setCornerExtents(0, 0, 0, 0);
}

// Stacks a border strip, the content layout and a second border strip inside the background, and
// gives every text or separator item a row. Hidden items get a row too: leaving one out would
// shift the later rows away from the indices the setters use.
void TpPanePopupMenuImpl::buildContent() {
    const int w = m_menu->width();
    omUI::RootWindowLayout* root = rootLayout();
    root->setOrientation(omUI::WindowLayout::kVertical);
    m_background = new omUI::WindowLayout("popup.background.layout", omUI::WindowLayout::kVertical);
    om::RefPtr<TpPaneNineSliceRep> backgroundRep(
        new TpPaneNineSliceRep("popupBackground", u"layer_blendmodePopUp_bk.png", u"layer_blendmodePopUp_bk.png",
                               u"layer_blendmodePopUp_bk.png", u"layer_blendmodePopUp_bk.png"));
    // The insets equal the height of the two border strips, and w - 14 leaves 7 on either side: a
    // menu 200 wide gets strips of 186.
    backgroundRep->setBorders(7, 7, 7, 7);
    m_background->setRep(backgroundRep.get());
    root->addItem(m_background.get());

    m_bottomBorder = new omUI::WindowLayoutItem("BottomBorderLayout");
    m_bottomBorder->setSize(w - 14, 7);
    m_background->addItem(m_bottomBorder.get());
    m_content = new omUI::WindowLayout("ContentLayout", omUI::WindowLayout::kVertical);
    m_background->addItem(m_content.get());

    TpPanePopupMenuConfig* c = m_menu->config();
    std::vector<om::RefPtr<TpPanePopupMenuItem>> items;
    m_menu->items(items);
    for (const auto& item : items) {
        if (item->isText()) {
            om::RefPtr<TpPanePopupMenuTextItemLayout> row(new TpPanePopupMenuTextItemLayout(
                numbered("Text", item->id), item.get(), w, c->textItemHeight, float(c->fontSize), c->fontName,
                c->textColor.get(), c->disabledTextColor.get(), c->showCheckMark));
            om::RefPtr<omUI::GenericLayoutItemRep> rep(new omUI::GenericLayoutItemRep("TextItemLayoutRep"));
            // Order is normal, over, pressed, disabled: the highlight shows only in states 1 and
            // 2, which enterItem and mousePressed set.
            rep->setStateColors(constantColor(kClear), c->highlightColor.get(), c->highlightColor.get(),
                                constantColor(kClear));
            row->setRep(rep.get());
            row->setMargins(2, 0, 2, 0);
            // A selection made before this point was announced when the row was not yet connected,
            // so its mark has to be set by hand.
            if (item->id == m_menu->selectedId()) {
                row->setChecked(true);
            }
            omRTB::connect(row->hoveredCallbacks, this, &TpPanePopupMenuImpl::onRowHovered);
            omRTB::connect(row->leftCallbacks, this, &TpPanePopupMenuImpl::onRowLeft);
            omRTB::connect(row->chosenCallbacks, this, &TpPanePopupMenuImpl::onRowChosen);
            m_content->addItem(row.get());
            m_textRows.push_back(row);
        } else if (item->isSeparator()) {
            om::RefPtr<TpPanePopupMenuSeparatorItemLayout> row(
                new TpPanePopupMenuSeparatorItemLayout(numbered("Separator", item->id), item.get(), w,
                                                       c->separatorHeight));
            row->setMargins(2, m_separatorTop, 2, m_separatorBottom);
            m_content->addItem(row.get());
            m_separatorRows.push_back(row);
        }
    }
    m_topBorder = new omUI::WindowLayoutItem("TopBorderLayout");
    m_topBorder->setSize(w - 14, 7);
    m_background->addItem(m_topBorder.get());
    m_background->layout();
}

void TpPanePopupMenuImpl::onRowHovered(int id) {
    // Stored first, because emitHover sends the stored id and not an argument.
    m_menu->setHovered(id);
    m_menu->emitHover();
}

void TpPanePopupMenuImpl::onRowLeft(int) {}

// The order matters: emitSelection sends the id that setSelected stores, and hiding before it
// means that listeners run with the menu already closed, for instance when they open a window of
// their own.
void TpPanePopupMenuImpl::onRowChosen(int id) {
    m_menu->setSelected(id);
    m_menu->hide();
    m_menu->emitSelection();
}

void TpPanePopupMenuImpl::relayout() {
    // Rows keep their own size; the layouts around them are measured again from the visible rows.
    if (m_content) {
        // The old measured size would otherwise still include rows that have since been hidden.
        // Both layouts are null until the content is built.
        m_content->clearSize();
    }
    if (m_background) {
        m_background->clearSize();
    }
    rootLayout()->layout();
}

// The first call makes the window, replays the pending changes and fixes the size. Later calls
// skip that block and only move the pane to the new position, keep its size and show it.
void TpPanePopupMenuImpl::showAt(int x, int y) {
    // Stored before the window is made, because initialize and defaultOrigin read the position.
    m_x = x;
    m_y = y;
    if (!hasImplementation()) {
        markShown();
        createImplementation();
        // Replayed only now, when the implementation and the rows exist, so that the setters act
        // on the rows instead of storing the change again.
        for (const auto& [index, visible] : m_pendingTextVisible) {
            setTextItemVisible(index, visible);
        }
        for (const auto& [index, visible] : m_pendingSeparatorVisible) {
            setSeparatorVisible(index, visible);
        }
        for (const auto& [index, disabled] : m_pendingTextDisabled) {
            setTextItemDisabled(index, disabled);
        }
        for (const auto& [index, text] : m_pendingText) {
            setTextItemText(index, text);
        }
        m_pendingTextVisible.clear();
        m_pendingSeparatorVisible.clear();
        m_pendingTextDisabled.clear();
        m_pendingText.clear();
        // Needed before the frame is read below, so that rows hidden by the replay no longer count
        // in its height.
        relayout();
        const omUI::Rectangle frame(x, y, rootLayout()->frame().width(), rootLayout()->frame().height());
        setFrame(frame);
        // The root layout is placed relative to the pane, hence the origin 0, 0; x and y position
        // only the pane itself.
        rootLayout()->setPixelFrame(toPixels(omUI::Rectangle(0, 0, frame.width(), frame.height())), true);
        invalidateRect(omUI::Rectangle(0, 0, 0, 0), true);
    }
    setFrame(omUI::Rectangle(x, y, rootLayout()->frame().width(), rootLayout()->frame().height()));
    show();
    TpPane::relayout();
}

void TpPanePopupMenuImpl::setTextItemVisible(std::int32_t index, bool visible) {
    if (!hasImplementation()) {
        // Keyed by index, so a second change to the same row before the first show replaces the
        // first. The range is not checked here but when the change is replayed.
        m_pendingTextVisible[index] = visible;
    } else if (index >= 0 && index < std::int32_t(m_textRows.size())) {
        m_textRows[std::size_t(index)]->setVisible(visible);
        relayout();
    }
}

void TpPanePopupMenuImpl::setSeparatorVisible(std::int32_t index, bool visible) {
    if (!hasImplementation()) {
        m_pendingSeparatorVisible[index] = visible;
    } else if (index >= 0 && index < std::int32_t(m_separatorRows.size())) {
        m_separatorRows[std::size_t(index)]->setVisible(visible);
        relayout();
    }
}

void TpPanePopupMenuImpl::setTextItemDisabled(std::int32_t index, bool disabled) {
    if (!hasImplementation()) {
        m_pendingTextDisabled[index] = disabled;
    } else if (index >= 0 && index < std::int32_t(m_textRows.size())) {
        // No new layout is needed, since only the colour changes; the same holds for a new text,
        // as rows have a fixed size.
        m_textRows[std::size_t(index)]->setDisabled(disabled);
    }
}

void TpPanePopupMenuImpl::setTextItemText(std::int32_t index, const IString& text) {
    if (!hasImplementation()) {
        m_pendingText[index] = text;
    } else if (index >= 0 && index < std::int32_t(m_textRows.size())) {
        m_textRows[std::size_t(index)]->setText(text);
    }
}

void TpPanePopupMenuImpl::defaultOrigin(omLinear::Point2d& origin) {
    origin = omLinear::Point2d(m_x, m_y);
}

void TpPanePopupMenuImpl::onActivate(bool active) {
    TpPane::onActivate(active);
    if (!active) {
        // Hiding is left to the timer's callback, so that the pane is not hidden from within its
        // own activation handling. This closes the menu when the user clicks elsewhere.
        m_closeTimer->start();
    }
}

// The base class goes first, and an event it takes is left alone, as are non-interactive items
// such as separators. Otherwise the state becomes 1 before the item handles the event, and the
// redraw comes last to show both the new background and the new text colour.
bool TpPanePopupMenuImpl::enterItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) {
    const bool taken = TpPane::enterItem(event, item);
    if (taken || item == nullptr || !item->isInteractive()) {
        return taken;
    }
    if (omUI::WindowLayoutItemRep* rep = item->rep(); rep != nullptr && rep->state() != 1) {
        rep->setState(1);
    }
    item->handleMouse(event);
    redrawItem(item, true, false);
    return true;
}

bool TpPanePopupMenuImpl::leaveItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) {
    const bool taken = TpPane::leaveItem(event, item);
    // The state check makes sure that handleLeave runs only for an item still highlighted or
    // pressed; one that a release or onLeave has already reset is not told twice.
    if (item != nullptr && item->rep() != nullptr && item->rep()->state() != 0) {
        item->rep()->setState(0);
        item->handleLeave();
        redrawItem(item, true, false);
    }
    return taken;
}

bool TpPanePopupMenuImpl::mousePressed(omUI::MouseEvent& event) {
    const bool taken = TpPane::mousePressed(event);
    omUI::WindowLayoutItem* item = hoverItem();
    // The close button is left to the base class, here and in the release and leave handlers.
    if (item == nullptr || item == closeButton()) {
        return taken;
    }
    if (omUI::WindowLayoutItemRep* rep = item->rep(); rep != nullptr && rep->state() != 2) {
        rep->setState(2);
    }
    item->handleMouse(event);
    redrawItem(item, true, false);
    return true;
}

bool TpPanePopupMenuImpl::mouseReleased(omUI::MouseEvent& event) {
    const bool taken = TpPane::mouseReleased(event);
    omUI::WindowLayoutItem* item = hoverItem();
    // State 0 means the row was neither entered nor pressed since its last reset, so such a
    // release chooses nothing.
    if (item == nullptr || item == closeButton() || item->rep() == nullptr || item->rep()->state() == 0) {
        return taken;
    }
    // Reset before the row handles the release, because that can choose the row and hide the menu;
    // the background is then already at rest for the next show.
    item->rep()->setState(0);
    item->handleMouse(event);
    redrawItem(item, true, false);
    return true;
}

// Covers the pointer leaving the whole pane, with the same reset as leaveItem. The hovered item is
// looked up before the base class handles the leave.
bool TpPanePopupMenuImpl::onLeave() {
    omUI::WindowLayoutItem* item = hoverItem();
    if (item != nullptr && item != closeButton() && item->rep() != nullptr && item->rep()->state() != 0) {
        item->rep()->setState(0);
        item->handleLeave();
        redrawItem(item, true, false);
    }
    return TpPane::onLeave();
}

// Draws the item through its rep and returns true to report the drawing as done.
bool TpPanePopupMenuImpl::customDrawItem(omUI::WindowUpdateContext& context, omUI::WindowLayoutItem* item) {
    drawItemRep(context, item);
    return true;
}
