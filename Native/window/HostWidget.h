#pragma once
// The QWidget of a window: Qt's events become the window's messages here, and only here.

#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "native/Types.h"

class QMenuBar;
class QMouseEvent;
class QScrollBar;

namespace native {

class HostWidget final : public QWidget {
public:
    HostWidget(HWND window, QWidget* parent);
    ~HostWidget() override;

    // Null once the window is destroyed; the widget then waits for its deletion.
    HWND window() const { return m_window; }
    void detach();

    // The client area in widget coordinates: below the menu bar, left of and above the scroll bars.
    QRect clientArea() const;
    QPoint clientOrigin() const { return clientArea().topLeft(); }
    // Places the menu bar and the scroll bars, then sends WM_SIZE when the client size changed.
    void layoutChrome();
    // Shows or hides a scroll bar and sets it from the window's SCROLLINFO.
    void syncScrollBar(int bar);
    void setMenuBar(QMenuBar* bar);
    QMenuBar* menuBar() const { return m_menuBar; }

    // Paint bookkeeping for UpdateWindow: what InvalidateRect asked for and Qt has not painted yet.
    void invalidate(const QRect& widgetRect);
    void paintPendingNow();

    // Mouse tracking: arms the hover timer.
    void armHover(int ms);
    bool pointerInside() const { return m_inside; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool mouseEvent(QEvent* event);
    // The sizing loop of a frameless window with WS_THICKFRAME: true when the event was its own.
    bool sizingEvent(QMouseEvent* mouse);
    void beginSizing(unsigned edge, const QPoint& global);
    void sizeTo(const QPoint& global);
    void endSizing(bool cancel);
    void showEdgeCursor(unsigned edge);
    // A minimised owner hides its visible owned windows and shows them again when restored.
    void minimizedChanged(bool minimized);
    bool keyEvent(QEvent* event);
    void scrollAction(int bar, int action);
    void postMouse(UINT message, const QPointF& position, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers);

    HWND m_window;
    QScrollBar* m_bars[2] = {nullptr, nullptr};
    QMenuBar* m_menuBar = nullptr;
    QRegion m_pending;
    QTimer m_hover;
    bool m_inside = false;
    QPoint m_laidOutOrigin;  // the client origin the children were last placed from
    struct Sizing {
        unsigned edge = 0;  // HT* of the edge being dragged; 0 when no sizing runs
        QRect start;        // the window's rectangle at the press
        QPoint press;       // the press, screen pixels
        QSize minimum, maximum;
    };
    Sizing m_sizing;
    bool m_edgeCursor = false;  // a sizing cursor over the edge band is shown
    bool m_minimized = false;
    std::vector<HWND> m_hiddenOwned;  // owned windows hidden while this one is minimised
};

HostWidget* hostOf(HWND window);

}  // namespace native
