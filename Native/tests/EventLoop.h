#pragma once
// Runs the calling thread's Qt event loop in tests; shared with the layers above.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace testing_support {

// Runs events until the condition holds or the time is up; gives the condition. The default bound only
// ends a wait that failed: it is generous, since a sanitized build on a busy machine is many times slower.
inline bool runUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    QTimer wake;  // ends a wait that no other event would end
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!done()) {
        if (deadline.hasExpired()) {
            return done();
        }
        if (!wake.isActive()) {
            wake.start(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

inline void runFor(int ms) {
    runUntil([] { return false; }, ms);
}

}  // namespace testing_support
