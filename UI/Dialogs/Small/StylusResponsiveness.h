#pragma once
// "Stylus Responsiveness": a modeless tool window with one slider that sets how strongly the pen's
// pressure is amplified (the float user preference "Pen Pressure Multiplier", kept between 1 and 2), and
// an advice text that says whether the current brush reacts to pressure at all; the slider and its end
// labels are greyed for a brush whose radius and flow ranges are both flat. At most one window exists,
// behind a process-wide instance pointer. Main thread only.

#include "Base/String.h"
#include "UI/Dialogs/Framework/Win32Dialog.h"
#include "native/Types.h"

class TpDialogOwner;
class TpWin32PenPressureDialog;

void showStylusResponsiveness(TpDialogOwner* windowController);

class TpPenPressureController {
public:
    TpPenPressureController();
    // Clears the instance pointer when it names this controller.
    virtual ~TpPenPressureController();
    TpPenPressureController(const TpPenPressureController&) = delete;
    TpPenPressureController& operator=(const TpPenPressureController&) = delete;

    virtual bool open(TpDialogOwner* windowController) = 0;
    // Refreshes, then shows the window.
    virtual void show() = 0;
    // The texts and enabled states follow the current brush.
    virtual void refresh() = 0;

    // The current brush preset's radius or flow range is not flat (a NaN counts as a difference); false
    // without a current preset.
    static bool isCurrentBrushPressureSensitive();
    void getSliderHelpText(omString::IString& text);
    void getAdviceText(omString::IString& text);
    float getPressureMultiplier();
    // Writes the live preference, then the current canvas view reloads the pen settings.
    void setPressureMultiplier(float multiplier);
    bool storedSensitivity() const { return m_pressureSensitive; }

    // Slider 0..100: position p is the multiplier 2 - 0.01 p in single precision; a multiplier shows
    // as (2 - m) x 100 truncated, held to the slider's range (1 for a value that is not a number).
    static float multiplierForPosition(int position);
    static int positionForMultiplier(float multiplier);

    static TpPenPressureController* instance() { return s_instance; }
    // After the current brush or its parameters changed: nothing without an instance; otherwise refreshes
    // only when the brush's sensitivity changed.
    static void refreshForCurrentBrush();

protected:
    friend void showStylusResponsiveness(TpDialogOwner* windowController);
    static inline TpPenPressureController* s_instance = nullptr;
    bool m_pressureSensitive;
};

class TpWinPenPressureController final : public TpPenPressureController {
public:
    TpWinPenPressureController();
    // Destroys the window and the dialog object.
    ~TpWinPenPressureController() override;

    // False without a window controller whose main frame exists; the pen input is reset first.
    bool open(TpDialogOwner* windowController) override;
    void show() override;
    void refresh() override;
    TpWin32PenPressureDialog& dialog() { return *m_dialog; }

private:
    TpWin32PenPressureDialog* m_dialog;
};

class TpWin32PenPressureDialog final : public TpWin32Dialog {
public:
    static constexpr int kTemplate = 1003;
    static constexpr int kSlider = 1000;
    static constexpr int kHelpText = 1001;
    static constexpr int kAdviceText = 1002;
    static constexpr int kLessLabel = 1004;
    static constexpr int kMoreLabel = 1005;

    explicit TpWin32PenPressureDialog(TpPenPressureController* controller) : m_controller(controller) {}

    native::INT_PTR onInitDialog() override;
    // Deletes the controller, which destroys the window.
    native::INT_PTR onClose() override;
    // Escape closes the window as its close box does.
    native::INT_PTR onCommand(int code, int id) override;
    native::INT_PTR onHScroll(int request, int position, native::HWND scrollBar) override;
    void refresh();

private:
    TpPenPressureController* m_controller;
};

// The Edit menu's "Stylus Responsiveness...": makes the window on first use, then shows it.
void showStylusResponsiveness(TpDialogOwner* windowController);
// The application's shutdown: deletes the instance when there is one.
void closeStylusResponsiveness();
