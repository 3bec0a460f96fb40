/*
 * Runs an own-drawn pane window: its placement and docking, the drawing of its items, hover
 * states, the close button and dragging by a handle. initialize() prepares the root colour, close
 * button and listeners, and placePane() sets the frame once the window implementation exists. Each
 * mouse event first updates m_hoverItem, and the drag and close-button code then act on that item,
 * so the order in onMouseEvent() matters. During an update the root's visit binds m_paneImage,
 * which the items' drawing needs. Derived panes change the behaviour through small hooks whose
 * versions here do nothing or give a neutral answer.
 */
#include "Toolkit/Panes/Pane.h"

#include <cmath>

#include "Platform/ResourceManager.h"
#include "Toolkit/Docking/DockAttribute.h"
#include "Toolkit/Docking/WindowDockTargets.h"
#include "Toolkit/Geometry/Rounding.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"
#include "Toolkit/Panes/PaneController.h"
#include "Toolkit/Panes/PaneImage.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Panes/PaneScrolling.h"
#include "Toolkit/Placement/WindowPosDockAlg.h"
#include "Toolkit/Platform/Cursor.h"
#include "Toolkit/Platform/Factory.h"
#include "Toolkit/Visit/ItemFindContext.h"
#include "Toolkit/Visit/WindowUpdateContext.h"
#include "Toolkit/Windows/RootWindowLayout.h"

namespace {

using omString::IString;

// Serves two tests in dragPane(): whether a move is too small to make, and whether adjustMove()
// left an axis unchanged.
constexpr double kMoveTolerance = 1e-12;

bool isNearZero(double value) {
    return std::fabs(value) <= kMoveTolerance;
}

}  // namespace

// Null without a factory; defaultOrigin() copes with that by using (0, 0).
omUI::Window* TpPane::factoryMainWindow() {
    omUI::Factory* factory = omUI::Factory::instance();
    return factory != nullptr ? factory->mainWindow() : nullptr;
}

omUI::Cursor* TpPane::factoryCursor(std::int32_t kind) {
    omUI::Factory* factory = omUI::Factory::instance();
    return factory != nullptr ? factory->namedCursor(kind) : nullptr;
}

TpPane::TpPane() = default;

TpPane::~TpPane() {
    // The dock set and the scale signal belong to the window part, which outlives this one.
    if (m_dockConnection != nullptr) {
        dockTargets()->dockChanged.disconnect(m_dockConnection);
    }
    if (m_scaleConnection != nullptr) {
        scaleFactorChanged.disconnect(m_scaleConnection);
    }
    m_paneImage = nullptr;
    m_closeButton = nullptr;
    m_background = nullptr;
}

// Only stores the colour. initialize() passes it to the root layout's rep, so set it before that
// call.
void TpPane::setBackgroundColor(omUI::Color* colour) {
    m_background = colour;
}

// ---- content and placement ---------------------------------------------------------------------------------

void TpPane::initialize() {
    rootLayout()->rep()->setColor(m_background.get());
    // The button is made once and kept when initialize() runs again. It is not added to any layout
    // here.
    if (!m_closeButton) {
        m_closeButton = new omUI::WindowLayoutItem(kCloseButtonName);
        omResourceManager* resources = uiResourceManager();
        m_closeButton->setLabel(resources != nullptr ? resources->localizedString(IString(u"Close")) : IString(u"Close"));
        m_closeButton->setSize(14, 14);
        m_closeButton->setRep(new TpPaneGenericItemRep("TpPaneClose", IString(u"pane_close.png"),
                                                       IString(u"pane_close_over.png"), IString(u"pane_close_over.png"),
                                                       IString(u"pane_close.png")));
    }
    // A null m_dockConnection also marks the first run. This test must stay ahead of the connect
    // below, which sets the pointer; after it, the algorithm would not be appended.
    if (m_dockConnection == nullptr) {
        // Once per pane: a re-created window keeps its algorithms and listeners.
        positionAlgorithms().append(new omUI::WindowPosDockAlg);
    }
    setOwner(factoryMainWindow());
    if (m_dockConnection == nullptr) {
        m_dockConnection = omRTB::connect(dockTargets()->dockChanged, this, &TpPane::onDockChanged);
    }
    if (m_scaleConnection == nullptr) {
        m_scaleConnection = omRTB::connect(scaleFactorChanged, this, &TpPane::onScaleChanged);
    }
    resetItemReps();
}

void TpPane::onImplementationCreated() {
    placePane();
}

// Takes the stored frame, or else the current size at the default origin, limits its height,
// applies it and then docks. Returns false, with nothing changed, while there is no window
// implementation.
bool TpPane::placePane() {
    if (!hasImplementation()) {
        return false;
    }
    const std::int32_t edges = dockEdges();
    omUI::Rectangle frame;
    if (!storedFrame(frame)) {
        frame = this->frame();
        omLinear::Point2d origin;
        defaultOrigin(origin);
        frame.setOrigin(origin);
    }
    int width = omUI::roundToInt(frame.width());
    int height = omUI::roundToInt(frame.height());
    const int before = height;
    limitSize(width, height);
    // limitSize() leaves the width alone, so the height tells whether anything changed. An
    // unchanged frame keeps its fractional size instead of the rounded one.
    if (height != before) {
        frame.setSize(omLinear::Vector2d(width, height));
    }
    setFrame(frame);
    // An edge value of 0, which dockEdges() gives here, means no docking. Docking follows
    // setFrame(), so it starts from the limited size, and its algorithm object lasts just for this
    // call.
    if (edges >= 1 && edges <= 255) {
        om::RefPtr<omUI::WindowPosDockAlg> dock(new omUI::WindowPosDockAlg);
        dock->dockTo(this, dockTarget(), edges, dockMode());
    }
    return true;
}

void TpPane::defaultOrigin(omLinear::Point2d& origin) {
    omUI::Window* main = factoryMainWindow();
    origin = main != nullptr ? main->frame().origin() : omLinear::Point2d(0, 0);
}

// An override that fills the frame and returns true replaces both the current size and
// defaultOrigin() in placePane(); the height limit still applies.
bool TpPane::storedFrame(omUI::Rectangle&) {
    return false;
}

std::int32_t TpPane::dockEdges() {
    return 0;
}

std::int32_t TpPane::dockMode() {
    return omUI::kDockAligned;
}

omUI::Window* TpPane::dockTarget() {
    return factoryMainWindow();
}

void TpPane::reclampSize() {
    if (hasImplementation()) {
        clampSizeToScreen();
    }
}

void TpPane::clampSizeToScreen() {
    omUI::Rectangle frame = this->frame();
    int width = omUI::roundToInt(frame.width());
    int height = omUI::roundToInt(frame.height());
    const int before = height;
    limitSize(width, height);
    // The frame is set again only when the height shrank, so a pane that already fits is left
    // untouched.
    if (height < before) {
        frame.setSize(omLinear::Vector2d(width, height));
        setFrame(frame);
    }
}

void TpPane::limitSize(int& width, int& height) {
    (void)width;
    int areaWidth = 0;
    int areaHeight = 0;
    if (!monitorSize(areaWidth, areaHeight)) {
        return;
    }
    // A monitor area 1000 high gives a limit of 900: a pane 950 high is cut to 900, and one 880
    // high stays. Without a known monitor size nothing is limited.
    const int limit = int(areaHeight * 0.9);
    if (height > limit) {
        height = limit;
    }
}

// ---- drawing -----------------------------------------------------------------------------------------------

void TpPane::redrawItem(omUI::WindowLayoutItem* item, bool updateNow, bool whole) {
    omUI::Rectangle frame;
    if (whole || !isVisible() || !omUI::findLayoutItemPixelFrame(this, item, frame)) {
        invalidate(true, omUI::Rectangle());
    } else {
        invalidate(true, frame);
    }
    if (updateNow && isVisible()) {
        this->updateNow();
    }
}

void TpPane::invalidateRect(const omUI::Rectangle& rect, bool updateNow) {
    invalidate(true, rect);
    if (updateNow) {
        this->updateNow();
    }
}

void TpPane::drawLayoutContent(omUI::WindowUpdateContext&, omUI::WindowLayout*, TpPaneImage*) {}

// Makes the pane image at the first drawing and binds it again whenever the context draws into a
// different target image, so that items do not draw into an old target.
void TpPane::drawLayout(omUI::WindowUpdateContext& context, omUI::WindowLayout* root) {
    if (!m_paneImage) {
        m_paneImage = new TpPaneImage(this);
    }
    if (!m_paneImage->isBoundTo(context.targetImage())) {
        m_paneImage->bind(context.targetImage());
    }
    drawLayoutContent(context, root, m_paneImage.get());
}

// The item is only compared with the root. For another item the offset comes from the context's
// current path, so call this while the visit stands at that item.
bool TpPane::itemOrigin(omUI::WindowUpdateContext& context, omUI::WindowLayoutItem* item, omLinear::Point2d& origin) {
    if (item == rootLayout()) {
        origin = omLinear::Point2d(0, 0);
        return true;
    }
    return context.pathOffsetFromRoot(origin);
}

// Collects the parts of the item that need drawing, relative to the item's own origin. An item at
// (100, 50) of 40 x 20 and a dirty rectangle at (120, 40) of 100 x 20 overlap at (120, 50) in 20 x
// 10, which is stored as (20, 0, 20, 10).
bool TpPane::itemVisibleRects(omUI::WindowUpdateContext& context, omUI::WindowLayoutItem* item,
                              std::vector<omUI::Rectangle>& rects) {
    rects.clear();
    omLinear::Point2d origin;
    if (item == nullptr || !itemOrigin(context, item, origin)) {
        return false;
    }
    int width = 0;
    int height = 0;
    item->pixelSize(width, height);
    const omUI::Rectangle frame(origin.x, origin.y, width, height);
    // An item wholly left of or above the window's origin cannot show.
    if (origin.x + width < 0 || origin.y + height < 0) {
        return false;
    }
    const auto& dirty = context.dirtyRectangles();
    // An empty dirty list means that everything is redrawn, so the whole item counts.
    if (dirty.empty()) {
        rects.emplace_back(0, 0, width, height);
        return true;
    }
    for (const omUI::Rectangle& d : dirty) {
        omUI::Rectangle common;
        // Overlaps of half a pixel or less are skipped as slivers, unless one rectangle contains
        // the other, which the two branches below catch.
        if (frame.intersect(d, common) && common.width() > 0.5 && common.height() > 0.5) {
            rects.emplace_back(common.x() - origin.x, common.y() - origin.y, common.width(), common.height());
        } else if (d.containsRect(frame)) {
            rects.emplace_back(0, 0, width, height);
        } else if (frame.containsRect(d)) {
            rects.emplace_back(d.x() - origin.x, d.y() - origin.y, d.width(), d.height());
        }
    }
    return !rects.empty();
}

// Returns whether anything was drawn. It needs m_paneImage, which drawLayout() makes at the root's
// visit, and draws once per visible part.
bool TpPane::drawItemRep(omUI::WindowUpdateContext& context, omUI::WindowLayoutItem* item) {
    std::vector<omUI::Rectangle> rects;
    if (!m_paneImage || !itemVisibleRects(context, item, rects)) {
        return false;
    }
    bool drawn = false;
    for (const omUI::Rectangle& r : rects) {
        omLinear::Point2d origin;
        if (!itemOrigin(context, item, origin)) {
            continue;
        }
        const omUI::Rectangle clip(omUI::roundToInt(r.x()), omUI::roundToInt(r.y()), omUI::roundToInt(r.width()),
                                   omUI::roundToInt(r.height()));
        // A narrow part can round to nothing and is then skipped.
        if (clip.width() > 0 && clip.height() > 0) {
            m_paneImage->drawItemClipped(item, omUI::roundToInt(origin.x), omUI::roundToInt(origin.y), clip);
            drawn = true;
        }
    }
    return drawn;
}

bool TpPane::customDrawItem(omUI::WindowUpdateContext&, omUI::WindowLayoutItem*) {
    return false;
}

void TpPane::onUpdateVisit(omUI::WindowUpdateContext& context, omUI::WindowLayoutItem* item) {
    // Declared first and alive until the function returns, so it spans the item's own visit and
    // all the drawing below.
    const TpResourceImageScale scale(scaleFactor());
    item->handleVisit(context);
    // The root's layout content is drawn before the root's own rep and before any item that is
    // visited later. A customDrawItem() that returns true replaces the rep's drawing.
    if (item == rootLayout()) {
        drawLayout(context, rootLayout());
    }
    if (!customDrawItem(context, item)) {
        drawItemRep(context, item);
    }
}

bool TpPane::resetItemReps() {
    resetItemRepImages(rootLayout());
    // The close button is reset separately because initialize() does not put it into the root
    // layout, so a walk from the root may miss it.
    if (m_closeButton && m_closeButton->rep() != nullptr) {
        m_closeButton->rep()->resetImages();
    }
    return true;
}

// ---- docking and the close button ---------------------------------------------------------------------------

bool TpPane::isDocked() const {
    return dockTargets()->count() > 0;
}

// A docked pane shows the button only under the mouse, an undocked one shows it permanently. The
// result says whether visibility changed, so callers redraw only then.
bool TpPane::applyCloseButtonRule(bool mouseOver) {
    if (!m_closeButton) {
        return false;
    }
    const bool visible = !isDocked() || mouseOver;
    if (m_closeButton->isVisible() == visible) {
        return false;
    }
    m_closeButton->setVisible(visible);
    return true;
}

// An override that returns true takes over the change completely: onDockChanged() then neither
// touches the button nor redraws.
bool TpPane::dockStateChanged(omUI::DockAttribute*, bool) {
    return false;
}

void TpPane::onDockChanged(omUI::DockAttribute* attribute, bool docked) {
    if (dockStateChanged(attribute, docked)) {
        return;
    }
    // An undocking is announced before its entry goes.
    const bool dockedNow = docked || dockTargets()->count() > 1;
    if (m_closeButton) {
        m_closeButton->setVisible(!dockedNow);
    }
    invalidate(true, omUI::Rectangle());
}

void TpPane::onScaleChanged(omUI::Window*, float) {
    resetItemReps();
}

// Gives 0 when the pane has no docking to this target.
std::int32_t TpPane::dockedEdge(omUI::Window* target) const {
    omUI::DockAttribute* attribute = dockTargets()->attributeFor(target);
    return attribute != nullptr ? attribute->edges() : 0;
}

// The frame is left untouched when no item has the name.
omUI::WindowLayoutItem* TpPane::findNamedItem(const omString::CString& name, omUI::Rectangle& frame) {
    om::RefPtr<omUI::ItemFindContext> finder;
    omUI::WindowLayoutItem* item = omUI::findLayoutItem(finder, rootLayout(), name);
    if (item != nullptr && finder) {
        finder->foundFrame(frame);
    }
    return item;
}

// Gives the part of inner that lies inside outer, relative to inner. With outer (0, 0, 100, 100)
// and inner (10, 90, 50, 20), the overlap is (10, 90, 50, 10) and part becomes (0, 0, 50, 10).
bool TpPane::itemPartWithin(omUI::WindowLayoutItem* outer, omUI::WindowLayoutItem* inner, omUI::Rectangle& innerFrame,
                            omUI::Rectangle& part) {
    omUI::Rectangle outerFrame;
    if (outer == nullptr || inner == nullptr || !omUI::findLayoutItemPixelFrame(this, outer, outerFrame) ||
        !omUI::findLayoutItemPixelFrame(this, inner, innerFrame)) {
        return false;
    }
    omUI::Rectangle common;
    if (!outerFrame.intersect(innerFrame, common) || common.width() <= 0 || common.height() <= 0) {
        return false;
    }
    part = omUI::Rectangle(common.x() - innerFrame.x(), common.y() - innerFrame.y(), common.width(), common.height());
    return true;
}

// ---- hover --------------------------------------------------------------------------------------------------

bool TpPane::trackHover(omUI::MouseEvent& event) {
    if (event.isFinalRelease()) {
        return false;
    }
    if (event.buttons() != 0 && !event.isInitialPress() && !m_trackHoverWhileHeld) {
        return false;
    }
    return setHoverItem(event, omUI::findItemAt(this, event.localPosition()));
}

bool TpPane::setHoverItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) {
    // An unchanged item that has a rep goes on to enterItem(), since a press or release over it
    // may call for another state.
    if (item == m_hoverItem && (item == nullptr || item->rep() == nullptr)) {
        return true;
    }
    bool result = true;
    if (m_hoverItem != nullptr && m_hoverItem != item) {
        if (leaveItem(event, m_hoverItem)) {
            m_hoverItem = nullptr;
        } else {
            result = false;
        }
    }
    // Only an item that enterItem() accepts becomes the hover item. Moving from the close button
    // to a plain item therefore clears m_hoverItem and returns false.
    if (enterItem(event, item)) {
        m_hoverItem = item;
    } else {
        result = false;
    }
    return result;
}

// Returns false for an item that is neither a drag handle nor the close button; a derived pane
// with further hover items has to accept them in an override.
bool TpPane::enterItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) {
    if (item == nullptr) {
        return true;
    }
    if (hoverDragHandle(event, item, true)) {
        return true;
    }
    return hoverCloseButton(event, item, true);
}

bool TpPane::leaveItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) {
    if (item == nullptr) {
        return true;
    }
    if (hoverDragHandle(event, item, false)) {
        return true;
    }
    return hoverCloseButton(event, item, false);
}

bool TpPane::updateItemState(omUI::MouseEvent& event, omUI::WindowLayoutItem* item, bool hover) {
    omUI::WindowLayoutItemRep* rep = item != nullptr ? item->rep() : nullptr;
    if (rep == nullptr) {
        return true;
    }
    const bool pressed = event.buttons() != 0;
    const std::int32_t state = rep->state();
    std::int32_t next = state;
    if (hover) {
        const std::int32_t wanted = pressed ? omUI::WindowLayoutItemRep::kPressed : omUI::WindowLayoutItemRep::kOver;
        // Hovering changes neither a pressed nor a disabled rep. A normal one becomes over, or
        // pressed while a button is held.
        if (state != omUI::WindowLayoutItemRep::kPressed && state != omUI::WindowLayoutItemRep::kDisabled) {
            next = wanted;
        }
    } else if (state != omUI::WindowLayoutItemRep::kDisabled && (pressed || state == omUI::WindowLayoutItemRep::kOver)) {
        next = omUI::WindowLayoutItemRep::kNormal;
    }
    if (next != state) {
        rep->setState(next);
        redrawItem(item, true, false);
    }
    return true;
}

bool TpPane::hoverCloseButton(omUI::MouseEvent& event, omUI::WindowLayoutItem* item, bool hover) {
    if (!m_closeButton || item != m_closeButton.get()) {
        return false;
    }
    if (applyCloseButtonRule(hover)) {
        redrawItem(item, true, false);
    }
    return updateItemState(event, item, hover);
}

bool TpPane::hoverDragHandle(omUI::MouseEvent&, omUI::WindowLayoutItem* item, bool hover) {
    const bool handle = isDragHandle(item);
    if (handle && m_closeButton && applyCloseButtonRule(hover)) {
        // The handle is redrawn here, not the button, although it is the button whose visibility
        // changed.
        redrawItem(item, true, false);
    }
    return handle;
}

// With no handle the pane cannot be dragged; a derived pane names its handle by overriding this.
bool TpPane::isDragHandle(omUI::WindowLayoutItem*) {
    return false;
}

// ---- mouse --------------------------------------------------------------------------------------------------

bool TpPane::onMouseEvent(omUI::MouseEvent& event) {
    const bool plainMotion = !event.isInitialPress() && !event.isFinalRelease() && event.buttons() == 0;
    if (plainMotion && wantsArrowCursor(event)) {
        m_cursor = factoryCursor(omUI::Cursor::kArrow);
    }
    // Must come before the drag and the dispatch, which both read m_hoverItem. The arrow is chosen
    // earlier still, so that dragPane() can replace it with the hand.
    trackHover(event);
    if (dragPane(event)) {
        return true;
    }
    return dispatchMouse(event);
}

bool TpPane::dispatchMouse(omUI::MouseEvent& event) {
    if (event.isInitialPress()) {
        return event.clickCount() == 2 ? mouseDoubleClicked(event) : mousePressed(event);
    }
    if (event.isFinalRelease()) {
        return mouseReleased(event);
    }
    return mouseMoved(event, event.buttons() != 0);
}

bool TpPane::mousePressed(omUI::MouseEvent& event) {
    return pressCloseButton(event);
}

// Treated as another press unless overridden, so a quick second click is not lost.
bool TpPane::mouseDoubleClicked(omUI::MouseEvent& event) {
    return mousePressed(event);
}

bool TpPane::mouseReleased(omUI::MouseEvent&) {
    return false;
}

bool TpPane::mouseMoved(omUI::MouseEvent&, bool) {
    return false;
}

bool TpPane::wheelTurned(omUI::WheelEvent&) {
    return false;
}

bool TpPane::wantsArrowCursor(omUI::MouseEvent&) {
    return true;
}

bool TpPane::wantsCursorUpdate(omUI::MouseEvent&) {
    return true;
}

// Closes on the press, not on the release, and trusts the hover item that trackHover() set for
// this same event.
bool TpPane::pressCloseButton(omUI::MouseEvent&) {
    // A pane already closed by the first press of a double click takes no second close.
    if (!m_closeButton || m_hoverItem != m_closeButton.get() || !isVisible()) {
        return false;
    }
    closePane();
    return true;
}

void TpPane::closePane() {
    if (m_controller == nullptr) {
        return;
    }
    if (m_closeButton) {
        if (m_closeButton->rep() != nullptr) {
            // Set directly because hovering never takes a rep out of the pressed state; otherwise
            // the button could still look pressed when the pane is shown again.
            m_closeButton->rep()->setState(omUI::WindowLayoutItemRep::kNormal);
        }
        applyCloseButtonRule(false);
        redrawItem(m_closeButton.get(), true, false);
    }
    m_hoverItem = nullptr;
    // Comes last, after the button and hover item are settled, because the controller may act on
    // the pane at once.
    m_controller->paneCloseRequested();
}

// Moves the pane while button value 1 is held on its handle. Every event over the handle is
// consumed, even when nothing moves, so it does not reach dispatchMouse().
bool TpPane::dragPane(omUI::MouseEvent& event) {
    if (m_controller == nullptr || !isDragHandle(m_hoverItem)) {
        return false;
    }
    m_cursor = factoryCursor(omUI::Cursor::kPointHand);
    if (event.isInitialPress()) {
        // Deferral is off for the length of the drag, and the final release restores the saved
        // setting.
        m_savedDeferral = deferralEnabled();
        setDeferralEnabled(false);
        m_pressScreen = event.screenPosition();
        m_pressWindow = event.windowPosition();
        return true;
    }
    if (event.isFinalRelease()) {
        setDeferralEnabled(m_savedDeferral);
        return true;
    }
    if (event.buttons() != 1) {
        return true;
    }
    const omLinear::Point2d& mouse = event.screenPosition();
    double unadjustedX = mouse.x - m_pressScreen.x;
    double unadjustedY = mouse.y - m_pressScreen.y;
    double dx = unadjustedX;
    double dy = unadjustedY;
    if (!adjustMove(dx, dy) || (isNearZero(dx) && isNearZero(dy))) {
        return true;
    }
    const omUI::Rectangle frame = pixelFrame();
    // The frame origin that would put the pressed point back under the mouse. Window y runs
    // opposite to screen y: with a height of 200 and a press at window y 10, the point lies 189
    // above the frame's y, so a mouse at 600 gives 411.
    const double keepX = mouse.x - m_pressWindow.x;
    const double keepY = mouse.y - (frame.height() - m_pressWindow.y - 1);
    // Corrects a step that would miss that origin, as after a snap. Say the frame was at 0, the
    // press at 100, and a mouse at 108 was snapped to a move of 10. At 109 the difference is 9,
    // which would put the frame at 19 instead of 9, so the step becomes 9 - 10 = -1 and is
    // adjusted anew.
    if (std::fabs(frame.x() + dx - keepX) >= 0.1 || std::fabs(frame.y() + dy - keepY) >= 0.1) {
        unadjustedX = keepX - frame.x();
        unadjustedY = keepY - frame.y();
        dx = unadjustedX;
        dy = unadjustedY;
        if (!adjustMove(dx, dy) || (isNearZero(dx) && isNearZero(dy))) {
            return true;
        }
    }
    m_controller->movePaneBy(dx, dy);
    // An axis the algorithms left alone follows the mouse; a snapped one stays until the mouse has gone
    // far enough.
    if (std::fabs(dx - unadjustedX) <= kMoveTolerance) {
        m_pressScreen.x = mouse.x;
    }
    if (std::fabs(dy - unadjustedY) <= kMoveTolerance) {
        m_pressScreen.y = mouse.y;
    }
    return true;
}

bool TpPane::onWheelEvent(omUI::WheelEvent& event) {
    return wheelTurned(event);
}

// Forgets the old hover item without a leave step, so the next mouse event enters its item afresh.
bool TpPane::onEnter() {
    m_hoverItem = nullptr;
    return true;
}

bool TpPane::onLeave() {
    omUI::MouseEvent event;
    omUI::WindowLayoutItem* item = m_hoverItem;
    // An item that leaveItem() does not handle still gets its rep's state updated here, so an over
    // look does not remain once the mouse is outside.
    if (!leaveItem(event, item) && item != nullptr) {
        updateItemState(event, item, false);
    }
    m_hoverItem = nullptr;
    return true;
}

bool TpPane::updateCursor(omUI::MouseEvent& event) {
    // m_cursor is what onMouseEvent() or dragPane() chose last; when it is null the pointer is
    // left alone.
    if (wantsCursorUpdate(event) && m_cursor != nullptr) {
        m_cursor->apply();
    }
    return true;
}
