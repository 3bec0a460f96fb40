#pragma once
// User preferences: typed values known by a text key ("Left Handed", "Max Zoom Level" ...). A part
// of the program registers a preference with its default and gets a reference to the live value,
// which it reads and writes directly from then on; the whole set is saved to and read from one XML
// file (XML/UserPreferenceFile.h). Registering a key that already exists keeps its value (one read
// from the file, say) and takes the new default.
//
// The process-wide registry and the list of reset handlers have no lock: they belong to the main
// thread. References stay valid until the process ends, also for an object that a registration of
// another type pushed out of the registry.

#include <cstdint>

#include "Base/DateTime.h"
#include "Base/String.h"
#include "Base/PaintColor.h"
#include "XML/PersistentData.h"

// The four integers of a rectangle preference, in their stored order.
struct omPreferenceRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 1;
    std::int32_t bottom = 1;

    bool operator==(const omPreferenceRect&) const = default;
};

struct omPreferencePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(const omPreferencePoint&) const = default;
};

class omUserPreference : public omPersistentData {
public:
    // value = default.
    void resetToDefault() override = 0;
    ~omUserPreference() override;
    // The value and the default in their text forms (the C number conventions, whatever the locale).
    virtual omString::IString valueText() const = 0;
    virtual omString::IString defaultText() const = 0;
    // "bool", "string", "uint", "int", "float", "rect", "date", "color" or "point": the element name
    // of the preference in its file.
    virtual const char16_t* typeName() const = 0;

    // The process-wide registry, made on first use; its objects are deleted at exit.
    static omPersistentDataRegistry& registry();

    // Registration: the live value of the key's preference of that type, made (category 0, value =
    // default) when the key is missing or holds another type; the default is set either way, and the
    // category when one is given.
    static bool& registerBool(const omString::IString& key, bool defaultValue, int category);
    static omString::IString& registerString(const omString::IString& key,
                                             const omString::IString& defaultValue, int category);
    static std::uint32_t& registerUInt(const omString::IString& key, std::uint32_t defaultValue,
                                       int category);
    static std::int32_t& registerInt(const omString::IString& key, std::int32_t defaultValue, int category);
    static float& registerFloat(const omString::IString& key, float defaultValue);
    static omPreferenceRect& registerRect(const omString::IString& key, const omPreferenceRect& defaultValue);
    static omDateTime& registerDate(const omString::IString& key, const omDateTime& defaultValue,
                                    int category);
    static PaintColor& registerColor(const omString::IString& key, const PaintColor& defaultValue);
    static omPreferencePoint& registerPoint(const omString::IString& key,
                                            const omPreferencePoint& defaultValue);

    // The same steps on a given registry, without category (the preference file reads this way).
    static bool& registerBool(omPersistentDataRegistry& registry, const omString::IString& key,
                              bool defaultValue);
    static omString::IString& registerString(omPersistentDataRegistry& registry, const omString::IString& key,
                                             const omString::IString& defaultValue);
    static std::uint32_t& registerUInt(omPersistentDataRegistry& registry, const omString::IString& key,
                                       std::uint32_t defaultValue);
    static std::int32_t& registerInt(omPersistentDataRegistry& registry, const omString::IString& key,
                                     std::int32_t defaultValue);
    static float& registerFloat(omPersistentDataRegistry& registry, const omString::IString& key,
                                float defaultValue);
    static omPreferenceRect& registerRect(omPersistentDataRegistry& registry, const omString::IString& key,
                                          const omPreferenceRect& defaultValue);
    static omDateTime& registerDate(omPersistentDataRegistry& registry, const omString::IString& key,
                                    const omDateTime& defaultValue);
    static PaintColor& registerColor(omPersistentDataRegistry& registry, const omString::IString& key,
                                     const PaintColor& defaultValue);
    static omPreferencePoint& registerPoint(omPersistentDataRegistry& registry, const omString::IString& key,
                                            const omPreferencePoint& defaultValue);

    // Lookup: the live value of the key's preference of that type; a missing key (or one of another
    // type) gets a new preference with the type's starting values, as registration would.
    static bool& lookupBool(const omString::IString& key);
    static omString::IString& lookupString(const omString::IString& key);
    static std::uint32_t& lookupUInt(const omString::IString& key);
    static std::int32_t& lookupInt(const omString::IString& key);
    static float& lookupFloat(const omString::IString& key);
    static omPreferenceRect& lookupRect(const omString::IString& key);
    static omDateTime& lookupDate(const omString::IString& key);
    static PaintColor& lookupColor(const omString::IString& key);
    static omPreferencePoint& lookupPoint(const omString::IString& key);

    // resetToDefault of the key's preference; nothing for a missing key.
    static void resetByName(const omString::IString& key);
    // While output is enabled: a block titled "User Preferences" with one line per entry in key
    // order, "<key> (<type>) = <value>", or "<key> = NULL" for an entry that is no preference.
    static void dump(const omPersistentDataRegistry& registry, omDebugTools::omDebugOutput& output);

protected:
    omUserPreference() = default;
};

// A preference of one type: the value and its default.
template <class T>
class omTypedUserPreference : public omUserPreference {
public:
    using ValueType = T;

    void resetToDefault() override { value = defaultValue; }
    omString::IString valueText() const final { return text(value); }
    omString::IString defaultText() const final { return text(defaultValue); }

    T value;
    T defaultValue;

protected:
    explicit omTypedUserPreference(const T& start) : value(start), defaultValue(start) {}
    // The text form of one value of the type.
    virtual omString::IString text(const T& of) const = 0;
};

// The nine types. A new object starts with the values of its type: false, empty, 0, (0, 0, 1, 1),
// the current local time, opaque black, (0, 0).
class omUserPreferenceBool final : public omTypedUserPreference<bool> {
public:
    omUserPreferenceBool() : omTypedUserPreference(false) {}
    omString::IString text(const ValueType& of) const override;
    const char16_t* typeName() const override { return u"bool"; }
};

class omUserPreferenceString final : public omTypedUserPreference<omString::IString> {
public:
    omUserPreferenceString() : omTypedUserPreference(omString::IString()) {}
    omString::IString text(const ValueType& of) const override { return of; }
    const char16_t* typeName() const override { return u"string"; }
};

class omUserPreferenceUInt final : public omTypedUserPreference<std::uint32_t> {
public:
    omUserPreferenceUInt() : omTypedUserPreference(0) {}
    omString::IString text(const ValueType& of) const override;
    const char16_t* typeName() const override { return u"uint"; }
};

class omUserPreferenceInt final : public omTypedUserPreference<std::int32_t> {
public:
    omUserPreferenceInt() : omTypedUserPreference(0) {}
    omString::IString text(const ValueType& of) const override;
    const char16_t* typeName() const override { return u"int"; }
};

// Six decimals: 0.1 is written as "0.100000".
class omUserPreferenceFloat final : public omTypedUserPreference<float> {
public:
    omUserPreferenceFloat() : omTypedUserPreference(0.0f) {}
    omString::IString text(const ValueType& of) const override;
    const char16_t* typeName() const override { return u"float"; }
};

// "left,top,right,bottom".
class omUserPreferenceRect final : public omTypedUserPreference<omPreferenceRect> {
public:
    omUserPreferenceRect() : omTypedUserPreference(omPreferenceRect()) {}
    omString::IString text(const ValueType& of) const override;
    const char16_t* typeName() const override { return u"rect"; }
};

// "YYYY-MM-DD:hh:mm:ss", the year blank-padded to four places.
class omUserPreferenceDate final : public omTypedUserPreference<omDateTime> {
public:
    omUserPreferenceDate();
    omString::IString text(const ValueType& of) const override;
    const char16_t* typeName() const override { return u"date"; }
};

// "red,green,blue,alpha" with six decimals each; values are snapped (PaintColor::clamp).
class omUserPreferenceColor final : public omTypedUserPreference<PaintColor> {
public:
    omUserPreferenceColor();
    omString::IString text(const ValueType& of) const override;
    const char16_t* typeName() const override { return u"color"; }
};

// "x,y".
class omUserPreferencePoint final : public omTypedUserPreference<omPreferencePoint> {
public:
    omUserPreferencePoint() : omTypedUserPreference(omPreferencePoint()) {}
    omString::IString text(const ValueType& of) const override;
    const char16_t* typeName() const override { return u"point"; }
};

// Objects whose state follows the preferences: a reset of the preferences reaches every registered
// handler in three passes, in registration order. Subclass constructors add the handler and
// destructors remove it.
class omPreferenceResetEventHandler {
public:
    virtual ~omPreferenceResetEventHandler();

    // Each does nothing by default; flags are passed through as the caller gave them.
    virtual void preResetPreferences(int flags);
    virtual void resetPreferences(int flags);
    virtual void postResetPreferences(int flags);

    // Appends a handler (no duplicate check); null is ignored.
    static void addHandler(omPreferenceResetEventHandler* handler);
    // Removes the first entry equal to handler; the others keep their order.
    static void removeHandler(omPreferenceResetEventHandler* handler);
    // The pre-reset pass, then the reset pass, then (with withPostPass, when any handler is
    // registered) the post-reset pass. After each call the pending Qt events other than user input
    // and socket notifications are processed, when there is a Qt application. Handlers added or
    // removed by those events shift the pass in progress.
    static void broadcastReset(int flags, bool withPostPass);
};
