#pragma once
// Reading and writing one element of any data type as a number, for the paths that go element by element
// (single pixels, bit data). Integer values travel as 64-bit integers (sign- or zero-extended by the
// source's type), floating ones as doubles; the conversion rules are those of every pixel copy: integers
// keep their low bits, floating values are truncated toward zero, nothing is rescaled.

#include <cstdint>
#include <cstring>

#include "Base/DataType.h"

struct ilElementValue {
    bool isFloat = false;
    int64_t i = 0;
    double f = 0.0;

    double asDouble() const { return isFloat ? f : static_cast<double>(i); }
    // The integer the value gives in a destination of at most 32 bits (64-bit truncation for unsigned 32).
    int64_t asInteger(bool wide) const {
        if (!isFloat)
            return i;
        return wide ? ilTruncateToInt64(f) : ilTruncateToInt32(f);
    }
};

// Element `index` of a run of the type starting at base; for bits, bit 7 - (index mod 8) of byte index / 8.
inline ilElementValue ilReadElement(int32_t type, const void* base, int64_t index) {
    const auto* p = static_cast<const uint8_t*>(base);
    ilElementValue v;
    switch (type) {
        case 1:
            v.i = (p[index >> 3] >> (7 - (index & 7))) & 1;
            break;
        case 2:
            v.i = p[index];
            break;
        case 4:
            v.i = static_cast<int8_t>(p[index]);
            break;
        case 8: {
            uint16_t e;
            std::memcpy(&e, p + 2 * index, 2);
            v.i = e;
            break;
        }
        case 16: {
            int16_t e;
            std::memcpy(&e, p + 2 * index, 2);
            v.i = e;
            break;
        }
        case 32: {
            uint32_t e;
            std::memcpy(&e, p + 4 * index, 4);
            v.i = e;
            break;
        }
        case 64: {
            int32_t e;
            std::memcpy(&e, p + 4 * index, 4);
            v.i = e;
            break;
        }
        case 128: {
            float e;
            std::memcpy(&e, p + 4 * index, 4);
            v.isFloat = true;
            v.f = e;
            break;
        }
        case 256: {
            std::memcpy(&v.f, p + 8 * index, 8);
            v.isFloat = true;
            break;
        }
        default:
            break;
    }
    return v;
}

inline void ilWriteElement(int32_t type, void* base, int64_t index, const ilElementValue& v) {
    auto* p = static_cast<uint8_t*>(base);
    switch (type) {
        case 1: {
            const uint8_t mask = static_cast<uint8_t>(0x80u >> (index & 7));
            if ((v.asInteger(false) & 0xff) != 0)
                p[index >> 3] |= mask;
            else
                p[index >> 3] &= static_cast<uint8_t>(~mask);
            break;
        }
        case 2:
        case 4:
            p[index] = static_cast<uint8_t>(v.asInteger(false));
            break;
        case 8:
        case 16: {
            const auto e = static_cast<uint16_t>(v.asInteger(false));
            std::memcpy(p + 2 * index, &e, 2);
            break;
        }
        case 32:
        case 64: {
            const auto e = static_cast<uint32_t>(v.asInteger(type == 32));
            std::memcpy(p + 4 * index, &e, 4);
            break;
        }
        case 128: {
            const auto e = static_cast<float>(v.isFloat ? v.f : static_cast<double>(v.i));
            std::memcpy(p + 4 * index, &e, 4);
            break;
        }
        case 256: {
            const double e = v.asDouble();
            std::memcpy(p + 8 * index, &e, 8);
            break;
        }
        default:
            break;
    }
}
