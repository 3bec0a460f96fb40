// Typed user preferences: registration, lookup, text forms, reset, the dump and the reset handlers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Base/DebugOutput.h"
#include "Base/tests/LocaleScope.h"
#include "XML/UserPreferences.h"
#include "XMLTestSupport.h"

namespace {

using omString::IString;
using xmltest::utf8;

// Walks the registry in its own order and does not sort, so comparing the result with a literal
// list checks the iteration order as well as the set of keys.
std::vector<std::string> keys(const omPersistentDataRegistry& registry) {
    std::vector<std::string> names;
    for (auto entry = registry.begin(); entry != registry.end(); ++entry) {
        names.push_back(utf8(entry.key()));
    }
    return names;
}

TEST(UserPreferences, ASecondRegistrationKeepsTheValueAndTakesTheNewDefault) {
    // The returned reference is the live storage of the preference: it starts at the default, and
    // assigning through it is how the value changes.
    int& zoom = omUserPreference::registerInt(u"test: Max Zoom Level", 3200, 0);
    EXPECT_EQ(zoom, 3200);
    zoom = 6400;
    // The same key with the same type gives back the same storage. The value 6400 stays, while the
    // default becomes 1600 and the category 2, which the lookup below confirms.
    int& again = omUserPreference::registerInt(u"test: Max Zoom Level", 1600, 2);
    EXPECT_EQ(&again, &zoom);
    EXPECT_EQ(again, 6400);
    auto* preference =
        dynamic_cast<omUserPreferenceInt*>(omUserPreference::registry().find(u"test: Max Zoom Level"));
    ASSERT_NE(preference, nullptr);
    EXPECT_EQ(preference->defaultValue, 1600);
    EXPECT_EQ(preference->category(), 2);
    // The reset puts the current default into the existing storage, so zoom reads 1600 and not the
    // 3200 of the first registration.
    omUserPreference::resetByName(u"test: Max Zoom Level");
    EXPECT_EQ(zoom, 1600);
    omUserPreference::resetByName(u"test: no such key");  // nothing happens
    EXPECT_EQ(omUserPreference::lookupInt(u"test: Max Zoom Level"), 1600);
}

TEST(UserPreferences, ARegistrationOfAnotherTypeReplacesThePreferenceButNotItsValue) {
    omPersistentDataRegistry registry;
    int& fromFile = omUserPreference::registerInt(registry, u"Left Handed", 0);
    fromFile = 1;
    bool& left = omUserPreference::registerBool(registry, u"Left Handed", true);
    EXPECT_TRUE(left) << "a new preference starts at its default";
    EXPECT_NE(dynamic_cast<omUserPreferenceBool*>(registry.find(u"Left Handed")), nullptr);
    fromFile = 5;  // the int outlived its place in the registry
    // The bool took the int's place under the shared key, so the registry still holds one entry.
    EXPECT_EQ(registry.size(), 1);
}

TEST(UserPreferences, LookupsOfMissingKeysGiveTheStartingValues) {
    // A missing key is no error: each typed lookup answers with a starting value. For a rectangle
    // that is 0, 0, 1, 1, not four zeros.
    const omPreferenceRect rect = omUserPreference::lookupRect(u"test: missing rect");
    EXPECT_EQ(rect, (omPreferenceRect{0, 0, 1, 1}));
    const PaintColor color = omUserPreference::lookupColor(u"test: missing colour");
    // The colour parts add up to 0 while alpha is 1, so a missing colour is opaque rather than
    // transparent.
    EXPECT_EQ(color.red + color.green + color.blue, 0.0f);
    EXPECT_EQ(color.alpha, 1.0f);
    EXPECT_EQ(omUserPreference::lookupPoint(u"test: missing point"), (omPreferencePoint{0, 0}));
    EXPECT_FALSE(omUserPreference::lookupBool(u"test: missing bool"));
    EXPECT_TRUE(omUserPreference::lookupString(u"test: missing string").isEmpty());
    EXPECT_EQ(omUserPreference::lookupUInt(u"test: missing uint"), 0u);
    EXPECT_EQ(omUserPreference::lookupFloat(u"test: missing float"), 0.0f);
    // A missing date reads as the current time, which no literal can match. The result is held
    // between a clock reading taken before the lookup and one taken after it.
    const omDateTime before = omDateTime::now();
    const omDateTime date = omUserPreference::lookupDate(u"test: missing date");
    EXPECT_LE(before, date);
    EXPECT_LE(date, omDateTime::now());
    // A lookup of an existing key of another type replaces it as a registration would.
    omUserPreference::registerString(u"test: typed", u"text", 0);
    // The stored text is not converted to a number; the int that takes its place starts at 0.
    EXPECT_EQ(omUserPreference::lookupInt(u"test: typed"), 0);
}

TEST(UserPreferences, KeysAreOrderedByCodeUnitAndCaseMatters) {
    omPersistentDataRegistry registry;
    // The keys go in unsorted. By code unit the capitals (0x41, 0x42) come before the small
    // letters (0x61, 0x62), and "a b" comes before "ab" because a space (0x20) is less than b.
    for (const char16_t* key : {u"b", u"ab", u"B", u"a", u"a b", u"A"}) {
        omUserPreference::registerBool(registry, key, false);
    }
    EXPECT_EQ(keys(registry), (std::vector<std::string>{"A", "B", "a", "a b", "ab", "b"}));
}

TEST(UserPreferences, ValuesHaveTheirTextFormsWhateverTheLocale) {
    // This locale has a decimal comma, so a text form that followed it would give "12,500000" and
    // fail the table below.
    QS_USE_LOCALE("de_DE.UTF-8");
    omPersistentDataRegistry r;
    // Assigning to the returned reference changes the value but not the default. The float, bool
    // and date entries do this, so a mix-up of valueText and defaultText shows in their rows.
    omUserPreference::registerFloat(r, u"float", 0.1f) = 12.5f;
    omUserPreference::registerBool(r, u"bool", false) = true;
    omUserPreference::registerUInt(r, u"uint", 4000000000u);
    omUserPreference::registerInt(r, u"int", -7);
    omUserPreference::registerString(r, u"string", u"a & b");
    omUserPreference::registerRect(r, u"rect", omPreferenceRect{-1, 2, 300, 400});
    omUserPreference::registerPoint(r, u"point", omPreferencePoint{5, -6});
    omUserPreference::registerColor(r, u"color", PaintColor{1, 0.5f, 0.25f, 0.125f});
    // The year 999 shows the padding: the year is filled to four places with a space, giving "
    // 999", while months, days and times are filled with zeros. The time left out here reads as
    // 00:00:00.
    omUserPreference::registerDate(r, u"date", omDateTime(2024, 3, 5, 7, 8, 9)) = omDateTime(999, 12, 31);
    // The rows must stand in key order, because the loop pairs them with the registry entries by
    // position. A row for a new preference has to go where its key sorts.
    const struct {
        const char* key;
        const char* type;
        const char* value;
        const char* defaultText;
    } expected[] = {
        {"bool", "bool", "true", "false"},
        {"color", "color", "1.000000,0.500000,0.250000,0.125000", "1.000000,0.500000,0.250000,0.125000"},
        {"date", "date", " 999-12-31:00:00:00", "2024-03-05:07:08:09"},
        {"float", "float", "12.500000", "0.100000"},
        {"int", "int", "-7", "-7"},
        {"point", "point", "5,-6", "5,-6"},
        {"rect", "rect", "-1,2,300,400", "-1,2,300,400"},
        {"string", "string", "a & b", "a & b"},
        {"uint", "uint", "4000000000", "4000000000"},
    };
    // This has to stop the test on a mismatch: with more entries than rows, the loop would index
    // past the end of the table.
    ASSERT_EQ(r.size(), int(std::size(expected)));
    int i = 0;
    for (auto entry = r.begin(); entry != r.end(); ++entry, ++i) {
        SCOPED_TRACE(expected[i].key);
        const auto* preference = dynamic_cast<const omUserPreference*>(entry.value());
        ASSERT_NE(preference, nullptr);
        EXPECT_EQ(utf8(entry.key()), expected[i].key);
        EXPECT_EQ(utf8(preference->typeName()), expected[i].type);
        EXPECT_EQ(utf8(preference->valueText()), expected[i].value);
        EXPECT_EQ(utf8(preference->defaultText()), expected[i].defaultText);
    }
}

TEST(UserPreferences, TheApplicationVersionIsAlwaysRegistered) {
    // Nothing in this test registers the key, so it must already be in the shared registry when
    // the test starts.
    auto* version = dynamic_cast<omUserPreferenceString*>(
        omUserPreference::registry().find(u"Current Application Version"));
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->defaultValue.isEmpty());
    EXPECT_EQ(version->category(), 0);
}

TEST(UserPreferences, TheDumpListsEveryEntryWhileEnabled) {
    xmltest::ScratchFolder folder;
    const std::string path = folder.file("prefs.dbg");
    omDebugTools::omDebugOutput output(u"prefs", xmltest::wide(path));
    omPersistentDataRegistry registry;
    omUserPreference::registerInt(registry, u"Max Zoom Level", 3200);
    omUserPreference::registerString(registry, u"Name", u"\xE9t\xE9");
    // A plain omPersistentData is not a preference and has neither type nor value text, so the
    // dump writes the bare key with NULL.
    registry.replace(u"Other", new omPersistentData(u"Other"));
    omUserPreference::dump(registry, output);
    // The output starts disabled, and a dump then does not even create the file.
    EXPECT_FALSE(xmltest::fileExists(path)) << "nothing while disabled";
    output.setEnabled(true);
    omUserPreference::dump(registry, output);
    // The file is read while the output object still lives, so the dump must have reached the disk
    // by the time it returns. The entries come in key order, and the code unit 0xE9 is written as
    // the two UTF-8 bytes C3 A9.
    EXPECT_EQ(xmltest::readFile(path),
              "User Preferences\n{\n   Max Zoom Level (int) = 3200\n   Name (string) = \xC3\xA9t\xC3\xA9\n"
              "   Other = NULL\n}\n");
}

// Records each call as "<name> <pass> <flags>".
class Recorder : public omPreferenceResetEventHandler {
public:
    // Registration comes after the members are set, so a broadcast can record through this object
    // at once. The log is held by reference and must outlive the recorder.
    Recorder(std::vector<std::string>& log, const char* name) : m_log(log), m_name(name) { addHandler(this); }
    // Without the removal, a later broadcast would call a destroyed object.
    ~Recorder() override { removeHandler(this); }
    void preResetPreferences(int flags) override { record("pre", flags); }
    void resetPreferences(int flags) override { record("reset", flags); }
    void postResetPreferences(int flags) override { record("post", flags); }
    std::function<void()> onPre;

private:
    void record(const char* pass, int flags) {
        m_log.push_back(m_name + " " + pass + " " + std::to_string(flags));
        if (onPre && std::string(pass) == "pre") {
            // The exchange empties onPre before the callback runs, so it fires for one pre pass
            // only. A second broadcast therefore adds no further handler.
            std::exchange(onPre, nullptr)();
        }
    }
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST(UserPreferences, AResetReachesEveryHandlerInThreePasses) {
    std::vector<std::string> log;
    Recorder a(log, "a");
    // Declared outside the inner block, so the handler created during the first broadcast outlives
    // b and takes part in the second one.
    std::unique_ptr<Recorder> late;
    {
        Recorder b(log, "b");
        omPreferenceResetEventHandler::addHandler(nullptr);  // ignored
        // A handler added during a pass is reached by that pass: the count is read at every step.
        a.onPre = [&] { late = std::make_unique<Recorder>(log, "late"); };
        // The flags are passed on unchanged and logged in decimal, so 0x0A appears as 10. The
        // second argument asks for the post pass.
        omPreferenceResetEventHandler::broadcastReset(0x0A, true);
        EXPECT_EQ(log,
                  (std::vector<std::string>{"a pre 10", "b pre 10", "late pre 10", "a reset 10", "b reset 10",
                                            "late reset 10", "a post 10", "b post 10", "late post 10"}));
    }
    log.clear();
    omPreferenceResetEventHandler::broadcastReset(1, false);
    EXPECT_EQ(log, (std::vector<std::string>{"a pre 1", "late pre 1", "a reset 1", "late reset 1"}))
        << "b removed itself; no post pass";
}

}  // namespace
