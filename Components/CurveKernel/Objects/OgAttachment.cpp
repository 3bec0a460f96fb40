/*
 * Keeps typed payloads on a singly linked list hanging from an object such as a spline, and
 * manages the procedural records that let a spline be evaluated through callbacks. New records go
 * to the front, so a lookup by type meets the latest one first. The list owns its payloads:
 * detaching or replacing releases them by type, while taking one out hands it to the caller. A
 * procedural record is created separately, takes effect once it is attached to its spline's list,
 * and is freed along with that list.
 */
#include "CurveKernel/Objects/OgAttachment.h"

#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Spline/OgSpline.h"

namespace {

og_attachment* find_record(const og_attachment* head, int32_t type) {
    for (const og_attachment* a = head; a != nullptr; a = a->next) {
        if (a->type == type) {
            return const_cast<og_attachment*>(a);
        }
    }
    return nullptr;
}

og_procedural* procedural_of(const og_spline* spline) {
    return spline != nullptr ? static_cast<og_procedural*>(og_find_attachment(spline->data, OG_ATTACH_PROCEDURAL))
                             : nullptr;
}

}  // namespace

// Returns 1 once the list owns the payload. On 0 the payload still belongs to the caller. A mode
// above 2 skips the search, so several records of one type can then coexist.
int og_attach(og_attachment** head, void* payload, int32_t type, int32_t size, int mode) {
    if (head == nullptr) {
        return 0;
    }
    if (mode <= 2) {
        og_attachment* existing = find_record(*head, type);
        if (existing != nullptr) {
            // Mode 1 keeps what is already there; lower modes and mode 2 release the old payload
            // before the new record is linked in front.
            if (mode == 1) {
                return 0;
            }
            og_release_payload(&existing->payload, existing->type, existing->size);
        }
    }
    auto* record = static_cast<og_attachment*>(og_alloc(sizeof(og_attachment)));
    record->next = *head;
    record->type = type;
    record->size = size;
    record->payload = payload;
    *head = record;
    return 1;
}

void og_detach_all(og_attachment** head) {
    if (head == nullptr) {
        return;
    }
    while (*head != nullptr) {
        og_attachment* record = *head;
        *head = record->next;
        og_release_payload(&record->payload, record->type, record->size);
        og_release_ptr(&record, sizeof(og_attachment));
    }
}

// The type decides how the payload is freed: arc tables and procedural records have their own
// routines and ignore size, and the rest goes to og_release with a negative size taken as 0.
void og_release_payload(void** payload, int32_t type, int32_t size) {
    if (payload == nullptr || *payload == nullptr) {
        return;
    }
    if (type == OG_ATTACH_ARC_TABLE) {
        og_arc_table_free(payload);
    } else if (type == OG_ATTACH_PROCEDURAL) {
        auto* record = static_cast<og_procedural*>(*payload);
        og_procedural_free(&record);
    } else {
        og_release(payload, static_cast<size_t>(size > 0 ? size : 0));
    }
    *payload = nullptr;
}

// The returned payload stays owned by the list, so the caller must not free it.
void* og_find_attachment(const og_attachment* head, int32_t type) {
    og_attachment* record = find_record(head, type);
    return record != nullptr ? record->payload : nullptr;
}

void* og_take_attachment(og_attachment** head, int32_t type) {
    if (head == nullptr) {
        return nullptr;
    }
    // link points at the pointer that leads to the record, so the head and a record further down
    // are unlinked in the same way.
    for (og_attachment** link = head; *link != nullptr; link = &(*link)->next) {
        if ((*link)->type == type) {
            og_attachment* record = *link;
            *link = record->next;
            void* payload = record->payload;
            // Frees the list record but not the payload, which now belongs to the caller.
            og_release_ptr(&record, sizeof(og_attachment));
            return payload;
        }
    }
    return nullptr;
}

// Allocates the record and its callback table but attaches nothing; the caller still has to pass
// the record to og_attach.
og_procedural* og_procedural_new(og_spline* owner, double param, int64_t tag, og_procedural* origin, void* user,
                                 int (*evaluate)(double, int, og_spline*, double* const*),
                                 void (*release)(og_procedural*)) {
    auto* record = static_cast<og_procedural*>(og_alloc(sizeof(og_procedural)));
    auto* ops = static_cast<og_procedural_ops*>(og_alloc(sizeof(og_procedural_ops)));
    *ops = og_procedural_ops{};
    ops->eval_fn = evaluate;
    ops->release_fn = release;
    record->owner = owner;
    record->param = param;
    record->tag = tag;
    // A record that is its own origin is the primary one, the kind for which og_procedural_free
    // runs release_fn.
    record->origin = origin != nullptr ? origin : record;
    record->user = user;
    record->ops = ops;
    return record;
}

int og_has_procedural(const og_spline* spline) {
    return procedural_of(spline) != nullptr ? 1 : 0;
}

int og_procedural_eval(double x, int d, og_spline* spline, double* const* out) {
    og_procedural* record = procedural_of(spline);
    // Without a usable evaluator the answer is 2; otherwise the callback's own code is passed
    // through.
    if (record == nullptr || record->ops == nullptr || record->ops->eval_fn == nullptr) {
        return 2;
    }
    return record->ops->eval_fn(x, d, spline, out);
}

int og_procedural_copy_to(og_spline* source, og_spline* target, int flag) {
    og_procedural* record = procedural_of(source);
    if (record == nullptr || target == nullptr) {
        return 1;
    }
    // A copy callback takes over the whole job, including attaching the result to target.
    if (record->ops != nullptr && record->ops->copy_fn != nullptr) {
        return record->ops->copy_fn(source, target, flag);
    }
    // The copy gets its own callback table, because og_procedural_free releases the table with
    // each record.
    auto* copy = static_cast<og_procedural*>(og_alloc(sizeof(og_procedural)));
    auto* ops = static_cast<og_procedural_ops*>(og_alloc(sizeof(og_procedural_ops)));
    *ops = record->ops != nullptr ? *record->ops : og_procedural_ops{};
    copy->owner = target;
    copy->param = record->param;
    copy->tag = record->tag;
    // Pointing origin at another record marks this one as a copy, so freeing it leaves the shared
    // user data alone.
    copy->origin = record;
    copy->user = record->user;
    copy->ops = ops;
    // Mode 2 releases a procedural payload that target already carries.
    og_attach(&target->data, copy, OG_ATTACH_PROCEDURAL, sizeof(og_procedural), 2);
    return 0;
}

int og_procedural_free(og_procedural** record) {
    if (record == nullptr || *record == nullptr) {
        return 0;
    }
    og_procedural* r = *record;
    // Copies share the primary record's user data and never release it.
    if (r->origin == r && r->ops != nullptr && r->ops->release_fn != nullptr) {
        r->ops->release_fn(r);
    }
    // Released after the callback has run, since release_fn receives the record with its table
    // still in place.
    og_release_ptr(&r->ops, sizeof(og_procedural_ops));
    og_release_ptr(record, sizeof(og_procedural));
    return 0;
}
