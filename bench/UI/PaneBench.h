#pragma once
// What the interface benchmarks share: a count of paint events (of one widget, or of every widget when
// none is given), the delivery of what is pending, the paint counter reported per iteration, and a click
// as Qt delivers it.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

#include <benchmark/benchmark.h>

namespace panebench {

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QObject* watched = nullptr) : m_watched(watched != nullptr ? watched : qApp) {
        m_watched->installEventFilter(this);
    }
    ~PaintCounter() override { m_watched->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
    long paints = 0;

private:
    QObject* m_watched;
};

// Delivers what is pending, the paints among it.
inline void deliver() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The paint events of one iteration as the counter "paints"; a case that painted nothing is no figure.
inline void reportPaints(benchmark::State& state, const PaintCounter& counter) {
    state.counters["paints"] = double(counter.paints) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    if (counter.paints == 0) {
        state.SkipWithError("nothing was painted");
    }
}

// A left click at the widget's point (with a move there first when asked), each event delivered.
inline void click(QWidget* widget, QPoint at, bool moveFirst = false) {
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        if (type == QEvent::MouseMove && !moveFirst) {
            continue;
        }
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        deliver();
    }
}

}  // namespace panebench
