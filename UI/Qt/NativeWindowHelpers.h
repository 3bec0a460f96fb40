#pragma once
// The native side of every Qt tool window, dialog and overlay: its window handle, making it a
// frameless tool window that belongs to the main frame, and the conversion of rectangles between Qt's
// screen coordinates (y down) and the window toolkit's (y up). Main thread.

#include <QRect>

#include "Toolkit/Geometry/Rectangle.h"
#include "native/Types.h"

class QWidget;

// Makes the widget's native window, then the handle of its top-level window; null without one.
native::HWND nativeWindowHandle(QWidget* widget);
// The main frame window's handle, through the toolkit's fake main window; null before it is attached.
native::HWND mainWindowHandle();
// A native, frameless tool window without a system background or drop shadow, then attachToMainWindow.
void makeToolWindow(QWidget* widget);
// The main frame's own QWindow becomes the transient parent of the widget's; pen and touch set up.
// Nothing for a null widget.
void attachToMainWindow(QWidget* widget);
// Pen and touch registration, which only a tablet computer gets.
void registerPenAndTouch(QWidget* widget);
// Enables or disables the widget's native window; a disabled Qt window keeps its look and refuses input.
void setNativeWindowEnabled(QWidget* widget, bool enabled);

// Between Qt's screen rectangles and the toolkit's bottom-up ones (the toolkit's own flip).
omUI::Rectangle toolkitRectFromQt(const QRect& rect);
QRect qtRectFromToolkit(const omUI::Rectangle& rect);
