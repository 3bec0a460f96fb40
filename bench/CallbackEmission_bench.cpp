// Callback-list emission against a direct Qt signal-slot connection, with 1, 10 and 100 receivers.
// Cases are "Emission/ours/<receivers>" and "Emission/reference/<receivers>".

#include <QObject>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Base/CallbackList.h"
#include "BenchReport.h"

namespace {

// Compares the cost of one emission through CallbackList with one through a Qt signal, each
// reaching n receivers that only count their hits. Connections are made before the timed loop, so
// only the emission is measured, and items are receiver calls, which makes the rates comparable
// across receiver counts.
struct Receiver {
    void onEvent() { ++hits; }
    int hits = 0;
    CallbackList trackingCallbacks;
};

// Q_OBJECT in a source file needs the generated moc file included at the end.
class QtEmitter : public QObject {
    Q_OBJECT
signals:
    void event();
};

class QtReceiver : public QObject {
public:
    void onEvent() { ++hits; }
    int hits = 0;
};

void CallbackListEmit(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    // Sized once and never grown, since the connections hold the receivers' addresses.
    std::vector<Receiver> receivers(n);
    CallbackList list;
    for (Receiver& r : receivers) {
        omRTB::connect(list, &r, &Receiver::onEvent);
    }
    for (auto _ : state) {
        list.emitVoid();
    }
    benchmark::DoNotOptimize(receivers.front().hits);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

void QtSignalEmit(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    QtEmitter emitter;
    // QObject cannot be copied or moved, hence the pointers.
    std::vector<std::unique_ptr<QtReceiver>> receivers;
    for (std::size_t i = 0; i < n; ++i) {
        receivers.push_back(std::make_unique<QtReceiver>());
        // A direct connection calls the slot inside emit, so no event loop is needed.
        QObject::connect(&emitter, &QtEmitter::event, receivers.back().get(), &QtReceiver::onEvent,
                         Qt::DirectConnection);
    }
    for (auto _ : state) {
        emit emitter.event();
    }
    benchmark::DoNotOptimize(receivers.front()->hits);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

BENCHMARK(CallbackListEmit)->Name("Emission/ours")->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(QtSignalEmit)->Name("Emission/reference")->Arg(1)->Arg(10)->Arg(100);

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS()

#include "CallbackEmission_bench.moc"
