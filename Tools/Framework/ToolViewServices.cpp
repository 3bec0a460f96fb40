#include "Tools/Framework/ToolViewServices.h"

namespace {
TpToolViewServices* g_installed = nullptr;
}  // namespace

void TpToolViewServices::redrawCanvas() {}
void TpToolViewServices::setModeIndicator(const omString::IString& image) { (void)image; }
void TpToolViewServices::cursorPosition(float& x, float& y, float& pixelScale) {
    x = 0, y = 0, pixelScale = 1;
}
bool TpToolViewServices::lagoonContains(int32_t x, int32_t y) { return (void)x, (void)y, false; }
void TpToolViewServices::scroll(const TpScrollBarMessage& message) { (void)message; }
void TpToolViewServices::updateScrollBars() {}

TpToolViewServices& TpToolViewServices::current() {
    static TpToolViewServices viewControllerServices;
    return g_installed != nullptr ? *g_installed : viewControllerServices;
}

void TpToolViewServices::install(TpToolViewServices* services) { g_installed = services; }
