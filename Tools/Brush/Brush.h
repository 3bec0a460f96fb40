#pragma once
// TpBrush: the painting tool (id 0, "BrushTool"). Every pen sample it takes becomes an event of its
// brush action, which applies the event at once by calling back into the stroke operations here, so
// live input and a played-back recording paint through the same code. Between those operations and the
// paint manager the samples are shaped: steady stroke, start and end taper, straight lines, single dabs.
//
// The tool also holds the process-wide current brush: the selected brush command, the command whose
// preset is installed in the paint manager (the hard eraser while the pen's eraser end is down), the
// previous and the last non-eraser command, and the installed preset itself.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include <functional>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "BrushRendering/DrawStampParams.h"
#include "Image/Base/Image.h"
#include "BrushRendering/StrokeSettings.h"
#include "CurveKernel/Objects/OgObjectRef.h"
#include "Tools/Framework/CanvasTool.h"
#include "XML/UserPreferences.h"

class BrushPreset;
class ilImage;
class CallbackConnection;
class TpBrushAction;
class TpPenEvent;
class TpBrushStrokeServices;
struct PaintParams;

// Where brush commands find their presets: the brush manager, or a test's own table.
class TpBrushCommandSource {
public:
    virtual ~TpBrushCommandSource() = default;
    virtual bool hasBrush(int32_t command) = 0;
    virtual om::RefPtr<BrushPreset> brushForCommand(int32_t command) = 0;
    // The command of the current set's first brush; -1 when the set is empty.
    virtual int32_t firstCommandOfCurrentSet() = 0;
    virtual int32_t fallbackCommand() = 0;
    // The preset's brush texture: from the library by its texture name (library), else the preset's own
    // lookup, which also reports the image's texture kind. Null when there is none.
    virtual om::RefPtr<ilImage> textureImage(BrushPreset& preset, bool library, int32_t& kind);

    // The installed source, or the brush manager's. Borrowed; null returns to the brush manager.
    static TpBrushCommandSource& current();
    static void install(TpBrushCommandSource* source);
};

class TpBrush : public TpTool, public omPreferenceResetEventHandler {
public:
    static constexpr int32_t kEraserEndCommand = 10;  // the built-in hard eraser

    explicit TpBrush(omToolManager* manager);
    ~TpBrush() override;

    bool activate() override;
    bool deactivate() override;
    bool suspend() override;
    bool resume() override;
    void updateCursor() override { updateCursor(0.0f, 0.0f); }
    // Bit 1: "Display Brush Stamp"; bit 8: "Steady Stroke Smoothness" and "Predicted Stroke Level".
    void resetPreferences(int flags) override;
    void updateCursor(float x, float y);
    int32_t id() const override { return 0; }
    const char* name() const override { return "BrushTool"; }
    // The mode-indicator image of the selected brush.
    omString::IString modeIndicatorImage() const override;

    // ---- stroke operations, at view positions (the brush action's events call them) ------------
    void beginStroke(float x, float y, float pressure, float rotation, float altitude, float azimuth,
                     uint32_t modifiers);
    void addStrokeSample(float x, float y, float pressure, float rotation, float altitude, float azimuth);
    void endStroke(float x, float y, float pressure, float rotation, float altitude, float azimuth);
    void previewAt(float x, float y, float rotation, float altitude, float azimuth);

    // One stamp of the current preset at the view point; false (out untouched) without a preset.
    static bool makeStampParams(float x, float y, float pressure, float rotation, float altitude, float azimuth,
                                npc::DrawStampParams& out);
    // 1 for an upright pen, the factor k for a pen tilted to the end angle or lower.
    static float tiltScale(float altitude, float k);
    // Refuses on a transparency-locked layer with the eraser or the transparent colour.
    bool chooseStrokeColor(PaintColor& out) const;
    // The chosen colour into the paint manager's parameters.
    bool applyStrokeColor() const;
    // In stamp-capture mode the pen-down captures instead (and the answer is false).
    bool canStartStroke(float x, float y);
    bool onPad(const TpPenEvent& event) const;

    // ---- brush outline (an overlay ellipse of the brush's size, squish and angle) -----------------
    // Redraws the outline image when the brush, zoom or capture state changed.
    void updateOutline(float azimuth, float tiltScale);
    void removeOutline();
    static bool shouldShowOutline();
    // Set while the resize tool drags; returns the previous value.
    bool setResizing(bool on);
    bool isResizing() const { return m_resizing; }
    // The overlay's top-left corner for a view point.
    void outlineOrigin(float x, float y, int32_t out[2]) const;
    ilImage* outlineImage() const { return m_outline.get(); }
    // The steady-stroke guide: the string from the painted point to the pen.
    ilImage* steadyStrokeGuide() const { return m_guide.get(); }
    bool steadyStrokeTimerRunning() const { return m_steadyTimer > 0; }
    void steadyStrokeTimerTicked();
    static const char16_t* modeIndicatorImageName(int32_t command);
    // Refreshes the lagoon's current-tool indicator while the brush is the active tool.
    static void UpdateCurrentToolIcon();
    // "Always Display Brush Outline" and "Automatically Display Brush Outline".
    static void setOutlinePreferences(bool always, bool automatic);
    static bool outlineAlways();
    static bool outlineAutomatic();

    const PaintColor& brushColor() const { return m_brushColor; }
    void setBrushColor(const PaintColor& color) { m_brushColor = color; }
    // Asked once at the start of every stroke for the stroke's colour (the colour editor's Random mode);
    // an empty one switches this off.
    void setColorProvider(std::function<PaintColor()> provider) { m_colorProvider = std::move(provider); }
    bool hasColorProvider() const { return bool(m_colorProvider); }
    // Puts the brush colour at the front of the recent colours (TpColorHistory), as every live stroke
    // start does: the brush's own and a guide's.
    void addBrushColorToHistory() const;
    TpBrushAction* brushAction() const { return m_action; }
    // Hover samples become preview events of the action only while set; the guide commands clear it while
    // they switch the shown guide.
    void setHoverRecord(bool on) { m_hoverRecord = on; }
    bool hoverRecord() const { return m_hoverRecord; }
    int32_t strokeSampleCount() const { return m_sampleCount; }

    // Callbacks taking bool: true on activation, false on deactivation.
    CallbackList brushActiveCallbacks;

    // ---- the process-wide current brush --------------------------------------------------------
    static om::RefPtr<BrushPreset> getCurrentPreset();
    static void selectBrushCommand(int32_t id);
    static void selectPreviousBrush();
    static void flipToEraser();
    static void flipBack();
    static void leaveEraser();
    static void setSelectedCommand(int32_t id);
    // Installs the preset in the paint manager without changing the command ids; null does nothing.
    static void setCurrentPreset(BrushPreset* preset, bool useLibraryTexture);
    // A copy of the preset into the tool's private preset, installed with the library's textures.
    static void installActionPreset(BrushPreset* preset);
    static void applyPresetToPaintParameters(BrushPreset* preset, bool useLibraryTexture, PaintParams& params,
                                             StrokeSettings& settings);
    static bool isEraserCommand(int32_t id);
    static int32_t currentCommand();
    static int32_t selectedCommand();
    static int32_t previousCommand();
    static int32_t lastNonEraserCommand();
    static bool isEraserEnd();
    // Stamp capture for the brush editor: a pen-down captures instead of painting.
    static bool isCaptureMode();
    static void setCaptureMode(bool on);
    // The brush tool the tool manager made, or null.
    static TpBrush* liveBrush();

    // ---- process-wide switches -----------------------------------------------------------------
    // Held while the "Diagonal line" command is down.
    static void setDiagonalLine(bool on);
    static bool isDiagonalLine();
    static void setSteadyStroke(bool on);
    static bool isSteadyStroke();
    // "Steady Stroke Smoothness": the string is 200 x smoothness view pixels long.
    static void setSteadyStrokeSmoothness(float smoothness);
    static float steadyStrokeSmoothness();
    // "Display Brush Stamp": the hovering pen shows one stamp of the brush over the layer.
    static void setStampPreview(bool on);
    static bool isStampPreview();
    static void setPredictedStroke(bool on);
    static bool isPredictedStroke();
    // "Predicted Stroke Level" (held to 1 .. 5) and "Predicted Stroke Angle Snap".
    static void setPredictedStrokeLevel(int32_t level);
    static int32_t predictedStrokeLevel();
    static void setPredictedStrokeAngleSnap(bool on);
    static bool predictedStrokeAngleSnap();
    // "Stylus Tilt Start Angle" and "Stylus Tilt End Angle".
    static void setTiltAngles(float start, float end);

    // Everything process-wide back to its start values (tests).
    static void resetProcessState();

private:
    static void registerLiveBrush(TpBrush* brush);
    // The square of the current layer under the brush (its diameter, at the view point x, y) to the
    // capture receiver.
    void captureTexture(float x, float y);
    void setResizePadEnabled(bool on);
    void startSteadyStrokeTimer();
    void stopSteadyStrokeTimer();
    void updateSteadyStrokeGuide();
    void removeSteadyStrokeGuide();
    void connectListeners();
    void disconnectListeners();
    void submitAction();
    void onPenDown(const TpPenEvent& event);
    void onPenMove(const TpPenEvent& event);
    void onPenUp(const TpPenEvent& event);
    void onHover(const TpPenEvent& event);
    void onCleanup();
    void onHoverRecordOn();
    void onHoverRecordOff();
    void onLayerChanged();
    void onLagoonHover(const TpPenEvent& event);
    void onEraserEndDown();
    void onEraserEndUp();

    // Moves a shown outline to the view point, or shows it there.
    void placeOutline(float x, float y, bool force);
    void paintStrokeSample(float x, float y, float pressure, float rotation, float altitude, float azimuth);
    // The straight-line rule on a canvas point; false drops the sample.
    bool constrainToLine(float& cx, float& cy);
    void finishStroke();
    bool shapeFitRecording() const;
    void record(float x, float y, float pressure, float rotation, float altitude, float azimuth);
    // The recorded stroke replaced by its fitted shape (or repainted as it was).
    void replaceByFittedShape(float x, float y, float pressure, float rotation, float altitude, float azimuth);

    TpBrushAction* m_action = nullptr;
    std::unique_ptr<TpBrushStrokeServices> m_services;
    bool m_penDown = false;
    int32_t m_sampleCount = 0;
    float m_previous[2] = {0, 0};
    float m_current[2] = {0, 0};  // canvas
    float m_start[2] = {0, 0};    // canvas
    float m_startPressure = 0;
    bool m_taper = false;
    float m_lastPressure = 0;
    bool m_lineMode = false;
    int32_t m_constraint = 0;
    bool m_firstPointSent = false;
    bool m_strokeIsEraser = false;
    struct PendingSample {
        float x = 0, y = 0, pressure = 0, rotation = 0, altitude = 90, azimuth = 0;
        bool pending = false;
    } m_pendingSample;
    float m_lastPen[2] = {-1e30f, -1e30f};
    bool m_hoverRecord = true;
    bool m_eraserListsConnected = false;
    PaintColor m_brushColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::function<PaintColor()> m_colorProvider;
    bool m_transparentStroke = false;
    StrokeSettings m_savedSettings;
    struct RecordedSample {
        float x, y, pressure, rotation, altitude, azimuth;  // view coordinates
    };
    std::vector<RecordedSample> m_recorded;
    // The shown guide's curve, copied at stroke start for the stroke's snapped points.
    om::RefPtr<OgSplineRef> m_guideCurve;

    om::RefPtr<ilImage> m_outline;
    struct OutlineKey {
        float radius = -1, squish = 0, angle = 0;
        bool hard = false, capture = false;
    } m_outlineKey;
    bool m_resizing = false;
    om::RefPtr<ilImage> m_guide;
    int32_t m_steadyTimer = 0;
    bool m_forceRedraw = false;
    bool m_previewing = false;

    CallbackConnection* m_down = nullptr;
    CallbackConnection* m_move = nullptr;
    CallbackConnection* m_up = nullptr;
    CallbackConnection* m_hover = nullptr;
    CallbackConnection* m_cleanup = nullptr;
    CallbackConnection* m_hoverOn = nullptr;
    CallbackConnection* m_hoverOff = nullptr;
    CallbackConnection* m_layerChanged = nullptr;
    CallbackConnection* m_lagoon = nullptr;
};

// The stroke modifiers that switch the steady stroke (24, "SmoothTool") and the predicted stroke
// (33, "PredictedStrokeTool") on while they are active, with their settings in the options bar.
class TpStrokeModifierOptions;

// A stroke modifier of the brush: while active it switches its way of shaping strokes on and shows its
// options (smoothness, or the predicted stroke's level and angle snap) on the options bar.
class TpStrokeModifierTool : public TpTool {
public:
    ~TpStrokeModifierTool() override;
    bool activate() override;
    bool deactivate() override;
    bool isStrokeModifier() const override { return true; }

protected:
    // predicted picks the options shown; turnOn switches the brush's shaping on and off.
    TpStrokeModifierTool(omToolManager* manager, bool predicted, void (*turnOn)(bool on));

private:
    std::unique_ptr<TpStrokeModifierOptions> m_options;
    void (*m_turnOn)(bool on);
};

class TpSmoothTool : public TpStrokeModifierTool {
public:
    explicit TpSmoothTool(omToolManager* manager);
    int32_t id() const override { return 24; }
    const char* name() const override { return "SmoothTool"; }
    // The regulator's value for the smoothness: 200 x smoothness truncated, held to 0 .. 200.
    static int32_t regulatorValue(float smoothness);
};

class TpPredictedStrokeTool : public TpStrokeModifierTool {
public:
    explicit TpPredictedStrokeTool(omToolManager* manager);
    int32_t id() const override { return 33; }
    const char* name() const override { return "PredictedStrokeTool"; }
};

// Puts the brush tool and its two stroke modifiers into the program's tool table in place of their
// placeholders.
void installBrushTool();
