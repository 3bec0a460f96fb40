#include "CurveKernel/Objects/OgVectorList.h"

#include <cstring>

#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Math/OgVector.h"

namespace {

// Squared distance below which two points of a list are one.
constexpr double kDuplicateTol2 = 1e-12;

const char* const kListCheck[] = {"0: 0 (number of valid OG_VEC_LIST og_check() messages)"};
const char* const kListCompare[] = {"0: 0 (number of valid OG_VEC_LIST og_compare() messages)"};
const char* const kPairCheck[] = {"0: 0 (number of valid OG_VALUE_PAIR og_check() messages)"};
const char* const kPairCompare[] = {"0: 0 (number of valid OG_VALUE_PAIR og_compare() messages)"};
const og_message_tables kVectorListListMessages = {kListCheck, kListCompare};
const og_message_tables kPairMessages = {kPairCheck, kPairCompare};
og_class_record s_vector_list_list_record;
og_class_record s_pair_record;

void* vector_list_create_list() {
    auto* list = static_cast<og_vec_list*>(og_alloc(sizeof(og_vec_list)));
    std::memset(static_cast<void*>(list), 0, sizeof(og_vec_list));
    list->class_id = OG_VEC_LIST;
    list->prev_obj = list;
    list->next_obj = list;
    return list;
}

int vector_list_free_list(void** obj) {
    auto* list = static_cast<og_vec_list*>(*obj);
    if (list->prev_obj != nullptr && list->prev_obj != list) {
        list->prev_obj->next_obj = list->next_obj;
    }
    if (list->next_obj != nullptr && list->next_obj != list) {
        list->next_obj->prev_obj = list->prev_obj;
    }
    og_vec_chain_free(&list->first, list->len);
    og_release(obj, sizeof(og_vec_list));
    return 0;
}

int64_t vector_list_list_byte_size(void* obj) {
    auto* list = static_cast<og_vec_list*>(obj);
    return static_cast<int64_t>(sizeof(og_vec_list)) +
           static_cast<int64_t>(list->count) * static_cast<int64_t>(sizeof(og_vec_node) + 8 * list->len);
}

void* create_pair() {
    auto* pair = static_cast<og_value_pair*>(og_alloc(sizeof(og_value_pair)));
    std::memset(static_cast<void*>(pair), 0, sizeof(og_value_pair));
    pair->class_id = OG_VALUE_PAIR;
    return pair;
}

int free_pair(void** obj) {
    og_release(obj, sizeof(og_value_pair));
    return 0;
}

int64_t pair_byte_size(void*) {
    return sizeof(og_value_pair);
}

og_class_record plain_record(const char* name, int32_t size, const og_message_tables* messages, void* (*create)(),
                             int (*release)(void**), int64_t (*byte_size)(void*)) {
    og_class_record r;
    r.name = name;
    r.object_size = size;
    r.messages = messages;
    r.ob.create = create;
    r.ob.free = release;
    r.ob.byte_size = byte_size;
    return r;
}

// The next node of a chain walked from start, null at its end or back at start.
og_vec_node* step(const og_vec_node* p, const og_vec_node* start) {
    return p->next != start ? p->next : nullptr;
}

}  // namespace

int og_register_vec_list_classes() {
    s_vector_list_list_record = plain_record("OG_VEC_LIST", sizeof(og_vec_list), &kVectorListListMessages, vector_list_create_list, vector_list_free_list,
                                 vector_list_list_byte_size);
    s_pair_record = plain_record("OG_VALUE_PAIR", sizeof(og_value_pair), &kPairMessages, create_pair, free_pair,
                                 pair_byte_size);
    og_register_class(&s_vector_list_list_record, OG_VEC_LIST, OG_OB);
    return og_register_class(&s_pair_record, OG_VALUE_PAIR, OG_OB);
}

og_vec_list* og_vec_list_new(og_vec_list* prev_obj, og_vec_list* next_obj, int n, int len) {
    auto* list = static_cast<og_vec_list*>(og_create(OG_VEC_LIST));
    if (list == nullptr) {
        return nullptr;
    }
    if (prev_obj == nullptr && next_obj != nullptr) {
        prev_obj = next_obj->prev_obj;
    } else if (next_obj == nullptr && prev_obj != nullptr) {
        next_obj = prev_obj->next_obj;
    }
    if (prev_obj != nullptr && next_obj != nullptr) {
        list->prev_obj = prev_obj;
        list->next_obj = next_obj;
        prev_obj->next_obj = list;
        next_obj->prev_obj = list;
    }
    list->len = len;
    for (int i = 0; i < n; ++i) {
        list->last = og_vec_node_new(list->last, nullptr, len);
        if (list->first == nullptr) {
            list->first = list->last;
        }
    }
    list->count = n > 0 ? n : 0;
    return list;
}

og_vec_list* og_vec_list_from_chain(og_vec_node* chain, int len) {
    auto* list = static_cast<og_vec_list*>(og_create(OG_VEC_LIST));
    if (list == nullptr) {
        return nullptr;
    }
    list->len = len;
    list->first = chain;
    if (chain != nullptr) {
        int count = 1;
        og_vec_node* p = chain;
        for (og_vec_node* q = step(p, chain); q != nullptr; p = q, q = step(q, chain)) {
            q->prev = p;  // the chain is linked through next; prev follows it
            ++count;
        }
        if (p->next == chain) {
            chain->prev = p;
        }
        list->last = p;
        list->count = count;
    }
    return list;
}

og_vec_node* og_vec_node_new(og_vec_node* after, og_vec_node* before, int len) {
    auto* node = static_cast<og_vec_node*>(og_alloc(sizeof(og_vec_node)));
    node->v = og_alloc_doubles(len);
    og_vec_fill(node->v, OG_VEC_UNSET, len);
    node->prev = after;
    node->next = before;
    if (after != nullptr) {
        after->next = node;
    }
    if (before != nullptr) {
        before->prev = node;
    }
    return node;
}

og_vec_node* og_vec_nodes_insert(og_vec_node* after, og_vec_node* before, int n, int len) {
    if (n <= 0) {
        if (after != nullptr) {
            after->next = before;
        }
        if (before != nullptr) {
            before->prev = after;
        }
        return nullptr;
    }
    og_vec_node* p = after;
    for (int i = 0; i < n; ++i) {
        p = og_vec_node_new(p, before, len);
    }
    return p;
}

og_vec_node* og_vec_list_append_copy(og_vec_list* list, const double* v, int len) {
    if (list == nullptr) {
        return nullptr;
    }
    // A ring stays a ring: the new node goes between last and first.
    og_vec_node* node = og_vec_node_new(list->last, list->last != nullptr ? list->last->next : nullptr, len);
    if (v != nullptr) {
        og_vec_copy(v, node->v, len);
    }
    if (list->first == nullptr) {
        list->first = node;
    }
    list->last = node;
    ++list->count;
    return node;
}

int og_vec_list_append_chain(og_vec_list* list, og_vec_node* chain) {
    if (list == nullptr) {
        return 0;
    }
    if (chain == nullptr) {
        return list->count;
    }
    int length = 1;
    og_vec_node* end = chain;
    for (og_vec_node* q = step(end, chain); q != nullptr; end = q, q = step(q, chain)) {
        ++length;
    }
    bool ring = end->next == chain;
    if (list->last != nullptr) {
        list->last->next = chain;
        chain->prev = list->last;
    } else {
        list->first = chain;
    }
    list->last = end;
    list->count += length;
    if (ring && list->first->prev != nullptr) {
        list->first->prev = list->last;
        list->last->next = list->first;
    } else {
        list->first->prev = nullptr;
        list->last->next = nullptr;
    }
    return list->count;
}

og_vec_list* og_vec_list_copy(const og_vec_list* src, og_vec_list* dst, int len) {
    if (src == nullptr) {
        return dst;
    }
    if (dst == nullptr) {
        dst = og_vec_list_new(nullptr, nullptr, src->count, len);
        if (dst == nullptr) {
            return nullptr;
        }
    } else {
        og_invalidate_box(dst);
    }
    int k = len < src->len ? len : src->len;
    const og_vec_node* p = src->first;
    og_vec_node* q = dst->first;
    for (int i = 0; i < src->count && p != nullptr && q != nullptr; ++i) {
        og_vec_copy(p->v, q->v, k);
        og_vec_zero(q->v + (k > 0 ? k : 0), len - (k > 0 ? k : 0));
        p = step(p, src->first);
        q = step(q, dst->first);
    }
    return dst;
}

og_vec_node* og_value_list_add(double x, og_vec_list** list) {
    if (list == nullptr) {
        return nullptr;
    }
    if (*list == nullptr) {
        *list = og_vec_list_new(nullptr, nullptr, 0, 1);
    }
    return og_value_list_insert_sorted(x, *list);
}

og_vec_node* og_value_list_insert_sorted(double x, og_vec_list* list) {
    if (list == nullptr || list->len < 1) {
        return nullptr;
    }
    const int len = list->len;
    og_vec_node* first = list->first;
    og_vec_node* node = nullptr;
    if (first != nullptr && x < first->v[0]) {
        node = og_vec_node_new(first->prev, first, len);
        list->first = node;
    } else if (first != nullptr) {
        for (og_vec_node* p = step(first, first); p != nullptr; p = step(p, first)) {
            if (p->v[0] >= x) {
                node = og_vec_node_new(p->prev, p, len);
                break;
            }
        }
    }
    if (node == nullptr) {
        node = og_vec_node_new(list->last, list->last != nullptr ? list->last->next : nullptr, len);
        if (list->first == nullptr) {
            list->first = node;
        }
        list->last = node;
    }
    node->v[0] = x;
    ++list->count;
    return node;
}

int og_vec_list_remove_duplicates(og_vec_list* list) {
    if (list == nullptr || list->count < 2 || list->first == nullptr) {
        return 0;
    }
    int removed = 0;
    og_vec_node* first = list->first;
    og_vec_node* kept = first;
    for (og_vec_node* p = step(first, first); p != nullptr;) {
        og_vec_node* next = step(p, first);
        if (og_vec_dist2(p->v, kept->v, list->len) <= kDuplicateTol2) {
            if (p == list->last) {
                list->last = kept;
            }
            og_vec_node_free(&p, list->len);
            ++removed;
        } else {
            kept = p;
        }
        p = next;
    }
    list->count -= removed;
    return removed;
}

int og_vec_list_longest_pair(const og_vec_list* list, double* a, double* b, double x) {
    if (list == nullptr || list->count < 2 || list->count % 2 != 0 || list->first == nullptr) {
        return 0;
    }
    double longest = 0.0, last = 0.0;
    const og_vec_node* p = list->first;
    for (int i = 0; i + 1 < list->count && p != nullptr && p->next != nullptr; i += 2) {
        const og_vec_node* q = p->next;
        last = og_vec_dist2(p->v, q->v, list->len);
        if (last > longest) {
            longest = last;
            og_vec_copy(p->v, a, list->len);
            og_vec_copy(q->v, b, list->len);
        }
        p = q->next;
    }
    return x <= last ? 1 : 0;
}

int og_vec_list_count(og_vec_list* list) {
    if (list == nullptr) {
        return 0;
    }
    int count = 0;
    for (og_vec_node* p = list->first; p != nullptr; p = step(p, list->first)) {
        ++count;
    }
    list->count = count;
    return count;
}

void og_vec_node_free(og_vec_node** node, int len) {
    if (node == nullptr || *node == nullptr) {
        return;
    }
    og_vec_node* p = *node;
    if (p->prev != nullptr && p->prev != p) {
        p->prev->next = p->next != p ? p->next : nullptr;
    }
    if (p->next != nullptr && p->next != p) {
        p->next->prev = p->prev != p ? p->prev : nullptr;
    }
    og_free_doubles(&p->v, len);
    og_release_ptr(node, sizeof(og_vec_node));
}

void og_vec_chain_free(og_vec_node** first, int len) {
    if (first == nullptr || *first == nullptr) {
        return;
    }
    og_vec_node* start = *first;
    if (start->prev != nullptr) {
        start->prev->next = nullptr;  // a ring becomes a chain
    }
    for (og_vec_node* p = start; p != nullptr;) {
        og_vec_node* next = p->next;
        og_free_doubles(&p->v, len);
        og_release_ptr(&p, sizeof(og_vec_node));
        p = next;
    }
    *first = nullptr;
}

int og_obj_chain_append(og_obj_chain* list, og_chain_object* chain) {
    if (list == nullptr || chain == nullptr) {
        return 1;
    }
    int length = 1;
    og_chain_object* end = chain;
    while (end->next != nullptr && end->next != chain) {
        end = end->next;
        ++length;
    }
    end->next = nullptr;
    if (list->last != nullptr) {
        list->last->next = chain;
        chain->prev = list->last;
    } else {
        list->first = chain;
        chain->prev = nullptr;
    }
    list->last = end;
    list->count += length;
    og_invalidate_box(list);
    return 0;
}

int og_obj_chain_remove(og_obj_chain* list, og_chain_object* member) {
    if (list == nullptr || member == nullptr) {
        return 1;
    }
    og_chain_object* p = list->first;
    while (p != nullptr && p != member) {
        p = p->next != list->first ? p->next : nullptr;
    }
    if (p == nullptr) {
        return 2;
    }
    if (member->prev != nullptr) {
        member->prev->next = member->next;
    }
    if (member->next != nullptr) {
        member->next->prev = member->prev;
    }
    if (list->first == member) {
        list->first = member->next;
    }
    if (list->last == member) {
        list->last = member->prev;
    }
    // A lone member: the class's own release finds no neighbours to unlink.
    member->next = member;
    member->prev = member;
    og_free(&member);
    --list->count;
    og_invalidate_box(list);
    return 0;
}

og_value_pair* og_value_pair_new(int i, double a, double b) {
    auto* pair = static_cast<og_value_pair*>(og_create(OG_VALUE_PAIR));
    if (pair == nullptr) {
        return nullptr;
    }
    pair->i = i;
    pair->a = a;
    pair->b = b;
    return pair;
}
