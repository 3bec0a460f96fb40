#include "CurveKernel/OgObjectOps.h"

#include "CurveKernel/OgClass.h"

namespace {

const og_class_record* geometric(const void* obj) {
    return og_level_record(obj, OG_GOB);
}

}  // namespace

og_box* og_get_box(void* obj) {
    const og_class_record* r = geometric(obj);
    return r != nullptr && r->gob.get_box != nullptr ? r->gob.get_box(obj) : nullptr;
}

int og_get_box_corners(void* obj, double* min, double* max) {
    const og_class_record* r = geometric(obj);
    return r != nullptr && r->gob.get_box_corners != nullptr ? r->gob.get_box_corners(obj, min, max) : -1;
}

int og_set_box(void* obj, const double* min, const double* max) {
    const og_class_record* r = geometric(obj);
    return r != nullptr && r->gob.set_box != nullptr ? r->gob.set_box(obj, min, max) : -1;
}

int og_invalidate_box(void* obj) {
    const og_class_record* r = geometric(obj);
    return r != nullptr && r->gob.invalidate_box != nullptr ? r->gob.invalidate_box(obj) : -1;
}

int og_dimension(void* obj) {
    const og_class_record* r = geometric(obj);
    return r != nullptr && r->gob.dimension != nullptr ? r->gob.dimension(obj) : -1;
}

int og_reflect(void* obj, const double* point, const double* normal) {
    const og_class_record* r = geometric(obj);
    if (r == nullptr || point == nullptr || normal == nullptr || og_dimension(obj) <= 1 || r->gob.reflect == nullptr) {
        return -1;
    }
    return r->gob.reflect(obj, point, normal);
}

int og_scale(void* obj, const double* centre, double factor) {
    const og_class_record* r = geometric(obj);
    if (r == nullptr || centre == nullptr || og_dimension(obj) <= 0 || r->gob.scale == nullptr) {
        return -1;
    }
    return r->gob.scale(obj, centre, factor);
}

int og_translate(void* obj, const double* vector) {
    const og_class_record* r = geometric(obj);
    if (r == nullptr || vector == nullptr || og_dimension(obj) <= 0 || r->gob.translate == nullptr) {
        return -1;
    }
    return r->gob.translate(obj, vector);
}

int og_transform(void* obj, double* const* rows) {
    const og_class_record* r = geometric(obj);
    int n = og_dimension(obj);
    if (r == nullptr || rows == nullptr || n <= 0 || r->gob.transform == nullptr) {
        return -1;
    }
    for (int i = 0; i <= n; ++i) {
        if (rows[i] == nullptr) {
            return -1;
        }
    }
    return r->gob.transform(obj, rows);
}
