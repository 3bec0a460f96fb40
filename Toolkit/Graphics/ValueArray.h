#pragma once
// The value arrays behind toolkit colours: a fixed-length array of numbers that every consumer reads
// as integers or doubles at a scale of its choice. `ValueArray<int>` cannot be changed through the
// interface; `IntValueArray` can. Indices and counts are preconditions of the caller.

#include <cstdint>
#include <memory>

namespace omUI {

class IValueArray {
public:
    virtual ~IValueArray() = default;

    // out[i] = value i x scale, converted as each array kind does; out holds the array's count.
    virtual void getInts(std::int32_t* out, double scale) const = 0;
    virtual void getDoubles(double* out, double scale) const = 0;
    // Do nothing in the interface.
    virtual void setInt(std::int32_t index, std::int32_t value);
    virtual void setDouble(std::int32_t index, double value);
    // A new array with the same values.
    virtual IValueArray* clone() const = 0;
};

template <class T>
class ValueArray : public IValueArray {
public:
    // count values, left uninitialised; count must not be negative.
    explicit ValueArray(std::int32_t count);
    ValueArray(const ValueArray& other);
    ValueArray& operator=(const ValueArray&) = delete;

    // value x scale + 0.5, truncated toward zero (halves go up for values that are not negative).
    void getInts(std::int32_t* out, double scale) const override;
    void getDoubles(double* out, double scale) const override;
    // Always of the plain ValueArray type, whatever the source's kind.
    IValueArray* clone() const override;

    std::int32_t count() const { return m_count; }
    T value(std::int32_t index) const { return m_values[index]; }

protected:
    std::unique_ptr<T[]> m_values;
    std::int32_t m_count;
};

extern template class ValueArray<int>;

class IntValueArray : public ValueArray<int> {
public:
    // Copies count integers from values.
    IntValueArray(const std::int32_t* values, std::int32_t count);

    void setInt(std::int32_t index, std::int32_t value) override;
    // x + 0.5 truncated toward zero: 2.5 stores 3, -2.5 stores -2.
    void setDouble(std::int32_t index, double value) override;
};

}  // namespace omUI
