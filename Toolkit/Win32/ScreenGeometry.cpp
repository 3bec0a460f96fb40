/*
 * Converts between screen coordinates with y upwards and Windows ones with y downwards, and
 * reports monitor work areas. The screen flips rest on the height of the primary monitor's work
 * area, looked up afresh on each call so that a display change is picked up. rectFromRECT and
 * rectToRECT convert without flipping y.
 */
#include "Toolkit/Win32/ScreenGeometry.h"

#include "Toolkit/Geometry/Rounding.h"
#include "native/Monitors.h"
#include "native/Windows.h"

namespace omUI {

namespace {

struct PrimarySearch {
    bool found = false;
    native::RECT work;
};

bool findPrimary(native::HMONITOR monitor, void*, native::RECT*, native::LPARAM data) {
    auto* search = reinterpret_cast<PrimarySearch*>(data);
    native::MONITORINFO info;
    if (native::GetMonitorInfoW(monitor, &info) && (info.dwFlags & native::MONITORINFOF_PRIMARY) != 0) {
        search->found = true;
        search->work = info.rcWork;
        return false;
    }
    return true;
}

bool collectWorkArea(native::HMONITOR monitor, void*, native::RECT*, native::LPARAM data) {
    native::MONITORINFO info;
    if (native::GetMonitorInfoW(monitor, &info)) {
        reinterpret_cast<std::vector<Rectangle>*>(data)->push_back(rectFromRECT(info.rcWork));
    }
    return true;
}

int primaryHeight() {
    int width = 0;
    int height = 0;
    primaryWorkAreaSize(width, height);
    return height;
}

}  // namespace

void primaryWorkAreaSize(int& width, int& height) {
    PrimarySearch search;
    // The enumeration is finished when the call returns, so a pointer to the local search is
    // enough. With no primary monitor found both sizes are 0.
    native::EnumDisplayMonitors(nullptr, nullptr, findPrimary, reinterpret_cast<native::LPARAM>(&search));
    width = search.found ? search.work.right - search.work.left : 0;
    height = search.found ? search.work.bottom - search.work.top : 0;
}

double flipScreenY(double y) {
    // The flip is its own inverse and serves both directions: with a height of 1040, 0 becomes
    // 1039 and 1039 becomes 0.
    return primaryHeight() - y - 1;
}

int flipScreenYInt(int y) {
    return primaryHeight() - y - 1;
}

void flipScreenPoint(omLinear::Point2d& point) {
    point.y = flipScreenY(point.y);
}

void flipScreenPointInt(double& x, double& y) {
    x = roundToInt(x);
    y = roundToInt(flipScreenY(y));
}

void flipScreenRect(Rectangle& rectangle) {
    // The corner moves to the opposite edge, so the height goes in too: y 100 with height 200
    // becomes 739 when the work area is 1040 high.
    rectangle.set(rectangle.x(), primaryHeight() - (rectangle.y() + rectangle.height()) - 1, rectangle.width(),
                  rectangle.height());
}

Rectangle rectFromRECT(const native::RECT& rect) {
    return Rectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

native::RECT rectToRECT(const Rectangle& rectangle) {
    native::RECT rect;
    rect.left = roundToInt(rectangle.x());
    rect.top = roundToInt(rectangle.y());
    // Width and height are rounded by themselves, so the pixel size does not vary with the
    // position.
    rect.right = rect.left + roundToInt(rectangle.width());
    rect.bottom = rect.top + roundToInt(rectangle.height());
    return rect;
}

native::RECT toolkitRectToClientRect(native::HWND window, const Rectangle& rectangle) {
    native::RECT client;
    native::GetClientRect(window, &client);
    const int height = roundToInt(rectangle.height());
    native::RECT rect;
    rect.left = roundToInt(rectangle.x());
    rect.right = rect.left + roundToInt(rectangle.width());
    // In a client area 500 high, y 10 with height 50 gives top 439 and bottom 489.
    rect.top = (client.bottom - client.top) - (roundToInt(rectangle.y()) + height) - 1;
    rect.bottom = rect.top + height;
    return rect;
}

bool monitorWorkArea(native::HWND window, Rectangle& area) {
    native::MONITORINFO info;
    const native::HMONITOR monitor = native::MonitorFromWindow(window, native::MONITOR_DEFAULTTONEAREST);
    // On failure area is left as it was.
    if (monitor == nullptr || !native::GetMonitorInfoW(monitor, &info)) {
        return false;
    }
    area = rectFromRECT(info.rcWork);
    return true;
}

bool monitorWorkAreaSize(native::HWND window, int& width, int& height) {
    Rectangle area;
    if (!monitorWorkArea(window, area)) {
        return false;
    }
    width = roundToInt(area.width());
    height = roundToInt(area.height());
    return true;
}

void allMonitorWorkAreas(std::vector<Rectangle>& areas) {
    // Areas are appended to what the vector already holds, still with y downwards.
    native::EnumDisplayMonitors(nullptr, nullptr, collectWorkArea, reinterpret_cast<native::LPARAM>(&areas));
}

}  // namespace omUI
