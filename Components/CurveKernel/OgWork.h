#pragma once
// A work array of doubles for one call: on the stack up to a fixed size, through the allocation hooks
// above it.
#include "CurveKernel/OgHooks.h"

class og_work_array {
public:
    explicit og_work_array(int count) : count_(count > 0 ? count : 0) {
        data_ = count_ <= kLocal ? local_ : og_alloc_doubles(count_);
    }
    ~og_work_array() {
        if (data_ != local_) {
            og_free_doubles(&data_, count_);
        }
    }
    og_work_array(const og_work_array&) = delete;
    og_work_array& operator=(const og_work_array&) = delete;

    double* get() { return data_; }
    double& operator[](int i) { return data_[i]; }

private:
    static constexpr int kLocal = 256;
    int count_;
    double local_[kLocal];
    double* data_;
};
