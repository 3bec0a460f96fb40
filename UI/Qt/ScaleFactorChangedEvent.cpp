/*
 * Carries a DPI change to the objects of a window and rebuilds pictures at the new scale.
 * postScaleFactorChanged queues the event through the object tree; a widget that receives it can
 * reset its TpQIconRep and later call stateIcon, which borrows the resource manager's shared scale
 * while it loads the images.
 */
#include "UI/Qt/ScaleFactorChangedEvent.h"

#include <QCoreApplication>
#include <QImage>

#include "Image/Base/Image.h"
#include "Platform/ResourceManager.h"
#include "UI/Qt/QtConversions.h"
#include "native/Gdiplus.h"

int TpQScaleFactorChangedEvent::s_eventType = 0;

QEvent::Type TpQScaleFactorChangedEvent::eventType() {
    // Zero can mark "not registered yet" because Qt hands out user event types from QEvent::User
    // upwards.
    if (s_eventType == 0) {
        s_eventType = QEvent::registerEventType();
    }
    return static_cast<QEvent::Type>(s_eventType);
}

void postScaleFactorChanged(QObject* object) {
    if (object == nullptr) {
        return;
    }
    // The event queue takes ownership of a posted event and deletes it after delivery, so each
    // object needs a new one.
    QCoreApplication::postEvent(object, new TpQScaleFactorChangedEvent, Qt::NormalEventPriority);
    const QObjectList children = object->children();
    for (QObject* child : children) {
        postScaleFactorChanged(child);
    }
}

TpQIconRep::TpQIconRep(const omString::CString& name) : TpPaneGenericItemRep(name) {
    markDirty();
}

TpQIconRep::TpQIconRep(const omString::CString& name, const omString::IString& normal,
                       const omString::IString& over, const omString::IString& pressed,
                       const omString::IString& disabled)
    : TpPaneGenericItemRep(name, normal, over, pressed, disabled) {
    markDirty();
}

QPixmap stateImagePixmap(TpQIconRep* rep, int index) {
    if (rep == nullptr || !isItemState(index)) {
        return QPixmap();
    }
    return pixmapFromImage(rep->ilImageForState(index), true);
}

QIcon stateIcon(TpQIconRep* rep, float scale) {
    QIcon icon;
    if (rep == nullptr) {
        return icon;
    }
    omResourceManager::instance();
    omResourceManager* resources = omResourceManager::current;
    if (resources == nullptr) {
        return icon;
    }
    struct RestoreScale {
        omResourceManager* resources;
        float previous;
        // The destructor puts the old scale back on every way out, an exception included;
        // otherwise other users of the resource manager would load images at this widget's scale.
        ~RestoreScale() { resources->scaleFactor = previous; }
    } restore{resources, resources->scaleFactor};
    resources->scaleFactor = scale;
    // A null pixmap adds nothing to a QIcon, so the icon stays null when all three images fail.
    // State 3 is not added.
    icon.addPixmap(stateImagePixmap(rep, 0), QIcon::Normal, QIcon::Off);
    icon.addPixmap(stateImagePixmap(rep, 1), QIcon::Active, QIcon::Off);
    icon.addPixmap(stateImagePixmap(rep, 2), QIcon::Selected, QIcon::Off);
    return icon;
}

QPixmap pixmapFromGdiplusBitmap(native::Gdiplus::Bitmap* bitmap) {
    using namespace native::Gdiplus;
    if (bitmap == nullptr) {
        return QPixmap();
    }
    BitmapData data;
    if (bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &data) != Ok) {
        return QPixmap();
    }
    const QImage view(static_cast<const uchar*>(data.Scan0), static_cast<int>(data.Width),
                      static_cast<int>(data.Height), data.Stride, QImage::Format_ARGB32_Premultiplied);
    // The view only points at the locked bits, so the deep copy has to be made before UnlockBits
    // ends their validity.
    QImage copy = view.copy();
    bitmap->UnlockBits(&data);
    return QPixmap::fromImage(std::move(copy));
}
