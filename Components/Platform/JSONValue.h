#pragma once
// The web client's JSON values: read-only, reference-counted trees built from JSON text.
//
// A value never changes after construction. Arrays and objects hold deep copies of what they are
// built from, so no node is shared between two trees and releasing a root releases its whole tree.
// Reference counts are plain integers: a tree may be read by several threads only while none of
// them takes or releases references to its values.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"

class omJSONValue : public om::ReferenceCount {
public:
    // The kind codes of the concrete classes.
    enum Kind : std::int32_t {
        kDouble = 0,
        kLongLong = 1,
        kString = 2,
        kBoolean = 3,
        kArray = 4,
        kObject = 5,
        kNull = 6,
    };

    // Deepest nesting of arrays and objects that parse() accepts.
    static constexpr int kMaxDepth = 512;

    ~omJSONValue() override = default;
    // A new value of the same class with an equal value; arrays and objects copy their subtree.
    virtual om::RefPtr<omJSONValue> clone() const = 0;

    // The root of the JSON text, or null when the text is not valid JSON, nests deeper than
    // kMaxDepth, or holds a number beyond the double range. Every such failure writes one
    // "parse_error: " line on the standard error stream. Numbers are read in the "C" form whatever
    // the locale; one below the double range reads as 0. Comments and form feeds count as white
    // space. A C string is read up to its first zero byte; a CString is read whole, so a zero byte
    // in it makes the text invalid.
    static om::RefPtr<omJSONValue> parse(const char* text);
    static om::RefPtr<omJSONValue> parse(const omString::CString& text);

    std::int32_t getKind() const { return m_kind; }

protected:
    explicit omJSONValue(std::int32_t kind) : m_kind(kind) {}

private:
    std::int32_t m_kind;
};

using omJSONValuePtr = om::RefPtr<omJSONValue>;

class omJSONDouble final : public omJSONValue {
public:
    explicit omJSONDouble(double value) : omJSONValue(kDouble), m_value(value) {}
    omJSONValuePtr clone() const override;
    double getValue() const { return m_value; }

private:
    double m_value;
};

class omJSONLongLong final : public omJSONValue {
public:
    explicit omJSONLongLong(std::int64_t value) : omJSONValue(kLongLong), m_value(value) {}
    omJSONValuePtr clone() const override;
    std::int64_t getValue() const { return m_value; }

private:
    std::int64_t m_value;
};

class omJSONString final : public omJSONValue {
public:
    // The bytes as the parser delivers them: UTF-8.
    explicit omJSONString(const omString::CString& value) : omJSONValue(kString), m_value(value) {}
    explicit omJSONString(omString::CString&& value) : omJSONValue(kString), m_value(std::move(value)) {}
    omJSONValuePtr clone() const override;
    const omString::CString& getValue() const { return m_value; }
    // The text as a date and time in UTC ("March, 5 2014 10:00:00" or "March 5, 2014 10:00:00"),
    // in seconds since 1970-01-01 00:00 UTC; 0 or less when it is no date, -1 for an empty text.
    std::int64_t toTime() const;

private:
    omString::CString m_value;
};

class omJSONBoolean final : public omJSONValue {
public:
    explicit omJSONBoolean(bool value) : omJSONValue(kBoolean), m_value(value) {}
    omJSONValuePtr clone() const override;
    bool getValue() const { return m_value; }

private:
    bool m_value;
};

class omJSONNull final : public omJSONValue {
public:
    omJSONNull() : omJSONValue(kNull) {}
    omJSONValuePtr clone() const override;
};

class omJSONArray final : public omJSONValue {
public:
    using List = std::vector<omJSONValuePtr>;

    // Stores a clone of every element, in list order; the caller keeps its values.
    explicit omJSONArray(const List& values);
    omJSONValuePtr clone() const override;
    const List& getValue() const { return m_values; }

private:
    friend class omJSONTreeBuilder;
    struct Adopt {};
    omJSONArray(List&& values, Adopt) : omJSONValue(kArray), m_values(std::move(values)) {}

    List m_values;
};

class omJSONObject final : public omJSONValue {
public:
    // Keys are unique and ordered by their bytes (unsigned), not by document order.
    using Map = std::map<omString::CString, omJSONValuePtr>;

    // Stores a clone of every value, in key order; the caller keeps its values.
    explicit omJSONObject(const Map& members);
    omJSONValuePtr clone() const override;
    const Map& getValue() const { return m_members; }

    // The value under the key when it has the asked kind, else null. The pointer stays valid while
    // this object lives; no reference is taken.
    const omJSONBoolean* findBoolean(const omString::CString& key) const;
    const omJSONDouble* findDouble(const omString::CString& key) const;
    const omJSONLongLong* findLongLong(const omString::CString& key) const;
    const omJSONString* findString(const omString::CString& key) const;

    // A boolean's value, or true for a non-zero integer; else the default.
    bool getBoolean(const omString::CString& key, bool defaultValue) const;
    // A double's value; an integer gives the default.
    double getDouble(const omString::CString& key, double defaultValue) const;
    std::int64_t getLongLong(const omString::CString& key, std::int64_t defaultValue) const;
    omString::CString getString(const omString::CString& key, const omString::CString& defaultValue) const;
    // A string's toTime(), whatever it is; any other kind gives the default.
    std::int64_t getTime(const omString::CString& key, std::int64_t defaultValue) const;

private:
    friend class omJSONTreeBuilder;
    struct Adopt {};
    omJSONObject(Map&& members, Adopt) : omJSONValue(kObject), m_members(std::move(members)) {}

    const omJSONValue* member(const omString::CString& key, std::int32_t kind) const;

    Map m_members;
};
