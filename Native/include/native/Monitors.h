#pragma once
// Monitors (Qt's screens) and their DPI. A DPI of 96 is scale 1: a screen's DPI is its logical dots
// per inch times its device pixel ratio.

#include "native/Types.h"

namespace native {

struct MonitorHandle;  // a screen of the layer
using HMONITOR = MonitorHandle*;

inline constexpr DWORD MONITOR_DEFAULTTONULL = 0;
inline constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
inline constexpr int MDT_EFFECTIVE_DPI = 0;

struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    RECT rcMonitor;
    RECT rcWork;  // less the panels of the desktop
    DWORD dwFlags = 0;
};

struct TITLEBARINFO {
    DWORD cbSize = sizeof(TITLEBARINFO);
    RECT rcTitleBar;  // screen coordinates
};

// The screen the window lies on most, or by flags when none.
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
// The screen the rectangle (screen coordinates) overlaps most; by flags when it overlaps none.
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
bool GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
// 0 (S_OK) with both DPI values, E_INVALIDARG for a monitor that is gone.
HRESULT GetDpiForMonitor(HMONITOR monitor, int type, UINT* dpiX, UINT* dpiY);
// The DPI of the window's screen; 96 for a window without a host or screen, 0 for a dead handle.
UINT GetDpiForWindow(HWND window);
// The strip of a top-level window's frame that holds its caption (the style's title bar height);
// false for a child, a window without a host or a dead handle.
bool GetTitleBarInfo(HWND window, TITLEBARINFO* info);

// Calls the procedure for every monitor, in Qt's order of screens (the primary one need not be first),
// with the monitor's whole rectangle, until it answers false. dc and clip must be null. False when the
// procedure stopped the walk.
using MONITORENUMPROC = bool (*)(HMONITOR monitor, void* dc, RECT* rect, LPARAM data);
bool EnumDisplayMonitors(void* dc, const RECT* clip, MONITORENUMPROC procedure, LPARAM data);

// Tests: from now on the monitors are these (whole rectangle, work area, MONITORINFOF_PRIMARY in the
// flags) in this order, in place of Qt's screens, for EnumDisplayMonitors, GetMonitorInfoW,
// MonitorFromWindow and MonitorFromRect; their DPI is 96. An empty list gives Qt's screens back.
inline constexpr DWORD MONITORINFOF_PRIMARY = 0x00000001;
void setMonitorsForTesting(const MONITORINFO* monitors, int count);

// From now on a change of a screen's scale sends WM_DPICHANGED (as below) to the top-level windows
// on it. Called by the first window that cares; later calls do nothing.
void watchDisplayDpi();

// Automation and tests: every screen reports this DPI from now on (0: their own again), and every
// top-level window with a host gets WM_DPICHANGED (both halves of wParam the new DPI, lParam its
// window rectangle), as when the user changes the display's scale.
void setDisplayDpiOverride(UINT dpi);

}  // namespace native
