#pragma once
// Stream and print hooks of the kernel and the primitives with which objects write their numbers:
// 4-byte integers and 8-byte doubles, most significant byte first whatever the host order.
#include <cstddef>
#include <cstdint>
#include <cstdio>

using og_read_hook = size_t (*)(void* buffer, size_t size, size_t count, FILE* stream);
using og_write_hook = size_t (*)(const void* buffer, size_t size, size_t count, FILE* stream);
using og_print_hook = void (*)(const char* text);

// Each returns the previous hook; a null argument leaves the hook unchanged. The read and write hooks
// start as the C runtime's buffered read and write; the print hook starts empty until kernel start-up.
og_read_hook og_set_read_hook(og_read_hook fn);
og_write_hook og_set_write_hook(og_write_hook fn);
og_print_hook og_set_print_hook(og_print_hook fn);

// Number of items read; each item read is converted to host order.
int og_read_doubles(double* buffer, int count, FILE* stream);
int og_read_ints(int32_t* buffer, int count, FILE* stream);
// Items are written one at a time; stops at the first failed write; number written.
int og_write_doubles(const double* buffer, int count, FILE* stream);
int og_write_ints(const int32_t* buffer, int count, FILE* stream);

// Hands a text to the print hook; nothing happens without one.
void og_print(const char* text);

// Bytes the stream still holds: the rest of a memory stream while one is read, the rest of a seekable
// file under the default read hook, else -1 (unknown). Readers of outside data check counts against it.
int64_t og_stream_bytes_left(FILE* stream);

// One object record: the class name and its zero byte, then the class's own data. 0, or -1.
int og_write(void* obj, FILE* stream);
// The next object of the stream, or null (end of stream, unknown class, corrupt data).
void* og_read(FILE* stream);
// Prints "CLASS: <name>" and, for a nonzero level, the class's dump; -1 without a record.
int og_dump(void* obj, int level);

struct og_memory_stream {
    int32_t length;  // bytes of data
    char* data;      // buffer of length rounded up to a multiple of 1024
};
og_memory_stream* og_write_to_memory(void* obj);
void* og_read_from_memory(const og_memory_stream* record);
void og_memory_stream_free(og_memory_stream** record);
int og_round_up_1024(int n);

// Each returns the previous slot, or null when the class has no record; a null function leaves it.
using og_dump_slot = int (*)(void* obj, int level);
using og_read_slot = int (*)(FILE* file, void* obj);
using og_write_slot = int (*)(void* obj, FILE* file);
using og_draw_slot = int (*)(void* obj);
og_dump_slot og_set_class_dump(int32_t class_id, og_dump_slot fn);
og_read_slot og_set_class_read(int32_t class_id, og_read_slot fn);
og_write_slot og_set_class_write(int32_t class_id, og_write_slot fn);
og_draw_slot og_set_class_draw(int32_t class_id, og_draw_slot fn);
