/*
 * Runs one brush button of the brush windows: it shows the brush's icon and sorts mouse and pen
 * input into selecting, scrolling the list, dragging the brush and opening the editor. Both inputs
 * feed the same three steps, beginPress, movePointer and release, which share m_dragState. A press
 * becomes a drag when the hold timer fires first and a scroll when a quick move comes first;
 * otherwise the release selects the brush. m_tabletInput keeps mouse moves and releases out while
 * the pen is in charge. Icon items take no part in this and only report their click.
 */
#include "UI/Panes/Brushes/BrushItemButton.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>

#include <cstdlib>

#include "Base/PaintColor.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Image/Base/Image.h"
#include "Platform/ResourceManager.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Panes/Brushes/BrushDragLogic.h"
#include "UI/Panes/Brushes/BrushWindowsSupport.h"
#include "UI/Panes/Brushes/BrushLibraryController.h"
#include "UI/Panes/Brushes/BrushWindowsSeams.h"
#include "UI/Qt/DragOverlay.h"
#include "UI/Qt/QtConversions.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"

namespace {

// A move at least this far (scaled) between two events right after the press scrolls.
constexpr int kScrollDistance = 5;

QPoint rounded(QPointF p) {
    return p.toPoint();
}

// Counts from its first call, so it is unaffected by changes of the system time. That first call
// can return 0, which is why "no tap yet" is a negative value.
qint64 monotonicMilliseconds() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

TpQBrushItemButton::Clock s_tapClock = &monotonicMilliseconds;

}  // namespace

TpQBrushItemButton::TpQBrushItemButton(QWidget* parent) : TpQBrushItem(parent) {
    m_holdTimer.setInterval(kHoldMs);
    m_holdTimer.setSingleShot(true);
    connect(&m_holdTimer, SIGNAL(timeout()), this, SLOT(dragItemTimer()));
    setAttribute(Qt::WA_AcceptTouchEvents);
}

// Replaces the time source of the pen's double tap for all buttons; null brings back the monotonic
// clock.
void TpQBrushItemButton::setTapClock(Clock clock) {
    s_tapClock = clock != nullptr ? clock : &monotonicMilliseconds;
}

int TpQBrushItemButton::scaled(int pixels) {
    return scaleByWidgetDpi(pixels, this);
}

// Also resets the icon state, so a button given another id does not count as loaded with the old
// picture.
void TpQBrushItemButton::makeBrushItem(std::int32_t id) {
    brushId = id;
    m_iconId = omString::IString();
    m_iconLoaded = false;
    setFlat(true);
    setAutoFillBackground(true);
    const int size = scaled(kBrushItemSize);
    setIconSize(QSize(size, size));
    setFixedSize(size, size);
    setAttribute(Qt::WA_DeleteOnClose);
    setCheckable(true);
}

void TpQBrushItemButton::makeIconItem(const omString::IString& id) {
    // Has to come first, because makeBrushItem clears m_iconId.
    makeBrushItem(-1);
    m_iconId = id;
}

// Fetches the image at this widget's scale and derives the half-transparent ghost from it. If no
// image is found, the earlier icon and the loaded flag stay as they are.
void TpQBrushItemButton::loadIcon() {
    const float scale = dpiScaleForWidget(this);
    omResourceManager::instance();
    omResourceManager* resources = omResourceManager::current;
    // The scale factor belongs to the shared resource manager, so it is changed only while the
    // image is fetched and then put back for the other users.
    const float previous = resources != nullptr ? resources->scaleFactor : 1.0f;
    if (resources != nullptr) {
        resources->scaleFactor = scale;
    }
    TpBrushLibraryManager& manager = TpBrushLibraryManager::instance();
    om::RefPtr<ilImage> image;
    if (isIconItem()) {
        image = manager.iconImage(m_iconId, scale, false);
    } else if (brushId >= 0) {
        image = manager.brushIconForCommand(std::uint32_t(brushId), scale, false, nullptr);
    }
    if (resources != nullptr) {
        resources->scaleFactor = previous;
    }
    const QPixmap pixmap = brushImagePixmap(image.get(), devicePixelRatioF());
    if (pixmap.isNull()) {
        return;
    }
    m_iconPixmap = pixmap;
    setIcon(QIcon(m_iconPixmap));
    m_ghostPixmap = m_iconPixmap.copy();
    m_ghostPixmap.setDevicePixelRatio(m_iconPixmap.devicePixelRatio());
    {
        QPainter painter(&m_ghostPixmap);
        // DestinationIn multiplies the existing alpha by the fill's alpha and keeps the colours:
        // 255 becomes 128, and clear pixels stay clear. The rectangle is in logical units because
        // the pixmap carries a pixel ratio.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(QRect(QPoint(0, 0), m_ghostPixmap.deviceIndependentSize().toSize()), QColor(0, 0, 0, 128));
    }
    if (!isIconItem()) {
        setToolTip(omStringToQString(manager.brushNameForCommand(std::uint32_t(brushId))));
    }
    m_iconLoaded = true;
}

void TpQBrushItemButton::showGhost() {
    setIcon(QIcon(m_ghostPixmap));
}

void TpQBrushItemButton::showIcon() {
    setIcon(QIcon(m_iconPixmap));
}

void TpQBrushItemButton::emitSelected() {
    if (isIconItem()) {
        emit ItemSelected(m_iconId);
    } else {
        emit ItemSelected(TYPE_BRUSH_ID(brushId));
    }
}

void TpQBrushItemButton::beginPress(QPoint globalPos) {
    // A second press during a running gesture is ignored, so it restarts neither the timer nor the
    // grab.
    if (m_dragState != kIdle) {
        return;
    }
    m_dragState = kPressed;
    m_holdTimer.start();
    m_lastPos = globalPos;
    grabMouse();
}

void TpQBrushItemButton::movePointer(QPoint p) {
    switch (m_dragState) {
        case kPressed:
            // The distance is the sum of both axes: at scale 1, a step of 3 across and 2 down
            // gives 5 and scrolls. Since m_lastPos follows every event, a slow drift of single
            // pixels leaves the hold timer running. The step that starts the scroll is not itself
            // sent as ScrollMove.
            if (std::abs(p.x() - m_lastPos.x()) + std::abs(p.y() - m_lastPos.y()) >= scaled(kScrollDistance)) {
                m_holdTimer.stop();
                m_dragState = kScrolling;
            }
            break;
        case kDragging:
            if (p != m_lastPos) {
                TpQDragOverlay::instance().dragMove();
            }
            break;
        case kScrolling:
            emit ScrollMove(p.y() - m_lastPos.y());
            break;
        default:
            break;
    }
    m_lastPos = p;
}

void TpQBrushItemButton::release() {
    // Stopped first, so a short tap cannot turn into a drag afterwards.
    m_holdTimer.stop();
    releaseMouse();
    if (m_dragState == kDragging) {
        // Idle before endDrag, so whatever the drop sets off finds no gesture still running here.
        m_dragState = kIdle;
        TpQDragOverlay::instance().endDrag();
    } else {
        if (m_dragState == kScrolling) {
            emit ScrollEnd();
        }
        m_dragState = kIdle;
        // Reached after a plain press and after a scroll; only a drag leaves the selection alone.
        // pressed() is emitted by hand because the press handler does not call the base class.
        emitSelected();
        emit pressed();
    }
    setDown(false);
}

void TpQBrushItemButton::holdTimerFired() {
    // Only a press that has neither scrolled nor ended may become a drag.
    if (m_dragState != kPressed) {
        return;
    }
    m_dragState = kDragging;
    const bool mayDelete = TpBrushLibraryController::instance().canDeleteBrush(brushId);
    const int size = scaled(kBrushItemSize);
    TpQDragInfo info;
    info.kind = QString::fromLatin1(TpBrushItemDragLogic::kKind);
    info.source = this;
    info.hotspot = QPoint(size / 2, size / 2);
    info.size = this->size();
    // The drag gets a pointer to the member pixmap, so the picture lives as long as the button
    // does.
    info.first = &m_iconPixmap;
    info.second = TpBrushItemDragLogic::instance().deleteBadgeFor(devicePixelRatioF(), mayDelete);
    TpQDragOverlay::instance().beginDrag(info);
}

void TpQBrushItemButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        e->accept();
        if (isIconItem()) {
            return;
        }
        m_tabletInput = false;
        beginPress(rounded(e->globalPosition()));
    } else if (e->button() == Qt::RightButton) {
        e->accept();
        // Selected before the editor opens, so that the editor meets this brush as the current
        // one.
        emitSelected();
        TpBrushWindowEditorServices::current().openAndActivateEditor();
    }
}

void TpQBrushItemButton::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() != Qt::LeftButton || m_tabletInput) {
        return;
    }
    e->accept();
    movePointer(rounded(e->globalPosition()));
}

void TpQBrushItemButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || m_tabletInput) {
        return;
    }
    e->accept();
    if (isIconItem()) {
        // An icon item never drags or scrolls; its click is the release.
        emitSelected();
        emit pressed();
        return;
    }
    release();
}

void TpQBrushItemButton::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    // A double click synthesized from another device counts whatever button it reports; a real
    // mouse needs the left one.
    if (!isIconItem() && (e->button() == Qt::LeftButton || e->source() != Qt::MouseEventNotSynthesized)) {
        TpBrushWindowEditorServices::current().openAndActivateEditor();
    }
}

void TpQBrushItemButton::tabletEvent(QTabletEvent* e) {
    if (isIconItem()) {
        return;
    }
    const QPoint p = rounded(e->globalPosition());
    switch (e->type()) {
        case QEvent::TabletPress:
            e->accept();
            if (m_dragState == kIdle) {
                m_tabletInput = true;
                beginPress(p);
            }
            // Pairs up presses for the double tap: the first one only notes its time, the second
            // opens the editor if it is quick enough. The second clears the mark either way, so a
            // third press counts as a first one again.
            if (m_tapStart < 0) {
                m_tapStart = s_tapClock();
                return;
            }
            if (s_tapClock() - m_tapStart < kDoubleTapMs) {
                TpBrushWindowEditorServices::current().openAndActivateEditor();
            }
            m_tapStart = -1;
            return;
        case QEvent::TabletMove:
            if (m_tabletInput) {
                e->accept();
                movePointer(p);
            }
            return;
        case QEvent::TabletRelease:
            if (m_tabletInput) {
                e->accept();
                release();
                // Cleared after release(), which gives the mouse handlers their turn again.
                m_tabletInput = false;
            }
            return;
        default:
            return;
    }
}

void TpQBrushItemButton::leaveEvent(QEvent* e) {
    // Both taps must come without the pointer leaving the button in between.
    m_tapStart = -1;
    TpQBrushItem::leaveEvent(e);
}

bool TpQBrushItemButton::event(QEvent* e) {
    if (e->type() == TpQScaleFactorChangedEvent::eventType()) {
        // The size is renewed before the icon, which is fetched again at the new scale instead of
        // being stretched.
        const int size = scaled(kBrushItemSize);
        setIconSize(QSize(size, size));
        setFixedSize(size, size);
        loadIcon();
    }
    return TpQBrushItem::event(e);
}
