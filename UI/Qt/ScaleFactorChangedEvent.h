#pragma once
// The scale-change event that tells every object of a Qt window that its monitor's DPI changed, the
// holder of a widget's four state images (shared with the window toolkit's pane reps), and the icon a
// widget builds from such a holder at its own scale. Main thread.

#include <QEvent>
#include <QIcon>
#include <QPixmap>

#include "Base/String.h"
#include "Toolkit/Panes/PaneItemReps.h"

class QObject;

namespace native::Gdiplus {
class Bitmap;
}

class TpQScaleFactorChangedEvent : public QEvent {
public:
    TpQScaleFactorChangedEvent() : QEvent(eventType()) {}
    // One user event type for the whole process, registered on the first call.
    static QEvent::Type eventType();

private:
    static int s_eventType;
};

// Posts a new event to the object, then to every object below it, parents first, in children order.
void postScaleFactorChanged(QObject* object);

// The four state images of a Qt widget by name: 0 normal, 1 over, 2 pressed, 3 disabled. It starts
// marked for an update; resetting the images marks it again, and the owner's update clears the mark.
class TpQIconRep : public TpPaneGenericItemRep {
public:
    explicit TpQIconRep(const omString::CString& name);
    TpQIconRep(const omString::CString& name, const omString::IString& normal, const omString::IString& over,
               const omString::IString& pressed, const omString::IString& disabled);

    bool needsUpdate() const { return isDirty(); }
};

// The state's image at the resource manager's current image scale, mirrored into Qt's row order.
QPixmap stateImagePixmap(TpQIconRep* rep, int index);
// The normal, over and pressed images as the Normal, Active and Selected modes of an icon, loaded at
// the scale; the resource manager's scale is given back afterwards, also when an image fails.
QIcon stateIcon(TpQIconRep* rep, float scale);

// A GDI+ bitmap's picture as a pixmap; a null pixmap, with the bitmap's last status set, when its
// pixels cannot be read.
QPixmap pixmapFromGdiplusBitmap(native::Gdiplus::Bitmap* bitmap);
