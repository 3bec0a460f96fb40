#pragma once
// Scaling pixel sizes by the display's DPI (96 DPI is scale 1) and relating positions to the screens.

#include <QRect>

#include "native/Types.h"

class QScreen;
class QWidget;

float dpiScaleForWindow(native::HWND window);
// Through the widget's native parent window when it has one, else the effective DPI of the screen
// nearest to the widget's top-level contents; 1 when that screen reports no DPI.
float dpiScaleForWidget(QWidget* widget);
// pixels times the scale, rounded to the nearest whole number, halves away from zero.
int scaleByWindowDpi(int pixels, native::HWND window);
int scaleByWidgetDpi(int pixels, QWidget* widget);

// The first screen holding the point, else the nearest (the earliest on ties); null without screens.
QScreen* screenNearestPoint(int x, int y);

// The window toolkit's desktop coordinates count y upward from the bottom of the primary screen;
// screen coordinates count from the top (y' = height - y - 1).
QRect rectToScreen(const QRect& desktopRect);
QRect rectFromScreen(const QRect& screenRect);
void pointToScreen(int& x, int& y);
// Coordinates stay global: the widget's screen changes nothing of them.
void mapFromWidgetScreen(double& x, double& y, QWidget* widget);
