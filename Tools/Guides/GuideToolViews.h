#pragma once
// What the guide tools ask of the canvas view and the panes: the overlay view they draw on, the canvas
// window's size, the interface scale, localised texts, and the guide selector's pane entry and options
// bar, which stay on while the selector switches from one guide to another.
//
// Main thread only.

#include <cstdint>

#include "Base/String.h"

class TpLSVBase;
class omToolManager;

namespace guideview {

TpLSVBase* overlayView();
float uiScale();
void viewSize(int32_t& width, int32_t& height);
omString::IString localized(const char16_t* key);
// The guide selector's entry in the tool pane shown as active or not.
void markGuideGroup(bool on);
void showOptionsPanel(bool on);
// Whether the guide selector is the active tool.
bool selectorActive(omToolManager* manager);

}  // namespace guideview
