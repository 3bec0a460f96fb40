#include "Base/Utility/AsyncTaskProgress.h"

namespace omUtil {

namespace {

// Locks a mutex for one access.
class Access {
public:
    explicit Access(Mutex& mutex) : m_lock(mutex) { m_lock.lock(); }

private:
    ScopedLock m_lock;
};

}  // namespace

float AsyncTaskProgress::fraction() {
    Access access(m_mutex);
    return m_fraction;
}

void AsyncTaskProgress::setFraction(float fraction) {
    Access access(m_mutex);
    m_fraction = fraction;
}

bool AsyncTaskProgress::isCancelled() {
    Access access(m_mutex);
    return m_state == kCancelled;
}

void AsyncTaskProgress::cancel() {
    Access access(m_mutex);
    m_state = kCancelled;
    m_canCancel = false;
}

void AsyncTaskProgress::setState(std::int32_t state) {
    Access access(m_mutex);
    m_state = state;
}

std::int32_t AsyncTaskProgress::state() {
    Access access(m_mutex);
    return m_state;
}

void AsyncTaskProgress::setDetail(std::int32_t width, std::int32_t height, std::int32_t count) {
    Access access(m_mutex);
    m_detail = {width, height, count};
    m_hasDetail = true;
}

bool AsyncTaskProgress::hasDetail() {
    Access access(m_mutex);
    return m_hasDetail;
}

bool AsyncTaskProgress::canCancel() {
    Access access(m_mutex);
    return m_canCancel;
}

void AsyncTaskProgress::setCanCancel(bool canCancel) {
    Access access(m_mutex);
    m_canCancel = canCancel;
}

const AsyncTaskProgress::Detail* AsyncTaskProgress::detail() {
    Access access(m_mutex);
    return &m_detail;
}

}  // namespace omUtil
