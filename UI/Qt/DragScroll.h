#pragma once
// Scrolling the brush editor's long panels by dragging on their content: a frame and a button that turn
// a left-button drag into vertical deltas (dragToScroll), and the scroll area of the brush windows, which
// carries their drag-over signals, reports a size hint of zero and can hold a scroll position back until
// its content has been laid out. Main thread.

#include <QFrame>
#include <QPushButton>
#include <QScrollArea>

class TpQDragFrame : public QFrame {
    Q_OBJECT
public:
    explicit TpQDragFrame(QWidget* parent = nullptr);

    // Whether a left press grabs the mouse (on at construction).
    void setGrabMouse(bool on) { m_grabMouse = on; }

signals:
    // Positive downward, in whole pixels since the last report.
    void dragToScroll(int deltaY);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_lastY = 0;
    bool m_grabMouse = true;
};

// Never shows a pressed look; every left release, also after a drag, is a click.
class TpQDragButton : public QPushButton {
    Q_OBJECT
public:
    explicit TpQDragButton(QWidget* parent = nullptr);

signals:
    void dragToScroll(int deltaY);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_lastY = 0;
};

class TpQScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit TpQScrollArea(QWidget* parent = nullptr);

    // A vertical scroll value applied at the first event that finds the scroll bar's maximum above 0.
    void setPendingScrollValue(int value) { m_pendingScrollValue = value; }
    int pendingScrollValue() const { return m_pendingScrollValue; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Asks the owner for the rectangle that counts as the area's (global); a direct receiver may change it.
    void parentWidowSize(QRect& rect);
    // Emitted by the brush drags with the pointer's global position.
    void dragMove(QPoint screenPos);
    void dragLeave();
    void dragDrop(QPoint screenPos);

protected:
    bool event(QEvent* event) override;

private:
    int m_pendingScrollValue = -1;
};

// rect = the widget's global rectangle, then, when the widget is a TpQScrollArea, its parentWidowSize
// with it; the caller reads what the receivers left.
void emitParentWidowSize(QWidget* widget, QRect& rect);
