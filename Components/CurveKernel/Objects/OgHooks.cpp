#include "CurveKernel/Objects/OgHooks.h"

#include <cstdio>
#include <cstdlib>

namespace {

void default_release(void** pointer, size_t /*bytes*/) {
    if (pointer != nullptr && *pointer != nullptr) {
        std::free(*pointer);
        *pointer = nullptr;
    }
}

int default_error(int error, int /*one*/, int /*module*/, int /*severity*/, int* status) {
    int value = error != 0 ? error : 1;
    if (status != nullptr) {
        *status = value;
    }
    return value;
}

void do_nothing() {}

struct ExitEntry {
    og_exit_callback callback;
    ExitEntry* next;
};

og_alloc_hook s_alloc = og_checked_malloc;
og_release_hook s_release = default_release;
og_error_hook s_error = default_error;
og_lock_hook s_enter = do_nothing;
og_lock_hook s_leave = do_nothing;
og_interrupt_hook s_interrupt = nullptr;
ExitEntry* s_exit_head = nullptr;
ExitEntry* s_exit_tail = nullptr;

}  // namespace

// The kernel never tests an allocation: running out of memory ends the process rather than handing out a
// null that would be dereferenced later.
void* og_checked_malloc(size_t bytes) {
    void* p = std::malloc(bytes != 0 ? bytes : 1);
    if (p == nullptr) {
        std::fprintf(stderr, "curve kernel: out of memory allocating %zu bytes\n", bytes);
        std::abort();
    }
    return p;
}

void og_set_alloc_hooks(og_alloc_hook alloc, og_release_hook release) {
    if (alloc != nullptr && release != nullptr) {
        s_alloc = alloc;
        s_release = release;
    } else {
        s_alloc = og_checked_malloc;
        s_release = default_release;
    }
}

void og_set_error_hook(og_error_hook fn) {
    s_error = fn != nullptr ? fn : default_error;
}

void og_set_lock_hooks(og_lock_hook enter, og_lock_hook leave) {
    s_enter = enter;
    s_leave = enter != nullptr ? leave : nullptr;
}

int og_lock_hooks_installed() {
    return s_enter != nullptr ? 1 : 0;
}

int og_poll_interrupt() {
    return s_interrupt != nullptr ? s_interrupt() : 0;
}

double* og_alloc_doubles(int n) {
    if (n <= 0) {
        return nullptr;
    }
    return static_cast<double*>(og_alloc(sizeof(double) * static_cast<size_t>(n)));
}

void og_free_doubles(double** pointer, int n) {
    og_release_ptr(pointer, sizeof(double) * static_cast<size_t>(n > 0 ? n : 0));
}

int og_at_exit(og_exit_callback callback) {
    auto* entry = static_cast<ExitEntry*>(og_alloc(sizeof(ExitEntry)));
    entry->callback = callback;
    entry->next = nullptr;
    if (s_exit_tail != nullptr) {
        s_exit_tail->next = entry;
    } else {
        s_exit_head = entry;
    }
    s_exit_tail = entry;
    return 0;
}

void og_exit() {
    while (s_exit_head != nullptr) {
        ExitEntry* entry = s_exit_head;
        s_exit_head = entry->next;
        if (s_exit_head == nullptr) {
            s_exit_tail = nullptr;
        }
        // The callback may register further callbacks; they run in this same pass.
        if (entry->callback != nullptr) {
            entry->callback();
        }
        og_release_ptr(&entry, sizeof(ExitEntry));
    }
}

void og_set_box_init(...) {
    std::printf("Should NOT be calling og_set_box_init\n");
}

void* og_alloc(size_t bytes) {
    return s_alloc(bytes);
}

void og_release(void** pointer, size_t bytes) {
    if (pointer != nullptr) {
        s_release(pointer, bytes);
    }
}

int og_raise_error(int error, int module, int severity, int* status) {
    return s_error(error, 1, module, severity, status);
}

void og_enter() {
    if (s_enter != nullptr) {
        s_enter();
    }
}

void og_leave() {
    if (s_leave != nullptr) {
        s_leave();
    }
}
