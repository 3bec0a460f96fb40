#pragma once
// The program's entry points for memory that the paint memory manager may serve: pixel storage, file-format
// buffers, bitmap pixels and other large buffers. Until a manager plugs its handlers in (or when none is
// installed) they are the system heap's malloc, realloc and free. Objects made with new, containers and
// strings never come here.

#include <cstddef>
#include <cstdint>

using omAllocateHook = void* (*)(uint64_t size);
using omReallocateHook = void* (*)(void* pointer, uint64_t size);
// Answers whether the hook disposed of the memory; false leaves it to the system heap.
using omReleaseHook = bool (*)(void* pointer);

void* omMalloc(size_t size);
void* omRealloc(void* pointer, size_t size);
// Memory the release hook does not take (system-heap memory handed out before the hooks were installed, or by
// a hook's own fallback) goes to free(), so it is released correctly either way.
void omFree(void* pointer);

// Written once at start-up, before any worker thread exists; nothing removes the hooks afterwards.
void omSetMemoryHooks(omAllocateHook allocate, omReallocateHook reallocate, omReleaseHook release);
