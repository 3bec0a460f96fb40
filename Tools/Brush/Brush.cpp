/*
 * Turns pen events into brush strokes and keeps the process-wide current brush. The pen handlers
 * scale an event and either hand it to the shown snap guide or append it to the tool's
 * TpBrushAction. The action reaches the tool again through TpBrushStrokeServices, as beginStroke,
 * addStrokeSample and endStroke, which filter and constrain samples, turn them into stamp
 * parameters and feed the PaintManager stroke. Choosing a brush goes through a
 * TpBrushCommandSource and ends in setCurrentPreset, which writes paint parameters and stroke
 * settings. BrushState and BrushPreferences are shared by the static methods, the commands and the
 * option panels, so they work before a brush tool exists. installBrushTool registers the tool
 * makers, services and hooks.
 */
#include "Tools/Brush/Brush.h"
#include "Tools/Brush/BrushCapture.h"
#include "Tools/Brush/BrushResize.h"
#include "Tools/Brush/SnapTool.h"

#include <algorithm>
#include <cmath>

#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Colors/Model/ColorHistory.h"
#include "Canvas/Input/PenEvent.h"
#include "Canvas/View/CanvasWidgets.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "Canvas/View/PindleViewController.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintSource/ImagePaintObj.h"
#include "Commands/Actions/BrushAction.h"
#include "Commands/Actions/PaintingActions.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/CommandManager/Services/WindowControllerServices.h"
#include "Tools/Framework/ToolCommandServices.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Framework/BrushServices.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Fitting/ShapeFitting.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Framework/ToolOptionsPanel.h"
#include "Tools/Framework/ToolViewServices.h"
#include "XML/UserPreferences.h"

namespace {

// Pressure factors for the first six samples of a tapered stroke, indexed by the number of samples
// already counted: the first keeps 5 percent, the fourth half. The length must match the limit
// tested in addStrokeSample.
constexpr float kStartTaper[6] = {0.05f, 0.1f, 0.25f, 0.5f, 0.813f, 0.9f};
// Factors for the four points that endStroke adds past the last sample. The final 0 brings radius
// and flow down to the preset's minimum.
constexpr float kEndTaper[4] = {0.8f, 0.5f, 0.2f, 0.0f};
// Measured in view pixels; constrainToLine divides it by the zoom before comparing canvas
// distances.
constexpr float kLineDecisionDistance = 10.0f;
// A tap is painted as two points this far apart in y.
constexpr float kDabOffset = 0.1f;
// Compared with the length of the recorded path in view coordinates; a path of exactly this length
// is kept as drawn.
constexpr float kShapeFitMinimumLength = 150.0f;
constexpr int32_t kSmearMedia = 5;
constexpr int32_t kBlurMedia = 12;
constexpr int32_t kSharpenMedia = 13;
constexpr int32_t kEraserMedia = 6;
constexpr int32_t kSoftEraserMedia = 9;
// A preset with this stamp blend type counts as an eraser. The media type is not consulted for
// that test, which is why applyPresetToPaintParameters also forces this blend for both eraser
// media.
constexpr int32_t kEraserBlend = 8;
constexpr int32_t kClearBlendMode = 33;

// The process-wide brush state. Its destructor touches no Qt or native object.
struct BrushState {
    // The command painting now. It differs from the selected one while the pen's eraser end is
    // down, and selected then remembers where flipBack returns to.
    int32_t current = 0;
    int32_t selected = 0;
    // The selection before the last real change; choosing the same brush again leaves it alone.
    int32_t previous = 0;
    // Where leaveEraser goes back to. Updated by selectBrushCommand whenever the chosen brush is
    // not an eraser.
    int32_t lastNonEraser = 0;
    bool eraserEnd = false;
    bool capture = false;
    bool diagonalLine = false;
    bool steadyStroke = false;
    bool predictedStroke = false;
    om::RefPtr<BrushPreset> preset;
    // The tool's own copy of a preset handed in by installActionPreset, allocated once and then
    // refilled.
    om::RefPtr<BrushPreset> privatePreset;
    // The last brush texture installed and the paint source made from it for that texture type.
    om::RefPtr<ilImage> textureImage;
    om::RefPtr<ImagePaintObj> textureSource;
    // Part of the cache key: the same image under another type needs its source made anew, since
    // type 1 is converted and the rest are not.
    int32_t textureType = 0;
};

BrushState& state() {
    // Built on first use, so static methods may run before any brush tool has been made.
    static BrushState s;
    return s;
}

// The user preferences the tool reads, as the live values of the preference registry.
struct BrushPreferences {
    // The members are references into the registry, so an assignment here changes the preference
    // itself and a change made elsewhere is seen at the next read.
    float& smoothness = omUserPreference::registerFloat(u"Steady Stroke Smoothness", 0.2f);
    std::int32_t& predictedLevel = omUserPreference::registerInt(u"Predicted Stroke Level", 2, 0);
    bool& predictedAngleSnap = omUserPreference::registerBool(u"Predicted Stroke Angle Snap", true, 0);
    bool& stampPreview = omUserPreference::registerBool(u"Display Brush Stamp", true, 0);
    float& tiltStart = omUserPreference::registerFloat(u"Stylus Tilt Start Angle", 75.0f);
    float& tiltEnd = omUserPreference::registerFloat(u"Stylus Tilt End Angle", 45.0f);

    // Repeats the defaults given at registration above; the two sets have to be changed together.
    void resetToDefaults() {
        smoothness = 0.2f;
        predictedLevel = 2;
        predictedAngleSnap = true;
        stampPreview = true;
        tiltStart = 75.0f;
        tiltEnd = 45.0f;
    }
};

BrushPreferences& prefs() {
    static BrushPreferences p;
    return p;
}

float clamp01(float v) {
    // Written as a negation because a NaN fails every ordered comparison and would slip past a
    // plain v < 0 test.
    if (!(v >= 0.0f)) {
        return 0.0f;  // NaN too
    }
    return v < 1.0f ? v : 1.0f;
}

// Pressure 0 gives the minimum and 1 the maximum; a range of 1 to 3 at 0.5 gives 2.
float lerp(BrushPreset::Range r, float t) { return r.minimum + (r.maximum - r.minimum) * t; }

bool finite2(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

// A touch sample while the document's "Pen Mode" is on: only the pen paints.
bool ignoredTouch(const TpPenEvent& event) {
    if (event.deviceKind != TpPenDevice::kTouch) {
        return false;
    }
    // With no document in the current slot, touch samples are accepted.
    const TpPindleDocument* document = slotDocument(currentDocumentSlot());
    return document != nullptr && document->isPenMode();
}

bool playingBack() { return omActionRecorder::instance().isPlaying(); }

// A replay paints with the brush its recording carries, whatever command is current now.
bool strokeBrushIsEraser() {
    // Without a preset, a replay falls back to the current command like live painting.
    if (playingBack() && state().preset != nullptr) {
        return state().preset->getStampBlendType() == kEraserBlend;
    }
    return TpBrush::isEraserCommand(state().current);
}

// Whether a canvas point lies within the canvas grown by its larger side (at least 2048 pixels) on
// every side. A sample beyond that cannot leave paint on the canvas, but the segment to it would be
// walked dab by dab: a hostile jump of a million pixels would stall the stroke for a minute.
bool withinReach(float cx, float cy) {
    ilTile canvas;
    if (LayerStack* stack = PaintManager::Instance().GetCurrentLayerStack()) {
        canvas = *stack->CanvasRectField();
    }
    // A canvas of 1000 by 500 at the origin gets the margin 2048, so x may run from -2048 to 3048
    // and y from -2048 to 2548.
    const float margin = float(std::max({canvas.nx, canvas.ny, int32_t(2048)}));
    return cx >= float(canvas.x) - margin && cx <= float(canvas.x + canvas.nx) + margin &&
           cy >= float(canvas.y) - margin && cy <= float(canvas.y + canvas.ny) + margin;
}

bool currentLayerIsEmpty() {
    Layer* layer = nullptr;
    if (LayerStack* stack = PaintManager::Instance().GetCurrentLayerStack()) {
        layer = stack->currentLayer.get();
    }
    // No layer at all counts as empty, so callers need no separate test.
    if (layer == nullptr) {
        return true;
    }
    ilTile bounds;
    layer->GetBounds(bounds, false, true);
    return bounds.nx < 1 || bounds.ny < 1 || bounds.nz < 1;
}

// The brush command 0 answers while the brush manager has no brush at all (no factory library beside
// the program): a hard round pencil, so that a fresh installation still paints.
om::RefPtr<BrushPreset> builtInPencil() {
    // Made once and shared by all callers, which therefore receive the same preset object and not
    // a copy.
    static const om::RefPtr<BrushPreset> pencil = [] {
        om::RefPtr<BrushPreset> preset = new BrushPreset();
        preset->setMediaType(BrushPreset::kPencil);
        preset->setRadius(1.0f, 3.0f);
        preset->setFlow(1.0f, 1.0f);
        preset->setSquish(1.0f);
        return preset;
    }();
    return pencil;
}

bool libraryHasNoBrushes() {
    TpBrushLibraryManager& m = TpBrushLibraryManager::instance();
    return m.library() == nullptr || m.totalBrushCount() == 0;
}

// The brush manager's answers.
class LibrarySource : public TpBrushCommandSource {
public:
    bool hasBrush(int32_t command) override {
        // Command 0 is answered specially while the library is empty; brushForCommand makes the
        // same test, so a command reported as present also yields a preset.
        if (command == 0 && libraryHasNoBrushes()) {
            return true;
        }
        // The sign is tested before the cast, since -1 would turn into 4294967295.
        return command >= 0 && TpBrushLibraryManager::instance().isBrushCommand(std::uint32_t(command));
    }
    om::RefPtr<BrushPreset> brushForCommand(int32_t command) override {
        if (command < 0) {
            return nullptr;
        }
        if (command == 0 && libraryHasNoBrushes()) {
            return builtInPencil();
        }
        return TpBrushLibraryManager::instance().brushForCommand(std::uint32_t(command));
    }
    int32_t firstCommandOfCurrentSet() override {
        TpBrushLibraryManager& m = TpBrushLibraryManager::instance();
        // -1 marks an empty set; selectBrushCommand tests for a value of at least 0.
        return m.currentSetBrushCount() > 0 ? int32_t(m.commandOfCurrentSetBrush(0)) : -1;
    }
    int32_t fallbackCommand() override { return int32_t(TpBrushLibraryManager::instance().firstBrushCommand()); }
};

// Null stands for the library. The pointer is borrowed, so an installed source must outlive its
// use or be replaced first.
TpBrushCommandSource* s_source = nullptr;

// Type 1 textures shape the stamp and keep reduced copies for small dabs; the others are the stroke's
// secondary source at their own size.
void useTextureSource(PaintParams& params, ImagePaintObj* source, int32_t type) {
    if (type == 1) {
        params.setPaintSource(source);
    } else {
        params.setSecondaryPaintSource(source);
    }
}

// The paint source of a texture copy: a type 1 texture is converted for stamp use and becomes the primary
// source, any other type the secondary one as it is.
om::RefPtr<ImagePaintObj> makeTexturePaintSource(PaintParams& params, ilImage* copy, int32_t type) {
    // The flag requests stamp conversion for type 1, the same condition by which useTextureSource
    // picks the primary slot.
    om::RefPtr<ImagePaintObj> source = new ImagePaintObj(copy, type == 1);
    useTextureSource(params, source.get(), type);
    return source;
}

}  // namespace

TpBrushCommandSource& TpBrushCommandSource::current() {
    static LibrarySource library;
    return s_source != nullptr ? *s_source : library;
}

void TpBrushCommandSource::install(TpBrushCommandSource* source) { s_source = source; }

om::RefPtr<ilImage> TpBrushCommandSource::textureImage(BrushPreset& preset, bool library, int32_t& kind) {
    // Set before either branch: the library branch leaves it as the preset's own type, while the
    // preset's lookup receives it as an argument.
    kind = preset.getTextureType();
    if (library) {
        return TpBrushLibraryManager::instance().textureImage(preset.textureName(), false);
    }
    return preset.findTextureImage(kind, false);
}

// The brush action's calls into the tool.
class TpBrushStrokeServices : public TpToolBrushServices {
public:
    TpBrushStrokeServices(TpPindleToolManager& manager, TpBrush& brush) : TpToolBrushServices(manager), m_brush(brush) {}

    void beginStroke(float x, float y, float pressure, float rotation, float altitude, float azimuth,
                     std::uint32_t flags) override {
        m_brush.beginStroke(x, y, pressure, rotation, altitude, azimuth, flags);
    }
    void addStrokePoint(float x, float y, float pressure, float rotation, float altitude, float azimuth) override {
        m_brush.addStrokeSample(x, y, pressure, rotation, altitude, azimuth);
    }
    void endStroke(float x, float y, float pressure, float rotation, float altitude, float azimuth) override {
        m_brush.endStroke(x, y, pressure, rotation, altitude, azimuth);
    }
    void previewPoint(float x, float y, float rotation, float altitude, float azimuth) override {
        m_brush.previewAt(x, y, rotation, altitude, azimuth);
    }
    om::RefPtr<BrushPreset> getCurrentPreset() override { return TpBrush::getCurrentPreset(); }
    // The action hands over its own replay copy, installed with the library's textures.
    void setCurrentPreset(BrushPreset* preset, bool apply) override { TpBrush::setCurrentPreset(preset, apply); }
    void setCurrentColor(const PaintColor& color) override { m_brush.setBrushColor(color); }
    PaintColor brushColor() override { return m_brush.brushColor(); }

    // The services that were installed when this brush was made; the brush's destructor puts them
    // back.
    TpBrushToolServices* previousStroke = nullptr;

private:
    TpBrush& m_brush;
};

// The commands' brush operations, beside the tool manager's. The current brush is process-wide, so they
// work before the tool manager and its brush exist: the initial brush is chosen while the canvas view is
// being made.
class TpBrushCommandServices final : public TpToolManagerCommandServices {
public:
    // The tools of the tool manager that made the brush tool.
    bool hasTool(int32_t toolId) override {
        TpBrush* brush = TpBrush::liveBrush();
        return brush != nullptr && brush->toolManager() != nullptr && brush->toolManager()->getTool(toolId) != nullptr;
    }
    bool isBrushCaptureMode() override { return TpBrush::isCaptureMode(); }
    void setGuideFlag(bool on) override {
        if (TpBrush* brush = TpBrush::liveBrush())
            brush->setHoverRecord(on);
    }
    // The snap guide is registered process-wide, so these need no tool manager.
    bool hasCurrentSnapTool() override { return TpSnapTool::current() != nullptr; }
    bool currentSnapToolIsPerspectiveGuides() override {
        // A cross-cast from the guide interface to the tool class. It gives null both when no
        // guide is shown and when the guide is not a tool.
        const auto* tool = dynamic_cast<const omTool*>(TpSnapTool::current());
        return tool != nullptr && tool->id() == TpToolId::kPerspectiveGuides;
    }
    // Another guide is chosen over the perspective guides: they leave the canvas first.
    void suspendPerspectiveGrid() override {
        if (TpSnapTool* snap = TpSnapTool::current())
            snap->dismiss();
    }
    void suspendCurrentSnapTool() override {
        if (auto* tool = dynamic_cast<omTool*>(TpSnapTool::current()))
            tool->suspend();
    }
    // The selector's four guides go off through the selector while it is active, so that it does not
    // stay active with no guide shown; any other guide dismisses itself.
    void dismissCurrentGuide() override {
        TpSnapTool* snap = TpSnapTool::current();
        if (snap == nullptr)
            return;
        const auto* tool = dynamic_cast<const omTool*>(snap);
        // A guide that is not a tool gets -1, which matches none of the selector's ids, so it is
        // dismissed directly.
        const int32_t id = tool != nullptr ? tool->id() : -1;
        const bool selectorGuide = id == TpToolId::kRuler || id == TpToolId::kCurveRuler || id == TpToolId::kEllipse ||
                                   id == TpToolId::kFrenchCurve;
        // Stays null for other guides and when there is no tool manager; both cases end in the
        // guide's own dismiss.
        omTool* selector = selectorGuide && manager() != nullptr ? manager()->getTool(TpToolId::kGuideTools) : nullptr;
        if (selector != nullptr && selector->isActive())
            selector->deactivate();
        else
            snap->dismiss();
    }
    bool stampPreview() override { return TpBrush::isStampPreview(); }
    void setStampPreview(bool on) override { TpBrush::setStampPreview(on); }
    void selectBrushCommand(uint32_t command) override { TpBrush::selectBrushCommand(int32_t(command)); }
    void selectPreviousBrush() override { TpBrush::selectPreviousBrush(); }
    void switchToEraser() override { TpBrush::flipToEraser(); }
    void switchBackFromEraser() override { TpBrush::flipBack(); }
    void setDiagonalLineFlag(bool on) override { TpBrush::setDiagonalLine(on); }
    bool outlineAutomatic() override { return TpBrush::outlineAutomatic(); }
    bool outlineAlways() override { return TpBrush::outlineAlways(); }
    void setOutlineFlags(bool automatic, bool always) override { TpBrush::setOutlinePreferences(always, automatic); }
    void stepBrushSize(bool increase) override {
        TpBrush* brush = TpBrush::liveBrush();
        if (brush == nullptr || brush->toolManager() == nullptr) {
            return;
        }
        // The size belongs to the resize tool, so stepping does nothing when the manager has not
        // got one.
        if (auto* resize = dynamic_cast<TpBrushResizeTool*>(brush->toolManager()->getTool(TpToolId::kBrushResize))) {
            resize->stepSize(increase);
        }
    }
};

// ---- the tool -----------------------------------------------------------------------------------

TpBrush::TpBrush(omToolManager* manager) : TpTool(manager, true) {
    omPreferenceResetEventHandler::addHandler(this);
    registerLiveBrush(this);
    if (TpPindleToolManager* m = pindleToolManager()) {
        m_services = std::make_unique<TpBrushStrokeServices>(*m, *this);
        // Read before install replaces it. The other way round, the brush would remember its own
        // services and put those back on destruction.
        m_services->previousStroke = &TpBrushToolServices::current();
        TpBrushToolServices::install(m_services.get());
    }
}

TpBrush::~TpBrush() {
    omPreferenceResetEventHandler::removeHandler(this);
    removeOutline();
    removeSteadyStrokeGuide();
    stopSteadyStrokeTimer();
    // A newer brush may have registered itself meanwhile, and its registration must stay.
    if (liveBrush() == this) {
        registerLiveBrush(nullptr);
    }
    if (m_services != nullptr) {
        // Restores the earlier services if this brush's are still the installed ones; otherwise
        // someone else has taken over and is left in place.
        if (&TpBrushToolServices::current() == static_cast<TpBrushToolServices*>(m_services.get())) {
            TpBrushToolServices::install(m_services->previousStroke);
        }
    }
    if (m_action != nullptr) {
        // The recorder is told to drop its pointer before the action is deleted, so it cannot be
        // left with a dangling one.
        omActionRecorder::instance().forget(m_action);
        delete m_action;
        m_action = nullptr;
    }
    PaintManager& pm = PaintManager::Instance();
    // The paint manager outlives the tool. A stroke left open would make canStartStroke refuse
    // later strokes.
    if (pm.IsBrushStrokeInProgress()) {
        pm.CancelBrushStroke();
    }
}

// Needs a TpPindleToolManager, as the pointer is dereferenced unchecked; activate returns before
// this call when there is none. The returned handles are kept because disconnectListeners needs
// them.
void TpBrush::connectListeners() {
    TpPindleToolManager& m = *pindleToolManager();
    m_down = omRTB::connect(m.penDownCallbacks, this, &TpBrush::onPenDown);
    m_up = omRTB::connect(m.penUpCallbacks, this, &TpBrush::onPenUp);
    m_hover = omRTB::connect(m.penHoverCallbacks, this, &TpBrush::onHover);
    m_cleanup = omRTB::connect(m.cleanupCallbacks, this, &TpBrush::onCleanup);
    m_move = omRTB::connect(m.penMoveCallbacks, this, &TpBrush::onPenMove);
    m_hoverOn = omRTB::connect(m.hoverRecordOnCallbacks, this, &TpBrush::onHoverRecordOn);
    m_hoverOff = omRTB::connect(m.hoverRecordOffCallbacks, this, &TpBrush::onHoverRecordOff);
    m_layerChanged = omRTB::connect(m.layerChangedCallbacks, this, &TpBrush::onLayerChanged);
    m_lagoon = omRTB::connect(m.lagoonHoverCallbacks, this, &TpBrush::onLagoonHover);
}

void TpBrush::disconnectListeners() {
    TpPindleToolManager& m = *pindleToolManager();
    m.penDownCallbacks.disconnect(m_down);
    m.penUpCallbacks.disconnect(m_up);
    m.penHoverCallbacks.disconnect(m_hover);
    m.cleanupCallbacks.disconnect(m_cleanup);
    m.penMoveCallbacks.disconnect(m_move);
    m.hoverRecordOnCallbacks.disconnect(m_hoverOn);
    m.hoverRecordOffCallbacks.disconnect(m_hoverOff);
    m.layerChangedCallbacks.disconnect(m_layerChanged);
    m.lagoonHoverCallbacks.disconnect(m_lagoon);
    // Cleared so that no stale handle can be disconnected twice.
    m_down = m_up = m_hover = m_cleanup = m_move = m_hoverOn = m_hoverOff = m_layerChanged = m_lagoon = nullptr;
}

bool TpBrush::activate() {
    TpPindleToolManager* m = pindleToolManager();
    // Under another kind of manager the tool counts as active but listens to nothing.
    if (m == nullptr) {
        return true;
    }
    // The eraser end switches the brush whichever tool is current, so these stay for the tool's life.
    if (!m_eraserListsConnected) {
        // Guarded by its own flag because activate also runs on resume; connecting again would
        // flip the brush twice for one press.
        omRTB::connect(m->eraserDownCallbacks, this, &TpBrush::onEraserEndDown);
        omRTB::connect(m->eraserUpCallbacks, this, &TpBrush::onEraserEndUp);
        m_eraserListsConnected = true;
    }
    if (!listenersConnected()) {
        connectListeners();
        setListenersConnected(true);
    }
    setModeIndicator(modeIndicatorImage());
    // One action gathers the input of a whole activation. submitAction gives it away on deactivate
    // and suspend, so the next activation starts a fresh one.
    if (m_action == nullptr) {
        m_action = new TpBrushAction(true);
    }
    updateCursor(0.0f, 0.0f);
    brushActiveCallbacks.emitArgs<bool>(true);
    setResizePadEnabled(true);
    TpPindleToolManager::enablePad(TpCanvasToolManager::Pad::Color, true);
    m_hoverRecord = true;
    return true;
}

void TpBrush::submitAction() {
    if (m_action != nullptr) {
        TpBrushAction* action = m_action;
        // Cleared before the hand-over: from here on the recorder has the action and the tool must
        // neither append to it nor delete it.
        m_action = nullptr;
        omActionRecorder::instance().submit(action, false);
    }
}

void TpBrush::setResizePadEnabled(bool on) {
    if (toolManager() != nullptr) {
        if (auto* resize = dynamic_cast<TpBrushResizeTool*>(toolManager()->getTool(TpToolId::kBrushResize))) {
            resize->setPadEnabled(on);
        }
    }
}

bool TpBrush::deactivate() {
    brushActiveCallbacks.emitArgs<bool>(false);
    setResizePadEnabled(false);
    TpPindleToolManager::enablePad(TpCanvasToolManager::Pad::Color, false);
    // The listeners go before the action is submitted, so no pen event arrives while it is being
    // handed over.
    if (listenersConnected()) {
        disconnectListeners();
        setListenersConnected(false);
    }
    removeOutline();
    PaintManager::Instance().SyncCurrentLayer(true, false);
    submitAction();
    return true;
}

bool TpBrush::suspend() {
    // A pad drag is what suspends the brush: the pad stays enabled for it.
    if (!TpBrushResizePad::instance().isDragging()) {
        setResizePadEnabled(false);
    }
    // Unlike deactivate, suspending sends no brushActiveCallbacks signal and leaves the colour pad
    // enabled.
    if (listenersConnected()) {
        disconnectListeners();
        setListenersConnected(false);
    }
    removeOutline();
    PaintManager::Instance().SyncCurrentLayer(true, false);
    submitAction();
    // The guide hears of the suspension after the brush has let go of its listeners and its
    // action.
    if (TpSnapTool* snap = TpSnapTool::current()) {
        snap->brushSuspended();
    }
    return true;
}

bool TpBrush::resume() {
    // The brush is listening again before the guide is told.
    const bool resumed = activate();
    if (TpSnapTool* snap = TpSnapTool::current()) {
        snap->brushResumed();
    }
    return resumed;
}

void TpBrush::resetPreferences(int flags) {
    // The flags are bits: 1 restores the stamp preview and the outline, 8 the smoothness and the
    // predicted level. A value of 9 does both, and other bits are ignored here.
    if ((flags & 1) != 0) {
        prefs().stampPreview = true;
        setOutlinePreferences(false, true);
    }
    if ((flags & 8) != 0) {
        prefs().smoothness = 0.2f;
        prefs().predictedLevel = 2;
    }
}

void TpBrush::updateCursor(float x, float y) {
    (void)x, (void)y;
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        view->setCursorId(canPaintOnCurrentLayer() ? 1 : 33);
    }
}

// ---- pen road -------------------------------------------------------------------------------------

void TpBrush::onPenDown(const TpPenEvent& event) {
    if (ignoredTouch(event)) {
        return;
    }
    // A shown guide takes the pen and drives the stroke itself.
    if (TpSnapTool* snap = TpSnapTool::current()) {
        snap->brushPenDown(event);
        return;
    }
    // Leaves m_penDown false, so the moves and the up of this press are ignored as well.
    if (state().preset == nullptr || onPad(event)) {
        return;
    }
    // Events carry unscaled positions; at a pixelScale of 2 the point (10, 20) becomes (20, 40).
    // Everything after this works with the scaled view coordinates.
    const float x = event.x * event.pixelScale;
    const float y = event.y * event.pixelScale;
    // A capture paints nothing, so it adds no key frame either.
    if (!state().capture) {
        // Called before canStartStroke, which therefore judges the layer as beforePaint leaves it.
        if (TpPindleDocument* document = slotDocument(currentDocumentSlot())) {
            document->beforePaint();
        }
    }
    // In capture mode this call takes the capture and returns false, so no stroke follows.
    if (!canStartStroke(x, y)) {
        return;
    }
    // The colour is fetched once per press, before it goes into the history and before the stroke
    // reads it.
    if (m_colorProvider) {
        m_brushColor = m_colorProvider();
    }
    m_penDown = true;
    setActive(true);
    if (m_action != nullptr) {
        addBrushColorToHistory();
        m_action->addStrokeDown(x, y, event.pressure, event.rotation, event.altitude, event.azimuth,
                                uint32_t(event.modifiers));
    }
}

void TpBrush::onPenMove(const TpPenEvent& event) {
    if (ignoredTouch(event)) {
        return;
    }
    if (TpSnapTool* snap = TpSnapTool::current()) {
        snap->brushPenMove(event);
        return;
    }
    // beginStroke may have refused the stroke, for example for a locked transparent layer. The pen
    // is then down with no stroke in progress, and its moves are dropped.
    if (!m_penDown || state().capture || !isActive() || m_action == nullptr ||
        !PaintManager::Instance().IsBrushStrokeInProgress()) {
        return;
    }
    const float s = event.pixelScale;
    m_action->addStrokeMove(event.x * s, event.y * s, event.pressure, event.rotation, event.altitude, event.azimuth);
    updateCursor(event.x * s, event.y * s);
}

void TpBrush::onPenUp(const TpPenEvent& event) {
    if (ignoredTouch(event)) {
        return;
    }
    // The flag falls whatever follows, so a press that ends in capture mode cannot leave the brush
    // believing the pen is still down.
    const bool wasDown = m_penDown;
    m_penDown = false;
    if (!wasDown || state().capture) {
        return;
    }
    if (isActive()) {
        setActive(false);
        // An up is recorded when its down really opened a stroke, which keeps the action's strokes
        // paired.
        if (m_action != nullptr && PaintManager::Instance().IsBrushStrokeInProgress()) {
            const float s = event.pixelScale;
            m_action->addStrokeUp(event.x * s, event.y * s, event.pressure, event.rotation, event.altitude,
                                  event.azimuth);
        }
    }
}

void TpBrush::onHover(const TpPenEvent& event) {
    if (PaintManager::Instance().GetCurrentLayerStackIndex() == PaintManager::kNone || ignoredTouch(event)) {
        return;
    }
    // Over the colour pad the hover belongs to the pad, so the brush outline is removed instead of
    // following the pen.
    if (auto* m = dynamic_cast<TpPindleToolManager*>(toolManager());
        m != nullptr && m->padHover(TpCanvasToolManager::Pad::Color, event)) {
        removeOutline();
        PaintManager::Instance().SyncCurrentLayer(true, false);
        return;
    }
    const float s = event.pixelScale;
    updateCursor(event.x * s, event.y * s);
    // No preview point is added while hover recording is off or while the layer cannot be painted.
    if (canPaintOnCurrentLayer() && m_hoverRecord && m_action != nullptr) {
        m_action->addPreviewPoint(event.x * s, event.y * s, event.rotation, event.altitude, event.azimuth);
    }
}

void TpBrush::onCleanup() {
    removeOutline();
    PaintManager::Instance().SyncCurrentLayer(true, false);
}

void TpBrush::onHoverRecordOn() { m_hoverRecord = true; }

void TpBrush::onHoverRecordOff() {
    removeOutline();
    PaintManager::Instance().SyncCurrentLayer(true, false);
    // Further hovers add no preview points until recording is switched on again, by its callback
    // or by the next activation.
    m_hoverRecord = false;
}

void TpBrush::onLayerChanged() { PaintManager::Instance().SyncCurrentLayer(true, false); }

void TpBrush::onLagoonHover(const TpPenEvent& event) {
    if (ignoredTouch(event)) {
        return;
    }
    removeOutline();
    PaintManager::Instance().SyncCurrentLayer(true, false);
}

void TpBrush::onEraserEndDown() { omActionRecorder::instance().submit(new TpFlipBrushAction(true), true); }

void TpBrush::onEraserEndUp() { omActionRecorder::instance().submit(new TpFlipBrushAction(false), true); }

// A press on the colour puck is the puck's: it paints nothing.
bool TpBrush::onPad(const TpPenEvent& event) const {
    auto* m = dynamic_cast<TpPindleToolManager*>(toolManager());
    return m != nullptr && m->padContainsEvent(TpCanvasToolManager::Pad::Color, event);
}

// More than a test: in capture mode it performs the capture at this position and answers false.
bool TpBrush::canStartStroke(float x, float y) {
    if (state().capture) {
        captureTexture(x, y);
        return false;
    }
    return canPaintOnCurrentLayer() && !PaintManager::Instance().IsBrushStrokeInProgress();
}

namespace {

// Returns a reference to the static pointer, so install can assign through it and current can read
// it.
TpBrushCaptureReceiver*& installedCaptureReceiver() {
    static TpBrushCaptureReceiver* receiver = nullptr;
    return receiver;
}

// Every pixel 0 in all four channels (the capture is an 8-bit image in memory).
bool completelyTransparent(ilImage* image) {
    auto* memory = dynamic_cast<ilMemoryImg*>(image);
    // An image that cannot be read counts as transparent, which makes captureTexture treat it as
    // nothing captured.
    if (memory == nullptr || memory->validate() != 0 || memory->pixelData == nullptr) {
        return true;
    }
    const auto* bytes = static_cast<const uint8_t*>(memory->pixelData);
    const size_t count = size_t(memory->size.x) * size_t(memory->size.y) * size_t(memory->size.c);
    // With zero pixels all_of is true, so an empty image is transparent too.
    return std::all_of(bytes, bytes + count, [](uint8_t v) { return v == 0; });
}

}  // namespace

TpBrushCaptureReceiver* TpBrushCaptureReceiver::current() { return installedCaptureReceiver(); }

void TpBrushCaptureReceiver::install(TpBrushCaptureReceiver* receiver) { installedCaptureReceiver() = receiver; }

// Samples a square patch around the point and reports the outcome through the receiver:
// refuseLockedLayer for a locked or hidden layer, refuseEmptyArea for no usable pixels, or
// captureFinished with the stored name. Without a receiver nothing is stored.
void TpBrush::captureTexture(float x, float y) {
    TpBrushCaptureReceiver* receiver = TpBrushCaptureReceiver::current();
    PaintManager& pm = PaintManager::Instance();
    const int32_t layer = pm.GetCurrentLayerIndex(PaintManager::kCurrent);
    if (pm.IsLayerLocked(layer, PaintManager::kCurrent) || !pm.IsLayerVisible(layer, PaintManager::kCurrent)) {
        if (receiver != nullptr) {
            receiver->refuseLockedLayer();
        }
        return;
    }
    // The square the outline shows in capture mode: the brush's largest diameter.
    const float side = state().preset != nullptr ? std::clamp(2.0f * state().preset->getRadius().maximum, 2.0f, 4096.0f)
                                                 : 2.0f;
    om::RefPtr<ilImage> captured = pm.SampleLayerPatch(x, y, side, PaintManager::kCurrent);
    omString::IString name;
    if (captured && !completelyTransparent(captured.get()) && receiver != nullptr) {
        name = receiver->storeCapture(captured.get());
    }
    if (receiver == nullptr) {
        return;
    }
    // The name is empty when the patch is missing, wholly transparent or not stored by the
    // receiver; all three are reported alike.
    if (name.isEmpty()) {
        receiver->refuseEmptyArea();
        return;
    }
    receiver->captureFinished(name);
}

// ---- stamps ---------------------------------------------------------------------------------------

float TpBrush::tiltScale(float altitude, float k) {
    const float s = prefs().tiltStart;
    const float e = prefs().tiltEnd;
    // Equal angles would divide by zero below.
    if (s == e) {
        return 1.0f;
    }
    // An altitude that is not finite is taken as the start angle, hence no scaling.
    const float a = std::isfinite(altitude) ? std::min(altitude, s) : s;
    const float t = (s - std::max(e, a)) / (s - e) * (k - 1.0f) + 1.0f;
    return std::isfinite(t) ? t : 1.0f;  // angles from an edited preference file
}

bool TpBrush::makeStampParams(float x, float y, float pressure, float rotation, float altitude, float azimuth,
                              npc::DrawStampParams& out) {
    BrushPreset* preset = state().preset.get();
    // False is returned for a missing brush alone, and out is then untouched.
    if (preset == nullptr) {
        return false;
    }
    const float p = clamp01(pressure);
    out.x = x;
    out.y = y;
    out.radius = lerp(preset->getRadius(), p);
    out.flow = lerp(preset->getFlow(), p);
    out.opacity = lerp(preset->getStrokeOpacity(), p);
    out.textureDepth = lerp(preset->paperTextureDepth(), p);
    float angle = preset->getAngle();
    // Mode 2 turns the stamp with the pen's azimuth and mode 3 with its rotation; other modes keep
    // the preset's fixed angle.
    if (preset->getRotateToStroke() == 2) {
        angle += azimuth;
    } else if (preset->getRotateToStroke() == 3) {
        angle += rotation;
    }
    out.angle = angle;
    const float t = tiltScale(altitude, preset->effectiveTiltFactor());
    // Tilt enlarges both axes, and squish flattens the second. With tilt scale 2 and squish 0.5
    // the scales are 2 and 1.
    out.scaleX = t;
    out.scaleY = preset->getSquish() * t;
    return true;
}

// ---- colour ---------------------------------------------------------------------------------------

bool TpBrush::chooseStrokeColor(PaintColor& out) const {
    PaintManager& pm = PaintManager::Instance();
    const bool locked = pm.GetLayerPreserveTransparency(PaintManager::kCurrent, PaintManager::kCurrent) == 1;
    // Left null during playback, so a replay can be refused but shows no warning.
    TpPindleViewController* view = playingBack() ? nullptr : TpPindleViewController::current();
    if (strokeBrushIsEraser()) {
        if (locked) {
            if (view != nullptr) {
                view->warnEraserOnLockedTransparency();
            }
            return false;
        }
        out = PaintColor{0.0f, 0.0f, 0.0f, 0.0f};
        return true;
    }
    const PaintColor& now = pm.GetPaintParams().color;
    if (locked && now.red == 0.0f && now.green == 0.0f && now.blue == 0.0f && now.alpha == 0.0f) {
        if (view != nullptr) {
            view->warnTransparentOnLockedTransparency();
        }
        return false;
    }
    out = m_brushColor;
    return true;
}

void TpBrush::addBrushColorToHistory() const {
    // NaN is handled separately because std::clamp would return it unchanged.
    auto unit = [](float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); };
    TpColorHistory::instance()->addColor(QColor::fromRgbF(unit(m_brushColor.red), unit(m_brushColor.green),
                                                          unit(m_brushColor.blue), unit(m_brushColor.alpha)));
}

bool TpBrush::applyStrokeColor() const {
    PaintColor color;
    // On refusal the paint manager's parameters stay as they were.
    if (!chooseStrokeColor(color)) {
        return false;
    }
    PaintManager& pm = PaintManager::Instance();
    PaintParams params = pm.GetPaintParams();
    params.color = color;
    pm.SetPaintParams(params, true);
    return true;
}

// ---- strokes --------------------------------------------------------------------------------------

void TpBrush::beginStroke(float x, float y, float pressure, float rotation, float altitude, float azimuth,
                          uint32_t modifiers) {
    (void)rotation, (void)altitude, (void)azimuth;
    // Pressure, position and modifiers decide the start; the rest of the pen's pose is taken from
    // the samples that follow.
    PaintManager& pm = PaintManager::Instance();
    // A stroke needs a brush, and a hostile position starts none.
    if (state().preset == nullptr || !finite2(x, y)) {
        return;
    }
    // m_start, m_previous and m_current hold canvas coordinates, while m_lastPen keeps the view
    // position for the steady stroke.
    float cx = x, cy = y;
    ::viewToCanvas(cx, cy);
    m_sampleCount = 0;
    m_taper = false;
    m_previous[0] = m_current[0];
    m_previous[1] = m_current[1];
    m_start[0] = m_current[0] = cx;
    m_start[1] = m_current[1] = cy;
    m_startPressure = clamp01(pressure);
    m_lastPressure = m_startPressure;
    // Straight-line drawing comes from the diagonal-line mode or from Shift held at the pen down;
    // it is fixed for the stroke.
    m_lineMode = state().diagonalLine || (modifiers & TpPenModifier::kShift) != 0;
    m_firstPointSent = false;
    // 0 means the choice between horizontal and vertical is open, 1 that between the two
    // diagonals. constrainToLine replaces them with 2 to 5 once the pen has gone far enough.
    m_constraint = state().diagonalLine ? 1 : 0;
    // Remembered here, so shapeFitRecording gives the same eraser answer for the whole stroke.
    m_strokeIsEraser = strokeBrushIsEraser();
    m_pendingSample.pending = false;
    m_recorded.clear();
    m_lastPen[0] = x;
    m_lastPen[1] = y;

    pm.SyncCurrentLayer(true, false);
    removeOutline();
    PaintParams params = pm.GetPaintParams();
    StrokeSettings settings = pm.GetStrokeSettings();
    // A shown guide decides the stroke's kind and lends its curve for the stroke's snapped points.
    m_guideCurve = nullptr;
    if (TpSnapTool* snap = TpSnapTool::current()) {
        settings.interpolate = snap->snapKind();
        if (og_spline* curve = snap->guideCurve()) {
            // The stroke keeps its own copy of the curve, so its snapping does not depend on what
            // later happens to the guide's.
            if (og_spline* copy = og_copy_spline(curve, nullptr, nullptr)) {
                m_guideCurve = new OgSplineRef(copy);
            }
        }
    } else {
        settings.interpolate = m_lineMode ? 0 : 1;
    }

    PaintColor color;
    // params and settings are local copies until the Set calls below, so each refusal on the way
    // leaves the paint manager's values unchanged.
    if (!chooseStrokeColor(color)) {
        return;
    }
    params.color = color;
    // A pure opaque white in marker mode is refused, with the warning limited to live painting.
    if (settings.markerMode && color.red == 1.0f && color.green == 1.0f && color.blue == 1.0f &&
        color.alpha == 1.0f) {
        if (!playingBack()) {
            if (TpPindleViewController* view = TpPindleViewController::current()) {
                view->warnWhiteMarker();
            }
        }
        return;
    }
    // This refusal applies to live strokes; a replay goes on even on an empty layer.
    if (!playingBack() && (pm.blurOverlayOn || pm.sharpenOverlayOn) && currentLayerIsEmpty()) {
        if (TpPindleViewController* view = TpPindleViewController::current()) {
            view->warnBlurSharpenEmptyLayer();
        }
        return;
    }
    m_transparentStroke = false;
    // A packed value of 0 means that all four channels are zero. Painting with such a colour is
    // done as erasing.
    if (m_brushColor.toRGBA8() == 0u) {
        // Saved from the paint manager before the erasing blend is installed; finishStroke
        // restores it when m_transparentStroke is set.
        m_savedSettings = pm.GetStrokeSettings();
        m_transparentStroke = true;
        settings.stampBlendType = kEraserBlend;
        settings.strokeBlendMode = kClearBlendMode;
    }
    // Target, parameters and settings are in place before the stroke opens, so its first point
    // already uses them.
    pm.SetPaintTarget(0);
    pm.SetPaintParams(params, true);
    pm.SetStrokeSettings(settings);
    pm.SetStrokeActive();
    pm.BeginBrushStroke();
    // Only a stroke that began has an end to stop the repeating timer.
    if (state().steadyStroke) {
        startSteadyStrokeTimer();
    }
}

// Filters one pen sample before it is painted. Steady stroke makes the paint trail the pen at a
// fixed distance, and a stroke that starts at full pressure is given a thin beginning.
void TpBrush::addStrokeSample(float x, float y, float pressure, float rotation, float altitude, float azimuth) {
    if (state().steadyStroke) {
        // Moves within the same whole pixel are ignored, which drops pen jitter.
        if (std::trunc(x) == std::trunc(m_lastPen[0]) && std::trunc(y) == std::trunc(m_lastPen[1])) {
            return;
        }
        m_lastPen[0] = x;
        m_lastPen[1] = y;
        float c[2] = {m_current[0], m_current[1]};
        ::canvasToView(c[0], c[1]);
        const float dx = x - c[0], dy = y - c[1];
        const float d = std::sqrt(dx * dx + dy * dy);
        // The stored value may come from an edited preference file.
        const float smoothness = prefs().smoothness;
        // The trailing distance in view pixels: the default smoothness of 0.2 gives 40.
        const float length = 200.0f * (std::isfinite(smoothness) ? std::clamp(smoothness, 0.0f, 1.0f) : 0.2f);
        // The paint waits until the pen is farther away than the distance. The negated test also
        // stops a NaN, and for d = 0 it prevents the division below.
        if (!(d > length)) {
            updateSteadyStrokeGuide();
            return;
        }
        // With a distance of 40 and the pen 100 away, t is 0.6: the paint moves 60 towards the pen
        // and stays 40 behind it.
        const float t = 1.0f - length / d;
        x = c[0] + t * dx;
        y = c[1] + t * dy;
    }
    const bool first = m_sampleCount == 0;
    // Exactly full pressure on the first sample switches the taper on for the stroke; line mode
    // does without it.
    if (first && pressure == 1.0f && !m_lineMode) {
        m_taper = true;
    }
    // The count is used as the index before it is raised, so the third sample takes kStartTaper[2]
    // and keeps a quarter of its pressure.
    if (m_taper && m_sampleCount < 6) {
        pressure *= kStartTaper[m_sampleCount];
    }
    ++m_sampleCount;
    // The first tapered sample is held until the second arrives. If none does, endStroke knows
    // that this was a click and paints a dab.
    if (first && m_taper) {
        m_pendingSample = {x, y, pressure, rotation, altitude, azimuth, true};
        return;
    }
    // The held sample is painted first, so the points stay in drawing order.
    if (m_pendingSample.pending) {
        m_pendingSample.pending = false;
        const PendingSample p = m_pendingSample;
        paintStrokeSample(p.x, p.y, p.pressure, p.rotation, p.altitude, p.azimuth);
    }
    paintStrokeSample(x, y, pressure, rotation, altitude, azimuth);
    updateSteadyStrokeGuide();
}

// Forces a canvas point onto the stroke's line through m_start and returns false while it is too
// early to tell which line is meant. The direction is decided once and then kept.
bool TpBrush::constrainToLine(float& cx, float& cy) {
    float dx = cx - m_start[0];
    float dy = cy - m_start[1];
    if (m_sampleCount >= 2 && (m_constraint == 0 || m_constraint == 1)) {
        const float z = ::scaleToView(1.0f);
        // At zoom 2 the limit is 100 / 4 = 25, the square of 5 canvas units, so the pen travels
        // the same 10 view pixels at any zoom.
        const float limit = kLineDecisionDistance * kLineDecisionDistance / (z * z);
        if (dx * dx + dy * dy < limit) {
            // Takes the sample back out of the count, so the next one is judged as the second
            // again.
            --m_sampleCount;
            return false;
        }
        // Replaces a zero dx to keep the division finite: 20 units straight down give a slope of
        // about 2000000, which counts as vertical.
        const float ddx = dx == 0.0f ? 0.00001f : dx;
        const float slope = dy / ddx;
        // A slope between -1 and 1 means mostly sideways: (20, 5) gives 0.25 and constraint 3,
        // which holds y. Steeper moves hold x.
        if (m_constraint == 0) {
            m_constraint = slope >= -1.0f && slope <= 1.0f ? 3 : 2;
        } else {
            // A positive slope means both offsets have the same sign, which picks the diagonal of
            // case 4; the rest go to case 5.
            m_constraint = slope > 0.0f ? 4 : 5;
        }
    }
    switch (m_constraint) {
    case 2:
        cx = m_start[0];
        break;
    case 3:
        cy = m_start[1];
        break;
    // Both offsets take the algebraically smaller one: (30, 20) becomes (20, 20), and (-30, -20)
    // becomes (-30, -30).
    case 4:
        if (dy != dx) {
            if (dx > dy) {
                cx = m_start[0] + dy;
            } else {
                cy = m_start[1] + dx;
            }
        }
        break;
    // Here the offsets must be opposite: (30, -20) becomes (20, -20), and (-30, 20) becomes (-30,
    // 30).
    case 5:
        if (dy != -dx) {
            if (-dx > dy) {
                cy = m_start[1] - dx;
            } else {
                cx = m_start[0] - dy;
            }
        }
        break;
    default:
        break;
    }
    return true;
}

// Carries a view position through snapping, the reach test and the line constraint, then adds the
// stamp to the open stroke. A rejected sample returns before any stroke point is moved.
void TpBrush::paintStrokeSample(float x, float y, float pressure, float rotation, float altitude, float azimuth) {
    // A sample that is not a finite position is not painted, and moves no stroke point.
    if (!finite2(x, y)) {
        return;
    }
    if (TpSnapTool* snap = TpSnapTool::current()) {
        snap->snapPoint(x, y, m_guideCurve != nullptr ? m_guideCurve->get() : nullptr);
        // Tested again because snapping has rewritten the position.
        if (!finite2(x, y)) {
            return;
        }
    }
    float cx = x, cy = y;
    ::viewToCanvas(cx, cy);
    if (!withinReach(cx, cy)) {
        return;
    }
    if (m_lineMode) {
        if (!constrainToLine(cx, cy)) {
            return;
        }
        // The constraint works on canvas coordinates and the stamps take view ones, so the
        // corrected point is converted back.
        x = cx, y = cy;
        ::canvasToView(x, y);
    }
    m_lastPressure = pressure;
    // The last two accepted points are what endStroke takes the direction of the end taper from.
    m_previous[0] = m_current[0];
    m_previous[1] = m_current[1];
    m_current[0] = cx;
    m_current[1] = cy;
    PaintManager& pm = PaintManager::Instance();
    if (!pm.IsBrushStrokeInProgress()) {
        return;
    }
    npc::DrawStampParams params;
    if (!makeStampParams(x, y, pressure, rotation, altitude, azimuth, params)) {
        return;
    }
    // The stroke starts where the pen went down, so the segment to the first sample is painted too;
    // a snap guide places the stroke's points itself.
    if (!m_firstPointSent && (m_lineMode || TpSnapTool::current() == nullptr)) {
        // The start point borrows pressure and pose from the first sample and replaces the
        // position alone.
        npc::DrawStampParams start = params;
        start.x = m_start[0];
        start.y = m_start[1];
        ::canvasToView(start.x, start.y);
        pm.AddBrushStrokePoint(start);
        m_firstPointSent = true;
        if (shapeFitRecording()) {
            record(start.x, start.y, pressure, rotation, altitude, azimuth);
        }
    }
    pm.AddBrushStrokePoint(params);
    if (shapeFitRecording()) {
        record(x, y, pressure, rotation, altitude, azimuth);
    }
    if (m_outline != nullptr) {
        placeOutline(x, y, true);
    }
}

// Straight lines and eraser strokes are not recorded, so they are left out of shape fitting.
bool TpBrush::shapeFitRecording() const { return state().predictedStroke && !m_lineMode && !m_strokeIsEraser; }

void TpBrush::record(float x, float y, float pressure, float rotation, float altitude, float azimuth) {
    m_recorded.push_back({x, y, pressure, rotation, altitude, azimuth});
}

// Replaces the freehand stroke by a fitted shape when its path is long enough, and otherwise
// paints the recorded samples again as they were.
void TpBrush::replaceByFittedShape(float x, float y, float pressure, float rotation, float altitude,
                                   float azimuth) {
    using PredictedPath::PathPoint;
    // Every sample may have been rejected on the way; the pen-up position then stands in.
    if (m_recorded.empty()) {
        record(x, y, pressure, rotation, altitude, azimuth);
    }
    double length = 0.0;
    for (size_t i = 1; i < m_recorded.size(); ++i) {
        length += std::hypot(double(m_recorded[i].x - m_recorded[i - 1].x), double(m_recorded[i].y - m_recorded[i - 1].y));
    }
    std::vector<RecordedSample> result;
    if (length > kShapeFitMinimumLength) {
        std::vector<PathPoint> points;
        points.reserve(m_recorded.size());
        for (const RecordedSample& s : m_recorded) {
            // The attributes travel as pressure, altitude, azimuth, and the loop below reads them
            // back by the same indices.
            points.push_back({s.x, s.y, {s.pressure, s.altitude, s.azimuth}});
        }
        const std::vector<PathPoint> fitted = PredictedPath::fitStrokeToShape(
            points, prefs().predictedAngleSnap, PredictedPath::shapeFitParameters(prefs().predictedLevel));
        for (const PathPoint& p : fitted) {
            const float pr = p.attributes.size() > 0 ? p.attributes[0] : 1.0f;
            const float al = p.attributes.size() > 1 ? p.attributes[1] : 90.0f;
            const float az = p.attributes.size() > 2 ? p.attributes[2] : 0.0f;
            // Rotation is not carried through the fit, so fitted points get 0. Missing attributes
            // fall back to full pressure, an altitude of 90 and an azimuth of 0.
            result.push_back({p.x, p.y, pr, 0.0f, al, az});
        }
    } else {
        result = m_recorded;
    }
    m_recorded.clear();
    PaintManager& pm = PaintManager::Instance();
    const int32_t current = pm.GetCurrentLayerStackIndex();
    pm.BeginLayerStackUpdate(current);
    // The freehand stroke is cancelled before the replacement begins, so the two do not both end
    // up on the layer.
    pm.CancelBrushStroke();
    pm.EndLayerStackUpdate(current);
    if (result.empty()) {
        return;
    }
    std::vector<npc::DrawStampParams> records(result.size());
    for (size_t i = 0; i < result.size(); ++i) {
        const RecordedSample& s = result[i];
        if (!makeStampParams(s.x, s.y, s.pressure, s.rotation, s.altitude, s.azimuth, records[i])) {
            records[i] = npc::DrawStampParams();
        }
    }
    // A lone point is doubled, so the stroke has two points like a tap.
    if (records.size() == 1) {
        records.push_back(records.front());
    }
    pm.BeginBrushStroke();
    pm.AddBrushStrokePoints(records.data(), int32_t(records.size()));
    pm.EndBrushStroke();
}

// Closes the open stroke: paints a held sample, a tap's dab or the thin tail where they apply,
// then ends the stroke or replaces it by a fitted shape.
void TpBrush::endStroke(float x, float y, float pressure, float rotation, float altitude, float azimuth) {
    PaintManager& pm = PaintManager::Instance();
    BrushPreset* preset = state().preset.get();
    if (pm.IsBrushStrokeInProgress()) {
        if (preset == nullptr) {
            // The brush went away mid-stroke: close the stroke so later strokes can start.
            if (m_sampleCount > 0) {
                pm.EndBrushStroke();
            } else {
                pm.CancelBrushStroke();
            }
        } else {
            // A mouse click with one jitter sample: the held first sample is its only paint, a dab of two
            // points like a tap.
            if (m_pendingSample.pending) {
                m_pendingSample.pending = false;
                const PendingSample p = m_pendingSample;
                paintStrokeSample(p.x, p.y, p.pressure, p.rotation, p.altitude, p.azimuth);
                paintStrokeSample(p.x, p.y + kDabOffset, p.pressure, p.rotation, p.altitude, p.azimuth);
            }
            // No sample came between down and up: a tap. It is painted from the stored start
            // position and pressure, except with the smear medium.
            if (m_sampleCount < 1 && preset->getMediaType() != kSmearMedia) {
                float vx = m_start[0], vy = m_start[1];
                ::canvasToView(vx, vy);
                npc::DrawStampParams dab;
                makeStampParams(vx, vy, m_startPressure, rotation, altitude, azimuth, dab);
                // A tap uses the smallest radius whatever its pressure.
                dab.radius = preset->getRadius().minimum;
                pm.AddBrushStrokePoint(dab);
                if (shapeFitRecording()) {
                    record(dab.x, dab.y, m_startPressure, rotation, altitude, azimuth);
                }
                dab.y += kDabOffset;
                pm.AddBrushStrokePoint(dab);
                if (shapeFitRecording()) {
                    record(dab.x, dab.y, m_startPressure, rotation, altitude, azimuth);
                }
            }
            // The tail needs a direction, hence two different last points, and at least five
            // samples. A last step of 8 pixels to the right adds points at 2, 4, 6 and 8 pixels
            // beyond it.
            if (m_sampleCount > 4 && m_taper &&
                (m_current[0] != m_previous[0] || m_current[1] != m_previous[1])) {
                float p[2] = {m_current[0], m_current[1]};
                float q[2] = {m_previous[0], m_previous[1]};
                ::canvasToView(p[0], p[1]);
                ::canvasToView(q[0], q[1]);
                const float sx = (p[0] - q[0]) * 0.25f, sy = (p[1] - q[1]) * 0.25f;
                // Copied first, as are p and q, because each paintStrokeSample call below
                // overwrites the stored pressure and points.
                const float last = m_lastPressure;
                for (int k = 0; k < 4; ++k) {
                    paintStrokeSample(p[0] + float(k + 1) * sx, p[1] + float(k + 1) * sy, last * kEndTaper[k],
                                      rotation, altitude, azimuth);
                }
            }
            // Comes after the dab and the tail, so those points are part of the recorded path.
            if (shapeFitRecording()) {
                replaceByFittedShape(x, y, pressure, rotation, altitude, azimuth);
            } else {
                pm.EndBrushStroke();
            }
        }
    }
    // Runs even when no stroke was open, so the timer, the held sample and the recording are
    // cleaned up after a refused start too.
    finishStroke();
}

void TpBrush::finishStroke() {
    PaintManager& pm = PaintManager::Instance();
    pm.ClearStrokeActive();
    // The timer goes even when the steady stroke was switched off during the stroke: it repeats.
    removeSteadyStrokeGuide();
    stopSteadyStrokeTimer();
    m_pendingSample.pending = false;
    m_recorded.clear();
    m_guideCurve = nullptr;
    // Gives back the settings that beginStroke saved; otherwise the next brush use would go on
    // erasing.
    if (m_transparentStroke) {
        pm.SetStrokeSettings(m_savedSettings);
        m_transparentStroke = false;
    }
}

// Shows a hovering stamp and the outline without opening a stroke. It writes paint parameters and
// settings for the purpose and does nothing while a stroke is in progress.
void TpBrush::previewAt(float x, float y, float rotation, float altitude, float azimuth) {
    PaintManager& pm = PaintManager::Instance();
    BrushPreset* preset = state().preset.get();
    if (pm.IsBrushStrokeInProgress() || preset == nullptr || !finite2(x, y)) {
        return;
    }
    PaintParams params = pm.GetPaintParams();
    StrokeSettings settings = pm.GetStrokeSettings();
    npc::DrawStampParams stamp;
    makeStampParams(x, y, 1.0f, rotation, altitude, azimuth, stamp);
    // The stamp is computed at full pressure but drawn at the smallest radius.
    stamp.radius = preset->getRadius().minimum;
    // A spacing of zero or less is taken as 1 to keep the division below defined.
    const float spacing = settings.spacing > 0.0f ? settings.spacing : 1.0f;
    // The flow is spread over the spacing and capped at 1: 0.5 at a spacing of 2 gives 0.25, or
    // 0.8325 for stamp blend type 1.
    stamp.flow = std::min(1.0f, stamp.flow / spacing * (settings.stampBlendType == 1 ? 3.33f : 1.0f));
    params.color = strokeBrushIsEraser() ? PaintColor{0.0f, 0.0f, 0.0f, 0.0f} : m_brushColor;
    bool restore = false;
    StrokeSettings saved;
    // Erasing and fully transparent colours are previewed with the clearing blend; the settings in
    // force before are put back at the end, so they do not leak into the next stroke.
    if (m_brushColor.toRGBA8() == 0u || settings.stampBlendType == kEraserBlend) {
        saved = pm.GetStrokeSettings();
        restore = true;
        settings.stampBlendType = kEraserBlend;
        settings.strokeBlendMode = kClearBlendMode;
    }
    pm.SetPaintTarget(0);
    pm.SetPaintParams(params, true);
    pm.SetStrokeSettings(settings);
    // No outline is drawn over the lagoon, the same as in onLagoonHover.
    if (TpToolViewServices::current().lagoonContains(int32_t(x), int32_t(y))) {
        removeOutline();
    } else {
        m_previewing = true;
        if (state().capture) {
            // A capture takes an upright square, so the outline ignores the pen's azimuth and
            // tilt.
            updateOutline(0.0f, 1.0f);
        } else {
            updateOutline(azimuth, stamp.scaleX);
        }
        placeOutline(x, y, false);
    }
    // No stamp is drawn in capture mode, for blend types 2 and 4, or with the preference off; the
    // layer stack is then refreshed instead.
    if (!state().capture && settings.stampBlendType != 2 && settings.stampBlendType != 4 && prefs().stampPreview) {
        pm.BrushPreviewPoint(stamp, true);
    } else {
        pm.RefreshCurrentLayerStack();
    }
    if (restore) {
        pm.SetStrokeSettings(saved);
    }
    m_previewing = false;
}

// ---- the current brush ------------------------------------------------------------------------------

om::RefPtr<BrushPreset> TpBrush::getCurrentPreset() { return state().preset; }

bool TpBrush::isEraserCommand(int32_t id) {
    om::RefPtr<BrushPreset> preset = TpBrushCommandSource::current().brushForCommand(id);
    // An id without a brush is not an eraser.
    return preset != nullptr && preset->getStampBlendType() == kEraserBlend;
}

void TpBrush::setSelectedCommand(int32_t id) {
    BrushState& s = state();
    // The guard keeps previous useful: after 5 and then 8 it is 5, and choosing 8 again leaves it
    // at 5 instead of making it 8.
    if (id != s.selected) {
        s.previous = s.selected;
        s.selected = id;
    }
}

void TpBrush::selectBrushCommand(int32_t id) {
    TpBrushCommandSource& source = TpBrushCommandSource::current();
    // An unknown id is replaced by command 0, then by the first brush of the current set, then by
    // the source's fallback. Everything below uses the replaced id.
    if (!source.hasBrush(id)) {
        if (source.hasBrush(0)) {
            id = 0;
        } else if (int32_t first = source.firstCommandOfCurrentSet(); first >= 0) {
            id = first;
        } else {
            id = source.fallbackCommand();
        }
    }
    BrushState& s = state();
    if (!isEraserCommand(id)) {
        s.lastNonEraser = id;
    }
    // Restored at the next start.
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        view->setInitialBrushId(id);
    }
    setSelectedCommand(id);
    om::RefPtr<BrushPreset> preset = source.brushForCommand(id);
    if (preset == nullptr) {
        // With no preset, onPenDown and beginStroke refuse to paint until another brush is chosen.
        s.preset = nullptr;
        return;
    }
    // While the eraser end is down, the choice is noted but current and the paint manager's
    // parameters stay; flipBack installs the selected brush.
    if (s.eraserEnd) {
        s.preset = preset;
        return;
    }
    s.current = id;
    setCurrentPreset(preset.get(), false);
    UpdateCurrentToolIcon();
}

// Calling it twice returns to the starting brush, because each selection stores the one it
// replaces as previous.
void TpBrush::selectPreviousBrush() { selectBrushCommand(state().previous); }

void TpBrush::flipToEraser() {
    BrushState& s = state();
    s.current = kEraserEndCommand;
    // selected is not touched, so flipBack can find the brush again. eraserEnd is set when an
    // eraser brush was found and installed.
    if (om::RefPtr<BrushPreset> preset = TpBrushCommandSource::current().brushForCommand(kEraserEndCommand)) {
        setCurrentPreset(preset.get(), false);
        UpdateCurrentToolIcon();
        s.eraserEnd = true;
    }
}

void TpBrush::flipBack() {
    BrushState& s = state();
    // Reads the selection at this moment, so a brush chosen while the eraser end was down is the
    // one that comes back.
    s.current = s.selected;
    if (om::RefPtr<BrushPreset> preset = TpBrushCommandSource::current().brushForCommand(s.selected)) {
        setCurrentPreset(preset.get(), false);
        UpdateCurrentToolIcon();
        s.eraserEnd = false;
    }
}

void TpBrush::leaveEraser() {
    BrushState& s = state();
    // Has an effect when the selection itself is an eraser; a brush merely flipped by the pen's
    // end is not changed.
    if (!isEraserCommand(s.selected)) {
        return;
    }
    // The selection already names the new brush when the notification below goes out.
    setSelectedCommand(s.lastNonEraser);
    // The palette, the library and the editor mark the selection as they do for any other brush change.
    TpPindleWindowControllerServices::current().brushChanged(nullptr, 1);
    // With the eraser end still down the installation waits for flipBack.
    if (!s.eraserEnd) {
        selectBrushCommand(s.lastNonEraser);
    }
}

// Makes a preset the painting brush: its values go into copies of the paint manager's parameters
// and settings, which are written back at the end. A null preset is ignored and the old brush
// stays.
void TpBrush::setCurrentPreset(BrushPreset* preset, bool useLibraryTexture) {
    if (preset == nullptr) {
        return;
    }
    state().preset = preset;
    PaintManager& pm = PaintManager::Instance();
    pm.FlushStampRenderer();
    PaintParams params = pm.GetPaintParams();
    StrokeSettings settings = pm.GetStrokeSettings();
    applyPresetToPaintParameters(preset, useLibraryTexture, params, settings);
    if (preset->getMediaType() == kBlurMedia) {
        // The starting values apply if the preset does not overwrite them.
        float strength = 0.1f;
        preset->mediaStrength(strength);
        pm.SetBlurRadius(strength);
        pm.SetBlurOverlay(true, true);
    } else if (preset->getMediaType() == kSharpenMedia) {
        float strength = 0.1f, sharpness = 0.1f;
        preset->mediaStrength(strength);
        preset->mediaSharpness(sharpness);
        pm.SetSharpenAmount(strength);
        pm.SetSharpenRadius(sharpness);
        pm.SetSharpenOverlay(true, true);
    } else {
        // Other media switch both overlays off; beginStroke looks at these flags to refuse strokes
        // on an empty layer.
        pm.SetBlurOverlay(false, true);
        pm.SetSharpenOverlay(false, true);
    }
    pm.SetStrokeSettings(settings);
    pm.SetPaintParams(params, true);
}

void TpBrush::installActionPreset(BrushPreset* preset) {
    if (preset == nullptr) {
        return;
    }
    BrushState& s = state();
    if (s.privatePreset == nullptr) {
        s.privatePreset = new BrushPreset();
    }
    // Painting goes on from a private copy, so the caller's preset object is not the one kept as
    // the current brush.
    s.privatePreset->copyFrom(preset, true, false, BrushPreset::kCopyAll);
    setCurrentPreset(s.privatePreset.get(), true);
}

void TpBrush::applyPresetToPaintParameters(BrushPreset* preset, bool useLibraryTexture, PaintParams& params,
                                           StrokeSettings& settings) {
    if (preset == nullptr) {
        return;
    }
    preset->applyToPaint(params, settings);
    // Done after applyToPaint so that it overrides the blend type written there.
    if (preset->getMediaType() == kEraserMedia || preset->getMediaType() == kSoftEraserMedia) {
        settings.stampBlendType = kEraserBlend;
    }
    params.useHardnessEdge = preset->getUseHardnessEdge();
    // Both sources are cleared first, so a preset without a texture, or with one that cannot be
    // found, does not inherit the last brush's.
    params.setPaintSource(nullptr);
    params.setSecondaryPaintSource(nullptr);
    const int32_t type = preset->getTextureType();
    if (type == 0) {
        return;
    }
    int32_t kind = 0;
    om::RefPtr<ilImage> image = TpBrushCommandSource::current().textureImage(*preset, useLibraryTexture, kind);
    if (image == nullptr) {
        return;
    }
    BrushState& s = state();
    // Comparing pointers is enough: the cache holds a reference, so the old image stays alive and
    // its address cannot pass to another image.
    if (image == s.textureImage && type == s.textureType && s.textureSource != nullptr) {
        useTextureSource(params, s.textureSource.get(), type);
        return;
    }
    // The source is made from a copy, which leaves the preset's or library's image out of the
    // conversion.
    om::RefPtr<ilImage> copy = new ilKVMemoryImg(image.get());
    om::RefPtr<ImagePaintObj> source = makeTexturePaintSource(params, copy.get(), type);
    s.textureImage = image;
    s.textureSource = source;
    s.textureType = type;
}

int32_t TpBrush::currentCommand() { return state().current; }
int32_t TpBrush::selectedCommand() { return state().selected; }
int32_t TpBrush::previousCommand() { return state().previous; }
int32_t TpBrush::lastNonEraserCommand() { return state().lastNonEraser; }
bool TpBrush::isEraserEnd() { return state().eraserEnd; }
bool TpBrush::isCaptureMode() { return state().capture; }
void TpBrush::setCaptureMode(bool on) { state().capture = on; }
void TpBrush::setDiagonalLine(bool on) { state().diagonalLine = on; }
bool TpBrush::isDiagonalLine() { return state().diagonalLine; }
void TpBrush::setSteadyStroke(bool on) { state().steadyStroke = on; }
bool TpBrush::isSteadyStroke() { return state().steadyStroke; }
void TpBrush::setSteadyStrokeSmoothness(float smoothness) {
    // A value that is not finite becomes the default 0.2, and others are held between 0 and 1.
    prefs().smoothness = std::isfinite(smoothness) ? std::clamp(smoothness, 0.0f, 1.0f) : 0.2f;
}
float TpBrush::steadyStrokeSmoothness() { return prefs().smoothness; }
void TpBrush::setStampPreview(bool on) { prefs().stampPreview = on; }
bool TpBrush::isStampPreview() { return prefs().stampPreview; }
void TpBrush::setPredictedStroke(bool on) { state().predictedStroke = on; }
bool TpBrush::isPredictedStroke() { return state().predictedStroke; }
// The same 1 to 5 as the range of the option panel's level regulator.
void TpBrush::setPredictedStrokeLevel(int32_t level) { prefs().predictedLevel = std::clamp(level, 1, 5); }
int32_t TpBrush::predictedStrokeLevel() { return prefs().predictedLevel; }
void TpBrush::setPredictedStrokeAngleSnap(bool on) { prefs().predictedAngleSnap = on; }
bool TpBrush::predictedStrokeAngleSnap() { return prefs().predictedAngleSnap; }
// Stored as given; tiltScale copes with equal and non-finite angles when it reads them.
void TpBrush::setTiltAngles(float start, float end) {
    prefs().tiltStart = start;
    prefs().tiltEnd = end;
}

void TpBrush::resetProcessState() {
    // Assigning a fresh state also releases the presets and the cached texture source.
    state() = BrushState();
    prefs().resetToDefaults();
    setOutlinePreferences(false, true);
}

// ---- the tool table ---------------------------------------------------------------------------------

// ---- the stroke modifiers ----------------------------------------------------------------------------

// The options bar's items of one stroke modifier: the smoothness (id 0), or the level (id 1) and the
// angle-snap toggle (id 0).
class TpStrokeModifierOptions : public IToolOptionsPanelDelegate {
public:
    explicit TpStrokeModifierOptions(bool predicted) : m_predicted(predicted) {}
    // Detaching here keeps the options bar from holding a delegate that no longer exists.
    ~TpStrokeModifierOptions() override { detach(); }

    void attach() {
        TpToolOptionsPanelController* bar = TpToolOptionsPanelController::instance();
        if (bar == nullptr) {
            return;
        }
        bar->setDelegate(this);
        bar->clear();
        if (m_predicted) {
            // The bar may return no regulator, so the pointer is tested before each use.
            m_regulator = bar->addRegulator(1, "PredictedStroke", u"Level: 1~5");
            if (m_regulator != nullptr) {
                m_regulator->setRange(5, 1);
            }
            bar->addToggleButton(0, u"Angle Snap", "tool_snap_on.png", TpBrush::predictedStrokeAngleSnap(), -1,
                                 "tool_snap_off.png");
        } else {
            m_regulator = bar->addRegulator(0, "Smoothness", u"Distance: 0~200");
            if (m_regulator != nullptr) {
                m_regulator->setRange(200, 0);
            }
        }
        showValue();
        bar->showPane();
    }
    void detach() {
        m_regulator = nullptr;
        TpToolOptionsPanelController* bar = TpToolOptionsPanelController::instance();
        // Another tool may have taken the bar over; its items and its delegate must not be
        // cleared.
        if (bar == nullptr || bar->delegate() != this) {
            return;
        }
        bar->clear();
        bar->hidePane();
        bar->setDelegate(nullptr);
    }

    void buttonClicked(int32_t itemId) override {
        // Id 0 is the toggle here but the smoothness regulator in the other mode, so the mode is
        // tested together with the id.
        if (m_predicted && itemId == 0) {
            TpBrush::setPredictedStrokeAngleSnap(!TpBrush::predictedStrokeAngleSnap());
        }
    }
    void regulatorChanged(int32_t itemId, int32_t value) override {
        if (m_predicted && itemId == 1) {
            TpBrush::setPredictedStrokeLevel(value);
        } else if (!m_predicted && itemId == 0) {
            // The regulator shows pixels: 40 is stored as 0.2, which addStrokeSample turns back
            // into a distance of 40.
            TpBrush::setSteadyStrokeSmoothness(float(std::clamp(value, 0, 200)) / 200.0f);
        }
    }
    void panelCleared() override { m_regulator = nullptr; }
    void preferencesReset(int32_t mask) override {
        // The same bit that makes TpBrush::resetPreferences restore the smoothness and the level.
        if ((mask & 8) != 0) {
            showValue();
        }
    }

private:
    void showValue() {
        if (m_regulator != nullptr) {
            m_regulator->setValue(m_predicted ? TpBrush::predictedStrokeLevel()
                                              : TpSmoothTool::regulatorValue(TpBrush::steadyStrokeSmoothness()));
        }
    }

    bool m_predicted;
    // Borrowed from the bar and dropped as soon as the bar is cleared or let go.
    IToolOptionRegulator* m_regulator = nullptr;
};

TpStrokeModifierTool::TpStrokeModifierTool(omToolManager* manager, bool predicted, void (*turnOn)(bool on))
    : TpTool(manager, false), m_options(std::make_unique<TpStrokeModifierOptions>(predicted)), m_turnOn(turnOn) {}

TpStrokeModifierTool::~TpStrokeModifierTool() = default;

bool TpStrokeModifierTool::activate() {
    // The mode is switched on through the function given by the derived tool, so both modifiers
    // share this code and differ in that function and their options.
    m_turnOn(true);
    setActive(true);
    m_options->attach();
    setToolPaneState(true);
    return true;
}

bool TpStrokeModifierTool::deactivate() {
    m_turnOn(false);
    setActive(false);
    m_options->detach();
    setToolPaneState(false);
    return true;
}

TpSmoothTool::TpSmoothTool(omToolManager* manager)
    : TpStrokeModifierTool(manager, false, &TpBrush::setSteadyStroke) {}

// Converts to the regulator's 0 to 200 by cutting off the fraction: 0.999 gives 199. The negated
// test sends NaN and negative values to 0.
int32_t TpSmoothTool::regulatorValue(float smoothness) {
    const float v = std::trunc(smoothness * 200.0f);
    return !(v > 0.0f) ? 0 : v > 200.0f ? 200 : int32_t(v);
}

TpPredictedStrokeTool::TpPredictedStrokeTool(omToolManager* manager)
    : TpStrokeModifierTool(manager, true, &TpBrush::setPredictedStroke) {}

// ---- the tool table ---------------------------------------------------------------------------------

namespace {
omTool* makeBrush(TpPindleToolManager& manager) { return new TpBrush(&manager); }
omTool* makeSmooth(TpPindleToolManager& manager) { return new TpSmoothTool(&manager); }
omTool* makePredicted(TpPindleToolManager& manager) { return new TpPredictedStrokeTool(&manager); }
omTool* makeResize(TpPindleToolManager& manager) { return new TpBrushResizeTool(&manager); }

// The canvas view's choice of the first brush, through the brush commands.
bool brushCommandExists(int32_t command) { return TpBrushCommandSource::current().hasBrush(command); }
int32_t firstBrushOfCurrentSet() { return TpBrushCommandSource::current().firstCommandOfCurrentSet(); }
// Neither an eraser nor a smear brush is accepted as the first brush, and an id without a preset
// is refused as well.
bool brushUsableAtStart(int32_t command) {
    om::RefPtr<BrushPreset> preset = TpBrushCommandSource::current().brushForCommand(command);
    return preset != nullptr && !TpBrush::isEraserCommand(command) && preset->getMediaType() != BrushPreset::kSmear;
}
void submitChangeBrush(int32_t command) {
    omActionRecorder::instance().submit(new TpChangeBrushAction(uint32_t(command), 1, nullptr), true);
}
}  // namespace

void installBrushTool() {
    TpPindleToolManager::setToolMaker(TpToolId::kBrush, &makeBrush);
    TpPindleToolManager::setToolMaker(TpToolId::kSmooth, &makeSmooth);
    TpPindleToolManager::setToolMaker(TpToolId::kPredictedStroke, &makePredicted);
    TpPindleToolManager::setToolMaker(TpToolId::kBrushResize, &makeResize);
    TpPindleToolManager::setPadHandler(TpCanvasToolManager::Pad::BrushResize, &TpBrushResizePad::instance());
    // The commands' tool-manager and brush operations, unless the program installed others.
    static TpBrushCommandServices commands;
    if (!TpPindleToolManagerServices::isInstalled()) {
        TpPindleToolManagerServices::install(&commands);
    }
    TpCanvasWidgetHooks hooks = TpCanvasWidgetHooks::current();
    // One hook stands for all four: they are set together, so a program that supplied its own
    // submitChangeBrush keeps its whole set.
    if (hooks.submitChangeBrush == nullptr) {
        hooks.brushCommandExists = &brushCommandExists;
        hooks.firstBrushOfCurrentSet = &firstBrushOfCurrentSet;
        hooks.brushUsableAtStart = &brushUsableAtStart;
        hooks.submitChangeBrush = &submitChangeBrush;
        TpCanvasWidgetHooks::install(hooks);
    }
}
