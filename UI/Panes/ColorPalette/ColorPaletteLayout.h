#pragma once
// The colour wheel of the colour palette pane: an HSL picker of 150 x 175 with a hue ring (radii 37 to
// 56) around a saturation and lightness diamond (corners 34 from the centre), the colour shown in the
// middle over a transparency checker, and four small controls: the library switch, the transparent-
// colour toggle, the picker button and the opacity regulator. It keeps the colour as hue, saturation
// and lightness, turns presses and drags into colours, and reports them; it never changes the paint
// colour itself.
//
// The ring is not uniform: thirteen hue breakpoints sit 30 degrees apart on it, so that red to yellow
// (0 to 60) takes a third of the ring. Coordinates are the layout's own, y upward, centre (75, 87).
//
// Main thread only.

#include <cstdint>
#include <functional>

#include "Base/CallbackList.h"
#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Image/Base/Image.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Layout/WindowLayoutItem.h"

class TpButton;
class TpPane;
class TpRegulator;
class TpToggleButton;
namespace omUI {
class EditBox;
class GenericLayoutItemRep;
}  // namespace omUI

// Hue (degrees) to the ring's angle (radians, counter-clockwise from +x) and back.
double hueToAngle(double hue);
double angleToHue(double angle);
// Each of red, green and blue times percent / 100, alpha percent / 100, clamped.
PaintColor withOpacity(const PaintColor& colour, int32_t percent);
// All four components equal.
inline bool sameColor(const PaintColor& a, const PaintColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

class TpColorTransparencyButton : public omUI::WindowLayoutItem {
public:
    TpColorTransparencyButton(uint32_t kind, const omString::CString& name);
    ~TpColorTransparencyButton() override;

    // The swatch shows the colour over the toggle's ground; the same colour again repaints only when
    // forced.
    void setColor(const PaintColor& colour, bool force);
    const PaintColor& shownColor() const { return m_shown; }
    void loadImages();
    ilImage* swatch() const { return m_swatch.get(); }
    int32_t repaints() const { return m_repaints; }

    bool handleMouse(omUI::MouseEvent& event) override;

    // uint32_t kind.
    CallbackList clicked;
    CallbackList doubleClicked;

private:
    uint32_t m_kind;
    om::RefPtr<omUI::GenericLayoutItemRep> m_rep;
    om::RefPtr<ilImage> m_mask;
    om::RefPtr<ilImage> m_swatch;
    om::RefPtr<ilImage> m_ground;
    PaintColor m_shown{0, 0, 0, 0};
    int32_t m_repaints = 0;
};

class TpColorPaletteLayout : public omUI::WindowLayout {
public:
    enum Region : int32_t { kNone = 0, kRing = 1, kDiamond = 2 };
    enum Kind : uint32_t { kPicker = 0, kLibrarySwitch = 1, kTransparentToggle = 2 };
    static constexpr int32_t kWidth = 150, kHeight = 175, kCentreX = 75, kCentreY = 87;

    // editBox: the pane's number field for typing the opacity, or null.
    TpColorPaletteLayout(const omString::CString& name, omUI::EditBox* editBox, TpPane* pane);
    ~TpColorPaletteLayout() override;

    // The colour's hue, saturation and lightness (its alpha ignored; a grey keeps the last hue).
    void setColor(const PaintColor& colour);
    void setOpacity(int32_t percent);
    // 0: the transparent toggle shown, the regulator hidden; 1: both hidden; 2: the regulator shown.
    void setTransparencyMode(int32_t mode);
    void showButtons();
    void setTransparentSwatch(const PaintColor& colour);
    void loadImages();
    void renderCurrent();
    void repaintSwatch();

    // hslToRgb of the held hue, saturation and lightness, opaque, clamped.
    PaintColor currentColor() const;
    float hue() const { return m_hue; }
    float saturation() const { return m_saturation; }
    float lightness() const { return m_lightness; }
    int32_t opacity() const { return m_opacity; }
    int32_t transparencyMode() const { return m_transparencyMode; }
    int32_t dragRegion() const { return m_dragRegion; }
    // The pixels the rep shows; null until the images are loaded.
    ilImage* canvas() const { return m_canvas.get(); }
    // The hue and diamond markers in canvas pixels.
    void markerPositions(int32_t hue[2], int32_t diamond[2]) const;

    Region regionAt(double x, double y) const;
    double angleOf(double x, double y) const;
    // Saturation and lightness of a diamond point; a point outside it moved onto its edge (or a corner
    // within 5 degrees of the axes) first by constrainToDiamond.
    void slFromPoint(double x, double y, float& saturation, float& lightness) const;
    void constrainToDiamond(double& x, double& y) const;

    TpToggleButton* librarySwitch() const { return m_librarySwitch.get(); }
    TpColorTransparencyButton* transparentToggle() const { return m_transparentToggle.get(); }
    TpButton* pickerButton() const { return m_pickerButton.get(); }
    TpRegulator* regulator() const { return m_regulator.get(); }

    // The wheel takes the pointer only while the test answers true (the pane's controller is open); no
    // test: always.
    void setOpenTest(std::function<bool()> test) { m_isOpen = std::move(test); }
    bool handleMouse(omUI::MouseEvent& event) override;

    CallbackList pickerClicked;
    CallbackList librarySwitchClicked;
    CallbackList transparentClicked;
    // const PaintColor&: a press on the ring or the diamond; each drag step after it; its release.
    CallbackList colorPressed;
    CallbackList colorChanging;
    CallbackList colorCommitted;
    // int32_t: the regulator's value was committed.
    CallbackList opacityChanged;
    // bool: the regulator's text field opened or closed.
    CallbackList opacityEditing;
    CallbackList trackingCallbacks;

private:
    void press(double x, double y);
    void drag(double x, double y);
    void endGesture();
    void render(const PaintColor& colour);
    void renderSplit(const PaintColor& last, const PaintColor& current);
    void compose(ilImage* centre);
    void controlClicked(uint32_t kind);
    void regulatorValueChanged(int32_t value, bool first, bool committed, bool started);
    void editingChanged(bool editing) { opacityEditing.emitBool(editing); }
    void refreshToggleTooltip(int32_t command);

    TpPane* m_pane;
    float m_hue = 0, m_saturation = 0, m_lightness = 0;
    int32_t m_opacity = 100;
    int32_t m_previousOpacity = 100;
    int32_t m_dragRegion = kNone;
    bool m_pressedInWheel = false;
    PaintColor m_colorBeforePress{0, 0, 0, 1};
    int32_t m_transparencyMode = -1;
    om::RefPtr<TpToggleButton> m_librarySwitch;
    om::RefPtr<TpColorTransparencyButton> m_transparentToggle;
    om::RefPtr<TpButton> m_pickerButton;
    om::RefPtr<TpRegulator> m_regulator;
    om::RefPtr<omUI::GenericLayoutItemRep> m_rep;
    om::RefPtr<ilImage> m_wheelMask, m_canvas, m_background, m_lastMask, m_lastScratch, m_currentMask,
        m_currentScratch, m_diamondMask, m_diamondScratch, m_hueRing, m_marker, m_opacityBackground;
    CallbackConnection* m_registryConnection = nullptr;
    std::function<bool()> m_isOpen;
};
