#pragma once
// The pump: a QObject on the queue's thread that drains the queue when Qt delivers its wake-up event.

#include <QEvent>
#include <QObject>

namespace native {

struct ThreadState;

class QtPump final : public QObject {
public:
    explicit QtPump(ThreadState& state) : m_state(state) {}

    static QEvent::Type wakeEventType();

protected:
    bool event(QEvent* event) override;

private:
    ThreadState& m_state;
};

}  // namespace native
