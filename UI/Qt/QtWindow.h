#pragma once
// TpQWindow: the base of every Qt tool window. A frameless native top-level Qt widget that behaves as
// a panel of the window toolkit: its docking proxy (TpQDockableObject) has the same frame, the toolkit
// snaps and docks the proxy, and the window follows the proxy's frame. It is dragged by its move grips,
// placed at first opening from the subclass's saved or default geometry (scaled, its height held to
// 90 % of the screen), rescaled by the scale-change event, and never closed through Qt: a close
// request goes to its controller. Main thread.
//
// TpQWidget: a Qt widget that reacts to the main window's moves and minimising.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"

class QScreen;
class TpQDockableObject;
class TpQWindowController;

namespace omUI {
class DockAttribute;
class Window;
}  // namespace omUI

class TpQWidget : public QWidget {
    Q_OBJECT
public:
    explicit TpQWidget(QWidget* parent = nullptr) : QWidget(parent) {}

    // The main window's frame changed; no action here.
    virtual void mainWindowMoved(omUI::Window* mainWindow) { (void)mainWindow; }
    // The main window was minimised or restored; no action here.
    virtual void mainWindowMinimized(bool minimized) { (void)minimized; }
};

class TpQWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float scaleFactor READ scaleFactor NOTIFY scaleFactorChanged)
    Q_PROPERTY(float devicePixelRatio READ devicePixelRatioProperty NOTIFY devicePixelRatioChanged)
public:
    // A component of a saved geometry that was never stored.
    static constexpr int unsetGeometryValue = 32767;

    explicit TpQWindow(QWidget* parent = nullptr);
    ~TpQWindow() override;

    // ---- virtual operations --------------------------------------------------------------------------
    // Shows the window; the first time also places it and docks it when the subclass asks.
    virtual void open();
    // Makes the main frame the window's owner, which keeps it above the frame, when it has none yet and
    // the frame exists (a window opened before the frame gets it later); true when it took the owner.
    bool attachToOwner();
    virtual void applyInitialGeometry();
    // The edge code of the proxy's dock to the target; 0 when not docked to it.
    virtual int dockEdge(omUI::Window* target);
    // First placement: the edge to dock to (0: none), the dock entry's selector, and the target.
    virtual int defaultDockEdge() { return 0; }
    virtual int defaultDockSelector() { return 0; }
    virtual omUI::Window* defaultDockTarget();
    virtual void onDockChanged(omUI::DockAttribute* attribute, bool docked) { (void)attribute, (void)docked; }
    // The subclass's settings: geometry in unscaled pixels, any component possibly unsetGeometryValue.
    virtual QRect savedGeometry() = 0;
    // Stores the current geometry, divided by the scale factor.
    virtual void saveGeometry() = 0;
    virtual QRect defaultGeometry() = 0;
    virtual void resetSavedGeometry() = 0;
    // One step of a move-grip drag to the global position.
    virtual void dragMoveTo(QPoint globalPos);

    // ---- the rest ------------------------------------------------------------------------------------
    void setController(TpQWindowController* controller) { m_controller = controller; }
    TpQWindowController* controller() const { return m_controller; }
    bool isInitialized() const { return m_initialized; }
    bool isDragging() const { return m_dragging; }
    // The DPI scale of the window's monitor (1 when it cannot be read).
    float scaleFactor();
    float devicePixelRatioProperty() const { return static_cast<float>(devicePixelRatioF()); }
    // The window's event filter drags it by the grip.
    void addMoveGrip(QObject* grip);
    // The window's rectangle at its device pixel ratio.
    void applyWindowMask();
    // The proxy takes the window's device pixel ratio as its scale.
    void updateProxyScaleFactor();
    TpQDockableObject* proxy() const { return m_proxy.get(); }

    // The tracked toolkit connections; cleared, and so disconnected, with the window.
    CallbackList trackingCallbacks;

signals:
    void scaleFactorChanged();
    void devicePixelRatioChanged();
    void sigWindowShown();

public slots:
    void screenChanged(QScreen* screen);

protected slots:
    // Asks the controller to close the window.
    virtual void closeButtonClicked();
    // The drag handling of one move grip.
    virtual bool moveGripEventFilter(QObject* o, QEvent* e);
    // Keeps the window's height within 90 % of its screen.
    virtual void adjustWindowSize();
    void onWindowShown() {}
    void onFrameMoved(omUI::Window* me);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

    // Puts the proxy, unannounced, where the window is, and starts a drag at the position.
    void beginGripDrag(QPoint position);
    // The window's global rectangle in toolkit pixels.
    void placeProxyAtWindow();

private:
    void registerAsActivated();

    TpQWindowController* m_controller = nullptr;
    bool m_initialized = false;
    bool m_dragging = false;
    double m_lastDragX = 0;
    double m_lastDragY = 0;
    std::vector<QObject*> m_moveGrips;
    om::RefPtr<TpQDockableObject> m_proxy;
};

// height := min(height, trunc(screen height x fraction)), from the full geometry of the widget's screen.
void limitHeightToScreen(QWidget* widget, int* height, double fraction);
// The toolkit main window's frame in Qt's screen coordinates, each value truncated.
void mainWindowOrigin(int* x, int* y);
QSize mainWindowSize();
// The rectangle, shrunk by the margin on every side, meets some screen's available geometry.
bool rectVisibleOnScreens(const QRect& rect, int margin);
