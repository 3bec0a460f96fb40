/*
 * Paints both buttons from a QIcon built out of their rep's state images. event() records hover,
 * press or toggle, resets the rep's images on a scale change, and then lets the base class go on.
 * paintEvent rebuilds the icon when the rep asks for it, picks the icon mode from the recorded
 * flags and draws the pixmap centred. QPushButton's own painting is not called, so no text or
 * frame appears.
 */
#include "UI/Qt/ImageButtons.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include <cmath>

#include "Platform/ResourceManager.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Qt/NativeWindowHelpers.h"

namespace {

// Logical size to device pixels, rounded: 33 x 20 at ratio 1.5 gives 50 x 30.
QSize pixelSize(const QRect& target, double ratio) {
    return QSize(static_cast<int>(std::round(target.width() * ratio)),
                 static_cast<int>(std::round(target.height() * ratio)));
}

// The pixmap is taken by value, so setting the ratio does not touch the caller's. With the ratio
// set, 50 pixels at 1.5 cover about 33 logical units instead of 50.
void drawCentred(QWidget* widget, QPainter& painter, const QRect& target, QPixmap pixmap) {
    pixmap.setDevicePixelRatio(widget->devicePixelRatioF());
    widget->style()->drawItemPixmap(&painter, target, Qt::AlignCenter, pixmap);
}

}  // namespace

// ---- TpQIconButton ---------------------------------------------------------------------------------------

TpQIconButton::TpQIconButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
}

float TpQIconButton::iconScale() {
    if (QWidget* parent = parentWidget()) {
        return dpiScaleForWindow(nativeWindowHandle(parent->window()));
    }
    return static_cast<float>(devicePixelRatioF());
}

// Needs a rep; both callers check for one. A null result keeps the icon shown so far, but the rep
// is refreshed either way.
void TpQIconButton::rebuildIcon() {
    const QIcon built = stateIcon(m_rep.get(), iconScale());
    if (!built.isNull()) {
        setIcon(built);
    }
    m_rep->refresh();
}

// A null rep releases the old one and leaves icon and size as they were.
void TpQIconButton::setRep(TpQIconRep* rep) {
    m_rep = om::RefPtr<TpQIconRep>(rep);
    if (m_rep && m_rep->needsUpdate()) {
        rebuildIcon();
        omResourceManager::instance();
        if (omResourceManager::current != nullptr) {
            setFixedSize(stateImagePixmap(m_rep.get(), 0).size());
        }
    }
}

bool TpQIconButton::event(QEvent* e) {
    const QEvent::Type type = e->type();
    if (type == TpQScaleFactorChangedEvent::eventType()) {
        if (m_rep) {
            m_rep->resetImages();
        }
    } else if (type == QEvent::Enter) {
        m_hovered = true;
        update();
    } else if (type == QEvent::Leave) {
        m_hovered = false;
        update();
    } else if (type == QEvent::MouseButtonPress) {
        // Set before the base class handles the press, so the repaint a left press causes there
        // already shows the pressed image.
        m_pressed = true;
    } else if (type == QEvent::MouseButtonRelease) {
        m_pressed = false;
    }
    return QPushButton::event(e);
}

void TpQIconButton::paintEvent(QPaintEvent* event) {
    if (m_rep && m_rep->needsUpdate()) {
        rebuildIcon();
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QIcon::Mode mode = m_pressed ? QIcon::Selected : m_hovered ? QIcon::Active : QIcon::Normal;
    const QRect target = event->rect();
    const QSize size = pixelSize(target, devicePixelRatioF());
    QPixmap pixmap = icon().pixmap(size, mode, QIcon::Off);
    // On high-DPI screens QIcon can return more pixels than asked for. For a 24 x 24 target at 1.5
    // the request is 36 x 36: a 48 x 48 pixmap is scaled down to that, while a smaller one keeps
    // its size.
    if (pixmap.width() > size.width() || pixmap.height() > size.height()) {
        pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    drawCentred(this, painter, target, pixmap);
}

// ---- TpQToggleButton -------------------------------------------------------------------------------------

TpQToggleButton::TpQToggleButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
}

// Builds nothing yet; the icon is made in paintEvent.
void TpQToggleButton::setRep(TpQIconRep* rep) {
    m_rep = om::RefPtr<TpQIconRep>(rep);
}

void TpQToggleButton::setToggled(bool on) {
    m_toggled = on;
    update();
}

bool TpQToggleButton::event(QEvent* e) {
    const QEvent::Type type = e->type();
    if (type == TpQScaleFactorChangedEvent::eventType()) {
        if (m_rep) {
            m_rep->resetImages();
            update();
        }
    } else if (type == QEvent::MouseButtonPress) {
        // Flips at the press, so isToggled() already gives the new state when clicked is emitted
        // at the release.
        m_toggled = !m_toggled;
    } else if (type == QEvent::Enter) {
        m_hovered = true;
        update();
    } else if (type == QEvent::Leave) {
        m_hovered = false;
        update();
    }
    return QPushButton::event(e);
}

void TpQToggleButton::paintEvent(QPaintEvent* event) {
    (void)event;
    if (!m_rep) {
        return;
    }
    if (m_rep->needsUpdate()) {
        const QIcon built = stateIcon(m_rep.get(), dpiScaleForWidget(this));
        if (!built.isNull()) {
            setIcon(built);
        }
        m_rep->refresh();
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Toggled wins over hovered, so a button that is on looks the same under the pointer.
    const QIcon::Mode mode = m_toggled ? QIcon::Selected : m_hovered ? QIcon::Active : QIcon::Normal;
    const QRect target = rect();
    drawCentred(this, painter, target, icon().pixmap(pixelSize(target, devicePixelRatioF()), mode, QIcon::Off));
}
