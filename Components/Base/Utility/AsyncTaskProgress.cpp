#include "Base/Utility/AsyncTaskProgress.h"

#include <mutex>

namespace omUtil {

float AsyncTaskProgress::fraction() {
    std::lock_guard<Mutex> access(m_mutex);
    return m_fraction;
}

void AsyncTaskProgress::setFraction(float fraction) {
    std::lock_guard<Mutex> access(m_mutex);
    m_fraction = fraction;
}

bool AsyncTaskProgress::isCancelled() {
    std::lock_guard<Mutex> access(m_mutex);
    return m_state == kCancelled;
}

void AsyncTaskProgress::cancel() {
    std::lock_guard<Mutex> access(m_mutex);
    m_state = kCancelled;
    m_canCancel = false;
}

void AsyncTaskProgress::setState(std::int32_t state) {
    std::lock_guard<Mutex> access(m_mutex);
    m_state = state;
}

std::int32_t AsyncTaskProgress::state() {
    std::lock_guard<Mutex> access(m_mutex);
    return m_state;
}

void AsyncTaskProgress::setDetail(std::int32_t width, std::int32_t height, std::int32_t count) {
    std::lock_guard<Mutex> access(m_mutex);
    m_detail = {width, height, count};
    m_hasDetail = true;
}

bool AsyncTaskProgress::hasDetail() {
    std::lock_guard<Mutex> access(m_mutex);
    return m_hasDetail;
}

bool AsyncTaskProgress::canCancel() {
    std::lock_guard<Mutex> access(m_mutex);
    return m_canCancel;
}

void AsyncTaskProgress::setCanCancel(bool canCancel) {
    std::lock_guard<Mutex> access(m_mutex);
    m_canCancel = canCancel;
}

const AsyncTaskProgress::Detail* AsyncTaskProgress::detail() {
    std::lock_guard<Mutex> access(m_mutex);
    return &m_detail;
}

AsyncTaskProgress::Detail AsyncTaskProgress::detailSnapshot() {
    std::lock_guard<Mutex> access(m_mutex);
    return m_detail;
}

}  // namespace omUtil
