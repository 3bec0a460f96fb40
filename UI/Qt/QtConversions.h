#pragma once
// Where the Qt side meets the program: colours, images and the scaled variants of the Qt resources'
// images, plus the few application-wide Qt steps of start-up. The text conversions live in
// Base/QtText.h, which the floors below reach too.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

#include "Base/PaintColor.h"
#include "Base/QtText.h"
#include "Base/ReferenceCount.h"

class QFileInfo;
class QLayout;
class QWidget;
class ilImage;

// Qt's floating components, each within 1e-4 of an end snapped onto it.
PaintColor colorFromQColor(const QColor& color);
QColor colorToQColor(const PaintColor& color);

// An 8-bit four-channel image as a premultiplied RGBA QImage, rows in the image's own order; a null
// QImage for a null image and for any other channel count or data type.
QImage qImageFromImage(ilImage* image);
// The program's images are bottom row first: callers that show them pass mirror = true.
QPixmap pixmapFromImage(ilImage* image, bool mirror);
// As pixmapFromImage for a four-channel image, through an in-memory copy when the image is not one;
// a null pixmap otherwise.
QPixmap pixmapFromImageChecked(ilImage* image, bool mirror);
QIcon iconFromImage(ilImage* image, bool mirror);
// A four-channel in-memory image of the pixmap's pixels (premultiplied RGBA), or null.
om::RefPtr<ilImage> imageFromPixmap(const QPixmap& pixmap, bool mirror);
// Takes every item out of the layout; its widgets and sub-layouts are not deleted.
void clearLayout(QLayout* layout);

// The "@3x" or "@2x" variant of a resource image for the widget's DPI scale when it exists, else the
// path as given. With forQml the variant comes back as a "qrc" URL.
QString scaledImagePath(QWidget* widget, const QString& path, bool forQml);
// "<folder>/<base>@<scale>x.<suffix>" when that file exists, else empty.
QString scaledImageCandidate(const QFileInfo& file, int scale, bool forQml);

// The Qt application's name, version, organisation and (empty) window icon.
void setupQtApplicationIdentity();
// Loads the application's style sheet files and applies them; once, at start-up.
void applyStyleSheets();
// Closes the active popup widget when there is one and it is enabled.
void closeActivePopup();
