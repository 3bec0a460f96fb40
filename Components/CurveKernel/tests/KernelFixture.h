#pragma once
// Shared set-up of the kernel object tests: the kernel started, every class registered (other suites
// clear the class table), the print hook captured into a string.
#include <gtest/gtest.h>

#include <string>

#include "CurveKernel/Objects/OgBaseClasses.h"
#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Objects/OgCurveList.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgList.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineBuild.h"
#include "CurveKernel/Objects/OgStream.h"

inline std::string& printed() {
    static std::string text;
    return text;
}

inline void capture_print(const char* text) {
    printed() += text;
}

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        og_init();
        og_init_class_table();
        og_register_list_class();
        og_register_spline_class();
        og_register_curve_class();
        og_register_curve_list_class();
        previous_print_ = og_set_print_hook(capture_print);
        printed().clear();
        og_g1_check_on();
    }
    void TearDown() override { og_set_print_hook(previous_print_); }

    // A spline with knots 0..n (clamped, or continued for form 2) and control point i = (i, i^2, ...)
    // with weight 1 + i / 10 when rational.
    static og_spline* make(int m, int n, int dim = 2, int rat = 0, int form = 0) {
        og_spline* s = og_spline_new_knots(dim, nullptr, nullptr, 0, m, n, rat, form, 1);
        int i = 0;
        for (og_snode* p = s->node0; p != nullptr; p = p->next, ++i) {
            for (int c = 0; c < dim; ++c) {
                p->Pw[c] = c == 0 ? i : static_cast<double>(i * i) + c;
            }
            if (rat != 0) {
                p->Pw[dim] = 1.0 + i / 10.0;
            }
        }
        return s;
    }

    og_print_hook previous_print_ = nullptr;
};
