#pragma once
// The square button of one brush in the brush palette and the library's sets (or of one named icon in
// the brush editor's icon picker). A quick click selects it, a press held 300 ms without a fast move
// drags the brush, a fast move right after the press scrolls the list that holds it; the pen has a
// double tap of its own that opens the brush editor. The icon is loaded lazily at the monitor's scale,
// with a half-transparent copy shown while the brush is dragged away. Main thread.

#include <QPixmap>
#include <QPoint>
#include <QTimer>

#include "UI/Qt/BrushPaletteSeams.h"

class TpQBrushItemButton : public TpQBrushItem {
public:
    enum DragState : int { kIdle = 0, kPressed = 1, kDragging = 2, kScrolling = 3 };
    static constexpr int kHoldMs = 300;
    static constexpr int kDoubleTapMs = 500;

    explicit TpQBrushItemButton(QWidget* parent = nullptr);

    void makeBrushItem(std::int32_t brushId);
    void makeIconItem(const omString::IString& iconId);
    bool isIconItem() const { return !m_iconId.isEmpty(); }
    const omString::IString& iconId() const { return m_iconId; }

    void loadIcon() override;
    void loadIconIfNeeded() {
        if (!m_iconLoaded) {
            loadIcon();
        }
    }
    bool isIconLoaded() const { return m_iconLoaded; }
    void showGhost() override;
    void showIcon() override;

    int dragState() const { return m_dragState; }
    // The milliseconds clock of the pen's double tap (monotonic by default; tests step their own).
    using Clock = qint64 (*)();
    static void setTapClock(Clock clock);
    const QPixmap& iconPixmap() const { return m_iconPixmap; }
    const QPixmap& ghostPixmap() const { return m_ghostPixmap; }

protected:
    void holdTimerFired() override;
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void tabletEvent(QTabletEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void beginPress(QPoint globalPos);
    void movePointer(QPoint globalPos);
    void release();
    void emitSelected();
    int scaled(int pixels);

    QPixmap m_iconPixmap;
    QPixmap m_ghostPixmap;
    omString::IString m_iconId;
    bool m_iconLoaded = false;
    int m_dragState = kIdle;
    QTimer m_holdTimer;
    QPoint m_lastPos;
    bool m_tabletInput = false;
    // Start of the pending first tap on the tap clock; -1 for none.
    qint64 m_tapStart = -1;
};
