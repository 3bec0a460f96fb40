/*
 * Joins a layout tree, dock relations and a platform implementation into one window. Frame and
 * scale live in the root layout and are stored there first; the platform is told of a frame only
 * once the window is attached. Binding, attaching and destroying are separate steps: binding
 * listens for the implementation's end, attaching registers the window and connects its position
 * algorithms, and the implementation's own signal finally clears the pointer. Most platform calls
 * are plain forwards that do nothing, or give a neutral answer, while no implementation is bound.
 */
#include "Toolkit/Windows/Window.h"

#include <cmath>

#include "Toolkit/Core/DumpFile.h"
#include "Toolkit/Core/Trace.h"
#include "Toolkit/Docking/WindowDockStyle.h"
#include "Toolkit/Docking/WindowDockTargets.h"
#include "Toolkit/Geometry/Rounding.h"
#include "Toolkit/Platform/ToolkitImpl.h"
#include "Toolkit/Visit/WindowCustomVisitContext.h"
#include "Toolkit/Visit/WindowDrawContext.h"
#include "Toolkit/Visit/WindowHitContext.h"
#include "Toolkit/Visit/WindowUpdateContext.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "Toolkit/Windows/WindowManager.h"
#include "Toolkit/Windows/WindowStyle.h"
#include "Toolkit/Windows/WindowVisitor.h"

namespace omUI {

Window::Window()
    : m_rootLayout(new RootWindowLayout()),
      m_style(new WindowStyle()),
      m_dockStyle(new WindowDockStyle()),
      m_dockedWindows(new WindowDockTargets()),
      m_dockTargets(new WindowDockTargets()) {}

Window::~Window() {
    if (WindowManager* manager = WindowManager::existingInstance()) {
        // The manager forgets the window first, so the walk over its windows in leaveDockRelations
        // no longer has to meet the one being destroyed.
        manager->remove(this);
    }
    // Must run before the resets below, because it reads both dock-target sets of this window.
    leaveDockRelations();
    if (m_implementationConnection != nullptr && m_implementation != nullptr) {
        // The implementation can outlive the window; a connection left in its signal would later
        // call a destroyed object.
        m_implementation->destroyed.disconnect(m_implementationConnection);
    }
    m_implementation = nullptr;
    m_owner = nullptr;
    m_rootLayout.reset();
    m_dockStyle.reset();
    m_dockedWindows.reset();
    m_dockTargets.reset();
    m_style.reset();
    m_positionAlgorithms.clear();
    implementationDestroyed.clear();
    frameChanged.clear();
    implementationCreated.clear();
    scaleFactorChanged.clear();
}

void Window::leaveDockRelations() {
    // The dock sets hold raw window pointers: a window that goes must not stay in anyone's set, or the
    // next move of a target would follow a dead window.
    std::vector<Window*> windows;
    std::vector<DockAttribute*> attributes;
    // Docking is recorded on both sides: if A is docked to B, A's targets name B and B's docked
    // windows name A. This pass removes the window from the sets of those it follows.
    m_dockTargets->listTargets(windows, attributes);
    for (Window* target : windows) {
        if (target != this) {
            target->dockedWindows()->undockFrom(this);
        }
    }
    // Emptied so that the second listing starts fresh and no target of the first pass is handled
    // as a follower.
    windows.clear();
    attributes.clear();
    m_dockedWindows->listTargets(windows, attributes);
    for (Window* follower : windows) {
        if (follower != this) {
            follower->dockTargets()->undockFrom(this);
        }
    }
    if (WindowManager* manager = WindowManager::existingInstance()) {
        // Dock styles of other windows can name this one without a matching entry in the sets, so
        // each managed window is asked. Without a manager there is nothing to walk.
        for (Window* window : manager->windows()) {
            window->dockStyle()->removeDock(this);
        }
    }
}

// ---- entity -------------------------------------------------------------------------------------------

bool Window::dump(DumpFile& file, int level, const char* label) {
    if (!Entity::dump(file, level, label)) {
        return false;
    }
    frame().dump(file, level + 1, "frame");
    if (m_implementation != nullptr) {
        m_implementation->dump(file, level + 1);
    }
    return true;
}

// ---- walks --------------------------------------------------------------------------------------------

void Window::acceptVisitor(WindowVisitor& visitor) {
    visitBy(visitor);
}

void Window::visitBy(WindowVisitor& visitor) {
    if (visitor.sourceWindow() != this) {
        visitor.visit(this);
    }
}

bool Window::visit(ILayoutItemVisitContext& context) {
    // The answer is kept because it is also the result: a refusal skips both the layout and
    // postVisit, so work opened in an overriding preVisit that then answers false is not closed by
    // postVisit.
    const bool go = preVisit(context);
    if (go) {
        m_rootLayout->accept(context);
        postVisit(context);
    }
    return go;
}

bool Window::preVisit(ILayoutItemVisitContext&) {
    return true;
}

void Window::postVisit(ILayoutItemVisitContext&) {}

WindowLayoutItem* Window::hitTest(WindowHitContext& context) {
    m_rootLayout->accept(context);
    return context.hitItem();
}

void Window::accept(ILayoutItemVisitContext& context, WindowLayoutItem* item) {
    // The casts are unchecked and rely on kind() matching the real class of the context. A context
    // class that reports one of these kinds must derive from the type named in its case.
    switch (context.kind()) {
    case ILayoutItemVisitContext::kUpdate:
        onUpdateVisit(static_cast<WindowUpdateContext&>(context), item);
        break;
    case ILayoutItemVisitContext::kDraw:
        onDrawVisit(static_cast<WindowDrawContext&>(context), item);
        break;
    case ILayoutItemVisitContext::kHit:
        onHitVisit(static_cast<WindowHitContext&>(context), item);
        break;
    case ILayoutItemVisitContext::kCustom:
        onCustomVisit(static_cast<IWindowCustomVisitContext&>(context), item);
        break;
    default:
        break;
    }
}

void Window::onDrawVisit(WindowDrawContext& context, WindowLayoutItem* item) {
    // Suppression is tested per item, so a context that changes its state during the walk affects
    // just the items reached meanwhile. The update, hit and custom handlers have no such test.
    if (!context.isSuppressed()) {
        item->handleVisit(context);
    }
}

void Window::onUpdateVisit(WindowUpdateContext& context, WindowLayoutItem* item) {
    item->handleVisit(context);
}

void Window::onHitVisit(WindowHitContext& context, WindowLayoutItem* item) {
    item->handleVisit(context);
}

void Window::onCustomVisit(IWindowCustomVisitContext& context, WindowLayoutItem* item) {
    item->handleVisit(context);
}

WindowLayoutItem* findItemAt(Window* window, const omLinear::Point2d& point) {
    if (window == nullptr) {
        return nullptr;
    }
    // The cast truncates after adding a half, so (10.4, 7.5) is tested as (10, 8). The reference
    // keeps the context alive for the whole test and releases it on return.
    om::RefPtr<WindowHitContext> context(
        new WindowHitContext(omLinear::Point2d(int(point.x + 0.5), int(point.y + 0.5)), window));
    return window->hitTest(*context);
}

// ---- hooks ----------------------------------------------------------------------------------------------

bool Window::frameQuery(const Rectangle&, const Rectangle&) {
    return false;
}

void Window::onShow() {}
void Window::relayout() {}
void Window::onHide() {}
void Window::onImplementationCreated() {}
void Window::onActivate(bool) {}
void Window::onFrameChanged(const Rectangle&) {}
void Window::onMoveSizeEnded(const Rectangle&) {}
void Window::initialize() {}
void Window::onScaleFactorChanged() {}

omLinear::Vector2d Window::minimumSize() const {
    return omLinear::Vector2d(0, 0);
}

omLinear::Vector2d Window::maximumSize() const {
    return omLinear::Vector2d(0, 0);
}

// ---- position algorithms ------------------------------------------------------------------------------

void Window::applyPositionAlgorithms(Window* window) {
    // Reached through frameChanged, so the new frame already stands in the layout and has been
    // passed to the platform when the algorithms run.
    m_positionAlgorithms.afterMove(window);
}

bool Window::adjustMove(double& dx, double& dy) {
    return m_positionAlgorithms.adjustMove(this, dx, dy);
}

// ---- frame ----------------------------------------------------------------------------------------------

void Window::setFrame(const Rectangle& frame) {
    const double s = m_scale;
    // The four values are rounded independently: at scale 1.25 a frame of x 10, y 20, width 101,
    // height 50 becomes 13, 25, 126, 63. Position and size therefore stay whole pixels, while the
    // right and top edges follow from the rounded parts.
    setPixelFrame(Rectangle(roundToInt(frame.x() * s), roundToInt(frame.y() * s), roundToInt(frame.width() * s),
                            roundToInt(frame.height() * s)));
}

Rectangle Window::frame() const {
    return m_rootLayout->frame();
}

void Window::setPixelFrame(const Rectangle& pixelFrame) {
    m_rootLayout->setPixelFrame(pixelFrame, true);
    if (hasImplementation()) {
        // Passes on what the layout stored rather than the argument, so both sides hold the same
        // whole-pixel frame. No comparison with the old frame is made here: setting an equal one
        // emits the signal again.
        m_implementation->setFrame(m_rootLayout->pixelFrame());
        frameChanged.emitArgs<Window*>(this);
    }
}

Rectangle Window::pixelFrame() const {
    return m_rootLayout->pixelFrame();
}

// ---- platform -------------------------------------------------------------------------------------------

void Window::invalidate(bool erase, const Rectangle& rectangle) {
    if (m_implementation != nullptr) {
        m_implementation->invalidate(erase, rectangle);
    }
}

void Window::updateNow() {
    if (m_implementation != nullptr) {
        m_implementation->updateNow();
    }
}

Window* Window::refresh() {
    // A hidden window is not laid out or repainted. Callers should go on with the returned window,
    // as the implementation's answer is handed through unchanged.
    if (m_implementation != nullptr && isVisible()) {
        return m_implementation->refresh(this);
    }
    return this;
}

void Window::updateToolTips() {
    if (m_implementation != nullptr) {
        m_implementation->updateToolTips();
    }
}

bool Window::flipScreenY(omLinear::Point2d& point) {
    if (m_implementation == nullptr) {
        return false;
    }
    m_implementation->flipScreenY(point);
    return true;
}

void Window::markShown() {
    // Kept apart from show so that a modal run can set the flags and leave presenting the native
    // window to the platform's loop.
    m_visible = 1;
    m_minimized = 0;
    m_stateFlag = 0;
}

void Window::show() {
    // The flags change before the platform call, so code that the platform calls back from show
    // already finds the window visible.
    markShown();
    if (m_implementation != nullptr) {
        m_implementation->show();
    }
}

void Window::hide() {
    m_visible = 0;
    if (m_implementation != nullptr) {
        m_implementation->hide();
    }
}

void Window::setMinimizedState(bool minimized, bool flag) {
    // Without an implementation the flags stay as they were, unlike setResizable, which stores its
    // flag first and so also works before the native window exists.
    if (m_implementation == nullptr) {
        return;
    }
    m_minimized = minimized ? 1 : 0;
    m_stateFlag = flag ? 1 : 0;
    m_implementation->setMinimizedState(minimized, flag);
}

void Window::addOverlayItem(Entity* item) {
    m_rootLayout->appendOverlayItem(item);
}

bool Window::removeOverlayItem(Entity* item) {
    return m_rootLayout->removeOverlayItem(item);
}

float Window::deviceScaleFactor() const {
    return m_implementation != nullptr ? m_implementation->deviceScaleFactor() : 1.0f;
}

Image* Window::backBufferImage() const {
    return m_implementation != nullptr ? m_implementation->backBufferImage() : nullptr;
}

void Window::setResizable(bool resizable) {
    m_resizable = resizable ? 1 : 0;
    if (m_implementation != nullptr) {
        m_implementation->setResizable(resizable);
    }
}

void Window::setMinimumSize(int width, int height) {
    if (m_implementation != nullptr) {
        m_implementation->setMinimumSize(width, height);
    }
}

void Window::setMaximumSize(int width, int height) {
    if (m_implementation != nullptr) {
        m_implementation->setMaximumSize(width, height);
    }
}

bool Window::monitorFrames(std::vector<Rectangle>& frames) const {
    if (m_implementation == nullptr) {
        return false;
    }
    // The caller's vector is not cleared here; on the false path above it is left untouched.
    m_implementation->monitorFrames(frames);
    return true;
}

bool Window::monitorFrame(Rectangle& frame) const {
    return m_implementation != nullptr && m_implementation->monitorFrame(frame);
}

bool Window::monitorSize(int& width, int& height) const {
    return m_implementation != nullptr && m_implementation->monitorSize(width, height);
}

bool Window::isOnAnyMonitor(const Rectangle& rectangle) const {
    std::vector<Rectangle> monitors;
    // The result can be ignored: without an implementation the list stays empty, the loop does not
    // run and the answer is false.
    monitorFrames(monitors);
    Rectangle overlap;
    for (const Rectangle& monitor : monitors) {
        if (monitor.intersect(rectangle, overlap)) {
            return true;
        }
    }
    return false;
}

bool Window::monitorContaining(const Rectangle& rectangle, double margin, Rectangle& monitor) const {
    std::vector<Rectangle> monitors;
    monitorFrames(monitors);
    Rectangle overlap;
    for (const Rectangle& candidate : monitors) {
        // Both comparisons are strict. With a margin of 20, an overlap of 300 by 20 fails and one
        // of 300 by 21 passes. The output is written just on success, so a caller may preset a
        // fallback.
        if (candidate.intersect(rectangle, overlap) && overlap.width() > margin && overlap.height() > margin) {
            monitor = candidate;
            return true;
        }
    }
    return false;
}

// ---- scale ----------------------------------------------------------------------------------------------

void Window::setScaleFactor(float scale) {
    // Compared in double, and returning here also keeps the hook and the signal quiet, so repeated
    // reports of the same scale cost nothing.
    if (std::fabs(double(scale) - double(m_scale)) < kScaleTolerance) {
        return;
    }
    // Member and layout take the scale before anyone is told, because handlers may convert at once
    // and the two integer conversions read the member while the others ask the layout.
    m_scale = scale;
    m_rootLayout->setScaleFactor(scale);
    onScaleFactorChanged();
    scaleFactorChanged.emitArgs<Window*, float>(this, scale);
}

int Window::toPixels(double value) const {
    return m_rootLayout->toPixels(value);
}

omLinear::Point2d Window::toPixels(const omLinear::Point2d& point) const {
    return m_rootLayout->toPixels(point);
}

Rectangle Window::toPixels(const Rectangle& rectangle) const {
    return m_rootLayout->toPixels(rectangle);
}

double Window::toLogical(double value) const {
    return m_rootLayout->toLogical(value);
}

omLinear::Point2d Window::toLogical(const omLinear::Point2d& point) const {
    return m_rootLayout->toLogical(point);
}

Rectangle Window::toLogical(const Rectangle& rectangle) const {
    return m_rootLayout->toLogical(rectangle);
}

int Window::toPixels(int value) const {
    // Adding a half before the truncating cast rounds non-negative values to the nearest: 3 at
    // scale 1.25 is 3.75, plus 0.5 is 4.25, giving 4. An int argument selects this overload, a
    // double the one through the layout.
    return int(value * double(m_scale) + 0.5);
}

int Window::toLogical(int value) const {
    // The way back is rounded too, so round trips need not be exact: at scale 0.5, 3 becomes 2
    // pixels and 2 pixels become 4.
    return int(value / double(m_scale) + 0.5);
}

// ---- implementation -------------------------------------------------------------------------------------

void Window::bindImplementation(ToolkitWindowImpl* implementation) {
    if (m_implementation != nullptr && m_implementationConnection != nullptr) {
        // The old implementation is let go first; otherwise its later destruction would clear the
        // pointer to the new one.
        m_implementation->destroyed.disconnect(m_implementationConnection);
    }
    m_implementationConnection = nullptr;
    m_implementation = implementation;
    if (implementation != nullptr) {
        m_implementationConnection =
            omRTB::connect(implementation->destroyed, this, &Window::onImplementationDestroyed);
    }
}

void Window::onImplementationDestroyed(ToolkitImpl* implementation) {
    toolkitTrace().printf(3, "Window toolkit impl destroyed: %p\n", static_cast<void*>(implementation));
    m_implementation = nullptr;
    // The connection belongs to the signal of the object being destroyed, so it is just forgotten.
    // Clearing it also stops the destructor and a later bind from using it.
    m_implementationConnection = nullptr;
    // A window without an implementation is not attached: nothing may reach the dead object.
    m_implementationCreated = 0;
    // Emitted last, so that listeners find the window already detached.
    implementationDestroyed.emitArgs<Window*>(this);
}

void Window::attachImplementation() {
    if (m_implementation == nullptr) {
        return;
    }
    // On a first attach the window does not count as attached yet, so frames set during initialize
    // or create are kept in the layout without emitting frameChanged.
    initialize();
    WindowManager::instance().add(this);
    m_implementation->create();
    // Attaching can happen again after another bind; the test keeps one connection, so the
    // algorithms run once per frame change.
    if (m_positionConnection == nullptr) {
        m_positionConnection = omRTB::connect(frameChanged, this, &Window::applyPositionAlgorithms);
    }
    m_implementationCreated = 1;
    implementationCreated.emitArgs<Window*>(this);
    onImplementationCreated();
    // Tested again because a listener or the hook above may have ended the implementation.
    if (m_implementation != nullptr) {
        m_implementation->placed();
    }
}

void Window::destroyImplementation() {
    if (m_implementation == nullptr) {
        return;
    }
    // Cleared first, so frame changes during the teardown stay in the layout.
    m_implementationCreated = 0;
    frameChanged.disconnectObject(this);
    implementationCreated.disconnectObject(this);
    // Must be null again, or the next attach would take the position algorithms for connected.
    m_positionConnection = nullptr;
    // Comes last, since the destroyed signal may clear m_implementation from within this call. The
    // pointer is not cleared here; that is left to onImplementationDestroyed.
    m_implementation->destroy();
}

}  // namespace omUI
