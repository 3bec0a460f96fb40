#pragma once
// TpColorPalettePane: the window of the colour palette pane, a popup pane over the canvas holding the
// colour wheel and, with the library switch on, the flat and gradient colour libraries around it in a
// grid of two by two cells (cells 0 and 1 the lower row, 0 and 2 the left column). It builds its content
// once, arranges the libraries on the side of the wheel where the main window has room, places itself
// so that the wheel is centred on a requested point and stays there when the libraries come and go, and
// fades out after the pointer leaves it or when its controller asks: fully opaque for 0.25 s, then to
// nothing within 0.15 s, then closed. Every decision about colours is its controller's.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <map>

#include "Base/PaintColor.h"
#include "Toolkit/Panes/Pane.h"
#include "UI/Panes/ColorPalette/ColorLibraryLayout.h"
#include "UI/Panes/ColorPalette/ColorPaletteLayout.h"

class omTimer;
namespace omUI {
class NumEditBox;
}  // namespace omUI

class TpColorPalettePane : public TpPane {
public:
    enum Content : int32_t { kWheel = 1, kFlat = 2, kGradient = 4, kEmpty = 8 };
    using Arrangement = std::array<int32_t, 4>;
    static constexpr int32_t kCellWidth = 150, kCellHeight = 175;
    static constexpr double kFadeHold = 0.25, kFadeLength = 0.15, kFadeStep = 0.010000001;

    TpColorPalettePane();
    ~TpColorPalettePane() override;

    // ---- what the controller calls (nothing visible before the window exists) -----------------------------
    void refreshFlatLibrary();
    void refreshGradientLibrary();
    void setFlatChipImage(int32_t n, ilImage* image);
    void setGradientChipImage(int32_t n, ilImage* image);
    void setFlatDragImage(ilImage* image);
    void setGradientDragImage(ilImage* image);
    void setFlatLibraryVisible(bool on);
    void setGradientLibraryVisible(bool on);
    bool isFlatLibraryVisible() const;
    bool isGradientLibraryVisible() const;
    void setWheelColor(const PaintColor& colour);
    void setWheelOpacity(int32_t percent);
    void setTransparencyMode(int32_t mode);
    void setTransparentSwatch(const PaintColor& colour);
    // keep: the wheel keeps its place on the screen (the library switch); false at an opening.
    void arrange(bool keep);
    // The wheel's centre on the point of the main window's client area (logical units), held inside it.
    void placeAt(double x, double y);
    void startFade();
    void stopFade(bool keepOpen);
    // One tick of the fade timer (10 ms).
    void fadeTick();
    bool isFading() const { return m_fadeElapsed > 0; }
    bool isFadeRunning() const;
    double fadeElapsed() const { return m_fadeElapsed; }
    float windowOpacity() const;
    // (105 s, 28 s) and (35 s, 35 s) pixels, s the interface scale.
    void currentChipSize(int32_t& width, int32_t& height) const;
    void libraryChipSize(int32_t& width, int32_t& height) const;

    TpColorPaletteLayout* wheel() const { return m_wheel.get(); }
    TpColorLibraryLayout* flatLibrary() const { return m_flatLibrary.get(); }
    TpColorLibraryLayout* gradientLibrary() const { return m_gradientLibrary.get(); }
    omUI::WindowLayout* cell(int32_t index) const;
    const Arrangement& currentArrangement() const { return m_currentArrangement; }
    int32_t paletteCell() const { return m_paletteCell; }
    int32_t arrangementCode() const { return m_arrangementCode; }
    bool isOpacityEditing() const { return m_opacityEditing; }
    omUI::NumEditBox* opacityEditBox() const { return m_opacityEditBox.get(); }
    // The arrangement of each code.
    static const std::map<int32_t, Arrangement>& arrangements();
    // Whether the program's panes are popups (the toolkit's default): only then has the pane a number
    // field for typing the opacity. Off until set.
    static void setPopupPanes(bool popup) { s_popupPanes = popup; }

    // ---- the pane framework -------------------------------------------------------------------------------
    void initialize() override;
    void onImplementationCreated() override;
    bool resetItemReps() override;
    bool onMouseEvent(omUI::MouseEvent& event) override;
    bool leaveItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) override;
    bool onWheelEvent(omUI::WheelEvent& event) override;
    bool onLeave() override;

    CallbackList trackingCallbacks;

private:
    void buildContent();
    void connectLayouts();
    void setOpacityEditing(bool editing) { m_opacityEditing = editing; }
    omUI::WindowLayoutItem* contentItem(int32_t code) const;
    // The main window's bounds and frame in logical units of the scale.
    bool mainWindowRects(double scale, omUI::Rectangle& bounds, omUI::Rectangle& frame) const;
    void applyOpacity(float opacity);

    om::RefPtr<TpColorPaletteLayout> m_wheel;
    om::RefPtr<TpColorLibraryLayout> m_flatLibrary;
    om::RefPtr<TpColorLibraryLayout> m_gradientLibrary;
    std::array<om::RefPtr<omUI::WindowLayout>, 4> m_cells;
    om::RefPtr<omUI::NumEditBox> m_opacityEditBox;
    Arrangement m_currentArrangement{kWheel, kEmpty, kEmpty, kEmpty};
    int32_t m_arrangementCode = 1;
    int32_t m_paletteCell = 0;
    bool m_opacityEditing = false;
    bool m_built = false;
    std::unique_ptr<omTimer> m_fadeTimer;
    double m_fadeElapsed = 0;
    static inline bool s_popupPanes = false;
};
