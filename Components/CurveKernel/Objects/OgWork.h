#pragma once
// A work array for one call: on the stack up to a fixed size, through the allocation hooks above it.
// The elements are plain data and start uninitialised.
#include <cstddef>

#include "CurveKernel/Objects/OgHooks.h"

template <class T, int Local>
class og_local_array {
public:
    explicit og_local_array(int count) : count_(count > 0 ? count : 0) {
        data_ = count_ <= Local ? local_ : static_cast<T*>(og_alloc(sizeof(T) * static_cast<size_t>(count_)));
    }
    ~og_local_array() {
        if (data_ != local_) {
            og_release_ptr(&data_, sizeof(T) * static_cast<size_t>(count_));
        }
    }
    og_local_array(const og_local_array&) = delete;
    og_local_array& operator=(const og_local_array&) = delete;

    T* get() { return data_; }
    T& operator[](int i) { return data_[i]; }

private:
    int count_;
    T local_[Local];
    T* data_;
};

using og_work_array = og_local_array<double, 256>;
