/*
 * Sends each memory call to its installed hook or, while that pointer is null, to the C heap; each
 * pointer is tested on its own.
 */
#include "Base/MemoryHooks.h"

#include <cstdlib>

namespace {

// Plain pointers: written before the worker threads start and only read afterwards.
omAllocateHook allocateHook = nullptr;
omReallocateHook reallocateHook = nullptr;
omReleaseHook releaseHook = nullptr;

}  // namespace

void* omMalloc(size_t size) {
    // A null result from the hook goes straight to the caller, without a second try through
    // malloc.
    return allocateHook ? allocateHook(size) : std::malloc(size);
}

void* omRealloc(void* pointer, size_t size) {
    return reallocateHook ? reallocateHook(pointer, size) : std::realloc(pointer, size);
}

void omFree(void* pointer) {
    if (releaseHook && releaseHook(pointer))
        return;
    std::free(pointer);
}

void omSetMemoryHooks(omAllocateHook allocate, omReallocateHook reallocate, omReleaseHook release) {
    allocateHook = allocate;
    reallocateHook = reallocate;
    releaseHook = release;
}
