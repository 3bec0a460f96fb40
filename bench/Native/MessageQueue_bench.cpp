// Messages through the layer's queue, pump, filter and a window procedure that handles nothing,
// against the same number of bare QCoreApplication::postEvent round trips to a QObject. Goal: at most
// 1.5 x the reference.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "../BenchReport.h"
#include "native/Constants.h"
#include "native/Messages.h"
#include "native/Windows.h"

namespace {

constexpr int kBatch = 10000;
// Both sides count handled messages here; each iteration sets it to 0 before posting, and
// runUntilSeen waits on it.
int g_seen = 0;

native::LRESULT countingProcedure(native::HWND, native::UINT message, native::WPARAM, native::LPARAM) {
    // Other messages sent to the window are not counted, so they cannot end the wait early.
    if (message == native::WM_APP + 1) {
        ++g_seen;
    }
    return 0;
}

bool passFilter(native::MSG&) {
    return false;
}

class Counter final : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == type()) {
            ++g_seen;
            return true;
        }
        return QObject::event(e);
    }
    static QEvent::Type type() {
        // Registered once, on the first call, so the posted events and the test in event() share
        // one number.
        static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
};

QCoreApplication& app() {
    // QCoreApplication keeps references to argc and argv, so they must live as long as the
    // instance, which is never deleted.
    static int argc = 1;
    static char name[] = "qs-native-bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

void runUntilSeen(int count) {
    // One processEvents call may return before the whole batch is handled, hence the loop; it ends
    // only when count messages have arrived.
    while (g_seen < count) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void BM_Messages_ours(benchmark::State& state) {
    app();
    const native::HWND window = native::CreateMessageWindow(&countingProcedure);
    const native::MessageFilter previous = native::setMessageFilter(&passFilter);
    for (auto _ : state) {
        // Without this reset the second iteration would start at 10000 and runUntilSeen would
        // return at once.
        g_seen = 0;
        for (int i = 0; i < kBatch; ++i) {
            native::PostMessage(window, native::WM_APP + 1, static_cast<native::WPARAM>(i), 0);
        }
        runUntilSeen(kBatch);
    }
    native::setMessageFilter(previous);
    native::DestroyWindow(window);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_Messages_reference(benchmark::State& state) {
    app();
    Counter counter;
    for (auto _ : state) {
        g_seen = 0;
        for (int i = 0; i < kBatch; ++i) {
            // The event must be on the heap: postEvent takes ownership and Qt deletes it after
            // delivery.
            QCoreApplication::postEvent(&counter, new QEvent(Counter::type()));
        }
        runUntilSeen(kBatch);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

}  // namespace

BENCHMARK(BM_Messages_ours)->Name("Messages/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Messages_reference)->Name("Messages/reference")->Unit(benchmark::kMillisecond);

QS_BENCHMARK_MAIN_WITH_RATIOS()
