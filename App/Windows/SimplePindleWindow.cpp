#include "App/Windows/SimplePindleWindow.h"

#include <cmath>

#include "BrushRendering/PaintParams.h"
#include "BrushRendering/StrokeSettings.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Canvas/Input/InkInput.h"
#include "Canvas/Input/WintabInput.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "XML/UserPreferences.h"
#include "native/Input.h"

using namespace native;

namespace {

using paint_manager_access::pm;

TpSimpleCanvasBrushHooks& hooks() {
    static TpSimpleCanvasBrushHooks h;
    return h;
}

// Pressure into 0..1; a value that is not a number counts as no pressure, so a broken sample paints
// the lightest dab instead of being refused mid-stroke.
float clampedPressure(float p) {
    if (std::isnan(p) || p < 0.0f) {
        return 0.0f;
    }
    return p > 1.0f ? 1.0f : p;
}

void drawingParameters(PaintParams& params) {
    params.color = PaintColor{0.0f, 0.0f, 0.0f, 1.0f};
    params.minimumRadius = TpWin32SimplePindleWindow::kDrawRadiusMin;
    params.maximumRadius = TpWin32SimplePindleWindow::kDrawRadiusMax;
    params.minimumFlow = TpWin32SimplePindleWindow::kDrawFlowMin;
    params.maximumFlow = TpWin32SimplePindleWindow::kDrawFlowMax;
}

// The transparent colour erases; radius and flow stay those of the brush applied before.
void eraserParameters(PaintParams& params) {
    params.color = PaintColor{0.0f, 0.0f, 0.0f, 0.0f};
}

// Without a brush tool the preset goes straight into the paint manager, as the tool would install it.
void applyPreset(BrushPreset* preset) {
    if (preset == nullptr) {
        return;
    }
    const TpSimpleCanvasBrushHooks& h = hooks();
    if (h.applyPreset != nullptr) {
        h.applyPreset(preset);
        return;
    }
    PaintManager& manager = pm();
    PaintParams params = manager.GetPaintParams();
    StrokeSettings stroke = manager.GetStrokeSettings();
    preset->applyToPaint(params, stroke);
    manager.SetStrokeSettings(stroke);
    manager.SetPaintParams(params, true);
}

}  // namespace

void TpSimpleCanvasBrushHooks::install(const TpSimpleCanvasBrushHooks& h) {
    hooks() = h;
}

const TpSimpleCanvasBrushHooks& TpSimpleCanvasBrushHooks::current() {
    return hooks();
}

// ---- built-in records -------------------------------------------------------------------------------

BrushPreset* TpWin32SimplePindleWindow::drawingBrushRecord() {
    static const om::RefPtr<BrushPreset> record = [] {
        om::RefPtr<BrushPreset> preset = new BrushPreset();
        preset->setName(u"Simple Canvas Pen");
        preset->setMediaType(BrushPreset::kPen);
        preset->setRadius(kDrawRadiusMin, kDrawRadiusMax);
        preset->setFlow(kDrawFlowMin, kDrawFlowMax);
        return preset;
    }();
    return record.get();
}

BrushPreset* TpWin32SimplePindleWindow::eraserBrushRecord() {
    static const om::RefPtr<BrushPreset> record = [] {
        om::RefPtr<BrushPreset> preset = new BrushPreset();
        preset->setName(u"Simple Canvas Eraser");
        preset->setMediaType(BrushPreset::kEraser);
        preset->setStampBlendType(BrushPreset::kEraserBlend, 0);
        preset->setRadius(kDrawRadiusMin, kDrawRadiusMax);
        preset->setFlow(1.0f, 1.0f);
        return preset;
    }();
    return record.get();
}

// ---- the window ---------------------------------------------------------------------------------------

TpWin32SimplePindleWindow::TpWin32SimplePindleWindow(int width, int height)
    : TpWin32DovezUdodWindow(width, height),
      m_cursorPreference(omUserPreference::registerInt(u"Show Brush Cursor", 2, 0)) {}

TpWin32SimplePindleWindow::~TpWin32SimplePindleWindow() {
    // Destroyed while the pen is over it: what entering replaced goes back, as on leaving.
    if (m_savedPaintParams != nullptr) {
        onLeave();
    }
    if (TpWintabInput* wintab = wintabInput()) {
        wintab->closeContexts();
    }
    // The layer's cursor handles live as long as the process: forgetting them is their release.
    m_brushCursor = m_emptyCursor = m_forbiddenCursor = nullptr;
    m_brushPreset.reset();
    delete m_savedPaintParams;
    m_savedPaintParams = nullptr;
}

TpWin32SimplePindleWindow* TpWin32SimplePindleWindow::createSimplePindleWindow(int x, int y, int width, int height,
                                                                               HWND parent) {
    static const bool registered =
        registerWindowClass(u"TpWin32SimplePindleWindow", nullptr, nullptr, CS_HREDRAW | CS_VREDRAW);
    (void)registered;
    auto* window = new TpWin32SimplePindleWindow(width, height);
    window->create(u"TpWin32SimplePindleWindow", parent, nullptr, RECT{x, y, x + width, y + height},
                   WS_CHILD | WS_VISIBLE | WS_BORDER, 0, u"TpWin32SimplePindleWindow");
    window->setUpTabletInput();
    window->updateCursor();
    return window;
}

void TpWin32SimplePindleWindow::setUpTabletInput() {
    setPenServiceProperty(handle(), true, false);
    // An ink handler already collecting for this window counts as started.
    TpInkInput* ink = inkInput();
    m_inkInput = ink != nullptr && (ink->isActive() || ink->enable());
    if (!m_inkInput) {
        if (TpWintabInput* wintab = wintabInput()) {
            wintab->enableWintabInput();
        }
    }
}

// ---- pen ------------------------------------------------------------------------------------------------

void TpWin32SimplePindleWindow::onPenDown(const TpPenEvent&) {
    PaintManager& manager = pm();
    if (manager.IsBrushStrokeInProgress() || !m_drawingEnabled) {
        return;
    }
    manager.SetStrokeActive();
    manager.BeginBrushStroke();
}

void TpWin32SimplePindleWindow::onPenMove(const TpPenEvent& event) {
    PaintManager& manager = pm();
    if (!manager.IsBrushStrokeInProgress() || !m_drawingEnabled) {
        return;
    }
    const float p = clampedPressure(event.pressure);
    const PaintParams params = manager.GetPaintParams();
    const float radius = params.minimumRadius + (params.maximumRadius - params.minimumRadius) * p;
    const float flow = params.minimumFlow + (params.maximumFlow - params.minimumFlow) * p;
    // The paint manager refuses a point that is not finite (a position outside the window is painted
    // clipped), so a hostile sample cannot corrupt the stroke.
    manager.AddBrushStrokePointValues(event.x * event.pixelScale, event.y * event.pixelScale, radius, flow, 1.0f, 0.0f,
                                      1.0f, 0.0f, 1.0f, 1.0f, 0.0f);
}

void TpWin32SimplePindleWindow::onPenUp(const TpPenEvent&) {
    PaintManager& manager = pm();
    if (!manager.IsBrushStrokeInProgress() || !m_drawingEnabled) {
        return;
    }
    manager.EndBrushStroke();
    manager.ClearStrokeActive();
}

// ---- enter and leave ------------------------------------------------------------------------------------

void TpWin32SimplePindleWindow::onEnter() {
    PaintManager& manager = pm();
    if (m_hasStack) {
        manager.SetCurrentLayerStack(m_layerStack);
    }
    const TpSimpleCanvasBrushHooks& h = hooks();
    m_savedBrushCommand = h.currentBrushCommand != nullptr ? h.currentBrushCommand() : -1;
    // A second enter without a leave keeps the parameters of the first: those are the ones to restore.
    if (m_savedPaintParams == nullptr) {
        m_savedPaintParams = new PaintParams(manager.GetPaintParams());
    }
    if (m_eraser) {
        applyEraserBrush();
    } else {
        applyDrawingBrush();
    }
    updateCursor();
    SetFocus(handle());
}

void TpWin32SimplePindleWindow::onLeave() {
    PaintManager& manager = pm();
    // A pen that leaves without a release (proximity lost) would keep the stroke open on this stack
    // while the previous one becomes current, and the parameters below could not be restored.
    if (m_hasStack && manager.IsBrushStrokeInProgress() && manager.GetCurrentLayerStackIndex() == m_layerStack) {
        manager.EndBrushStroke();
        manager.ClearStrokeActive();
    }
    if (m_hasStack) {
        manager.SetCurrentLayerStack(m_previousLayerStack);
    }
    const TpSimpleCanvasBrushHooks& h = hooks();
    if (h.brushForCommand != nullptr) {
        if (om::RefPtr<BrushPreset> preset = h.brushForCommand(m_savedBrushCommand)) {
            applyPreset(preset.get());
        }
    }
    if (m_savedPaintParams != nullptr) {
        manager.SetPaintParams(*m_savedPaintParams, true);
        delete m_savedPaintParams;
        m_savedPaintParams = nullptr;
    }
}

void TpWin32SimplePindleWindow::onEraserBegin() {
    m_eraser = true;
    applyEraserBrush();
}

void TpWin32SimplePindleWindow::onEraserEnd() {
    m_eraser = false;
    applyDrawingBrush();
}

// ---- brushes ----------------------------------------------------------------------------------------------

void TpWin32SimplePindleWindow::applyDrawingBrush() {
    applyBrush(drawingBrushRecord(), drawingParameters);
}

void TpWin32SimplePindleWindow::applyEraserBrush() {
    applyBrush(eraserBrushRecord(), eraserParameters);
}

void TpWin32SimplePindleWindow::applyBrush(BrushPreset* record, void (*edit)(PaintParams&)) {
    m_brushPreset = BrushPreset::clone(record);
    applyPreset(m_brushPreset.get());
    PaintParams params = pm().GetPaintParams();
    edit(params);
    pm().SetPaintParams(params, true);
}

// ---- cursor -------------------------------------------------------------------------------------------------

HCURSOR TpWin32SimplePindleWindow::cursor(HCURSOR& slot, const char16_t* name) {
    bool* loaded = &slot == &m_brushCursor ? &m_brushCursorLoaded
                   : &slot == &m_emptyCursor ? &m_emptyCursorLoaded
                                              : &m_forbiddenCursorLoaded;
    if (!*loaded) {
        *loaded = true;
        const TpSimpleCanvasBrushHooks& h = hooks();
        slot = h.loadCursor != nullptr ? h.loadCursor(name) : nullptr;
        // The program carries no cursor images of its own: the nearest system cursor stands in. The
        // empty cursor needs none, a null cursor shows no pointer.
        if (slot == nullptr && &slot == &m_brushCursor) {
            slot = LoadCursorW(nullptr, IDC_CROSS);
        } else if (slot == nullptr && &slot == &m_forbiddenCursor) {
            slot = LoadCursorW(nullptr, IDC_NO);
        }
    }
    return slot;
}

void TpWin32SimplePindleWindow::updateCursor() {
    HCURSOR c = nullptr;
    if (!m_drawingEnabled) {
        c = cursor(m_forbiddenCursor, u"dont.cur");
    } else if (m_cursorPreference == 0 || (m_cursorPreference == 2 && m_inkInput)) {
        c = cursor(m_emptyCursor, u"empty.cur");
    } else {
        c = cursor(m_brushCursor, u"brush.cur");
    }
    SetCursor(c);
}
