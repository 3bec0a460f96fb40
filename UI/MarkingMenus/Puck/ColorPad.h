#pragma once
// The colour puck: a movable disc on the canvas that shows the current paint colour. Dragging its centre
// changes the colour's saturation or lightness (its colour indicator); a click on the centre opens the
// colour palette pane centred on the puck; the ring and the corner handle move it; its close button
// hides it. Its place and visibility are the preferences "Color Pad Position" and "Color Pad Visibility".
// While the palette pane is open the puck is invisible and ignores the pen.
//
// TpColorPadController commits the colours chosen on the puck as recorded "ChangeColor" actions and
// enables the puck for the painting and fill tools.
//
// Main thread only.

#include <functional>

#include "Base/CallbackList.h"
#include "Base/PaintColor.h"
#include "Tools/Views/PadView.h"
#include "UI/MarkingMenus/Puck/ColorIndicator.h"
#include "XML/UserPreferences.h"

class TpColorPalettePaneController;

class IColorPadListener {
public:
    virtual ~IColorPadListener() = default;
    // preview: passed through; the puck passes none.
    virtual void onPadColorChanging(const PaintColor& colour, const PaintColor* preview) = 0;
    virtual void onPadColorChosen(const PaintColor& colour, const PaintColor* preview) = 0;
};

class TpColorPad : public TpPadView, public OnClickListener, public IColorChangedListener {
public:
    static constexpr int32_t kDefaultX = 192, kDefaultY = 32767;

    // Made on the first call; lives to the end of the process.
    static TpColorPad* instance();

    // Once the document exists: drawn, its listener the controller, shown as stored.
    void startUp();
    // A colour chosen elsewhere: the indicator and the palette pane follow, nothing is recorded.
    void followCurrentColor(const PaintColor& colour);
    // The colour editor's Random mode shows as an overlay on the swatch.
    void setRandomMode(bool random);
    bool randomMode() const { return m_randomMode; }
    virtual void setPuckEnabled(bool enabled);
    void setColorListener(IColorPadListener* listener) { m_listener = listener; }

    TpColorIndicator* indicator() const { return m_indicator; }
    TpColorPalettePaneController* paletteController() const { return m_palette; }
    // The overlay is hidden while the palette pane is open.
    bool hiddenForPalette() const { return m_hiddenForPalette; }

    // ---- the kit's hooks -------------------------------------------------------------------------------
    void resetPreferences(int flags) override;
    void postResetPreferences(int flags) override;
    void resetImages() override;
    void setPosition(const TpViewPoint& position) override;
    void onShownChanged(bool shown) override;
    void toggleShown() override;
    void onOverlayImageChanged(ilImage* image) override;
    std::vector<omString::IString> imageNames() override;
    void onCentrePressed() override {}
    void composeStateImage(int32_t state) override;

    void onViewClicked(TpView* view) override;
    void onColorChanging(const PaintColor& colour, const PaintColor* preview) override;
    void onColorChanged(const PaintColor& colour, const PaintColor* preview) override;

    CallbackList trackingCallbacks;

    // Back to a fresh puck at its stored place (tests).
    void resetForTests();

private:
    TpColorPad();
    ~TpColorPad() override;

    void connectPalettePane();
    void closePaletteIfOpen();
    void onPaletteOpened();
    void onPaletteClosed() { setPuckEnabled(true); }
    void onPaletteColorChanged(const PaintColor& colour) { onColorChanged(colour, nullptr); }
    TpViewPoint storedPosition() const { return {m_position.x, m_position.y}; }

    TpColorIndicator* m_indicator = nullptr;
    TpColorPalettePaneController* m_palette = nullptr;
    IColorPadListener* m_listener = nullptr;
    om::RefPtr<ilImage> m_frame, m_hoverFrame, m_randomOverlay;
    bool m_randomMode = false;
    bool m_keepPaneOpenOnce = false;
    bool m_hiddenForPalette = false;
    omPreferencePoint& m_position;
    bool& m_visible;
};

class TpColorPadController : public OnClickListener, public IColorPadListener {
public:
    struct Hooks {
        // The window controller's colour preview (only a given preview colour is stored).
        std::function<void(const void* source, const PaintColor& colour, const PaintColor* preview)> colorPreview;
        // The eyedropper as the current tool (a temporary one over the fill tool).
        std::function<void()> activateEyeDropper;
    };
    static void setHooks(const Hooks& hooks);

    static TpColorPadController& instance();

    // The brush and fill tools: usable only while one of them is active. quiet: the puck is not told.
    void enablePuck(bool enabled, bool quiet);
    bool isEnabled() const { return m_enabled; }
    // The current colour changed; a change this controller made itself is not followed again.
    void onCurrentColorChanged(const void* source, const PaintColor& colour);

    void onPadColorChanging(const PaintColor& colour, const PaintColor* preview) override;
    void onPadColorChosen(const PaintColor& colour, const PaintColor* preview) override;
    void onViewClicked(TpView* view) override;

    CallbackList trackingCallbacks;

private:
    TpColorPadController() = default;
    bool m_enabled = true;
};
