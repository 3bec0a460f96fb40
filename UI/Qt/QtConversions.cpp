/*
 * Carries colours, pixels and resource image paths between Qt and the program's own types, and
 * performs a few application-wide Qt steps. Every conversion towards Qt's picture types ends in
 * qImageFromImage(), which checks the pixel layout and copies the pixels, so the results share no
 * memory with the source image. Both directions use premultiplied 8-bit RGBA, which lets whole
 * rows be copied as bytes.
 */
#include "UI/Qt/QtConversions.h"

#include <QWidget>
#include <QApplication>
#include <QFileInfo>
#include <QLayout>

#include <cstring>
#include <vector>

#include "Base/ProductInfo.h"
#include "Image/Base/Image.h"
#include "Image/Base/ImageTypes.h"
#include "Image/Memory/KVMemoryImg.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Qt/QssLoader.h"

namespace {

float snapped(float value) {
    if (value < 1e-4f) {
        return 0.0f;
    }
    if (value > 0.9999f) {
        return 1.0f;
    }
    return value;
}

}  // namespace

PaintColor colorFromQColor(const QColor& color) {
    PaintColor out;
    out.red = snapped(static_cast<float>(color.redF()));
    out.green = snapped(static_cast<float>(color.greenF()));
    out.blue = snapped(static_cast<float>(color.blueF()));
    out.alpha = snapped(static_cast<float>(color.alphaF()));
    return out;
}

QColor colorToQColor(const PaintColor& color) {
    QColor out;
    out.setRgbF(color.red, color.green, color.blue, color.alpha);
    return out;
}

QImage qImageFromImage(ilImage* image) {
    if (image == nullptr) {
        return QImage();
    }
    // Runs before size and dataType are first read, so the checks below see the state it leaves.
    image->validate();
    // Only 8-bit RGBA pixels have the layout of the QImage; anything else would be read past its end.
    if (image->size.c != 4 || image->dataType != ilUChar || image->size.x <= 0 || image->size.y <= 0) {
        return QImage();
    }
    const int width = image->size.x, height = image->size.y;
    QImage out(width, height, QImage::Format_RGBA8888_Premultiplied);
    // QImage is null when its pixel buffer could not be allocated, and scanLine() must not be used
    // then.
    if (out.isNull()) {
        return QImage();
    }
    // The factors are widened before multiplying: 30000 x 30000 x 4 is 3.6 billion, too large for
    // a 32-bit int.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    image->getTile(0, 0, 0, width, height, 1, pixels.data(), 0, 0, 0, width, height, 1, nullptr);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::memcpy(out.scanLine(y), pixels.data() + static_cast<std::size_t>(y) * row, row);
    }
    return out;
}

QPixmap pixmapFromImage(ilImage* image, bool mirror) {
    QImage picture = qImageFromImage(image);
    // Only the vertical flip is asked for: the first row becomes the last and left and right stay.
    // A null picture stays null through the flip and gives a null pixmap.
    if (mirror) {
        picture = picture.mirrored(false, true);
    }
    return QPixmap::fromImage(picture);
}

QPixmap pixmapFromImageChecked(ilImage* image, bool mirror) {
    if (image == nullptr || image->size.c != 4) {
        return QPixmap();
    }
    if (dynamic_cast<ilKVMemoryImg*>(image) == nullptr) {
        // The copy need only live until the return, since the pixmap holds pixels of its own. The
        // data type is still checked, by qImageFromImage().
        om::RefPtr<ilKVMemoryImg> copy(new ilKVMemoryImg(image));
        return pixmapFromImage(copy.get(), mirror);
    }
    return pixmapFromImage(image, mirror);
}

QIcon iconFromImage(ilImage* image, bool mirror) {
    return QIcon(pixmapFromImage(image, mirror));
}

om::RefPtr<ilImage> imageFromPixmap(const QPixmap& pixmap, bool mirror) {
    if (pixmap.isNull()) {
        return nullptr;
    }
    QImage picture = pixmap.toImage();
    if (mirror) {
        picture = picture.mirrored(false, true);
    }
    // A pixmap may come back in another channel order or depth, while the row copy below needs
    // exactly four bytes per pixel in RGBA order.
    if (picture.format() != QImage::Format_RGBA8888_Premultiplied) {
        picture = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    }
    const int width = picture.width(), height = picture.height();
    om::RefPtr<ilKVMemoryImg> out(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * row, picture.constScanLine(y), row);
    }
    out->setTile(0, 0, 0, width, height, 1, pixels.data(), 0, 0, 0, width, height, 1, nullptr);
    // The returned pointer takes its own reference before out gives up its one at the end of the
    // scope.
    return om::RefPtr<ilImage>(out.get());
}

void clearLayout(QLayout* layout) {
    if (layout == nullptr) {
        return;
    }
    // The widgets stay; only their wrappers (and spacers), which nobody else owns, go.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // For a nested layout the item is the QLayout itself, so deleting the item would delete
        // the sub-layout.
        if (item->layout() == nullptr) {
            delete item;
        }
    }
}

QString scaledImageCandidate(const QFileInfo& file, int scale, bool forQml) {
    const QString candidate =
        QStringLiteral("%1/%2@%3x.%4").arg(file.path(), file.baseName()).arg(scale).arg(file.suffix());
    if (!QFileInfo::exists(candidate)) {
        return QString();
    }
    return forQml ? QStringLiteral("qrc") + candidate : candidate;
}

QString scaledImagePath(QWidget* widget, const QString& path, bool forQml) {
    QString resource = path;
    // QFileInfo knows resources as ":/...", not as "qrc:/..." URLs, so the prefix goes before the
    // lookup.
    if (resource.startsWith(QLatin1String("qrc"))) {
        resource.remove(0, 3);
    }
    const float scale = dpiScaleForWidget(widget);
    const QFileInfo file(resource);
    if (scale >= 3.0f) {
        if (QString found = scaledImageCandidate(file, 3, forQml); !found.isEmpty()) {
            return found;
        }
    }
    // Also reached at scale 3 and above when there is no "@3x" file, so "@2x" is the second choice
    // there. A scale of 1.5 tries neither and gets the path back with its prefix intact.
    if (scale >= 2.0f) {
        if (QString found = scaledImageCandidate(file, 2, forQml); !found.isEmpty()) {
            return found;
        }
    }
    return path;
}

void setupQtApplicationIdentity() {
    // QSettings and QStandardPaths derive default locations from these names, so changing one
    // moves whatever is stored through those defaults.
    QCoreApplication::setApplicationName(QString::fromUtf8(omProduct::kApplicationName));
    QCoreApplication::setApplicationVersion(QStringLiteral("9.0"));
    QCoreApplication::setOrganizationDomain(QString::fromUtf8(omProduct::kOrganisationDomain));
    QCoreApplication::setOrganizationName(QString::fromUtf8(omProduct::kOrganisationName));
    QApplication::setWindowIcon(QIcon());
}

void applyStyleSheets() {
    TpQssLoader::instance().loadStyleSheets();
}

void closeActivePopup() {
    // One call closes at most one popup, the active one; popups beneath it stay open.
    QWidget* popup = QApplication::activePopupWidget();
    if (popup != nullptr && popup->isEnabled()) {
        popup->close();
    }
}
