#include "CurveKernel/Objects/OgList.h"

#include <cstring>

#include "CurveKernel/Objects/OgBox.h"
#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgLimits.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Objects/OgRuleSink.h"
#include "CurveKernel/Objects/OgSlots.h"
#include "CurveKernel/Objects/OgStream.h"

namespace {

const char* const kListCheckMessages[] = {
    "0: 12 (number of valid OG_LIST og_check() messages)",
    "1: The OG_LIST object class record is corrupt.",
    "2: List has length < 0",
    "3: List has length == 0 and ->link0 is not NULL",
    "4: List has length == 0 and ->link is not NULL",
    "5: List has length > 0 and ->link0 is NULL",
    "6: List contains a bad object",
    "7: A link has NULL ->next",
    "8: A link has NULL ->prev",
    "9: link->next->prev != link",
    "10: link->prev->next != link",
    "11: list->length != number of links",
    "12: list->link not in loop beginning with list->link0",
};

const char* const kListCompareMessages[] = {
    "0: 2 (number of valid OG_LIST og_compare() messages)",
    "1: Lists have different lengths",
    "2: Lists have different objects",
};

const og_message_tables kListMessages = {kListCheckMessages, kListCompareMessages};

og_class_record s_list_record;

void list_run_rules(og_list* l, og_rule_sink& sink) {
    if (og_check_class_record(static_cast<int32_t>(l->class_id), OG_GOB, "OG_LIST", sizeof(og_list)) != 0 &&
        sink.fail(1)) {
        return;
    }
    if (l->length < 0 && sink.fail(2)) {
        return;
    }
    if (l->length == 0) {
        if (l->link0 != nullptr && sink.fail(3)) {
            return;
        }
        if (l->link != nullptr) {
            sink.fail(4);
        }
        return;
    }
    if (l->link0 == nullptr) {
        sink.fail(5);
        return;
    }
    int64_t count = 0;
    bool cursor_met = l->link == nullptr;
    og_link* p = l->link0;
    // A ring longer than its length, or one that never returns to link0, ends the walk one link past
    // the stated length.
    do {
        ++count;
        cursor_met = cursor_met || p == l->link;
        if (p->ob != nullptr && og_check(p->ob) != 0 && sink.fail(6)) {
            return;
        }
        if (p->next == nullptr) {
            if (sink.fail(7)) {
                return;
            }
            break;
        }
        if (p->prev == nullptr && sink.fail(8)) {
            return;
        }
        if (p->next->prev != p && sink.fail(9)) {
            return;
        }
        if (p->prev != nullptr && p->prev->next != p && sink.fail(10)) {
            return;
        }
        p = p->next;
    } while (p != l->link0 && count <= l->length);
    if (count != l->length && sink.fail(11)) {
        return;
    }
    if (!cursor_met) {
        sink.fail(12);
    }
}

// Runs op on every member, first replacing an object the list only refers to by an owned copy.
template <class Op>
int for_each_owned(og_list* list, Op op) {
    if (list == nullptr) {
        return -1;
    }
    int result = 0;
    og_link* p = list->link0;
    for (int i = 0; i < list->length && p != nullptr; ++i, p = p->next) {
        if (p->ob == nullptr) {
            continue;
        }
        if (p->owned == 0) {
            void* copy = og_copy(p->ob);
            if (copy == nullptr) {
                result = -1;
                continue;
            }
            p->ob = copy;
            p->owned = 1;
        }
        if (op(p->ob) != 0) {
            result = -1;
        }
    }
    return result;
}


void* list_slot_null(void*) {
    return nullptr;
}
int list_slot_zero(void*) {
    return 0;
}

}  // namespace

int og_register_list_class() {
    og_class_record r;
    r.name = "OG_LIST";
    r.object_size = sizeof(og_list);
    r.messages = &kListMessages;
    r.ob.check = og_slot<og_list_check>;
    r.ob.report = og_slot<og_list_report>;
    r.ob.compare = og_slot_pair<og_list_compare>;
    r.ob.copy = og_slot_pointer<og_list_duplicate>;
    r.ob.create = og_slot_create<og_list_create>;
    r.ob.free = og_slot_free<og_list_free>;
    r.ob.dump = og_slot<og_list_dump>;
    r.ob.read = og_slot_read<og_list_read>;
    r.ob.write = og_slot<og_list_write>;
    r.ob.next = list_slot_null;
    r.ob.prev = list_slot_null;
    r.ob.reserved_query = list_slot_zero;
    r.ob.item = og_slot_pointer<og_list_item>;
    r.ob.count = og_slot<og_list_count>;
    r.ob.byte_size = og_slot<og_list_byte_size>;
    r.ob.draw = og_slot<og_list_draw>;
    r.gob.get_box = og_slot<og_list_get_box>;
    r.gob.invalidate_box = og_slot<og_list_invalidate_box>;
    r.gob.get_box_corners = og_slot<og_list_get_box_corners>;
    r.gob.set_box = og_slot<og_list_set_box>;
    r.gob.dimension = og_slot<og_list_dimension>;
    r.gob.reflect = og_slot<og_list_reflect>;
    r.gob.scale = og_slot<og_list_scale>;
    r.gob.transform = og_slot<og_list_transform>;
    r.gob.translate = og_slot<og_list_translate>;
    s_list_record = r;
    return og_register_class(&s_list_record, OG_LIST, OG_GOB);
}

void og_list_insert(og_list* list, void* ob, int owned) {
    if (list == nullptr) {
        return;
    }
    int d = ob != nullptr ? og_dimension(ob) : -1;
    if (d > list->dim) {
        list->dim = d;
    }
    auto* link = static_cast<og_link*>(og_alloc(sizeof(og_link)));
    link->ob = ob;
    link->owned = owned & 1;
    if (list->length == 0 || list->link0 == nullptr) {
        link->next = link;
        link->prev = link;
        list->link0 = link;
    } else {
        og_link* after = list->link != nullptr ? list->link : list->link0->prev;
        link->prev = after;
        link->next = after->next;
        after->next->prev = link;
        after->next = link;
    }
    ++list->length;
    list->link = link;
}

int og_list_remove_current(og_list* list) {
    if (list == nullptr) {
        return -1;
    }
    if (list->length == 0) {
        return list->link != nullptr ? -1 : 0;
    }
    og_link* link = list->link;
    if (link == nullptr) {
        return -1;
    }
    int result = 0;
    if (link->owned != 0 && link->ob != nullptr) {
        void* ob = link->ob;
        og_free(&ob);
        result = ob != nullptr ? -1 : 0;
    }
    list->link = link->next;
    if (link == list->link0) {
        list->link0 = link->next;
    }
    link->prev->next = link->next;
    link->next->prev = link->prev;
    og_release_ptr(&link, sizeof(og_link));
    if (--list->length == 0) {
        list->link0 = nullptr;
        list->link = nullptr;
    }
    return result;
}

void* og_list_next_object(og_list* list) {
    if (list == nullptr || list->length == 0 || list->link == nullptr) {
        return nullptr;
    }
    void* ob = list->link->ob;
    list->link = list->link->next;
    return ob;
}

int og_list_check(og_list* list) {
    return og_rules_check(list, list_run_rules);
}

int og_list_report(og_list* list, int indent) {
    return og_rules_report(list, indent, list_run_rules);
}

int og_list_compare(og_list* a, og_list* b) {
    if (a->length != b->length) {
        return 1;
    }
    og_link* p = a->link0;
    og_link* q = b->link0;
    for (int i = 0; i < a->length && p != nullptr && q != nullptr; ++i, p = p->next, q = q->next) {
        if (og_compare(p->ob, q->ob) != 0) {
            return 2;
        }
    }
    return 0;
}

og_list* og_list_duplicate(const og_list* list) {
    if (list == nullptr) {
        return nullptr;
    }
    auto* copy = static_cast<og_list*>(og_create(OG_LIST));
    if (copy == nullptr) {
        return nullptr;
    }
    og_link* p = list->link0;
    for (int i = 0; i < list->length && p != nullptr; ++i, p = p->next) {
        og_list_insert(copy, og_copy(p->ob), 1);
    }
    return copy;
}

og_list* og_list_create() {
    auto* list = static_cast<og_list*>(og_alloc(sizeof(og_list)));
    std::memset(static_cast<void*>(list), 0, sizeof(og_list));
    list->class_id = OG_LIST;
    return list;
}

int og_list_free(og_list** list) {
    if (list == nullptr || *list == nullptr) {
        return 0;
    }
    og_list* l = *list;
    l->link = l->link0;
    for (int i = l->length; i > 0; --i) {
        og_list_remove_current(l);
    }
    int result = l->length != 0 ? -1 : 0;
    og_box_free(&l->box, l->dim);
    l->class_id = 0;
    og_release_ptr(list, sizeof(og_list));
    return result;
}

int og_list_dump(og_list* list, int level) {
    if (list == nullptr || level == 0) {
        return 0;
    }
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "The list has %d links and dimension %d.\n", list->length, list->dim);
    og_print(buffer);
    if (level == 1) {
        return 0;
    }
    int result = 0;
    og_link* p = list->link0;
    for (int i = 0; i < list->length && p != nullptr; ++i, p = p->next) {
        std::snprintf(buffer, sizeof buffer, "List %d ", i);
        og_print(buffer);
        if (og_dump(p->ob, level - 1) != 0) {
            result = -1;
        }
    }
    return result;
}

// Outside data: the member count is held to the limit and to the bytes left (each member is at least
// a class name of two bytes) before any member is read.
int og_list_read(FILE* file, og_list* list) {
    int32_t count = 0;
    if (list == nullptr || og_read_ints(&count, 1, file) != 1 || count < 0 || count > OG_STREAM_MAX_MEMBERS) {
        return -1;
    }
    int64_t left = og_stream_bytes_left(file);
    if (left >= 0 && 2 * static_cast<int64_t>(count) > left) {
        return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        void* obj = og_read(file);
        if (obj == nullptr) {
            return -1;
        }
        og_list_insert(list, obj, 1);
    }
    return 0;
}

int og_list_write(og_list* list, FILE* file) {
    if (list == nullptr || list->length < 0) {
        return -1;
    }
    int32_t length = list->length;
    if (og_write_ints(&length, 1, file) != 1) {
        return -1;
    }
    og_link* p = list->link0;
    for (int i = 0; i < length; ++i, p = p->next) {
        if (p == nullptr || p->ob == nullptr || og_write(p->ob, file) != 0) {
            return -1;
        }
    }
    return 0;
}

void* og_list_item(const og_list* list, int n) {
    if (list == nullptr || list->length <= 0 || list->link0 == nullptr) {
        return nullptr;
    }
    if (n <= -list->length || n >= list->length) {
        n %= list->length;
        if (n < 0) {
            n += list->length;
        }
    }
    og_link* p = list->link0;
    for (int i = 0; p != nullptr && i < (n < 0 ? -n : n); ++i) {
        p = n < 0 ? p->prev : p->next;
    }
    return p != nullptr ? p->ob : nullptr;
}

int og_list_count(const og_list* list) {
    return list != nullptr ? list->length : 0;
}

int64_t og_list_byte_size(const og_list* list) {
    if (list == nullptr) {
        return 0;
    }
    int64_t size = sizeof(og_list);
    og_link* p = list->link0;
    for (int i = 0; i < list->length && p != nullptr; ++i, p = p->next) {
        size += sizeof(og_link);
        if (p->ob != nullptr) {
            size += og_byte_size(p->ob);
        }
    }
    return size;
}

int og_list_draw(og_list* list) {
    if (list == nullptr) {
        return -1;
    }
    int result = 0;
    og_link* p = list->link0;
    for (int i = 0; i < list->length && p != nullptr; ++i, p = p->next) {
        if (og_draw(p->ob) != 0) {
            result = -1;
        }
    }
    return result;
}

og_box* og_list_get_box(og_list* list) {
    int a = og_list_dimension(list);
    if (a <= 0) {
        return nullptr;
    }
    if (list->box == nullptr) {
        list->box = og_box_create(a);
    }
    if (og_box_is_valid(list->box) != 0) {
        return list->box;
    }
    bool any = false;
    og_link* p = list->link0;
    for (int i = 0; i < list->length && p != nullptr; ++i, p = p->next) {
        int c = og_dimension(p->ob);
        c = c < a ? c : a;
        if (c <= 0) {
            continue;
        }
        og_box* box = og_get_box(p->ob);
        if (box == nullptr) {
            continue;
        }
        if (!any) {
            og_box_copy(box, list->box, c);
        } else {
            og_box_union(list->box, box, list->box, c);
        }
        any = true;
    }
    return any ? list->box : nullptr;
}

int og_list_invalidate_box(og_list* list) {
    if (list != nullptr) {
        og_box_invalidate(list->box);
    }
    return 0;
}

int og_list_get_box_corners(og_list* list, double* min, double* max) {
    og_box* box = og_get_box(list);
    if (box == nullptr) {
        return -1;
    }
    int a = og_list_dimension(list);
    for (int i = 0; i < a; ++i) {
        if (min != nullptr) {
            min[i] = box->min[i];
        }
        if (max != nullptr) {
            max[i] = box->max[i];
        }
    }
    return 0;
}

int og_list_set_box(og_list* list, const double* min, const double* max) {
    int a = og_list_dimension(list);
    if (list == nullptr || a <= 0) {
        return 0;
    }
    if (list->box == nullptr) {
        list->box = og_box_create(a);
    }
    for (int i = 0; i < a; ++i) {
        if (min != nullptr) {
            list->box->min[i] = min[i];
        }
        if (max != nullptr) {
            list->box->max[i] = max[i];
        }
    }
    return 0;
}

int og_list_dimension(og_list* list) {
    if (list == nullptr || list->length <= 0) {
        return -1;
    }
    return og_dimension(og_list_item(list, 0));
}

int og_list_reflect(og_list* list, const double* point, const double* normal) {
    return for_each_owned(list, [&](void* ob) { return og_reflect(ob, point, normal); });
}

int og_list_scale(og_list* list, const double* centre, double factor) {
    return for_each_owned(list, [&](void* ob) { return og_scale(ob, centre, factor); });
}

int og_list_transform(og_list* list, double* const* rows) {
    return for_each_owned(list, [&](void* ob) { return og_transform(ob, rows); });
}

int og_list_translate(og_list* list, const double* vector) {
    return for_each_owned(list, [&](void* ob) { return og_translate(ob, vector); });
}
