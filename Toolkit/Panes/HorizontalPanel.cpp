/*
 * Builds and runs a one-row bar of two grips around a content layout, with pictures that follow
 * m_look. initialize() creates the items and picture sets once, dockStateChanged() derives the
 * look from the docking edge, and applyLook() puts the matching pictures on the items.
 * dispatchMouse() offers an event to a captured item, else to the base pane and then the content.
 * onMouseEvent() adds edge resizing: beginResize() records the press, resizeStep() measures from
 * that record, and endResize() closes the sequence. Resizing and relayout() work in pixels, while
 * grip width and limits are logical units.
 */
#include "Toolkit/Panes/HorizontalPanel.h"

#include "Toolkit/Docking/DockAttribute.h"
#include "Toolkit/Docking/WindowDockStyle.h"
#include "Toolkit/Docking/WindowDockTargets.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Panes/PaneScrolling.h"
#include "Toolkit/Platform/Cursor.h"
#include "Toolkit/Platform/Factory.h"
#include "Toolkit/Visit/EventForwardContext.h"
#include "Toolkit/Windows/RootWindowLayout.h"

namespace {

using omString::IString;

// Each array is indexed by item state, 0 to 2.
struct GripNames {
    const char16_t* left[3];
    const char16_t* right[3];
};

// Normal, over and pressed per look; the disabled state has no picture of its own.
const GripNames& gripNames(int look) {
    static const GripNames kNames[3] = {
        {{u"toolbar_handleL.png", u"toolbar_handleL_over.png", u"toolbar_handleL_over.png"},
         {u"toolbar_handleR.png", u"toolbar_handleR_over.png", u"toolbar_handleR_over.png"}},
        {{u"toolbar_handleL_top.png", u"toolbar_handleL_top_over.png", u"toolbar_handleL_top_over.png"},
         {u"toolbar_handleR_top.png", u"toolbar_handleR_top_over.png", u"toolbar_handleR_top_over.png"}},
        {{u"toolbar_handleL_bottom.png", u"toolbar_handleL_bottom_over.png", u"toolbar_handleL_bottom_over.png"},
         {u"toolbar_handleR_bottom.png", u"toolbar_handleR_bottom_over.png", u"toolbar_handleR_bottom_over.png"}},
    };
    // An out-of-range look falls back to the floating set at index 0 instead of reading past the
    // table.
    return kNames[look >= 0 && look < 3 ? look : 0];
}

const char16_t* backgroundName(int look) {
    static const char16_t* const kNames[3] = {u"tool_pane_background.png", u"tool_pane_background_top.png",
                                              u"tool_pane_background_bottom.png"};
    return kNames[look >= 0 && look < 3 ? look : 0];
}

}  // namespace

TpHorizontalPanel::TpHorizontalPanel() = default;

TpHorizontalPanel::~TpHorizontalPanel() = default;

bool TpHorizontalPanel::isResizable() {
    return false;
}

// These limits matter only once a subclass makes isResizable() return true; resizeStep() converts
// them to pixels before clamping.
void TpHorizontalPanel::widthLimits(int& minimum, int& maximum) {
    minimum = 0;
    maximum = 65535;
}

// resizeStep() passes a width in pixels, already clamped and without the grips. Returning false
// leaves it to resizeStep() to size the content.
bool TpHorizontalPanel::applyContentWidth(int) {
    return false;
}

void TpHorizontalPanel::resizeFinished() {}

// A state outside 0 to 2 yields an empty name.
IString TpHorizontalPanel::leftGripImage(int look, int state) {
    return state >= 0 && state < 3 ? IString(gripNames(look).left[state]) : IString();
}

IString TpHorizontalPanel::rightGripImage(int look, int state) {
    return state >= 0 && state < 3 ? IString(gripNames(look).right[state]) : IString();
}

// One picture serves all four states, so the background does not react to hovering. A subclass
// that fills these reps differently can override applyBackground() as well, which picks the entry
// for the current look.
void TpHorizontalPanel::buildBackgroundReps() {
    for (int look = 0; look < 3; ++look) {
        const IString name(backgroundName(look));
        m_backgroundReps[look] = new TpPaneGenericItemRep("na", name, name, name, name);
        m_backgroundReps[look]->setImageMode(omUI::GenericLayoutItemRep::kImageTiled);
    }
}

void TpHorizontalPanel::applyBackground() {
    if (m_content) {
        m_content->setRep(m_backgroundReps[m_look].get());
    }
}

// Creates the row once. The items are added in the order left grip, content, right grip, which is
// their order in the horizontal bar. The content starts with width 0 and gets its width from what
// the subclass puts in.
void TpHorizontalPanel::initialize() {
    TpPane::initialize();
    if (m_content) {
        return;  // a re-created window keeps its layout
    }
    const int height = panelHeight();
    omUI::RootWindowLayout* root = rootLayout();
    m_leftGrip = new omUI::WindowLayoutItem(kLeftGripName);
    m_leftGrip->setSize(kGripWidth, height);
    m_content = new omUI::WindowLayout(kContentName, omUI::WindowLayout::kHorizontal);
    m_content->setSize(0, height);
    m_rightGrip = new omUI::WindowLayout(kRightGripName, omUI::WindowLayout::kHorizontal);
    m_rightGrip->setInteractive(true);
    m_rightGrip->setSize(kGripWidth, height);
    root->addItem(m_leftGrip.get());
    root->addItem(m_content.get());
    root->addItem(m_rightGrip.get());
    if (omUI::WindowLayoutItem* close = closeButton()) {
        close->setMargins(2, 1, 1, height - 16);
        m_rightGrip->addItem(close);
    }
    for (int look = 0; look < 3; ++look) {
        m_leftGripReps[look] = new TpPaneGenericItemRep("na", leftGripImage(look, 0), leftGripImage(look, 1),
                                                        leftGripImage(look, 2), IString());
        m_rightGripReps[look] = new TpPaneGenericItemRep("na", rightGripImage(look, 0), rightGripImage(look, 1),
                                                         rightGripImage(look, 2), IString());
    }
    buildBackgroundReps();
    // The grip and background reps must exist by now, because this hands out the entries at
    // m_look. A look set by an earlier dockStateChanged() takes effect here.
    applyLook();
    root->layout();
    if (omUI::Window* main = factoryMainWindow()) {
        const omUI::Rectangle frame = main->frame();
        root->setPosition(frame.x(), frame.y());
    }
    dockStyle()->addMainWindowDock(omUI::kDockAligned, omUI::kDockTop | omUI::kDockBottom);
}

// The null checks let dockStateChanged() call this before initialize() has made the items.
void TpHorizontalPanel::applyLook() {
    if (m_leftGrip) {
        m_leftGrip->setRep(m_leftGripReps[m_look].get());
    }
    if (m_rightGrip) {
        m_rightGrip->setRep(m_rightGripReps[m_look].get());
    }
    applyBackground();
}

// Grips are recognised by name, so another item carrying one of these names would also start a
// drag.
bool TpHorizontalPanel::isDragHandle(omUI::WindowLayoutItem* item) {
    return item != nullptr && (item->name() == omString::CString(kLeftGripName) ||
                               item->name() == omString::CString(kRightGripName));
}

bool TpHorizontalPanel::hoverDragHandle(omUI::MouseEvent& event, omUI::WindowLayoutItem* item, bool hover) {
    const bool handle = TpPane::hoverDragHandle(event, item, hover);
    if (handle && item->rep() != nullptr) {
        item->rep()->setState(hover ? omUI::WindowLayoutItemRep::kOver : omUI::WindowLayoutItemRep::kNormal);
        redrawItem(item, true, false);
    }
    return handle;
}

// Works out the look first, then the close button, then repaints. A docked call with no attribute,
// or with an edge value other than exactly top or bottom, keeps the previous look.
bool TpHorizontalPanel::dockStateChanged(omUI::DockAttribute* attribute, bool docked) {
    if (docked && attribute != nullptr) {
        // A nonzero mode swaps the look: a bar at the top edge with mode 1 uses the bottom
        // pictures, and one at the bottom edge uses the top pictures.
        if (attribute->edges() == omUI::kDockTop) {
            m_look = attribute->mode() != 0 ? kDockedBottom : kDockedTop;
        } else if (attribute->edges() == omUI::kDockBottom) {
            m_look = attribute->mode() != 0 ? kDockedTop : kDockedBottom;
        }
    } else if (!docked) {
        m_look = kFloating;
    }
    applyLook();
    // An undocking is announced before its entry goes.
    const bool dockedNow = docked || dockTargets()->count() > 1;
    // If one entry is left during an undocking, it is the one about to go, so the close button
    // appears. With two entries the bar remains docked and the button stays hidden.
    if (omUI::WindowLayoutItem* close = closeButton()) {
        close->setVisible(!dockedNow);
    }
    invalidate(true, omUI::Rectangle());
    return true;
}

bool TpHorizontalPanel::onMouseEvent(omUI::MouseEvent& event) {
    if (!isResizable()) {
        return TpPane::onMouseEvent(event);
    }
    // Once a resize has begun it takes each event until the final release, even when the pointer
    // has left the edge band.
    if (m_resizing) {
        setCursor(factoryCursor(omUI::Cursor::kLeftRightResize));
        if (event.isFinalRelease()) {
            endResize();
        } else if (event.buttons() != 0 && !event.isInitialPress()) {
            resizeStep(event.screenPosition().x);
        }
        return true;
    }
    const double x = event.localPosition().x;
    const double width = frame().width();
    // A move with a button held belongs to a drag begun elsewhere; it must not be taken over when
    // it crosses an edge band.
    const bool dragging = event.buttons() != 0 && !event.isInitialPress();
    if ((x < kEdgeBand || x > width - kEdgeBand) && !dragging) {
        if (event.isInitialPress()) {
            beginResize(event, x < kEdgeBand);
        }
        setCursor(factoryCursor(omUI::Cursor::kLeftRightResize));
        return true;
    }
    return TpPane::onMouseEvent(event);
}

void TpHorizontalPanel::beginResize(const omUI::MouseEvent& event, bool fromLeft) {
    m_resizing = true;
    // Screen coordinates are used because a resize from the left moves the window, which would
    // shift window-local positions under a still pointer.
    m_pressX = event.screenPosition().x;
    m_pressY = event.screenPosition().y;
    m_fromLeft = fromLeft;
    int width = 0;
    int height = 0;
    rootLayout()->pixelSize(width, height);
    m_startWidth = width;
    m_lastWidth = width;
    // Deferral stays off for the whole resize; endResize() turns it back on, so the two calls must
    // stay paired.
    setDeferralEnabled(false);
}

// Computes the width from the press position and start width rather than from the previous step,
// so clamping and rounding do not add up over a long drag.
void TpHorizontalPanel::resizeStep(double screenX) {
    int dx = int(screenX - m_pressX);
    if (m_fromLeft) {
        dx = -dx;
    }
    const int grip = toPixels(kGripWidth);
    // With 18-pixel grips, a start width of 236 and a drag of 30 outwards, the content gets 236 +
    // 30 - 36 = 230 and the bar becomes 266 wide.
    int content = m_startWidth + dx - 2 * grip;
    int minimum = 0;
    int maximum = 0;
    widthLimits(minimum, maximum);
    const int minimumPixels = toPixels(minimum);
    const int maximumPixels = toPixels(maximum);
    if (content < minimumPixels) {
        content = minimumPixels;
    } else if (content > maximumPixels) {
        content = maximumPixels;
    }
    const int width = content + 2 * grip;
    if (width == m_lastWidth) {
        return;
    }
    if (!applyContentWidth(content)) {
        int ignored = 0;
        int height = 0;
        m_content->pixelSize(ignored, height);
        m_content->setPixelSize(content, height);
    }
    const omUI::Rectangle old = pixelFrame();
    m_rightGrip->clearPosition();
    rootLayout()->layout();
    // Dragging the left edge keeps the right edge in place: growing from 236 to 266 moves x by
    // -30.
    const double x = m_fromLeft ? old.x() + (old.width() - width) : old.x();
    setPixelFrame(omUI::Rectangle(x, old.y(), width, old.height()));
    refresh();
    m_lastWidth = width;
}

void TpHorizontalPanel::endResize() {
    // Cleared before resizeFinished(), so a subclass asking isResizing() there already gets false.
    m_resizing = false;
    resizeFinished();
    setDeferralEnabled(true);
}

bool TpHorizontalPanel::dispatchMouse(omUI::MouseEvent& event) {
    if (m_capture) {
        omUI::Rectangle frame;
        omLinear::Point2d local = event.localPosition();
        // Translates the position into the captured item's own coordinates; if its frame is not
        // found, the window position is passed on unchanged.
        if (omUI::findLayoutItemFrame(this, m_capture.get(), frame)) {
            local = omLinear::Point2d(local.x - frame.x(), local.y - frame.y());
        }
        omUI::MouseEvent forwarded(event, local);
        forwarded.setForwarded(true);
        m_capture->onMouseEvent(forwarded);
        return true;
    }
    if (TpPane::dispatchMouse(event)) {
        return true;
    }
    double contentX = 0;
    double contentY = 0;
    m_content->getPosition(contentX, contentY);
    // Only x is made relative to the content: with the content at x 18, a pointer at 50 is passed
    // on as 32. y goes through as it is.
    omUI::MouseEvent forwarded(event, omLinear::Point2d(event.localPosition().x - contentX, event.localPosition().y));
    forwarded.setForwarded(true);
    omUI::forwardMouseEvent(m_content.get(), forwarded);
    return true;
}

// Gives the content the root's full height and leaves its width alone.
void TpHorizontalPanel::matchContentHeight() {
    int width = 0;
    int height = 0;
    rootLayout()->pixelSize(width, height);
    int contentWidth = 0;
    int contentHeight = 0;
    m_content->pixelSize(contentWidth, contentHeight);
    m_content->setPixelSize(contentWidth, height);
}

// Lays out from the inside out: the content first, then the root around it. The old root size is
// read beforehand, since comparing it with the new one decides whether the window frame must
// change.
void TpHorizontalPanel::relayout() {
    if (m_content) {
        int oldWidth = 0;
        int oldHeight = 0;
        rootLayout()->pixelSize(oldWidth, oldHeight);
        m_content->layout();
        m_rightGrip->clearPosition();
        rootLayout()->layout();
        matchContentHeight();
        int width = 0;
        int height = 0;
        rootLayout()->pixelSize(width, height);
        // Before the window exists there is no frame to set, and an unchanged size leaves the
        // frame alone. When the height goes from 40 to 50, y drops by 5, say from 100 to 95, and
        // the centre stays at 120.
        if (hasImplementation() && (width != oldWidth || height != oldHeight)) {
            const omUI::Rectangle frame = pixelFrame();
            // y grows upwards: a taller bar moves down by half its growth and keeps its centre.
            setPixelFrame(omUI::Rectangle(frame.x(), frame.y() - (height - oldHeight) / 2, width, height));
            matchContentHeight();
        }
    }
    // Also the window's step after it was shown: lay out and repaint at once.
    refresh();
}
