#include "Toolkit/Win32/WinTimer.h"

#include <cstdio>
#include <map>

#include "Toolkit/Platform/Timer.h"
#include "native/Timers.h"

namespace omUI {

namespace {

// Main thread only, as every toolkit timer.
std::map<native::UINT_PTR, WinTimer*>& timerTable() {
    static auto* table = new std::map<native::UINT_PTR, WinTimer*>;
    return *table;
}

}  // namespace

WinTimer::WinTimer(Timer* owner) : m_owner(owner) {}

WinTimer::~WinTimer() {
    stop();
}

native::UINT WinTimer::milliseconds(double seconds) {
    const double ms = seconds * 1000.0 + 0.5;
    return ms <= 0 ? 0 : static_cast<native::UINT>(ms);
}

WinTimer* WinTimer::find(native::UINT_PTR id) {
    auto entry = timerTable().find(id);
    return entry == timerTable().end() ? nullptr : entry->second;
}

void WinTimer::start() {
    if (m_running) {
        return;
    }
    const native::UINT ms = milliseconds(m_owner != nullptr ? m_owner->interval() : 0);
    m_id = native::SetTimer(nullptr, 0, ms, timerProc);
    if (m_id == 0) {
        // Left stopped, so that the next start asks again rather than waiting for ever.
        std::fprintf(stderr, "omUI::WinTimer: the platform refused a timer of %u ms\n", ms);
        return;
    }
    m_running = true;
    timerTable()[m_id] = this;
}

void WinTimer::stop() {
    if (!m_running) {
        return;
    }
    native::KillTimer(nullptr, m_id);
    m_running = false;
    timerTable().erase(m_id);
    m_id = 0;
}

void WinTimer::timerProc(native::HWND, native::UINT, native::UINT_PTR id, native::DWORD) {
    WinTimer* timer = find(id);
    if (timer == nullptr || timer->m_owner == nullptr) {
        return;
    }
    Timer* owner = timer->m_owner;
    if (!owner->isRepeating()) {
        timer->stop();
    }
    // A receiver may release the timer and this implementation with it: nothing of ours after this.
    owner->fire();
}

}  // namespace omUI
