/*
 * Turns pen drags on a round swatch into saturation or lightness changes, and composes the picture
 * that shows the result. A press records the start point, the first drag past the threshold
 * captures the current colour as HSL and fixes what will change, later drags move that value, and
 * the release commits it through setColor. The drag works on the HSL fields alone, so the current
 * colour stays untouched until release. All painting goes into m_composed, and does nothing until
 * drawOverlay has loaded the images.
 */
#include "UI/MarkingMenus/Puck/ColorIndicator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Base/ColorSpace.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Tools/Framework/HudText.h"
#include "XML/UserPreferences.h"

using omString::IString;

namespace {

// Unscaled lengths, with the centre measured from the view's position. Each use applies the
// interface scale itself.
constexpr float kCentre = 47.0f, kRadius = 25.0f, kThreshold = 16.0f;

// The members are references from the registration, not copies, so each read during a drag goes to
// the registered value.
struct DragPreferences {
    bool& brightnessSaturation = omUserPreference::registerBool(u"Enable Color Brightness Saturation", true, 0);
    bool& brightnessOnly = omUserPreference::registerBool(u"Enable Color Brightness Only", false, 0);
    bool& saturationOnly = omUserPreference::registerBool(u"Enable Color Saturation Only", false, 0);
};

// Registration happens on the first call. The constructor makes that call, so the preferences
// exist before any drag.
DragPreferences& dragPrefs() {
    static DragPreferences prefs;
    return prefs;
}

om::RefPtr<ilImage> maskOf(const char16_t* name) {
    om::RefPtr<ilImage> picture = loadViewImage(IString(name));
    return picture ? om::RefPtr<ilImage>(createAlphaMask(picture.get()).get()) : nullptr;
}

om::RefPtr<ilImage> blankLike(ilImage* image) {
    return image != nullptr ? om::RefPtr<ilImage>(blankImageLike(image).get()) : nullptr;
}

// The image filled with the colour (each component held to 0..1 before it is packed), then cut by the
// mask over their common area.
void fillWithColor(ilImage* image, ilImage* mask, const PaintColor& colour) {
    if (image == nullptr) {
        return;
    }
    PaintColor c = colour;
    // A NaN would pass through std::clamp unchanged, so non-finite components are set to 0
    // instead; that includes infinity.
    for (float* v : {&c.red, &c.green, &c.blue, &c.alpha}) {
        *v = std::isfinite(*v) ? std::clamp(*v, 0.0f, 1.0f) : 0.0f;
    }
    fillImage(image, c);
    // Without a mask the whole rectangle keeps the colour.
    if (mask != nullptr) {
        blendImageInto(mask, image);
    }
}

// Asks for the manager to be created if there is none yet, then reads the pointer again. If it is
// still null, the key itself serves as the text.
IString localized(const char16_t* key) {
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(IString(key))
                                                 : IString(key);
}

// The read-out's pattern with its "%d" replaced by the number and "%%" by "%".
IString readout(const char16_t* pattern, int32_t value) {
    // The scan goes byte by byte, which suits UTF-8 because '%' never occurs inside a multi-byte
    // character. With 42, "Saturation: %d%%" becomes "Saturation: 42%"; any other use of '%' is
    // copied as it stands.
    const std::string text = localized(pattern).asUTF8();
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'd') {
            out += std::to_string(value);
            ++i;
        } else if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += text[i];
        }
    }
    return IString(out.c_str(), omString::kUTF8Encoding);
}

// Absorbs the rounding left by the HSL conversion: 0.99995 becomes exactly 1, while 0.999 is kept.
float snap(float v) { return std::fabs(v) < 1e-4f ? 0.0f : (std::fabs(v - 1.0f) < 1e-4f ? 1.0f : v); }

}  // namespace

TpColorIndicator::TpColorIndicator(const TpViewPoint& position, int32_t id) : TpView(position, id) { dragPrefs(); }

TpColorIndicator::~TpColorIndicator() = default;

// Rounded to the nearest pixel: a scale of 1.1 gives 17.6, hence 18.
int32_t TpColorIndicator::dragThreshold() { return int32_t(kThreshold * viewScale() + 0.5f); }

// Only the disc counts, not the view's rectangle, and a point exactly on the radius is outside.
// The squares are compared in 64 bits, which avoids a square root and 32-bit overflow.
bool TpColorIndicator::hitTest(const TpPenEvent& event) {
    if (!isShown()) {
        return false;
    }
    const TpViewPoint at = roundedEventPoint(event), p = pixelPosition();
    const int64_t dx = at.x - p.x - scaleToCanvasPixels(kCentre), dy = at.y - p.y - scaleToCanvasPixels(kCentre);
    const int64_t r = scaleToCanvasPixels(kRadius);
    return dx * dx + dy * dy < r * r;
}

bool TpColorIndicator::onPress(const TpPenEvent& event) {
    if (!isEnabled()) {
        return false;
    }
    m_dragPoint = roundedEventPoint(event);
    m_dragging = false;
    m_axisLocked = false;
    TpView::onPress(event);
    return true;
}

bool TpColorIndicator::onDrag(const TpPenEvent& event) {
    if (!isEnabled()) {
        return false;
    }
    const TpViewPoint at = roundedEventPoint(event);
    if (!m_dragging) {
        const int32_t t = dragThreshold();
        const int32_t dx = at.x - m_dragPoint.x, dy = at.y - m_dragPoint.y;
        // At a threshold of 16, a move of 16 on both axes is still a possible click and 17 on
        // either starts the drag. The event is consumed in both cases.
        if (std::abs(dx) <= t && std::abs(dy) <= t) {
            return true;
        }
        DragPreferences& prefs = dragPrefs();
        // The single-value preferences win over the combined one, brightness first. In the
        // combined case the direction decides: 20 across and 10 down picks saturation, and a tie
        // picks lightness.
        if (prefs.brightnessOnly) {
            m_dragMode = kLightness;
            m_axisLocked = true;
        } else if (prefs.saturationOnly) {
            m_dragMode = kSaturation;
            m_axisLocked = true;
        } else if (prefs.brightnessSaturation && !m_axisLocked) {
            m_dragMode = std::abs(dx) > std::abs(dy) ? kSaturation : kLightness;
            m_axisLocked = true;
        }
        setPressed(false);
        // Measuring restarts here, so the travel spent on passing the threshold does not make the
        // value jump; this first step has a delta of 0.
        m_dragPoint = at;
        const ColorTriple hsl = rgbToHsl(ColorTriple(m_current.red, m_current.green, m_current.blue));
        // A negative hue from rgbToHsl is replaced by 0 before it is kept for the whole drag.
        m_hue = hsl.c0 < 0 ? 0.0f : hsl.c0;
        m_saturation = hsl.c1;
        m_lightness = hsl.c2;
        // The colour at the start of the drag becomes the one shown for comparison in the two
        // halves.
        m_last = m_current;
        m_dragging = true;
    }
    const float dx = float(at.x - m_dragPoint.x) / kTravel, dy = float(at.y - m_dragPoint.y) / kTravel;
    // The longer axis supplies the step, whatever value is being changed. A step of (30, -50)
    // pixels gives -0.1.
    const float delta = std::fabs(dx) >= std::fabs(dy) ? dx : dy;
    if (m_dragMode == kSaturation) {
        changeSaturation(delta);
    } else if (m_dragMode == kLightness) {
        changeLightness(delta);
    }
    // Steps run from event to event, so turning back at the end of the range takes effect at once:
    // 0.95 plus 0.1 stops at 1, and a step of -0.1 then gives 0.9.
    m_dragPoint = at;
    return true;
}

void TpColorIndicator::changeSaturation(float delta) {
    changeValue(m_saturation, delta, u"Saturation: %d%%");
}

void TpColorIndicator::changeLightness(float delta) {
    changeValue(m_lightness, delta, u"Luminance: %d%%");
}

// The reference must be to m_saturation or m_lightness, because colorFromHsl reads those fields
// after the update. Painting comes before the listener call, since the pad copies the composed
// image from inside it.
void TpColorIndicator::changeValue(float& value, float delta, const char16_t* readoutFormat) {
    value = std::clamp(value + delta, 0.0f, 1.0f);
    paintTwoColors(m_last, colorFromHsl());
    TpHudReadout& hud = TpHudReadout::instance();
    hud.setHUDText(readout(readoutFormat, int32_t(value * 100.0f + 0.5f)));
    hud.showHUD();
    if (m_colorListener != nullptr) {
        m_colorListener->onColorChanging(colorFromHsl(), nullptr);
    }
}

bool TpColorIndicator::onRelease(const TpPenEvent& event) {
    if (!isEnabled()) {
        return false;
    }
    if (m_dragging) {
        const PaintColor chosen = colorFromHsl();
        // Setting the colour first means the listener finds the swatch already repainted in one
        // colour.
        setColor(chosen);
        if (m_colorListener != nullptr) {
            m_colorListener->onColorChanged(chosen, nullptr);
        }
        TpHudReadout::instance().hideHUD();
    }
    TpView::onRelease(event);
    return true;
}

void TpColorIndicator::onClick(const TpPenEvent& event) {
    (void)event;
    if (isShown() && m_clickListener != nullptr) {
        m_clickListener->onViewClicked(this);
    }
}

PaintColor TpColorIndicator::colorFromHsl() const {
    const ColorTriple rgb = hslToRgb(ColorTriple(m_hue, m_saturation, m_lightness));
    // The result is opaque even if the drag began on a translucent colour.
    return PaintColor{snap(rgb.c0), snap(rgb.c1), snap(rgb.c2), 1.0f};
}

void TpColorIndicator::setColor(const PaintColor& colour) {
    // The pad passes the chosen colour back here after a release. Without this check that second
    // call would overwrite m_last with the new colour.
    if (colour.red == m_current.red && colour.green == m_current.green && colour.blue == m_current.blue &&
        colour.alpha == m_current.alpha) {
        return;
    }
    m_last = m_current;
    m_current = colour;
    paintSingleColor(colour);
}

// ---- images ------------------------------------------------------------------------------------------------

void TpColorIndicator::drawOverlay() { loadImages(); }

void TpColorIndicator::loadImages() {
    if (m_loaded) {
        return;
    }
    m_indicatorMask = maskOf(u"color_puck_indicator_mask.png");
    m_composed = blankLike(m_indicatorMask.get());
    m_background = loadViewImage(IString(u"color_puck_indicator_bkg.png"));
    // Paints any colour that was set before loading, when paintSingleColor had no image to work
    // on.
    paintSingleColor(m_current);
    m_lastMask = maskOf(u"color_puck_last_mask.png");
    m_currentMask = maskOf(u"color_puck_current_mask.png");
    m_upMask = maskOf(u"color_puck_up_mask.png");
    m_downMask = maskOf(u"color_puck_down_mask.png");
    m_lastHalf = blankLike(m_lastMask.get());
    m_currentHalf = blankLike(m_currentMask.get());
    // If the indicator mask was missing there is no composed image, and the next drawOverlay tries
    // again.
    m_loaded = m_composed != nullptr;
}

void TpColorIndicator::resetImages() {
    m_loaded = false;
    m_composed = nullptr;
    refreshView();
}

void TpColorIndicator::paintSingleColor(const PaintColor& colour) {
    if (!m_composed) {
        return;
    }
    fillWithColor(m_composed.get(), m_indicatorMask.get(), colour);
    if (m_background) {
        // The composite is a new image, so a pointer taken from composedImage earlier no longer
        // follows the swatch.
        m_composed = om::RefPtr<ilImage>(composeImageOver(m_composed.get(), m_background.get()).get());
    }
}

void TpColorIndicator::paintTwoColors(const PaintColor& last, const PaintColor& current) {
    if (!m_composed) {
        return;
    }
    ilImage* currentMask = m_currentMask.get();
    ilImage* lastMask = m_lastMask.get();
    bool halves = true;
    // With the combined preference on, a lightness drag splits the swatch by the up and down
    // masks. Otherwise the current and last masks are used, also for lightness when only one value
    // may change.
    if (dragPrefs().brightnessSaturation) {
        if (m_dragMode == kLightness) {
            currentMask = m_upMask.get();
            lastMask = m_downMask.get();
        } else if (m_dragMode != kSaturation) {
            halves = false;
        }
    }
    if (halves) {
        fillWithColor(m_lastHalf.get(), lastMask, last);
        fillWithColor(m_currentHalf.get(), currentMask, current);
        // Cleared first so that the previous step does not show through where the halves are
        // transparent.
        fillImage(m_composed.get(), PaintColor{0, 0, 0, 0});
        for (ilImage* half : {m_lastHalf.get(), m_currentHalf.get()}) {
            if (half != nullptr) {
                om::RefPtr<ilImage> over(composeImageOver(half, m_composed.get()).get());
                if (over) {
                    m_composed = over;
                }
            }
        }
    }
    if (m_background) {
        m_composed = om::RefPtr<ilImage>(composeImageOver(m_composed.get(), m_background.get()).get());
    }
}
