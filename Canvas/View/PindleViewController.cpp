/*
 * Routes pen, pointer, eraser and scroll-bar events from the canvas window to the lagoon, the
 * tools and the tool manager's callback lists, and keeps the view's preferences and flags. A pen
 * press is offered to one receiver after another until one takes it; moves and releases follow a
 * similar road. While m_inputSuspended is set these handlers return at once, and
 * PindleViewSuspendGuard sets and restores that flag for a scope. The tool manager, lagoon,
 * document and widget hooks may each be absent, so they are tested before use. Static functions
 * and the guard reach the controller through g_current.
 */
#include "Canvas/View/PindleViewController.h"

#include <cmath>

#include "Session/Application/Application.h"
#include "Canvas/View/CanvasWidgets.h"
#include "Canvas/View/ToolManagerSeam.h"
#include "Canvas/View/ViewWindowController.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Platform/ResourceManager.h"
#include "Platform/Timer.h"
#include "XML/MessageBox.h"
#include "Canvas/Input/PressureMapping.h"
#include "Canvas/Input/Touch/GestureRecognizer.h"

#include "PaintManager/Manager/PaintManager.h"

namespace {

// The constructor, setCurrent and pointerEntered set this; it does not own the controller, whose
// destructor clears it.
TpPindleViewController* g_current = nullptr;
// Null sends hints to the ordinary message box.
TpPindleViewController::HintBox g_hintBox = nullptr;
// When set, its answer replaces the application's in isOpenGLCanvasUsable.
TpPindleViewController::GLQuery g_glQuery = nullptr;

// In 8-bit terms this is about red 0, green 15, blue 85: 0.0588 * 255 = 14.99 and 0.3333 * 255 =
// 84.99.
PaintColor defaultColor() {
    PaintColor c;
    c.red = 0.0f;
    c.green = 0.0588f;
    c.blue = 0.3333f;
    c.alpha = 1.0f;
    c.clamp();
    return c;
}

// The key doubles as the fallback text: it is passed as the default for the lookup and returned as
// it is when there is still no resource manager after instance().
omString::IString localized(const char16_t* key) {
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    omResourceManager* resources = omResourceManager::current;
    const omString::IString k(key);
    return resources != nullptr ? resources->localizedString(k, k) : k;
}

TpCanvasToolManager* tools() { return TpCanvasToolManager::current(); }
const TpCanvasWidgetHooks& widgets() { return TpCanvasWidgetHooks::current(); }

// The point of an event that the pads are hit-tested at: x + 0.5 and y + 0.5 truncated toward zero.
int32_t padCoordinate(float v) { return static_cast<int32_t>(v + 0.5f); }

// The timer hands back the raw pointer given at its construction, so the controller must outlive
// the timer.
void navigationTimerCallback(omTimer*, void* controller) {
    static_cast<TpPindleViewController*>(controller)->navigationTimerFired();
}

}  // namespace

// Both texts are localisation keys. An installed hint box takes the place of the message box, so
// one of the two is shown, not both.
void TpPindleViewController::showHint(const char16_t* text, const char16_t* detail) {
    const omString::IString t = localized(text);
    const omString::IString d = localized(detail);
    if (g_hintBox != nullptr) {
        g_hintBox(t, d);
        return;
    }
    omMessageBox(t, d, kMessageBoxWarning, kMessageBoxOK, kMessageBoxResultOK);
}

// ---- construction ----------------------------------------------------------------------------

TpPindleViewController::TpPindleViewController()
    : m_showBrushCursor(omUserPreference::registerInt(u"Show Brush Cursor", 1, 0)),
      m_initialBrushId(omUserPreference::registerInt(u"InitialBrushID", 0, 0)),
      m_initialColor(omUserPreference::registerColor(u"Initial Color", defaultColor())),
      m_displayLayerThumbnail(omUserPreference::registerBool(u"Display Layer Thumbnail", true, 0)),
      m_displayLayerTextName(omUserPreference::registerBool(u"Display Layer Text Name", true, 0)),
      m_useScrollBar(omUserPreference::registerBool(u"UseScrollBar", false, 0)),
      m_autoCollapse(omUserPreference::registerBool(u"AutoCollapse", false, 0)),
      m_prefStartPage(omUserPreference::registerInt(u"PrefStartPage", 0, 0)),
      m_isFullScreen(omUserPreference::registerBool(u"IsFullScreen", false, 0)),
      m_isNub(omUserPreference::registerBool(u"IsNub", false, 0)),
      m_tabletInputApi(omUserPreference::registerInt(u"TabletInputAPI", 0, 0)) {
    // canvasAreaWidth and canvasAreaHeight compare against this id, so the controller has to be
    // constructed on the main thread.
    m_mainThread = std::this_thread::get_id();
    omPreferenceResetEventHandler::addHandler(this);
    // The newest controller takes over as current, even when another one still exists.
    g_current = this;
    setCurrentTouchViewServices(this);

    // The hooks have to be installed before construction for this check to run. A stored brush
    // whose command no longer exists becomes 0; without the hook the stored id is kept.
    const TpCanvasWidgetHooks& w = widgets();
    if (w.brushCommandExists != nullptr && !w.brushCommandExists(m_initialBrushId)) {
        m_initialBrushId = 0;
    }
    // Whatever alpha was stored, the initial colour starts opaque.
    m_initialColor.alpha = 1.0f;
    m_initialColor.clamp();

    m_navigationTimer = std::make_unique<omTimer>(100, &navigationTimerCallback, this, false);

    // Lets the lagoon go at application shutdown, which can come before this controller is
    // destroyed.
    if (TpApplication* app = TpApplication::instance()) {
        m_shutdownConnection = app->shutdownCallbacks().connect(
            new omRTB::MemberFunction<TpPindleViewController>(this, &TpPindleViewController::dropLagoonAtShutdown),
            trackingCallbacks);
    }
}

// Resetting an empty pointer does nothing, so the destructor can reset the lagoon again.
void TpPindleViewController::dropLagoonAtShutdown() { m_lagoon.reset(); }

TpPindleViewController::~TpPindleViewController() {
    if (m_navigationTimer) {
        m_navigationTimer->stop();
    }
    // Another controller may have become current since. If A is made and then B, destroying A
    // leaves B in place.
    if (g_current == this) {
        g_current = nullptr;
    }
    if (currentTouchViewServices() == this) {
        setCurrentTouchViewServices(nullptr);
    }
    omPreferenceResetEventHandler::removeHandler(this);
    // The timer goes before the lagoon and the signals, since its callback calls back into this
    // object.
    m_navigationTimer.reset();
    m_lagoon.reset();
    viewChanged.clear();
    gestureBegan.clear();
    gestureEnded.clear();
    displayScaleChanged.clear();
    canvasPressed.clear();
    imageResetCallbacks.clear();
    canvasReleased.clear();
    trackingCallbacks.clear();
}

TpPindleViewController* TpPindleViewController::current() { return g_current; }
void TpPindleViewController::setCurrent(TpPindleViewController* controller) { g_current = controller; }
void TpPindleViewController::setHintBox(HintBox box) { g_hintBox = box; }
void TpPindleViewController::setOpenGLQuery(GLQuery query) { g_glQuery = query; }

// Takes ownership and destroys the lagoon held before; null leaves the controller without one.
void TpPindleViewController::setLagoon(std::unique_ptr<TpCanvasLagoon> lagoon) { m_lagoon = std::move(lagoon); }

// ---- preferences -------------------------------------------------------------------------------

void TpPindleViewController::preResetPreferences(int) {}

// The flags are independent bits: 1 for cursor and collapse, 2 for the initial colour, 8 for
// layout and layer display. A value of 3 resets the first two groups and leaves the layout alone.
void TpPindleViewController::resetPreferences(int flags) {
    if ((flags & 1) != 0) {
        omUserPreference::resetByName(u"Show Brush Cursor");
        omUserPreference::resetByName(u"AutoCollapse");
    }
    if ((flags & 8) != 0) {
        for (const char16_t* key : {u"IsFullScreen", u"IsNub", u"UseScrollBar", u"Display Layer Thumbnail",
                                    u"Display Layer Text Name"}) {
            omUserPreference::resetByName(key);
        }
    }
    if ((flags & 2) != 0) {
        omUserPreference::resetByName(u"Initial Color");
        // Comes after the reset so that the editor picks up the default and not the old colour.
        if (widgets().colorEditorTakeColor != nullptr) {
            widgets().colorEditorTakeColor();
        }
    }
}

void TpPindleViewController::postResetPreferences(int) {}

// ---- the pen road --------------------------------------------------------------------------------

bool TpPindleViewController::currentLayerIsText() const {
    // No document counts as a text layer, so callers that refuse text layers refuse this case too.
    return m_document == nullptr || m_document->isCurrentLayerText();
}

// Both conditions are needed: an active modifier on a pixel layer, or a text layer without a
// modifier, lets the stroke through.
bool TpPindleViewController::strokeModifierBlocks() const {
    TpCanvasToolManager* t = tools();
    return t != nullptr && t->hasActiveStrokeModifier() && currentLayerIsText();
}

bool TpPindleViewController::pointOnPad(const TpPenEvent& event) const {
    TpCanvasToolManager* t = tools();
    if (t == nullptr) {
        return false;
    }
    // Rounding adds 0.5 and truncates toward zero: 10.4 gives 10, 10.5 gives 11, and -1.2 gives 0
    // because -0.7 truncates to 0.
    const int32_t x = padCoordinate(event.x);
    const int32_t y = padCoordinate(event.y);
    return t->padContains(TpCanvasToolManager::Pad::BrushResize, x, y) ||
           t->padContains(TpCanvasToolManager::Pad::Color, x, y);
}

int32_t TpPindleViewController::firstActiveShapeTool() const {
    TpCanvasToolManager* t = tools();
    if (t == nullptr) {
        return -1;
    }
    // The list order decides which tool wins if more than one is on.
    for (int32_t id : {TpCanvasToolManager::kLineTool, TpCanvasToolManager::kRectangleTool,
                       TpCanvasToolManager::kOvalTool, TpCanvasToolManager::kPolylineTool}) {
        if (t->isToolOn(id)) {
            return id;
        }
    }
    return -1;
}

// True means that a shape tool got the press. A pad that takes it also yields false, so penDown
// then goes on to the modifier check and the pen-down callbacks.
bool TpPindleViewController::shapeToolsPenDown(const TpPenEvent& event) {
    TpCanvasToolManager* t = tools();
    if (t == nullptr || m_document == nullptr || m_markingMenuArmed || m_document->isCurrentLayerText() ||
        t->temporaryToolId() == TpCanvasToolManager::kBrushResizeTool) {
        return false;
    }
    // The brush-resize pad is not even asked while the fill tool group is current; the colour pad
    // is asked in either case.
    if (!t->fillToolGroupIsCurrent() && t->padPenDown(TpCanvasToolManager::Pad::BrushResize, event)) {
        return false;
    }
    if (t->padPenDown(TpCanvasToolManager::Pad::Color, event)) {
        return false;
    }
    const int32_t shape = firstActiveShapeTool();
    if (shape < 0) {
        return false;
    }
    t->shapeToolPenDown(shape, event);
    return true;
}

// Asks the pads before the shape tool, in the same order as the press, and likewise answers false
// when a pad takes the move.
bool TpPindleViewController::shapeToolsPenMove(const TpPenEvent& event) {
    TpCanvasToolManager* t = tools();
    if (t == nullptr || m_document == nullptr || m_document->isCurrentLayerText()) {
        return false;
    }
    if (!t->fillToolGroupIsCurrent() && t->padPenMove(TpCanvasToolManager::Pad::BrushResize, event)) {
        return false;
    }
    if (t->padPenMove(TpCanvasToolManager::Pad::Color, event)) {
        return false;
    }
    const int32_t shape = firstActiveShapeTool();
    if (shape < 0) {
        return false;
    }
    t->shapeToolPenMove(shape, event);
    return true;
}

// Offers a press to the lagoon and the eyedropper and to nothing else. Unlike penDown it leaves
// gesture recognition running, and m_penIsDown stays set even when the lagoon takes the press.
bool TpPindleViewController::penDownPreview(const TpPenEvent& event) {
    if (m_inputSuspended) {
        return false;
    }
    m_penIsDown = true;
    if (m_lagoon && m_lagoon->penDown(event)) {
        return true;
    }
    TpCanvasToolManager* t = tools();
    if (t != nullptr && t->isToolOn(TpCanvasToolManager::kEyedropperTool)) {
        t->eyedropperPenDown(event);
        return true;
    }
    return false;
}

void TpPindleViewController::penDown(const TpPenEvent& event) {
    if (m_inputSuspended || m_windowDragActive) {
        return;
    }
    // Happens before any receiver can return early, so gestures stay suspended whoever takes the
    // press, until penUp resumes them.
    TpGestureRecognizerRegistry::instance().suspendAll();
    m_penIsDown = true;
    if (m_lagoon && m_lagoon->penDown(event)) {
        // A press on the lagoon does not count as the pen being down on the canvas.
        m_penIsDown = false;
        return;
    }
    TpCanvasToolManager* t = tools();
    if (t != nullptr && t->isToolOn(TpCanvasToolManager::kEyedropperTool)) {
        t->eyedropperPenDown(event);
        return;
    }
    // An armed menu uses up the press even if showMarkingMenuAt declines to show anything, because
    // its result is not looked at.
    if (m_markingMenuArmed) {
        showMarkingMenuAt(event);
        return;
    }
    // Listeners hear of a canvas press before the symmetry, shape and stroke tools act on it;
    // presses on a pad are left out.
    if (!pointOnPad(event)) {
        canvasPressed.emitVoid();
    }
    // The handle test runs only with the symmetry tool on. A press that misses the handles falls
    // through to the shape tools and the stroke.
    if (t != nullptr && t->isToolOn(TpCanvasToolManager::kSymmetryTool) && t->symmetryHandlePenDown(event)) {
        return;
    }
    if (shapeToolsPenDown(event)) {
        return;
    }
    if (strokeModifierBlocks()) {
        return;
    }
    // Ordinary strokes start here, once no earlier receiver has claimed the press.
    if (t != nullptr) {
        t->penDownCallbacks.emitArgs<const TpPenEvent&>(event);
    }
}

void TpPindleViewController::penMove(const TpPenEvent& event) {
    if (m_inputSuspended || m_windowDragActive) {
        return;
    }
    // Tested before the tools, so that moves made over an open lagoon menu do not draw.
    if (m_lagoon && m_lagoon->popupShowing()) {
        return;
    }
    TpCanvasToolManager* t = tools();
    if (t != nullptr && t->isToolOn(TpCanvasToolManager::kEyedropperTool)) {
        t->eyedropperPenMove(event);
        return;
    }
    if (t != nullptr && t->isToolOn(TpCanvasToolManager::kSymmetryTool) && t->symmetryHandlePenMove(event)) {
        return;
    }
    if (shapeToolsPenMove(event)) {
        return;
    }
    if (strokeModifierBlocks()) {
        return;
    }
    if (t != nullptr) {
        t->penMoveCallbacks.emitArgs<const TpPenEvent&>(event);
    }
}

void TpPindleViewController::penHover(const TpPenEvent& event) {
    if (m_inputSuspended) {
        return;
    }
    if (m_lagoon && m_lagoon->hover(event)) {
        return;
    }
    TpCanvasToolManager* t = tools();
    // The polyline tool is told without ending the hover: the modifier check and the hover
    // callbacks still follow.
    if (t != nullptr && m_document != nullptr && !m_document->isCurrentLayerText() &&
        t->isToolOn(TpCanvasToolManager::kPolylineTool)) {
        t->polylineHover(event);
    }
    // The cursor changes to show the blocked state, and the hover callbacks are skipped.
    if (strokeModifierBlocks()) {
        setCursorId(33);
        return;
    }
    if (t != nullptr) {
        t->penHoverCallbacks.emitArgs<const TpPenEvent&>(event);
    }
}

void TpPindleViewController::penUp(const TpPenEvent& event) {
    if (m_document == nullptr || m_inputSuspended || m_windowDragActive) {
        return;
    }
    // Ends the suspension begun in penDown, whether the lagoon or a tool takes the release.
    TpGestureRecognizerRegistry::instance().resumeAll();
    m_penIsDown = false;
    // Arming lasts for one press at most, including presses where the menu was refused.
    m_markingMenuArmed = false;
    TpCanvasToolManager* t = tools();
    if (!(m_lagoon && m_lagoon->penUp(event))) {
        if (t != nullptr) {
            // The colour pad gets the release only if the brush-resize pad was skipped or did not
            // take it.
            const bool taken =
                !t->fillToolGroupIsCurrent() && t->padPenUp(TpCanvasToolManager::Pad::BrushResize, event);
            if (!taken) {
                t->padPenUp(TpCanvasToolManager::Pad::Color, event);
            }
            // The same test as strokeModifierBlocks, with the document already known to exist
            // here.
            if (!(t->hasActiveStrokeModifier() && m_document->isCurrentLayerText())) {
                t->penUpCallbacks.emitArgs<const TpPenEvent&>(event);
            }
        }
        // Counterpart of canvasPressed, judged by where the pen lifts: a press on the canvas
        // released over a pad emits no release.
        if (!pointOnPad(event)) {
            canvasReleased.emitVoid();
        }
    }
    // Stands outside the lagoon branch, so the brush tool learns of the end of the stroke even if
    // the lagoon took the release.
    if (t != nullptr && t->currentToolId() == TpCanvasToolManager::kBrushTool) {
        t->strokeEnded();
    }
    applyCursor();
}

void TpPindleViewController::pointerEntered() {
    if (m_inputSuspended) {
        return;
    }
    m_pointerInside = true;
    applyCursor();
    // With several controllers, the one the pointer entered last is the one current() returns.
    setCurrent(this);
    if (TpCanvasToolManager* t = tools()) {
        t->hoverRecordOnCallbacks.emitVoid();
    }
}

void TpPindleViewController::pointerLeft() {
    if (m_inputSuspended) {
        return;
    }
    m_pointerInside = false;
    if (TpCanvasToolManager* t = tools()) {
        t->hoverRecordOffCallbacks.emitVoid();
    }
}

void TpPindleViewController::pointerRested() {
    if (m_inputSuspended) {
        return;
    }
    m_pointerInside = false;
    if (TpCanvasToolManager* t = tools()) {
        t->layerChangedCallbacks.emitVoid();
    }
}

void TpPindleViewController::eraserEntered() {
    if (m_inputSuspended) {
        return;
    }
    // Set before the callbacks, so a listener that reads the flag sees the new state.
    m_eraserInUse = true;
    if (TpCanvasToolManager* t = tools()) {
        t->eraserDownCallbacks.emitVoid();
    }
}

void TpPindleViewController::eraserLeft() {
    if (m_inputSuspended) {
        return;
    }
    m_eraserInUse = false;
    if (TpCanvasToolManager* t = tools()) {
        t->eraserUpCallbacks.emitVoid();
    }
}

void TpPindleViewController::scrollBarMessage(const TpScrollBarMessage& message) {
    if (m_inputSuspended) {
        return;
    }
    if (TpCanvasToolManager* t = tools()) {
        t->scrollBarCallbacks.emitArgs<const TpScrollBarMessage&>(message);
    }
}

// Returns 0 when nothing was shown or chosen, 1 when the lagoon took the press, and otherwise the
// command id after the mapping below.
int32_t TpPindleViewController::showMarkingMenuAt(const TpPenEvent& event) {
    const TpCanvasWidgetHooks& w = widgets();
    TpCanvasToolManager* t = tools();
    if (m_document == nullptr || (w.strokeInProgress != nullptr && w.strokeInProgress())) {
        return 0;
    }
    if (t != nullptr) {
        const int32_t tool = t->currentToolId();
        // No menu during a temporary tool, a selection edit, a layer transform or pan and zoom.
        if (t->temporaryToolId() >= 0 || t->currentToolIsEditingSelection() ||
            tool == TpCanvasToolManager::kLayerTransformTool || tool == TpCanvasToolManager::kPanZoomTool) {
            return 0;
        }
    }
    if (m_lagoon && m_lagoon->penDown(event)) {
        return 1;
    }
    // Rebuilt just before showing, so the menu reflects the command set of this moment.
    if (w.rebuildMarkingMenus != nullptr) {
        w.rebuildMarkingMenus();
    }
    float sx = event.x;
    float sy = event.y;
    // Converts in place: the event holds window coordinates while the menu hook expects a screen
    // point.
    canvasToScreen(sx, sy);
    if (w.showMarkingMenu == nullptr) {
        return 0;
    }
    int32_t command = w.showMarkingMenu(m_markingMenuIndex, static_cast<int32_t>(sx), static_cast<int32_t>(sy));
    // Two menu choices are swapped for other commands, and the caller gets the swapped id too: 506
    // runs and returns 688, 503 runs and returns 689.
    if (command == 506) {
        command = 688;
    } else if (command == 503) {
        command = 689;
    }
    if (command != 0 && w.executeCommand != nullptr) {
        w.executeCommand(command);
    }
    // The early returns above skip this; after those, penUp does the disarming.
    m_markingMenuArmed = false;
    return command;
}

// ---- small virtual operations -------------------------------------------------------------------

void TpPindleViewController::setBrushResizing(bool) {}
bool TpPindleViewController::canResizeBrush() { return true; }
void TpPindleViewController::resetTabletInput() {}

void TpPindleViewController::reloadPenSettings() { reloadPressureRanges(); }
void TpPindleViewController::cancelTabletInput() {}
bool TpPindleViewController::usesLegacyInk() { return false; }
void TpPindleViewController::flushTabletQueue() {}
void TpPindleViewController::displayScaleUpdated() {}
void TpPindleViewController::documentAttached(bool) {}
void TpPindleViewController::documentWillDetach() {}
void TpPindleViewController::applyCursor() {}

// Takes whole pixels, so the rounding used by pointOnPad is not applied here.
bool TpPindleViewController::isOverCanvasWidget(int x, int y) {
    if (TpCanvasToolManager* t = tools()) {
        if (t->padContains(TpCanvasToolManager::Pad::BrushResize, x, y) ||
            t->padContains(TpCanvasToolManager::Pad::Color, x, y)) {
            return true;
        }
    }
    return m_lagoon && m_lagoon->contains(x, y);
}

// The gesture threads ask too: they get the size last seen on the main thread.
int TpPindleViewController::canvasAreaWidth() {
    // Other threads read the stored atomic and never query the window. They see a new size only
    // after a main-thread call has stored it.
    if (std::this_thread::get_id() != m_mainThread) {
        return m_areaWidth.load();
    }
    const int w = windowWidth();
    m_areaWidth.store(w);
    return w;
}

int TpPindleViewController::canvasAreaHeight() {
    // Width and height are stored by separate calls, so another thread can briefly pair a new
    // width with the old height.
    if (std::this_thread::get_id() != m_mainThread) {
        return m_areaHeight.load();
    }
    const int h = windowHeight();
    m_areaHeight.store(h);
    return h;
}

// Marks the current controller, and does nothing when there is none.
void TpPindleViewController::markCanvasResized() {
    if (g_current != nullptr) {
        g_current->m_canvasResized = true;
    }
}

void TpPindleViewController::stopNavigationTimer() {
    if (m_navigationTimer) {
        m_navigationTimer->stop();
    }
}

float TpPindleViewController::viewScaleFactor() {
    const int w = windowWidth();
    // A window without width answers 1 rather than dividing by zero. An area of 800 over a window
    // of 400 gives 2.
    return w < 1 ? 1.0f : float(canvasAreaWidth()) / float(w);
}

float TpPindleViewController::displayScale() { return 1.0f; }

// Returns the previous state so that callers can restore it. Without a document suspension cannot
// be switched on: the flag is cleared and the answer is false. The second argument is not used
// here.
bool TpPindleViewController::setInputSuspended(bool on, bool) {
    const bool previous = m_inputSuspended;
    if (m_document == nullptr) {
        m_inputSuspended = false;
        return false;
    }
    m_inputSuspended = on;
    // Runs only on the change from suspended to active, so repeated calls with false do not
    // reconnect again.
    if (previous && !on) {
        m_document->reconnectUndoListeners();
    }
    return previous;
}

void TpPindleViewController::refresh() {
    if (m_document != nullptr) {
        redraw(true);
    }
}

// ---- marking menu, lagoon, flags ------------------------------------------------------------------

void TpPindleViewController::setMarkingMenuIndex(int32_t index) {
    // An index outside 0 to 6 is ignored and the earlier choice stays.
    if (index >= 0 && index <= 6) {
        m_markingMenuIndex = index;
    }
}

void TpPindleViewController::setMarkingMenuArmed(bool on) { m_markingMenuArmed = on; }

void TpPindleViewController::setUseScrollBar(bool on) {
    // The flag is stored first because updateScrollBars takes no argument to tell it the new
    // setting.
    m_useScrollBar = on;
    updateScrollBars();
}

void TpPindleViewController::setFullScreen(bool on) {
    m_isFullScreen = on;
    if (m_windowController != nullptr) {
        m_windowController->setFullScreen(on);
    }
}

void TpPindleViewController::emitViewChanged() {
    if (viewChanged.hasConnections()) {
        viewChanged.emitVoid();
    }
}

void TpPindleViewController::emitGestureBegan() {
    if (gestureBegan.hasConnections()) {
        gestureBegan.emitVoid();
    }
}

void TpPindleViewController::emitGestureEnded() {
    if (gestureEnded.hasConnections()) {
        gestureEnded.emitVoid();
    }
}

void TpPindleViewController::startNavigationTimer() {
    if (!m_navigationTimer) {
        return;
    }
    // A tool in its own drag gets neither the timer nor guide snapping.
    if (TpCanvasToolManager* t = tools(); t != nullptr && t->currentToolInOwnDrag()) {
        return;
    }
    // Stopping first begins the wait anew, so navigation steps in quick succession lead to one
    // redraw after the last of them.
    m_navigationTimer->stop();
    m_navigationTimer->start();
    PaintManager::Instance().SetGuideSnapActive(true);
}

void TpPindleViewController::navigationTimerFired() {
    PaintManager& pm = PaintManager::Instance();
    // Snapping is switched off before the redraw, so that the frame is drawn in the settled state.
    if (pm.guideSnapActive) {
        pm.SetGuideSnapActive(false);
    }
    redraw(true);
    // Makes each start good for one firing; the next comes from startNavigationTimer.
    if (m_navigationTimer) {
        m_navigationTimer->stop();
    }
}

bool TpPindleViewController::navigationTimerRunning() const {
    return m_navigationTimer && m_navigationTimer->isRunning();
}

// ---- touch-view services --------------------------------------------------------------------------

native::HWND TpPindleViewController::mainFrameWindow() {
    return m_windowController != nullptr ? m_windowController->mainFrameWindow() : nullptr;
}

bool TpPindleViewController::isOpenGLCanvasUsable() {
    if (g_glQuery != nullptr) {
        return g_glQuery();
    }
    // Without an application the answer is false.
    TpApplication* app = TpApplication::instance();
    return app != nullptr && app->isOpenGLCanvasUsable();
}

bool TpPindleViewController::screenToCanvas(int screenX, int screenY, float& x, float& y) {
    x = float(screenX);
    y = float(screenY);
    // Calls the two-argument overload, which converts the copied point in place. This form always
    // reports success.
    screenToCanvas(x, y);
    return true;
}

// ---- suspend guard ---------------------------------------------------------------------------------

PindleViewSuspendGuard::PindleViewSuspendGuard() {
    if (TpPindleViewController* c = TpPindleViewController::current()) {
        // Remembering the old state lets guards nest: an inner guard saves true and restores true,
        // and the outer one then restores false.
        m_previous = c->setInputSuspended(true, true);
    } else {
        // With no controller there is nothing to restore, so release will not touch a controller
        // that appears later.
        m_released = true;
    }
}

PindleViewSuspendGuard::~PindleViewSuspendGuard() { release(); }

// Can be called early to end the suspension before the scope does; the destructor's call then does
// nothing.
void PindleViewSuspendGuard::release() {
    if (m_released) {
        return;
    }
    m_released = true;
    // Looked up again instead of kept from construction, so a controller destroyed in the meantime
    // is not called.
    if (TpPindleViewController* c = TpPindleViewController::current()) {
        c->setInputSuspended(m_previous, true);
    }
}
