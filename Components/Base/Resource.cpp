#include "Base/Resource.h"

#include "Base/PointerList.h"

#include <atomic>

namespace {

// Resources are also made on worker threads (filters cloned for a warp band).
std::atomic<int32_t> lastId{0};
int deferredMode = 0;
PointerListOf<Resource>* pending = nullptr;  // created on the first deferred deletion

}  // namespace

Resource::Resource() : id_(lastId.fetch_add(1, std::memory_order_relaxed) + 1) {}

Resource::~Resource() = default;

void Resource::retain() {
    ++refCount_;
}

bool Resource::dropReference() {
    // One step, so that two threads releasing at once never both see the last reference.
    int32_t held = refCount_.load();
    while (held != 0 && !refCount_.compare_exchange_weak(held, held - 1)) {
    }
    return held <= 1;
}

void Resource::release() {
    if (!dropReference())
        return;
    onLastRelease();
    delete this;
}

int Resource::refCount() const {
    return refCount_;
}

void Resource::releaseDeferred() {
    if (!dropReference())
        return;
    onLastRelease();
    if (deferredMode == 0) {
        delete this;
        return;
    }
    if (!pending)
        pending = new PointerListOf<Resource>();
    pending->append(this);
}

void Resource::onLastRelease() {}

void Resource::ref() {
    retain();
}

void Resource::unref() {
    release();
}

int Resource::id() const {
    return id_;
}

int Resource::setDeferredRelease(int mode) {
    const int previous = deferredMode;
    if (mode != deferredMode) {
        flushDeferred();
        deferredMode = mode;
    }
    return previous;
}

void Resource::flushDeferred() {
    if (!pending)
        return;
    // Objects that the destructors below release are deleted at once, not added to the list being walked.
    const int mode = deferredMode;
    deferredMode = 0;
    for (int32_t i = 0; i < pending->count(); ++i)
        delete pending->at(i);
    pending->clear();
    deferredMode = mode;
}
