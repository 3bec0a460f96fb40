#pragma once
// omUtil::AsyncTaskProgress: the progress record that a running asynchronous task writes on the
// worker and the progress display reads on the main thread. Every access takes its lock.

#include <cstdint>

#include "Base/Thread/Mutex.h"

namespace omUtil {

class AsyncTaskProgress {
public:
    // State codes; tasks may set other codes of their own.
    enum : std::int32_t {
        kSucceeded = 0,
        kFailed = 1,
        kCancelled = 2,
        kNoResult = 3,
    };

    // The size of the job, published by the task for the progress display.
    struct Detail {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t count = 0;
    };

    AsyncTaskProgress() = default;
    virtual ~AsyncTaskProgress() = default;
    AsyncTaskProgress(const AsyncTaskProgress&) = delete;
    AsyncTaskProgress& operator=(const AsyncTaskProgress&) = delete;

    virtual float fraction();
    virtual void setFraction(float fraction);
    // The state is kCancelled.
    virtual bool isCancelled();
    // State kCancelled, and the Cancel button goes away.
    virtual void cancel();
    virtual void setState(std::int32_t state);
    virtual std::int32_t state();
    // Stores the detail and marks it given.
    virtual void setDetail(std::int32_t width, std::int32_t height, std::int32_t count);
    virtual bool hasDetail();

    bool canCancel();
    void setCanCancel(bool canCancel);
    // The lock is released before this returns: the reader copies the record without it.
    const Detail* detail();
    // A copy taken under the lock, for a reader on another thread than the writer's.
    Detail detailSnapshot();

private:
    Mutex m_mutex;
    Detail m_detail;
    float m_fraction = 0;
    bool m_hasDetail = false;
    bool m_canCancel = true;
    std::int32_t m_state = kNoResult;
};

}  // namespace omUtil
