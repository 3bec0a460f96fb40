#include "CurveKernel/Objects/OgStream.h"

#include <bit>
#include <cstring>

#include "CurveKernel/Objects/OgClass.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgLimits.h"

namespace {

size_t default_read(void* buffer, size_t size, size_t count, FILE* stream) {
    return std::fread(buffer, size, count, stream);
}

size_t default_write(const void* buffer, size_t size, size_t count, FILE* stream) {
    return std::fwrite(buffer, size, count, stream);
}

og_read_hook s_read = default_read;

// The memory stream being read or written; one at a time.
struct MemoryState {
    char* base = nullptr;
    char* cursor = nullptr;
    int64_t free = 0;  // bytes free in the buffer (writing)
    int64_t used = 0;  // bytes written, or bytes left while reading
    int64_t capacity = 0;
};
MemoryState s_memory;
int s_read_depth = 0;

size_t og_count_write(const void*, size_t size, size_t count, FILE*) {
    s_memory.used += static_cast<int64_t>(size * count);
    return count;
}

size_t og_memory_write(const void* bytes, size_t size, size_t count, FILE*) {
    int64_t n = static_cast<int64_t>(size * count);
    if (n == 0 || bytes == nullptr) {
        return 0;
    }
    if (n > s_memory.free) {
        int64_t capacity = og_round_up_1024(static_cast<int>(s_memory.used + n));
        char* grown = static_cast<char*>(og_alloc(static_cast<size_t>(capacity)));
        if (s_memory.used > 0) {
            std::memcpy(grown, s_memory.base, static_cast<size_t>(s_memory.used));
        }
        void* old = s_memory.base;
        og_release(&old, static_cast<size_t>(s_memory.capacity));
        s_memory.base = grown;
        s_memory.cursor = grown + s_memory.used;
        s_memory.capacity = capacity;
        s_memory.free = capacity - s_memory.used;
    }
    std::memcpy(s_memory.cursor, bytes, static_cast<size_t>(n));
    s_memory.cursor += n;
    s_memory.used += n;
    s_memory.free -= n;
    return count;
}

size_t og_memory_read(void* buffer, size_t size, size_t count, FILE*) {
    int64_t n = static_cast<int64_t>(size * count);
    if (n == 0 || n > s_memory.used || s_memory.cursor == nullptr) {
        return 0;
    }
    std::memcpy(buffer, s_memory.cursor, static_cast<size_t>(n));
    s_memory.cursor += n;
    s_memory.used -= n;
    return count;
}

// A stream pointer for the memory hooks, which never use it.
FILE* memory_placeholder() {
    return reinterpret_cast<FILE*>(&s_memory);
}
og_write_hook s_write = default_write;
og_print_hook s_print = nullptr;

uint32_t to_big_endian32(uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        return __builtin_bswap32(v);
    }
    return v;
}

uint64_t to_big_endian64(uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        return __builtin_bswap64(v);
    }
    return v;
}

template <class T, class Bits>
int read_items(T* buffer, int count, FILE* stream, Bits (*swap)(Bits)) {
    if (buffer == nullptr || count <= 0) {
        return 0;
    }
    size_t got = s_read(buffer, sizeof(T), static_cast<size_t>(count), stream);
    if (got > static_cast<size_t>(count)) {
        got = static_cast<size_t>(count);
    }
    for (size_t i = 0; i < got; ++i) {
        Bits bits;
        std::memcpy(&bits, &buffer[i], sizeof bits);
        bits = swap(bits);
        std::memcpy(&buffer[i], &bits, sizeof bits);
    }
    return static_cast<int>(got);
}

template <class T, class Bits>
int write_items(const T* buffer, int count, FILE* stream, Bits (*swap)(Bits)) {
    if (buffer == nullptr) {
        return 0;
    }
    int written = 0;
    for (; written < count; ++written) {
        Bits bits;
        std::memcpy(&bits, &buffer[written], sizeof bits);
        bits = swap(bits);
        if (s_write(&bits, sizeof bits, 1, stream) != 1) {
            break;
        }
    }
    return written;
}

}  // namespace

og_read_hook og_set_read_hook(og_read_hook fn) {
    og_read_hook previous = s_read;
    if (fn != nullptr) {
        s_read = fn;
    }
    return previous;
}

og_write_hook og_set_write_hook(og_write_hook fn) {
    og_write_hook previous = s_write;
    if (fn != nullptr) {
        s_write = fn;
    }
    return previous;
}

og_print_hook og_set_print_hook(og_print_hook fn) {
    og_print_hook previous = s_print;
    if (fn != nullptr) {
        s_print = fn;
    }
    return previous;
}

int og_read_doubles(double* buffer, int count, FILE* stream) {
    return read_items(buffer, count, stream, to_big_endian64);
}

int og_read_ints(int32_t* buffer, int count, FILE* stream) {
    return read_items(buffer, count, stream, to_big_endian32);
}

int og_write_doubles(const double* buffer, int count, FILE* stream) {
    return write_items(buffer, count, stream, to_big_endian64);
}

int og_write_ints(const int32_t* buffer, int count, FILE* stream) {
    return write_items(buffer, count, stream, to_big_endian32);
}

void og_print(const char* text) {
    if (s_print != nullptr && text != nullptr) {
        s_print(text);
    }
}

int64_t og_stream_bytes_left(FILE* stream) {
    if (s_read == og_memory_read) {
        return s_memory.used;
    }
    if (s_read != default_read || stream == nullptr) {
        return -1;
    }
    long here = std::ftell(stream);
    if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) {
        return -1;
    }
    long end = std::ftell(stream);
    if (std::fseek(stream, here, SEEK_SET) != 0 || end < here) {
        return -1;
    }
    return end - here;
}

int og_write(void* obj, FILE* stream) {
    if (obj == nullptr || stream == nullptr) {
        return -1;
    }
    const og_class_record* record = og_class_record_of(og_object_class(obj));
    if (record == nullptr || record->name == nullptr || record->ob.write == nullptr) {
        return -1;
    }
    size_t length = std::strlen(record->name);
    if (length > static_cast<size_t>(OG_STREAM_NAME_MAX) || s_write(record->name, 1, length + 1, stream) != length + 1) {
        return -1;
    }
    return record->ob.write(obj, stream);
}

void* og_read(FILE* stream) {
    char name[OG_STREAM_NAME_MAX + 2];
    int length = 0;
    for (;;) {
        if (length > OG_STREAM_NAME_MAX || s_read(&name[length], 1, 1, stream) != 1) {
            return nullptr;
        }
        if (name[length] == '\0') {
            break;
        }
        ++length;
    }
    int32_t id = og_class_id_by_name(name);
    const og_class_record* record = og_class_record_of(id);
    if (id == 0 || record == nullptr || record->ob.read == nullptr) {
        return nullptr;
    }
    // Objects nest (lists of lists); a crafted stream must not run the reader out of stack.
    if (s_read_depth >= OG_STREAM_MAX_DEPTH) {
        return nullptr;
    }
    void* obj = og_create(id);
    if (obj == nullptr) {
        return nullptr;
    }
    ++s_read_depth;
    int result = record->ob.read(stream, obj);
    --s_read_depth;
    if (result != 0) {
        og_free(&obj);
        return nullptr;
    }
    return obj;
}

int og_dump(void* obj, int level) {
    const og_class_record* record = og_class_record_of(og_object_class(obj));
    if (record == nullptr) {
        return -1;
    }
    char buffer[OG_STREAM_NAME_MAX + 16];
    std::snprintf(buffer, sizeof buffer, "CLASS: %s\n", record->name != nullptr ? record->name : "");
    og_print(buffer);
    if (level == 0 || record->ob.dump == nullptr) {
        return 0;
    }
    return record->ob.dump(obj, level);
}

og_memory_stream* og_write_to_memory(void* obj) {
    og_write_hook previous = s_write;
    s_memory = MemoryState{};
    s_write = og_count_write;
    int result = og_write(obj, memory_placeholder());
    int64_t size = s_memory.used;
    og_memory_stream* stream = nullptr;
    if (result == 0 && size > 0 && size <= INT32_MAX - OG_MEMORY_STREAM_BLOCK) {
        s_memory = MemoryState{};
        s_memory.capacity = og_round_up_1024(static_cast<int>(size));
        s_memory.base = static_cast<char*>(og_alloc(static_cast<size_t>(s_memory.capacity)));
        s_memory.cursor = s_memory.base;
        s_memory.free = s_memory.capacity;
        s_write = og_memory_write;
        if (og_write(obj, memory_placeholder()) == 0) {
            stream = static_cast<og_memory_stream*>(og_alloc(sizeof(og_memory_stream)));
            stream->length = static_cast<int32_t>(s_memory.used);
            stream->data = s_memory.base;
        } else {
            void* buffer = s_memory.base;
            og_release(&buffer, static_cast<size_t>(s_memory.capacity));
        }
    }
    s_memory = MemoryState{};
    s_write = previous;
    return stream;
}

void* og_read_from_memory(const og_memory_stream* record) {
    if (record == nullptr || record->length <= 0 || record->data == nullptr) {
        return nullptr;
    }
    og_read_hook previous = s_read;
    s_memory = MemoryState{};
    s_memory.cursor = record->data;
    s_memory.used = record->length;
    s_read = og_memory_read;
    void* obj = og_read(memory_placeholder());
    s_read = previous;
    s_memory = MemoryState{};
    return obj;
}

void og_memory_stream_free(og_memory_stream** record) {
    if (record == nullptr || *record == nullptr) {
        return;
    }
    void* data = (*record)->data;
    og_release(&data, static_cast<size_t>(og_round_up_1024((*record)->length)));
    og_release_ptr(record, sizeof(og_memory_stream));
}

int og_round_up_1024(int n) {
    if (n <= 0) {
        return 0;
    }
    return static_cast<int>((static_cast<int64_t>(n) + OG_MEMORY_STREAM_BLOCK - 1) / OG_MEMORY_STREAM_BLOCK *
                            OG_MEMORY_STREAM_BLOCK);
}

namespace {

template <class Slot>
Slot set_slot(int32_t class_id, Slot og_ob_slots::*member, Slot fn) {
    og_class_record* record = og_class_record_of(class_id);
    if (record == nullptr) {
        return nullptr;
    }
    Slot previous = record->ob.*member;
    if (fn != nullptr) {
        record->ob.*member = fn;
    }
    return previous;
}

}  // namespace

og_dump_slot og_set_class_dump(int32_t class_id, og_dump_slot fn) {
    return set_slot(class_id, &og_ob_slots::dump, fn);
}

og_read_slot og_set_class_read(int32_t class_id, og_read_slot fn) {
    return set_slot(class_id, &og_ob_slots::read, fn);
}

og_write_slot og_set_class_write(int32_t class_id, og_write_slot fn) {
    return set_slot(class_id, &og_ob_slots::write, fn);
}

og_draw_slot og_set_class_draw(int32_t class_id, og_draw_slot fn) {
    return set_slot(class_id, &og_ob_slots::draw, fn);
}
