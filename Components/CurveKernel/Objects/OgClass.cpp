/*
 * Maps class ids to class records through one process-wide table and answers lookups, ancestry
 * questions and message texts from it. Registration stores pointers to records, so a record must
 * outlive its use in the table. og_init_class_table has to run before other classes register,
 * since it empties the table first. The lookups start from the id read out of an object's first
 * bytes, and og_level_record joins that id with the ancestry walk to give dispatch the object's
 * own record.
 */
#include "CurveKernel/Objects/OgClass.h"

#include <cstring>

#include "CurveKernel/Objects/OgBaseClasses.h"

namespace {

og_class_record* s_class_table[OG_CLASS_TABLE_SIZE];
char s_message_buffer[OG_MESSAGE_BUFFER_SIZE];

// Id 0 is refused because it stands for "no class"; registration therefore leaves slot 0 null.
bool valid_id(int32_t id) {
    return id >= 1 && id < OG_CLASS_TABLE_SIZE;
}

// n from a table's entry 0, "0: n (...)".
int message_count(const char* const* table) {
    // A missing table or an entry 0 without the "0:" prefix counts as zero messages, so og_message
    // then falls back to its formatted text instead of indexing the table.
    if (table == nullptr || table[0] == nullptr) {
        return 0;
    }
    const char* p = table[0];
    if (p[0] != '0' || p[1] != ':') {
        return 0;
    }
    p += 2;
    while (*p == ' ') {
        ++p;
    }
    int n = 0;
    while (*p >= '0' && *p <= '9') {
        n = n * 10 + (*p - '0');
        ++p;
    }
    return n;
}

}  // namespace

og_class_record** og_init_class_table() {
    for (auto& entry : s_class_table) {
        entry = nullptr;
    }
    og_register_ob_class();
    og_register_gob_class();
    og_register_pob_class();
    og_register_pob1_class();
    og_register_pob2_class();
    return s_class_table;
}

int og_register_class(og_class_record* record, int32_t id, int32_t parent_id) {
    if (record == nullptr || !valid_id(id)) {
        return -1;
    }
    // The parent need not be registered yet, because the ancestry walk looks it up later.
    // Registering an id again replaces the earlier record.
    record->parent_id = parent_id;
    s_class_table[id] = record;
    return 0;
}

int32_t og_object_class(const void* obj) {
    if (obj == nullptr) {
        return 0;
    }
    int32_t id;
    std::memcpy(&id, obj, sizeof id);
    return id;
}

og_class_record* og_class_record_of(int32_t id) {
    // The unsigned cast turns a negative id into a huge value, so one comparison covers both
    // bounds. Id 0 passes and yields the null slot 0.
    if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(OG_CLASS_TABLE_SIZE)) {
        return nullptr;
    }
    return s_class_table[id];
}

const char* og_class_name(int32_t id) {
    if (!valid_id(id) || s_class_table[id] == nullptr) {
        return nullptr;
    }
    return s_class_table[id]->name;
}

int32_t og_class_id_by_name(const char* name) {
    if (name == nullptr) {
        return 0;
    }
    for (int32_t id = 1; id < OG_CLASS_TABLE_SIZE; ++id) {
        const og_class_record* record = s_class_table[id];
        if (record != nullptr && record->name != nullptr && std::strcmp(record->name, name) == 0) {
            return id;
        }
    }
    return 0;
}

int og_class_is_a(int32_t id, int32_t ancestor) {
    if (ancestor == 0 || !valid_id(id)) {
        return 0;
    }
    // A parent chain that loops back on itself (a corrupt record) ends the walk after one pass over the
    // table instead of spinning.
    for (int steps = 0; steps < OG_CLASS_TABLE_SIZE && valid_id(id); ++steps) {
        // The match comes before the record lookup, so even an unregistered id counts as its own
        // class; og_level_record still returns null for it. For OG_CURVE_LIST against OG_OB the
        // walk goes 13, then its parent 1, and matches.
        if (id == ancestor) {
            return 1;
        }
        const og_class_record* record = s_class_table[id];
        if (record == nullptr) {
            return 0;
        }
        id = record->parent_id;
    }
    return 0;
}

og_class_record* og_level_record(const void* obj, int32_t level) {
    if (obj == nullptr) {
        return nullptr;
    }
    int32_t id = og_object_class(obj);
    if (!og_class_is_a(id, level)) {
        return nullptr;
    }
    return s_class_table[id];
}

int og_check_class_record(int32_t id, int32_t parent_id, const char* name, int32_t object_size) {
    const og_class_record* record = og_class_record_of(id);
    if (record == nullptr) {
        return 4;
    }
    if (record->parent_id != parent_id) {
        return 1;
    }
    // The first mismatch decides the result: parent, then size, then name. A null name on either
    // side counts as different.
    if (record->object_size != object_size) {
        return 3;
    }
    if (record->name == nullptr || name == nullptr || std::strcmp(record->name, name) != 0) {
        return 2;
    }
    return 0;
}

const char* og_message(const void* obj, int number) {
    int32_t id = og_object_class(obj);
    const og_class_record* record = og_class_record_of(id);
    if (id == 0 || record == nullptr) {
        std::snprintf(s_message_buffer, sizeof s_message_buffer, "Unknown object ID.\n");
        return s_message_buffer;
    }
    const char* name = record->name != nullptr ? record->name : "";
    // Compare numbers are shifted down to table indices: 503 becomes entry 3 of the compare table,
    // and 500 becomes 0, "no differences".
    int k = number < OG_COMPARE_MESSAGE_BASE ? number : number - OG_COMPARE_MESSAGE_BASE;
    if (k == 0) {
        std::snprintf(s_message_buffer, sizeof s_message_buffer,
                      "No errors or differences detected in %s object.\n", name);
        return s_message_buffer;
    }
    const char* const* table = nullptr;
    if (record->messages != nullptr) {
        table = number < OG_COMPARE_MESSAGE_BASE ? record->messages->check : record->messages->compare;
    }
    int n = message_count(table);
    if (k > 0 && k <= n) {
        return table[k];
    }
    std::snprintf(s_message_buffer, sizeof s_message_buffer, "No %s message for number %d.\n", name, k);
    return s_message_buffer;
}

void og_print_message(const void* obj, int number, int indent) {
    const char* text = og_message(obj, number);
    for (int i = 0; i < indent; ++i) {
        std::fputs("  ", stdout);
    }
    std::fputs("\t", stdout);
    std::fputs(text, stdout);
    // Formatted texts already end in a newline, so one is added just for texts that lack it.
    size_t length = std::strlen(text);
    if (length == 0 || text[length - 1] != '\n') {
        std::fputs("\n", stdout);
    }
}
