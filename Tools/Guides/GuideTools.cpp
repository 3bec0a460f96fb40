/*
 * Lets one tool stand for four guides by forwarding activate, deactivate, suspend and resume to
 * the guide at m_selected. The options controller fills the shared options bar with four toggles,
 * and a click on one comes back through selectGuide. The guides belong to the tool manager and are
 * looked up by id at each use, so a missing guide is skipped.
 */
#include "Tools/Guides/GuideTools.h"

#include "Tools/Brush/SnapTool.h"
#include "Tools/Framework/PindleToolManager.h"

namespace {

struct GuideButton {
    const char16_t* label;
    const char* icon;
};
// The index here is also the toggle's item id and the index into kGuideIds, so both arrays must
// keep the same order.
constexpr GuideButton kButtons[4] = {
    {u"Ruler", "tool_ruler.png"},
    {u"Curve Ruler", "tool_curveruler.png"},
    {u"Ellipse", "tool_ellipse.png"},
    {u"French Curve", "tool_french_curve.png"},
};

}  // namespace

void TpGuideOptionsController::buttonClicked(int32_t itemId) {
    if (itemId >= 0 && itemId < 4) {
        m_tools.selectGuide(itemId, false);
    }
}

void TpGuideOptionsController::fillOptions() {
    TpToolOptionsPanelController* bar = TpToolOptionsPanelController::instance();
    if (bar == nullptr) {
        return;
    }
    bar->clear();
    bar->setDelegate(this);
    for (int32_t i = 0; i < 4; ++i) {
        bar->addToggleButton(i, kButtons[i].label, kButtons[i].icon, i == m_tools.selectedGuideIndex(), 1, "");
    }
    bar->showPane();
}

void TpGuideOptionsController::clearOptions() {
    TpToolOptionsPanelController* bar = TpToolOptionsPanelController::instance();
    if (bar == nullptr) {
        return;
    }
    bar->leave(this);
}

void TpGuideOptionsController::showOptionsBar(bool show) {
    if (TpToolOptionsPanelController* bar = TpToolOptionsPanelController::instance()) {
        show ? bar->showPane() : bar->hidePane();
    }
}

TpGuideTools::TpGuideTools(omToolManager* manager) : TpTool(manager, true), m_options(*this) {}

TpGuideTools::~TpGuideTools() {
    // The bar is shared, so the delegate is removed just when it is still this tool's; another
    // tool's delegate must stay.
    if (TpToolOptionsPanelController* bar = TpToolOptionsPanelController::instance();
        bar != nullptr && bar->delegate() == &m_options) {
        bar->setDelegate(nullptr);
    }
}

omTool* TpGuideTools::selectedGuide() const {
    omToolManager* manager = toolManager();
    return manager != nullptr ? manager->getTool(kGuideIds[m_selected]) : nullptr;
}

bool TpGuideTools::activate() {
    m_options.fillOptions();
    setToolPaneState(true);
    setActive(true);
    omTool* guide = selectedGuide();
    return guide != nullptr ? guide->activate() : true;
}

bool TpGuideTools::deactivate() {
    m_options.clearOptions();
    setToolPaneState(false);
    // The active flag is cleared before the guide is deactivated, because a guide such as the
    // ruler leaves the pane entry and options bar on while the selector is still active.
    setActive(false);
    omTool* guide = selectedGuide();
    return guide != nullptr ? guide->deactivate() : true;
}

// The active flag stays set and the bar is not cleared here; resume fills the bar again.
bool TpGuideTools::suspend() {
    setToolPaneState(false);
    omTool* guide = selectedGuide();
    return guide != nullptr ? guide->suspend() : true;
}

bool TpGuideTools::resume() {
    setToolPaneState(true);
    m_options.fillOptions();
    omTool* guide = selectedGuide();
    return guide != nullptr ? guide->resume() : true;
}

omString::IString TpGuideTools::modeIndicatorImage() const {
    omTool* guide = selectedGuide();
    return guide != nullptr ? guide->modeIndicatorImage() : omString::IString();
}

void TpGuideTools::selectGuide(int32_t index, bool force) {
    if (index < 0 || index > 3) {
        return;
    }
    // With guide 0 selected, index 2 switches from tool 11 to tool 12, index 0 unforced returns,
    // and index 0 forced goes straight to activating tool 11 again.
    if (index != m_selected || !force) {
        if (index == m_selected) {
            return;
        }
        // The old guide is fetched before m_selected changes, since selectedGuide reads it.
        if (omTool* old = selectedGuide(); old != nullptr && old->isActive()) {
            old->deactivate();
        }
        m_selected = index;
        if (isActive()) {
            // While the selector is active, tool 0, the brush, becomes current and the current
            // snap tool is dismissed before the new guide appears.
            if (auto* manager = dynamic_cast<TpPindleToolManager*>(toolManager())) {
                manager->suspendStrokeModifiers();
                manager->setCurrentTool(0);
            }
            if (TpSnapTool* snap = TpSnapTool::current()) {
                snap->dismiss();
            }
        }
    }
    if (omTool* guide = selectedGuide()) {
        guide->activate();
    }
}
