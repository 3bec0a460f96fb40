#pragma once
// Command ids and tool ids that the command code names. Every user command is a signed 32-bit id: -1 is
// no command, 500 to 2555 are the user commands, 9000 to 9010 the hotkey pseudo-commands and every id
// from 10000 on a brush command of the brush manager. The tables of the registry, the availability rules
// and the dispatcher hold the ids as data; only ids that code refers to by name are named here.

#include <cstdint>

namespace TpCommandId {

constexpr int32_t kNone = -1;
constexpr int32_t kFirstUser = 500;
constexpr int32_t kLastUser = 2555;

constexpr int32_t kClear = 534;
constexpr int32_t kNextImage = 585;
constexpr int32_t kPreviousImage = 587;
constexpr int32_t kTransparentColor = 584;
constexpr int32_t kZoomIn = 2150;
constexpr int32_t kZoomOut = 2151;
constexpr int32_t kRotateCanvasRight = 2155;
constexpr int32_t kRotateCanvasLeft = 2156;
constexpr int32_t kZoom100 = 2512;
constexpr int32_t kActualSize = 500;
constexpr int32_t kFitToView = 501;

// Hotkey pseudo-commands.
constexpr int32_t kCancel = 9003;
constexpr int32_t kEnter = 9004;
constexpr int32_t kPageUp = 9009;
constexpr int32_t kPageDown = 9010;

// Brush commands: one id per brush command of the brush manager, tested as one command.
constexpr int32_t kFirstBrush = 10000;

}  // namespace TpCommandId

// The tool manager's registry ids of the tools the commands drive.
namespace TpToolId {

constexpr int32_t kBrush = 0;
constexpr int32_t kLayerTransform = 4;
constexpr int32_t kPanZoom = 5;
constexpr int32_t kEyeDropper = 7;
constexpr int32_t kRuler = 11;
constexpr int32_t kEllipse = 12;
constexpr int32_t kSymmetry = 13;
constexpr int32_t kFrenchCurve = 20;
constexpr int32_t kPerspectiveGuides = 21;
constexpr int32_t kShapeTools = 22;
constexpr int32_t kWarp = 23;
constexpr int32_t kSmooth = 24;
constexpr int32_t kFillTools = 28;
constexpr int32_t kSelection = 29;
constexpr int32_t kCrop = 31;
constexpr int32_t kQuickTransform = 32;
constexpr int32_t kPredictedStroke = 33;
constexpr int32_t kGuideTools = 34;
constexpr int32_t kCurveRuler = 35;
constexpr int32_t kImageAdjustTools = 36;
constexpr int32_t kAutoHideInterface = 37;

}  // namespace TpToolId
