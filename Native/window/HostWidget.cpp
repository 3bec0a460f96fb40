/*
 * Turns the Qt events of one hosted window into window messages and keeps its menu bar, scroll
 * bars and client area laid out. Mouse, key and wheel input is posted to the queue, while
 * painting, moving, activation and scrolling call the procedure at once. Such a call may destroy
 * the window, so the widget holds just a handle and looks the record up again afterwards. Layout
 * changes meet in layoutChrome, which also reports a new client size. Frameless windows with a
 * sizing border are resized by a drag loop of beginSizing, sizeTo and endSizing.
 */
#include "Native/window/HostWidget.h"

#include <QCursor>
#include <QGuiApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>

#include "Native/input/Cursors.h"
#include "Native/input/KeyState.h"
#include "Native/input/PointerEvents.h"
#include "Native/window/DropFiles.h"
#include "Native/window/WindowRecord.h"
#include "native/Constants.h"
#include "native/Input.h"
#include "native/Messages.h"

namespace native {

namespace {

// Qt's button set already holds a button just pressed and no longer holds one just released, so
// the flags describe the state after the event.
WPARAM mouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM keys = 0;
    keys |= (buttons & Qt::LeftButton) ? MK_LBUTTON : 0;
    keys |= (buttons & Qt::RightButton) ? MK_RBUTTON : 0;
    keys |= (buttons & Qt::MiddleButton) ? MK_MBUTTON : 0;
    keys |= (modifiers & Qt::ShiftModifier) ? MK_SHIFT : 0;
    keys |= (modifiers & Qt::ControlModifier) ? MK_CONTROL : 0;
    return keys;
}

// Only the left button has a double-click message here, and only for classes with CS_DBLCLKS.
// Otherwise the second press is one more button-down. 0 means the button has no message, and the
// caller posts none.
UINT buttonMessage(Qt::MouseButton button, QEvent::Type type, bool doubleClicks) {
    const bool dbl = type == QEvent::MouseButtonDblClick && doubleClicks;
    const bool down = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    switch (button) {
    case Qt::LeftButton:
        return dbl ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return 0;
    }
}

// Leaves out URLs that are not local files. An empty result makes the callers refuse the drag.
QStringList localFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            files.push_back(url.toLocalFile());
        }
    }
    return files;
}

}  // namespace

HostWidget::HostWidget(HWND window, QWidget* parent) : QWidget(parent), m_window(window) {
    // A paint the window skips keeps the pixels of the last one.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking Qt reports moves only while a button is held, and hover, edge cursors and
    // plain WM_MOUSEMOVE would stop.
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::ClickFocus);
    m_hover.setSingleShot(true);
    connect(&m_hover, &QTimer::timeout, this, [this] {
        Window* record = findWindow(m_window);
        // The request may have been withdrawn, or the window destroyed, while the timer ran.
        if (record == nullptr || (record->trackFlags & TME_HOVER) == 0) {
            return;
        }
        // One request gives one WM_MOUSEHOVER. The flag has to be set again for the next.
        record->trackFlags &= ~TME_HOVER;
        // A timeout carries no pointer position, so the cursor is asked for it and mapped to
        // client coordinates.
        const QPoint p = mapFromGlobal(QCursor::pos()) - clientOrigin();
        PostMessage(m_window, WM_MOUSEHOVER,
                    mouseKeys(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers()),
                    MAKELPARAM(p.x(), p.y()));
    });
    // The SB_ constants index both m_bars and the record's scroll array. The bars start hidden,
    // and syncScrollBar shows one when there is something to scroll.
    for (int bar : {SB_HORZ, SB_VERT}) {
        auto* scroll = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, this);
        scroll->hide();
        m_bars[bar] = scroll;
        connect(scroll, &QAbstractSlider::actionTriggered, this, [this, bar](int action) { scrollAction(bar, action); });
        connect(scroll, &QAbstractSlider::sliderReleased, this, [this, bar] {
            if (findWindow(m_window) != nullptr) {
                // The message has 16 bits for the position, so a larger one loses its upper part.
                const WPARAM position = static_cast<WPARAM>(m_bars[bar]->sliderPosition()) & 0xFFFF;
                const UINT message = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
                callProcedure(m_window, message, MAKEWPARAM(SB_THUMBPOSITION, position), 0);
                callProcedure(m_window, message, SB_ENDSCROLL, 0);
                // Puts the thumb back to the record's position in case the window did not accept
                // the one it was dragged to.
                syncScrollBar(bar);
            }
        });
    }
}

HostWidget::~HostWidget() = default;

// Cuts the widget off from its window. Afterwards event() passes everything to QWidget and
// findWindow is asked for a null handle. A sizing drag ends without messages, but its mouse grab
// must be released.
void HostWidget::detach() {
    if (m_sizing.edge != 0) {
        m_sizing.edge = 0;
        releaseMouse();
    }
    m_window = nullptr;
    m_hover.stop();
}

// Tests isHidden() and not isVisible(), which is false for the bars as long as the host itself is
// not shown. Example: 300 by 200 with a menu bar 20 high and both scroll bars 15 thick gives 285
// by 165 at (0, 20).
QRect HostWidget::clientArea() const {
    int top = 0;
    if (m_menuBar != nullptr && !m_menuBar->isHidden()) {
        top = m_menuBar->sizeHint().height();
    }
    const int right = m_bars[SB_VERT] != nullptr && !m_bars[SB_VERT]->isHidden()
                          ? m_bars[SB_VERT]->sizeHint().width()
                          : 0;
    const int bottom = m_bars[SB_HORZ] != nullptr && !m_bars[SB_HORZ]->isHidden()
                           ? m_bars[SB_HORZ]->sizeHint().height()
                           : 0;
    // A widget smaller than its bars has an empty client area, not a negative one.
    return QRect(0, top, std::max(0, width() - right), std::max(0, height() - top - bottom));
}

void HostWidget::layoutChrome() {
    if (m_menuBar != nullptr) {
        m_menuBar->setGeometry(0, 0, width(), m_menuBar->sizeHint().height());
        m_menuBar->raise();
    }
    const QRect client = clientArea();
    // Children lie at client coordinates: when the menu bar comes or goes they move with the origin.
    if (client.topLeft() != m_laidOutOrigin) {
        // Showing a menu bar 20 high moves the origin from (0, 0) to (0, 20), so each hosted child
        // moves down by 20 and keeps its client coordinates.
        const QPoint shift = client.topLeft() - m_laidOutOrigin;
        m_laidOutOrigin = client.topLeft();
        if (Window* record = findWindow(m_window)) {
            for (HWND child : record->children) {
                Window* c = findWindow(child);
                if (c != nullptr && c->host) {
                    c->host->move(c->host->pos() + shift);
                }
            }
        }
    }
    if (!m_bars[SB_VERT]->isHidden()) {
        // QRect's right() is the last column inside, so the bar starts one further. It is as high
        // as the client area, which leaves the corner between two shown bars free.
        m_bars[SB_VERT]->setGeometry(client.right() + 1, client.top(), width() - client.width(), client.height());
        m_bars[SB_VERT]->raise();
    }
    if (!m_bars[SB_HORZ]->isHidden()) {
        m_bars[SB_HORZ]->setGeometry(0, client.bottom() + 1, client.width(), height() - client.bottom() - 1);
        m_bars[SB_HORZ]->raise();
    }
    // Comes last, as the procedure handling WM_SIZE may ask for geometry or destroy the window.
    if (Window* record = findWindow(m_window)) {
        sendSizeIfChanged(*record, m_window);
    }
}

void HostWidget::syncScrollBar(int bar) {
    Window* record = findWindow(m_window);
    if (record == nullptr) {
        return;
    }
    const SCROLLINFO& info = record->scroll[bar];
    const int page = static_cast<int>(info.nPage);
    // nMax counts the last line, while Qt's maximum is the last position of the thumb. With 0 to
    // 99 and a page of 10 it is 90. A page of 0 counts as 1 and gives 99.
    const int maximum = std::max(info.nMin, info.nMax - std::max(page, 1) + 1);
    const bool shown = maximum > info.nMin;
    QScrollBar* scroll = m_bars[bar];
    {
        // These setters would otherwise emit signals as though the user had moved the bar. The
        // block ends with the braces, before the layout below.
        QSignalBlocker block(scroll);
        scroll->setRange(info.nMin, maximum);
        scroll->setPageStep(std::max(page, 1));
        scroll->setSingleStep(1);
        scroll->setSliderPosition(info.nPos);
        scroll->setValue(info.nPos);
    }
    // Only a bar that appears or goes changes the client area, so the layout is redone just then.
    if (shown != !scroll->isHidden()) {
        scroll->setVisible(shown);
        layoutChrome();
    }
}

// Turns an action on a Qt scroll bar into a scroll request for the window. The window itself
// decides on the new position.
void HostWidget::scrollAction(int bar, int action) {
    Window* record = findWindow(m_window);
    if (record == nullptr) {
        return;
    }
    const UINT message = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    int request = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        request = SB_LINEUP;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        request = SB_LINEDOWN;
        break;
    case QAbstractSlider::SliderPageStepSub:
        request = SB_PAGEUP;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        request = SB_PAGEDOWN;
        break;
    case QAbstractSlider::SliderToMinimum:
        request = SB_TOP;
        break;
    case QAbstractSlider::SliderToMaximum:
        request = SB_BOTTOM;
        break;
    case QAbstractSlider::SliderMove: {
        // The thumb follows the drag; the window reads the position from nTrackPos.
        const int position = m_bars[bar]->sliderPosition();
        // The full position goes into the record because the message holds 16 bits: 70000 would
        // arrive as 4464.
        record->scroll[bar].nTrackPos = position;
        callProcedure(m_window, message, MAKEWPARAM(SB_THUMBTRACK, static_cast<unsigned>(position) & 0xFFFF), 0);
        return;
    }
    default:
        return;
    }
    callProcedure(m_window, message, static_cast<WPARAM>(request), 0);
    // Each request other than a drag is closed at once. A drag gets its SB_ENDSCROLL from the
    // sliderReleased handler.
    callProcedure(m_window, message, SB_ENDSCROLL, 0);
    // The thumb goes where the window's SetScrollInfo put it, not where Qt would step it.
    if ((record = findWindow(m_window)) != nullptr) {
        // Setting the position here has effect because QAbstractSlider emits actionTriggered
        // before it takes its value from the slider position.
        m_bars[bar]->setSliderPosition(record->scroll[bar].nPos);
    }
}

void HostWidget::setMenuBar(QMenuBar* bar) {
    if (m_menuBar == bar) {
        return;
    }
    if (m_menuBar != nullptr) {
        m_menuBar->hide();
        // Deleted later, as the call may come from an action of the old bar itself. Passing null
        // removes the bar.
        m_menuBar->deleteLater();
    }
    m_menuBar = bar;
    if (bar != nullptr) {
        bar->setParent(this);
        bar->show();
    }
    layoutChrome();
}

// Keeps a record of the dirty region beside Qt's, so that paintPendingNow knows what is still
// unpainted.
void HostWidget::invalidate(const QRect& widgetRect) {
    m_pending += widgetRect;
    update(widgetRect);
}

void HostWidget::paintPendingNow() {
    if (!m_pending.isEmpty() && isVisible()) {
        // repaint() runs paintEvent before it returns, and that takes the region out of m_pending.
        repaint(m_pending);
    }
}

void HostWidget::armHover(int ms) {
    // Starting a running timer begins its time anew, so each mouse move puts the hover off.
    m_hover.start(ms);
}

void HostWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChrome();
}

void HostWidget::paintEvent(QPaintEvent* event) {
    Window* record = findWindow(m_window);
    // Subtracted before the procedure runs, so an area it invalidates during WM_PAINT stays
    // pending for the next paint.
    m_pending -= event->region();
    if (record == nullptr) {
        return;
    }
    const QRect client = clientArea();
    // The procedure gets one rectangle around the whole dirty region, in client coordinates. If
    // only the menu bar or scroll bars were touched it is empty, and no WM_PAINT is sent.
    const QRect area = (event->region().boundingRect() & client).translated(-client.topLeft());
    if (area.isEmpty()) {
        return;
    }
    QPainter painter(this);
    // Moves the painter's origin to the client area, so the window draws from (0, 0), and the clip
    // keeps it off the bars.
    painter.translate(client.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), client.size()));
    // Points at a local object, so it must be gone from the record before this method returns.
    // BeginPaint relies on it to tell that a paint is running.
    record->painter = &painter;
    record->paintRect = area;
    // A copy, because m_window is cleared if the window is detached during the call.
    const HWND window = m_window;
    callProcedure(window, WM_PAINT, 0, 0);
    if ((record = findWindow(window)) != nullptr) {
        if (record->paintDC != nullptr) {
            PAINTSTRUCT paint;
            paint.hdc = record->paintDC;
            EndPaint(window, &paint);  // a procedure that did not end its paint
        }
        record->painter = nullptr;
        record->paintErase = false;
    }
}

void HostWidget::postMouse(UINT message, const QPointF& position, Qt::MouseButtons buttons,
                           Qt::KeyboardModifiers modifiers) {
    // Becomes negative over the menu bar: a point 8 below the widget's top gives y -12 under a bar
    // 20 high.
    const QPoint p = position.toPoint() - clientOrigin();
    PostMessage(m_window, message, mouseKeys(buttons, modifiers), MAKELPARAM(p.x(), p.y()));
}

namespace {

bool onLeft(unsigned edge) {
    return edge == HTLEFT || edge == HTTOPLEFT || edge == HTBOTTOMLEFT;
}
bool onRight(unsigned edge) {
    return edge == HTRIGHT || edge == HTTOPRIGHT || edge == HTBOTTOMRIGHT;
}
bool onTop(unsigned edge) {
    return edge == HTTOP || edge == HTTOPLEFT || edge == HTTOPRIGHT;
}
bool onBottom(unsigned edge) {
    return edge == HTBOTTOM || edge == HTBOTTOMLEFT || edge == HTBOTTOMRIGHT;
}
// Relies on the eight edge and corner codes being consecutive, from HTLEFT to HTBOTTOMRIGHT.
bool isSizingEdge(unsigned hit) {
    return hit >= HTLEFT && hit <= HTBOTTOMRIGHT;
}

// A limit large enough to be none, small enough that edge arithmetic cannot overflow.
constexpr int kNoLimit = 1 << 20;

}  // namespace

// Returns true when the event belongs to edge sizing and must not reach the window as ordinary
// mouse input. An idle call may ask the window for a hit test, and a running drag takes every
// mouse event.
bool HostWidget::sizingEvent(QMouseEvent* mouse) {
    const QPoint global = mouse->globalPosition().toPoint();
    if (m_sizing.edge != 0) {
        if (mouse->type() == QEvent::MouseMove) {
            sizeTo(global);
        } else if (mouse->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            sizeTo(global);
            endSizing(false);
        }
        return true;  // the loop owns the mouse until the left button comes up
    }
    Window* record = findWindow(m_window);
    // Sizing by hand is for top-level windows that have a sizing border but no frame from the
    // system. While a window holds the capture, the mouse input is its own.
    if (record == nullptr || (record->style & WS_THICKFRAME) == 0 || !isWindow() ||
        (windowFlags() & Qt::FramelessWindowHint) == 0 || GetCapture() != nullptr) {
        return false;
    }
    const bool press = mouse->type() == QEvent::MouseButtonPress || mouse->type() == QEvent::MouseButtonDblClick;
    const bool hover = mouse->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton;
    if (!press && !hover) {
        return false;
    }
    // The window's procedure decides which edges size (it may answer HTBORDER for a fixed edge).
    const HWND window = m_window;
    const auto hit = static_cast<unsigned>(SendMessage(window, WM_NCHITTEST, 0, MAKELPARAM(global.x(), global.y())));
    // The hit test ran the procedure. If that destroyed the window, the event is used up.
    if (findWindow(window) == nullptr) {
        return true;
    }
    const bool edge = isSizingEdge(hit);
    // A hover changes only the cursor. Off the edges it returns false, and the move goes on to the
    // window.
    if (hover) {
        showEdgeCursor(edge ? hit : 0);
        return edge;
    }
    // Other buttons and disabled windows do not start a drag, and their press is handled as a
    // normal one.
    if (!edge || mouse->button() != Qt::LeftButton || !record->enabled) {
        return false;
    }
    beginSizing(hit, global);
    return true;
}

void HostWidget::showEdgeCursor(unsigned edge) {
    if (edge == 0) {
        // The window's cursor is put back only if an edge cursor had replaced it, so moves inside
        // the window cost nothing here.
        if (m_edgeCursor) {
            m_edgeCursor = false;
            applyCursor(m_window, GetCursor());
        }
        return;
    }
    const bool horizontal = onLeft(edge) || onRight(edge);
    const bool vertical = onTop(edge) || onBottom(edge);
    Qt::CursorShape shape = horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    if (horizontal && vertical) {
        // Opposite corners share a diagonal: top left and bottom right use one shape, the other
        // two corners the mirrored one.
        shape = (edge == HTTOPLEFT || edge == HTBOTTOMRIGHT) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    setCursor(QCursor(shape));
    m_edgeCursor = true;
    // The band lies outside the client area as the window sees it: the pointer has left it.
    if (Window* record = findWindow(m_window); record != nullptr && (record->trackFlags & TME_LEAVE) != 0) {
        // Leaving ends hover tracking along with the leave request, so both flags go and the timer
        // stops.
        record->trackFlags = 0;
        m_hover.stop();
        PostMessage(m_window, WM_MOUSELEAVE, 0, 0);
    }
}

void HostWidget::beginSizing(unsigned edge, const QPoint& global) {
    const HWND window = m_window;
    SendMessage(window, WM_ENTERSIZEMOVE, 0, 0);
    MINMAXINFO limits{};
    // Defaults for a window that does not answer WM_GETMINMAXINFO: at least 1 by 1 and practically
    // no upper limit.
    limits.ptMinTrackSize = POINT{1, 1};
    limits.ptMaxTrackSize = POINT{kNoLimit, kNoLimit};
    SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // m_sizing is still untouched here, so a window destroyed by either message leaves no drag
    // behind.
    if (findWindow(window) == nullptr) {
        return;
    }
    // A limit that is not positive is no limit.
    const auto low = [](int v) { return std::clamp(v, 1, kNoLimit); };
    const auto high = [](int v) { return v > 0 ? std::min(v, kNoLimit) : kNoLimit; };
    m_sizing.edge = edge;
    m_sizing.start = frameGeometry();
    m_sizing.press = global;
    m_sizing.minimum = QSize(low(limits.ptMinTrackSize.x), low(limits.ptMinTrackSize.y));
    // The maximum is raised to the minimum where it is smaller, because std::clamp in sizeTo needs
    // ordered bounds.
    m_sizing.maximum = QSize(std::max(high(limits.ptMaxTrackSize.x), m_sizing.minimum.width()),
                             std::max(high(limits.ptMaxTrackSize.y), m_sizing.minimum.height()));
    // Without the grab the drag would lose the pointer as soon as it left the widget.
    grabMouse();
}

void HostWidget::sizeTo(const QPoint& global) {
    const unsigned edge = m_sizing.edge;
    // Measured from the press and not from the last move, so after hitting a limit the edge moves
    // again only when the pointer comes back to it.
    const QPoint d = global - m_sizing.press;
    const QRect& s = m_sizing.start;
    int left = s.left();
    int top = s.top();
    int right = s.left() + s.width();
    int bottom = s.top() + s.height();
    const QSize& lo = m_sizing.minimum;
    const QSize& hi = m_sizing.maximum;
    if (onLeft(edge)) {
        // The opposite edge stays fixed. With left 100, right 400 and a minimum width of 200, a
        // drag of 150 to the right asks for 250 but stops at 200.
        left = std::clamp(left + d.x(), right - hi.width(), right - lo.width());
    } else if (onRight(edge)) {
        right = std::clamp(right + d.x(), left + lo.width(), left + hi.width());
    }
    if (onTop(edge)) {
        top = std::clamp(top + d.y(), bottom - hi.height(), bottom - lo.height());
    } else if (onBottom(edge)) {
        bottom = std::clamp(bottom + d.y(), top + lo.height(), top + hi.height());
    }
    RECT rect{left, top, right, bottom};
    const HWND window = m_window;
    // WM_SIZING numbers the edges from 1 in the same order as the hit codes, which start at 10:
    // HTLEFT becomes 1 and HTBOTTOMRIGHT 8. The procedure may change the rectangle, and its
    // version is applied.
    SendMessage(window, WM_SIZING, static_cast<WPARAM>(edge - 9), reinterpret_cast<LPARAM>(&rect));
    if (findWindow(window) == nullptr) {
        return;
    }
    const QRect wanted(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // Skips moves that change nothing, such as those made beyond a limit.
    if (wanted != frameGeometry()) {
        SetWindowPos(window, nullptr, wanted.x(), wanted.y(), wanted.width(), wanted.height(), SWP_NOZORDER);
    }
}

// Ends the drag, and with cancel puts the window back to its frame at the press. Does nothing when
// no drag is running.
void HostWidget::endSizing(bool cancel) {
    if (m_sizing.edge == 0) {
        return;
    }
    const QRect start = m_sizing.start;
    // Cleared before the release and the messages, so mouse events arriving meanwhile do not
    // continue the drag.
    m_sizing.edge = 0;
    releaseMouse();
    const HWND window = m_window;
    if (cancel && findWindow(window) != nullptr) {
        SetWindowPos(window, nullptr, start.x(), start.y(), start.width(), start.height(), SWP_NOZORDER);
    }
    // SetWindowPos can send WM_SIZE, whose procedure may destroy the window, so it is looked up
    // once more.
    if (findWindow(window) != nullptr) {
        SendMessage(window, WM_EXITSIZEMOVE, 0, 0);
    }
}

// Hides the windows owned by this one while it is minimised and shows them again afterwards.
void HostWidget::minimizedChanged(bool minimized) {
    // WindowStateChange also comes for maximising and full screen. Without this test those would
    // run the restore branch.
    if (minimized == m_minimized) {
        return;
    }
    m_minimized = minimized;
    if (minimized) {
        m_hiddenOwned.clear();
        for (HWND other : topLevelWindows()) {
            Window* r = findWindow(other);
            // Only visible windows are noted, so one that was hidden already stays hidden after
            // the restore.
            if (r != nullptr && r->owner == m_window && r->host && r->host->isVisible()) {
                m_hiddenOwned.push_back(other);
                r->host->hide();
            }
        }
    } else {
        // Moved to a local, because showing a window runs its procedure, which may minimise this
        // one again and refill the member.
        const std::vector<HWND> owned = std::move(m_hiddenOwned);
        m_hiddenOwned.clear();
        for (HWND other : owned) {
            // An owned window may have been destroyed or given another owner in the meantime.
            if (Window* r = findWindow(other); r != nullptr && r->host && r->owner == m_window) {
                r->host->show();
            }
        }
    }
    if (Window* record = findWindow(m_window)) {
        sendSizeIfChanged(*record, m_window);
    }
}

bool HostWidget::mouseEvent(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    Window* record = findWindow(m_window);
    if (record == nullptr) {
        return true;
    }
    noteWindowUnderPointer(m_window);
    if (!m_inside) {
        m_inside = true;
    }
    if (sizingEvent(mouse)) {
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        // While the mouse is captured the window is not asked for a cursor.
        if (GetCapture() == nullptr) {
            SendMessage(m_window, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        }
        // The WM_SETCURSOR procedure may have destroyed the window or changed its tracking, so the
        // record is read again.
        if ((record = findWindow(m_window)) != nullptr && (record->trackFlags & TME_HOVER) != 0) {
            armHover(static_cast<int>(record->hoverTime));
        }
        postMouse(WM_MOUSEMOVE, mouse->position(), mouse->buttons(), mouse->modifiers());
        return true;
    }
    const UINT message = buttonMessage(mouse->button(), event->type(), (record->classStyle & CS_DBLCLKS) != 0);
    if (message != 0) {
        postMouse(message, mouse->position(), mouse->buttons(), mouse->modifiers());
    }
    return true;
}

bool HostWidget::keyEvent(QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    const UINT vk = virtualKeyOf(*key);
    const bool release = event->type() == QEvent::KeyRelease;
    // Keys without a virtual key are swallowed here and not passed to Qt.
    if (vk == 0 || m_window == nullptr) {
        return true;
    }
    // A held key repeats its key-down only: the releases X11 puts between the repeats are no key-up.
    const KeyEventPlan plan = planKeyEvent(*key, vk);
    if (!plan.post) {
        return true;
    }
    // During a sizing drag no key reaches the window, and Escape is the one that does something.
    if (m_sizing.edge != 0) {
        if (vk == VK_ESCAPE && !release) {
            endSizing(true);  // Escape puts the window back as it was
        }
        return true;
    }
    const bool alt = (key->modifiers() & Qt::AltModifier) != 0;
    // Alt by itself does not count as held together with a key, hence the VK_MENU exception.
    const bool system = (alt && vk != VK_MENU) || vk == VK_F1 + 9;  // F10 is a system key too
    // Bit 0 is a repeat count of 1, bits 16 to 23 hold the scan code, and bit 29 below tells that
    // Alt is held.
    std::uint64_t lParam = 1 | ((static_cast<std::uint64_t>(key->nativeScanCode()) & 0xFF) << 16);
    if (alt) {
        lParam |= std::uint64_t{1} << 29;
    }
    // A key-up always reports that the key was down before (bit 30) and is now being released (bit
    // 31).
    const std::uint64_t upBits = (std::uint64_t{1} << 30) | (std::uint64_t{1} << 31);
    if (plan.releaseFirst) {
        // Posted ahead of the message for the event itself, so the window sees the earlier press
        // end first.
        PostMessage(m_window, system ? WM_SYSKEYUP : WM_KEYUP, vk, static_cast<LPARAM>(lParam | upBits));
    }
    const UINT message = release ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
    if (release) {
        lParam |= upBits;
    } else {
        if (plan.repeat) {
            // Bit 30 on a key-down tells the window that the key was already down.
            lParam |= std::uint64_t{1} << 30;
        }
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).unicode() >= 0x20 && text.size() <= 2) {
            // The typed text travels in the upper half of the 64-bit lParam: the first UTF-16 unit
            // from bit 32, the second unit of a pair from bit 48. For "A" that is 0x41 shifted by
            // 32. Control characters and longer texts are left out.
            lParam |= static_cast<std::uint64_t>(text.at(0).unicode()) << 32;
            if (text.size() == 2) {
                lParam |= static_cast<std::uint64_t>(text.at(1).unicode()) << 48;
            }
        }
    }
    PostMessage(m_window, message, vk, static_cast<LPARAM>(lParam));
    return true;
}

bool HostWidget::event(QEvent* event) {
    // After detach() there is no window to tell, so Qt's own handling is all that remains.
    if (m_window == nullptr) {
        return QWidget::event(event);
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();  // keys reach the window before Qt's shortcuts
            return true;
        }
        return keyEvent(event);
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return mouseEvent(event);
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return postTabletEvent(m_window, static_cast<QTabletEvent*>(event));
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return postTouchEvent(m_window, static_cast<QTouchEvent*>(event));
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint global = wheel->globalPosition().toPoint();
        // A wheel that turns only sideways is reported through the same message with its
        // horizontal delta.
        const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
        // Unlike the other mouse messages this one carries screen coordinates. The delta is the
        // high word as 16-bit two's complement: -120 becomes 0xFF88.
        PostMessage(m_window, WM_MOUSEWHEEL,
                    MAKEWPARAM(static_cast<unsigned>(mouseKeys(wheel->buttons(), wheel->modifiers())),
                               static_cast<unsigned>(delta) & 0xFFFF),
                    MAKELPARAM(global.x(), global.y()));
        return true;
    }
    case QEvent::Enter:
        m_inside = true;
        noteWindowUnderPointer(m_window);
        break;
    case QEvent::Leave:
        m_inside = false;
        if (Window* record = findWindow(m_window); record != nullptr && (record->trackFlags & TME_LEAVE) != 0) {
            // A leave request is answered once. The window has to ask again after the pointer
            // returns.
            record->trackFlags = 0;
            m_hover.stop();
            PostMessage(m_window, WM_MOUSELEAVE, 0, 0);
        }
        break;
    case QEvent::FocusIn:
        // SetFocus itself gives the widget Qt's focus, which leads back here. By then GetFocus
        // answers this window, and the circle ends.
        if (GetFocus() != m_window) {
            SetFocus(m_window);
        }
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (isWindow()) {
            callProcedure(m_window, WM_ACTIVATE, event->type() == QEvent::WindowActivate ? WA_ACTIVE : WA_INACTIVE, 0);
        }
        break;
    case QEvent::Move:
        // Qt tells of a move only afterwards: WM_MOVING with the new rectangle while GetWindowRect still
        // answers the old one, then WM_MOVE with the client origin. The answer to WM_MOVING cannot undo
        // the move.
        if (isWindow()) {
            Window* record = findWindow(m_window);
            if (record != nullptr && record->created) {
                // The window's rectangle as GetWindowRect gives it, with its frame.
                const QRect frame = frameGeometry();
                RECT proposed{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
                const HWND window = m_window;
                const auto* move = static_cast<QMoveEvent*>(event);
                // The old rectangle is the new frame moved back by the step: after a move from x
                // 100 to 130 it is shifted by -30.
                record->movingFrom = frame.translated(move->oldPos() - move->pos());
                callProcedure(window, WM_MOVING, 0, reinterpret_cast<LPARAM>(&proposed));
                if ((record = findWindow(window)) != nullptr) {
                    // An invalid rectangle makes GetWindowRect read the live frame again, before
                    // WM_MOVE is sent.
                    record->movingFrom = QRect();
                }
                const QPoint origin = mapToGlobal(clientOrigin());
                callProcedure(window, WM_MOVE, 0, MAKELPARAM(origin.x(), origin.y()));
            }
        }
        break;
    case QEvent::WindowStateChange:
        if (isWindow()) {
            minimizedChanged(isMinimized());
        }
        break;
    case QEvent::Show:
    case QEvent::Hide:
        // Spontaneous events come from the window system and not from a show or hide call in the
        // program, so they send no WM_SHOWWINDOW.
        if (!event->spontaneous()) {
            callProcedure(m_window, WM_SHOWWINDOW, event->type() == QEvent::Show ? 1 : 0, 0);
        }
        break;
    case QEvent::Close:
        // The window decides: DefWindowProc(WM_CLOSE) destroys it.
        event->ignore();
        PostMessage(m_window, WM_CLOSE, 0, 0);
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt's drag enter and drag move events derive from QDropEvent, so one cast serves both.
        auto* drag = static_cast<QDropEvent*>(event);
        Window* record = findWindow(m_window);
        if (record != nullptr && (record->exStyle & WS_EX_ACCEPTFILES) != 0 && !localFiles(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = localFiles(drop->mimeData());
        Window* record = findWindow(m_window);
        if (record == nullptr || (record->exStyle & WS_EX_ACCEPTFILES) == 0 || files.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        const QPoint p = drop->position().toPoint() - clientOrigin();
        HDROP handle = newDropRecord(files, POINT{p.x(), p.y()});
        // The record travels with the message, and whoever handles it calls DragFinish. If posting
        // fails nobody will, so it is released here.
        if (!PostMessage(m_window, WM_DROPFILES, reinterpret_cast<WPARAM>(handle), 0)) {
            DragFinish(handle);
        }
        return true;
    }
    default:
        break;
    }
    // Events that left the switch by break still get Qt's handling, which also calls paintEvent
    // and resizeEvent.
    return QWidget::event(event);
}

}  // namespace native
