// The colours the editor derives from its state: the wheel's hue mapping, the harmonies, the five
// gradient lists, the three random-colour generators and the linear interpolation the pages call.

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "Colors/Model/ColorHistory.h"
#include "Colors/Model/CustomColorPalette.h"
#include "Colors/Model/CustomColorSet.h"
#include "Colors/Model/CustomColorSets.h"
#include "Colors/Model/UserGradients.h"
#include "Image/Adjust/ColorAdjust.h"
#include "Toolkit/Graphics/HueWheel.h"
#include "UI/Colors/Editors/ColorEditorWindow.h"

namespace {

// The omUI wheel functions work in radians, while hues and angles in this code are in degrees.
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Into 0..360 for the harmonies' offsets.
double wrapDegrees(double x) { return std::fmod(x + 360.0, 360.0); }

// The wheel's non-finite input answers 0 rather than spinning.
double finiteOrZero(double x) { return std::isfinite(x) ? x : 0.0; }

// Snaps each component within 0.0001 of 0 or 1.
float snappedUnit(float v) { return v < 0.0001f ? 0.0f : v > 0.9999f ? 1.0f : v; }

PaintColor snappedPaintColor(float r, float g, float b, float a) { return {snappedUnit(r), snappedUnit(g), snappedUnit(b), snappedUnit(a)}; }

// A uniform index in 0..n-1 that differs from the previous one while n > 1; the memory follows the list.
template <class Key>
int drawOtherIndex(int n, const Key& list, Key& lastList, int& lastIndex) {
    // A new source forgets the previous index, so its first draw may be any entry. Only the key is
    // compared: a list that changes under the same key keeps its memory.
    if (list != lastList) {
        lastList = list;
        lastIndex = -1;
    }
    // n must be above 0; both callers return the active colour for an empty list before they get
    // here.
    int index = int(QRandomGenerator::global()->bounded(quint64(n)));
    // Redraws until the index differs, which leaves the other entries equally likely: with n = 3
    // and a last index of 1, the result is 0 or 2. The n > 1 test is what ends the loop for a
    // single-entry list.
    while (n > 1 && index == lastIndex) {
        index = int(QRandomGenerator::global()->bounded(quint64(n)));
    }
    lastIndex = index;
    return index;
}

// Spreads two end colours over 256 opaque entries. Dividing by 255 makes entry 0 the first colour
// and entry 255 the second; from black to white, entry 51 is 0.2 grey.
QList<QColor> expandedUserGradient(const QColor& first, const QColor& second) {
    QList<QColor> colors;
    colors.reserve(256);
    for (int i = 0; i < 256; ++i) {
        const double t = i / 255.0;
        colors.append(QColor::fromRgbF(float(first.redF() + (second.redF() - first.redF()) * t),
                                       float(first.greenF() + (second.greenF() - first.greenF()) * t),
                                       float(first.blueF() + (second.blueF() - first.blueF()) * t), 1.0f));
    }
    return colors;
}

}  // namespace

// Hues are not spaced evenly by their own degrees on the wheel, so the harmonies go from hue to
// wheel angle, add their offset there and come back through angleToHue.
double TpQColorEditorWindow::hueToAngle(double hue) const {
    return omUI::hueToWheelAngle(finiteOrZero(hue)) * kDegreesPerRadian;
}

double TpQColorEditorWindow::angleToHue(double angle) const {
    return omUI::wheelAngleToHue(finiteOrZero(angle) / kDegreesPerRadian);
}

QColor TpQColorEditorWindow::interpolateColorLinear(QColor c1, QColor c2, double t) {
    // A t outside 0..1 extrapolates and is then held at the limits: from 0.2 to 0.6 with t = 3 the
    // sum is 1.4, which becomes 1. Alpha is mixed in the same way.
    const auto mix = [t](float a, float b) { return std::clamp(float(a + (b - a) * t), 0.0f, 1.0f); };
    return QColor::fromRgbF(mix(c1.redF(), c2.redF()), mix(c1.greenF(), c2.greenF()), mix(c1.blueF(), c2.blueF()),
                            mix(c1.alphaF(), c2.alphaF()));
}

// ---- harmonies: offsets on the wheel from the stored hue's angle ------------------------------------

// colour(a): the hue at wheel angle a with the stored saturation and lightness.
#define QS_HARMONY_COLOR(a) QColor::fromHslF(float(angleToHue(wrapDegrees(a)) / 360.0), float(s), float(l), 1.0f)

QList<QColor> TpQColorEditorWindow::analogousColors() const {
    // Saturation and lightness are stored as 0..255 and divided down to the 0..1 that fromHslF
    // takes. The macro picks up s and l by name, so each function that uses it must declare both.
    const double A = hueToAngle(m_hue), s = m_hslSaturation / 255, l = m_hslLightness / 255;
    // The order is part of the result: the stored colour itself is the third entry. With A = 10
    // the last angle is -20, which wraps to 340.
    return {QS_HARMONY_COLOR(A + 60), QS_HARMONY_COLOR(A + 30), QS_HARMONY_COLOR(A), QS_HARMONY_COLOR(A - 30)};
}

QList<QColor> TpQColorEditorWindow::complementaryColor() const {
    const double A = hueToAngle(m_hue), s = m_hslSaturation / 255, l = m_hslLightness / 255;
    return {QS_HARMONY_COLOR(A + 180)};
}

QList<QColor> TpQColorEditorWindow::splitComplementaryColors() const {
    const double A = hueToAngle(m_hue), s = m_hslSaturation / 255, l = m_hslLightness / 255;
    return {QS_HARMONY_COLOR(A + 210), QS_HARMONY_COLOR(A + 150)};
}

QList<QColor> TpQColorEditorWindow::triadicColors() const {
    const double A = hueToAngle(m_hue), s = m_hslSaturation / 255, l = m_hslLightness / 255;
    // The base takes the stored hue directly instead of passing it through the wheel and back, so
    // it gains no rounding from the two conversions. It sits at index 1, here and in
    // tetradicColors.
    const QColor base = QColor::fromHslF(float(wrapDegrees(m_hue) / 360.0), float(s), float(l), 1.0f);
    return {QS_HARMONY_COLOR(A + 120), base, QS_HARMONY_COLOR(A + 240)};
}

QList<QColor> TpQColorEditorWindow::tetradicColors() const {
    const double A = hueToAngle(m_hue), s = m_hslSaturation / 255, l = m_hslLightness / 255;
    const QColor base = QColor::fromHslF(float(wrapDegrees(m_hue) / 360.0), float(s), float(l), 1.0f);
    return {QS_HARMONY_COLOR(A + 90), base, QS_HARMONY_COLOR(A + 270), QS_HARMONY_COLOR(A + 180)};
}

#undef QS_HARMONY_COLOR

// ---- gradient lists of the preview colour ------------------------------------------------------------

QList<QColor> TpQColorEditorWindow::hueGradientColors() const {
    const QColor& p = m_previewColor;
    // Starts from the preview colour, not from m_hue as the harmonies do. For a grey the hue is -1
    // and this angle goes unused.
    const double A = hueToAngle(p.hslHue());
    QList<QColor> colors;
    // Nine colours 40 degrees apart on the wheel, from A - 160 to A + 160, with the preview's own
    // hue in the middle at index 4. The remainder by 360 in the loop turns a hue of 360 into 0, as
    // fromHsl takes 0..359.
    for (int i = -4; i <= 4; ++i) {
        // An achromatic colour keeps its hue of -1, so the whole row stays grey.
        const int hue = p.hslHue() < 0 ? -1 : int(angleToHue(wrapDegrees(A + 40.0 * i))) % 360;
        colors.append(QColor::fromHsl(hue, p.hslSaturation(), p.lightness(), 255));
    }
    return colors;
}

QList<QColor> TpQColorEditorWindow::saturationGradientColors() const {
    const QColor& p = m_previewColor;
    QList<QColor> colors;
    for (int i = 0; i <= 8; ++i) {
        // Falls in eighths from the full saturation to 0: a saturation of 0.8 gives 0.8, 0.7, 0.6
        // and so on down to 0.
        colors.append(QColor::fromHslF(p.hslHueF(), float(p.hslSaturationF() * (1 - 0.125 * i)), p.lightnessF(), 1.0f));
    }
    return colors;
}

QList<QColor> TpQColorEditorWindow::lightnessGradientColors() const {
    const QColor& p = m_previewColor;
    const float h = p.hslHueF(), s = p.hslSaturationF(), l = p.lightnessF();
    QList<QColor> colors;
    // Four steps from white towards the preview, then the preview, then four steps down to black.
    // A lightness of 0.6 gives 1, 0.9, 0.8, 0.7, then 0.6, then 0.45, 0.3, 0.15 and 0.
    for (int i = 0; i <= 3; ++i) {
        colors.append(QColor::fromHslF(h, s, float(1 + (l - 1) * 0.25 * i), 1.0f));
    }
    // Appended as it is, so this entry keeps the preview's alpha while its neighbours are opaque.
    colors.append(p);
    for (int j = 1; j <= 4; ++j) {
        // The lower bound catches a last step that rounding would put slightly below 0, outside
        // what fromHslF accepts.
        colors.append(QColor::fromHslF(h, s, std::max(0.0f, float(l - l * 0.25 * j)), 1.0f));
    }
    return colors;
}

QList<QColor> TpQColorEditorWindow::complementaryGradientColors() const {
    const QColor& p = m_previewColor;
    const double A = hueToAngle(p.hslHue());
    const double C = wrapDegrees(A + 180);
    QList<QColor> colors;
    for (int i = 0; i <= 8; ++i) {
        // The difference between A and C is 180 whether or not C wrapped, so the steps are 22.5
        // degrees and run upwards from A. With A = 200, C is 20 and the row goes 200, 222.5 and on
        // to 380, which wraps to 20.
        const int hue = p.hslHue() < 0 ? -1 : int(angleToHue(wrapDegrees(std::abs(C - A) * 0.125 * i + A))) % 360;
        colors.append(QColor::fromHsl(hue, p.hslSaturation(), p.lightness(), 255));
    }
    return colors;
}

QList<QColor> TpQColorEditorWindow::grayscaleGradientColors() const {
    const QColor& p = m_previewColor;
    QList<QColor> colors;
    for (int i = 0; i <= 8; ++i) {
        // Zero saturation makes each entry grey whatever the hue; a lightness of 200 gives 200,
        // 175, 150 and so on to 0.
        colors.append(QColor::fromHsl(p.hslHue(), 0, int(p.lightness() * (1 - 0.125 * i)), 255));
    }
    return colors;
}

// ---- random colours ---------------------------------------------------------------------------------

void TpQColorEditorWindow::setBrushColorJittersHSL(int H, int S, int L) {
    // The ranges are copied when the generator is installed, so a changed range needs a new
    // installation. The active colour is read through this at each call, so it is always current,
    // and the generator must not be called once the window is gone.
    installBrushColorJitter([this, H, S, L]() -> PaintColor {
        const QColor active = m_activeColor;
        float h = 0, s = 0, l = 0;
        adjRgbToHls(float(active.red()), float(active.green()), float(active.blue()), h, s, l);
        // The span is twice H, and 0 leaves the hue alone and avoids a remainder by zero. For h =
        // 10 and H = 20 the draw runs from -10 to 29; values at or below 0 get 360 added, so -10
        // becomes 350.
        const int hueSpan = int((h + H) - (h - H));
        if (hueSpan > 0) {
            float hue = (h - H) + float(std::rand() % hueSpan);
            hue = hue > 0 ? float(int(hue) % 360) : hue + 360;
            h = hue;
        }
        // Saturation is 0..1 here while S is on a 0..255 scale, and the draw is made in whole
        // percent. For s = 0.5 and S = 255 the limits are 0 and 100, giving 0 to 0.99.
        const float sLow = std::max(0.0f, s - S / 255.0f) * 100, sHigh = std::min(s + S / 255.0f, 1.0f) * 100;
        if (const int n = int(sHigh - sLow); n > 0) {
            s = (float(std::rand() % n) + sLow) / 100;
        }
        // Lightness stays on the 0..255 scale. For l = 250 and L = 20 the limits are 230 and 255,
        // so the draw gives 230 to 254; the upper limit itself is not drawn.
        const float lLow = std::max(0.0f, l - L), lHigh = std::min(l + L, 255.0f);
        if (const int n = int(lHigh - lLow); n > 0) {
            l = float(std::rand() % n) + lLow;
        }
        float r = 0, g = 0, b = 0;
        adjHlsToRgb(h, s, l, r, g, b);
        return snappedPaintColor(r / 255, g / 255, b / 255, 1);
    });
}

void TpQColorEditorWindow::setBrushColorJittersActivePalette() {
    installBrushColorJitter([this]() -> PaintColor {
        // The statics outlive the lambda, so reinstalling the generator does not allow an
        // immediate repeat. The stored pointer only identifies the palette and is not
        // dereferenced.
        static const TpCustomColorPalette* lastPalette = nullptr;
        static int lastIndex = -1;
        // The set and its palette are looked up at each call, so a switch of palette takes effect
        // without a new installation.
        TpCustomColorSet* set = TpCustomColorSets::instance()->currentSet();
        const TpCustomColorPalette* palette = set != nullptr ? set->currentPalette() : nullptr;
        if (palette == nullptr || palette->colorList().isEmpty()) {
            // An empty source would paint transparent, that is erase: keep the active colour instead.
            return toPaintColor(m_activeColor);
        }
        const QList<QColor>& colors = palette->colorList();
        return toPaintColor(colors[drawOtherIndex(int(colors.size()), palette, lastPalette, lastIndex)]);
    });
}

QList<QColor> TpQColorEditorWindow::pinnedGradientColors() const {
    switch (m_pinnedGradient) {
    case PinnedHue:
        return hueGradientColors();
    case PinnedSaturation:
        return saturationGradientColors();
    case PinnedLightness:
        return lightnessGradientColors();
    case PinnedComplementary:
        return complementaryGradientColors();
    case PinnedGrayscale:
        return grayscaleGradientColors();
    case PinnedCustom1:
    case PinnedCustom2:
    case PinnedCustom3:
    case PinnedCustom4: {
        // Maps the custom entries to 0..3, for example PinnedCustom3 (7) to 2. A gradient that is
        // absent or has fewer than two colours gives an empty list.
        const int k = int(m_pinnedGradient) - PinnedCustom1;
        const QList<QList<QColor>> gradients = m_userGradients->colors();
        if (k >= gradients.size() || gradients[k].size() < 2) {
            return {};
        }
        return expandedUserGradient(gradients[k][0], gradients[k][1]);
    }
    case PinnedColorHistory:
        return TpColorHistory::instance()->colors();
    }
    return {};
}

void TpQColorEditorWindow::setBrushColorJittersPinnedGradient() {
    installBrushColorJitter([this]() -> PaintColor {
        static PinnedGradient lastGradient = PinnedColorHistory;
        static int lastIndex = -1;
        // Rebuilt at each call, so the random colours follow the preview colour, the user
        // gradients and the history as they change. An empty list falls back to the active colour.
        const QList<QColor> colors = pinnedGradientColors();
        if (colors.isEmpty()) {
            return toPaintColor(m_activeColor);
        }
        return toPaintColor(colors[drawOtherIndex(int(colors.size()), m_pinnedGradient, lastGradient, lastIndex)]);
    });
}

PaintColor TpQColorEditorWindow::toPaintColor(const QColor& color) {
    return snappedPaintColor(color.redF(), color.greenF(), color.blueF(), color.alphaF());
}
