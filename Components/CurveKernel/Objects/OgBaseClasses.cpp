/*
 * Builds the class records of the five abstract base classes at compile time out of default slots,
 * and hands each record to the class table when its register function is called. The surface entry
 * points look up an object's two-parameter record, refuse an object that has none, and dispatch
 * through its slots. Grid drawing sits on top of those entry points, and the default draw slot of
 * OG_POB2 leads back into it. The grid density is one setting shared by all surfaces. The scratch
 * chain at the end is independent of the classes.
 */
#include "CurveKernel/Objects/OgBaseClasses.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Objects/OgHooks.h"

namespace {

// Used alike for allocation, release, the reported byte size and the record test, so these stay in
// step.
constexpr int32_t kBareObjectSize = sizeof(int32_t);

// Message tables.
const char* const kObCheck[] = {"0: 1 (number of valid OG_OB og_check() messages)",
                                "1: The OG_OB object class record is corrupt."};
const char* const kObCompare[] = {"0: 0 (number of valid OG_OB og_compare() messages)"};
const char* const kGobCheck[] = {"0: 1 (number of valid OG_GOB og_check() messages)",
                                 "1: The OG_GOB object class record is corrupt."};
const char* const kGobCompare[] = {"0: 0 (number of valid OG_GOB og_compare() messages)"};
const char* const kPobCheck[] = {"0: 1 (number of valid OG_POB og_check() messages)",
                                 "1: The OG_POB object class record is corrupt."};
const char* const kPobCompare[] = {"0: 0 (number of valid OG_POB og_compare() messages)"};
const char* const kPob1Check[] = {"0: 1 (number of valid OG_POB1 og_check() messages)",
                                  "1: The OG_POB1 class record has been corrupted."};
const char* const kPob1Compare[] = {"0: 0 (number of valid OG_POB1 og_compare() messages)"};
const char* const kPob2Check[] = {"0: 1 (number of valid OG_POB2 og_check() messages)",
                                  "1: The OG_POB2 class record has been corrupted."};
const char* const kPob2Compare[] = {"0: 0 (number of valid OG_POB2 og_compare() messages)"};

// The position of a text is its message code: base_check returns 1 and base_report prints entry 1.
// Entry 0 carries the number of codes after it, so a new message also means a new count there.
const og_message_tables kObMessages = {kObCheck, kObCompare};
const og_message_tables kGobMessages = {kGobCheck, kGobCompare};
const og_message_tables kPobMessages = {kPobCheck, kPobCompare};
const og_message_tables kPob1Messages = {kPob1Check, kPob1Compare};
const og_message_tables kPob2Messages = {kPob2Check, kPob2Compare};

// The parent and name each class's record test expects.
struct BaseClass {
    int32_t parent;
    const char* name;
};
// Indexed directly by class id, with a filler at 0, so the entries must stay in id order. OG_POB1
// and OG_POB2 are siblings: both name OG_POB as parent.
constexpr BaseClass kBase[] = {{0, nullptr},       {0, "OG_OB"},        {OG_OB, "OG_GOB"},
                               {OG_GOB, "OG_POB"}, {OG_POB, "OG_POB1"}, {OG_POB, "OG_POB2"}};

// Default slots, one instance per class id.
template <int32_t Id>
int record_test() {
    return og_check_class_record(Id, kBase[Id].parent, kBase[Id].name, kBareObjectSize);
}

// Folds every nonzero outcome of the record test into 1, the code of the only check message these
// classes have.
template <int32_t Id>
int base_check(void*) {
    return record_test<Id>() != 0 ? 1 : 0;
}

// Runs the same test as base_check, but prints the message and answers 100 on failure, so the two
// results are not interchangeable.
template <int32_t Id>
int base_report(void* obj, int indent) {
    if (record_test<Id>() != 0) {
        og_print_message(obj, 1, indent);
        return 100;
    }
    return 0;
}

template <int32_t Id>
void* base_create() {
    // The id fills the whole allocation; there is no other state to initialise.
    void* obj = og_alloc(kBareObjectSize);
    int32_t id = Id;
    std::memcpy(obj, &id, sizeof id);
    return obj;
}

// The source is ignored: an object that is nothing but its id is fully copied by creating a new
// one of the same class.
template <int32_t Id>
void* base_copy(void*) {
    return base_create<Id>();
}

int base_compare(void*, void*) {
    return 0;
}
// The size handed back must equal the one base_create allocated, so this slot suits only objects
// of the bare size.
int base_free(void** obj) {
    og_release(obj, kBareObjectSize);
    return 0;
}
int base_dump(void*, int) {
    return 0;
}
int base_read(FILE*, void*) {
    return 0;
}
int base_write(void*, FILE*) {
    return 0;
}
void* base_null(void*) {
    return nullptr;
}
// Shared by several slots whose neutral answer is 0: count, dimension, span count, box
// invalidation, and drawing for the classes that have nothing to draw.
int base_zero(void*) {
    return 0;
}
void* base_item(void*, int) {
    return nullptr;
}
int64_t base_byte_size(void*) {
    return kBareObjectSize;
}

og_box* base_get_box(void*) {
    return nullptr;
}
int base_get_box_corners(void*, double*, double*) {
    return 0;
}
int base_set_box(void*, const double*, const double*) {
    return 0;
}
// The movement defaults succeed, since an object without geometry has nothing to move.
int base_reflect(void*, const double*, const double*) {
    return 0;
}
int base_scale(void*, const double*, double) {
    return 0;
}
int base_transform(void*, double* const*) {
    return 0;
}

// Unlike the movement defaults, queries that would have to produce a parameter or a domain fail
// with -1. og_surface_iso_curve relies on this: a failing domain slot makes it return null before
// it reads the domain array.
int base_closest_parameter(void*, const double*, double*) {
    return -1;
}
int base_domain(void*, double*) {
    return -1;
}
int base_near_point(void*, const double*, double, void*) {
    return -1;
}

int base_classify1(void*, double) {
    return 0;
}
int base_evaluate1(double, void*, int, int, double* const*) {
    return -1;
}
int base_breakpoints1(void*, double*) {
    return 0;
}
void* base_split(void*, double) {
    return nullptr;
}

int base_classify2(void*, double, double) {
    return 0;
}
// Answers 0 and leaves the out arrays as they were, whereas the one-parameter default answers -1.
int base_evaluate2(double, double, void*, int, int, double* const*) {
    return 0;
}
// Zero counts make og_surface_draw_grid stop before it asks for breakpoints, whose default would
// answer -1.
int base_span_counts2(void*, int* nu, int* nv) {
    if (nu != nullptr) {
        *nu = 0;
    }
    if (nv != nullptr) {
        *nv = 0;
    }
    return 0;
}
int base_breakpoints2(void*, double*, double*) {
    return -1;
}
void* base_iso_curve(void*, double, int) {
    return nullptr;
}
// Works through the object's own record, so a bare OG_POB2 draws nothing and yields 0.
int base_draw_grid(void* obj) {
    return og_surface_draw_grid(obj);
}

int base_translate(void*, const double*) {
    return 0;
}

template <int32_t Id>
constexpr og_ob_slots object_slots() {
    og_ob_slots s;
    s.check = base_check<Id>;
    s.report = base_report<Id>;
    s.compare = base_compare;
    s.copy = base_copy<Id>;
    s.create = base_create<Id>;
    s.free = base_free;
    s.dump = base_dump;
    s.read = base_read;
    s.write = base_write;
    s.next = base_null;
    s.prev = base_null;
    s.reserved_query = base_zero;
    s.item = base_item;
    s.count = base_zero;
    s.byte_size = base_byte_size;
    s.draw = Id == OG_POB2 ? base_draw_grid : base_zero;
    return s;
}

constexpr og_gob_slots geometric_slots() {
    og_gob_slots s;
    s.get_box = base_get_box;
    s.invalidate_box = base_zero;
    s.get_box_corners = base_get_box_corners;
    s.set_box = base_set_box;
    s.dimension = base_zero;
    s.reflect = base_reflect;
    s.scale = base_scale;
    s.transform = base_transform;
    s.translate = base_translate;
    return s;
}

// The dimension is stored as a plain value, not a callback. og_evaluate_partial branches on it,
// and the 0 given to OG_POB itself makes that function refuse such an object.
constexpr og_pob_slots parametric_slots(int32_t parametric_dimension) {
    og_pob_slots s;
    s.closest_parameter = base_closest_parameter;
    s.domain = base_domain;
    s.parametric_dimension = parametric_dimension;
    s.near_point = base_near_point;
    return s;
}

constexpr og_pob1_slots one_parameter_slots() {
    og_pob1_slots s;
    s.classify_parameter = base_classify1;
    s.evaluate = base_evaluate1;
    s.span_count = base_zero;
    s.breakpoints = base_breakpoints1;
    s.split = base_split;
    return s;
}

constexpr og_pob2_slots two_parameter_slots() {
    og_pob2_slots s;
    s.classify_parameter = base_classify2;
    s.evaluate = base_evaluate2;
    s.span_counts = base_span_counts2;
    s.breakpoints = base_breakpoints2;
    s.iso_curve = base_iso_curve;
    return s;
}

// Fills the slot groups level by level, relying on ids that rise from parent to child. The last
// two levels are siblings, so they are matched by equality: OG_POB1 gets the ob, gob, pob and pob1
// groups and parametric dimension 1, but no pob2 defaults.
template <int32_t Id>
constexpr og_class_record base_record(const og_message_tables* messages) {
    og_class_record r;
    r.name = kBase[Id].name;
    r.object_size = kBareObjectSize;
    r.messages = messages;
    r.ob = object_slots<Id>();
    if (Id >= OG_GOB) {
        r.gob = geometric_slots();
    }
    if (Id >= OG_POB) {
        r.pob = parametric_slots(Id == OG_POB1 ? 1 : Id == OG_POB2 ? 2 : 0);
    }
    if (Id == OG_POB1) {
        r.pob1 = one_parameter_slots();
    }
    if (Id == OG_POB2) {
        r.pob2 = two_parameter_slots();
    }
    return r;
}

// constinit guarantees that the records are complete before any dynamic initialisation runs, so
// registration can happen that early. They are not const because registration writes into them.
constinit og_class_record s_ob_record = base_record<OG_OB>(&kObMessages);
constinit og_class_record s_gob_record = base_record<OG_GOB>(&kGobMessages);
constinit og_class_record s_pob_record = base_record<OG_POB>(&kPobMessages);
constinit og_class_record s_pob1_record = base_record<OG_POB1>(&kPob1Messages);
constinit og_class_record s_pob2_record = base_record<OG_POB2>(&kPob2Messages);

int s_grid_density = 0;

// The surface record of an object, or null when it is not a two-parameter object.
og_class_record* surface_record(const void* obj) {
    return og_level_record(obj, OG_POB2);
}

// The generic draw and free of an object through its own record.
int draw_object(void* obj) {
    const og_class_record* record = og_class_record_of(og_object_class(obj));
    // A null object counts as drawn, so an iso curve that could not be made does not turn the
    // grid's result into -1.
    if (obj == nullptr || record == nullptr || record->ob.draw == nullptr) {
        return 0;
    }
    return record->ob.draw(obj);
}

void free_object(void** obj) {
    if (obj == nullptr || *obj == nullptr) {
        return;
    }
    const og_class_record* record = og_class_record_of(og_object_class(*obj));
    // Without a free slot the object and the caller's pointer stay as they are; otherwise the
    // pointer is cleared whatever the slot itself does with it.
    if (record != nullptr && record->ob.free != nullptr) {
        record->ob.free(obj);
        *obj = nullptr;
    }
}

}  // namespace

// The parent passed in each of these calls must agree with kBase, which the record test takes as
// the expected parent.
int og_register_ob_class() {
    return og_register_class(&s_ob_record, OG_OB, 0);
}
int og_register_gob_class() {
    return og_register_class(&s_gob_record, OG_GOB, OG_OB);
}
int og_register_pob_class() {
    return og_register_class(&s_pob_record, OG_POB, OG_GOB);
}
int og_register_pob1_class() {
    return og_register_class(&s_pob1_record, OG_POB1, OG_POB);
}
int og_register_pob2_class() {
    return og_register_class(&s_pob2_record, OG_POB2, OG_POB);
}

// out holds (nder + 1)(nder + 2) / 2 pointers, ordered by total derivative order and then by the
// order in v. An evaluate slot has to accept null entries, because og_evaluate_partial fills in
// just one.
int og_surface_evaluate(double u, double v, void* obj, int side, int nder, double* const* out) {
    og_class_record* record = surface_record(obj);
    if (record == nullptr || nder < 0 || out == nullptr || record->pob2.evaluate == nullptr) {
        return -1;
    }
    return record->pob2.evaluate(u, v, obj, side, nder, out);
}

// Side 1 asks for the right-hand limit in both parameters, as the side computation in
// og_evaluate_partial shows; the derivative variants below pass the same.
int og_surface_point(double u, double v, void* obj, double* p) {
    double* out[1] = {p};
    return og_surface_evaluate(u, v, obj, 1, 0, out);
}

int og_surface_point_d1(double u, double v, void* obj, double* p, double* su, double* sv) {
    double* out[3] = {p, su, sv};
    return og_surface_evaluate(u, v, obj, 1, 1, out);
}

int og_surface_point_d2(double u, double v, void* obj, double* p, double* su, double* sv, double* suu,
                        double* suv, double* svv) {
    double* out[6] = {p, su, sv, suu, suv, svv};
    return og_surface_evaluate(u, v, obj, 1, 2, out);
}

// Ten pointers cover orders 0 to 3: 1 + 2 + 3 + 4.
int og_surface_point_d3(double u, double v, void* obj, double* p, double* su, double* sv, double* suu,
                        double* suv, double* svv, double* suuu, double* suuv, double* suvv, double* svvv) {
    double* out[10] = {p, su, sv, suu, suv, svv, suuu, suuv, suvv, svvv};
    return og_surface_evaluate(u, v, obj, 1, 3, out);
}

// The caller owns the returned curve and must free it, as og_surface_draw_grid does.
void* og_surface_iso_curve(void* obj, double t, int direction) {
    og_class_record* record = surface_record(obj);
    if (record == nullptr || (direction != 1 && direction != 2)) {
        return nullptr;
    }
    double domain[4];
    if (record->pob.domain == nullptr || record->pob.domain(obj, domain) != 0) {
        return nullptr;
    }
    // The domain slot writes the low corner first and then the high one: u start, v start, u end,
    // v end.
    double start = direction == 1 ? domain[0] : domain[1];
    double end = direction == 1 ? domain[2] : domain[3];
    // The slack is relative to the domain length: for 0 to 5 it is 5e-10, so t = 5.0000000004
    // still passes. t is not clamped, so an iso_curve slot can receive a value that far outside.
    double c = (end - start) * 1e-10;
    // Written as a negated range test so that a NaN t is refused too.
    if (!(t >= start - c && t <= end + c) || record->pob2.iso_curve == nullptr) {
        return nullptr;
    }
    return record->pob2.iso_curve(obj, t, direction);
}

int og_surface_span_counts(void* obj, int* nu, int* nv) {
    og_class_record* record = surface_record(obj);
    if (record == nullptr || record->pob2.span_counts == nullptr) {
        return -1;
    }
    // Locals let the caller pass null for a count it does not want, while the slot still gets two
    // valid pointers. The counts are handed over even when the slot reports an error.
    int u = 0, v = 0;
    int result = record->pob2.span_counts(obj, &u, &v);
    if (nu != nullptr) {
        *nu = u;
    }
    if (nv != nullptr) {
        *nv = v;
    }
    return result;
}

// Null arrays are passed straight on, and grid drawing asks for one direction at a time, so a
// breakpoints slot must cope with either one being null.
int og_surface_breakpoints(void* obj, double* u_out, double* v_out) {
    og_class_record* record = surface_record(obj);
    if (record == nullptr || record->pob2.breakpoints == nullptr) {
        return -1;
    }
    return record->pob2.breakpoints(obj, u_out, v_out);
}

int og_surface_draw_grid(void* obj) {
    int counts[2];
    if (og_surface_span_counts(obj, &counts[0], &counts[1]) != 0) {
        return -1;
    }
    int result = 0;
    for (int direction = 1; direction <= 2; ++direction) {
        int spans = counts[direction - 1];
        // A direction without spans ends the drawing, so with no u spans the v direction is not
        // visited either.
        if (spans <= 0) {
            return result;
        }
        double local[OG_GRID_LOCAL_SPANS + 1];
        double* breaks = local;
        // n spans have n + 1 breakpoints. Only larger counts go to the heap, and both ways out
        // below must then release the array with the same size.
        if (spans > OG_GRID_LOCAL_SPANS) {
            breaks = og_alloc_doubles(spans + 1);
        }
        int got = direction == 1 ? og_surface_breakpoints(obj, breaks, nullptr)
                                 : og_surface_breakpoints(obj, nullptr, breaks);
        // Only a negative result is a failure; a slot may return a positive value.
        if (got < 0) {
            if (breaks != local) {
                og_free_doubles(&breaks, spans + 1);
            }
            return -1;
        }
        for (int j = 0; j < spans; ++j) {
            // k = 0 is the breakpoint itself and the other values lie inside the span. With a
            // negative density the loop body never runs, which also keeps the division below away
            // from zero.
            for (int k = 0; k <= s_grid_density; ++k) {
                // Leaves out the start of the domain. Its end is never reached, because k stays
                // below density + 1.
                if (j == 0 && k == 0) {
                    continue;
                }
                // With a density of 3, a span from 2 to 6 gives curves at 2, 3, 4 and 5; the 6
                // belongs to the next span, if there is one.
                double p = breaks[j] + k * (breaks[j + 1] - breaks[j]) / (s_grid_density + 1);
                void* curve = og_surface_iso_curve(obj, p, direction);
                // A failed curve is remembered in the result, but the rest of the grid is still
                // drawn and the curve is freed either way.
                if (draw_object(curve) != 0) {
                    result = -1;
                }
                free_object(&curve);
            }
        }
        if (breaks != local) {
            og_free_doubles(&breaks, spans + 1);
        }
    }
    return result;
}

int og_evaluate_partial(const double* params, void* obj, const int* orders, double* out) {
    if (params == nullptr || orders == nullptr) {
        return -1;
    }
    const og_class_record* record = og_level_record(obj, OG_POB);
    if (record == nullptr) {
        return -1;
    }
    // All entries start null, so the evaluator writes only the one derivative placed in the array
    // below.
    double* partials[OG_MAX_PARTIALS] = {};
    if (record->pob.parametric_dimension == 1) {
        // A parametric dimension of 1 does not by itself prove that the object descends from
        // OG_POB1, so the class is tested as well before the pob1 slot is used.
        int k = orders[0];
        // The pointer array is a fixed local one: orders beyond it are refused, not overrun.
        if (k < 0 || k >= OG_MAX_PARTIALS || !og_class_is_a(og_object_class(obj), OG_POB1) ||
            record->pob1.evaluate == nullptr) {
            return -1;
        }
        if (out == nullptr) {
            return 0;  // nothing asked for
        }
        partials[k] = out;
        // A non-negative order asks for the right-hand limit.
        return record->pob1.evaluate(params[0], obj, 1, k, partials);
    }
    if (record->pob.parametric_dimension == 2) {
        // Widened before the sign is changed, since negating the smallest int would overflow.
        long long i = orders[0] < 0 ? -static_cast<long long>(orders[0]) : orders[0];
        long long j = orders[1] < 0 ? -static_cast<long long>(orders[1]) : orders[1];
        long long d = i + j;
        // The first test bounds d so that the product in the second cannot overflow; the second
        // requires the full triangle of derivatives up to order d to fit the array.
        if (d >= OG_MAX_PARTIALS || (d + 1) * (d + 2) / 2 > OG_MAX_PARTIALS) {
            return -1;
        }
        // Orders -1 and 2 give i = 1, j = 2, d = 3 and index 2 + 6 = 8, the place of suvv in
        // og_surface_point_d3.
        partials[j + d * (d + 1) / 2] = out;
        // 1 is right-hand in both parameters, 2 left-hand in u, 3 left-hand in v and 4 left-hand
        // in both. An order of 0 has no sign, so it always means the right-hand side.
        int side = 1 + (orders[0] < 0 ? 1 : 0) + (orders[1] < 0 ? 2 : 0);
        return og_surface_evaluate(params[0], params[1], obj, side, static_cast<int>(d), partials);
    }
    return -1;
}

int og_get_grid_density() {
    return s_grid_density;
}

// Any value is stored; a negative one makes the grid draw no curves at all.
void og_set_grid_density(int n) {
    s_grid_density = n;
}

// The chain must start out as null, which marks its end. New blocks go to the front, their
// contents are uninitialised, and a block must not be freed on its own because the chain still
// refers to it.
void* og_scratch_alloc(og_scratch_record** chain, size_t bytes) {
    auto* record = static_cast<og_scratch_record*>(og_checked_malloc(sizeof(og_scratch_record)));
    record->block = og_checked_malloc(bytes);
    record->previous = *chain;
    *chain = record;
    return record->block;
}

void og_scratch_free_all(og_scratch_record** chain) {
    while (*chain != nullptr) {
        // The link is read and the chain moved on before the record is freed. The chain ends up
        // null and can be used again.
        og_scratch_record* record = *chain;
        *chain = record->previous;
        std::free(record->block);
        std::free(record);
    }
}
