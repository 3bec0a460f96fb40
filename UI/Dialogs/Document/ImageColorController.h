#pragma once
// The shared logic of the Image menu's three colour adjustments (Brightness/Contrast, Hue/Saturation,
// Color Balance): the adjustable parameters with their ranges, the clamping of every value the user
// enters, Reset, the immediate Apply that adjusts the image while the dialog stays open, and the accepted
// values that the window controller records as one adjustment when the dialog closes with OK.
//
// Everything that touches controls is a virtual operation of the window side (ImageColorDialog.h). The
// parameters are one table: the named operations are its rows. Main thread only.

#include <cstdint>
#include <memory>

class TpMainWindowController;

class TpImageColorController {
public:
    // Adjustment types, the numbers of the recorded action's "type".
    enum Type : int32_t { kBrightnessContrast = 0, kHueSaturation = 1, kColorBalance = 2 };
    // Parameters, in table order.
    enum Parameter : int32_t {
        kBrightness, kContrast, kHue, kSaturation, kLightness, kCyanRed, kMagentaGreen, kYellowBlue,
        kParameterCount
    };
    struct ParameterRange {
        int32_t minimum, maximum;
        // The value the action receives is the shown integer divided by this (the hue's sign is inverted).
        float divisor;
    };
    static constexpr ParameterRange kParameters[kParameterCount] = {
        {-150, 150, 150.0f}, {-50, 100, 100.0f},  {-180, 180, -1.0f}, {-100, 100, 100.0f},
        {-100, 100, 100.0f}, {-100, 100, 100.0f}, {-100, 100, 100.0f}, {-100, 100, 100.0f},
    };
    // The parameters of a type: first and count.
    static int32_t firstParameter(int32_t type);
    static int32_t parameterCount(int32_t type);
    // The value clamped to the parameter's range, against the maximum first.
    static int32_t clamp(int32_t parameter, int32_t value);
    static float scaled(int32_t parameter, int32_t value);

    explicit TpImageColorController(int32_t type);
    virtual ~TpImageColorController();
    TpImageColorController(const TpImageColorController&) = delete;
    TpImageColorController& operator=(const TpImageColorController&) = delete;

    // Shows the dialog modally over the window controller's main frame; true on OK.
    virtual bool run(TpMainWindowController* windowController) = 0;
    // Ranges and zero values for the type's parameters; once, when the dialog window is made.
    virtual void initialise();
    // Stores every scaled value and the gray flag; always true, so OK always closes.
    virtual bool accept();
    // Steps already applied stay, each its own recorded step.
    virtual void cancel() {}
    // The type's parameters back to 0.
    virtual void reset();
    // Records and performs an adjustment with the current values, zero values included.
    virtual void apply();

    // ---- the window side ------------------------------------------------------------------------------
    // The slider range of one parameter (Color Balance: each of its three).
    virtual void setRange(int32_t parameter, int32_t minimum, int32_t maximum) = 0;
    // Shows the value in the parameter's slider and edit field and refreshes the preview.
    virtual void display(int32_t parameter, int32_t value) = 0;
    // The integer in the parameter's edit field (0 for text that is not a number), unclamped.
    virtual int32_t fieldValue(int32_t parameter) = 0;
    virtual bool isPreviewChecked() = 0;
    virtual bool isGrayChecked() = 0;
    virtual bool isShowAllChecked() = 0;

    // The value in the parameter's field, clamped and scaled as the action receives it.
    float parameterValue(int32_t parameter) { return scaled(parameter, clamp(parameter, fieldValue(parameter))); }
    // Clamps and shows: what every slider move and every edit field that loses the focus calls.
    void setParameter(int32_t parameter, int32_t value) { display(parameter, clamp(parameter, value)); }
    void resetParameter(int32_t parameter) { setParameter(parameter, 0); }
    void setParameterRange(int32_t parameter);

    void setBrightnessRange(int32_t minimum, int32_t maximum) { setRange(kBrightness, minimum, maximum); }
    void setContrastRange(int32_t minimum, int32_t maximum) { setRange(kContrast, minimum, maximum); }
    void setHueRange(int32_t minimum, int32_t maximum) { setRange(kHue, minimum, maximum); }
    void setSaturationRange(int32_t minimum, int32_t maximum) { setRange(kSaturation, minimum, maximum); }
    void setLightnessRange(int32_t minimum, int32_t maximum) { setRange(kLightness, minimum, maximum); }
    void setColorBalanceRange(int32_t minimum, int32_t maximum);

    void setBrightness(int32_t value) { setParameter(kBrightness, value); }
    void setContrast(int32_t value) { setParameter(kContrast, value); }
    void setHue(int32_t value) { setParameter(kHue, value); }
    void setSaturation(int32_t value) { setParameter(kSaturation, value); }
    void setLightness(int32_t value) { setParameter(kLightness, value); }
    void setCyanRed(int32_t value) { setParameter(kCyanRed, value); }
    void setMagentaGreen(int32_t value) { setParameter(kMagentaGreen, value); }
    void setYellowBlue(int32_t value) { setParameter(kYellowBlue, value); }

    float brightnessValue() { return parameterValue(kBrightness); }
    float contrastValue() { return parameterValue(kContrast); }
    float hueValue() { return parameterValue(kHue); }
    float saturationValue() { return parameterValue(kSaturation); }
    float lightnessValue() { return parameterValue(kLightness); }
    float cyanRedValue() { return parameterValue(kCyanRed); }
    float magentaGreenValue() { return parameterValue(kMagentaGreen); }
    float yellowBlueValue() { return parameterValue(kYellowBlue); }

    // The action's three numbers for the type from scaled values indexed by parameter (type 0 gives 0 as
    // the third).
    static void actionValues(int32_t type, const float scaledValues[kParameterCount], float out[3]);

    const int32_t type;
    // The accepted results, scaled; zero until accept.
    float brightness = 0, contrast = 0, hue = 0, saturation = 0, lightness = 0;
    float cyanRed = 0, magentaGreen = 0, yellowBlue = 0;
    bool grayFlag = false;
};

// A new controller of the type for the program's dialog.
std::unique_ptr<TpImageColorController> createImageColorController(int32_t type);
