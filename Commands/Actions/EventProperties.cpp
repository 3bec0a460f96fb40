/*
 * Wraps values for storage in a property dictionary and reads them back into typed fields, writing
 * to the caller's variable only once a read has succeeded. The float and integer readers build on
 * readDouble, which is where non-finite numbers are turned away. The two conversions at the end
 * bring computed doubles into 32-bit ranges.
 */
#include "Commands/Actions/EventProperties.h"

#include <algorithm>
#include <cmath>

#include "XML/ValueTree.h"

namespace omActionProperties {

void setReal(omDictionary& dictionary, const char16_t* key, double value) {
    dictionary.setValueForKey(key, new omNumberValue(value));
}

void setInt(omDictionary& dictionary, const char16_t* key, std::int32_t value) {
    dictionary.setValueForKey(key, new omNumberValue(value));
}

void setUInt(omDictionary& dictionary, const char16_t* key, std::uint32_t value) {
    dictionary.setValueForKey(key, new omNumberValue(value));
}

void setBool(omDictionary& dictionary, const char16_t* key, bool value) {
    dictionary.setValueForKey(key, new omNumberValue(value));
}

void setString(omDictionary& dictionary, const char16_t* key, const omString::IString& value) {
    dictionary.setValueForKey(key, new omStringValue(value));
}

// True for a value of whatever kind, so a typed read of the same key can still fail.
bool has(const omDictionary& dictionary, const char16_t* key) {
    return dictionary.valueForKey(key) != nullptr;
}

bool readDouble(const omDictionary& dictionary, const char16_t* key, double& value) {
    const omNumberValue* number = dictionary.numberForKey(key);
    if (number == nullptr)
        return false;
    const double read = number->doubleValue();
    if (!std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool readFloat(const omDictionary& dictionary, const char16_t* key, float& value) {
    double read = 0.0;
    if (!readDouble(dictionary, key, read))
        return false;
    // The bound lies just inside the range of float, so a stored 1e300 becomes 3e38 and not
    // infinity.
    value = float(std::clamp(read, -3.0e38, 3.0e38));
    return true;
}

bool readBool(const omDictionary& dictionary, const char16_t* key, bool& value) {
    const omNumberValue* number = dictionary.numberForKey(key);
    if (number == nullptr)
        return false;
    value = number->boolValue();
    return true;
}

bool readInteger(const omDictionary& dictionary, const char16_t* key, std::int64_t minimum, std::int64_t maximum,
                 std::int64_t& value) {
    double read = 0.0;
    if (!readDouble(dictionary, key, read))
        return false;
    read = std::trunc(read);
    // Both limits are compared before the cast, because casting a double outside the 64-bit range
    // is undefined. With limits of 0 and 10, 12.7 gives 10 and -0.5 gives 0.
    if (read <= double(minimum))
        value = minimum;
    else if (read >= double(maximum))
        value = maximum;
    else
        value = std::int64_t(read);
    return true;
}

bool readString(const omDictionary& dictionary, const char16_t* key, omString::IString& value) {
    const omValue* stored = dictionary.valueForKey(key);
    // The cast of a null pointer is null, so a missing key and a value of another kind both end in
    // false.
    const omStringValue* text = dynamic_cast<const omStringValue*>(stored);
    if (text == nullptr)
        return false;
    value = text->string();
    return true;
}

std::uint32_t toMilliseconds(double seconds) {
    const double ms = std::trunc(seconds * 1000.0);
    // The negated test catches NaN as well as zero and negative times; 0.0004 seconds truncates to
    // 0 and also ends here.
    if (!(ms > 0.0))
        return 0;
    return ms >= 4294967295.0 ? 0xFFFFFFFFu : std::uint32_t(ms);
}

std::int64_t toFixed(double value, double scale) {
    const double fixed = std::trunc(value * scale);
    // NaN has to be caught before the clamp, which would let it through to an undefined integer
    // cast.
    if (std::isnan(fixed))
        return 0;
    return std::int64_t(std::clamp(fixed, -2147483648.0, 2147483647.0));
}

}  // namespace omActionProperties
