/*
 * Implements the reference-counted tree of property values: containers that hold other nodes, and
 * leaves that hold a number, a text or an image. A container retains a node when it stores it and
 * releases it when it lets go; that release may delete the node, whose destructor then releases
 * its own children. Typed lookups go through valueAt or valueForKey, with dynamic_cast turning a
 * wrong class or a missing entry into null. Numbers carry a kind tag that selects the valid union
 * member, and the integer readers clamp instead of wrapping.
 */
#include "XML/ValueTree.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "Image/Base/Image.h"

using omString::IString;

namespace {

// Clamps a double to [low, high] and truncates it toward zero; NaN gives 0.
template <class T>
T clampTruncate(double value) {
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
    // NaN is the one value that differs from itself. It has to be caught here, because it fails
    // both range tests below and converting it to an integer is undefined.
    if (!(value == value)) {
        return 0;
    }
    // The range tests come before the cast because converting an out-of-range double is undefined
    // too. For std::int32_t, 3e9 gives 2147483647 and -2.9 gives -2; for std::uint32_t, -2.9 gives
    // 0.
    if (value <= low) {
        return std::numeric_limits<T>::min();
    }
    if (value >= high) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(std::trunc(value));
}

// The 64-bit parameter takes both std::int32_t and std::uint32_t without change, so one template
// serves both signs. Clamping to std::uint8_t turns 300 into 255 and -1 into 0.
template <class T>
T clampTo(std::int64_t value) {
    if (value < std::numeric_limits<T>::min()) {
        return std::numeric_limits<T>::min();
    }
    if (value > std::numeric_limits<T>::max()) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(value);
}

void retainValue(omValue* value) {
    if (value != nullptr) {
        value->retain();
    }
}

void releaseValue(omValue* value) {
    if (value != nullptr) {
        value->release();
    }
}

}  // namespace

// release deletes through an omValue pointer; the virtual destructor makes that run the destructor
// of the actual class, which lets go of its children or image.
omValue::~omValue() = default;

// --- omArray -------------------------------------------------------------------------------------

omArray::~omArray() {
    for (omValue* entry : m_entries) {
        releaseValue(entry);
    }
}

IString omArray::toString() const {
    IString text;
    text.sprintf(u"omArray %p {%d entries}", static_cast<const void*>(this), count());
    return text;
}

omValue* omArray::valueAt(std::int32_t index) const {
    return index >= 0 && index < count() ? m_entries[index] : nullptr;
}

omArray* omArray::arrayAt(std::int32_t index) const {
    return dynamic_cast<omArray*>(valueAt(index));
}

omDictionary* omArray::dictionaryAt(std::int32_t index) const {
    return dynamic_cast<omDictionary*>(valueAt(index));
}

omNumberValue* omArray::numberAt(std::int32_t index) const {
    return dynamic_cast<omNumberValue*>(valueAt(index));
}

IString omArray::stringAt(std::int32_t index) const {
    const omValue* value = valueAt(index);
    return value != nullptr ? value->toString() : IString();
}

// A new node with count 0 has count 1 after this and belongs to the array alone, so a caller that
// never retained it has nothing to release.
void omArray::append(omValue* value) {
    retainValue(value);
    m_entries.append(value);
}

bool omArray::replaceAt(std::int32_t index, omValue* value) {
    if (index < 0 || index >= count()) {
        return false;
    }
    // Retaining first matters when value is already the entry: its count goes from 1 to 2 and back
    // to 1. Released first, it would be deleted while still being stored.
    retainValue(value);
    omValue* old = m_entries[index];
    m_entries[index] = value;
    releaseValue(old);
    return true;
}

bool omArray::removeAt(std::int32_t index) {
    if (index < 0 || index >= count()) {
        return false;
    }
    // The pointer is saved before its slot goes. The release may delete the node, so a caller that
    // wants to keep it has to retain it before the removal.
    omValue* old = m_entries[index];
    m_entries.eraseAt(index);
    releaseValue(old);
    return true;
}

// --- omDictionary --------------------------------------------------------------------------------

omDictionary::~omDictionary() {
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        releaseValue(entry.value());
    }
}

IString omDictionary::toString() const {
    IString text;
    text.sprintf(u"omDictionary %p {%d entries}", static_cast<const void*>(this), count());
    return text;
}

omValue* omDictionary::valueForKey(const IString& key) const {
    const Map::iterator entry = m_entries.find(key);
    return entry == m_entries.end() ? nullptr : entry.value();
}

omValue* omDictionary::valueForKey(const char16_t* key) const {
    constexpr std::int32_t kSearchedInPlace = 16;
    if (m_entries.size() > kSearchedInPlace) {
        return valueForKey(IString(key));
    }
    // In this search a null key stands for the empty key, since a string_view cannot be built from
    // a null pointer.
    const std::u16string_view wanted = key != nullptr ? std::u16string_view(key) : std::u16string_view();
    // Keys ascend in code-unit order, the order of IString::compare.
    for (Map::iterator entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        const IString& stored = entry.key();
        const std::u16string_view have(stored.c_str(), std::size_t(stored.length()));
        if (have == wanted) {
            return entry.value();
        }
        // Since keys ascend, a stored key above the wanted one proves it absent: among "a", "c"
        // and "e", a search for "b" ends at "c".
        if (wanted < have) {
            break;
        }
    }
    return nullptr;
}

omNumberValue* omDictionary::numberForKey(const char16_t* key) const {
    return dynamic_cast<omNumberValue*>(valueForKey(key));
}

omArray* omDictionary::arrayForKey(const IString& key) const {
    return dynamic_cast<omArray*>(valueForKey(key));
}

omDictionary* omDictionary::dictionaryForKey(const IString& key) const {
    return dynamic_cast<omDictionary*>(valueForKey(key));
}

omNumberValue* omDictionary::numberForKey(const IString& key) const {
    return dynamic_cast<omNumberValue*>(valueForKey(key));
}

IString omDictionary::stringForKey(const IString& key) const {
    const omValue* value = valueForKey(key);
    return value != nullptr ? value->toString() : IString();
}

void omDictionary::setValueForKey(const IString& key, omValue* value) {
    retainValue(value);
    // insert leaves an existing entry as it is and returns its position, so the replacement is
    // done by hand below. As value is retained beforehand, storing the same node again cannot
    // delete it.
    const auto [entry, inserted] = m_entries.insert(key, value);
    if (!inserted) {
        omValue* old = entry.value();
        entry.value() = value;
        releaseValue(old);
    }
}

bool omDictionary::removeValueForKey(const IString& key) {
    const Map::iterator entry = m_entries.find(key);
    if (entry == m_entries.end()) {
        return false;
    }
    // The value is read before erase, which ends the life of the entry.
    omValue* old = entry.value();
    m_entries.erase(entry);
    releaseValue(old);
    return true;
}

// --- omNumberValue -------------------------------------------------------------------------------

omNumberValue::omNumberValue(bool value) : m_kind(Bool), m_real(0.0) {
    // An initializer list may name only one member of a union. m_real is set to 0.0 there, then
    // this assignment makes m_bool the active member.
    m_bool = value;
}
// The float is widened exactly, so 0.1f is kept and printed as 0.10000000149011611938, not as 0.1.
omNumberValue::omNumberValue(float value) : m_kind(Real), m_real(value) {}
omNumberValue::omNumberValue(double value) : m_kind(Real), m_real(value) {}
omNumberValue::omNumberValue(std::int8_t value) : m_kind(Signed), m_signed(value) {}
omNumberValue::omNumberValue(std::int16_t value) : m_kind(Signed), m_signed(value) {}
omNumberValue::omNumberValue(std::int32_t value) : m_kind(Signed), m_signed(value) {}
omNumberValue::omNumberValue(std::uint8_t value) : m_kind(Unsigned), m_unsigned(value) {}
omNumberValue::omNumberValue(std::uint16_t value) : m_kind(Unsigned), m_unsigned(value) {}
omNumberValue::omNumberValue(std::uint32_t value) : m_kind(Unsigned), m_unsigned(value) {}

// The kind and its member have to change together, because the readers pick the union member by
// m_kind alone.
void omNumberValue::takeNumber(const omNumberValue& other) {
    m_kind = other.m_kind;
    switch (m_kind) {
    case Bool:
        m_real = 0.0;
        m_bool = other.m_bool;
        break;
    case Real:
        m_real = other.m_real;
        break;
    case Signed:
        m_signed = other.m_signed;
        break;
    case Unsigned:
        m_unsigned = other.m_unsigned;
        break;
    }
}

IString omNumberValue::toString() const {
    IString text;
    switch (m_kind) {
        case Bool:
            text = m_bool ? u"true" : u"false";
            break;
        case Real:
            text.sprintf(u"%0.20g", m_real);
            break;
        case Signed:
            text.sprintf(u"%ld", static_cast<long>(m_signed));
            break;
        case Unsigned:
            text.sprintf(u"%lu", static_cast<unsigned long>(m_unsigned));
            break;
    }
    return text;
}

bool omNumberValue::boolValue() const {
    switch (m_kind) {
        case Bool:
            return m_bool;
        case Real:
            return m_real != 0.0;
        case Signed:
            return m_signed != 0;
        case Unsigned:
            return m_unsigned != 0;
    }
    return false;
}

double omNumberValue::doubleValue() const {
    switch (m_kind) {
        case Bool:
            return m_bool ? 1.0 : 0.0;
        case Real:
            return m_real;
        case Signed:
            return m_signed;
        case Unsigned:
            return m_unsigned;
    }
    return 0.0;
}

float omNumberValue::floatValue() const {
    // A float has 24 significant bits, so larger integers can be rounded: 16777217 gives 16777216.
    return static_cast<float>(doubleValue());
}

std::int32_t omNumberValue::intValue() const {
    switch (m_kind) {
        case Bool:
            return m_bool ? 1 : 0;
        case Real:
            return clampTruncate<std::int32_t>(m_real);
        case Signed:
            return m_signed;
        case Unsigned:
            return clampTo<std::int32_t>(m_unsigned);
    }
    return 0;
}

std::uint32_t omNumberValue::uintValue() const {
    switch (m_kind) {
        case Bool:
            return m_bool ? 1 : 0;
        case Real:
            return clampTruncate<std::uint32_t>(m_real);
        case Signed:
            return clampTo<std::uint32_t>(m_signed);
        case Unsigned:
            return m_unsigned;
    }
    return 0;
}

std::int8_t omNumberValue::int8Value() const {
    // Clamping twice gives the same result as clamping once, because the narrow range lies inside
    // the 32-bit one: an unsigned 3000000000 becomes 2147483647 and then 127.
    return clampTo<std::int8_t>(intValue());
}

std::int16_t omNumberValue::int16Value() const {
    return clampTo<std::int16_t>(intValue());
}

std::uint8_t omNumberValue::uint8Value() const {
    // Starting from uintValue means that negative numbers are already 0 here, so -1 does not turn
    // into 255.
    return clampTo<std::uint8_t>(uintValue());
}

std::uint16_t omNumberValue::uint16Value() const {
    return clampTo<std::uint16_t>(uintValue());
}

// --- omStringValue and omImageValue --------------------------------------------------------------

omStringValue::omStringValue(const omString::String& text) {
    // Text of a class other than the two tested here leaves m_text empty.
    if (const auto* wide = dynamic_cast<const IString*>(&text)) {
        m_text = *wide;
    } else if (const auto* narrow = dynamic_cast<const omString::CString*>(&text)) {
        m_text = IString(*narrow, omString::kUTF8Encoding);
    }
}

// The reference taken here pairs with the release in the destructor. Nodes cannot be copied, so
// the pair stays one to one.
omImageValue::omImageValue(ilImage* image) : m_image(image) {
    if (m_image != nullptr) {
        m_image->retain();
    }
}

omImageValue::~omImageValue() {
    if (m_image != nullptr) {
        m_image->release();
    }
}

IString omImageValue::toString() const {
    const std::int32_t width = m_image != nullptr ? m_image->getWidth() : 0;
    const std::int32_t height = m_image != nullptr ? m_image->getHeight() : 0;
    IString text;
    text.sprintf(u"omImageValue image=%p {width=%d height=%d}", static_cast<const void*>(m_image), width,
                 height);
    return text;
}
