/*
 * Defines the shared colours and strings as global objects, so another file's static initialisers
 * must not rely on them being built yet.
 */
#include "UI/Qt/WidgetStyle.h"

namespace TpQWidgetStyle {

const QColor separatorColor(QStringLiteral("#e5e5e5"));
const QString grooveGradientTemplate = QStringLiteral("qlineargradient(x1 : 0, y1 : 0, x2 : 1, y2 : 0, %1);");
// Even places up to %4 take positions, the others colours; the filled list then replaces %1 in the
// gradient.
const QString grooveFourStops = QStringLiteral("stop : 0.0 %1, stop : %2 %3, stop : %4 %5, stop : 1.0 %6");
const QString grooveSixStops =
    QStringLiteral("stop : 0.0 %1, stop : %2 %3, stop : %4 %5, stop : %6 %7, stop : %8 %9, stop : 1.0 %10");
const QString grooveTrackColor = QStringLiteral("#c7c8ca");
const QString grooveFillColor = QStringLiteral("#188dfb");
const QColor tabLabelColor(QStringLiteral("#6b6171"));
const QColor currentTabLabelColor(QStringLiteral("#2b2d30"));
const char16_t* const closeButtonImages[4] = {u"pane_close.png", u"pane_close_over.png", u"pane_close_over.png",
                                              u""};

}  // namespace TpQWidgetStyle
