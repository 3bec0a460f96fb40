/*
 * Moves lists of numbers between vectors and property dictionaries and reports refused actions to
 * the trace. Both setters share one template that makes a number object of each entry, and both
 * readers share one loop that passes the finite numbers to a callback. A reader collects into a
 * local list and swaps it in only after an array was found, so the caller's list outlives a
 * missing key.
 */
#include "Commands/Actions/ActionSupport.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Base/DebugOutput.h"
#include "Commands/Actions/Action.h"
#include "XML/ValueTree.h"

namespace actionsupport {

namespace {

template <class T>
void setArray(omDictionary& dictionary, const char16_t* key, const std::vector<T>& values) {
    auto* array = new omArray();
    for (T value : values)
        array->append(new omNumberValue(value));
    dictionary.setValueForKey(key, array);
}

// Calls take(value) for each finite number of the array under the key; false when there is no array.
template <class Take>
bool readArray(const omDictionary& dictionary, const char16_t* key, Take take) {
    // An array that is present but empty, or holds no finite number, still gives true, so the
    // caller's list becomes empty.
    const omArray* array = dictionary.arrayForKey(key);
    if (array == nullptr)
        return false;
    for (int32_t i = 0; i < array->count(); ++i) {
        const omNumberValue* number = array->numberAt(i);
        if (number != nullptr && std::isfinite(number->doubleValue()))
            take(number->doubleValue());
    }
    return true;
}

}  // namespace

void setIntArray(omDictionary& dictionary, const char16_t* key, const std::vector<int32_t>& values) {
    setArray(dictionary, key, values);
}

void setRealArray(omDictionary& dictionary, const char16_t* key, const std::vector<float>& values) {
    setArray(dictionary, key, values);
}

bool readIntArray(const omDictionary& dictionary, const char16_t* key, std::vector<int32_t>& values) {
    std::vector<int32_t> read;
    if (!readArray(dictionary, key, [&](double v) {
            // The clamp comes before the cast, because converting a double outside the range of
            // int32_t is undefined: 3.9 becomes 3, and 5e9 becomes 2147483647.
            read.push_back(int32_t(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)));
        }))
        return false;
    values.swap(read);
    return true;
}

bool readRealArray(const omDictionary& dictionary, const char16_t* key, std::vector<float>& values) {
    std::vector<float> read;
    // Held just under the largest float, so that a finite double such as 1e300 stays finite.
    if (!readArray(dictionary, key, [&](double v) { read.push_back(float(std::clamp(v, -3.0e38, 3.0e38))); }))
        return false;
    values.swap(read);
    return true;
}

bool refuse(const omAction& action, const char* reason) {
    omDebugTools::omDebugOutput* channel = omDebugTools::debugChannel("actions");
    if (channel != nullptr && channel->isEnabled())
        channel->printf("%s refused: %s\n", action.typeName().c_str(), reason);
    return false;
}

omString::IString numberedKey(const char* prefix, int32_t number) {
    const std::string key = prefix + std::to_string(number);
    return omString::IString(key.c_str(), omString::kUTF8Encoding);
}

}  // namespace actionsupport
