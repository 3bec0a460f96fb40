#include "CurveKernel/OgSplineDegree.h"

#include <cstring>

#include "CurveKernel/OgAttachment.h"
#include "CurveKernel/OgHooks.h"
#include "CurveKernel/OgSpline.h"

void og_spline_make_rational(og_spline* spline) {
    if (spline == nullptr || spline->rat != 0) {
        return;
    }
    const int d = spline->dim;
    for (og_snode* p = spline->node0; p != nullptr; p = p->next) {
        if (p->Pw == nullptr) {
            continue;
        }
        double* point = og_alloc_doubles(d + 1);
        std::memcpy(point, p->Pw, sizeof(double) * static_cast<size_t>(d));
        point[d] = 1.0;
        og_free_doubles(&p->Pw, d);
        p->Pw = point;
    }
    spline->rat = 1;
    og_detach_all(&spline->data);
}
