/*
 * Holds a fixed-length run of numbers and converts it on each read to integers or doubles at the
 * reader's scale; writes through the interface reach the storage only in the integer array, and no
 * index is checked.
 */
#include "Toolkit/Graphics/ValueArray.h"

#include <algorithm>

namespace omUI {

void IValueArray::setInt(std::int32_t, std::int32_t) {}
void IValueArray::setDouble(std::int32_t, double) {}

template <class T>
ValueArray<T>::ValueArray(std::int32_t count) : m_values(new T[std::size_t(count)]), m_count(count) {}

template <class T>
ValueArray<T>::ValueArray(const ValueArray& other)
    : IValueArray(other), m_values(new T[std::size_t(other.m_count)]), m_count(other.m_count) {
    std::copy(other.m_values.get(), other.m_values.get() + m_count, m_values.get());
}

template <class T>
void ValueArray<T>::getInts(std::int32_t* out, double scale) const {
    for (std::int32_t i = 0; i < m_count; ++i) {
        // At scale 0.5 a stored 5 gives 3, while -5 gives -2.
        out[i] = std::int32_t(double(m_values[i]) * scale + 0.5);
    }
}

template <class T>
void ValueArray<T>::getDoubles(double* out, double scale) const {
    for (std::int32_t i = 0; i < m_count; ++i) {
        out[i] = double(m_values[i]) * scale;
    }
}

template <class T>
IValueArray* ValueArray<T>::clone() const {
    // The caller owns the result; cloned from an IntValueArray, it inherits the empty setters and
    // ignores writes.
    return new ValueArray<T>(*this);
}

// The header declares this instantiation extern, so the member bodies are emitted here.
template class ValueArray<int>;

IntValueArray::IntValueArray(const std::int32_t* values, std::int32_t count) : ValueArray<int>(count) {
    std::copy(values, values + count, m_values.get());
}

void IntValueArray::setInt(std::int32_t index, std::int32_t value) {
    m_values[index] = value;
}

void IntValueArray::setDouble(std::int32_t index, double value) {
    m_values[index] = std::int32_t(value + 0.5);
}

}  // namespace omUI
