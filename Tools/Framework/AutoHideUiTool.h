#pragma once
// The auto-hide switch (tool 37): while it is active the application hides its user interface while the
// user draws and brings it back after "Hide UI Restore Delay"; its options show that delay as a regulator
// of 1 to 16 (0.4 s to 2.0 s).
//
// Main thread only.

#include <cstdint>

#include "Tools/Framework/CanvasTool.h"
#include "Tools/Framework/ToolOptionsPanel.h"

class TpTpAutoHideUiOptionsController : public IToolOptionsPanelDelegate {
public:
    // Regulator value (1..16) to milliseconds: 1 gives 400, 16 gives 2000.
    static int32_t delayForValue(int32_t value);
    // Milliseconds to the regulator value that shows them, rounded, so a value set is shown again.
    static int32_t valueForDelay(int32_t delayMs);

    // Fills the bar and sets "Hide UI Dynamically on Draw".
    void show();
    // Clears "Hide UI Dynamically on Draw" and empties the bar.
    void hide();

    void buttonClicked(int32_t itemId) override { (void)itemId; }
    // Stores the delay and hands it to the application's restore timer.
    void regulatorChanged(int32_t itemId, int32_t value) override;
    void panelCleared() override { m_regulator = nullptr; }

private:
    IToolOptionRegulator* m_regulator = nullptr;
};

class TpAutoHideUiTool : public TpTool {
public:
    explicit TpAutoHideUiTool(omToolManager* manager) : TpTool(manager, false) {}

    bool activate() override;
    bool deactivate() override;
    bool isStrokeModifier() const override { return false; }
    int32_t id() const override { return 37; }
    const char* name() const override { return "AutoHideUI"; }

    TpTpAutoHideUiOptionsController& options() { return m_options; }

private:
    TpTpAutoHideUiOptionsController m_options;
};
