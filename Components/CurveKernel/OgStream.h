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
