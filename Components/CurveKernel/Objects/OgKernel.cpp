#include "CurveKernel/Objects/OgKernel.h"

#include <cstdio>
#include <cstring>

#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Objects/OgCurveList.h"
#include "CurveKernel/Objects/OgLimits.h"
#include "CurveKernel/Objects/OgList.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Objects/OgStream.h"
#include "CurveKernel/Objects/OgVectorList.h"

namespace {

bool s_initialised = false;
og_pre_check_hook s_pre_check = nullptr;
og_post_check_hook s_post_check = nullptr;
og_draw_hook s_draw = nullptr;
int s_g1_check = 1;

size_t read_file(void* buffer, size_t size, size_t count, FILE* stream) {
    return std::fread(buffer, size, count, stream);
}

size_t write_file(const void* buffer, size_t size, size_t count, FILE* stream) {
    return std::fwrite(buffer, size, count, stream);
}

void print_text(const char* text) {
    std::printf("%s", text);
}

const og_class_record* record_of(const void* obj) {
    return og_class_record_of(og_object_class(obj));
}

void print_at(const void* obj, int number, int indent) {
    og_print_message(obj, number, indent);
}

}  // namespace

int og_init() {
    if (s_initialised) {
        return 0;
    }
    s_initialised = true;
    og_init_constants();
    og_init_class_table();
    og_register_list_class();
    og_register_spline_class();
    og_register_curve_class();
    // Curve lists, vector lists and value pairs are created by class id; a record makes og_create answer one.
    og_register_curve_list_class();
    og_register_vec_list_classes();
    og_set_read_hook(read_file);
    og_set_write_hook(write_file);
    og_set_print_hook(print_text);
    return 0;
}

int og_check(void* obj) {
    if (s_pre_check != nullptr) {
        s_pre_check(obj);
    }
    int result;
    int32_t id = og_object_class(obj);
    const og_class_record* record = record_of(obj);
    if (obj == nullptr) {
        result = -1;
    } else if (id == 0) {
        result = -2;
    } else if (record == nullptr) {
        result = -4;
    } else if (og_class_id_by_name(record->name) != id) {
        result = -3;
    } else if (record->ob.check == nullptr) {
        result = -4;
    } else {
        result = record->ob.check(obj);
    }
    if (s_post_check != nullptr) {
        s_post_check(obj, result);
    }
    return result;
}

int og_check_report(void* obj, int indent) {
    if (obj == nullptr) {
        print_at(obj, -1, indent);
        return 100;
    }
    int32_t id = og_object_class(obj);
    const og_class_record* record = record_of(obj);
    if (id == 0) {
        print_at(obj, -2, indent);
    }
    if (record != nullptr && og_class_id_by_name(record->name) != id) {
        print_at(obj, -3, indent);
    }
    if (record != nullptr && record->ob.report != nullptr) {
        return record->ob.report(obj, indent);
    }
    print_at(obj, -4, indent);
    return 100;
}

int og_compare(void* a, void* b) {
    if (a == nullptr && b == nullptr) {
        return 0;
    }
    if (a == nullptr) {
        return -1;
    }
    if (b == nullptr) {
        return -2;
    }
    const og_class_record* record = record_of(a);
    if (record == nullptr || record->ob.compare == nullptr) {
        return -3;
    }
    if (og_object_class(a) != og_object_class(b)) {
        return -4;
    }
    int r = record->ob.compare(a, b);
    return r < 1 ? r : r + OG_COMPARE_MESSAGE_BASE;
}

void* og_copy(void* obj) {
    const og_class_record* record = record_of(obj);
    return obj != nullptr && record != nullptr && record->ob.copy != nullptr ? record->ob.copy(obj) : nullptr;
}

void* og_create(int32_t class_id) {
    const og_class_record* record = og_class_record_of(class_id);
    return record != nullptr && record->ob.create != nullptr ? record->ob.create() : nullptr;
}

int og_free(void* obj_address) {
    auto** obj = static_cast<void**>(obj_address);
    if (obj == nullptr || *obj == nullptr) {
        return 0;
    }
    const og_class_record* record = record_of(*obj);
    if (record != nullptr && record->ob.free != nullptr) {
        record->ob.free(obj);
        *obj = nullptr;
    }
    return 0;
}

int og_free_object(void* obj_address) {
    return og_free(obj_address);
}

int og_draw(void* obj) {
    if (obj == nullptr) {
        return 0;
    }
    const og_class_record* record = record_of(obj);
    return record != nullptr && record->ob.draw != nullptr ? record->ob.draw(obj) : -1;
}

void* og_item(void* obj, int n) {
    const og_class_record* record = record_of(obj);
    return obj != nullptr && record != nullptr && record->ob.item != nullptr ? record->ob.item(obj, n) : nullptr;
}

void* og_next(void* obj) {
    const og_class_record* record = record_of(obj);
    return obj != nullptr && record != nullptr && record->ob.next != nullptr ? record->ob.next(obj) : nullptr;
}

void* og_prev(void* obj) {
    const og_class_record* record = record_of(obj);
    return obj != nullptr && record != nullptr && record->ob.prev != nullptr ? record->ob.prev(obj) : nullptr;
}

int og_count(void* obj) {
    const og_class_record* record = record_of(obj);
    return obj != nullptr && record != nullptr && record->ob.count != nullptr ? record->ob.count(obj) : 0;
}

int64_t og_byte_size(void* obj) {
    const og_class_record* record = record_of(obj);
    return obj != nullptr && record != nullptr && record->ob.byte_size != nullptr ? record->ob.byte_size(obj) : 0;
}

int og_reserved_query(void* obj) {
    const og_class_record* record = record_of(obj);
    return obj != nullptr && record != nullptr && record->ob.reserved_query != nullptr ? record->ob.reserved_query(obj)
                                                                                       : 0;
}

void og_set_check_hooks(og_pre_check_hook pre, og_post_check_hook post) {
    s_pre_check = pre;
    s_post_check = post;
}

og_draw_hook og_set_draw_hook(og_draw_hook fn) {
    og_draw_hook previous = s_draw;
    s_draw = fn;
    return previous;
}

int og_call_draw_hook(int count, double* points, void* a, void* b) {
    return s_draw != nullptr ? s_draw(count, points, a, b) : -1;
}

void og_g1_check_on() {
    s_g1_check = 1;
}

void og_g1_check_off() {
    s_g1_check = 0;
}

int og_g1_check_enabled() {
    return s_g1_check;
}

int og_free_loop(og_spline** spline) {
    if (spline == nullptr || *spline == nullptr) {
        return 0;
    }
    og_spline* start = *spline;
    if (start->prev != nullptr) {
        start->prev->next = nullptr;
    }
    for (og_spline* s = start; s != nullptr;) {
        og_spline* next = s->next;
        s->next = nullptr;
        s->prev = nullptr;
        og_spline_free(&s);
        s = next;
    }
    *spline = nullptr;
    return 0;
}

int og_free_loop_n(og_spline** spline, int count) {
    if (spline == nullptr || *spline == nullptr) {
        return 0;
    }
    og_spline* start = *spline;
    for (int i = 1; i < count; ++i) {
        og_spline* s = start->next;
        if (s == nullptr || s == start) {
            break;
        }
        og_free(&s);
    }
    og_free(spline);
    return 0;
}

int og_report_errors(void* obj, FILE* file) {
    return og_report_errors_at(obj, 0, nullptr, -1, file);
}

int og_report_errors_at(void* obj, int indent, const char* label, int index, FILE* file) {
    FILE* out = file != nullptr ? file : stdout;
    char prefix[OG_REPORT_MAX_INDENT + 1];
    int blanks = indent < OG_REPORT_MAX_INDENT ? (indent > 0 ? indent : 0) : OG_REPORT_MAX_INDENT;
    std::memset(prefix, ' ', static_cast<size_t>(blanks));
    prefix[blanks] = '\0';
    int r = og_check(obj);
    if (r == 0) {
        return 0;
    }
    const char* text = og_message(obj, r);
    const char* name = og_class_name(og_object_class(obj));
    const char* tag = label != nullptr ? label : "";
    if (indent == 0) {
        std::fprintf(out, "\nERROR IN %s DATA: %s\n", name != nullptr ? name : "", text);
    } else if (index < 0) {
        std::fprintf(out, "%s%s: %s\n", prefix, tag, text);
    } else {
        std::fprintf(out, "%s%s %d: %s\n", prefix, tag, index, text);
    }
    if (og_object_class(obj) == OG_CURVE && (r == 8 || r == 9 || r == 10)) {
        auto* curve = static_cast<og_curve*>(obj);
        og_spline* s = curve->bs0;
        for (int i = 0; i < curve->nbs && s != nullptr; ++i, s = s->next) {
            og_report_errors_at(s, indent + 2, "Bspline", i, out);
        }
    }
    return 1;
}
