#pragma once
// Turns a brush stroke, a sequence of input points, into dabs drawn by the stamp renderer. Each point
// goes to the stroke interpolator, which places dabs along the path by the brush spacing with the
// brush's jitters; each dab is drawn at once and its box goes to the tile callback. The renderer also
// chooses the stroke's blend mode from the brush's stamp blend type, prepares the pick-up images of the
// media modes at the first point, and, when the brush asks for it, keeps depositing dabs while the pen
// rests (the stroke timer of the platform hooks).
//
// Per stroke: setKeepSource, setStampRenderer, setSettings, beginStroke(true), setTileCallback, then
// addPoint per input point and flush. All on the painting thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "BrushRendering/DrawStampParams.h"
#include "BrushRendering/PaintParams.h"
#include "BrushRendering/StrokeInterpolator.h"
#include "BrushRendering/StrokeSettings.h"
#include "Image/Base/ImageTypes.h"

class ilImage;

namespace npc {

class StampRenderer;

class StrokeRenderer {
public:
    using TileCallback = std::function<void(const ilTile&)>;

    // Draws through a stamp renderer of its own over the two images (either may be empty).
    StrokeRenderer(om::RefPtr<ilImage> target, om::RefPtr<ilImage> targetLow);
    // Shares the stamp renderer.
    explicit StrokeRenderer(std::shared_ptr<StampRenderer> stampRenderer);
    // Shares the stamp renderer and the settings (their guide curve too); the stroke state starts idle.
    StrokeRenderer(const StrokeRenderer& other);
    StrokeRenderer& operator=(const StrokeRenderer&) = delete;
    virtual ~StrokeRenderer();

    virtual std::shared_ptr<StrokeRenderer> clone() const;
    virtual bool setStampRenderer(std::shared_ptr<StampRenderer> stampRenderer);
    virtual std::shared_ptr<StampRenderer> getStampRenderer() const;
    // Copies the settings; hands the paint parameters (when given) to the stamp renderer.
    virtual void setSettings(const StrokeSettings& settings, const PaintParams* params);
    // The record itself: the interpolator reads it by address.
    virtual const StrokeSettings& getSettings() const;
    virtual void resetSettings();
    virtual void setTileCallback(TileCallback callback);
    virtual void clearTileCallback();
    // Run at the end of beginStroke and by flush.
    virtual void onBeginStroke();
    virtual void onEndStroke();
    // One input point through the interpolator, every dab it yields drawn; true when any was.
    virtual bool drawSegment(const DrawStampParams& p);
    // One dab drawn directly, without the interpolator.
    virtual bool drawDab(const DrawStampParams& p);
    // The source images of the media modes, made around (x, y).
    virtual void setupPickup(float x, float y);

    // Nothing while a stroke is active.
    void beginStroke(bool liveStroke);
    // True when at least one dab was drawn for the point.
    bool addPoint(const DrawStampParams& p);
    bool addPointValues(float x, float y, float radius, float flow, float angle, float scaleX, float scaleY,
                        float opacity, float textureDepth);
    bool drawDabAt(const DrawStampParams& p);
    bool drawDabAtValues(float x, float y, float radius, float flow, float angle, float scaleX, float scaleY,
                         float opacity, float textureDepth);
    // Ends the stroke: stops the stroke timer. Every dab is already drawn.
    void flush();
    // The area the dabs can be seen in (the canvas, in the target's pixels). The walk is clipped to it
    // with a wide margin, so that a point far off it costs no dabs; a stroke coming back starts afresh
    // where it re-enters. Cleared, the walk is not clipped.
    void setWalkLimit(const ilTile& visible);
    void clearWalkLimit() { m_walkLimited = false; }

    void setKeepSource(bool keep) { m_keepSource = keep ? 1 : 0; }
    bool isLiveStroke() const { return m_liveStroke != 0; }
    bool isActive() const { return m_active != 0; }
    // Empty: a default interpolator.
    void setInterpolator(std::shared_ptr<StrokeInterpolator> interpolator);
    std::shared_ptr<StrokeInterpolator> getInterpolator() const { return m_interpolator; }
    int blendMode() const { return m_blendMode; }
    int32_t timerId() const { return m_timerId; }
    int32_t tickCount() const { return m_tickCount; }
    const DrawStampParams& lastPoint() const { return m_lastPoint; }
    // A renderer drawing for another (a symmetry renderer's child) leaves the stroke timer to it.
    void setStrokeTimerEnabled(bool on) { m_strokeTimerEnabled = on; }
    // The spacing bias, with the marker's radius-dependent factor.
    float effectiveSpacingBias() const;

    // ---- Runs of dabs ----
    // With the stamp renderer's runs on, tiles reach the callback when their dabs are drawn: at the end
    // of a point for the runs drawn during it, and here for the run still waiting.
    void drawPendingDabs();
    // The dabs from the smoothed path's end to the last input point (the stroke's end).
    void drawClosingDabs();

    static constexpr int32_t kTimerDelay = 40;
    static constexpr int32_t kTimerInterval = 10;

protected:
    void reportTile(const ilTile& tile);
    // The boxes of the dabs the stamp renderer drew in runs since the last call.
    void reportDrawnDabs(StampRenderer& stamps);

private:
    static void delayElapsed(void* self);
    static void tickElapsed(void* self);
    void stopTimer();
    void chooseBlendMode();
    void smearPickup(const DrawStampParams& d);

    uint8_t m_active = 0;
    uint8_t m_liveStroke = 0;
    std::shared_ptr<StampRenderer> m_stampRenderer;
    StrokeSettings m_settings;
    int32_t m_blendMode = 0;
    uint8_t m_keepSource = 0;
    std::shared_ptr<StrokeInterpolator> m_interpolator;
    uint8_t m_firstPointPending = 1;
    int32_t m_timerDelay = kTimerDelay;
    int32_t m_timerInterval = kTimerInterval;
    int32_t m_timerId = -1;
    int32_t m_tickCount = 0;
    TileCallback m_tileCallback;
    DrawStampParams m_lastPoint;
    bool m_walkLimited = false;
    ilTile m_walkLimit{};
    // The path left the limit: the last point fed to the interpolator is where it crossed out.
    bool m_walkOutside = false;
    bool m_strokeTimerEnabled = true;
};

}  // namespace npc
