#pragma once
// Typed data hung off a spline's data list: arc-length tables (type 21) and procedural definitions
// (type 23), whose callbacks replace the spline's control data for evaluation. The list is released
// whenever the spline's geometry changes or the spline is freed.
#include <cstdint>

struct og_spline;
struct og_box;
struct og_chord_record;

constexpr int32_t OG_ATTACH_ARC_TABLE = 21;
constexpr int32_t OG_ATTACH_PROCEDURAL = 23;

struct og_attachment {
    og_attachment* next;
    int32_t type;
    int32_t size;  // payload bytes, used when releasing plain memory
    void* payload;
};

// Callbacks of a procedural definition; every slot but eval_fn may be null (the kernel's default).
struct og_procedural_ops {
    int (*eval_fn)(double x, int d, og_spline* spline, double* const* out);  // 0 ok
    int (*copy_fn)(og_spline* source, og_spline* target, int flag);
    int (*bounds_fn)(og_spline* spline, int one_span, og_box* box);
    int (*deviation_fn)(og_spline* spline, double a, double b, og_chord_record* chord);
    int (*extremes_fn)(const double* P, og_spline* spline, double a, double b, double* out, int count);
    int (*roots_fn)(const double* P, const double* N, og_spline* spline, double* out, int count);
    void (*release_fn)(struct og_procedural* record);
};

struct og_procedural {
    og_spline* owner;
    double param;
    int64_t tag;
    og_procedural* origin;  // the record copied from; the record itself for a primary one
    void* user;
    og_procedural_ops* ops;
};

// Modes 0 and 2 release the payload of an existing record of the type (the record stays, emptied) and
// add; mode 1 adds nothing when the type is present (0); mode 3 and above add without looking. New
// records go to the front; 1 when one was added.
int og_attach(og_attachment** head, void* payload, int32_t type, int32_t size, int mode);
void og_detach_all(og_attachment** head);
void og_release_payload(void** payload, int32_t type, int32_t size);
void* og_find_attachment(const og_attachment* head, int32_t type);
void* og_take_attachment(og_attachment** head, int32_t type);

og_procedural* og_procedural_new(og_spline* owner, double param, int64_t tag, og_procedural* origin, void* user,
                                 int (*evaluate)(double, int, og_spline*, double* const*),
                                 void (*release)(og_procedural*));
int og_has_procedural(const og_spline* spline);
// The eval_fn result; 2 without a definition.
int og_procedural_eval(double x, int d, og_spline* spline, double* const* out);
// 1 when the source has no definition; else copy_fn's result, or 0 after the default copy.
int og_procedural_copy_to(og_spline* source, og_spline* target, int flag);
int og_procedural_free(og_procedural** record);

// The arc-length table's release; the tables themselves are in OgLength.h.
void og_arc_table_free(void** table);
