// A task runner for tests that forwards each run to another and counts the runs it was handed.
#pragma once

#include <cstdint>

#include "Image/Base/TaskRunner.h"

namespace qs_test {

class CountingTaskRunner final : public ilTaskRunner {
public:
    explicit CountingTaskRunner(ilTaskRunner& inner) : inner_(inner) {}
    int32_t threads() const override { return inner_.threads(); }
    void run(int32_t count, void (*body)(void*), void* context) override {
        ++runs;
        inner_.run(count, body, context);
    }
    int32_t runs = 0;

private:
    ilTaskRunner& inner_;
};

}  // namespace qs_test
