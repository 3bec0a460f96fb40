/*
 * Builds the program's tools from a table and routes canvas input, command requests and queries to
 * them. A table row holds a maker that other libraries can set before the constructor reads it; a
 * row without one gets a placeholder. Operations on a particular tool look it up by id and do
 * nothing when it is absent or of an unsuitable class. The hooks and pad handlers are borrowed,
 * file-wide pointers that do not belong to a manager, while the brush services and view answers
 * are owned by the manager, installed in its constructor and withdrawn in its destructor.
 */
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/SymmetryOverlay.h"
#include "Tools/Framework/ToolViewAnswers.h"

#include <cstdio>

#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Session/Application/Application.h"
#include "Tools/Framework/AutoHideUiTool.h"
#include "Tools/Framework/BrushServices.h"
#include "Tools/Framework/GroupedTools.h"
#include "Tools/Framework/PlaceholderTool.h"
#include "Tools/Framework/ScrollTool.h"
#include "Tools/Framework/ToolOutlineOverlays.h"
#include "Tools/Framework/ToolViewServices.h"

namespace {

using Manager = TpPindleToolManager;

// The four members share section 0, so their buttons form a single exclusive choice. Line is the
// current member until a button or chooseMember picks another.
omTool* makeShapeTools(Manager& m) {
    return new TpGroupedTools<TpGroupedToolOptionsController>(
        &m, TpToolId::kShapeTools, "ShapeTools", TpToolId::kLine,
        {{0, "tool_line.png", "Line", TpToolId::kLine},
         {0, "tool_rectangle.png", "Rectangle", TpToolId::kRectangle},
         {0, "tool_oval.png", "Oval", TpToolId::kOval},
         {0, "tool_polyline.png", "Polyline", TpToolId::kPolyline}});
}

// The members are commands, not tools, so the group's own id fills the current-member slot. Three
// buttons are in section 0 and two in section 1, which puts one separator between Hue/Saturation
// and Grayscale.
omTool* makeImageAdjustTools(Manager& m) {
    return new TpGroupedTools<TpGroupedCommandsController>(
        &m, TpToolId::kImageAdjust, "ImageAdjustTools", TpToolId::kImageAdjust,
        {{0, "tool_Image_adjust_brightness_contrast.png", "Brightness/Contrast", 545},
         {0, "tool_Image_adjust_color_balance.png", "Color Balance", 547},
         {0, "tool_Image_adjust_saturation.png", "Hue/Saturation", 546},
         {1, "tool_Image_adjust_grayscale.png", "Grayscale", 548},
         {1, "tool_Image_adjust_invert.png", "Invert", 549}});
}

omTool* makeAutoHideUi(Manager& m) { return new TpAutoHideUiTool(&m); }
omTool* makeScroll(Manager& m) { return new TpScrollTool(&m); }

}  // namespace

namespace {
// Declared ahead of its definition because toolTable and setToolMaker use it first.
std::vector<TpPindleToolManager::ToolEntry>& programTable();
void (*g_layerModeRequest)() = nullptr;
void (*g_strokeEndedHook)() = nullptr;
}  // namespace

void TpPindleToolManager::setLayerModeRequest(void (*request)()) { g_layerModeRequest = request; }

void TpPindleToolManager::setStrokeEndedHook(void (*hook)()) { g_strokeEndedHook = hook; }

// The hook is read at the moment the stroke ends, so one set after the manager was made still
// takes effect.
void TpPindleToolManager::strokeEnded() {
    if (g_strokeEndedHook != nullptr) {
        g_strokeEndedHook();
    }
}

const std::vector<TpPindleToolManager::ToolEntry>& TpPindleToolManager::toolTable() { return programTable(); }

// Changes the shared table, not tools that already exist: a manager reads the makers once, in its
// constructor. An id without a row changes nothing, and a null maker turns the row back into a
// placeholder.
void TpPindleToolManager::setToolMaker(int32_t id, omTool* (*make)(TpPindleToolManager& manager)) {
    for (ToolEntry& entry : programTable()) {
        if (entry.id == id) {
            entry.make = make;
        }
    }
}

namespace {
// The table is a function-local static, built on the first call, so a library may set its maker
// during static initialisation without depending on the order of source files. The reference is
// mutable, which is how setToolMaker edits the rows.
std::vector<TpPindleToolManager::ToolEntry>& programTable() {
    using ToolEntry = TpPindleToolManager::ToolEntry;
    // Creation order. The classes named are those that take over the placeholders: TpBrush, TpRectSelect,
    // TpEyeDropperTool, TpPanZoomTool, TpTransformLayerTool, TpQuickTransformLayerTool, TpWarpTool,
    // TpLassoSelect, TpBrushResizeTool, TpRulerTool, TpEllipseTool, TpFrenchCurveTool, TpSymmetryTool,
    // TpRectCrop, the four shape tools, TpSmoothTool, TpPredictedStrokeTool, TpFloodFillTools,
    // TpSelectNew, TpRectCropNew, TpPerspectiveGuides, TpGuideTools and TpCurveRulerTool.
    static std::vector<ToolEntry> table = {
        {TpToolId::kBrush, "BrushTool", false, nullptr},
        {TpToolId::kSelect, "SelectTool", false, nullptr},
        {TpToolId::kEyeDropper, "EyeDropperTool", false, nullptr},
        {TpToolId::kPanZoom, "PanZoomTool", false, nullptr},
        {TpToolId::kScroll, "ScrollTool", false, &makeScroll},
        {TpToolId::kTransformLayer, "TransformLayerTool", false, nullptr},
        {TpToolId::kQuickTransform, "QuickTransformLayerTool", false, nullptr},
        {TpToolId::kWarp, "WarpTool", false, nullptr},
        {TpToolId::kLasso, "LassoTool", false, nullptr},
        {TpToolId::kBrushResize, "BrushResizeTool", false, nullptr},
        {TpToolId::kRuler, "RulerTool", false, nullptr},
        {TpToolId::kEllipse, "EllipseTool", false, nullptr},
        {TpToolId::kFrenchCurve, "FrenchCurveTool", false, nullptr},
        {TpToolId::kSymmetry, "SymmetryTool", false, nullptr},
        {TpToolId::kCrop, "CropTool", false, nullptr},
        {TpToolId::kLine, "LineTool", true, nullptr},
        {TpToolId::kRectangle, "RectangleTool", true, nullptr},
        {TpToolId::kOval, "OvalTool", true, nullptr},
        {TpToolId::kPolyline, "PolylineTool", true, nullptr},
        {TpToolId::kSmooth, "SmoothTool", true, nullptr},
        {TpToolId::kPredictedStroke, "PredictedStrokeTool", true, nullptr},
        {TpToolId::kFloodFill, "FloodFillTools", false, nullptr},
        {TpToolId::kSelectNew, "SelectToolNew", false, nullptr},
        {TpToolId::kCropNew, "CropToolNew", false, nullptr},
        {TpToolId::kPerspectiveGuides, "Perspective Guides", false, nullptr},
        {TpToolId::kGuideTools, "GuideTool", false, nullptr},
        {TpToolId::kCurveRuler, "CurveRulerTool", false, nullptr},
        {TpToolId::kShapeTools, "ShapeTools", true, &makeShapeTools},
        {TpToolId::kImageAdjust, "ImageAdjustTools", true, &makeImageAdjustTools},
        {TpToolId::kAutoHideUi, "AutoHideUI", false, &makeAutoHideUi},
    };
    return table;
}
}  // namespace

// Tool makers must use the manager they are handed. Calling instance() from one while this static
// is still being constructed would re-enter its initialisation, which is undefined behaviour.
TpPindleToolManager& TpPindleToolManager::instance() {
    static TpPindleToolManager manager;
    return manager;
}

TpPindleToolManager::TpPindleToolManager(const std::vector<ToolEntry>& table) {
    // Installed before the tools are made: a tool may lay its own services over these.
    m_brushServices = std::make_unique<TpToolBrushServices>(*this);
    TpBrushToolServices::install(m_brushServices.get());
    // A constructor that throws never has its destructor run, so the clean-up is repeated here.
    // The tools made so far go first, while the services and lists they may use still exist, and
    // the services are uninstalled before m_brushServices frees them.
    try {
        for (const ToolEntry& entry : table) {
            // The row's name and strokeModifier reach only a placeholder; a tool with a maker
            // gives its own answers.
            registerTool(entry.make != nullptr ? entry.make(*this)
                                               : new TpPlaceholderTool(this, entry.id, entry.name, entry.strokeModifier));
        }
    } catch (...) {
        deleteAllTools();
        TpBrushToolServices::install(nullptr);
        clearLists();
        throw;
    }
    // The scroll tool listens to the scroll bars for the whole run, beside whatever tool is current.
    if (omTool* scroll = getTool(TpToolId::kScroll)) {
        scroll->activate();
    }
    m_noPressureKeyDown = false;
    // Published only after the table has been worked through, so the view controller does not get
    // this manager with half its tools missing.
    TpCanvasToolManager::setCurrent(this);
    m_viewAnswers = std::make_unique<TpToolViewAnswers>(*this);
    setLayerStackViewTools(m_viewAnswers.get());
    // Lets the tools go at application shutdown rather than at static destruction. The destructor
    // calls deleteAllTools as well, so that function has to accept a second call with nothing
    // left. An application created after the manager is not connected.
    if (TpApplication::exists()) {
        omRTB::connect(TpApplication::instance()->shutdownCallbacks(), static_cast<omToolManager*>(this),
                       &omToolManager::deleteAllTools, trackingCallbacks);
    }
}

TpPindleToolManager::~TpPindleToolManager() {
    // Compared by address first: if something else has installed its own answers since, those stay
    // in place.
    if (&layerStackViewTools() == m_viewAnswers.get()) {
        setLayerStackViewTools(nullptr);
    }
    // Tools disconnect from the lists as they go, so they go first; a tool that installed services over
    // the manager's puts the manager's back as it goes.
    deleteAllTools();
    // Tested after the tools are gone, because a tool may have put the manager's services back
    // only as it was deleted. Without this step the installed pointer would outlive
    // m_brushServices.
    if (&TpBrushToolServices::current() == m_brushServices.get()) {
        TpBrushToolServices::install(nullptr);
    }
    clearLists();
}

void TpPindleToolManager::clearLists() {
    // A list added to the manager has to be named here too, or its connections are not cleared
    // with the rest.
    for (CallbackList* list : {&penMoveCallbacks, &penHoverCallbacks, &cleanupCallbacks, &penDownCallbacks,
                               &penUpCallbacks, &hoverRecordOnCallbacks, &hoverRecordOffCallbacks,
                               &layerChangedCallbacks, &eraserDownCallbacks, &eraserUpCallbacks, &scrollBarCallbacks,
                               &viewResizedCallbacks, &lagoonHoverCallbacks, &viewChangedCallbacks,
                               &noPressureBeganCallbacks, &noPressureEndedCallbacks}) {
        list->clear();
    }
}

// Gives -1 when no tool is current, an id that no tool has.
int32_t TpPindleToolManager::currentToolId() const { return currentTool() != nullptr ? currentTool()->id() : -1; }

int32_t TpPindleToolManager::temporaryToolId() const {
    return temporaryTool() != nullptr ? temporaryTool()->id() : -1;
}

bool TpPindleToolManager::isToolOn(int32_t toolId) const {
    const omTool* tool = getTool(toolId);
    return tool != nullptr && tool->isActive();
}

namespace {
// Null when the tool is not registered, is switched off, or is of a class without the overlay
// interface, so callers need a single test for the three cases.
TpSymmetryOverlay* activeSymmetry(const TpPindleToolManager& manager) {
    omTool* tool = manager.getTool(TpToolId::kSymmetry);
    return tool != nullptr && tool->isActive() ? dynamic_cast<TpSymmetryOverlay*>(tool) : nullptr;
}
}  // namespace

// False both when symmetry is off and when its handles decline the sample.
bool TpPindleToolManager::symmetryHandlePenDown(const TpPenEvent& event) {
    TpSymmetryOverlay* symmetry = activeSymmetry(*this);
    return symmetry != nullptr && symmetry->handlePenDown(event);
}

bool TpPindleToolManager::symmetryHandlePenMove(const TpPenEvent& event) {
    TpSymmetryOverlay* symmetry = activeSymmetry(*this);
    return symmetry != nullptr && symmetry->handlePenMove(event);
}

void TpPindleToolManager::setSymmetryOverlayVisible(bool visible) {
    if (TpSymmetryOverlay* symmetry = activeSymmetry(*this)) {
        symmetry->setOverlayVisible(visible);
    }
}

// A refresh also ends an earlier setSymmetryOverlayVisible(false), since the overlay is shown
// before it is refreshed.
void TpPindleToolManager::refreshSymmetryAndCrop(bool redraw) {
    if (TpSymmetryOverlay* symmetry = activeSymmetry(*this)) {
        symmetry->setOverlayVisible(true);
        symmetry->refresh(redraw);
    }
}

// Does not go through activeSymmetry: the rotate handle is reset even while the tool is off, so
// switching symmetry on later does not bring back the handle's state from before the document was
// attached.
void TpPindleToolManager::symmetryDocumentAttached() {
    omTool* tool = getTool(TpToolId::kSymmetry);
    if (auto* symmetry = dynamic_cast<TpSymmetryOverlay*>(tool)) {
        symmetry->resetRotateHandle();
    }
}

namespace {
// Whether the tool is active is not tested here; the caller picks the id. An id that names another
// kind of tool gives null, and the callers then drop the sample.
TpShapeGuide* shapeTool(const TpPindleToolManager& manager, int32_t id) {
    return dynamic_cast<TpShapeGuide*>(manager.getTool(id));
}
}  // namespace

void TpPindleToolManager::shapeToolPenDown(int32_t toolId, const TpPenEvent& event) {
    if (TpShapeGuide* shape = shapeTool(*this, toolId)) {
        shape->canvasPenDown(event);
    }
}

void TpPindleToolManager::shapeToolPenMove(int32_t toolId, const TpPenEvent& event) {
    if (TpShapeGuide* shape = shapeTool(*this, toolId)) {
        shape->canvasPenMove(event);
    }
}

void TpPindleToolManager::polylineHover(const TpPenEvent& event) {
    if (TpShapeGuide* shape = shapeTool(*this, TpToolId::kPolyline)) {
        shape->canvasHover(event);
    }
}

// The hook runs before the switch, so the quick transform tool has been asked for its layer mode
// by the time it is activated. The id is then replaced, which keeps kTransformLayer from reaching
// the base class through this method.
void TpPindleToolManager::setCurrentTool(int32_t id) {
    if (id == TpToolId::kTransformLayer) {
        // Layer transforms run under the quick transform tool, in its layer mode.
        if (g_layerModeRequest != nullptr) {
            g_layerModeRequest();
        }
        id = TpToolId::kQuickTransform;
    }
    omToolManager::setCurrentTool(id);
}

void TpPindleToolManager::activateBrushOrFillTool() {
    std::fputs("TpPindleToolManager::activateBrushOrFillTool() - this method is obsoleted, use activateBrushTool() "
               "instead.\n",
               stdout);
    setCurrentTool(brushOrFillToolId());
}

int32_t TpPindleToolManager::brushOrFillToolId() const { return isFloodFillCurrent() ? -1 : TpToolId::kBrush; }

// With the fill group current, setCurrentTool is not called at all, unlike
// activateBrushOrFillTool, which passes it -1.
void TpPindleToolManager::activateBrushUnlessFill() {
    if (!isFloodFillCurrent()) {
        setCurrentTool(TpToolId::kBrush);
    }
}

// dynamic_cast of a null pointer gives null, so having no current tool needs no test of its own.
bool TpPindleToolManager::currentToolIsInteractiveTransform() const {
    auto* tool = dynamic_cast<TpTool*>(currentTool());
    return tool != nullptr && tool->isInteractiveTransform();
}

bool TpPindleToolManager::hasActiveStrokeModifier() const {
    for (const auto& [id, tool] : tools()) {
        auto* t = dynamic_cast<TpTool*>(tool);
        if (t != nullptr && t->isStrokeModifier() && t->isActive()) {
            return true;
        }
    }
    return false;
}

// Asks isInUse alone, without isActive, so the answer can differ from hasActiveStrokeModifier.
bool TpPindleToolManager::strokeModifierInUse() const {
    for (const auto& [id, tool] : tools()) {
        auto* t = dynamic_cast<TpTool*>(tool);
        if (t != nullptr && t->isStrokeModifier() && t->isInUse()) {
            return true;
        }
    }
    return false;
}

// The id is reset first, so a call that finds no active modifier forgets the one remembered
// before, and the next resume activates nothing. When several are active they are all switched
// off, but only the last one visited is kept: with 22 and then 24 active, 24 is remembered and 22
// stays off after the resume.
void TpPindleToolManager::suspendStrokeModifiers() {
    m_lastStrokeModifierId = -1;
    for (const auto& [id, tool] : tools()) {
        auto* t = dynamic_cast<TpTool*>(tool);
        if (t != nullptr && t->isStrokeModifier() && t->isActive()) {
            m_lastStrokeModifierId = id;
            t->deactivate();
        }
    }
}

// Does nothing unless the brush is current, so a caller has to switch to the brush first. The
// remembered id is not cleared here and lasts until the next suspend.
void TpPindleToolManager::resumeStrokeModifier() {
    if (!currentIs(TpToolId::kBrush)) {
        return;
    }
    TpTool* t = canvasTool(m_lastStrokeModifierId);
    if (t != nullptr && t->isStrokeModifier() && !t->isActive()) {
        t->activate();
    }
}

// The three exclude one another, so a case lists the other two: kSmooth gives kPredictedStroke and
// kShapeTools. The shape tools count as their group, so a member such as kLine gives an empty
// list.
std::vector<int32_t> TpPindleToolManager::companionStrokeModifiers(int32_t id) {
    switch (id) {
    case TpToolId::kShapeTools:
        return {TpToolId::kPredictedStroke, TpToolId::kSmooth};
    case TpToolId::kSmooth:
        return {TpToolId::kPredictedStroke, TpToolId::kShapeTools};
    case TpToolId::kPredictedStroke:
        return {TpToolId::kSmooth, TpToolId::kShapeTools};
    default:
        return {};
    }
}

void TpPindleToolManager::closeOverlayTools() {
    if (omTool* symmetry = getTool(TpToolId::kSymmetry); symmetry != nullptr && symmetry->isActive()) {
        symmetry->deactivate();
    }
    // The pick is cancelled whether or not symmetry was active, as long as eyedropper services are
    // installed.
    if (TpEyedropperServices* eyedropper = TpEyedropperServices::current()) {
        eyedropper->cancelPick();
    }
    // The current guide is ended by its own tool once it exists.
}

// The tools are finished in a fixed order, with the rectangle selection first. For example,
// finishPendingOperations(false, false) commits a pending rectangle selection, passes false to the
// lasso, new crop, layer transform, polyline and warp tools, and leaves the fill tools alone.
void TpPindleToolManager::finishPendingOperations(bool commit, bool withFill) {
    // The rectangle selection is always committed.
    if (TpTool* select = canvasTool(TpToolId::kSelect); select != nullptr && select->hasPendingOperation()) {
        select->finishOperation(true);
    }
    for (int32_t id : {TpToolId::kLasso, TpToolId::kCropNew}) {
        if (TpTool* t = canvasTool(id); t != nullptr && t->hasPendingOperation()) {
            t->finishOperation(commit);
        }
    }
    // Called without asking hasPendingOperation, as the fill tools are below, so finishOperation
    // of both must cope with having nothing pending.
    if (TpTool* transform = canvasTool(TpToolId::kTransformLayer)) {
        transform->finishOperation(commit);
    }
    for (int32_t id : {TpToolId::kPolyline, TpToolId::kWarp}) {
        if (TpTool* t = canvasTool(id); t != nullptr && t->hasPendingOperation()) {
            t->finishOperation(commit);
        }
    }
    if (TpTool* fill = withFill ? canvasTool(TpToolId::kFloodFill) : nullptr) {
        fill->finishOperation(commit);
    }
}

// True means that some tool was asked to commit, not that the commit changed anything. Every tool
// with a pending operation is asked, not just the current one.
bool TpPindleToolManager::commitPendingOperations() {
    bool called = false;
    for (const auto& [id, tool] : tools()) {
        auto* t = dynamic_cast<TpTool*>(tool);
        if (t != nullptr && t->hasPendingOperation()) {
            t->commitPending();
            called = true;
        }
    }
    if (called) {
        return true;
    }
    if (isTransformLayerCurrent() || isWarpCurrent()) {
        // currentIs has shown that the current tool exists and has the right id, but the cast does
        // not check its class. Whatever a maker supplies for these two ids must therefore derive
        // from TpTool.
        static_cast<TpTool*>(currentTool())->commitPending();
        return true;
    }
    return false;
}

// Adding 0.5 before the truncation rounds a non-negative coordinate to the nearest integer. At x =
// 10.4 and scale 2, the lagoon is tested at 21 (20.8 + 0.5 = 21.3); without the pixel scale it is
// tested at 10 (10.9 truncated). The event carries x and y unscaled, with the scale beside them.
TpPenEvent TpPindleToolManager::cursorEvent(bool withPixelScale, bool& overLagoon) const {
    float x = 0, y = 0, scale = 1;
    TpToolViewServices& view = TpToolViewServices::current();
    view.cursorPosition(x, y, scale);
    if (!withPixelScale) {
        scale = 1.0f;
    }
    overLagoon = view.lagoonContains(static_cast<int32_t>(x * scale + 0.5f), static_cast<int32_t>(y * scale + 0.5f));
    return TpPenEvent(x, y, 0.0f, 0.0f, 90.0f, 0.0f, 0, TpPenDevice::kMouse, scale);
}

// Sends the event to exactly one of the two lists, so listeners learn where the cursor is without
// waiting for it to move.
void TpPindleToolManager::refreshHover() {
    bool overLagoon = false;
    const TpPenEvent event = cursorEvent(false, overLagoon);
    (overLagoon ? lagoonHoverCallbacks : penHoverCallbacks).emitArgs<const TpPenEvent&>(event);
}

// The flag follows the key, not the notification: it is set before the lagoon test, so a press
// over the lagoon emits nothing but still counts as held, and repeated key-down events are
// swallowed.
void TpPindleToolManager::beginNoPressure() {
    if (m_noPressureKeyDown) {
        return;
    }
    m_noPressureKeyDown = true;
    bool overLagoon = false;
    const TpPenEvent event = cursorEvent(true, overLagoon);
    if (!overLagoon) {
        noPressureBeganCallbacks.emitArgs<const TpPenEvent&>(event);
    }
}

// A release without a recorded press is ignored. The cursor is looked up afresh, so its position
// at the release, not at the press, decides whether the ended list is told.
void TpPindleToolManager::endNoPressure() {
    if (!m_noPressureKeyDown) {
        return;
    }
    m_noPressureKeyDown = false;
    bool overLagoon = false;
    const TpPenEvent event = cursorEvent(true, overLagoon);
    if (!overLagoon) {
        noPressureEndedCallbacks.emitArgs<const TpPenEvent&>(event);
    }
}

namespace {
// Slot 0 is the brush resize pad and slot 1 any other pad value. The slots are empty until a
// library installs a handler, and they are not tied to a manager's lifetime.
TpPindleToolManager::PadHandler* g_pads[2] = {nullptr, nullptr};
TpPindleToolManager::PadHandler* padHandler(TpCanvasToolManager::Pad pad) {
    return g_pads[pad == TpCanvasToolManager::Pad::BrushResize ? 0 : 1];
}
}  // namespace

// Must use the same index rule as padHandler, or a handler would answer for the wrong pad. A
// handler has to be removed with null before it is destroyed, since the slot does not own it.
void TpPindleToolManager::setPadHandler(Pad pad, PadHandler* handler) {
    g_pads[pad == Pad::BrushResize ? 0 : 1] = handler;
}

bool TpPindleToolManager::padContains(Pad pad, int32_t x, int32_t y) const {
    const PadHandler* h = padHandler(pad);
    return h != nullptr && h->contains(x, y);
}

// False means either that no handler is installed or that the handler declined the sample; the
// move, up and hover calls below answer the same way.
bool TpPindleToolManager::padPenDown(Pad pad, const TpPenEvent& event) {
    PadHandler* h = padHandler(pad);
    return h != nullptr && h->penDown(event);
}

bool TpPindleToolManager::padPenMove(Pad pad, const TpPenEvent& event) {
    PadHandler* h = padHandler(pad);
    return h != nullptr && h->penMove(event);
}

bool TpPindleToolManager::padPenUp(Pad pad, const TpPenEvent& event) {
    PadHandler* h = padHandler(pad);
    return h != nullptr && h->penUp(event);
}

bool TpPindleToolManager::padHover(Pad pad, const TpPenEvent& event) {
    PadHandler* h = padHandler(pad);
    return h != nullptr && h->hover(event);
}

// Leaves the rounding to the handler, which may override containsEvent; padContains takes
// coordinates that are already whole.
bool TpPindleToolManager::padContainsEvent(Pad pad, const TpPenEvent& event) const {
    const PadHandler* h = padHandler(pad);
    return h != nullptr && h->containsEvent(event);
}

void TpPindleToolManager::enablePad(Pad pad, bool enabled) {
    if (PadHandler* h = padHandler(pad)) {
        h->enableForTool(enabled);
    }
}

// Both slots are visited, whatever tool is current, so a pad that is not in use also learns of the
// new window size.
void TpPindleToolManager::padsWindowResized(int32_t previousWidth, int32_t previousHeight) {
    for (PadHandler* h : g_pads) {
        if (h != nullptr) {
            h->windowResized(previousWidth, previousHeight);
        }
    }
}
