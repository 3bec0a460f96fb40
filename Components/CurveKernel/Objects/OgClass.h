#pragma once
// The kernel's class system. Every kernel object begins with its 32-bit class id; the id selects a
// static class record holding the class's name, object size, message tables and operation slots, level
// by level. Generic operations check that the object's class belongs to the level they need and call the
// slot of the object's own record.
#include <cstdint>
#include <cstdio>

#include "CurveKernel/Objects/OgLimits.h"

struct og_box;

// Class ids; an object "is a" class when its own id or one of its ancestors equals it.
enum : int32_t {
    OG_OB = 1,       // any object
    OG_GOB = 2,      // geometric object
    OG_POB = 3,      // parametric object
    OG_POB1 = 4,     // one-parameter object (curve level)
    OG_POB2 = 5,     // two-parameter object (surface level)
    OG_LIST = 6,     // list of objects
    OG_VEC_LIST = 8,    // list of vectors of one length
    OG_VALUE_PAIR = 9,  // an int and two values
    OG_SPLINE = 11,  // one B-spline
    OG_CURVE = 12,   // a loop of B-splines
    OG_CURVE_LIST = 13,  // links of curves
};

// A class's check table and compare table. Entry 0 of each gives the number n of further entries
// ("0: n (number of valid ...)"); entry k begins with "k: ".
struct og_message_tables {
    const char* const* check;
    const char* const* compare;
};

// Object level: every class.
struct og_ob_slots {
    int (*check)(void* obj) = nullptr;               // 0 valid, else the first failing check message
    int (*report)(void* obj, int indent) = nullptr;  // prints failing messages; 100 when any failed
    int (*compare)(void* a, void* b) = nullptr;      // 0 equal, else a compare message 1..n
    void* (*copy)(void* obj) = nullptr;
    void* (*create)() = nullptr;
    int (*free)(void** obj) = nullptr;
    int (*dump)(void* obj, int level) = nullptr;
    int (*read)(FILE* file, void* obj) = nullptr;
    int (*write)(void* obj, FILE* file) = nullptr;
    void* (*next)(void* obj) = nullptr;
    void* (*prev)(void* obj) = nullptr;
    int (*reserved_query)(void* obj) = nullptr;
    void* (*item)(void* obj, int n) = nullptr;
    int (*count)(void* obj) = nullptr;
    int64_t (*byte_size)(void* obj) = nullptr;
    int (*draw)(void* obj) = nullptr;
    void* reserved[2] = {};
};

// Geometric level (OG_GOB and descendants).
struct og_gob_slots {
    og_box* (*get_box)(void* obj) = nullptr;
    int (*invalidate_box)(void* obj) = nullptr;
    int (*get_box_corners)(void* obj, double* min, double* max) = nullptr;
    int (*set_box)(void* obj, const double* min, const double* max) = nullptr;
    int (*dimension)(void* obj) = nullptr;
    int (*reflect)(void* obj, const double* point, const double* normal) = nullptr;
    int (*scale)(void* obj, const double* centre, double factor) = nullptr;
    int (*transform)(void* obj, double* const* rows) = nullptr;
    int (*translate)(void* obj, const double* vector) = nullptr;
    void* reserved[4] = {};
};

// Parametric level (OG_POB and descendants).
struct og_pob_slots {
    int (*closest_parameter)(void* obj, const double* point, double* t) = nullptr;
    // [t0, t1], or u-start, v-start, u-end, v-end for two parameters.
    int (*domain)(void* obj, double* interval) = nullptr;
    int32_t parametric_dimension = 0;
    int (*near_point)(void* obj, const double* point, double distance, void* result) = nullptr;
    void* reserved[3] = {};
};

// One-parameter level (OG_POB1 and descendants).
struct og_pob1_slots {
    int (*classify_parameter)(void* obj, double t) = nullptr;
    // Position and derivatives up to order k into out[0..k] (null entries skipped); side 1 right-hand,
    // -1 left-hand limits. -1 failure, 1 at a knot where the object is not smooth to order k, else 0.
    int (*evaluate)(double t, void* obj, int side, int k, double* const* out) = nullptr;
    int (*span_count)(void* obj) = nullptr;
    int (*breakpoints)(void* obj, double* out) = nullptr;
    void* reserved_slot = nullptr;
    // Returns a new object over [t0, t] and keeps [t, t1].
    void* (*split)(void* obj, double t) = nullptr;
    void* reserved[3] = {};
};

// Two-parameter level (OG_POB2 and descendants), in the same positions as the one-parameter level.
struct og_pob2_slots {
    int (*classify_parameter)(void* obj, double u, double v) = nullptr;
    // Side 1 right in u and v, 2 left in u, 3 left in v, 4 left in both; out holds the partials ordered
    // by total order, then by rising v-order.
    int (*evaluate)(double u, double v, void* obj, int side, int nder, double* const* out) = nullptr;
    int (*span_counts)(void* obj, int* nu, int* nv) = nullptr;
    int (*breakpoints)(void* obj, double* u_out, double* v_out) = nullptr;
    void* reserved_slot = nullptr;
    void* no_split = nullptr;
    // Direction 1 (u) or 2 (v).
    void* (*iso_curve)(void* obj, double t, int direction) = nullptr;
    void* reserved[2] = {};
};

// One record per class, static and never freed. A record holds every level's slots; those of levels
// below its own stay null and are never reached, because dispatch checks the level first.
struct og_class_record {
    int32_t parent_id = 0;  // stored by registration
    const char* name = nullptr;
    void* reserved = nullptr;
    int32_t object_size = 0;
    const og_message_tables* messages = nullptr;
    og_ob_slots ob{};
    og_gob_slots gob{};
    og_pob_slots pob{};
    og_pob1_slots pob1{};
    og_pob2_slots pob2{};
};

// Clears the table and registers OG_OB, OG_GOB, OG_POB, OG_POB1 and OG_POB2; returns the table.
og_class_record** og_init_class_table();
// Stores the parent id into the record and the record under its id; 0, or -1 for an id outside 1..63.
int og_register_class(og_class_record* record, int32_t id, int32_t parent_id);

int32_t og_object_class(const void* obj);  // 0 for null
og_class_record* og_class_record_of(int32_t id);
const char* og_class_name(int32_t id);
int32_t og_class_id_by_name(const char* name);
int og_class_is_a(int32_t id, int32_t ancestor);
// The record of a non-null object whose class is at the given level, else null.
og_class_record* og_level_record(const void* obj, int32_t level);
// 0 when the record under id has exactly that parent, name and object size; 4 no record, 1 parent,
// 3 size, 2 name.
int og_check_class_record(int32_t id, int32_t parent_id, const char* name, int32_t object_size);

// Text of a check message (number below 500) or compare message (500 and above) of the object's class.
// Formatted texts live in one process-wide buffer until the next formatted lookup.
const char* og_message(const void* obj, int number);
// Prints the message on the standard output after two blanks per indent level and a tab.
void og_print_message(const void* obj, int number, int indent);
