#pragma once
// Pen and touch pointers: Qt's tablet and touch events on window hosts become pointer messages
// (WM_POINTERDOWN, UPDATE, UP, ENTER, LEAVE), and the pointer queries answer for the message being
// handled, the one last taken from the queue for that pointer.
//
// wParam: LOWORD the pointer id, HIWORD the POINTER_MESSAGE_FLAG_* bits; lParam: the screen position
// packed like a mouse lParam. Pen moves are buffered between dispatch turns: one WM_POINTERUPDATE
// stands for every move since the previous one, and its frame history holds them all, newest first
// (tablet events are never compressed by Qt). The barrel button (Qt's right button, and the middle
// button that X drivers give the lower side switch) is POINTER_MESSAGE_FLAG_SECONDBUTTON. A pen that
// leaves proximity or a touch sequence that is cancelled ends its contact with WM_POINTERUP.
//
// HIMETRIC positions (0.01 mm) are the screen position scaled by the primary screen's physical
// resolution; the device rectangles are the virtual desktop in both units, so the HIMETRIC path
// agrees with the pixel path. Main thread only.

#include <cstdint>

#include "native/Types.h"

namespace native {

using HANDLE = void*;
using UINT32 = std::uint32_t;
using INT32 = std::int32_t;

inline constexpr UINT WM_POINTERUPDATE = 0x0245;
inline constexpr UINT WM_POINTERDOWN = 0x0246;
inline constexpr UINT WM_POINTERUP = 0x0247;
inline constexpr UINT WM_POINTERENTER = 0x0249;
inline constexpr UINT WM_POINTERLEAVE = 0x024A;
inline constexpr UINT WM_POINTERACTIVATE = 0x024B;
inline constexpr UINT WM_POINTERCAPTURECHANGED = 0x024C;

// HIWORD(wParam) of pointer messages.
inline constexpr unsigned POINTER_MESSAGE_FLAG_NEW = 0x0001;
inline constexpr unsigned POINTER_MESSAGE_FLAG_INRANGE = 0x0002;
inline constexpr unsigned POINTER_MESSAGE_FLAG_INCONTACT = 0x0004;
inline constexpr unsigned POINTER_MESSAGE_FLAG_FIRSTBUTTON = 0x0010;
inline constexpr unsigned POINTER_MESSAGE_FLAG_SECONDBUTTON = 0x0020;
inline constexpr unsigned POINTER_MESSAGE_FLAG_PRIMARY = 0x2000;
inline constexpr unsigned POINTER_MESSAGE_FLAG_CONFIDENCE = 0x4000;

enum POINTER_INPUT_TYPE : DWORD { PT_POINTER = 1, PT_TOUCH = 2, PT_PEN = 3, PT_MOUSE = 4 };

inline constexpr DWORD PEN_FLAG_BARREL = 0x1;
inline constexpr DWORD PEN_FLAG_INVERTED = 0x2;
inline constexpr DWORD PEN_FLAG_ERASER = 0x4;
inline constexpr DWORD PEN_MASK_PRESSURE = 0x1;
inline constexpr DWORD PEN_MASK_ROTATION = 0x2;
inline constexpr DWORD PEN_MASK_TILT_X = 0x4;
inline constexpr DWORD PEN_MASK_TILT_Y = 0x8;
inline constexpr DWORD TOUCH_MASK_CONTACTAREA = 0x1;

// dwKeyStates of POINTER_INFO: the keyboard modifiers of the sample.
inline constexpr DWORD POINTER_MOD_SHIFT = 0x4;
inline constexpr DWORD POINTER_MOD_CTRL = 0x8;

// GetSystemMetrics(SM_DIGITIZER): a touch screen of two or more points is multi-input and ready.
inline constexpr int SM_DIGITIZER = 94;
inline constexpr int NID_MULTI_INPUT = 0x40;
inline constexpr int NID_READY = 0x80;

struct POINTER_INFO {
    POINTER_INPUT_TYPE pointerType = PT_POINTER;
    UINT32 pointerId = 0;
    UINT32 frameId = 0;
    DWORD pointerFlags = 0;  // the message flags of the sample
    HANDLE sourceDevice = nullptr;
    HWND hwndTarget = nullptr;
    POINT ptPixelLocation;        // screen pixels, the position's floor
    POINT ptHimetricLocation;
    POINT ptPixelLocationRaw;
    POINT ptHimetricLocationRaw;  // screen position in 0.01 mm
    DWORD dwTime = 0;             // milliseconds
    UINT32 historyCount = 1;
    DWORD dwKeyStates = 0;
};

struct POINTER_PEN_INFO {
    POINTER_INFO pointerInfo;
    DWORD penFlags = 0;
    DWORD penMask = 0;
    UINT32 pressure = 0;  // 0..1024
    UINT32 rotation = 0;  // degrees, 0..359
    INT32 tiltX = 0;      // degrees, -90..90
    INT32 tiltY = 0;
};

struct POINTER_TOUCH_INFO {
    POINTER_INFO pointerInfo;
    DWORD touchFlags = 0;
    DWORD touchMask = 0;
    RECT rcContact;  // screen pixels, when TOUCH_MASK_CONTACTAREA
    RECT rcContactRaw;
    UINT32 orientation = 0;
    UINT32 pressure = 0;
};

// False for an unknown pointer.
bool GetPointerType(UINT32 pointerId, POINTER_INPUT_TYPE* type);
bool GetPointerInfo(UINT32 pointerId, POINTER_INFO* info);
// False unless the pointer is a pen (a touch) pointer.
bool GetPointerPenInfo(UINT32 pointerId, POINTER_PEN_INFO* info);
bool GetPointerTouchInfo(UINT32 pointerId, POINTER_TOUCH_INFO* info);
// The frames of the message being handled, newest first, one pointer per frame. With a null buffer
// only the counts are answered; otherwise *entriesCount is the buffer's size in entries on the way in.
bool GetPointerFramePenInfoHistory(UINT32 pointerId, UINT32* entriesCount, UINT32* pointerCount,
                                   POINTER_PEN_INFO* penInfo);
// Nothing is left to skip: frames that arrive after a message was taken come in a message of their
// own. True for a known pointer.
bool SkipPointerFrameMessages(UINT32 pointerId);
// The device rectangle (HIMETRIC) and the display rectangle (screen pixels) of a source device.
bool GetPointerDeviceRects(HANDLE device, RECT* pointerDeviceRect, RECT* displayRect);

}  // namespace native
