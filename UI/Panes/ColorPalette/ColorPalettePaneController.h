#pragma once
// TpColorPalettePaneController: the state behind the colour palette pane (one per process): the current
// colour, the opacity, the current gradient and its selected stop, and the mode (0 brush colour, 2 the
// gradient fill tool's stops). It opens and closes the pane, answers the events of the pane's wheel and
// libraries, fills the libraries' chips from the colour presets, and tells its listeners what was
// committed: the colour puck takes colours, the gradient fill tool gradients.
//
// The pane fades after 5 s without a colour change (idle timer) or after the pointer leaves it.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/PaintColor.h"
#include "Image/Base/Image.h"
#include "PaintOps/Fill/GradientFill.h"
#include "Toolkit/Panes/PaneController.h"

class TpColorPalettePane;
namespace omUI {
class Timer;
}  // namespace omUI

class TpColorPalettePaneController : public TpPaneController {
public:
    enum Mode : int32_t { kBrushColor = 0, kGradient = 2, kNoMode = 3 };
    static constexpr double kIdleSeconds = 5.0;

    // What the controller asks of the program; each has a neutral default (tests replace them).
    struct Hooks {
        // The canvas view's current colour (the transparent marker while the transparent colour is chosen).
        std::function<PaintColor()> currentColor;
        // The view's paint colour, forced opaque.
        std::function<PaintColor()> paintColor;
        std::function<bool()> isTransparentSelected;
        // The brush tool's brush uses the paint colour.
        std::function<bool()> brushUsesPaintColor;
        // The colour editor's mode: 1 normal, 3 transparency.
        std::function<void(int32_t)> setColorEditorMode;
        // The eyedropper picks from the screen (over the fill tool as a temporary tool).
        std::function<void()> startScreenPick;
        std::function<void(bool)> setColorPopupOpen;
    };
    static void setHooks(const Hooks& hooks);
    static const Hooks& hooks();

    static TpColorPalettePaneController& instance();

    // ---- the pane framework -------------------------------------------------------------------------------
    void resetPreferences(int flags) override;
    // Opens the pane centred where showAt asked, synchronised with the canvas's colour.
    void refreshPane() override;
    // Closes it.
    void paneCloseRequested() override;
    TpPane* pane() override;
    TpColorPalettePane* palettePane();

    bool isOpen() const { return m_isOpen; }
    // Closes a visible pane; false when it was not visible.
    bool closeIfOpen();
    // The point (logical units of the main window's client area) the wheel is centred on: at once when
    // the window exists, else at its first opening.
    void showAt(double x, double y);
    void syncColor(const PaintColor& colour, bool force);
    // 0 brush colour, 2 gradient stops; in brush-colour mode the view's opaque paint colour is taken.
    void setBaseMode(int32_t mode);
    int32_t mode() const { return m_baseMode; }
    void setGradient(int32_t stopIndex, const std::vector<GradientStop>& stops);
    void selectStop(int32_t index);
    const std::vector<GradientStop>& gradient() const { return m_gradient; }
    int32_t selectedStop() const { return m_selectedStop; }
    const PaintColor& currentColor() const { return m_currentColor; }
    int32_t opacity() const { return m_opacity; }
    float opacityFraction() const { return float(m_opacity) / 100.0f; }
    void setOpacity(int32_t percent, bool force);
    bool librariesShown() const { return m_librariesShown; }
    // The change-colour command's colour: in gradient mode its alpha may become the opacity; opaque.
    void prepareCommandColor(PaintColor& colour);
    // The eyedropper's picked colour while the picker started it: in gradient mode it becomes the stop's
    // colour (true); otherwise it goes on to be the current colour (false).
    bool takePickedColor(const PaintColor& colour);
    bool isPickPending() const { return m_pickPending; }
    void cancelPick() { m_pickPending = false; }

    // ---- the pane's events ----------------------------------------------------------------------------------
    void wheelColorChanged(const PaintColor& colour, bool committed);
    void wheelColorCommitted(const PaintColor& colour) { wheelColorChanged(colour, true); }
    void wheelColorChanging(const PaintColor& colour) { wheelColorChanged(colour, false); }
    void wheelColorPressed(const PaintColor&) { refreshTransparentSwatch(true); }
    void opacityChanged(int32_t percent);
    void flatChipClicked(int32_t n);
    void gradientChipClicked(int32_t n);
    void colorDroppedOnFlatChip(int32_t n);
    void gradientDroppedOnChip(int32_t n);
    void flatDragStarted(int32_t n);
    void gradientDragStarted(int32_t n);
    void pickerClicked();
    void librarySwitchClicked();
    void transparentClicked();
    void refreshTransparentSwatch(bool pressed);
    void idleTimerFired();
    bool isIdleTimerRunning() const { return m_idleRunning; }

    // The ten chip images of a library (chip 0 the current one).
    std::array<om::RefPtr<ilImage>, 10> flatChipImages();
    std::array<om::RefPtr<ilImage>, 10> gradientChipImages();

    // const PaintColor&.
    CallbackList colorChangedCallbacks;
    // const std::vector<GradientStop>&.
    CallbackList gradientChangedCallbacks;
    CallbackList openedCallbacks;
    CallbackList closedCallbacks;
    CallbackList trackingCallbacks;

    // The colour (0, 0, 0, 0) that stands for the transparent colour.
    static constexpr PaintColor kTransparent{0, 0, 0, 0};

private:
    TpColorPalettePaneController();
    ~TpColorPalettePaneController() override;

    bool hasWindow();
    void setCurrentColor(const PaintColor& colour, bool force);
    void storeStopColor(const PaintColor& colour, bool force);
    void emitCurrentColor();
    void restartIdleTimer();
    void stopIdleTimer();
    void idleTimerTick(omUI::Timer* timer);
    om::RefPtr<ilImage> decoratedDragImage(ilImage* content);

    PaintColor m_currentColor{0, 0, 0, 1};
    std::vector<GradientStop> m_gradient;
    int32_t m_selectedStop = 0;
    int32_t m_opacity = 100;
    bool m_opacityFromPreset = false;
    int32_t m_baseMode = kBrushColor;
    int32_t m_lastShownMode = kNoMode;
    bool m_librariesShown = false;
    double m_anchorX = 0, m_anchorY = 0;
    bool m_isOpen = false;
    bool m_pickPending = false;
    om::RefPtr<omUI::Timer> m_idleTimer;
    bool m_idleRunning = false;
};
