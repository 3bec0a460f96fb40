#include "Platform/Timer.h"

#include <cstdio>
#include <map>

#include "native/LastError.h"
#include "native/Timers.h"

static_assert(sizeof(std::uintptr_t) == sizeof(native::UINT_PTR));

namespace {

// One entry per running timer. Never destroyed, so that timers living in static storage can still
// stop while the process exits.
std::map<std::uintptr_t, omTimer*>& timerMap() {
    static auto* map = new std::map<std::uintptr_t, omTimer*>;
    return *map;
}

std::map<std::uintptr_t, void*>& hookTimerMap() {
    static auto* map = new std::map<std::uintptr_t, void*>;
    return *map;
}

int g_trace = 0;

// Ids are printed as 32-bit values.
long traceId(std::uintptr_t id) {
    return static_cast<long>(static_cast<std::int32_t>(id));
}

}  // namespace

// The single timer procedure of every timer.
void omTimerProc(native::HWND, native::UINT, native::UINT_PTR id, native::DWORD) {
    omTimer::handleTimerCallback(id);
}

omTimer::omTimer(int intervalMs, Callback callback, void* userData, bool repeat)
    : m_interval(intervalMs),
      m_repeating(repeat),
      m_listenerForm(false),
      m_userData(userData),
      m_callback(callback) {}

omTimer::omTimer(int intervalMs, void* userData, bool repeat)
    : m_interval(intervalMs),
      m_repeating(repeat),
      m_listenerForm(true),
      m_userData(userData),
      m_callback(nullptr) {}

omTimer::~omTimer() {
    stop();
    if (m_listenerForm) {
        destroyedCallbacks.emitArgs<omTimer*>(this);
        stop();  // a listener that restarted the dying timer must not leave it in the map
    }
    firedCallbacks.clear();
    destroyedCallbacks.clear();
    if (m_destroyedFlag != nullptr) {
        *m_destroyedFlag = true;
    }
}

void omTimer::start() {
    stop();
    const native::UINT_PTR id =
        native::SetTimer(nullptr, 1, static_cast<native::UINT>(m_interval), &omTimerProc);
    if (id == 0) {
        std::printf("Windows error %d setting timer.\n", static_cast<int>(native::GetLastError()));
        return;
    }
    m_id = id;
    timerMap()[id] = this;
    if (g_trace != 0) {
        std::printf("start %ld ( %g seconds )m_userdata(0x%p\n", traceId(id),
                    static_cast<double>(static_cast<float>(m_interval) / 1000.0f), m_userData);
    }
}

bool omTimer::stop() {
    if (m_id == 0) {
        return false;
    }
    if (g_trace != 0) {
        std::printf("stop %ld\n", traceId(m_id));
    }
    native::KillTimer(nullptr, m_id);
    timerMap().erase(m_id);
    m_id = 0;
    return true;
}

void omTimer::handleTimerCallback(std::uintptr_t id) {
    auto it = timerMap().find(id);
    if (it == timerMap().end()) {
        return;
    }
    omTimer* timer = it->second;
    if (g_trace != 0) {
        std::printf("handleTimerCallback %ld %s", traceId(id), timer->isRepeating() ? " repeating\n" : "\n");
    }

    // A callback may destroy the timer; the destructor raises the flag of the innermost firing, and
    // each firing passes it on to the one it interrupted.
    bool destroyed = false;
    bool* const outer = timer->m_destroyedFlag;
    timer->m_destroyedFlag = &destroyed;
    if (timer->m_listenerForm) {
        timer->firedCallbacks.emitVoid();
    } else if (timer->m_callback != nullptr) {
        timer->m_callback(timer, timer->m_userData);
    }
    if (destroyed) {
        if (outer != nullptr) {
            *outer = true;
        }
        return;
    }
    timer->m_destroyedFlag = outer;

    if (timer->isRunning() && timer->m_repeating) {
        timer->start();
    }
}

void omTimer::setTrace(int level) {
    g_trace = level;
}

bool omAddTimerSlot(std::uintptr_t id, void* record) {
    return hookTimerMap().emplace(id, record).second;
}

void omRemoveTimerSlot(std::uintptr_t id) {
    hookTimerMap().erase(id);
}

void* omFindTimerSlot(std::uintptr_t id) {
    auto it = hookTimerMap().find(id);
    return it == hookTimerMap().end() ? nullptr : it->second;
}
