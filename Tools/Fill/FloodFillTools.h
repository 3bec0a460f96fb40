#pragma once
// TpFloodFillTools: the fill tool of the tool table (id 28). It groups the four fill modes, each a mode
// tool of its own, owns the options they share (tolerance, sample all layers), fills the options bar
// through TpFloodFillOptionsController and forwards activation, suspension and commands to the tool of
// the current mode. Every option change and fill is a recorded action whose perform step calls back into
// the group, so a recording replays the same fills.
//
// The mode tools are switched only while the group is active; a mode chosen while another tool is current
// is stored, and the group's activation activates that mode's tool once.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>

#include "Tools/Fill/FillTool.h"
#include "Tools/Framework/ToolOptionsPanel.h"

class TpFloodFillTools;
class TpGestureTool;
class TpPindleToolManager;

class TpFloodFillOptionsController : public IToolOptionsPanelDelegate {
public:
    // Item ids of the bar.
    enum : int32_t {
        kSolid = 0,
        kLinear = 1,
        kRadial = 2,
        kLasso = 3,
        kReverse = 4,
        kSampleAll = 5,
        kTolerance = 6,
        kCancel = 7,
        kOk = 8
    };

    explicit TpFloodFillOptionsController(TpFloodFillTools* group) : m_group(group) {}

    void buttonClicked(int32_t id) override;
    void regulatorChanged(int32_t id, int32_t value) override { valueChanged(id, value); }
    void valueChanged(int32_t id, int32_t value);
    void panelCleared() override { forget(); }
    void preferencesReset(int32_t mask) override { (void)mask, forget(); }

    void buildPanel();
    void detachPanel();
    // Reverse, Cancel and Ok together.
    void setActionButtonsEnabled(bool enabled);
    // Shows the current mode's toggle as the selected one (the bar is rebuilt while shown).
    void selectModeButton();

    IToolOptionRegulator* toleranceRegulator() const { return m_tolerance; }

private:
    void forget() { m_tolerance = nullptr, m_reverse = m_cancel = m_ok = nullptr; }

    TpFloodFillTools* m_group;
    IToolOptionRegulator* m_tolerance = nullptr;
    TpToolOptionButton* m_reverse = nullptr;
    TpToolOptionButton* m_cancel = nullptr;
    TpToolOptionButton* m_ok = nullptr;
    bool m_built = false;
};

class TpFloodFillTools : public TpTool {
public:
    static constexpr int32_t kDefaultTolerance = 120;

    explicit TpFloodFillTools(omToolManager* manager);
    ~TpFloodFillTools() override;

    bool activate() override;
    bool deactivate() override;
    bool suspend() override;
    bool resume() override;
    void updateCursor() override { currentFillTool()->updateCursor(); }
    int32_t id() const override { return 28; }
    const char* name() const override { return "FloodFillTools"; }
    omString::IString modeIndicatorImage() const override { return fillToolAt(m_mode)->modeIndicatorImage(); }
    void finishOperation(bool commit) override;
    void commitPending() override;
    bool hasPendingOperation() const override { return fillToolAt(m_mode)->isActive(); }

    void setFillMode(int32_t mode);
    int32_t fillMode() const { return m_mode; }
    TpFillTool* currentFillTool();
    TpFillTool* fillToolAt(int32_t mode) const;
    int32_t tolerance() const { return m_tolerance; }
    bool sampleAllLayers() const { return m_sampleAllLayers; }
    // Store the value and submit the recorded option change (an unchanged tolerance submits nothing).
    void setSampleAllLayers(bool on);
    void setTolerance(int32_t tolerance);
    // The recorded option changes' perform steps: the group and its current mode tool take the value.
    void applySampleAllLayers(bool on);
    void applyTolerance(int32_t tolerance);
    void reverseGradient();
    void cancelPending(bool deferred);
    bool isGradientMode() const { return m_mode == 1 || m_mode == 2; }
    void selectModeButton() { m_controller->selectModeButton(); }
    TpFillTool* syncCurrentFillTool();
    void refreshStopColor() { currentFillTool()->refreshStopColor(); }
    void colorChanged(const PaintColor& color, const void* source) { currentFillTool()->colorChanged(color, source); }
    void onPendingChanged(bool pending) { m_controller->setActionButtonsEnabled(pending); }

    bool groupActive() const { return m_groupActive; }
    TpFloodFillOptionsController& controller() const { return *m_controller; }

private:
    void connectPending();
    void disconnectPending();

    int32_t m_tolerance = kDefaultTolerance;
    bool m_sampleAllLayers = false;
    int32_t m_mode = 0;
    std::array<std::unique_ptr<TpFillTool>, 4> m_tools;
    TpFillTool* m_current = nullptr;
    std::unique_ptr<TpFloodFillOptionsController> m_controller;
    CallbackConnection* m_pending = nullptr;
    TpFillTool* m_pendingSource = nullptr;
    bool m_groupActive = false;
    struct Services;
    std::unique_ptr<Services> m_services;
    // What the lasso and gradient fill actions drive, installed under tool id 28.
    std::unique_ptr<TpGestureTool> m_gesture;
};

// The group as the gesture actions reach it (FillToolGroupGesture.cpp).
std::unique_ptr<TpGestureTool> makeFillToolGroupGesture(TpFloodFillTools& group);

// Puts the fill tools and the eyedropper into the program's tool table (before the tool manager is made).
void installFillTools();
