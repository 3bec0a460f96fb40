/*
 * Helpers the brush windows use for pictures, texts and placement. Pictures are loaded through the
 * resource manager at a given scale and turned into pixmaps that carry this scale as their pixel
 * ratio; button icons are put together from two of them. Without a resource manager, pictures come
 * back null and texts stay in English.
 */
#include "UI/Panes/Brushes/BrushWindowsSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QPointer>
#include <QTimer>
#include <QScreen>
#include <QWidget>

#include "Image/Base/Image.h"
#include "Platform/ResourceManager.h"
#include "UI/Qt/QtConversions.h"
#include "UI/Qt/QtWindow.h"
#include "XML/UserPreferences.h"

QPixmap brushWindowPixmap(const omString::IString& name, float scale) {
    omResourceManager::instance();
    omResourceManager* resources = omResourceManager::current;
    if (resources == nullptr) {
        return QPixmap();
    }
    // The scale factor is shared by users of the resource manager, so it is changed for this one
    // load only. The destructor puts it back on whichever way the function is left, after the
    // returned pixmap has been made.
    struct RestoreScale {
        omResourceManager* resources;
        float previous;
        ~RestoreScale() { resources->scaleFactor = previous; }
    } restore{resources, resources->scaleFactor};
    resources->scaleFactor = scale;
    om::RefPtr<ilImage> image = resources->loadImage(name, false);
    return brushImagePixmap(image.get(), scale);
}

QPixmap brushImagePixmap(ilImage* image, double devicePixelRatio) {
    if (image == nullptr) {
        return QPixmap();
    }
    QPixmap pixmap = pixmapFromImageChecked(image, true);
    if (!pixmap.isNull()) {
        pixmap.setDevicePixelRatio(devicePixelRatio);
    }
    return pixmap;
}

QIcon brushButtonIcon(const omString::IString& normal, const omString::IString& active, float scale, bool checkable) {
    const QPixmap first = brushWindowPixmap(normal, scale);
    const QPixmap second = brushWindowPixmap(active, scale);
    QIcon icon;
    // A checkable button changes picture with its on state alone; hovering keeps the one in use,
    // hence the same pixmap for Normal and Active.
    if (checkable) {
        icon.addPixmap(first, QIcon::Normal, QIcon::Off);
        icon.addPixmap(first, QIcon::Active, QIcon::Off);
        icon.addPixmap(second, QIcon::Normal, QIcon::On);
        icon.addPixmap(second, QIcon::Active, QIcon::On);
        icon.addPixmap(second, QIcon::Selected, QIcon::On);
    } else {
        // Only On pixmaps are added here. QIcon falls back to them when asked for the Off state,
        // so an unchecked button still finds its normal and hover pictures.
        icon.addPixmap(first, QIcon::Normal, QIcon::On);
        icon.addPixmap(second, QIcon::Active, QIcon::On);
    }
    return icon;
}

omString::IString localizedBrushText(const char16_t* text) {
    omResourceManager::instance();
    const omString::IString english(text);
    // The English text serves as both arguments of the lookup.
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(english, english)
                                                  : english;
}

omPreferencePoint& brushWindowPoint(const char16_t* key) {
    return omUserPreference::registerPoint(omString::IString(key),
                                           omPreferencePoint{TpQWindow::unsetGeometryValue, TpQWindow::unsetGeometryValue});
}

void brushWindowOrigin(QWidget* widget, int* x, int* y) {
    // An empty size is taken to mean that the main window has no usable frame yet.
    if (!mainWindowSize().isEmpty()) {
        mainWindowOrigin(x, y);
        return;
    }
    // A null widget, or one without a screen, uses the primary screen; with no screen at all the
    // origin is (0, 0).
    const QScreen* screen = widget != nullptr && widget->screen() != nullptr ? widget->screen()
                                                                             : QGuiApplication::primaryScreen();
    const QPoint corner = screen != nullptr ? screen->availableGeometry().topLeft() : QPoint();
    *x = corner.x();
    *y = corner.y();
}

void raiseAfterEvents(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    // A zero timeout runs on a later pass of the event loop. Passing window as the context drops
    // the call if the window is destroyed first, so the captured pointer is not used after that; a
    // window hidden in the meantime is not raised.
    QTimer::singleShot(0, window, [window] {
        if (window->isVisible()) {
            window->raise();
        }
    });
}
