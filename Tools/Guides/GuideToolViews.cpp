/*
 * Forwards the guide tools' requests to the view services, the resource manager, the tool pane and
 * the options panel, and tolerates a pane, panel or resource manager that does not exist.
 */
#include "Tools/Guides/GuideToolViews.h"

#include "Platform/ResourceManager.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolOptionsPanel.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Guides/GuideTools.h"

namespace guideview {

namespace {

constexpr int32_t kSelectorId = 34;  // TpGuideTools

}  // namespace

TpLSVBase* overlayView() {
    return TpToolViewServices::current().overlayView();
}

float uiScale() {
    return TpToolViewServices::current().uiScaleFactor();
}

void viewSize(int32_t& width, int32_t& height) {
    TpToolViewServices::current().canvasWindowSize(width, height);
}

// Without a resource manager the key itself is returned, so the text shown is then the unlocalised
// word.
omString::IString localized(const char16_t* key) {
    if (omResourceManager* resources = omResourceManager::current) {
        return resources->localizedString(key);
    }
    return key;
}

void markGuideGroup(bool on) {
    if (TpToolPaneController* pane = TpToolPaneController::instance()) {
        pane->toolStateChanged(kSelectorId, on);
    }
}

void showOptionsPanel(bool on) {
    if (TpToolOptionsPanelController* bar = TpToolOptionsPanelController::instance()) {
        on ? bar->showPane() : bar->hidePane();
    }
}

// A null manager or an unregistered selector counts as not active, so a guide being hidden then
// clears the group's entry itself.
bool selectorActive(omToolManager* manager) {
    omTool* selector = manager != nullptr ? manager->getTool(kSelectorId) : nullptr;
    return selector != nullptr && selector->isActive();
}

}  // namespace guideview
