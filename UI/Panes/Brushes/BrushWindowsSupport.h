#pragma once
// What the brush windows share: their pictures from the resource manager made for a display scale, their
// localized texts, their placement preferences and the brush button's size.

#include <QIcon>
#include <QPixmap>

#include "Base/String.h"

struct omPreferencePoint;
class ilImage;
class QWidget;

// The named image loaded with the resource manager's image scale set to scale (given back afterwards,
// also on failure), with scale as its device pixel ratio; null when missing.
QPixmap brushWindowPixmap(const omString::IString& name, float scale);
// A program image (bottom row first) as a pixmap with the ratio; null for none.
QPixmap brushImagePixmap(ilImage* image, double devicePixelRatio);
// The two images of a small button in one icon: a checkable button shows the second when on, another
// button while the pointer is over it.
QIcon brushButtonIcon(const omString::IString& normal, const omString::IString& active, float scale, bool checkable);

// A brush button's side, and the palette's grid cell, in unscaled pixels.
inline constexpr int kBrushItemSize = 40;

// The English text's translation, or the text itself.
omString::IString localizedBrushText(const char16_t* english);
// The window placement preference of the key, unset (32767, 32767) by default.
omPreferencePoint& brushWindowPoint(const char16_t* key);
// The main window's origin; before the main window has a frame (a window opened during start-up), the
// top-left corner of the widget's screen, so that the window does not open below the screen.
void brushWindowOrigin(QWidget* widget, int* x, int* y);
// Raises the opened window once the events pending now were handled: a window opened during start-up
// stays above the main window shown with it.
void raiseAfterEvents(QWidget* window);
