/*
 * Builds the strip of tool buttons and separators from the tool-item table and turns pointer
 * events into clicks for the controller. A button's look is the state of its rep, so hover,
 * selection and disabling share one value and setting one replaces another. On a press, enterItem
 * passes the item to pressItem, which updates the state and remembers the item; mousePressed then
 * takes that item and reports it. m_pressedItem, m_hotItem and m_penButtonRep are plain pointers
 * into the content layout's items and must not outlive them. Placement reads the preferences, and
 * frame changes are passed to the controller.
 */
#include "UI/Panes/ToolPane/ToolPane.h"

#include <QTimer>

#include <cstdio>

#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Toolkit/Docking/DockAttribute.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Docking/WindowDockStyle.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Panes/PaneController.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "Toolkit/Windows/WindowStyle.h"
#include "UI/Panes/ToolPane/ToolItemDefinitions.h"
#include "UI/Panes/ToolPane/ToolPaneController.h"
#include "XML/UserPreferences.h"

namespace {

using omString::CString;
using omString::IString;

// The result is cut at 63 characters, since snprintf keeps within the buffer and ends it with a
// null. The pattern must hold exactly one %d, because a single int is passed.
CString printfName(const char* pattern, int32_t value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, int(value));
    return CString(text);
}

// A light grey: the channel values 217, 219 and 223 scaled from 0..255 to 0..1, fully opaque.
const PaintColor kSeparatorColour{217.0f / 255.0f, 219.0f / 255.0f, 223.0f / 255.0f, 1.0f};

struct GripImages {
    const char16_t* names[3][2];  // per look (floating, top, bottom): normal, hover
};

// The look picks the row and the state the column. State 0 gives the normal picture and states 1
// and 2 both give the hover one: left, look 1, state 2 is toolbar_handleL_top_over.png. Values
// outside 0 to 2 give an empty name instead of indexing past the tables.
const char16_t* gripImage(bool left, int look, int state) {
    static const char16_t* const kLeft[3][2] = {
        {u"toolbar_handleL.png", u"toolbar_handleL_over.png"},
        {u"toolbar_handleL_top.png", u"toolbar_handleL_top_over.png"},
        {u"toolbar_handleL_bottom.png", u"toolbar_handleL_bottom_over.png"}};
    static const char16_t* const kRight[3][2] = {
        {u"toolbar_handleR.png", u"toolbar_handleR_over.png"},
        {u"toolbar_handleR_top.png", u"toolbar_handleR_top_over.png"},
        {u"toolbar_handleR_bottom.png", u"toolbar_handleR_bottom_over.png"}};
    if (look < 0 || look > 2 || state < 0 || state > 2) {
        return u"";
    }
    return (left ? kLeft : kRight)[look][state == 0 ? 0 : 1];
}

}  // namespace

// The rectangle has to fit on one single screen, so one that straddles two neighbouring screens
// fails. Touching edges count as inside: on a screen from x 0 to 1920, a rectangle 800 wide fits
// at x 1120 but not at 1121. If the screens can't be listed, the answer is false.
bool liesOnAScreen(const omUI::Window& window, const omUI::Rectangle& rectangle) {
    std::vector<omUI::Rectangle> screens;
    if (!window.monitorFrames(screens)) {
        return false;
    }
    for (const omUI::Rectangle& screen : screens) {
        if (rectangle.x() >= screen.x() && rectangle.y() >= screen.y() &&
            rectangle.x() + rectangle.width() <= screen.x() + screen.width() &&
            rectangle.y() + rectangle.height() <= screen.y() + screen.height()) {
            return true;
        }
    }
    return false;
}

// The first call starts a 50 ms timer and further calls for that index are dropped until it fires;
// they don't push it back. The index must be from 0 to kPaneCount - 1, as it is used unchecked.
void repaintPaneSoon(int index) {
    static bool pending[TpPaneMgr::kPaneCount] = {};
    if (pending[index]) {
        return;
    }
    pending[index] = true;
    QTimer::singleShot(50, [index] {
        // Cleared before painting, so that a request made while the pane paints starts a new timer
        // instead of being lost.
        pending[index] = false;
        // The pane is looked up again by index, because it may have been hidden or destroyed since
        // the request.
        TpPane* pane = TpPaneMgr::instance().existingPane(index);
        if (pane != nullptr && pane->hasImplementation() && pane->isVisible()) {
            pane->invalidate(true, omUI::Rectangle());
            pane->updateNow();
        }
    });
}

// ---- reps ---------------------------------------------------------------------------------------------------

TpToolPaneItemBlendingRep::TpToolPaneItemBlendingRep(int32_t id, const IString& normal, const IString& hover,
                                                     const IString& pressed)
    : TpPaneItemBlendingRep(printfName("TpToolPaneItemImageRep.%d", id), normal, hover, pressed), m_id(id) {}

TpToolPaneItemColorRep::TpToolPaneItemColorRep(int32_t number, const PaintColor& colour)
    : TpPaneItemColorRep(printfName("TpToolPaneItemColorRep.%d", number), colour), m_id(number) {}

TpToolPaneItemImageRep::TpToolPaneItemImageRep(int32_t id, const IString& normal, const IString& hover,
                                               const IString& pressed, const IString& disabled)
    : TpPaneGenericItemRep(printfName("TpToolPaneItemImageRep.%d", id), normal, hover, pressed, disabled), m_id(id) {}

// ---- the pane -----------------------------------------------------------------------------------------------

TpToolPane::TpToolPane() { IPenModeListener::addListener(this); }

// Takes the pane off the listener list it joined in the constructor, so that no pen mode change is
// sent to a destroyed pane.
TpToolPane::~TpToolPane() { IPenModeListener::removeListener(this); }

// The type of the rep decides. dynamic_cast yields null for a null or unrelated rep, so such items
// fall through to -1. Buttons and separators share one number space, so a separator's number must
// differ from the button ids or findToolItem could return the wrong item.
int32_t TpToolPane::itemId(const omUI::WindowLayoutItem* item) {
    if (item == nullptr) {
        return -1;
    }
    if (auto* rep = dynamic_cast<const TpToolPaneItemBlendingRep*>(item->rep())) {
        return rep->id();
    }
    if (auto* rep = dynamic_cast<const TpToolPaneItemColorRep*>(item->rep())) {
        return rep->id();
    }
    return -1;
}

// A separator line fails this test although it has an id, which keeps the methods that change
// states from treating it as a button.
bool TpToolPane::isToolButton(const omUI::WindowLayoutItem* item) {
    return item != nullptr && dynamic_cast<const TpToolPaneItemBlendingRep*>(item->rep()) != nullptr;
}

IString TpToolPane::leftGripImage(int look, int state) { return IString(gripImage(true, look, state)); }

IString TpToolPane::rightGripImage(int look, int state) { return IString(gripImage(false, look, state)); }

// One rep per look, in the same order as the grips: floating, top, bottom. The same name serves
// all four states, so the background doesn't change with the state.
void TpToolPane::buildBackgroundReps() {
    static const char16_t* const kNames[3] = {u"tool_pane_background.png", u"tool_pane_background_top.png",
                                              u"tool_pane_background_bottom.png"};
    for (int look = 0; look < 3; ++look) {
        const IString name(kNames[look]);
        m_backgrounds[look] = new TpToolPaneItemImageRep(kBackgroundRep, name, name, name, name);
        // The toolkit has no stretched image mode; the one-row background tiles to the same picture.
        m_backgrounds[look]->setImageMode(omUI::GenericLayoutItemRep::kImageTiled);
    }
}

// Does nothing while the content layout or the rep for the current look is missing, so it can be
// called before the pane is built.
void TpToolPane::applyBackground() {
    if (contentLayout() != nullptr && m_backgrounds[look()]) {
        contentLayout()->setRep(m_backgrounds[look()].get());
    }
}

void TpToolPane::initialize() {
    // Has to be read before the base call, because the content layout exists after it. On a later
    // run the method stops early; otherwise a second set of buttons would be appended to the
    // first.
    const bool first = contentLayout() == nullptr;
    setBackgroundColor(nullptr);
    TpHorizontalPanel::initialize();
    style()->setCornerExtents(0, 0, 0, 0);
    if (!first) {
        return;
    }
    contentLayout()->setInteractive(false);
    contentLayout()->setSize(0, kHeight);
    if (omUI::WindowLayoutItem* close = closeButton()) {
        close->setMargins(2, 1, 2, 28);
    }
    addButtons();
    relayoutButtons();
}

void TpToolPane::onImplementationCreated() {
    TpHorizontalPanel::onImplementationCreated();
    // The strip starts with the free item lit, the state that the controller also returns to when
    // no other tool holds the selection.
    setItemSelected(ToolItemDefinitionTable::kFreeItem, true);
}

void TpToolPane::addButtons() {
    ToolItemDefinitionTable& table = toolItemDefinitions();
    const int32_t n = table.count();
    // Separators are numbered from n * 10 + 1, away from the small button ids. With 40 entries the
    // first separator is 401 and the next 402.
    int32_t separator = n * 10;
    for (int32_t i = 0; i < n; ++i) {
        if (table.idAt(i) == ToolItemDefinitionTable::kSeparatorId) {
            addSeparator(++separator);
        } else {
            addToolButton(i);
        }
    }
}

void TpToolPane::addSeparator(int32_t number) {
    // The thin line sits in a small layout of its own, and the rep with the number is on the line,
    // not on the holder. That is why findToolItem also searches one level down.
    om::RefPtr<omUI::WindowLayout> holder(
        new omUI::WindowLayout(printfName("ToolPane.sep_%d_layout", number), omUI::WindowLayout::kHorizontal));
    holder->setSize(5, kHeight);
    holder->setInteractive(false);
    om::RefPtr<omUI::WindowLayoutItem> line(new omUI::WindowLayoutItem(printfName("ToolPane.sep_%d", number)));
    line->setInteractive(false);
    line->setSize(1, 42);
    line->setMargins(2, 0, 1, 1);
    om::RefPtr<TpToolPaneItemColorRep> rep(new TpToolPaneItemColorRep(number, kSeparatorColour));
    line->setRep(rep.get());
    holder->addItem(line.get());
    contentLayout()->addItem(holder.get());
}

// The argument is a position in the table, not an id. The id read from that position goes into the
// rep, and later lookups find the button by it.
void TpToolPane::addToolButton(int32_t index) {
    ToolItemDefinitionTable& table = toolItemDefinitions();
    const int32_t id = table.idAt(index);
    om::RefPtr<omUI::WindowLayoutItem> button(new omUI::WindowLayoutItem(printfName("ToolPane.tool_%d", id)));
    button->setSize(40, 40);
    button->setMargins(0, 1, 0, 2);
    button->setLabel(table.nameAt(index));
    IString normal, hover, pressed;
    table.imagesAt(index, normal, hover, pressed);
    // Item 32 shows the pen mode, so its normal picture comes from the current document rather
    // than from the table. Without a document it shows the pen as off.
    if (id == 32) {
        const TpPindleDocument* document = slotDocument(currentDocumentSlot());
        normal = document != nullptr && document->isPenMode() ? u"tool_pen_down.png" : u"tool_pen.png";
    }
    om::RefPtr<TpToolPaneItemBlendingRep> rep(new TpToolPaneItemBlendingRep(id, normal, hover, pressed));
    button->setRep(rep.get());
    if (id == 32) {
        // A plain pointer that owns nothing: the button keeps the rep alive. rebuildButtons must
        // clear it before it drops the buttons.
        m_penButtonRep = rep.get();
    }
    contentLayout()->addItem(button.get());
}

// Needed after any change in the set of visible buttons. The size set before is cleared first so
// that it doesn't stay in force for the new set, and the delayed repaint covers parts that a
// resize leaves unpainted.
void TpToolPane::relayoutButtons() {
    contentLayout()->clearSize();
    relayout();
    repaintPaneSoon(TpPaneMgr::kToolPane);
}

// Searches the direct children and the children of nested layouts, no deeper. The returned pointer
// belongs to the layout and is invalid once the buttons are rebuilt.
omUI::WindowLayoutItem* TpToolPane::findToolItem(int32_t id) const {
    omUI::WindowLayout* middle = contentLayout();
    // Only buttons and separators carry ids; -1 stands for every other item.
    if (middle == nullptr || id < 0) {
        return nullptr;
    }
    for (const om::RefPtr<omUI::WindowLayoutItem>& child : middle->items()) {
        if (itemId(child.get()) == id) {
            return child.get();
        }
        if (child->isLayout()) {
            for (const om::RefPtr<omUI::WindowLayoutItem>& inner : static_cast<omUI::WindowLayout*>(child.get())->items()) {
                if (itemId(inner.get()) == id) {
                    return inner.get();
                }
            }
        }
    }
    return nullptr;
}

// Looks at direct children only, so the separator lines inside their holders are not reached. The
// first match in strip order wins, and id is written only when the result is true.
bool TpToolPane::findFlaggedToolItem(int32_t mask, bool selected, int32_t& id) const {
    omUI::WindowLayout* middle = contentLayout();
    if (middle == nullptr) {
        return false;
    }
    const ToolItemDefinitionTable& table = toolItemDefinitions();
    for (const om::RefPtr<omUI::WindowLayoutItem>& child : middle->items()) {
        const int32_t candidate = itemId(child.get());
        if (candidate < 0 || child->rep() == nullptr) {
            continue;
        }
        // Hover and disabled count as not selected, since only the pressed state stands for a
        // selection.
        const bool isSelected = child->rep()->state() == omUI::WindowLayoutItemRep::kPressed;
        if (isSelected == selected && (table.flagsFor(candidate) & mask) != 0) {
            id = candidate;
            return true;
        }
    }
    return false;
}

// Changes only the look; no command runs and the controller isn't called back. An id of -1, which
// the controller passes for a tool without a button, finds no item and ends here.
void TpToolPane::setItemSelected(int32_t id, bool on) {
    if ((toolItemDefinitions().flagsFor(id) & toolItemMomentary) != 0) {
        return;
    }
    omUI::WindowLayoutItem* button = findToolItem(id);
    if (!isToolButton(button)) {
        return;
    }
    button->rep()->setState(on ? omUI::WindowLayoutItemRep::kPressed : omUI::WindowLayoutItemRep::kNormal);
    // A selected button is no longer tracked as hovered, so moving the pointer away has nothing to
    // restore on it.
    if (button == m_hotItem && on) {
        m_hotItem = nullptr;
    }
    redrawItem(button, false, false);
}

bool TpToolPane::isItemSelected(int32_t id) const {
    omUI::WindowLayoutItem* button = findToolItem(id);
    return isToolButton(button) && button->rep()->state() == omUI::WindowLayoutItemRep::kPressed;
}

// Enabling goes back to the normal state, not to a state held before the button was disabled. The
// interactive flag is switched along with the state.
void TpToolPane::setButtonEnabled(int32_t id, bool enabled) {
    if ((toolItemDefinitions().flagsFor(id) & toolItemCanDisable) == 0) {
        return;
    }
    omUI::WindowLayoutItem* button = findToolItem(id);
    if (!isToolButton(button)) {
        return;
    }
    const bool disabled = button->rep()->state() == omUI::WindowLayoutItemRep::kDisabled;
    // True when nothing would change. A selected button that is enabled again has disabled false
    // and !enabled false, so it returns here and keeps its selection.
    if (disabled == !enabled) {
        return;
    }
    button->rep()->setState(enabled ? omUI::WindowLayoutItemRep::kNormal : omUI::WindowLayoutItemRep::kDisabled);
    button->setInteractive(enabled);
    if (!enabled && button == m_hotItem) {
        m_hotItem = nullptr;
    }
    redrawItem(button, false, false);
}

// Returns early when the visibility is already right, which spares a relayout and repaint on each
// document change.
void TpToolPane::setButtonVisible(int32_t id, bool visible) {
    omUI::WindowLayoutItem* button = findToolItem(id);
    if (button == nullptr || button->isVisible() == visible) {
        return;
    }
    button->setVisible(visible);
    relayoutButtons();
}

// The tooltip is the item's label, read afresh from the table by id. Before the pane is built
// there is nothing to update, as addToolButton reads the current name itself.
void TpToolPane::updateTooltip(int32_t id) {
    if (!hasImplementation() || !isBuilt()) {
        return;
    }
    if (omUI::WindowLayoutItem* button = findToolItem(id)) {
        button->setLabel(toolItemDefinitions().nameFor(id));
        refresh();
    }
}

// Without a window it creates one, with the scale factor set beforehand. Otherwise it refills the
// existing layout from the table and places the pane again, since its width may have changed.
void TpToolPane::rebuildButtons() {
    if (!hasImplementation()) {
        setScaleFactor(uiScaleFactor());
        createImplementation();
        return;
    }
    // These three point at items and a rep that clearItems can destroy, so they are reset first.
    m_pressedItem = nullptr;
    m_hotItem = nullptr;
    m_penButtonRep = nullptr;
    contentLayout()->clearItems();
    addButtons();
    relayoutButtons();
    placePane();
    refresh();
}

bool TpToolPane::toolPaneFrame(omUI::Rectangle& frame) const {
    if (!hasImplementation()) {
        return false;
    }
    frame = this->frame();
    return true;
}

// ---- pointer ----------------------------------------------------------------------------------------------

void TpToolPane::setHotItem(omUI::WindowLayoutItem* item) {
    if (item == m_hotItem) {
        return;
    }
    const ToolItemDefinitionTable& table = toolItemDefinitions();
    // The button being left returns to normal only if it was merely hovered; a selected or
    // disabled one keeps its state.
    if (omUI::WindowLayoutItem* old = m_hotItem) {
        const bool disabled = (table.flagsFor(itemId(old)) & toolItemCanDisable) != 0 &&
                              old->rep()->state() == omUI::WindowLayoutItemRep::kDisabled;
        if (!disabled && old->rep()->state() != omUI::WindowLayoutItemRep::kPressed) {
            old->rep()->setState(omUI::WindowLayoutItemRep::kNormal);
        }
        redrawItem(old, true, false);
    }
    m_hotItem = nullptr;
    if (item == nullptr) {
        return;
    }
    // Selected and disabled buttons never become the hot item, as the hover state would overwrite
    // the state they must keep.
    const int32_t state = item->rep()->state();
    if (state == omUI::WindowLayoutItemRep::kPressed || state == omUI::WindowLayoutItemRep::kDisabled) {
        return;
    }
    item->rep()->setState(omUI::WindowLayoutItemRep::kOver);
    m_hotItem = item;
    redrawItem(item, true, false);
}

// Works as a toggle: an unselected button becomes selected, and a selected one becomes normal
// unless toolItemStaysSelected holds it. Momentary items keep their state. In each case the item
// is remembered for mousePressed, and true only means that it was a tool button.
bool TpToolPane::pressItem(omUI::WindowLayoutItem* item) {
    if (!isToolButton(item)) {
        return false;
    }
    m_pressedItem = item;
    const int32_t flags = toolItemDefinitions().flagsFor(itemId(item));
    if ((flags & toolItemMomentary) != 0) {
        return true;
    }
    omUI::WindowLayoutItemRep* rep = item->rep();
    if (rep->state() != omUI::WindowLayoutItemRep::kPressed) {
        rep->setState(omUI::WindowLayoutItemRep::kPressed);
        m_hotItem = nullptr;
    } else if ((flags & toolItemStaysSelected) == 0) {
        rep->setState(omUI::WindowLayoutItemRep::kNormal);
    }
    return true;
}

// Serves both presses and hovering. A first press goes to pressItem, and a move without buttons
// sets the hot item. Dragging onto a button with the mouse already held down does neither, so it
// can't trigger a tool.
bool TpToolPane::enterItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) {
    if (TpHorizontalPanel::enterItem(event, item)) {
        return true;
    }
    if (!isToolButton(item)) {
        return true;
    }
    if (event.buttons() != 0 && event.isInitialPress() && pressItem(item)) {
        redrawItem(item, true, false);
    } else if (event.buttons() == 0) {
        setHotItem(item);
    }
    return true;
}

bool TpToolPane::leaveItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) {
    if (TpHorizontalPanel::leaveItem(event, item)) {
        return true;
    }
    setHotItem(nullptr);
    return true;
}

bool TpToolPane::hoverCloseButton(omUI::MouseEvent& event, omUI::WindowLayoutItem* item, bool hover) {
    const bool handled = TpHorizontalPanel::hoverCloseButton(event, item, hover);
    if (handled && rightGrip() != nullptr) {
        // The grips light up together with the close button.
        hoverDragHandle(event, rightGrip(), hover);
        hoverDragHandle(event, leftGrip(), hover);
    }
    return handled;
}

bool TpToolPane::mousePressed(omUI::MouseEvent& event) {
    if (TpHorizontalPanel::mousePressed(event)) {
        return true;
    }
    // Only pressItem sets this, so the press has to pass through enterItem before this point.
    // Without a remembered button the event is reported as not handled.
    omUI::WindowLayoutItem* pressed = m_pressedItem;
    if (!isToolButton(pressed)) {
        return false;
    }
    // Cleared before the controller is told, because the command it runs may rebuild the strip and
    // destroy the item.
    m_pressedItem = nullptr;
    // Read after pressItem has changed the state, so the controller gets the new selection: a
    // first press on an ordinary tool reports true, a second one false.
    const bool selected = pressed->rep()->state() == omUI::WindowLayoutItemRep::kPressed;
    TpToolPaneControllerImpl::instance().itemClicked(itemId(pressed), selected);
    return true;
}

bool TpToolPane::dockStateChanged(omUI::DockAttribute* attribute, bool docked) {
    TpHorizontalPanel::dockStateChanged(attribute, docked);
    return true;
}

// ---- placement ---------------------------------------------------------------------------------------------

bool TpToolPane::storedFrame(omUI::Rectangle& frame) {
    const omPreferencePoint& stored = omUserPreference::lookupPoint(u"Tool Palette Position");
    // Both coordinates at 32767 mean that no position is stored, and the caller gets false.
    if (stored.x == 32767 && stored.y == 32767) {
        return false;
    }
    const omUI::Rectangle size = this->frame();
    // The preference holds the top left corner, while a frame starts at its bottom left with y
    // upward. A stored y of 900 and a height of 44 give a frame at y 856.
    const omUI::Rectangle candidate(stored.x, stored.y - size.height(), size.width(), size.height());
    if (!liesOnAScreen(*this, candidate)) {
        return false;
    }
    frame = candidate;
    return true;
}

// With a main window at x 100, y 50, 1200 by 700, and a pane 800 by 44, the origin is x 300 and y
// 706. Without a main window it is 0, 0.
void TpToolPane::defaultOrigin(omLinear::Point2d& origin) {
    const omUI::Rectangle size = this->frame();
    omUI::Window* main = factoryMainWindow();
    if (main == nullptr) {
        origin = omLinear::Point2d(0, 0);
        return;
    }
    const omUI::Rectangle m = main->frame();
    // Centred on the main window, its top at the top of the main window's client area.
    origin = omLinear::Point2d(int(m.x() + (m.width() - size.width()) * 0.5), m.y() + m.height() - size.height());
}

std::int32_t TpToolPane::dockEdges() { return omUserPreference::lookupInt(u"Tool Palette Dock Position"); }

// The base class takes in the new frame first, then the controller saves the position. A pane
// without a controller saves nothing.
void TpToolPane::onFrameChanged(const omUI::Rectangle& pixelFrame) {
    TpHorizontalPanel::onFrameChanged(pixelFrame);
    if (TpPaneController* c = controller()) {
        c->paneMoved();
    }
}

// Makes the same choice of picture as addToolButton, so the two must stay in step. There is
// nothing to change while the strip has no button for item 32.
void TpToolPane::penModeChanged(bool on) {
    if (m_penButtonRep == nullptr) {
        return;
    }
    m_penButtonRep->setImageName(0, on ? IString(u"tool_pen_down.png") : IString(u"tool_pen.png"));
    // The rep is told to reset its images after the name changes, so that the repaint below shows
    // the new picture.
    m_penButtonRep->resetImages();
    invalidate(true, omUI::Rectangle());
}
