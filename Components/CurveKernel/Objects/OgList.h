#pragma once
// The list (class OG_LIST): a geometric container of kernel objects of any class in a closed ring of
// links with a cursor. A link may own its object (released with the link) or only refer to it; the
// geometric operations copy a referred object first, so the caller's object is never changed.
#include <cstdint>
#include <cstdio>

struct og_box;

struct og_link {
    og_link* next;
    og_link* prev;
    void* ob;
    int32_t owned;  // 1 when the list releases ob with the link
};

struct og_list {
    uint32_t class_id;  // OG_LIST
    int32_t dim;        // the largest dimension inserted so far
    og_box* box;
    og_link* link0;
    og_link* link;  // cursor: null or a member of the ring
    int32_t length;
};

int og_register_list_class();

// Inserts after the cursor (at the end without one); the new link becomes the cursor.
void og_list_insert(og_list* list, void* ob, int owned);
int og_list_remove_current(og_list* list);
// The cursor's object, moving the cursor on; null for an empty list or no cursor.
void* og_list_next_object(og_list* list);

int og_list_check(og_list* list);
int og_list_report(og_list* list, int indent);
int og_list_compare(og_list* a, og_list* b);
og_list* og_list_duplicate(const og_list* list);
og_list* og_list_create();
int og_list_free(og_list** list);
int og_list_dump(og_list* list, int level);
int og_list_read(FILE* file, og_list* list);
int og_list_write(og_list* list, FILE* file);
void* og_list_item(const og_list* list, int n);
int og_list_count(const og_list* list);
int64_t og_list_byte_size(const og_list* list);
int og_list_draw(og_list* list);
og_box* og_list_get_box(og_list* list);
int og_list_invalidate_box(og_list* list);
int og_list_get_box_corners(og_list* list, double* min, double* max);
int og_list_set_box(og_list* list, const double* min, const double* max);
int og_list_dimension(og_list* list);
int og_list_reflect(og_list* list, const double* point, const double* normal);
int og_list_scale(og_list* list, const double* centre, double factor);
int og_list_transform(og_list* list, double* const* rows);
int og_list_translate(og_list* list, const double* vector);
