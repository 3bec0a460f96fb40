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

// The tool manager's registry ids, one name each (1, 8, 10, 19, 25, 26, 27 and 30 are not used). The
// tool manager's table and the commands that drive its tools both use these.
namespace TpToolId {

inline constexpr int32_t kBrush = 0;
inline constexpr int32_t kSelect = 2;
inline constexpr int32_t kScroll = 3;
inline constexpr int32_t kTransformLayer = 4;
inline constexpr int32_t kPanZoom = 5;
inline constexpr int32_t kLasso = 6;
inline constexpr int32_t kEyeDropper = 7;
inline constexpr int32_t kBrushResize = 9;
inline constexpr int32_t kRuler = 11;
inline constexpr int32_t kEllipse = 12;
inline constexpr int32_t kSymmetry = 13;
inline constexpr int32_t kCrop = 14;
inline constexpr int32_t kLine = 15;
inline constexpr int32_t kRectangle = 16;
inline constexpr int32_t kOval = 17;
inline constexpr int32_t kPolyline = 18;
inline constexpr int32_t kFrenchCurve = 20;
inline constexpr int32_t kPerspectiveGuides = 21;
inline constexpr int32_t kShapeTools = 22;
inline constexpr int32_t kWarp = 23;
inline constexpr int32_t kSmooth = 24;
inline constexpr int32_t kFloodFill = 28;   // the fill tool group
inline constexpr int32_t kSelectNew = 29;   // the selection tool the commands drive
inline constexpr int32_t kCropNew = 31;     // the crop tool the commands drive
inline constexpr int32_t kQuickTransform = 32;
inline constexpr int32_t kPredictedStroke = 33;
inline constexpr int32_t kGuideTools = 34;
inline constexpr int32_t kCurveRuler = 35;
inline constexpr int32_t kImageAdjust = 36;
inline constexpr int32_t kAutoHideUi = 37;

}  // namespace TpToolId
