#pragma once
// The decoration the frameless Qt tool windows draw themselves. TpQWindowTitle: the title bar, a centred
// label and a close button, the window's move grip; it marks itself "active" while the pointer is over
// it, for the style sheet. TpQWindowResizeGrip: a strip along its parent's bottom edge that resizes the
// parent by dragging, or in its toggle kind collapses and expands it. TpQDecoratedWindow: a tool window
// with a title bar above its content widget, docking to the main window's left or right edge. Each sizes
// itself in design pixels times its window's DPI scale and again on the scale-change event. Main thread.

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPoint>

#include "UI/Qt/QtWindow.h"

class QHBoxLayout;
class TpQIconButton;

class TpQWindowTitle : public QFrame {
    Q_OBJECT
public:
    explicit TpQWindowTitle(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    // Height 20, label font 12 px, close button 14 x 14, all scaled.
    void updateMetrics();

    TpQIconButton* closeButton() const { return m_closeButton; }
    QLabel* label() const { return m_label; }

signals:
    void closeButtonClicked();
    void hoverChanged(bool hover);

protected:
    bool event(QEvent* e) override;

private:
    QHBoxLayout* m_layout;
    TpQIconButton* m_closeButton;
    QLabel* m_label;
};

class TpQWindowResizeGrip : public QFrame {
    Q_OBJECT
public:
    // The kinds: no resizing, corner (width and height) or height, width, height, collapse toggle.
    enum Kind : int { kNone = 0, kCornerAndHeight = 1, kWidth = 2, kHeight = 3, kToggle = 4 };

    TpQWindowResizeGrip(int kind, QWidget* parent);

    // Shows the matching image and announces the state.
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    int kind() const { return m_kind; }
    // The current drag mode: the kind, or for the corner kind 1 over the corner image and 3 elsewhere.
    int mode() const { return m_mode; }
    const QPixmap& image() const { return m_image; }

    // The kind's image, "@2x" above scale 1.
    void loadImage();
    // As wide as the parent, 13 scaled pixels high, along the parent's bottom edge.
    void updateGripGeometry();
    // The drag mode and cursor for a position over the grip.
    void updateCursor(QPoint pos);

signals:
    void toggleSize(bool expanded);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int m_kind;
    QPixmap m_image;
    QPoint m_lastPosition;
    int m_mode = kNone;
    bool m_expanded = true;
};

class TpQDecoratedWindow : public TpQWindow {
    Q_OBJECT
public:
    explicit TpQDecoratedWindow(QWidget* parent = nullptr);

    void setTitle(const QString& text);
    QString title() const;
    // Subclasses set their layout on it.
    QWidget* content() const { return m_content; }
    TpQWindowTitle* titleBar() const { return m_title; }

private:
    QWidget* m_content;
    TpQWindowTitle* m_title;
};
