#pragma once
// The value tree: nested property values (arrays, dictionaries keyed by text, numbers, strings and
// images) that recordable actions use to describe their parameters. Passive data: no schema, no
// defaults, no change notification, no equality or copy.
//
// Ownership: every node is reference counted with a plain count that starts at 0. retain adds one;
// release deletes the node when the count is below 2, so a node that was never retained goes with
// one release. A container retains what it stores and releases what it removes, replaces or holds
// when it is destroyed; null entries are stored as they are. A producer that hands a new tree to a
// caller retains the root once, and the caller releases it. The indexed and keyed getters return
// borrowed pointers.
//
// Not thread-safe: a tree is built and read by one thread at a time.

#include <cstdint>

#include "Base/String.h"
#include "Base/Tree.h"
#include "Base/TypedArray.h"

class ilImage;
class omArray;
class omDictionary;
class omNumberValue;

class omValue {
public:
    omValue() = default;
    omValue(const omValue&) = delete;
    omValue& operator=(const omValue&) = delete;
    virtual ~omValue();

    // A new text describing the node (see each class).
    virtual omString::IString toString() const = 0;

    void retain() { ++m_count; }
    // Deletes the node when the count is 0 or 1, otherwise takes one off.
    void release() {
        if (m_count < 2) {
            delete this;
        } else {
            --m_count;
        }
    }
    std::uint32_t referenceCount() const { return m_count; }

private:
    std::uint32_t m_count = 0;
};

// An ordered sequence of values; null entries are allowed.
class omArray : public omValue {
public:
    omArray() = default;
    // Releases every entry.
    ~omArray() override;

    // "omArray %p {%d entries}".
    omString::IString toString() const override;

    std::int32_t count() const { return m_entries.size(); }
    // The entry, or null for an index outside 0 .. count-1.
    omValue* valueAt(std::int32_t index) const;
    // The entry when it is of that class, else null.
    omArray* arrayAt(std::int32_t index) const;
    omDictionary* dictionaryAt(std::int32_t index) const;
    omNumberValue* numberAt(std::int32_t index) const;
    // The entry's text form; empty for a missing or null entry.
    omString::IString stringAt(std::int32_t index) const;

    // Retains the value (when not null) and adds it at the end.
    void append(omValue* value);
    // Retains the new value, then releases the old entry; false for an index outside the range.
    bool replaceAt(std::int32_t index, omValue* value);
    // Releases the entry and closes the gap; false for an index outside the range.
    bool removeAt(std::int32_t index);

private:
    omArrayOf<omValue*> m_entries;
};

// Values under text keys, ordered by UTF-16 code units (a key sorts before its extensions); null
// values are allowed.
class omDictionary : public omValue {
    using Map = omMapOf<omString::IString, omValue*>;

public:
    // Walks the entries in ascending key order:
    //     for (omDictionary::Iterator it(dictionary); !it.atEnd(); it.next()) { it.key(); it.value(); }
    class Iterator {
    public:
        explicit Iterator(const omDictionary& dictionary)
            : m_entry(dictionary.m_entries.begin()), m_end(dictionary.m_entries.end()) {}
        bool atEnd() const { return m_entry == m_end; }
        // A copy of the current key, and the current value (borrowed).
        omString::IString key() const { return m_entry.key(); }
        omValue* value() const { return m_entry.value(); }
        void next() { ++m_entry; }

    private:
        Map::iterator m_entry;
        Map::iterator m_end;
    };

    omDictionary() = default;
    // Releases every value.
    ~omDictionary() override;

    // "omDictionary %p {%d entries}".
    omString::IString toString() const override;

    std::int32_t count() const { return m_entries.size(); }
    // The stored value; null when the key is absent or the value is null.
    omValue* valueForKey(const omString::IString& key) const;
    // The value when it is of that class, else null.
    omArray* arrayForKey(const omString::IString& key) const;
    omDictionary* dictionaryForKey(const omString::IString& key) const;
    omNumberValue* numberForKey(const omString::IString& key) const;
    // The same for a key written in the code: a small dictionary is searched in place, without making
    // a string of the key (events read a handful of keys from every one of thousands of dictionaries).
    omValue* valueForKey(const char16_t* key) const;
    omNumberValue* numberForKey(const char16_t* key) const;
    // The value's text form; empty when the key is absent or the value is null.
    omString::IString stringForKey(const omString::IString& key) const;

    // Retains the new value (when not null), then releases the one stored under the key before.
    void setValueForKey(const omString::IString& key, omValue* value);
    // Releases the value and removes the entry; false when the key is absent.
    bool removeValueForKey(const omString::IString& key);

private:
    Map m_entries;
};

// A boolean, a double, or a 32-bit signed or unsigned integer, readable as any of them.
class omNumberValue : public omValue {
public:
    enum Kind : std::int32_t { Bool = 0, Real = 1, Signed = 2, Unsigned = 3 };

    explicit omNumberValue(bool value);
    explicit omNumberValue(float value);
    explicit omNumberValue(double value);
    explicit omNumberValue(std::int8_t value);
    explicit omNumberValue(std::int16_t value);
    explicit omNumberValue(std::int32_t value);
    explicit omNumberValue(std::uint8_t value);
    explicit omNumberValue(std::uint16_t value);
    explicit omNumberValue(std::uint32_t value);

    // "true" or "false"; "%0.20g" for a real (every significant digit, so the text reads back to
    // the same double); "%ld" and "%lu" for the integers.
    omString::IString toString() const override;

    Kind kind() const { return m_kind; }
    // Takes other's kind and number, keeping this node's references: for a reader that refills a
    // dictionary it reuses.
    void takeNumber(const omNumberValue& other);

    // A real is true unless it equals 0.0 (NaN is true); an integer unless it is 0.
    bool boolValue() const;
    double doubleValue() const;
    float floatValue() const;
    // Reals are clamped to the range, then truncated toward zero; integers of the other signedness
    // are clamped (3000000000 gives 2147483647, -5 gives 0).
    std::int32_t intValue() const;
    std::uint32_t uintValue() const;
    // intValue or uintValue clamped to the narrower range.
    std::int8_t int8Value() const;
    std::int16_t int16Value() const;
    std::uint8_t uint8Value() const;
    std::uint16_t uint16Value() const;

private:
    Kind m_kind;
    union {
        bool m_bool;
        double m_real;
        std::int32_t m_signed;
        std::uint32_t m_unsigned;
    };
};

class omStringValue : public omValue {
public:
    // Copies the text; 8-bit text is read as UTF-8.
    explicit omStringValue(const omString::String& text);

    // The text itself.
    omString::IString toString() const override { return m_text; }
    const omString::IString& string() const { return m_text; }

private:
    omString::IString m_text;
};

// Holds one reference of an image (the image's own intrusive count), or null.
class omImageValue : public omValue {
public:
    // Retains the image (when not null).
    explicit omImageValue(ilImage* image);
    // Releases it.
    ~omImageValue() override;

    // "omImageValue image=%p {width=%d height=%d}" with the width and height as displayed; 0 and 0 for
    // a null image.
    omString::IString toString() const override;
    ilImage* image() const { return m_image; }

private:
    ilImage* m_image;
};
