#include "CurveKernel/OgStream.h"

#include <bit>
#include <cstring>

namespace {

size_t default_read(void* buffer, size_t size, size_t count, FILE* stream) {
    return std::fread(buffer, size, count, stream);
}

size_t default_write(const void* buffer, size_t size, size_t count, FILE* stream) {
    return std::fwrite(buffer, size, count, stream);
}

og_read_hook s_read = default_read;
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
