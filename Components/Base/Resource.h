#pragma once
// The reference-counted base of the paint engine's shared objects (blenders, paint operations, layers,
// layer stacks, profiles, filters, shapes, frames). Every construction takes the next serial id of the
// process, starting at 1. Counts are atomic: the painting workers retain and release the objects they
// share with the main thread.
//
// Deferred release: while the process-wide mode is not 0, an object whose last reference goes through
// releaseDeferred is parked instead of deleted, until the mode is switched back or flushDeferred runs.

#include <atomic>
#include <cstdint>

class Resource {
public:
    Resource();
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    virtual void retain();
    // Drops one reference; at the last one (or when none was held) calls onLastRelease, then deletes.
    virtual void release();
    virtual int refCount() const;
    // As release, but parks the object while deferred release is on.
    virtual void releaseDeferred();
    // Called once when the last reference goes, before deletion.
    virtual void onLastRelease();
    virtual void ref();
    virtual void unref();
    virtual int id() const;

    // Sets the mode and returns the previous one; a change of mode first deletes everything parked.
    static int setDeferredRelease(int mode);
    static void flushDeferred();

private:
    // Takes one reference away (none when none is held); true when it was the last or none was held.
    bool dropReference();

    std::atomic<int32_t> refCount_ = 0;
    int32_t id_;
};
