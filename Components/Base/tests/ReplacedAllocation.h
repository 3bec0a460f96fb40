#pragma once
// Replaces the global allocation functions of a test program with ones that go through the program's own
// replacedAllocate (null: the request fails) and replacedRelease. One file of the program includes this.

#include <cstddef>
#include <new>

void* replacedAllocate(std::size_t size) noexcept;
void replacedRelease(void* pointer) noexcept;

void* operator new(std::size_t size) {
    if (void* p = replacedAllocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return replacedAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return replacedAllocate(size);
}
void operator delete(void* p) noexcept {
    replacedRelease(p);
}
void operator delete[](void* p) noexcept {
    replacedRelease(p);
}
void operator delete(void* p, std::size_t) noexcept {
    replacedRelease(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    replacedRelease(p);
}
