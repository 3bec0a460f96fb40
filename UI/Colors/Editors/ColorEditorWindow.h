#pragma once
// TpQColorEditorWindow: the colour editor, a QML tool window ("ColorEditor/ColorEditor.qml") whose pages
// read and write the editor's state through this object as "backend". It keeps an active colour (what
// the brushes paint with) and a preview colour (what is under edit while the user drags), the shared
// hue and the HSL saturation and lightness, the editor mode, the random ranges and the harmony and
// gradient choices; it computes the derived colour lists the pages show (ColorHarmonies.cpp) and hands
// a colour made active to its controller, which records it as one colour action. In Random mode it puts
// a colour generator into the brush tool so that every stroke gets a colour of its own. Main thread.

#include <QColor>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <functional>

#include "Base/PaintColor.h"
#include "Base/String.h"
#include "Colors/Model/ColorHistory.h"
#include "Colors/Model/UserGradients.h"
#include "UI/Qt/QmlWindow.h"

class TpQWindowResizeGrip;
class TpQColorEditorWindowController;

namespace omColor {
// Hue, saturation and lightness of a colour as the canvas keeps them with it (all 0..1).
struct HSL {
    float h = 0, s = 0, l = 0;
};
}  // namespace omColor

Q_DECLARE_LOGGING_CATEGORY(colorEditorLog)

// The tab names, in order; the active tab is an index into it.
extern const char16_t* const colorEditorTabNames[5];

class TpQColorEditorWindow : public TpQmlWindow {
    Q_OBJECT
public:
    enum EditorMode { External = 0, Normal = 1, Random = 2, Transparency = 3 };
    Q_ENUM(EditorMode)
    enum RandomMode { RandomHSL = 0, RandomActivePalette = 1, RandomPinnedGradient = 2 };
    Q_ENUM(RandomMode)
    enum HarmonyMode { Analogous = 0, Complementary = 1, SplitComplementary = 2, Triadic = 3, Tetradic = 4 };
    Q_ENUM(HarmonyMode)
    enum PinnedGradient {
        PinnedHue = 0,
        PinnedSaturation = 1,
        PinnedLightness = 2,
        PinnedComplementary = 3,
        PinnedGrayscale = 4,
        PinnedCustom1 = 5,
        PinnedCustom2 = 6,
        PinnedCustom3 = 7,
        PinnedCustom4 = 8,
        PinnedColorHistory = 9
    };
    Q_ENUM(PinnedGradient)

    Q_PROPERTY(QColor activeColor READ activeColor WRITE setActiveColor NOTIFY activeColorChanged)
    Q_PROPERTY(QColor previewColor READ previewColor WRITE setPreviewColor NOTIFY previewColorChanged)
    Q_PROPERTY(double hslHue READ hslHue WRITE setHslHue NOTIFY hslHueChanged)
    Q_PROPERTY(double hslSaturation READ hslSaturation WRITE setHslSaturation NOTIFY hslSaturationChanged)
    Q_PROPERTY(double hslLightness READ hslLightness WRITE setHslLightness NOTIFY hslLightnessChanged)
    Q_PROPERTY(double hsvHue READ hsvHue WRITE setHsvHue NOTIFY hsvHueChanged)
    Q_PROPERTY(double hsvSaturation READ hsvSaturation WRITE setHsvSaturation NOTIFY hsvSaturationChanged)
    Q_PROPERTY(double hsvValue READ hsvValue WRITE setHsvValue NOTIFY hsvValueChanged)
    Q_PROPERTY(double red READ red WRITE setRedValue NOTIFY redChanged)
    Q_PROPERTY(double green READ green WRITE setGreenValue NOTIFY greenChanged)
    Q_PROPERTY(double blue READ blue WRITE setBlueValue NOTIFY blueChanged)
    Q_PROPERTY(int randomHueRange READ randomHueRange WRITE setRandomHueRange NOTIFY randomHueRangeChanged)
    Q_PROPERTY(int randomSaturationRange READ randomSaturationRange WRITE setRandomSaturationRange NOTIFY
                   randomSaturationRangeChanged)
    Q_PROPERTY(int randomLightnessRange READ randomLightnessRange WRITE setRandomLightnessRange NOTIFY
                   randomLightnessRangeChanged)
    Q_PROPERTY(HarmonyMode harmonyMode READ harmonyMode WRITE setHarmonyMode NOTIFY harmonyModeChanged)
    Q_PROPERTY(QList<QColor> analogousColors READ analogousColors NOTIFY analogousColorsChanged)
    Q_PROPERTY(QList<QColor> complementaryColor READ complementaryColor NOTIFY complementaryColorChanged)
    Q_PROPERTY(QList<QColor> splitComplementaryColors READ splitComplementaryColors NOTIFY
                   splitComplementaryColorsChanged)
    Q_PROPERTY(QList<QColor> triadicColors READ triadicColors NOTIFY triadicColorsChanged)
    Q_PROPERTY(QList<QColor> tetradicColors READ tetradicColors NOTIFY tetradicColorsChanged)
    Q_PROPERTY(QList<QColor> complementaryGradientColors READ complementaryGradientColors NOTIFY
                   complementaryGradientColorsChanged)
    Q_PROPERTY(QList<QColor> grayscaleGradientColors READ grayscaleGradientColors NOTIFY
                   grayscaleGradientColorsChanged)
    Q_PROPERTY(QList<QColor> hueGradientColors READ hueGradientColors NOTIFY hueGradientColorsChanged)
    Q_PROPERTY(QList<QColor> lightnessGradientColors READ lightnessGradientColors NOTIFY
                   lightnessGradientColorsChanged)
    Q_PROPERTY(QList<QColor> saturationGradientColors READ saturationGradientColors NOTIFY
                   saturationGradientColorsChanged)
    Q_PROPERTY(TpColorHistory* colorHistory READ colorHistory CONSTANT)
    Q_PROPERTY(TpUserGradients* userGradients READ userGradients CONSTANT)
    Q_PROPERTY(bool eyeDropperPressed READ eyeDropperPressed WRITE setEyeDropperPressed NOTIFY
                   eyeDropperPressedChanged)
    Q_PROPERTY(EditorMode editorMode READ editorMode WRITE setEditorMode NOTIFY editorModeChanged)
    Q_PROPERTY(RandomMode randomMode READ randomMode WRITE setRandomMode NOTIFY randomModeChanged)
    Q_PROPERTY(PinnedGradient pinnedGradient READ pinnedGradient WRITE setPinnedGradient NOTIFY pinnedGradientChanged)
    Q_PROPERTY(int activeTab READ activeTab WRITE setActiveTabIndex NOTIFY activeTabIndexChanged)
    Q_PROPERTY(bool eyeDropperButtonVisible READ eyeDropperButtonVisible WRITE setEyeDropperButtonVisible NOTIFY
                   eyeDropperButtonVisibleChanged)
    Q_PROPERTY(bool eraserButtonVisible READ eraserButtonVisible WRITE setEraserButtonVisible NOTIFY
                   eraserButtonVisibleChanged)
    Q_PROPERTY(QString colorPickerToolTip READ colorPickerToolTip NOTIFY colorPickerToolTipChanged)
    Q_PROPERTY(QString toggleTransparentColorToolTip READ toggleTransparentColorToolTip NOTIFY
                   toggleTransparentColorToolTipChanged)

public:
    using ColorGenerator = std::function<PaintColor()>;
    // What the window reaches of the tools and the puck; installed by the shell, each may be null.
    struct Hooks {
        // Hands a copy of the generator to the brush tool; an empty one switches it off.
        void (*installBrushColorGenerator)(const ColorGenerator& generator) = nullptr;
        // The brush tool is current and its preset ignores the paint colour.
        bool (*brushIgnoresPaintColor)() = nullptr;
        // Starts a screen pick with the eyedropper tool.
        void (*activateEyeDropper)() = nullptr;
        // The colour puck shows whether the editor is in Random mode.
        void (*setPuckRandomMode)(bool random) = nullptr;
        // The label of a command: its name, with the shortcut in parentheses when one is bound.
        QString (*commandLabel)(int commandId) = nullptr;
    };
    static void setHooks(const Hooks& hooks);
    static const Hooks& hooks();

    explicit TpQColorEditorWindow(QWidget* parent = nullptr);
    ~TpQColorEditorWindow() override;

    // The process's window, made in the window manager's colour-editor slot on first use.
    static TpQColorEditorWindow* instance();

    QColor activeColor() const { return m_activeColor; }
    QColor previewColor() const { return m_previewColor; }
    QColor rememberedColor() const { return m_rememberedColor; }
    double hslHue() const { return m_hue; }
    double hslSaturation() const { return m_hslSaturation; }
    double hslLightness() const { return m_hslLightness; }
    double hsvHue() const { return m_hue; }
    double hsvSaturation() const;
    double hsvValue() const;
    double red() const { return m_previewColor.red(); }
    double green() const { return m_previewColor.green(); }
    double blue() const { return m_previewColor.blue(); }
    int randomHueRange() const { return int(m_randomHueRange); }
    int randomSaturationRange() const { return int(m_randomSaturationRange); }
    int randomLightnessRange() const { return int(m_randomLightnessRange); }
    HarmonyMode harmonyMode() const { return m_harmonyMode; }
    EditorMode editorMode() const { return m_editorMode; }
    RandomMode randomMode() const { return m_randomMode; }
    PinnedGradient pinnedGradient() const { return m_pinnedGradient; }
    int activeTab() const { return m_activeTab; }
    bool eyeDropperPressed() const { return m_eyeDropperPressed; }
    bool eyeDropperButtonVisible() const { return m_eyeDropperButtonVisible; }
    bool eraserButtonVisible() const { return m_eraserButtonVisible; }
    QString colorPickerToolTip() const;
    QString toggleTransparentColorToolTip() const;

    // Harmonies and gradient lists, computed when read.
    QList<QColor> analogousColors() const;
    QList<QColor> complementaryColor() const;
    QList<QColor> splitComplementaryColors() const;
    QList<QColor> triadicColors() const;
    QList<QColor> tetradicColors() const;
    QList<QColor> hueGradientColors() const;
    QList<QColor> saturationGradientColors() const;
    QList<QColor> lightnessGradientColors() const;
    QList<QColor> complementaryGradientColors() const;
    QList<QColor> grayscaleGradientColors() const;

    void setHarmonyMode(HarmonyMode mode);
    void setEditorMode(EditorMode mode);
    void setRandomMode(RandomMode mode);
    void setPinnedGradient(PinnedGradient gradient);
    void setActiveTabIndex(int index);
    void setEyeDropperPressed(bool pressed);
    void setEyeDropperButtonVisible(bool visible);
    void setEraserButtonVisible(bool visible);
    void setActiveTabByName(const omString::IString& name);
    bool isRandomTabActive() const;
    // Application shutdown: the user gradients and the colour history files, then the preferences.
    void saveState();

    // The three generators for the brush tool.
    void setBrushColorJittersHSL(int h, int s, int l);
    void setBrushColorJittersActivePalette();
    void setBrushColorJittersPinnedGradient();
    void installBrushColorJitter(const ColorGenerator& generator);
    void clearBrushColorJitters();
    // The colours the pinned-gradient generator draws from.
    QList<QColor> pinnedGradientColors() const;

    // The expanded height or the collapsed one, times the DPI scale.
    void updateFixedSize();
    TpQWindowResizeGrip* sizeGrip() const { return m_sizeGrip; }

    static PaintColor toPaintColor(const QColor& color);

public slots:
    void activateEyeDropper();
    void popEyeDropperButton();
    void pushEyeDropperButton();
    void setActiveColor(const QColor& color);
    void setActiveColor(const QColor& color, const omColor::HSL* hsl);
    void setPreviewColor(const QColor& color);
    void setHslHue(double hue);
    void setHslSaturation(double saturation);
    void setHslLightness(double lightness);
    void setHsvHue(double hue);
    void setHsvSaturation(double saturation);
    void setHsvValue(double value);
    void setRed(int red);
    void setGreen(int green);
    void setBlue(int blue);
    void setRandomHueRange(int range);
    void setRandomSaturationRange(int range);
    void setRandomLightnessRange(int range);
    void setColorJitters(int rndH, int rndS, int rndL);
    TpColorHistory* colorHistory();
    TpUserGradients* userGradients() const { return m_userGradients; }

public:
    Q_INVOKABLE double angleToHue(double angle) const;
    Q_INVOKABLE double hueToAngle(double hue) const;
    Q_INVOKABLE QColor interpolateColorLinear(QColor c1, QColor c2, double t);

signals:
    void activeTabIndexChanged();
    void editorModeChanged();
    void randomModeChanged();
    void eyeDropperButtonVisibleChanged();
    void eraserButtonVisibleChanged();
    void activeColorChanged();
    void previewColorChanged();
    void hslHueChanged();
    void hslLightnessChanged();
    void hslSaturationChanged();
    void hsvHueChanged();
    void hsvSaturationChanged();
    void hsvValueChanged();
    void redChanged();
    void greenChanged();
    void blueChanged();
    void eyeDropperPressedChanged();
    void randomHueRangeChanged();
    void randomSaturationRangeChanged();
    void randomLightnessRangeChanged();
    void harmonyModeChanged();
    void analogousColorsChanged();
    void complementaryColorChanged();
    void splitComplementaryColorsChanged();
    void triadicColorsChanged();
    void tetradicColorsChanged();
    void pinnedGradientChanged();
    void complementaryGradientColorsChanged();
    void grayscaleGradientColorsChanged();
    void hueGradientColorsChanged();
    void lightnessGradientColorsChanged();
    void saturationGradientColorsChanged();
    void colorPickerToolTipChanged();
    void toggleTransparentColorToolTipChanged();

protected:
    bool event(QEvent* e) override;
    QRect savedGeometry() override;
    void saveGeometry() override;
    QRect defaultGeometry() override;
    void resetSavedGeometry() override;
    void registerQmlTypes() override;
    void onQmlLoaded() override;

private:
    // The double properties of the channels; a fraction is truncated.
    void setRedValue(double v) { setRed(int(v)); }
    void setGreenValue(double v) { setGreen(int(v)); }
    void setBlueValue(double v) { setBlue(int(v)); }
    void updateHslFromPreviewColor();
    void emitColorPropertiesChanged();
    void onSizeToggled(bool expanded);
    TpQColorEditorWindowController* editorController() const;
    void changeBrushColor(const QColor& color, const omColor::HSL* hsl);

    int m_activeTab = 0;
    EditorMode m_editorMode = Normal;
    HarmonyMode m_harmonyMode = Complementary;
    RandomMode m_randomMode = RandomHSL;
    bool m_eyeDropperButtonVisible = true;
    bool m_eraserButtonVisible = true;
    TpQWindowResizeGrip* m_sizeGrip = nullptr;
    QColor m_activeColor = QColor(255, 255, 255);
    QColor m_previewColor = QColor(255, 255, 255);
    QColor m_rememberedColor = QColor(0, 0, 0, 0);
    double m_hue = 0;
    double m_hslSaturation = 100;
    double m_hslLightness = 5;
    float m_randomHueRange = 0;
    float m_randomSaturationRange = 0;
    float m_randomLightnessRange = 0;
    bool m_eyeDropperPressed = false;
    TpUserGradients* m_userGradients = nullptr;
    PinnedGradient m_pinnedGradient = PinnedColorHistory;
};
