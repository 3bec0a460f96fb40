#pragma once
// Changing the brush's size, opacity and slant by dragging on the canvas: the on-canvas resize pad
// (dragging its centre resizes, its rim moves it, its close button hides it) and the brush resize tool
// (id 9), the temporary tool the pad or a held resize hotkey starts. The size hotkeys step the size
// through the same tool.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "Canvas/Input/PenEvent.h"
#include "Tools/Brush/BrushParameterInfo.h"
#include "Commands/Actions/GestureActions.h"
#include "Tools/Framework/CanvasTool.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Views/PadView.h"

// The brush editor's parameter rows as the resize tool edits them; the brush editor installs itself.
class TpBrushResizeEditor {
public:
    virtual ~TpBrushResizeEditor() = default;
    // The start and end of one drag of the pad.
    virtual void beginSizeGesture() = 0;
    virtual void endSizeGesture() = 0;
    // Makes the row list match the current brush, also while the editor's window is closed.
    virtual void ensureRows() {}
    // Row 0 the size, row 1 the opacity (or the flow).
    virtual int32_t rowCount() = 0;
    virtual TpBrushParameterInfo rowInfo(int32_t index) = 0;
    // Writes the row's value (clamped in place) into the current brush.
    virtual void setRowValue(int32_t index, float& value, bool refreshPreview) = 0;
    // The slant (the brush angle); false when the brush has none.
    virtual bool rotationParameter(TpBrushParameterInfo& out) = 0;
    virtual void setRotation(float& value, bool refreshPreview) = 0;

    // Borrowed; null when no brush editor exists.
    static TpBrushResizeEditor* current();
    static void install(TpBrushResizeEditor* editor);
};

class TpBrushResizeTool : public TpTool {
public:
    static constexpr int32_t kDecreaseSizeCommand = 2080;
    static constexpr int32_t kIncreaseSizeCommand = 2081;
    static constexpr int32_t kChangePropertiesCommand = 2082;
    static constexpr int32_t kChangeOpacityCommand = 2083;
    static constexpr int32_t kAdjustSlantCommand = 2084;

    explicit TpBrushResizeTool(omToolManager* manager);
    ~TpBrushResizeTool() override;

    int32_t id() const override { return 9; }
    const char* name() const override { return "BrushResizeTool"; }
    bool activate() override;
    bool deactivate() override;
    bool suspend() override;
    bool resume() override;
    void penDown(const TpPenEvent& event) override;
    void penMove(const TpPenEvent& event) override;
    void penUp(const TpPenEvent& event) override;
    virtual bool brushToolIsInactive() const;

    // The brush tool shows the pad as enabled only while it is active.
    void setPadEnabled(bool on);
    bool padEnabled() const { return m_padEnabled; }
    // Commands 2080 (false) and 2081 (true).
    void stepSize(bool increase);

    void beginDrag(float x, float y);
    void dragTo(float x, float y);
    void endDrag();
    void setDragActive(bool on) { m_dragActive = on; }
    bool dragActive() const { return m_dragActive; }

    // The label "name: value" and whether it shows.
    const std::u16string& labelText() const { return m_label; }
    bool labelShown() const { return m_labelShown; }
    // The one-second label timer fired.
    void labelTimerFired();

    // The hotkey held (2082 .. 2084), 0 when none.
    static void setHeldCommand(int32_t command);
    static int32_t heldCommand();
    // "Enable Brush Resize Opacity".
    static void setOpacityEnabled(bool on);

private:
    void applyDrag(float x, float y);
    void sizeStep(float v);
    void opacityStep(float v);
    void slantStep(float v);
    void showLabel(const std::u16string& name, float value, bool force);
    void hideLabel();
    void connectListeners();
    void disconnectListeners();
    void onHover(const TpPenEvent& event);
    void endTemporaryOnUp(const TpPenEvent& event);
    // Hands the drag's action to the recorder.
    void submitAction();
    void switchToEraserEnd();

    // Each drag is one recorded TpBrushResizeAction, which drives this tool through the gesture
    // installed under tool id 9.
    class Gesture;
    TpBrushResizeAction* m_action = nullptr;
    std::unique_ptr<Gesture> m_gesture;

    bool m_padEnabled = false;
    int32_t m_startCommand = 0;
    // The hotkey held when the drag began (2082 .. 2084), 0 when none.
    int32_t m_dragCommand = 0;
    float m_start[2] = {0, 0};
    float m_last[2] = {0, 0};
    bool m_dragActive = false;
    bool m_dragging = false;
    bool m_sizeMode = false;
    bool m_opacityMode = false;
    bool m_decided = false;
    bool m_opacityChanged = false;
    // The pen-down chose the eraser already.
    bool m_eraserDecided = false;
    bool m_eraserSwitched = false;
    std::u16string m_label;
    bool m_labelShown = false;
    int32_t m_labelTimer = 0;
    CallbackConnection* m_down = nullptr;
    CallbackConnection* m_move = nullptr;
    CallbackConnection* m_up = nullptr;
    CallbackConnection* m_hover = nullptr;
    CallbackConnection* m_lagoon = nullptr;
    CallbackConnection* m_endOnUp = nullptr;
};

// The on-canvas resize pad: 92 x 92 pad units times the DPI scale, placed by its bottom-left corner in
// window pixels (y from the bottom). A pad of the view kit: its state is the mode, its regions and enabled
// flag are the kit's; it draws no picture of its own.
class TpBrushResizePad final : public TpPadView, public TpPindleToolManager::PadHandler {
public:
    enum Mode { kHidden = 0, kShown = 1, kOverClose = 2, kResizing = 3, kMoving = 4 };

    static TpBrushResizePad& instance();

    // The pad's origin in a window of the size: the stored position held inside the window.
    void origin(int32_t windowWidth, int32_t windowHeight, int32_t out[2]) const;
    int32_t side() const;
    bool contains(int32_t x, int32_t y) const override;
    bool containsPoint(int32_t x, int32_t y) override { return contains(x, y); }
    std::vector<omString::IString> imageNames() override { return {}; }

    bool penDown(const TpPenEvent& event) override;
    bool penMove(const TpPenEvent& event) override;
    bool penUp(const TpPenEvent& event) override;

    void setPosition(int32_t x, int32_t y);
    using TpPadView::setPosition;
    // Also while resizing or moving: the mode becomes shown or hidden, and the preference follows.
    void setShown(bool shown);
    Mode mode() const { return Mode(state()); }
    void setEnabled(bool on) { TpPadView::setEnabled(on); }
    bool isDragging() const { return m_padDrag; }
    // A resize hotkey is held with the brush tool active.
    void keyDown();
    void keyUp();
    // Flags 0x11: the stored position back to its default.
    void resetPreferences(int32_t flags) override;

    // The fade: each 10 ms tick adds the step to the factor, held to [0, 1].
    void fade(float step);
    void fadeTick();
    float fadeFactor() const { return m_fade; }
    void setFadeFactor(float f);
    void setWindowSize(int32_t width, int32_t height);

    // Back to the start state (tests).
    void reset();

private:
    TpBrushResizePad();
    void beginDrag(const TpPenEvent& event);
    void stopFade();
    TpBrushResizeTool* tool() const;
    int32_t scaled(float units) const;
    void windowOrigin(int32_t out[2]) const;

    Region m_pressed = kOutside;
    int32_t m_press[2] = {0, 0};
    TpPenEvent m_downEvent;
    bool m_padDrag = false;
    bool m_keyDrag = false;
    bool m_closeArmed = false;
    float m_fade = 1.0f;
    float m_fadeStep = 0.0f;
    int32_t m_fadeTimer = 0;
    int32_t m_window[2] = {0, 0};
};
