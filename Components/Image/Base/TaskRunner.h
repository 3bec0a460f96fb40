#pragma once
// Worker threads that a layer above the image library lends it, so that a large filter or drawing need
// not start threads of its own for every call. The painting engine installs its worker pool here.

#include <cstdint>

class ilTaskRunner {
public:
    virtual ~ilTaskRunner() = default;
    // How many threads run() can keep busy at once, the calling one included.
    virtual int32_t threads() const = 0;
    // Calls body(context) once on each of `count` threads, the calling one among them, and returns when
    // every call has returned. A call may start late or run on the calling thread after its own; the body
    // must not wait for the others to begin.
    virtual void run(int32_t count, void (*body)(void*), void* context) = 0;
};

// The runner the image library's filters use; null: they start their own threads.
inline ilTaskRunner* imageTaskRunner = nullptr;
