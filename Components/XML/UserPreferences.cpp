#include "XML/UserPreferences.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Base/DebugOutput.h"
#include "XML/ValueText.h"

using omString::IString;

namespace {

// Rectangles, colours and points are formatted into a buffer of 128 UTF-16 units.
constexpr int kMaxListUnits = 127;

IString joined(std::initializer_list<IString> parts) {
    IString text;
    bool first = true;
    for (const IString& part : parts) {
        if (!first) {
            text.append(u',');
        }
        first = false;
        text.append(part);
    }
    return text.length() > kMaxListUnits ? text.substr(0, kMaxListUnits) : text;
}

// Registration: find the key's preference of type P, or replace whatever the key holds by a new one
// whose value is the default; then the default, and the category when one is given.
template <class P>
typename P::ValueType& registerIn(omPersistentDataRegistry& registry, const IString& key,
                                  const typename P::ValueType& defaultValue, const int* category) {
    P* preference = dynamic_cast<P*>(registry.find(key));
    if (!preference) {
        auto created = std::make_unique<P>();
        created->setName(key);
        created->value = defaultValue;
        preference = created.get();
        registry.replace(key, created.release());
    }
    preference->defaultValue = defaultValue;
    if (category) {
        preference->setCategory(*category);
    }
    return preference->value;
}

// Lookup: a missing key or one of another type gets a new preference with its starting values.
template <class P>
typename P::ValueType& lookupIn(omPersistentDataRegistry& registry, const IString& key) {
    P* preference = dynamic_cast<P*>(registry.find(key));
    if (!preference) {
        auto created = std::make_unique<P>();
        created->setName(key);
        preference = created.get();
        registry.replace(key, created.release());
    }
    return preference->value;
}

// Never destroyed: handlers held by other statics leave the list during the exit's destructors, which
// may run after this one's.
std::vector<omPreferenceResetEventHandler*>& resetHandlers() {
    static auto* const handlers = new std::vector<omPreferenceResetEventHandler*>;
    return *handlers;
}

}  // namespace

// --- Text forms ----------------------------------------------------------------------------------

IString omUserPreferenceBool::text(const ValueType& of) const {
    return omXML::formatBool(of);
}
IString omUserPreferenceUInt::text(const ValueType& of) const {
    return omXML::formatUInt(of);
}
IString omUserPreferenceInt::text(const ValueType& of) const {
    return omXML::formatInt(of);
}
IString omUserPreferenceFloat::text(const ValueType& of) const {
    return omXML::formatFloat(of, 6);
}
IString omUserPreferenceRect::text(const ValueType& of) const {
    return joined({omXML::formatInt(of.left), omXML::formatInt(of.top), omXML::formatInt(of.right),
                   omXML::formatInt(of.bottom)});
}

omUserPreferenceDate::omUserPreferenceDate() : omTypedUserPreference(omDateTime::now()) {}
IString omUserPreferenceDate::text(const ValueType& of) const {
    return of.formatDate(u"%Y-%M-%D:%H:%N:%S");
}

omUserPreferenceColor::omUserPreferenceColor() : omTypedUserPreference(PaintColor{0, 0, 0, 1}) {
    value.clamp();
    defaultValue.clamp();
}
IString omUserPreferenceColor::text(const ValueType& of) const {
    return joined({omXML::formatFloat(of.red, 6), omXML::formatFloat(of.green, 6),
                   omXML::formatFloat(of.blue, 6), omXML::formatFloat(of.alpha, 6)});
}

IString omUserPreferencePoint::text(const ValueType& of) const {
    return joined({omXML::formatInt(of.x), omXML::formatInt(of.y)});
}

// --- Registry ------------------------------------------------------------------------------------

omUserPreference::~omUserPreference() = default;

omPersistentDataRegistry& omUserPreference::registry() {
    static omPersistentDataRegistry preferences;
    return preferences;
}

// Always present in the preference file. It lives beside the registry, so every program that uses
// the registry links it.
[[maybe_unused]] static const bool kApplicationVersionRegistered =
    (omUserPreference::registerString(u"Current Application Version", IString(), 0), true);

bool& omUserPreference::registerBool(const IString& key, bool defaultValue, int category) {
    return registerIn<omUserPreferenceBool>(registry(), key, defaultValue, &category);
}
IString& omUserPreference::registerString(const IString& key, const IString& defaultValue, int category) {
    return registerIn<omUserPreferenceString>(registry(), key, defaultValue, &category);
}
std::uint32_t& omUserPreference::registerUInt(const IString& key, std::uint32_t defaultValue, int category) {
    return registerIn<omUserPreferenceUInt>(registry(), key, defaultValue, &category);
}
std::int32_t& omUserPreference::registerInt(const IString& key, std::int32_t defaultValue, int category) {
    return registerIn<omUserPreferenceInt>(registry(), key, defaultValue, &category);
}
float& omUserPreference::registerFloat(const IString& key, float defaultValue) {
    return registerIn<omUserPreferenceFloat>(registry(), key, defaultValue, nullptr);
}
omPreferenceRect& omUserPreference::registerRect(const IString& key, const omPreferenceRect& defaultValue) {
    return registerIn<omUserPreferenceRect>(registry(), key, defaultValue, nullptr);
}
omDateTime& omUserPreference::registerDate(const IString& key, const omDateTime& defaultValue, int category) {
    return registerIn<omUserPreferenceDate>(registry(), key, defaultValue, &category);
}
PaintColor& omUserPreference::registerColor(const IString& key, const PaintColor& defaultValue) {
    return registerIn<omUserPreferenceColor>(registry(), key, defaultValue, nullptr);
}
omPreferencePoint& omUserPreference::registerPoint(const IString& key,
                                                   const omPreferencePoint& defaultValue) {
    return registerIn<omUserPreferencePoint>(registry(), key, defaultValue, nullptr);
}

bool& omUserPreference::registerBool(omPersistentDataRegistry& registry, const IString& key,
                                     bool defaultValue) {
    return registerIn<omUserPreferenceBool>(registry, key, defaultValue, nullptr);
}
IString& omUserPreference::registerString(omPersistentDataRegistry& registry, const IString& key,
                                          const IString& defaultValue) {
    return registerIn<omUserPreferenceString>(registry, key, defaultValue, nullptr);
}
std::uint32_t& omUserPreference::registerUInt(omPersistentDataRegistry& registry, const IString& key,
                                              std::uint32_t defaultValue) {
    return registerIn<omUserPreferenceUInt>(registry, key, defaultValue, nullptr);
}
std::int32_t& omUserPreference::registerInt(omPersistentDataRegistry& registry, const IString& key,
                                            std::int32_t defaultValue) {
    return registerIn<omUserPreferenceInt>(registry, key, defaultValue, nullptr);
}
float& omUserPreference::registerFloat(omPersistentDataRegistry& registry, const IString& key,
                                       float defaultValue) {
    return registerIn<omUserPreferenceFloat>(registry, key, defaultValue, nullptr);
}
omPreferenceRect& omUserPreference::registerRect(omPersistentDataRegistry& registry, const IString& key,
                                                 const omPreferenceRect& defaultValue) {
    return registerIn<omUserPreferenceRect>(registry, key, defaultValue, nullptr);
}
omDateTime& omUserPreference::registerDate(omPersistentDataRegistry& registry, const IString& key,
                                           const omDateTime& defaultValue) {
    return registerIn<omUserPreferenceDate>(registry, key, defaultValue, nullptr);
}
PaintColor& omUserPreference::registerColor(omPersistentDataRegistry& registry, const IString& key,
                                            const PaintColor& defaultValue) {
    return registerIn<omUserPreferenceColor>(registry, key, defaultValue, nullptr);
}
omPreferencePoint& omUserPreference::registerPoint(omPersistentDataRegistry& registry, const IString& key,
                                                   const omPreferencePoint& defaultValue) {
    return registerIn<omUserPreferencePoint>(registry, key, defaultValue, nullptr);
}

bool& omUserPreference::lookupBool(const IString& key) {
    return lookupIn<omUserPreferenceBool>(registry(), key);
}
IString& omUserPreference::lookupString(const IString& key) {
    return lookupIn<omUserPreferenceString>(registry(), key);
}
std::uint32_t& omUserPreference::lookupUInt(const IString& key) {
    return lookupIn<omUserPreferenceUInt>(registry(), key);
}
std::int32_t& omUserPreference::lookupInt(const IString& key) {
    return lookupIn<omUserPreferenceInt>(registry(), key);
}
float& omUserPreference::lookupFloat(const IString& key) {
    return lookupIn<omUserPreferenceFloat>(registry(), key);
}
omPreferenceRect& omUserPreference::lookupRect(const IString& key) {
    return lookupIn<omUserPreferenceRect>(registry(), key);
}
omDateTime& omUserPreference::lookupDate(const IString& key) {
    return lookupIn<omUserPreferenceDate>(registry(), key);
}
PaintColor& omUserPreference::lookupColor(const IString& key) {
    return lookupIn<omUserPreferenceColor>(registry(), key);
}
omPreferencePoint& omUserPreference::lookupPoint(const IString& key) {
    return lookupIn<omUserPreferencePoint>(registry(), key);
}

void omUserPreference::resetByName(const IString& key) {
    registry().resetByName(key);
}

void omUserPreference::dump(const omPersistentDataRegistry& registry, omDebugTools::omDebugOutput& output) {
    if (!output.isEnabled()) {
        return;
    }
    output.beginTitledBlock("User Preferences");
    for (auto entry = registry.begin(); entry != registry.end(); ++entry) {
        if (const auto* preference = dynamic_cast<const omUserPreference*>(entry.value())) {
            output.printf("%S (%S) = %S\n", entry.key().c_str(), preference->typeName(),
                          preference->valueText().c_str());
        } else {
            output.printf("%S = NULL\n", entry.key().c_str());
        }
    }
    output.endBlock();
}

// --- Reset handlers ------------------------------------------------------------------------------

omPreferenceResetEventHandler::~omPreferenceResetEventHandler() = default;

void omPreferenceResetEventHandler::preResetPreferences(int) {}
void omPreferenceResetEventHandler::resetPreferences(int) {}
void omPreferenceResetEventHandler::postResetPreferences(int) {}

void omPreferenceResetEventHandler::addHandler(omPreferenceResetEventHandler* handler) {
    if (handler) {
        resetHandlers().push_back(handler);
    }
}

void omPreferenceResetEventHandler::removeHandler(omPreferenceResetEventHandler* handler) {
    auto& handlers = resetHandlers();
    const auto found = std::find(handlers.begin(), handlers.end(), handler);
    if (found != handlers.end()) {
        handlers.erase(found);
    }
}

void omPreferenceResetEventHandler::broadcastReset(int flags, bool withPostPass) {
    auto& handlers = resetHandlers();
    // The list is read again at every step: the processed events may add or remove handlers.
    const auto pass = [&handlers, flags](void (omPreferenceResetEventHandler::*call)(int)) {
        for (std::size_t i = 0; i < handlers.size(); ++i) {
            (handlers[i]->*call)(flags);
            if (QCoreApplication::instance()) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                                QEventLoop::ExcludeSocketNotifiers);
            }
        }
    };
    pass(&omPreferenceResetEventHandler::preResetPreferences);
    pass(&omPreferenceResetEventHandler::resetPreferences);
    if (withPostPass && !handlers.empty()) {
        pass(&omPreferenceResetEventHandler::postResetPreferences);
    }
}
