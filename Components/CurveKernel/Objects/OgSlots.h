#pragma once
// Adapters from a class's typed functions (og_spline_check (og_spline*), ...) to the untyped slot
// signatures of its class record. og_slot<fn> casts the object pointer to fn's first parameter and
// passes the other arguments on; og_slot_pointer<fn> also hands the result back as void*.
#include <cstdio>

template <class F, F f>
struct og_adapter;

template <class R, class T, class... A, R (*f)(T, A...)>
struct og_adapter<R (*)(T, A...), f> {
    static R call(void* o, A... a) { return f(static_cast<T>(o), a...); }
    static void* pointer(void* o, A... a) { return f(static_cast<T>(o), a...); }
    static int pair(void* a, void* b) { return f(static_cast<T>(a), static_cast<T>(b)); }
    static int release(void** o) { return f(reinterpret_cast<T>(o)); }
};

template <auto f>
constexpr auto og_slot = &og_adapter<decltype(f), f>::call;
template <auto f>
constexpr auto og_slot_pointer = &og_adapter<decltype(f), f>::pointer;
template <auto f>
constexpr auto og_slot_pair = &og_adapter<decltype(f), f>::pair;
template <auto f>
constexpr auto og_slot_free = &og_adapter<decltype(f), f>::release;

// Read slots take the stream first; create slots take nothing.
template <class F, F f>
struct og_read_adapter;
template <class T, int (*f)(FILE*, T)>
struct og_read_adapter<int (*)(FILE*, T), f> {
    static int call(FILE* file, void* o) { return f(file, static_cast<T>(o)); }
};
template <auto f>
constexpr auto og_slot_read = &og_read_adapter<decltype(f), f>::call;

template <auto f>
void* og_slot_create() {
    return f();
}
