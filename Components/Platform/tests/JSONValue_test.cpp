/*
 * Parses JSON texts with omJSONValue::parse and checks the resulting tree, the typed getters, date
 * reading, cloning and the diagnostic line written for refused texts. Most failure tests go
 * through parseQuietly, which captures standard error around one parse; asObject and asArray check
 * the kind before they cast. yajl's own tree parser serves as the reference for what is accepted.
 * Some tests change the locale or the time zone of the whole process, and scope objects limit that
 * to the test.
 */
#include "Platform/JSONValue.h"

#include <yajl/yajl_tree.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/Base/tests/LocaleScope.h"

namespace {

using omString::CString;

// Built from the length, so zero bytes inside the text survive the conversion.
std::string str(const CString& text) {
    return std::string(text.c_str(), static_cast<std::size_t>(text.length()));
}

// Parses with the standard error stream captured.
omJSONValuePtr parseQuietly(const std::string& text, std::string* diagnostics = nullptr) {
    // GoogleTest allows one capture of standard error at a time, so this must not be called while
    // a test holds a capture of its own.
    testing::internal::CaptureStderr();
    omJSONValuePtr value = omJSONValue::parse(text.c_str());
    const std::string written = testing::internal::GetCapturedStderr();
    if (diagnostics != nullptr) {
        *diagnostics = written;
    }
    return value;
}

// The reference points into the caller's tree, so the pointer must be kept in a variable for as
// long as the reference is used.
const omJSONObject& asObject(const omJSONValuePtr& value) {
    EXPECT_TRUE(value && value->getKind() == omJSONValue::kObject);
    return static_cast<const omJSONObject&>(*value);
}

const omJSONArray& asArray(const omJSONValuePtr& value) {
    EXPECT_TRUE(value && value->getKind() == omJSONValue::kArray);
    return static_cast<const omJSONArray&>(*value);
}

TEST(omJSONValue, EachJSONKindBecomesItsClass) {
    const omJSONValuePtr root = omJSONValue::parse(R"([1, 1.5, "s", true, null, false, [], {}])");
    const omJSONArray::List& items = asArray(root).getValue();
    // In step with the elements of the text above; a new element needs its kind at the same
    // position.
    const std::int32_t kinds[] = {omJSONValue::kLongLong, omJSONValue::kDouble, omJSONValue::kString,
                                  omJSONValue::kBoolean,  omJSONValue::kNull,   omJSONValue::kBoolean,
                                  omJSONValue::kArray,    omJSONValue::kObject};
    ASSERT_EQ(items.size(), std::size(kinds));
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->getKind(), kinds[i]) << "element " << i;
    }
    EXPECT_EQ(static_cast<const omJSONLongLong&>(*items[0]).getValue(), 1);
    EXPECT_EQ(static_cast<const omJSONDouble&>(*items[1]).getValue(), 1.5);
    EXPECT_EQ(str(static_cast<const omJSONString&>(*items[2]).getValue()), "s");
    EXPECT_TRUE(static_cast<const omJSONBoolean&>(*items[3]).getValue());
    EXPECT_FALSE(static_cast<const omJSONBoolean&>(*items[5]).getValue());
}

TEST(omJSONValue, NumbersAreIntegersWhenTheyFitElseDoubles) {
    struct Case {
        const char* text;
        std::int32_t kind;
        double value;
    };
    // The form of the text decides first: a fraction or an exponent makes a double, even for 1.0
    // and 1e2. Plain digits become a 64-bit integer if they fit, so -9223372036854775808 is an
    // integer and -9223372036854775809 a double. 4.9e-324 is the smallest positive double and must
    // not turn into zero.
    const Case cases[] = {
        {"0", omJSONValue::kLongLong, 0},
        {"-0", omJSONValue::kLongLong, 0},
        {"9223372036854775807", omJSONValue::kLongLong, 9223372036854775807.0},
        {"-9223372036854775808", omJSONValue::kLongLong, -9223372036854775808.0},
        {"12345678901234567890", omJSONValue::kDouble, 12345678901234567890.0},
        {"-9223372036854775809", omJSONValue::kDouble, -9223372036854775809.0},
        {"1.0", omJSONValue::kDouble, 1.0},
        {"1e2", omJSONValue::kDouble, 100.0},
        {"-2.5E-3", omJSONValue::kDouble, -0.0025},
        {"4.9e-324", omJSONValue::kDouble, 4.9e-324},
    };
    for (const Case& c : cases) {
        const omJSONValuePtr value = omJSONValue::parse(c.text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(value->getKind(), c.kind) << c.text;
        if (c.kind == omJSONValue::kLongLong) {
            // Compared as doubles, which near the limits no longer tell neighbouring integers
            // apart; the smallest value is therefore checked exactly after the loop.
            EXPECT_EQ(static_cast<double>(static_cast<const omJSONLongLong&>(*value).getValue()), c.value);
        } else {
            EXPECT_EQ(static_cast<const omJSONDouble&>(*value).getValue(), c.value) << c.text;
        }
    }
    EXPECT_EQ(static_cast<const omJSONLongLong&>(*omJSONValue::parse("-9223372036854775808")).getValue(),
              INT64_MIN);
}

TEST(omJSONValue, NumbersAreReadInTheCFormWhateverTheLocale) {
    // German uses a decimal comma, and strtod follows the locale: it would stop at the point and
    // read 1.5 as 1.
    QS_USE_LOCALE("de_DE.UTF-8");
    const omJSONValuePtr value = omJSONValue::parse("[1.5, 2e-1]");
    const omJSONArray::List& items = asArray(value).getValue();
    EXPECT_EQ(static_cast<const omJSONDouble&>(*items[0]).getValue(), 1.5);
    EXPECT_EQ(static_cast<const omJSONDouble&>(*items[1]).getValue(), 0.2);
    EXPECT_FALSE(parseQuietly("1,5")) << "a comma is no decimal separator";
}

// A number beyond the double range has no value to store: the text as a whole cannot be
// represented, wherever the number stands.
TEST(omJSONValue, ANumberBeyondTheDoubleRangeFailsTheWholeText) {
    // The exponent alone does not decide: 123456789e301 is about 1.2e309 and 0.000001e315 is
    // 1e309, both above the largest double of about 1.8e308. The exponent of twenty nines does not
    // even fit a 64-bit integer.
    for (const char* text : {"1e999", "-1e999", "[1, 1e999]", R"({"a": {"b": [1e999]}})",
                             "1e99999999999999999999", "123456789e301", "0.000001e315"}) {
        std::string diagnostics;
        EXPECT_FALSE(parseQuietly(text, &diagnostics)) << text;
        // Searching backwards from position 0 makes this a prefix test; the rest of the line may
        // vary.
        EXPECT_EQ(diagnostics.rfind("parse_error:  number beyond the double range: ", 0), 0u) << diagnostics;
        EXPECT_EQ(diagnostics.back(), '\n');
    }
}

// A number too small for a double reads as zero of its sign, as other JSON readers have it.
TEST(omJSONValue, ANumberBelowTheDoubleRangeReadsAsZero) {
    // Again the digits count as well as the exponent: 0.0000000001e-320 is 1e-330 and 123456e-335
    // about 1.2e-330, both far below the smallest double of 4.9e-324.
    for (const char* text : {"1e-400", "-1e-400", "[1e-400]", "0.0000000001e-320", "123456e-335",
                             "1e-99999999999999999999", "-0.5E-330"}) {
        std::string diagnostics;
        const omJSONValuePtr value = parseQuietly(text, &diagnostics);
        ASSERT_TRUE(value) << text << ": " << diagnostics;
        const omJSONValue* number = value.get();
        // One of the texts wraps its number in an array, so the number is taken out first.
        if (number->getKind() == omJSONValue::kArray) {
            number = asArray(value).getValue().at(0).get();
        }
        ASSERT_EQ(number->getKind(), omJSONValue::kDouble) << text;
        const double read = static_cast<const omJSONDouble*>(number)->getValue();
        EXPECT_EQ(read, 0.0) << text;
        // -0.0 compares equal to 0.0, so the sign needs its own check. The text in the array
        // starts with a bracket and expects a positive zero.
        EXPECT_EQ(std::signbit(read), text[0] == '-') << text;
    }
}

TEST(omJSONValue, ObjectsKeepTheLastDuplicateAndOrderKeysByTheirBytes) {
    const omJSONValuePtr twice = omJSONValue::parse(R"({"a": 1, "a": 2})");
    const omJSONObject& duplicates = asObject(twice);
    ASSERT_EQ(duplicates.getValue().size(), 1u);
    EXPECT_EQ(duplicates.getLongLong("a", 0), 2);

    // The empty key comes first, capital B (0x42) before small a (0x61), and "a" before the longer
    // "ab". Compared as signed characters, 0xC3 would be negative and sort before all letters.
    const omJSONValuePtr root =
        omJSONValue::parse(R"({"b": 1, "a": 2, "\u00e9": 3, "B": 4, "": 5, "ab": 6})");
    std::vector<std::string> keys;
    for (const auto& [key, value] : asObject(root).getValue()) {
        keys.push_back(str(key));
    }
    // Unsigned bytes: "é" (0xC3 0xA9) sorts after every ASCII key.
    EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "a", "ab", "b", "\xc3\xa9"}));
}

TEST(omJSONValue, StringsKeepTheirBytes) {
    const omJSONValuePtr root = omJSONValue::parse(R"(["a\u0000b", "\u00e9\ud83d\ude00", "tab\tquote\""])");
    const omJSONArray::List& items = asArray(root).getValue();
    EXPECT_EQ(str(static_cast<const omJSONString&>(*items[0]).getValue()), std::string("a\0b", 3));
    EXPECT_EQ(str(static_cast<const omJSONString&>(*items[1]).getValue()), "\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(str(static_cast<const omJSONString&>(*items[2]).getValue()), "tab\tquote\"");
    // A text with its length is read whole: a zero byte outside a string refuses it.
    testing::internal::CaptureStderr();
    // The explicit lengths count the zero bytes: "[1]", a zero and "garbage" make 11. Read as a C
    // string, this text would end after "[1]" and be accepted.
    EXPECT_FALSE(omJSONValue::parse(CString("[1]\0garbage", 11)));
    EXPECT_FALSE(omJSONValue::parse(CString("123\0", 4)));
    EXPECT_FALSE(omJSONValue::parse(CString("[\"a\0b\"]", 7))) << "nor is it a character of a string";
    EXPECT_FALSE(omJSONValue::parse(CString("/*\0*/1", 6))) << "nor of a block comment";
    EXPECT_FALSE(omJSONValue::parse(CString("// \0\n1", 6))) << "nor of a line comment";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("parse_error:"), std::string::npos);
    EXPECT_TRUE(omJSONValue::parse(CString("[1] ", 4)));
}

TEST(omJSONValue, GettersGiveTheirDefaultForOtherKinds) {
    // The getters convert in one case only: an integer read as a boolean, where 0 is false and 7
    // is true. An integer is not read as a double nor a double as an integer. The defaults differ
    // from what a conversion would give, so a wrong conversion shows.
    const omJSONValuePtr root = omJSONValue::parse(
        R"({"int5": 5, "int0": 0, "int7": 7, "real": 5.0, "yes": true, "text": "t", "null": null,
            "empty": "", "list": [1]})");
    const omJSONObject& o = asObject(root);

    EXPECT_EQ(o.getDouble("int5", -1.0), -1.0);
    EXPECT_EQ(o.getDouble("real", -1.0), 5.0);
    EXPECT_FALSE(o.getBoolean("int0", true));
    EXPECT_TRUE(o.getBoolean("int7", false));
    EXPECT_TRUE(o.getBoolean("yes", false));
    EXPECT_TRUE(o.getBoolean("real", true)) << "a double is no boolean";
    EXPECT_FALSE(o.getBoolean("text", false));
    EXPECT_EQ(o.getLongLong("real", -1), -1);
    EXPECT_EQ(o.getLongLong("int5", -1), 5);
    EXPECT_EQ(str(o.getString("text", "d")), "t");
    EXPECT_EQ(str(o.getString("int5", "d")), "d");
    EXPECT_EQ(str(o.getString("missing", "d")), "d");
    EXPECT_EQ(o.getTime("empty", 42), -1) << "an empty string is a failed date, not the default";
    EXPECT_EQ(o.getTime("int5", 42), 42);
    EXPECT_EQ(o.getTime("missing", 42), 42);
    EXPECT_EQ(o.getLongLong("Int5", -1), -1) << "keys compare with letter case";

    EXPECT_EQ(o.findBoolean("yes")->getValue(), true);
    // The find methods demand the exact class and give null otherwise, so an integer that
    // getBoolean would convert is not found here.
    EXPECT_EQ(o.findBoolean("int0"), nullptr);
    EXPECT_EQ(o.findDouble("int5"), nullptr);
    EXPECT_EQ(o.findLongLong("real"), nullptr);
    EXPECT_EQ(o.findString("null"), nullptr);
    EXPECT_EQ(o.findString("list"), nullptr);
    EXPECT_EQ(str(o.findString("text")->getValue()), "t");
}

// Sets TZ for one scope; mktime and tzset read it.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone) {
        // getenv returns a pointer into the environment, which setenv may change, so the old value
        // is copied before the new one is set.
        const char* old = std::getenv("TZ");
        m_hadOld = old != nullptr;
        if (m_hadOld) {
            m_old = old;
        }
        // The 1 replaces an existing value; tzset then makes the C library take up the new zone.
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneScope() {
        // A variable that was not set before is removed again, not left empty, since an empty TZ
        // means UTC and not the system's zone.
        if (m_hadOld) {
            setenv("TZ", m_old.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool m_hadOld = false;
    std::string m_old;
};

TEST(omJSONString, ToTimeReadsBothFormsAsUTCInEveryZoneAndSeason) {
    // One date on each side of the daylight saving change: in March the northern zones of the test
    // are on standard time and the southern one on daylight time, in July the other way round.
    constexpr std::int64_t kMarch5 = 1394013600;  // 2014-03-05 10:00:00 UTC
    constexpr std::int64_t kJuly20 = 1405872000;  // 2014-07-20 16:00:00 UTC
    struct Case {
        const char* text;
        std::int64_t seconds;
    };
    // The comma may follow the day or the month, and the month may be shortened or in small
    // letters.
    const Case cases[] = {
        {"March 5, 2014 10:00:00", kMarch5}, {"March, 5 2014 10:00:00", kMarch5},
        {"mar 5, 2014 10:00:00", kMarch5},   {"July 20, 2014 16:00:00", kJuly20},
        {"Jul, 20 2014 16:00:00", kJuly20},
    };
    // Standard time only, northern and southern daylight saving, a half-hour zone.
    for (const char* zone : {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "CET-1CEST,M3.5.0,M10.5.0/3",
                             "ACST-9:30ACDT,M10.1.0,M4.1.0/3", "Asia/Tokyo", "America/Los_Angeles"}) {
        TimeZoneScope scope(zone);
        for (const Case& c : cases) {
            // Taken as local time, the March date in the EST zone would come out 18000 seconds
            // later, and the July date 14400, because daylight saving shifts the offset by an
            // hour. One fixed correction would thus pass in one season and fail in the other.
            EXPECT_EQ(omJSONString(c.text).toTime(), c.seconds) << c.text << " in " << zone;
        }
        EXPECT_EQ(omJSONString("").toTime(), -1);
        // Only "not positive" is required of an unreadable date, in every zone; the exact value -1
        // is checked for the empty string alone.
        EXPECT_LE(omJSONString("not a date").toTime(), 0) << zone;
        EXPECT_LE(omJSONString("Smarch 5, 2014 10:00:00").toTime(), 0) << zone;
    }
}

TEST(omJSONValue, ConstructorsAndCloneCopyDeeply) {
    omJSONArray::List list{new omJSONLongLong(1), new omJSONString("x")};
    omJSONObject::Map map{{"k", new omJSONArray(list)}};
    const omJSONObject object(map);
    const omJSONArray array(list);

    // Emptying the sources must leave the array and the object as they were, the list nested under
    // "k" included.
    list.clear();
    map.clear();
    ASSERT_EQ(array.getValue().size(), 2u);
    const auto& inner = asArray(object.getValue().at("k")).getValue();
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(str(static_cast<const omJSONString&>(*inner[1]).getValue()), "x");

    // Comparing addresses shows that the clone has its own nodes at both levels; the values alone
    // would be equal for shared nodes too.
    const omJSONValuePtr copy = object.clone();
    const omJSONObject& copied = asObject(copy);
    EXPECT_NE(copied.getValue().at("k").get(), object.getValue().at("k").get()) << "no node is shared";
    const auto& copiedInner = asArray(copied.getValue().at("k")).getValue();
    EXPECT_NE(copiedInner[0].get(), inner[0].get());
    EXPECT_EQ(static_cast<const omJSONLongLong&>(*copiedInner[0]).getValue(), 1);

    // The simple kinds are checked through the base class, so clone must return the right class
    // and a new object for each.
    for (const omJSONValuePtr& value :
         {omJSONValuePtr(new omJSONDouble(2.5)), omJSONValuePtr(new omJSONBoolean(true)),
          omJSONValuePtr(new omJSONNull())}) {
        const omJSONValuePtr twin = value->clone();
        EXPECT_NE(twin.get(), value.get());
        EXPECT_EQ(twin->getKind(), value->getKind());
    }
    EXPECT_EQ(static_cast<const omJSONDouble&>(*omJSONDouble(2.5).clone()).getValue(), 2.5);
}

TEST(omJSONValue, NestingIsLimited) {
    // For depth 2 this gives "[[]]". The limit itself must still parse; one level more must fail.
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(omJSONValue::parse(nested(omJSONValue::kMaxDepth).c_str()));
    std::string diagnostics;
    EXPECT_FALSE(parseQuietly(nested(omJSONValue::kMaxDepth + 1), &diagnostics));
    EXPECT_EQ(diagnostics, "parse_error:  JSON text nested deeper than 512 levels\n");
    // A hostile body of a million brackets fails the same way, without exhausting the stack.
    EXPECT_FALSE(parseQuietly(std::string(1000000, '['), &diagnostics));
    EXPECT_EQ(diagnostics, "parse_error:  JSON text nested deeper than 512 levels\n");
    std::string objects;
    // The loop includes the limit, so it opens one object more than is allowed: objects count
    // towards the depth like arrays.
    for (int i = 0; i <= omJSONValue::kMaxDepth; ++i) {
        objects += "{\"a\":";
    }
    EXPECT_FALSE(parseQuietly(objects + "1" + std::string(omJSONValue::kMaxDepth + 1, '}')));
}

// The tree comes from yajl's events rather than its own tree, with the same grammar: what its
// tree parser accepts is accepted, and what it refuses gives the same message on the diagnostic
// line. (The excerpt below the message may differ: here its arrow points at the fault, while the
// tree parser's points at the start of the text.)
TEST(omJSONValue, AcceptsAndRefusesWhatTheYajlTreeParserDoes) {
    // No results are listed, because the tree parser decides for each text. They cover cut-off and
    // trailing text, commas, comments, bad UTF-8, bad escapes, odd white space and malformed
    // numbers. A text added here needs no expected value.
    const char* texts[] = {
        "[1,2",           "{\"a\":1,}",     "[1] x",          "",         "   ",         "[\"\xff\"]",
        "[1 /* c */, 2]", "// line\n[3]",   "{\"a\" 1}",      "tru",      "[01]",        "\"\\x\"",
        "[1,]",           "{\"a\":[{}]}",   "\"unterminated", "[1]\n[2]", "nul",         "-",
        "{1:2}",          " \t\n\"x\"\r\n", "[.5]",           "[1.]",     "[\"\\u12\"]", "[\"\\ud800\"]",
        "\f[1]\f",        "[1 /* c */]\v",
    };
    for (const char* text : texts) {
        char error[1024];
        yajl_val tree = yajl_tree_parse(text, error, sizeof error);
        std::string diagnostics;
        const omJSONValuePtr ours = parseQuietly(text, &diagnostics);
        EXPECT_EQ(tree != nullptr, ours != nullptr) << text;
        if (tree == nullptr) {
            // yajl's message spans several lines; cutting at the first line break drops the
            // excerpt, which may differ.
            const std::string message(error, std::strcspn(error, "\n"));
            EXPECT_EQ(diagnostics.substr(0, diagnostics.find('\n')), "parse_error:  " + message) << text;
            EXPECT_EQ(diagnostics.back(), '\n');
        } else {
            // An accepted text must write nothing at all to standard error.
            EXPECT_EQ(diagnostics, "") << text;
            // The tree belongs to the caller, and there is one to free only when the parse
            // succeeded.
            yajl_tree_free(tree);
        }
    }
}

TEST(omJSONValue, AnUnterminatedArrayWritesYajlsMessage) {
    std::string diagnostics;
    EXPECT_FALSE(parseQuietly("[1, 2", &diagnostics));
    // Only the start is compared, since the wording after it is yajl's own. "[1, 2" ends where a
    // comma or a bracket must follow.
    EXPECT_EQ(diagnostics.rfind("parse_error:  parse error: premature EOF", 0), 0u) << diagnostics;
    EXPECT_FALSE(parseQuietly("", &diagnostics));
    testing::internal::CaptureStderr();
    // The cast picks the overload for C strings. A null text is refused like a malformed one, with
    // a null result and a diagnostic line.
    EXPECT_FALSE(omJSONValue::parse(static_cast<const char*>(nullptr)));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("parse_error:"), std::string::npos);
}

}  // namespace
