#pragma once
// Element sizes and value ranges of the image data types. The codes are fixed values stored in images and
// compared throughout the engine: 1 bit, 2 unsigned and 4 signed 8-bit, 8 unsigned and 16 signed 16-bit,
// 32 unsigned and 64 signed 32-bit, 128 float, 256 double.

#include <cstdint>

// Bytes occupied by n elements of the data type: bits are packed, (n + 7) / 8 bytes; any other code occupies
// nothing.
constexpr int64_t ilDataTypeSize(int32_t type, int64_t n) {
    switch (type) {
        case 1:
            return (n + 7) / 8;
        case 2:
        case 4:
            return n;
        case 8:
        case 16:
            return 2 * n;
        case 32:
        case 64:
        case 128:
            return 4 * n;
        case 256:
            return 8 * n;
        default:
            return 0;
    }
}

// The element count of nx × ny × nz × c: 0 when any factor is 0 or less, -1 when it does not fit 60 bits
// (sizes stay far from overflowing once multiplied by an element size).
constexpr int64_t ilElementCount(int64_t nx, int64_t ny, int64_t nz, int64_t c) {
    if (nx <= 0 || ny <= 0 || nz <= 0 || c <= 0)
        return 0;
    int64_t n = nx;
    if (__builtin_mul_overflow(n, ny, &n) || __builtin_mul_overflow(n, nz, &n) || __builtin_mul_overflow(n, c, &n) ||
        n > (INT64_C(1) << 60))
        return -1;
    return n;
}

// log2 of the byte size of one element (0 for bits and bytes); -1 for a code that is no data type.
constexpr int32_t ilDataTypeShift(int32_t type) {
    switch (ilDataTypeSize(type, 1)) {
        case 1:
            return 0;
        case 2:
            return 1;
        case 4:
            return 2;
        case 8:
            return 3;
        default:
            return -1;
    }
}

// The value range of the data type (the default minimum and maximum of an image); 0 and 0 for other codes.
constexpr double ilDataTypeMin(int32_t type) {
    switch (type) {
        case 4:
            return -128.0;
        case 16:
            return -32768.0;
        case 64:
            return -2147483648.0;
        case 128:
            return -3.4028234663852886e38;
        case 256:
            return -1.7976931348623157e308;
        default:
            return 0.0;
    }
}
constexpr double ilDataTypeMax(int32_t type) {
    switch (type) {
        case 1:
            return 1.0;
        case 2:
            return 255.0;
        case 4:
            return 127.0;
        case 8:
            return 65535.0;
        case 16:
            return 32767.0;
        case 32:
            return 4294967295.0;
        case 64:
            return 2147483647.0;
        case 128:
            return 3.4028234663852886e38;
        case 256:
            return 1.7976931348623157e308;
        default:
            return 0.0;
    }
}

// Truncation toward zero of a floating value to a 32-bit or 64-bit signed integer, as pixel values cross
// into integer types: NaN and values outside the range give the most negative value (a plain cast would be
// undefined there).
constexpr int32_t ilTruncateToInt32(double v) {
    return v > -2147483649.0 && v < 2147483648.0 ? static_cast<int32_t>(v) : INT32_MIN;
}
constexpr int64_t ilTruncateToInt64(double v) {
    return v >= -9223372036854775808.0 && v < 9223372036854775808.0 ? static_cast<int64_t>(v) : INT64_MIN;
}
