/*
 * Keeps two rectangles in step: the widget's geometry in Qt coordinates and the docking proxy's
 * frame in toolkit coordinates, whose y axis points up. At first opening and at the start of a
 * drag the proxy is set from the widget; during a drag mouse moves change the proxy, and its
 * frameChanged callback moves the widget. Geometry is saved from the move and resize events, but
 * only once open() has set m_initialized. The free functions at the end answer questions about
 * screens and the main window for code that places windows.
 */
#include "UI/Qt/QtWindow.h"

#include <QCloseEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <vector>

#include "Session/Application/Application.h"
#include "Toolkit/Docking/WindowDockTargets.h"
#include "Toolkit/Placement/WindowPosDockAlg.h"
#include "Toolkit/Platform/Factory.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Qt/DockableObject.h"
#include "UI/Qt/NativeWindowHelpers.h"
#include "UI/Qt/QtWindowController.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "Canvas/View/PindleViewController.h"
#include "native/Constants.h"
#include "native/Windows.h"

namespace {

// The toolkit's linear tolerance.
constexpr double kTolerance = 1e-12;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundHalfAway(double value) {
    return static_cast<int>(std::round(value));
}

void setCanvasInputBlocked(bool blocked) {
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        view->setWindowDragActive(blocked);
    }
}

omUI::Window* toolkitMainWindow() {
    omUI::Factory* factory = omUI::Factory::instance();
    return factory != nullptr ? factory->mainWindow() : nullptr;
}

}  // namespace

TpQWindow::TpQWindow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
    m_proxy = om::RefPtr<TpQDockableObject>(new TpQDockableObject(this));
    omRTB::connect(m_proxy->frameChanged, this, &TpQWindow::onFrameMoved);
    omRTB::connect(m_proxy->dockChanged, this, &TpQWindow::onDockChanged);
    makeToolWindow(this);
    // windowHandle() is null while no native window exists; the screen change is then not
    // connected here.
    if (QWindow* handle = window()->windowHandle()) {
        connect(handle, &QWindow::screenChanged, this, &TpQWindow::screenChanged);
    }
    // Queued, so the slot runs from the event loop after the show event has been handled. The cast
    // is needed because combining two ConnectionType values gives an int.
    connect(this, &TpQWindow::sigWindowShown, this, &TpQWindow::onWindowShown,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    registerAsActivated();
}

TpQWindow::~TpQWindow() {
    // The tracked callbacks go first, while the window's members and the proxy still exist, so
    // none of them can run into a half-destroyed window.
    trackingCallbacks.clear();
    m_moveGrips.clear();
    m_proxy = nullptr;
}

void TpQWindow::registerAsActivated() {
    if (TpApplication::exists()) {
        TpApplication::instance()->addWindowToRaise(this);
    }
}

float TpQWindow::scaleFactor() {
    return dpiScaleForWidget(this);
}

omUI::Window* TpQWindow::defaultDockTarget() {
    return toolkitMainWindow();
}

int TpQWindow::dockEdge(omUI::Window* target) {
    omUI::DockAttribute* attribute = m_proxy->dockTargets()->attributeFor(target);
    return attribute != nullptr ? attribute->edges() : 0;
}

void TpQWindow::open() {
    if (!m_initialized) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setFocusPolicy(Qt::NoFocus);
        // Placed before it is mapped: shown first, the window would stand for a moment at Qt's default
        // 640 x 480 in the screen's corner. Initialised after the show, whose pending move and resize
        // events are the placing, not a change of the user's to save.
        applyInitialGeometry();
        show();
        m_initialized = true;
    } else {
        show();
    }
    attachToOwner();
    std::vector<omUI::Window*> targets;
    std::vector<omUI::DockAttribute*> attributes;
    // Tells the subclass its dock state at each opening, even when nothing has changed. Only the
    // first listed target counts, and the count is tested first because front() needs a non-empty
    // vector.
    if (m_proxy->dockTargets()->listTargets(targets, attributes) > 0 && attributes.front()->edges() != 0) {
        onDockChanged(attributes.front(), true);
    }
}

bool TpQWindow::attachToOwner() {
    const native::HWND own = nativeWindowHandle(this);
    // For a top-level window this index means the owner, not a parent. A non-zero value is left
    // alone, so later calls change nothing and return false.
    if (native::GetWindowLongPtrW(own, native::GWLP_HWNDPARENT) != 0) {
        return false;
    }
    const native::HWND main = mainWindowHandle();
    if (main == nullptr) {
        return false;
    }
    native::SetWindowLongPtrW(own, native::GWLP_HWNDPARENT, reinterpret_cast<native::LONG_PTR>(main));
    // The frame may have been shown over it meanwhile.
    if (isVisible()) {
        raise();
    }
    return true;
}

void TpQWindow::applyInitialGeometry() {
    const QRect saved = savedGeometry();
    const QRect fallback = defaultGeometry();
    const double s = scaleFactor();
    // Each component is chosen separately, and the unset marker is compared before scaling. With a
    // scale of 1.5, an unset width and a default of 301 give 451, the fraction being cut off.
    const auto pick = [s](int savedValue, int defaultValue) {
        return static_cast<int>((savedValue != unsetGeometryValue ? savedValue : defaultValue) * s);
    };
    const int width = pick(saved.width(), fallback.width());
    int height = pick(saved.height(), fallback.height());
    const int x = pick(saved.x(), fallback.x());
    const int y = pick(saved.y(), fallback.y());
    limitHeightToScreen(this, &height, 0.9);
    setGeometry(x, y, width, height);
    // The proxy must hold the new rectangle before it is docked; a dock that shifts its frame
    // reaches the widget through onFrameMoved().
    placeProxyAtWindow();
    const int edge = defaultDockEdge();
    // Only codes from 1 to 255 dock the window; 0 and anything outside that range leave it where
    // it was placed.
    if (edge >= 1 && edge <= 255) {
        om::RefPtr<omUI::WindowPosDockAlg> dock(new omUI::WindowPosDockAlg);
        dock->dockTo(m_proxy.get(), defaultDockTarget(), edge, defaultDockSelector());
    }
    update();
}

// Here the widget leads and the proxy follows, the reverse of onFrameMoved().
void TpQWindow::placeProxyAtWindow() {
    m_proxy->setFrameQuiet(toolkitRectFromQt(QRect(mapToGlobal(QPoint(0, 0)), size())));
}

void TpQWindow::addMoveGrip(QObject* grip) {
    if (grip == nullptr) {
        return;
    }
    grip->installEventFilter(this);
    // The stored pointers are not owned and are only compared with the watched object, never
    // dereferenced.
    m_moveGrips.push_back(grip);
}

bool TpQWindow::eventFilter(QObject* watched, QEvent* event) {
    // A pen stroke ends any drag in progress. The event still goes to its target, and a new press
    // is needed before the window moves again.
    if (TpPindleViewController* view = TpPindleViewController::current(); view != nullptr && view->penIsDown()) {
        m_dragging = false;
        return false;
    }
    for (QObject* grip : m_moveGrips) {
        if (grip == watched) {
            return moveGripEventFilter(watched, event);
        }
    }
    return false;
}

bool TpQWindow::moveGripEventFilter(QObject* o, QEvent* e) {
    (void)o;
    const QEvent::Type type = e->type();
    // Only these three types are handled, and the test must come before the cast, since other
    // events are not QMouseEvents.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
        return false;
    }
    const QPointF global = static_cast<QMouseEvent*>(e)->globalPosition();
    const QPoint position(roundHalfAway(global.x()), roundHalfAway(global.y()));
    switch (type) {
    case QEvent::MouseButtonPress:
        setCanvasInputBlocked(true);
        m_dragging = true;
        beginGripDrag(position);
        // The press is passed on, so the grip still sees it; only moves during a drag are
        // consumed.
        return false;
    case QEvent::MouseMove:
        if (m_dragging) {
            setCanvasInputBlocked(true);
            dragMoveTo(position);
            return true;
        }
        // A move without a drag lifts the block on the canvas. This also clears a block left by a
        // drag that the pen cut short.
        setCanvasInputBlocked(false);
        return false;
    // Only the button release gets here, as the other types returned above.
    default:
        m_dragging = false;
        setCanvasInputBlocked(false);
        return false;
    }
}

void TpQWindow::beginGripDrag(QPoint position) {
    // The proxy is set afresh from the widget, so the drag starts from where the window really is.
    placeProxyAtWindow();
    m_lastDragX = position.x();
    m_lastDragY = position.y();
}

void TpQWindow::dragMoveTo(QPoint globalPos) {
    const double dx0 = globalPos.x() - m_lastDragX;
    const double dy0 = -(globalPos.y() - m_lastDragY);  // the toolkit's y points up
    double dx = dx0;
    double dy = dy0;
    // adjustMove() may change dx and dy in place. When it refuses, the last position is not
    // updated, so this motion is counted again in the next step.
    if (!m_proxy->adjustMove(dx, dy)) {
        return;
    }
    // Example: the last position is (100, 100) and the cursor is at (110, 105), so dx0 is 10 and
    // dy0 is -5. If a snap turns dx into 0, the last x stays 100 and the last y becomes 105; with
    // the cursor next at x 118, dx0 is 18.
    const bool xConstrained = std::fabs(dx - dx0) >= kTolerance;
    const bool yConstrained = std::fabs(dy - dy0) >= kTolerance;
    if (std::fabs(dx) < kTolerance && std::fabs(dy) < kTolerance) {
        return;
    }
    // While a snap holds an axis the cursor's motion on it accumulates, applied once the snap lets go.
    if (!xConstrained) {
        m_lastDragX = globalPos.x();
    }
    if (!yConstrained) {
        m_lastDragY = globalPos.y();
    }
    omUI::Rectangle frame = m_proxy->pixelFrame();
    frame.setOrigin(omLinear::Point2d(frame.x() + dx, frame.y() + dy));
    // The widget is not moved here; it follows through frameChanged and onFrameMoved().
    m_proxy->setPixelFrame(frame);
}

void TpQWindow::onFrameMoved(omUI::Window* me) {
    if (me == m_proxy.get()) {
        const QPoint origin = qtRectFromToolkit(m_proxy->pixelFrame()).topLeft();
        // Only the position is taken over, not the size. Skipping an equal position avoids a
        // needless move event and the save that comes with it.
        if (pos() != origin) {
            move(origin);
        }
    }
    m_proxy->applyPositionAlgorithms(m_proxy.get());
}

void TpQWindow::closeButtonClicked() {
    // Without a controller the button does nothing. This path asks for closeWindow(), whereas
    // closeEvent() asks for hideWindow().
    if (m_controller != nullptr) {
        m_controller->closeWindow();
    }
}

void TpQWindow::adjustWindowSize() {
    QScreen* s = screen();
    if (s == nullptr) {
        return;
    }
    // On a screen 1080 high the limit is 972, so a window 1000 high shrinks to 972 and keeps its
    // width.
    const int limit = static_cast<int>(0.9 * s->geometry().height());
    const QSize frame = frameSize();
    if (frame.height() > limit) {
        resize(frame.width(), limit);
    }
}

void TpQWindow::applyWindowMask() {
    const double ratio = devicePixelRatioF();
    // A 400 x 300 widget at a ratio of 1.5 gives a 600 x 450 rectangle.
    const QRect scaled(0, 0, roundHalfAway(width() * ratio), roundHalfAway(height() * ratio));
    setMask(QRegion(scaled));
    qDebug() << "Applying window mask";
    qDebug() << "Widget size:" << size();
    qDebug() << "Device Pixel Ratio:" << ratio;
    qDebug() << "Scaled mask rect:" << scaled;
    qDebug() << "Mask bounding rect:" << mask().boundingRect();
}

void TpQWindow::updateProxyScaleFactor() {
    m_proxy->setScaleFactor(static_cast<float>(devicePixelRatioF()));
}

void TpQWindow::screenChanged(QScreen* screen) {
    (void)screen;
    emit devicePixelRatioChanged();
    // The size check runs 20 ms later from the event loop. Passing this as the context drops the
    // call if the window is destroyed first.
    QTimer::singleShot(20, this, [this] { adjustWindowSize(); });
}

bool TpQWindow::event(QEvent* e) {
    if (e->type() == TpQScaleFactorChangedEvent::eventType()) {
        // Painting is switched on again before listeners hear of the new scale, so what they
        // change can be drawn.
        setUpdatesEnabled(true);
        emit scaleFactorChanged();
    } else if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        registerAsActivated();
    }
    return QWidget::event(e);
}

void TpQWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit sigWindowShown();
    // A zero timer applies the mask after the show event has been handled, not within it.
    QTimer::singleShot(0, this, [this] { applyWindowMask(); });
}

void TpQWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
}

void TpQWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Each drag step that moves the widget ends here too, so saveGeometry() runs many times in one
    // drag.
    if (m_initialized) {
        saveGeometry();
    }
}

void TpQWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWindowMask();
    if (m_initialized) {
        saveGeometry();
    }
}

void TpQWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event stops Qt from closing the widget. The controller decides what happens,
    // and without one the window stays open.
    event->ignore();
    if (m_controller != nullptr) {
        m_controller->hideWindow();
    }
}

bool TpQWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    // The whole window is client area; X11 asks no hit test of a frameless window.
    return QWidget::nativeEvent(eventType, message, result);
}

void limitHeightToScreen(QWidget* widget, int* height, double fraction) {
    if (widget == nullptr || height == nullptr || widget->screen() == nullptr) {
        return;
    }
    const int limit = static_cast<int>(widget->screen()->geometry().height() * fraction);
    if (*height > limit) {
        *height = limit;
    }
}

void mainWindowOrigin(int* x, int* y) {
    // With no main window the default rectangle gives 0 for both values. Either pointer may be
    // null when only the other value is wanted.
    QRect frame;
    if (omUI::Window* main = toolkitMainWindow()) {
        frame = qtRectFromToolkit(main->pixelFrame());
    }
    if (x != nullptr) {
        *x = frame.x();
    }
    if (y != nullptr) {
        *y = frame.y();
    }
}

QSize mainWindowSize() {
    omUI::Window* main = toolkitMainWindow();
    // Without a main window the size is the invalid QSize (-1 x -1), which callers can detect with
    // isValid().
    return main != nullptr ? qtRectFromToolkit(main->pixelFrame()).size() : QSize();
}

bool rectVisibleOnScreens(const QRect& rect, int margin) {
    // With a margin of 20 a 200 x 100 rectangle is tested as 160 x 60, so a strip only 20 pixels
    // wide inside a screen's edge does not count as visible.
    const QRect inner = rect.adjusted(margin, margin, -margin, -margin);
    for (QScreen* screen : QGuiApplication::screens()) {
        if (inner.intersects(screen->availableGeometry())) {
            return true;
        }
    }
    return false;
}
