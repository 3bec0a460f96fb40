/*
 * Makes the tools' repeating timers: create() asks the replaceable factory first and otherwise
 * wraps an omTimer whose tick calls fire(), which emits the callbacks.
 */
#include "Tools/Framework/ToolTimer.h"

#include <cmath>

#include "Platform/Timer.h"

namespace {

TpToolTimer::Factory& factory() {
    static TpToolTimer::Factory f;
    return f;
}

class OmToolTimer final : public TpToolTimer {
public:
    explicit OmToolTimer(int intervalMs) : TpToolTimer(intervalMs), m_timer(intervalMs, &OmToolTimer::tick, this, true) {}
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isRunning() const override { return m_timer.isRunning(); }

private:
    static void tick(omTimer*, void* self) { static_cast<OmToolTimer*>(self)->fire(); }
    omTimer m_timer;
};

}  // namespace

std::unique_ptr<TpToolTimer> TpToolTimer::create(double intervalSeconds) {
    // Zero, negative and NaN intervals give 0 ms; others are rounded, not cut, so 0.0166 s gives
    // 17 ms.
    const int ms = intervalSeconds > 0 ? static_cast<int>(std::lround(intervalSeconds * 1000.0)) : 0;
    if (factory()) {
        return factory()(ms);
    }
    return std::make_unique<OmToolTimer>(ms);
}

void TpToolTimer::setFactory(Factory f) { factory() = std::move(f); }
