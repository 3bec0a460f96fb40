/*
 * Shows a picture that follows the cursor during a drag, and forwards the drag's start, moves and
 * end to the logic registered for its kind. One shared instance holds the window, its two labels
 * and the current drag, so one drag runs at a time: beginDrag(), then dragMove() as needed, then
 * endDrag(). The window is created on first use and deleted with the application.
 */
#include "UI/Qt/DragOverlay.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include "UI/Qt/NativeWindowHelpers.h"

TpQDragOverlay& TpQDragOverlay::instance() {
    static TpQDragOverlay overlay;
    return overlay;
}

TpQDragOverlay::~TpQDragOverlay() {
    if (m_window) {
        m_window->deleteLater();
    }
}

// The window is a top-level Qt widget: it must go while the application still stands, before the
// overlay's own destruction at process exit.
void TpQDragOverlay::deleteWindowWithApplication() {
    TpQDragOverlay& overlay = instance();
    delete overlay.m_window.data();
    // The labels are children of the window and have just been deleted with it.
    overlay.m_labels[0] = overlay.m_labels[1] = nullptr;
}

void TpQDragOverlay::registerLogic(const QString& kind, TpDragLogic* logic) {
    m_registry.emplace(kind, logic);
}

TpDragLogic* TpQDragOverlay::findLogic(const QString& kind) const {
    const auto found = m_registry.find(kind);
    return found != m_registry.end() ? found->second : nullptr;
}

QWidget* TpQDragOverlay::overlayWidget() {
    if (!m_window) {
        auto* window = new QWidget;
        window->setObjectName(QStringLiteral("transparentBGWidget"));
        window->setAttribute(Qt::WA_TranslucentBackground, true);
        window->setAttribute(Qt::WA_NoSystemBackground, false);
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        // Transparent for input, so the overlay under the cursor does not take the mouse events of
        // what lies beneath; it takes no focus either.
        window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::NoDropShadowWindowHint | Qt::WindowTransparentForInput |
                               Qt::WindowDoesNotAcceptFocus);
        attachToMainWindow(window);
        window->hide();
        m_window = window;
        m_labels[0] = m_labels[1] = nullptr;
        // Qt runs post routines while the application object is being destroyed.
        qAddPostRoutine(&TpQDragOverlay::deleteWindowWithApplication);
    }
    return m_window;
}

QLabel* TpQDragOverlay::label(int index) {
    if (index != 0 && index != 1) {
        return nullptr;
    }
    // Both labels are created together, so testing the first covers both.
    if (m_labels[0] == nullptr) {
        QWidget* window = overlayWidget();
        for (QLabel*& label : m_labels) {
            label = new QLabel(window);
            label->hide();
        }
    }
    return m_labels[index];
}

void TpQDragOverlay::beginDrag(const TpQDragInfo& info) {
    m_current = findLogic(info.kind);
    if (m_current == nullptr) {
        return;
    }
    m_hotspot = info.hotspot;
    m_source = info.source;
    overlayWidget()->setFixedSize(info.size);
    const QPixmap* pictures[2] = {info.first, info.second};
    for (int i = 0; i < 2; ++i) {
        QLabel* shown = label(i);
        if (pictures[i] != nullptr) {
            shown->setFixedSize(info.size);
            shown->setPixmap(*pictures[i]);
        } else {
            // No picture of an earlier drag either: showImage(i) then shows an empty overlay.
            shown->clear();
            shown->hide();
        }
    }
    // The picture is chosen and the window placed before the logic hears of the drag, so
    // onBeginDrag() may already switch pictures.
    showImage(0);
    followCursor();
    m_current->onBeginDrag();
}

void TpQDragOverlay::dragMove() {
    if (m_current != nullptr) {
        m_current->onMoveDrag();
    }
    followCursor();
}

void TpQDragOverlay::followCursor() {
    QWidget* window = overlayWidget();
    // Keeps the grabbed point under the cursor: cursor (500, 300) with hotspot (10, 20) puts the
    // window at (490, 280).
    window->move(QCursor::pos() - m_hotspot);
    window->show();
}

void TpQDragOverlay::showImage(int index) {
    if (index != 0 && index != 1) {
        return;
    }
    label(index)->show();
    // With indices 0 and 1, 1 - index is the other label, so the two are never left showing
    // together.
    label(1 - index)->hide();
    m_shownIndex = index;
}

void TpQDragOverlay::endDrag() {
    if (m_current != nullptr) {
        // Runs while the source and the current logic are still set; both are cleared at the end.
        m_current->onDrop();
    }
    QWidget* window = overlayWidget();
    label(0)->hide();
    label(1)->hide();
    // repaint() draws at once, unlike update(), so the window is painted without its pictures
    // before it is hidden.
    window->repaint();
    window->hide();
    m_source = nullptr;
    m_current = nullptr;
}
