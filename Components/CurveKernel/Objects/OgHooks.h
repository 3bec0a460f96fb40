#pragma once
// Process-wide service hooks of the curve kernel: memory, numeric error reports, the enter and leave
// bracket around shared state, the interrupt poll and the exit-callback list. Every hook has a working
// default, so the kernel runs without set-up. The hooks are unsynchronised: a host replaces them before
// the kernel is used, and the allocation pair before any kernel object exists.
#include <cstddef>

using og_alloc_hook = void* (*)(size_t bytes);
// Releases *pointer (a block of the given size) and clears the pointer.
using og_release_hook = void (*)(void** pointer, size_t bytes);
// (error number, 1, module number, severity, status word) -> the stored error value.
using og_error_hook = int (*)(int error, int one, int module, int severity, int* status);
using og_lock_hook = void (*)();
using og_interrupt_hook = int (*)();
using og_exit_callback = void (*)();

// Error modules.
constexpr int OG_MODULE_VECTOR = 902;
constexpr int OG_MODULE_GEOMETRY = 904;

// The C runtime's malloc (a zero size takes one byte) that ends the process when memory runs out: the
// default allocation hook, and what the kernel calls for blocks that bypass the hooks.
void* og_checked_malloc(size_t bytes);

// Installs both when both are given; otherwise restores both defaults.
void og_set_alloc_hooks(og_alloc_hook alloc, og_release_hook release);
// Installs fn; null restores the default.
void og_set_error_hook(og_error_hook fn);
// Installs enter and leave; a null enter removes both, and the kernel then skips the calls.
void og_set_lock_hooks(og_lock_hook enter, og_lock_hook leave);
// 1 while an enter hook is installed (the default empty one counts).
int og_lock_hooks_installed();
// The interrupt hook's answer, 0 without a hook (the kernel installs none).
int og_poll_interrupt();

// n doubles through the allocation hook; null for n <= 0, without calling the hook.
double* og_alloc_doubles(int n);
// Releases n doubles through the release hook, which clears the pointer.
void og_free_doubles(double** pointer, int n);

// Appends a callback to the exit list; 0.
int og_at_exit(og_exit_callback callback);
// Runs the exit callbacks in registration order, releasing each entry; the list is left empty.
void og_exit();

// Obsolete entry kept for old callers: prints a notice and does nothing else.
void og_set_box_init(...);

// What the kernel itself calls.
void* og_alloc(size_t bytes);
void og_release(void** pointer, size_t bytes);
// Reports an error through the error hook with the fixed second argument 1.
int og_raise_error(int error, int module, int severity, int* status);
void og_enter();
void og_leave();

// og_release for a typed pointer.
template <class T>
inline void og_release_ptr(T** pointer, size_t bytes) {
    void* p = *pointer;
    og_release(&p, bytes);
    *pointer = static_cast<T*>(p);
}
