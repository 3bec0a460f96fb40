// The brush outline overlay, its show rule and the mode-indicator images of the brush tool.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "Base/PlatformHooks.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Canvas/Render/LayerStackView.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Framework/ToolViewServices.h"
#include "XML/UserPreferences.h"

namespace {

// Draws the brush's size ellipse and the steady-stroke string into small in-memory RGBA squares
// and shows them as overlays on the current stack view. updateOutline rebuilds the outline image
// when its key changes but does not position it; placeOutline then adds or moves it, using
// outlineOrigin. The string guide does drawing and placing in one call, with a timer limiting how
// often its moves are forced. Both keep their current image in a member, which is also the handle
// by which the view finds the overlay. The static functions reach the tool through one
// process-wide pointer.
constexpr float kOutlineLimit = 640.0f;
// Both limits are compared with the brush radius in view pixels, so zooming in can push a brush
// past them. A radius of 700 has no outline in normal use but keeps one while m_resizing is set.
constexpr float kResizingOutlineLimit = 896.0f;
// These three are compared with the preset's stamp blend type in shouldShowOutline; each makes the
// automatic outline appear however strong the stamp is.
constexpr int32_t kBrushOutlineEraserBlend = 8;
constexpr int32_t kSmudgeBlend = 2;
constexpr int32_t kColourlessMarkerBlend = 4;

// The members are references to the registered preferences, so assigning to one writes the
// preference's own storage and there is no copy to keep in step.
struct OutlinePreferences {
    bool& always = omUserPreference::registerBool(u"Always Display Brush Outline", false, 0);
    bool& automatic = omUserPreference::registerBool(u"Automatically Display Brush Outline", true, 0);
};

// The function-local static puts registration off until the first use, so it does not depend on
// the order in which globals are initialised.
OutlinePreferences& outlinePrefs() {
    static OutlinePreferences p;
    return p;
}

// The one brush tool the program makes; the static operations reach it through this.
TpBrush* g_liveBrush = nullptr;

// An 8-bit RGBA square drawn in memory, rows counted from the bottom as the overlays take them.
class OutlineCanvas {
public:
    // The pixels start at zero, fully transparent, so whatever is not plotted lets the canvas show
    // through.
    explicit OutlineCanvas(int32_t side) : m_side(side), m_pixels(size_t(side) * size_t(side) * 4, 0) {}

    void plot(int32_t x, int32_t y, uint8_t grey) { plot(x, y, grey, grey, 255); }
    // Pixels outside the square are dropped, which lets the line and ellipse code run past the
    // edge without clipping. The test must come before the index is formed, since a negative
    // coordinate would turn into a huge size_t.
    void plot(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
        if (x < 0 || y < 0 || x >= m_side || y >= m_side) {
            return;
        }
        uint8_t* p = &m_pixels[(size_t(y) * size_t(m_side) + size_t(x)) * 4];
        p[0] = r, p[1] = g, p[2] = b;
        p[3] = 255;
    }

    // A line of the width from a to b; dashed 3 on, 3 off when dashed.
    void line(float ax, float ay, float bx, float by, float width, bool dashed, uint8_t r, uint8_t g, uint8_t b) {
        const float length = std::hypot(bx - ax, by - ay);
        // Four samples per pixel leave no gaps. The cap holds the loop to 16384 steps for a
        // far-off end point, and the minimum of 1 keeps a zero-length line from dividing by zero.
        const int32_t steps = std::max(1, int32_t(std::min(length, 4096.0f) * 4.0f));
        // The pen is a square reaching half pixels to each side, so its real width is odd: widths
        // 1 and 2 give one pixel, 3 and 4 give three.
        const int32_t half = std::max(0, int32_t(std::lround(width)) - 1) / 2;
        for (int32_t i = 0; i <= steps; ++i) {
            const float t = float(i) / float(steps);
            // The dash position uses the full length, not the capped one, so dashes keep their
            // size in pixels: 0 to 3 is drawn, 3 to 6 skipped.
            if (dashed && std::fmod(t * length, 6.0f) >= 3.0f) {
                continue;
            }
            const int32_t x = int32_t(std::floor(ax + t * (bx - ax))), y = int32_t(std::floor(ay + t * (by - ay)));
            for (int32_t dy = -half; dy <= half; ++dy) {
                for (int32_t dx = -half; dx <= half; ++dx) {
                    plot(x + dx, y + dy, r, g, b);
                }
            }
        }
    }

    // A frame one pixel wide on the square at (inset, inset) of the side.
    void frame(int32_t inset, int32_t side, uint8_t grey) {
        for (int32_t i = 0; i < side; ++i) {
            plot(inset + i, inset, grey);
            plot(inset + i, inset + side - 1, grey);
            plot(inset, inset + i, grey);
            plot(inset + side - 1, inset + i, grey);
        }
    }

    // An ellipse of radius r across, r x scaleY x squish along, turned by the angle; dashed 3 on, 2 off
    // by arc length unless solid.
    void ellipse(float cx, float cy, float r, float scaleY, float squish, float degrees, bool solid, uint8_t grey) {
        // This can be negative when a scale is, hence the fabs in the perimeter; the curve itself
        // is merely traced the other way round.
        const float ry = r * scaleY * squish;
        const float c = std::cos(degrees * float(M_PI) / 180.0f);
        const float s = std::sin(degrees * float(M_PI) / 180.0f);
        // The circle of the longer radius is at least as long as the ellipse, so four steps per
        // pixel of it are enough to close the curve. Tiny ellipses still get 16 steps.
        const float perimeter = 2.0f * float(M_PI) * std::max(r, std::fabs(ry));
        const int32_t steps = std::max(16, int32_t(perimeter * 4.0f));
        float travelled = 0.0f;
        float px = 0, py = 0;
        for (int32_t i = 0; i <= steps; ++i) {
            const float t = 2.0f * float(M_PI) * float(i) / float(steps);
            const float ex = r * std::cos(t), ey = ry * std::sin(t);
            const float x = cx + ex * c - ey * s;
            const float y = cy + ex * s + ey * c;
            if (i > 0) {
                // Distance is summed from the chords rather than taken from the parameter, because
                // equal parameter steps cover unequal lengths on a flattened ellipse and would
                // give uneven dashes.
                travelled += std::hypot(x - px, y - py);
            }
            px = x, py = y;
            if (solid || std::fmod(travelled, 5.0f) < 3.0f) {
                plot(int32_t(std::floor(x)), int32_t(std::floor(y)), grey);
            }
        }
    }

    om::RefPtr<ilImage> image() const {
        om::RefPtr<ilKVMemoryImg> out = new ilKVMemoryImg(m_side, m_side, 1, 4, ilUChar, ilInterleaved);
        out->setTile(0, 0, 0, m_side, m_side, 1, m_pixels.data(), 0, 0, 0, m_side, m_side, 1, nullptr);
        return om::RefPtr<ilImage>(out.get());
    }

private:
    int32_t m_side;
    std::vector<uint8_t> m_pixels;
};

// Degrees, added to the brush angle. A missing transform or a rotation that is not finite counts
// as 0, so the outline is drawn unrotated instead of being refused.
float viewRotation() {
    const Transform2D* t = PaintManager::Instance().GetViewTransform(PaintManager::kCurrent);
    return t != nullptr && std::isfinite(t->rotation) ? t->rotation : 0.0f;
}

}  // namespace

void TpBrush::setOutlinePreferences(bool always, bool automatic) {
    outlinePrefs().always = always;
    outlinePrefs().automatic = automatic;
}

bool TpBrush::outlineAlways() { return outlinePrefs().always; }
bool TpBrush::outlineAutomatic() { return outlinePrefs().automatic; }

// The order matters: the always preference, a resize drag and capture mode win even when no preset
// is installed or the automatic preference is off. After that the answer depends on the kind of
// brush: those that alter existing paint show an outline, while ordinary ones do so when they are
// very faint.
bool TpBrush::shouldShowOutline() {
    if (outlinePrefs().always || (g_liveBrush != nullptr && g_liveBrush->m_resizing) || isCaptureMode()) {
        return true;
    }
    om::RefPtr<BrushPreset> preset = getCurrentPreset();
    if (preset == nullptr || !outlinePrefs().automatic) {
        return false;
    }
    const int32_t media = preset->getMediaType();
    const int32_t blend = preset->getStampBlendType();
    if (media == BrushPreset::kSmear || blend == kBrushOutlineEraserBlend || media == BrushPreset::kSharpen) {
        return true;
    }
    if (media != BrushPreset::kBlur && blend != kSmudgeBlend && blend != kColourlessMarkerBlend) {
        // A stamp this faint would not show: the outline stands in for it.
        const BrushPreset::Range flow = preset->getFlow();
        const BrushPreset::Range opacity = preset->getStrokeOpacity();
        // All four bounds must lie below 0.05. Flow 0.01 to 0.04 with opacity 0.02 to 0.03 shows
        // the outline; raising just the opacity maximum to 1.0 hides it.
        return std::max({flow.minimum, flow.maximum, opacity.minimum, opacity.maximum}) < 0.05f;
    }
    return true;
}

// The flag is stored before the show rule is asked, because that rule reads it through the live
// brush. Switching on draws nothing by itself; the next updateOutline applies the larger limit.
// The returned value lets a caller restore the earlier state.
bool TpBrush::setResizing(bool on) {
    const bool was = m_resizing;
    m_resizing = on;
    if (!on && !shouldShowOutline()) {
        removeOutline();
    }
    return was;
}

void TpBrush::outlineOrigin(float x, float y, int32_t out[2]) const {
    const int32_t w = m_outline != nullptr ? m_outline->size.x : 0;
    const int32_t h = m_outline != nullptr ? m_outline->size.y : 0;
    // The side is odd, so the two halves round differently. With a 33-pixel image and the point
    // (100.4, 50.2), x is 100 - 17 = 83 and y is 51 - 16 = 35. Without an image the result is just
    // the rounded point.
    out[0] = int32_t(std::floor(x)) - (w + 1) / 2;
    out[1] = int32_t(std::ceil(y)) - h / 2;
}

void TpBrush::removeOutline() {
    if (m_outline == nullptr) {
        return;
    }
    // The view is asked first, while m_outline still holds the image that identifies the overlay.
    // Without a view the image is dropped all the same.
    if (TpLSVBase* view = TpToolViewServices::current().currentStackView()) {
        view->removeOverlay(m_outline.get(), true, true);
    }
    m_outline = nullptr;
    m_outlineKey = OutlineKey();
}

// Points that are not finite are refused because outlineOrigin converts them to integers, which is
// undefined for such values.
void TpBrush::placeOutline(float x, float y, bool force) {
    TpLSVBase* view = TpToolViewServices::current().currentStackView();
    if (view == nullptr || m_outline == nullptr || !std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    int32_t at[2];
    outlineOrigin(x, y, at);
    // The current view may not hold the overlay yet, as after a fresh updateOutline, so the choice
    // between adding and moving is made on each call.
    if (view->hasOverlay(m_outline.get())) {
        view->moveOverlay(m_outline.get(), at, force);
    } else {
        view->addOverlay(m_outline.get(), at, true, 1.0f, true);
    }
}

void TpBrush::updateOutline(float azimuth, float b) {
    om::RefPtr<BrushPreset> preset = getCurrentPreset();
    if (preset == nullptr) {
        return;
    }
    const float dpi = TpToolViewServices::current().dpiScale();
    // Half the smallest side, grown with the display scale: a scale of 1 gives 4, a scale of 2
    // gives 8, doubled to 16. Small brushes thus still get a square of 9 or 33 pixels.
    int32_t v = int32_t(std::trunc(dpi * 4.0f + 0.5f));
    if (dpi > 1.0f) {
        v *= 2;
    }
    const float e = preset->getRadius().maximum * ::scaleToView(1.0f);
    float angle = preset->getAngle() + viewRotation();
    if (preset->getRotateToStroke() == 2) {
        angle += azimuth;
    }
    const float g = preset->getSquish();
    const bool hard = preset->getUseHardnessEdge();
    const bool capture = isCaptureMode();
    const float limit = m_resizing ? kResizingOutlineLimit : kOutlineLimit;
    // Written as a negated comparison so that a NaN radius fails too. An outline already on show
    // is removed here, not left at its old size.
    if (!(e <= limit) || e < 0.0f || !std::isfinite(b) || !std::isfinite(g) || !std::isfinite(angle) ||
        !shouldShowOutline()) {
        removeOutline();
        return;
    }
    // Zoom is covered by the radius and view rotation by the angle, so a plain pen move reuses the
    // image and leaves the overlay's content alone.
    if (m_outline != nullptr && m_outlineKey.radius == e && m_outlineKey.squish == g && m_outlineKey.angle == angle &&
        m_outlineKey.hard == hard && m_outlineKey.capture == capture) {
        return;
    }
    m_outlineKey = {e, g, angle, hard, capture};
    // Tilt and squish stretch one axis only; the square must hold the longer one.
    const double sideB = std::trunc(2.0 * e * std::fabs(b) + 1.0 + 4.5);
    const double sideG = std::trunc(2.0 * e * std::fabs(g) + 1.0 + 4.5);
    // The sum stays in double until it is capped, so an extreme scale cannot overflow the integer.
    // For radius 20, scale 1 and squish 0.5 the sides are 45 and 25, giving 45. An even result
    // grows by one so that the ellipse centres on a pixel.
    int32_t w = int32_t(std::min(std::max({sideB, sideG, double(2 * v)}), 4.0 * double(kResizingOutlineLimit)));
    if (w % 2 == 0) {
        ++w;
    }
    OutlineCanvas canvas(w);
    // A black frame with a white one just inside it marks the capture square and stays visible
    // over dark and light paint.
    if (capture) {
        canvas.frame(1, w - 2, 0);
        canvas.frame(2, w - 4, 255);
    }
    // Below this radius the two rings would collapse into a blot, so none are drawn. Otherwise a
    // white ring lies half a pixel inside the true radius and a black one half a pixel outside:
    // 19.5 and 20.5 for radius 20.
    if (e >= (m_resizing ? 1.0f : 2.0f)) {
        const float c = float(w) / 2.0f;
        canvas.ellipse(c, c, e - 0.5f, b, g, angle, hard, 255);
        canvas.ellipse(c, c, e + 0.5f, b, g, angle, hard, 0);
    }
    om::RefPtr<ilImage> image = canvas.image();
    // The swap has to happen before m_outline is reassigned, since the view knows the overlay by
    // the old image. An outline not on show is just stored, for placeOutline to add.
    if (m_outline != nullptr) {
        if (TpLSVBase* view = TpToolViewServices::current().currentStackView()) {
            if (view->hasOverlay(m_outline.get())) {
                view->replaceOverlayImage(m_outline.get(), image.get(), true);
            }
        }
    }
    m_outline = image;
}

// A command without a preset counts as media type 0 and gets the pencil image, as does an unlisted
// type. The names are string literals, so the pointer stays valid.
const char16_t* TpBrush::modeIndicatorImageName(int32_t command) {
    om::RefPtr<BrushPreset> preset = TpBrushCommandSource::current().brushForCommand(command);
    const int32_t media = preset != nullptr ? preset->getMediaType() : 0;
    switch (media) {
    case 1:
        return u"modeIndicator_pen.png";
    case 2:
        return u"modeIndicator_brush.png";
    case 3:
        return u"modeIndicator_airbrush.png";
    case 4:
        return u"modeIndicator_marker.png";
    case 5:
    case 20:
    case 21:
    case 22:
    case 23:
    case 25:
    case 26:
        return u"modeIndicator_smear.png";
    case 6:
        return u"modeIndicator_hardEraser.png";
    case 7:
        return u"modeIndicator_chisel.png";
    case 8:
        return u"modeIndicator_felt.png";
    case 9:
        return u"modeIndicator_softEraser.png";
    case 10:
    case 11:
        return u"modeIndicator_floodFill.png";
    case 12:
        return u"modeIndicator_brushBlur.png";
    case 13:
        return u"modeIndicator_brushSharpen.png";
    case INT32_MAX:
        return u"modeIndicator_customBrush.png";
    default:
        return u"modeIndicator_pencil.png";
    }
}

// Follows the selected command, not the preset installed in the paint manager, so a temporary
// switch of the installed preset alone does not change the image.
omString::IString TpBrush::modeIndicatorImage() const { return modeIndicatorImageName(selectedCommand()); }

// Does nothing unless tool 0 is active, which keeps a brush change from overwriting another tool's
// indicator.
void TpBrush::UpdateCurrentToolIcon() {
    TpBrush* brush = g_liveBrush;
    if (brush == nullptr || brush->toolManager() == nullptr || !brush->toolManager()->isToolActive(0)) {
        return;
    }
    setModeIndicator(brush->modeIndicatorImage());
}

// ---- the steady-stroke guide --------------------------------------------------------------------------

namespace {
// Room for 200 pixels in each direction around a centre pixel, the full length of the string at
// smoothness 1.
constexpr int32_t kGuideSide = 401;
// The context is a plain pointer to the tool, so the timer has to be stopped before the tool is
// destroyed.
void steadyTimerTick(void* context) { static_cast<TpBrush*>(context)->steadyStrokeTimerTicked(); }
}  // namespace

// A tick draws nothing; it lets the next guide update force one move, which then clears the flag.
void TpBrush::steadyStrokeTimerTicked() { m_forceRedraw = true; }

void TpBrush::startSteadyStrokeTimer() {
    // Stopping first keeps a repeated start from leaving an earlier timer running with its id
    // lost.
    stopSteadyStrokeTimer();
    m_steadyTimer = platformStartTimer(33, &steadyTimerTick, this);
    m_forceRedraw = true;
}

void TpBrush::stopSteadyStrokeTimer() {
    platformStopTimer(m_steadyTimer);
    m_steadyTimer = 0;
}

void TpBrush::updateSteadyStrokeGuide() {
    if (!isSteadyStroke()) {
        return;
    }
    float c[2] = {m_current[0], m_current[1]};
    ::canvasToView(c[0], c[1]);
    // The square is centred on the painted point, so the pen's end is its offset from there plus
    // 200.5. Painted at (300, 300) with the pen at (340, 300), the string runs from (200.5, 200.5)
    // to (240.5, 200.5).
    const float ex = m_lastPen[0] + 200.5f - c[0], ey = m_lastPen[1] + 200.5f - c[1];
    if (!std::isfinite(ex) || !std::isfinite(ey)) {
        return;
    }
    OutlineCanvas canvas(kGuideSide);
    const float width = TpToolViewServices::current().dpiScale();
    // The solid white line goes down first so that the gaps between the coloured dashes show white
    // and not the artwork.
    canvas.line(200.5f, 200.5f, ex, ey, width, false, 255, 255, 255);
    canvas.line(200.5f, 200.5f, ex, ey, width, true, 128, 128, 255);
    om::RefPtr<ilImage> image = canvas.image();
    TpLSVBase* view = TpToolViewServices::current().currentStackView();
    if (view != nullptr && m_guide != nullptr && view->hasOverlay(m_guide.get())) {
        view->replaceOverlayImage(m_guide.get(), image.get(), false);
    }
    m_guide = image;
    if (view == nullptr) {
        return;
    }
    const float z = ::scaleToView(1.0f);
    // Shifts the square so that its centre falls on the painted point, less half a canvas pixel at
    // the current zoom. With z = 1 and the point (300, 300), left is 99.5 and bottom 100.5,
    // truncated to 99 and 100.
    const float left = c[0] + 0.5f - float(kGuideSide) / 2.0f - z / 2.0f;
    const float bottom = c[1] + 1.5f - float(kGuideSide) / 2.0f - z / 2.0f;
    // Keeps the conversion to int32_t in range; the negated form also turns away NaN.
    if (!(std::fabs(left) < 1e9f) || !(std::fabs(bottom) < 1e9f)) {
        return;
    }
    const int32_t at[2] = {int32_t(left), int32_t(bottom)};
    if (!view->hasOverlay(m_guide.get())) {
        view->addOverlay(m_guide.get(), at, true, 1.0f, true);
    } else {
        // Moves are forced at most at the timer's rate.
        view->moveOverlay(m_guide.get(), at, m_forceRedraw);
        m_forceRedraw = false;
    }
}

// Does not ask whether the steady stroke is on, so a guide still on show can be taken down after
// the switch goes off.
void TpBrush::removeSteadyStrokeGuide() {
    if (m_guide == nullptr) {
        return;
    }
    if (TpLSVBase* view = TpToolViewServices::current().currentStackView()) {
        view->removeOverlay(m_guide.get(), true, true);
    }
    m_guide = nullptr;
}

// The pointer is borrowed and not counted: it must be replaced or set to null before the tool goes
// away, because shouldShowOutline and UpdateCurrentToolIcon read through it whenever it is set.
void TpBrush::registerLiveBrush(TpBrush* brush) { g_liveBrush = brush; }
TpBrush* TpBrush::liveBrush() { return g_liveBrush; }
