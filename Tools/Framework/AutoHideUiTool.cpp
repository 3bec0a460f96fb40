/*
 * Switches the dynamic UI hiding on and off with the tool and lets the user set how long the UI
 * stays away. Activation marks the tool active, sets the preference and fills the options panel;
 * deactivation undoes this in the same order. A regulator change goes the other way, from the
 * panel through the delegate call into the stored delay and on to the application if one exists.
 */
#include "Tools/Framework/AutoHideUiTool.h"

#include <cmath>

#include "Platform/ResourceManager.h"
#include "Session/Application/Application.h"
#include "XML/UserPreferences.h"

namespace {

constexpr int32_t kRegulatorId = 0;

// Both lookups return references, so assigning to the result writes the preference itself.
bool& hideOnDraw() { return omUserPreference::lookupBool(u"Hide UI Dynamically on Draw"); }
int32_t& restoreDelay() { return omUserPreference::lookupInt(u"Hide UI Restore Delay"); }

}  // namespace

int32_t TpTpAutoHideUiOptionsController::delayForValue(int32_t value) {
    // The cast truncates: 8 gives 7 * 1.6 / 15 + 0.4 = 1.1467 s, stored as 1146 ms.
    return static_cast<int32_t>(((value - 1) * 1.6 / 15.0 + 0.4) * 1000.0);
}

int32_t TpTpAutoHideUiOptionsController::valueForDelay(int32_t delayMs) {
    // Rounding makes up for the truncation in delayForValue: 1146 ms works out at 7.99, which must
    // show as 8, not 7.
    return static_cast<int32_t>(std::lround((delayMs / 1000.0 - 0.4) * 15.0 / 1.6 + 1.0));
}

void TpTpAutoHideUiOptionsController::show() {
    TpToolOptionsPanelController* panel = TpToolOptionsPanelController::instance();
    // Set before the panel is tested, so hiding works without a panel too.
    hideOnDraw() = true;
    if (panel == nullptr) {
        return;
    }
    panel->hidePane();
    panel->clear();
    panel->setDelegate(this);
    const omString::IString label(u"The time to wait before bringing the UI back (1 = 0.4s, 16 = 2.0s).");
    m_regulator = panel->addRegulator(kRegulatorId, "AutoHideUi",
                                      omResourceManager::current != nullptr
                                          ? omResourceManager::current->localizedString(label)
                                          : label);
    if (m_regulator != nullptr) {
        m_regulator->setRange(16, 1);
        m_regulator->setTooltipEnabled(false);
        m_regulator->setValue(valueForDelay(restoreDelay()));
    }
    panel->showPane();
}

void TpTpAutoHideUiOptionsController::hide() {
    hideOnDraw() = false;
    if (TpToolOptionsPanelController* panel = TpToolOptionsPanelController::instance()) {
        panel->hidePane();
        // Done while this controller is still the delegate, so a panelCleared call can still reach
        // it and drop m_regulator.
        panel->clear();
        panel->setDelegate(nullptr);
    }
}

void TpTpAutoHideUiOptionsController::regulatorChanged(int32_t itemId, int32_t value) {
    if (itemId != kRegulatorId) {
        return;
    }
    restoreDelay() = delayForValue(value);
    if (TpApplication::exists()) {
        TpApplication::instance()->updateRestoreDelay();
    }
}

bool TpAutoHideUiTool::activate() {
    setActive(true);
    m_options.show();
    setToolPaneState(true);
    return true;
}

bool TpAutoHideUiTool::deactivate() {
    setActive(false);
    m_options.hide();
    setToolPaneState(false);
    return true;
}
