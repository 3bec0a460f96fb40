#pragma once
// What the concrete actions share: the paint manager, checks of the layer and stack numbers a recording
// carries, and the typed arrays of their properties. Private to the actions' sources.

#include <cstdint>
#include <variant>
#include <vector>

#include "Base/String.h"
#include "Commands/Actions/EventProperties.h"
#include "XML/ValueTree.h"

#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/Manager/PaintManagerAccess.h"

class omAction;
class omDictionary;

namespace actionsupport {

// A precondition failed: the reason goes to the "actions" trace channel while it is enabled (actions show
// no messages), and the answer is false, which a replay counts as a failure.
bool refuse(const omAction& action, const char* reason);

using paint_manager_access::kCurrent;
using paint_manager_access::pm;

// A stack slot that holds a stack (-2: the current one, when there is one).
inline bool isStack(int32_t stack) {
    return pm().GetLayerStack(stack) != nullptr;
}

// A layer of the stack by index counted through groups from 1 (the selection layer above them excluded).
inline bool isLayer(int32_t layer, int32_t stack = kCurrent) {
    return isStack(stack) && layer >= 1 && layer <= pm().GetLayerCount(stack, true);
}

inline bool areLayers(const std::vector<int32_t>& layers, int32_t stack = kCurrent) {
    for (int32_t layer : layers) {
        if (!isLayer(layer, stack))
            return false;
    }
    return true;
}

// Arrays of numbers under a key. The readers replace the list when the key holds an array (entries that
// are no finite number are skipped) and leave it otherwise.
void setIntArray(omDictionary& dictionary, const char16_t* key, const std::vector<int32_t>& values);
void setRealArray(omDictionary& dictionary, const char16_t* key, const std::vector<float>& values);
bool readIntArray(const omDictionary& dictionary, const char16_t* key, std::vector<int32_t>& values);
bool readRealArray(const omDictionary& dictionary, const char16_t* key, std::vector<float>& values);

// The dictionary key of a number, e.g. "layer" and 3 give "layer3".
omString::IString numberedKey(const char* prefix, int32_t number);

// One row of an action's property table: the key and the field it maps to, whose type gives the kind of
// number written (bool, signed or unsigned integer, real) and the conversion of what is read.
template <class Owner>
struct PropertyField {
    const char16_t* key;
    std::variant<bool Owner::*, int32_t Owner::*, uint32_t Owner::*, float Owner::*> field;
};

inline void readField(const omDictionary& d, const char16_t* key, bool& v) {
    omActionProperties::readBool(d, key, v);
}
inline void readField(const omDictionary& d, const char16_t* key, int32_t& v) {
    omActionProperties::readInt(d, key, INT32_MIN, INT32_MAX, v);
}
inline void readField(const omDictionary& d, const char16_t* key, uint32_t& v) {
    omActionProperties::readInt(d, key, 0, UINT32_MAX, v);
}
inline void readField(const omDictionary& d, const char16_t* key, float& v) {
    omActionProperties::readFloat(d, key, v);
}

inline void writeField(omDictionary& d, const char16_t* key, bool v) {
    omActionProperties::setBool(d, key, v);
}
inline void writeField(omDictionary& d, const char16_t* key, int32_t v) {
    omActionProperties::setInt(d, key, v);
}
inline void writeField(omDictionary& d, const char16_t* key, uint32_t v) {
    omActionProperties::setUInt(d, key, v);
}
inline void writeField(omDictionary& d, const char16_t* key, float v) {
    omActionProperties::setReal(d, key, v);
}

// Reads the table's keys in its order; a key that is missing or of another class leaves its field.
template <class Owner, size_t N>
void readFields(const omDictionary& properties, Owner& owner, const PropertyField<Owner> (&table)[N]) {
    for (const PropertyField<Owner>& row : table)
        std::visit([&](auto member) { readField(properties, row.key, owner.*member); }, row.field);
}

// Adds the table's keys to the dictionary.
template <class Owner, size_t N>
omDictionary* writeFields(omDictionary* properties, const Owner& owner,
                          const PropertyField<Owner> (&table)[N]) {
    for (const PropertyField<Owner>& row : table)
        std::visit([&](auto member) { writeField(*properties, row.key, owner.*member); }, row.field);
    return properties;
}

// A new dictionary of the table's keys.
template <class Owner, size_t N>
omDictionary* writeFields(const Owner& owner, const PropertyField<Owner> (&table)[N]) {
    return writeFields(new omDictionary(), owner, table);
}

}  // namespace actionsupport
