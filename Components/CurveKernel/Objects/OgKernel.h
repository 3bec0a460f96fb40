#pragma once
// Kernel start-up and the generic object operations: each takes any kernel object (or null), looks up
// the record of its class id and calls the slot. Also the check and draw hooks, the G1 switch of the
// spline check, loop release and the error-data report.
#include <cstdint>
#include <cstdio>

struct og_spline;

// Once per process: constants, the class table with every class, the stream and print hooks; 0. Later
// calls return 0 at once. og_exit (OgHooks.h) runs the exit callbacks.
int og_init();

// -1 null, -2 class id 0, -3 an id not registered under its own name, -4 no record or no check slot,
// else the check slot's result.
int og_check(void* obj);
// Prints the failing rules; 100 when anything failed.
int og_check_report(void* obj, int indent);
// 0 equal (or both null), -1 only a null, -2 only b null, -3 no record, -4 different classes, else
// 500 + the compare slot's message number.
int og_compare(void* a, void* b);
void* og_copy(void* obj);
void* og_create(int32_t class_id);
// Releases through the free slot and clears the pointer; an object without a record is left alone.
int og_free(void* obj_address);
int og_free_object(void* obj_address);
int og_draw(void* obj);
void* og_item(void* obj, int n);
void* og_next(void* obj);
void* og_prev(void* obj);
int og_count(void* obj);
int64_t og_byte_size(void* obj);
int og_reserved_query(void* obj);

using og_pre_check_hook = void (*)(void* obj);
using og_post_check_hook = void (*)(void* obj, int result);
void og_set_check_hooks(og_pre_check_hook pre, og_post_check_hook post);

// (number of points, homogeneous 4-vectors, a, b) -> 0 drawn.
using og_draw_hook = int (*)(int count, double* points, void* a, void* b);
og_draw_hook og_set_draw_hook(og_draw_hook fn);
int og_call_draw_hook(int count, double* points, void* a, void* b);

void og_g1_check_on();
void og_g1_check_off();
int og_g1_check_enabled();

// Releases every spline of the loop; clears the pointer.
int og_free_loop(og_spline** spline);
// Releases up to count - 1 successors of the spline, then the spline.
int og_free_loop_n(og_spline** spline, int count);

// 0 when the object passes its check, else 1 after printing why (to file, or the standard output).
int og_report_errors(void* obj, FILE* file);
int og_report_errors_at(void* obj, int indent, const char* label, int index, FILE* file);
