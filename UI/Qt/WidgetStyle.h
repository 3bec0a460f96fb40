#pragma once
// The colours, style-sheet fragments and image names the program's Qt widgets share.

#include <QColor>
#include <QString>

namespace TpQWidgetStyle {

// The pen of a combo box's separator item.
extern const QColor separatorColor;
// Slider grooves through zero: the gradient and its stop lists, filled with positions and colours.
extern const QString grooveGradientTemplate;
extern const QString grooveFourStops;
extern const QString grooveSixStops;
// Style-sheet colours of the groove: its unfilled track and the part between zero and the value.
extern const QString grooveTrackColor;
extern const QString grooveFillColor;
// The two-tab bar's labels: every tab but the current one, and the current one.
extern const QColor tabLabelColor;
extern const QColor currentTabLabelColor;
// The tool-window title bar's close button: normal, over, pressed and (none) disabled, names of the
// program's data resources.
extern const char16_t* const closeButtonImages[4];

}  // namespace TpQWidgetStyle
