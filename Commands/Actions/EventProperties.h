#pragma once
// Typed access to the property dictionaries of actions and events. Readers never trust the file:
// a missing key, a value of another kind or a number that is not finite leaves the field as it was,
// and integers are clamped into the width of their field.

#include <cstdint>

#include "Base/String.h"

class omDictionary;

namespace omActionProperties {

void setReal(omDictionary& dictionary, const char16_t* key, double value);
void setInt(omDictionary& dictionary, const char16_t* key, std::int32_t value);
void setUInt(omDictionary& dictionary, const char16_t* key, std::uint32_t value);
void setBool(omDictionary& dictionary, const char16_t* key, bool value);
void setString(omDictionary& dictionary, const char16_t* key, const omString::IString& value);

bool has(const omDictionary& dictionary, const char16_t* key);
// False (value unchanged) unless the key holds a finite number.
bool readDouble(const omDictionary& dictionary, const char16_t* key, double& value);
bool readFloat(const omDictionary& dictionary, const char16_t* key, float& value);
bool readBool(const omDictionary& dictionary, const char16_t* key, bool& value);
// Truncated toward zero, then clamped into minimum .. maximum.
bool readInteger(const omDictionary& dictionary, const char16_t* key, std::int64_t minimum, std::int64_t maximum,
                 std::int64_t& value);
bool readString(const omDictionary& dictionary, const char16_t* key, omString::IString& value);

template <class Int>
bool readInt(const omDictionary& dictionary, const char16_t* key, std::int64_t minimum, std::int64_t maximum,
             Int& field) {
    std::int64_t value = 0;
    if (!readInteger(dictionary, key, minimum, maximum, value))
        return false;
    field = Int(value);
    return true;
}

// seconds x 1000 truncated, held to 0 .. 2^32 - 1 (NaN gives 0).
std::uint32_t toMilliseconds(double seconds);
// value x scale truncated toward zero and held to the 32-bit range (NaN gives 0).
std::int64_t toFixed(double value, double scale);

}  // namespace omActionProperties
