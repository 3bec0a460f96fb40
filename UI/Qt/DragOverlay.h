#pragma once
// The picture of a brush or brush set dragged between the brush windows, following the cursor above every
// window, and the dispatch of the drag's steps to the logic registered for its kind ("BrushGroup_Drag",
// "BrushItem_Drag"; each logic registers itself). The overlay only shows the drag; the logic decides what
// it does. The picture is a frameless, stay-on-top, translucent tool window that takes no input and is
// never activated, so the widget under the cursor stays the one below it; the drag is a mouse grab of
// its source, read through QCursor::pos(). Main thread.

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <map>

class QLabel;
class QPixmap;
class QWidget;

// What a drag does: each step reads the cursor's global position itself.
class TpDragLogic {
public:
    virtual ~TpDragLogic() = default;
    // The drag started and its picture is shown.
    virtual void onBeginDrag() = 0;
    // The cursor moved; the picture follows after this.
    virtual void onMoveDrag() = 0;
    // The button was released; the picture hides after this.
    virtual void onDrop() = 0;
};

struct TpQDragInfo {
    QString kind;
    QWidget* source = nullptr;
    // The cursor's offset inside the picture.
    QPoint hotspot;
    QSize size;
    // The pictures shown by showImage(0) and showImage(1); either may be null.
    const QPixmap* first = nullptr;
    const QPixmap* second = nullptr;
};

class TpQDragOverlay {
public:
    static TpQDragOverlay& instance();
    ~TpQDragOverlay();
    TpQDragOverlay(const TpQDragOverlay&) = delete;
    TpQDragOverlay& operator=(const TpQDragOverlay&) = delete;

    // The first registration of a kind wins; the logic is borrowed.
    void registerLogic(const QString& kind, TpDragLogic* logic);
    TpDragLogic* findLogic(const QString& kind) const;

    // Nothing for a kind without a logic; otherwise the first picture at the cursor, then the logic's
    // begin step.
    void beginDrag(const TpQDragInfo& info);
    // The logic's move step, then the picture follows the cursor.
    void dragMove();
    // The logic's drop step, then the picture hides and the drag is forgotten.
    void endDrag();
    // Shows picture index (0 or 1) and hides the other.
    void showImage(int index);

    QWidget* overlayWidget();
    QLabel* label(int index);

    TpDragLogic* currentLogic() const { return m_current; }
    QWidget* sourceWidget() const { return m_source; }
    QPoint hotspot() const { return m_hotspot; }
    int shownImage() const { return m_shownIndex; }

private:
    TpQDragOverlay() = default;
    void followCursor();
    static void deleteWindowWithApplication();

    TpDragLogic* m_current = nullptr;
    std::map<QString, TpDragLogic*> m_registry;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_source;
    QPoint m_hotspot;
    QLabel* m_labels[2] = {nullptr, nullptr};
    int m_shownIndex = 0;
};
