#pragma once
// Message numbers that the window base routes beyond those the native layer defines, and the
// program's application messages to the main frame.

#include "native/Constants.h"

namespace TpWindowMessage {

using native::UINT;

// Accessibility queries; consumed by the event filter.
inline constexpr UINT kGetObject = 0x003D;
inline constexpr UINT kDisplayChange = 0x007E;
inline constexpr UINT kDpiChanged = 0x02E0;

// Pointer input of the pen handlers.
inline constexpr UINT kPointerUpdate = 0x0245;
inline constexpr UINT kPointerDown = 0x0246;
inline constexpr UINT kPointerUp = 0x0247;
inline constexpr UINT kPointerEnter = 0x0249;
inline constexpr UINT kPointerLeave = 0x024A;
inline constexpr UINT kPointerActivate = 0x024B;
inline constexpr UINT kPointerCaptureChanged = 0x024C;

// The tablet driver's packet message.
inline constexpr UINT kWintabPacket = 0x7FF0;

// Messages the ink handler posts to its own window.
inline constexpr UINT kInkCursorDown = 0x8001;
inline constexpr UINT kRightButtonDown = 0x8002;
inline constexpr UINT kInkPackets = 0x8003;
inline constexpr UINT kInkEraserEntered = 0x8004;
inline constexpr UINT kInkNothing = 0x8005;
inline constexpr UINT kInkEraserLeft = 0x8006;
inline constexpr UINT kInkStrokeEnd = 0x8007;

// Application messages handled by the main frame.
inline constexpr UINT kSnapshotImage = 0x8008;
inline constexpr UINT kOpenDocument = 0x8009;
inline constexpr UINT kGestureBegin = 0x800B;
inline constexpr UINT kGestureTransform = 0x800C;
inline constexpr UINT kGestureEnd = 0x800D;
inline constexpr UINT kGestureDoubleTap = 0x800E;
inline constexpr UINT kWebResponse = 0x8010;
inline constexpr UINT kTaskMessage = 0x8011;
inline constexpr UINT kFirstAppMessage = 0x8008;
inline constexpr UINT kLastAppMessage = 0x8011;
inline constexpr UINT kMessage8013 = 0x8013;

}  // namespace TpWindowMessage
