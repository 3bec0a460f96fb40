// The canvas cursor, the paint colour with its transparent mode, the brush chosen at start-up, the
// brush-outline preferences and the brush tool's four hint messages.

#include "Canvas/View/CanvasWidgets.h"
#include "Canvas/View/PindleViewController.h"
#include "Canvas/View/ToolManagerSeam.h"
#include "Platform/ResourceManager.h"
#include "XML/MessageBox.h"

namespace {

// The brush-tool preferences live with the tool manager; without one, the same preferences by name.
TpCanvasToolManager& brushPreferences() {
    // A plain base instance that is never installed as current. The current manager is asked for
    // on each call, so installing or removing one takes effect at once.
    static TpCanvasToolManager fallback;
    TpCanvasToolManager* t = TpCanvasToolManager::current();
    return t != nullptr ? *t : fallback;
}

}  // namespace

// ---- cursor ---------------------------------------------------------------------------------------

void TpPindleViewController::setCursorId(int32_t id) {
    // During a stroke the same id is not applied again. With the pen up, even an unchanged id
    // reapplies the cursor.
    if (m_penIsDown && id == m_cursorId) {
        return;
    }
    m_cursorId = id;
    applyCursor();
}

void TpPindleViewController::setShowBrushCursor(int32_t value) {
    m_showBrushCursor = value;
    applyCursor();
}

// ---- colour ---------------------------------------------------------------------------------------

PaintColor TpPindleViewController::getCurrentColor() {
    // Transparent mode answers with a default colour and leaves m_initialColor alone, so the last
    // real colour is still there when the mode ends.
    if (m_transparentColorSelected) {
        return PaintColor{};
    }
    // Clamping happens only along with the alpha correction. A stored colour whose alpha is
    // already 1 is returned as it is.
    if (m_initialColor.alpha != 1.0f) {
        m_initialColor.alpha = 1.0f;
        m_initialColor.clamp();
    }
    return m_initialColor;
}

// Ignores transparent mode, unlike getCurrentColor, and writes the opaque, clamped colour back to
// the member before returning it.
PaintColor TpPindleViewController::paintColor() {
    m_initialColor.alpha = 1.0f;
    m_initialColor.clamp();
    return m_initialColor;
}

void TpPindleViewController::setCurrentColor(const PaintColor& color, const float* hsl) {
    // Four exact zeros are the marker for transparent mode, and m_initialColor is not overwritten
    // by them. Opaque black (0, 0, 0, 1) is an ordinary colour and ends the mode.
    if (color.red == 0.0f && color.green == 0.0f && color.blue == 0.0f && color.alpha == 0.0f) {
        m_transparentColorSelected = true;
    } else {
        m_transparentColorSelected = false;
        m_initialColor = color;
    }
    // The HSL triple is stored as given and not derived from the colour. With null the previous
    // triple stays, whatever the new colour is.
    if (hsl != nullptr) {
        setColorHsl(hsl);
    }
}

void TpPindleViewController::setColorHsl(const float hsl[3]) {
    for (int i = 0; i < 3; ++i) {
        m_colorHsl[i] = hsl[i];
    }
}

void TpPindleViewController::colorHsl(float hsl[3]) const {
    for (int i = 0; i < 3; ++i) {
        hsl[i] = m_colorHsl[i];
    }
}

// The pointer is only tested for null. The answer itself comes from the hook, which is asked about
// the current brush. Without a tool or a hook the brush counts as using the paint colour.
bool TpPindleViewController::brushUsesPaintColor(const void* brushTool) {
    if (brushTool == nullptr) {
        return true;
    }
    const auto usesColor = TpCanvasWidgetHooks::current().currentBrushUsesPaintColor;
    return usesColor == nullptr || usesColor();
}

// ---- the brush at start-up ------------------------------------------------------------------------

void TpPindleViewController::selectInitialBrush(bool checkUsable) {
    const TpCanvasWidgetHooks& w = TpCanvasWidgetHooks::current();
    int32_t brush = m_initialBrushId;
    // The stored id is replaced only when both hooks are present and the first one denies the
    // brush. A missing hook skips its step.
    if (w.brushCommandExists != nullptr && !w.brushCommandExists(brush) && w.firstBrushOfCurrentSet != nullptr) {
        brush = w.firstBrushOfCurrentSet();
    }
    // This also tests a replacement picked above. Id 0 is the last resort and is not tested
    // itself.
    if (checkUsable && w.brushUsableAtStart != nullptr && !w.brushUsableAtStart(brush)) {
        brush = 0;
    }
    if (w.submitChangeBrush != nullptr) {
        w.submitChangeBrush(brush);
    }
}

void TpPindleViewController::selectInitialBrushAndColor(bool checkUsable) {
    selectInitialBrush(checkUsable);
    // The colour is made opaque and clamped before submitChangeColor, because that hook gets no
    // colour as an argument.
    m_initialColor.alpha = 1.0f;
    m_initialColor.clamp();
    m_colorHsl[0] = m_colorHsl[1] = m_colorHsl[2] = 0.0f;
    const TpCanvasWidgetHooks& w = TpCanvasWidgetHooks::current();
    if (w.submitChangeColor != nullptr) {
        w.submitChangeColor();
    }
    if (w.submitNub != nullptr) {
        w.submitNub(m_isNub, m_isFullScreen, omUserPreference::lookupBool(u"Left Handed"));
    }
}

// Only stores the id. It takes effect at the next selectInitialBrush.
void TpPindleViewController::setInitialBrushId(int32_t id) { m_initialBrushId = id; }

void TpPindleViewController::setLagoonOptions(bool isNub, bool fullScreen, bool leftHanded) {
    // The nub flag and full screen are set even without a lagoon. selectInitialBrushAndColor later
    // submits both from the members.
    m_isNub = isNub;
    setFullScreen(fullScreen);
    if (m_lagoon) {
        m_lagoon->setLeftHanded(leftHanded);
        m_lagoon->setNub(isNub);
    }
}

// ---- brush outline --------------------------------------------------------------------------------

int32_t TpPindleViewController::getBrushOutlineMode() {
    TpCanvasToolManager& p = brushPreferences();
    // Automatic wins: with both preferences on, the mode reads as 1. Mode 0 is always, mode 2 is
    // neither.
    if (p.brushOutlineAutomatic()) {
        return 1;
    }
    return p.brushOutlineAlways() ? 0 : 2;
}

void TpPindleViewController::setBrushOutlineMode(int32_t mode) {
    TpCanvasToolManager& p = brushPreferences();
    // Each known mode writes both preferences, so getBrushOutlineMode reads the same mode back.
    // Setting only one could leave automatic on and hide a change to mode 0. An unknown mode
    // changes nothing.
    switch (mode) {
        case 1:
            p.setBrushOutlineAutomatic(true);
            p.setBrushOutlineAlways(false);
            break;
        case 0:
            p.setBrushOutlineAutomatic(false);
            p.setBrushOutlineAlways(true);
            break;
        case 2:
            p.setBrushOutlineAutomatic(false);
            p.setBrushOutlineAlways(false);
            break;
        default:
            break;
    }
}

bool TpPindleViewController::isBrushStampDisplayed() { return brushPreferences().brushStampDisplayed(); }
void TpPindleViewController::setBrushStampDisplayed(bool on) { brushPreferences().setBrushStampDisplayed(on); }

// ---- hints ----------------------------------------------------------------------------------------

void TpPindleViewController::showWhiteMarkerHint() {
    // The first text names the problem and the second explains it. None of the four hint methods
    // tests the layer or the colour, so the caller decides when a hint applies.
    showHint(u"A white marker or felt tip pen is invisible. Select another brush or another color.",
             u"Markers and felt tip pens work by blending the current canvas color with the pen color.\n"
             u"Blending any color in this manner with white leaves the original color\n"
             u"unchanged, therefore a white marker or felt tip pen will have no visible effect.");
}

void TpPindleViewController::showBlurEmptyHint() {
    showHint(u"Blur / Sharpen: Layer is empty.", u"There is no image to Blur or Sharpen.\n");
}

void TpPindleViewController::showLockedEraserHint() {
    showHint(u"The Transparency of the active layer is locked. Unlock it's transparency or select another brush.",
             u"Erasers work by affecting the transparency of the current layer.\n"
             u"Erasing on a layer while it's transparency is locked would leave the image unchanged, therefore an "
             u"eraser would have no visible effect.");
}

void TpPindleViewController::showLockedTransparentColorHint() {
    showHint(u"The transparency of the active layer is locked. Unlock its transparency to use Transparent color and "
             u"remove additional pixels.",
             u"A brush using the Transparent color erases color pixels from that layer. If this brush is used on a "
             u"layer with its transparency locked, it has no effect because you can only add pixels to that layer, "
             u"not remove them.");
}
