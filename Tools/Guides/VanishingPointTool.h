#pragma once
// TpPerspectiveGuidesImpl (tool 21, "Perspective Guides"): perspective guides over the canvas. While they
// are shown the brush stays the painting tool and its strokes are snapped by the current mode: the first
// samples of a stroke are held back until the pen has moved far enough to choose the stroke's line, then
// the stroke starts at its first sample and the held samples are painted on that line. A pen-down on a
// vanishing point's handle moves the point instead. Point moves and mode changes collect in one undo
// group, which a stroke closes. It implements the document commands' TpPerspectiveGuides seam.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/Render/LayerStackView.h"
#include "Commands/Document/ToolSeams.h"
#include "Tools/Brush/SnapTool.h"
#include "Tools/Framework/VanishingLinesOverlay.h"
#include "Tools/Framework/ToolOptionsPanel.h"
#include "Tools/Framework/ToolStateKeys.h"
#include "Tools/Guides/GuidesToolBase.h"
#include "Tools/Guides/VanishingPointModes.h"

struct CallbackConnection;
namespace omUndo {
class Group;
}

class TpPGOptionsController : public IToolOptionsPanelDelegate {
public:
    explicit TpPGOptionsController(TpPerspectiveGuidesImpl& tool) : m_tool(tool) {}
    ~TpPGOptionsController() override;
    void buttonClicked(int32_t itemId) override;
    void panelCleared() override { m_modeButtons.fill(nullptr); }
    void fillOptions();
    void clearOptions();
    // Turns on the button of the record's current mode.
    void checkCurrentModeButton();

private:
    TpPerspectiveGuidesImpl& m_tool;
    std::array<TpToolOptionButton*, 4> m_modeButtons{};
};

class TpPerspectiveGuidesImpl : public TpGuidesTool,
                                public TpSnapTool,
                                public ITpToolStateKeyHandler,
                                public TpPerspectiveGuides,
                                public TpPerspectiveOverlay {
public:
    explicit TpPerspectiveGuidesImpl(omToolManager* manager);
    ~TpPerspectiveGuidesImpl() override;

    int32_t id() const override { return 21; }
    const char* name() const override { return "Perspective Guides"; }

    void show() override;
    void hide() override;
    // A recorded mode change: switches unless the mode is current and records the change for undo.
    void setPerspectiveMode(int32_t mode) override;

    // ---- snapping ----------------------------------------------------------------------------------
    int32_t snapKind() const override;
    og_spline* guideCurve() override;
    void snapPoint(float& x, float& y, og_spline* curve) override;
    void dismiss() override { deactivate(); }
    bool cursorAt(float x, float y, int32_t& cursorId) override;
    void brushSuspended() override;
    void brushResumed() override;
    void brushPenDown(const TpPenEvent& pen) override;
    void brushPenMove(const TpPenEvent& pen) override;
    void snapStrokeDown(const TpPenEvent& pen) override;
    void snapStrokeMove(const TpPenEvent& pen) override;
    void snapStrokeUp(const TpPenEvent& pen) override;
    void setSnapEnabled(bool value) override;
    bool isOnHandle(const TpPenEvent& pen) override;

    bool keyPressed(int32_t key) override;
    bool keyReleased(int32_t key) override;

    // ---- the document commands' seam: undo and redo ------------------------------------------------------
    void setMode(int32_t mode) override { applyPerspectiveMode(mode); }
    void setGuideValue(float value) override;
    void setGuidePoint(int32_t index, const float point[2]) override;

    // ---- switches and state ----------------------------------------------------------------------------
    // The record's mode index; 0 without a document.
    int32_t currentModeIndex() const;
    TpPerspectiveGuidesMode* currentMode() const;
    TpPerspectiveGuidesMode* mode(int32_t index) const {
        return index >= 0 && index < 4 ? m_modes[size_t(index)].get() : nullptr;
    }
    bool snapSwitch() const { return m_snap; }
    bool pointsLocked() const { return m_locked; }
    bool horizonVisible() const { return m_horizonVisible; }
    // The snap switch, inverted while the straight-line key is held.
    bool isSnapping() const;
    void requestPerspectiveMode(int32_t mode);
    void applyPerspectiveMode(int32_t mode);
    void toggleSnap();
    void toggleLockPoints();
    void toggleHorizon();
    void recordModeChange(int32_t oldMode, int32_t newMode);
    void recordPointMove(int32_t index, const float oldPoint[2], const float newPoint[2]);
    void recordRadiusChange(float oldRadius, float newRadius);
    void closeGuidesUndoGroup();
    TpPGOptionsController& options() { return m_options; }
    bool isCollecting() const { return m_collecting; }
    size_t bufferedSamples() const { return m_buffer.size(); }

    // ---- drawing ---------------------------------------------------------------------------------------
    // Nothing while hidden or while a brush stroke is in progress.
    int32_t guideLineCount() const;
    const TpPGItem* guideLine(int32_t index) const;
    // Every line of guideLineCount, for the canvas view.
    std::vector<TpLayerStackViewTools::GuideLine> guideLines() const override;
    void invalidateView(const ilTile* rect);
    bool canPaint() const { return canPaintOnCurrentLayer(); }

    CallbackList trackingConnections;

private:
    omUndo::Group* guidesUndoGroup();
    // The current mode takes its guides and handles off the view.
    void hideModeGuides();
    void connectGuideLists();
    void disconnectGuideLists();
    void onPenUpList(const TpPenEvent& pen);
    void onHover(const TpPenEvent& pen);
    void onViewChanged();
    void switchMode(int32_t mode);

    std::array<std::unique_ptr<TpPerspectiveGuidesMode>, 4> m_modes;
    TpPGOptionsController m_options;
    CallbackConnection* m_penUpConnection = nullptr;
    CallbackConnection* m_hoverConnection = nullptr;
    CallbackConnection* m_viewChangedConnection = nullptr;
    CallbackConnection* m_cleanupConnection = nullptr;
    bool m_snap = true;
    bool m_locked = false;
    bool m_horizonVisible = true;
    std::vector<TpPenEvent> m_buffer;
    bool m_collecting = false;
    bool m_snapAtStart = false;
    bool m_shiftAtStart = false;
    omUndo::Group* m_group = nullptr;
    int m_groupId = -1;
};

// Puts the perspective guides into the program's tool table; installGuideTools calls it.
void installPerspectiveGuides();
