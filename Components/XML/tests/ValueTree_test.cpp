// The value tree: ownership and reference counts, null entries, key order, typed getters, the number
// conversions and the text forms.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "Image/Memory/KVMemoryImg.h"
#include "XML/ValueTree.h"
#include "XMLTestSupport.h"

namespace {

using omString::IString;
using xmltest::utf8;

// A string value that reports its deletion.
class TrackedValue : public omStringValue {
public:
    // The flag is held by reference, so it must outlive the value; the tests declare it before the
    // tree that holds the value.
    explicit TrackedValue(bool& deleted) : omStringValue(IString(u"tracked")), m_deleted(deleted) {}
    ~TrackedValue() override { m_deleted = true; }

private:
    bool& m_deleted;
};

// An in-memory image that reports its deletion.
class CountedImage : public ilKVMemoryImg {
public:
    CountedImage(int width, int height, bool* deleted = nullptr)
        : ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved), m_deleted(deleted) {}
    ~CountedImage() override {
        // The flag is optional; without one the image goes silently.
        if (m_deleted) {
            *m_deleted = true;
        }
    }

private:
    bool* m_deleted;
};

TEST(ValueTree, ANodeNeverRetainedGoesWithOneRelease) {
    bool deleted = false;
    (new TrackedValue(deleted))->release();
    EXPECT_TRUE(deleted);

    bool second = false;
    auto* value = new TrackedValue(second);
    // A new value starts with a count of 0, so two retains and one release leave 1. The release
    // above, on a value never retained, deletes it as well.
    value->retain();
    value->retain();
    value->release();
    EXPECT_FALSE(second);
    EXPECT_EQ(value->referenceCount(), 1u);
    value->release();
    EXPECT_TRUE(second) << "a count of 1 deletes";
}

TEST(ValueTree, ContainersOwnOneReferenceOfEachChild) {
    bool kept = false;
    bool owned = false;
    auto* shared = new TrackedValue(kept);
    shared->retain();  // the test's own reference
    auto* root = new omDictionary;
    // The root needs a reference of its own, which the release below drops. The list gets its
    // single reference from being stored in the root.
    root->retain();
    auto* list = new omArray;
    root->setValueForKey(u"list", list);
    list->append(shared);
    list->append(new TrackedValue(owned));
    // One reference is the test's and one the list's. Adding an entry takes a reference, so a
    // freshly created value can be passed straight in and is then owned by its container.
    EXPECT_EQ(shared->referenceCount(), 2u);
    EXPECT_EQ(list->referenceCount(), 1u);

    // The root's count falls from 1 to 0, which releases the list and, through it, both children.
    // The shared value survives on the test's reference.
    root->release();
    EXPECT_TRUE(owned) << "releasing the root releases the whole tree";
    EXPECT_FALSE(kept);
    EXPECT_EQ(shared->referenceCount(), 1u);
    shared->release();
    EXPECT_TRUE(kept);
}

TEST(ValueTree, ReplacingAnEntryByItselfKeepsItAliveWithTheSameCount) {
    bool deleted = false;
    // Containers also work as locals; the destructor then gives up the references to the entries.
    omArray array;
    auto* value = new TrackedValue(deleted);
    array.append(value);
    // The array holds the only reference. If the old entry were released before the new one was
    // retained, the count would reach 0 and delete the very value being stored.
    EXPECT_TRUE(array.replaceAt(0, value));
    EXPECT_FALSE(deleted);
    EXPECT_EQ(value->referenceCount(), 1u);
    EXPECT_EQ(array.valueAt(0), value);

    omDictionary dictionary;
    dictionary.setValueForKey(u"k", value);
    dictionary.setValueForKey(u"k", value);
    // One reference is the array's and one the dictionary's; setting the same pair twice did not
    // add a third.
    EXPECT_EQ(value->referenceCount(), 2u);

    bool replaced = false;
    auto* other = new TrackedValue(replaced);
    array.append(other);
    // Replacing by null empties the slot but keeps it, so the count stays 2. Only removeAt
    // shortens the array.
    EXPECT_TRUE(array.replaceAt(1, nullptr));
    EXPECT_TRUE(replaced) << "the old entry was released";
    EXPECT_EQ(array.count(), 2);
    EXPECT_EQ(array.valueAt(1), nullptr);
}

TEST(ValueTree, IndicesOutsideTheArrayAreRefused) {
    omArray array;
    array.append(new omNumberValue(1));
    array.append(nullptr);
    EXPECT_EQ(array.count(), 2);
    // Two entries make 0 and 1 the valid indices. The loop tries the index just below, the one
    // just past the end and the smallest possible one.
    for (std::int32_t index : {-1, 2, std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_EQ(array.valueAt(index), nullptr) << index;
        EXPECT_EQ(array.numberAt(index), nullptr) << index;
        EXPECT_TRUE(array.stringAt(index).isEmpty()) << index;
        EXPECT_FALSE(array.replaceAt(index, nullptr)) << index;
        EXPECT_FALSE(array.removeAt(index)) << index;
    }
    EXPECT_TRUE(array.stringAt(1).isEmpty()) << "a null entry reads as empty text";
    EXPECT_EQ(utf8(array.stringAt(0)), "1");
    EXPECT_TRUE(array.removeAt(0));
    EXPECT_EQ(array.count(), 1);
    // A null is also the answer for an index out of range, so the count of 1 checked before is
    // what shows that this null is the entry that moved down.
    EXPECT_EQ(array.valueAt(0), nullptr) << "later entries moved down";
}

TEST(ValueTree, ANullValueUnderAKeyIsAnEntry) {
    omDictionary dictionary;
    dictionary.setValueForKey(u"nothing", nullptr);
    EXPECT_EQ(dictionary.count(), 1);
    // valueForKey gives null both for a missing key and for a null entry. The count, or the result
    // of removeValueForKey, tells the two apart.
    EXPECT_EQ(dictionary.valueForKey(u"nothing"), nullptr);
    EXPECT_TRUE(dictionary.stringForKey(u"nothing").isEmpty());
    EXPECT_TRUE(dictionary.removeValueForKey(u"nothing"));
    EXPECT_FALSE(dictionary.removeValueForKey(u"nothing"));
    EXPECT_EQ(dictionary.count(), 0);
}

TEST(ValueTree, GettersOfAnotherClassGiveNull) {
    auto* root = new omDictionary;
    root->setValueForKey(u"array", new omArray);
    root->setValueForKey(u"dict", new omDictionary);
    root->setValueForKey(u"number", new omNumberValue(2.5));
    root->setValueForKey(u"text", new omStringValue(IString(u"x")));
    // The typed getters check the class of the stored value and answer null on a mismatch, so a
    // caller must test the result even when the key is known to exist.
    EXPECT_NE(root->arrayForKey(u"array"), nullptr);
    EXPECT_EQ(root->arrayForKey(u"dict"), nullptr);
    EXPECT_NE(root->dictionaryForKey(u"dict"), nullptr);
    EXPECT_EQ(root->dictionaryForKey(u"number"), nullptr);
    EXPECT_NE(root->numberForKey(u"number"), nullptr);
    EXPECT_EQ(root->numberForKey(u"text"), nullptr);
    EXPECT_EQ(root->numberForKey(u"absent"), nullptr);
    EXPECT_EQ(utf8(root->stringForKey(u"text")), "x");
    // stringForKey is not strict about the class: it gives the text form of a number as well.
    EXPECT_EQ(utf8(root->stringForKey(u"number")), "2.5");

    // The pointer is borrowed from the root and is not released here; it is of no use after the
    // root is released below.
    auto* list = root->arrayForKey(u"array");
    list->append(new omDictionary);
    list->append(new omArray);
    EXPECT_NE(list->dictionaryAt(0), nullptr);
    EXPECT_EQ(list->arrayAt(0), nullptr);
    EXPECT_NE(list->arrayAt(1), nullptr);
    root->release();
}

TEST(ValueTree, KeysIterateInCodeUnitOrder) {
    omDictionary dictionary;
    for (const char16_t* key : {u"ab", u"a", u"B", u"\u00e9", u""}) {
        // Each value repeats its key as text, so the loop below can check that the iterator pairs
        // every key with its own value.
        dictionary.setValueForKey(key, new omStringValue(IString(key)));
    }
    std::vector<std::string> order;
    for (omDictionary::Iterator entry(dictionary); !entry.atEnd(); entry.next()) {
        order.push_back(utf8(entry.key()));
        EXPECT_EQ(utf8(entry.value()->toString()), order.back());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"", "B", "a", "ab", "\u00e9"}));
}

// A key written in the code finds what the same key as a string finds, in dictionaries either side of
// the size searched in place, for keys present and absent (prefixes, code units above ASCII included).
TEST(ValueTree, KeysInTheCodeFindWhatStringKeysFind) {
    // The fixed seed makes every run use the same keys, so a failure can be repeated.
    std::mt19937 random(143);
    // The last two units are the halves of a surrogate pair. They are drawn independently, so keys
    // with a lone half occur as well.
    const char16_t units[] = {u'a', u'b', u'z', u'A', u'\u00e9', u'\u4e2d', u'\xd83d', u'\xde00'};
    const auto randomKey = [&] {
        // Keys have 0 to 3 units out of 8, which makes repeats likely enough for the probes to
        // meet both present and absent keys.
        std::u16string key(random() % 4, u'a');
        for (char16_t& unit : key)
            unit = units[random() % std::size(units)];
        return key;
    };
    for (int round = 0; round < 400; ++round) {
        omDictionary dictionary;
        // This is the number of insertions, from 0 to 24. A repeated key replaces its entry, so
        // the dictionary can end up smaller.
        const int size = int(random() % 25);
        for (int i = 0; i < size; ++i) {
            const std::u16string key = randomKey();
            // Every third value is a string, so numberForKey also meets keys that exist with a
            // value of another class.
            dictionary.setValueForKey(IString(key.c_str()), i % 3 == 0 ? static_cast<omValue*>(new omStringValue(IString(u"s")))
                                                                     : new omNumberValue(std::int32_t(i)));
        }
        for (int probe = 0; probe < 20; ++probe) {
            const std::u16string key = randomKey();
            // No fixed result is expected here: the two overloads must agree, whether that is on a
            // value or on null.
            EXPECT_EQ(dictionary.valueForKey(key.c_str()), dictionary.valueForKey(IString(key.c_str())));
            EXPECT_EQ(dictionary.numberForKey(key.c_str()), dictionary.numberForKey(IString(key.c_str())));
        }
        // A null key pointer counts as the empty key and finds whatever is stored under that.
        EXPECT_EQ(dictionary.valueForKey(static_cast<const char16_t*>(nullptr)), dictionary.valueForKey(IString()));
    }
}

TEST(ValueTree, NumberConversions) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        omNumberValue value;
        bool boolean;
        std::int32_t i32;
        std::uint32_t u32;
        std::int8_t i8;
        std::int16_t i16;
        std::uint8_t u8;
        std::uint16_t u16;
    };
    // Values that do not fit go to the nearest limit instead of wrapping: 300 gives 127 as int8,
    // and -5 gives 0 in each unsigned type. Reals lose their fraction towards zero, so 2.9 gives 2
    // and -0.7 gives 0. The boolean asks whether the stored value differs from zero, not whether
    // the integer does, so -0.7 and NaN are true although their integers are 0.
    const Case cases[] = {
        {omNumberValue(true), true, 1, 1, 1, 1, 1, 1},
        {omNumberValue(false), false, 0, 0, 0, 0, 0, 0},
        {omNumberValue(3000000000u), true, 2147483647, 3000000000u, 127, 32767, 255, 65535},
        {omNumberValue(-5), true, -5, 0, -5, -5, 0, 0},
        {omNumberValue(300), true, 300, 300, 127, 300, 255, 300},
        {omNumberValue(-200), true, -200, 0, -128, -200, 0, 0},
        {omNumberValue(-40000), true, -40000, 0, -128, -32768, 0, 0},
        {omNumberValue(1e10), true, 2147483647, 4294967295u, 127, 32767, 255, 65535},
        {omNumberValue(-1e10), true, -2147483647 - 1, 0, -128, -32768, 0, 0},
        {omNumberValue(-0.7), true, 0, 0, 0, 0, 0, 0},
        {omNumberValue(2.9), true, 2, 2, 2, 2, 2, 2},
        {omNumberValue(0.0), false, 0, 0, 0, 0, 0, 0},
        {omNumberValue(nan), true, 0, 0, 0, 0, 0, 0},
        {omNumberValue(std::uint8_t{200}), true, 200, 200, 127, 200, 200, 200},
        {omNumberValue(std::int16_t{-3}), true, -3, 0, -3, -3, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string name = utf8(c.value.toString());
        EXPECT_EQ(c.value.boolValue(), c.boolean) << name;
        EXPECT_EQ(c.value.intValue(), c.i32) << name;
        EXPECT_EQ(c.value.uintValue(), c.u32) << name;
        EXPECT_EQ(c.value.int8Value(), c.i8) << name;
        EXPECT_EQ(c.value.int16Value(), c.i16) << name;
        EXPECT_EQ(c.value.uint8Value(), c.u8) << name;
        EXPECT_EQ(c.value.uint16Value(), c.u16) << name;
    }
    EXPECT_EQ(omNumberValue(true).doubleValue(), 1.0);
    EXPECT_EQ(omNumberValue(-5).doubleValue(), -5.0);
    EXPECT_EQ(omNumberValue(3000000000u).doubleValue(), 3e9);
    // The kind follows the constructor's argument type, not the value: a float is Real, an int8
    // Signed and a uint16 Unsigned, even for small numbers.
    EXPECT_EQ(omNumberValue(0.1f).kind(), omNumberValue::Real);
    EXPECT_EQ(omNumberValue(0.1f).doubleValue(), static_cast<double>(0.1f)) << "a float is widened";
    // The double 0.1 narrows to the float nearest to it, which is exactly what 0.1f is.
    EXPECT_EQ(omNumberValue(0.1).floatValue(), 0.1f);
    EXPECT_EQ(omNumberValue(std::int8_t{-1}).kind(), omNumberValue::Signed);
    EXPECT_EQ(omNumberValue(std::uint16_t{1}).kind(), omNumberValue::Unsigned);
}

TEST(ValueTree, TextForms) {
    // Reals are written with 20 significant digits, so the text shows the stored double and not
    // the short 0.1.
    EXPECT_EQ(utf8(omNumberValue(0.1).toString()), "0.10000000000000000555");
    EXPECT_EQ(utf8(omNumberValue(true).toString()), "true");
    EXPECT_EQ(utf8(omNumberValue(false).toString()), "false");
    // The smallest int is written as a difference because 2147483648 does not fit an int, and the
    // minus sign is applied only afterwards.
    EXPECT_EQ(utf8(omNumberValue(-2147483647 - 1).toString()), "-2147483648");
    EXPECT_EQ(utf8(omNumberValue(4294967295u).toString()), "4294967295");
    EXPECT_EQ(utf8(omStringValue(omString::CString("caf\xc3\xa9")).toString()), "caf\xc3\xa9");

    omArray array;
    array.append(nullptr);
    // The text holds the object's address, which changes from run to run, so only its pattern can
    // be checked. The null entry is counted.
    EXPECT_TRUE(std::regex_match(utf8(array.toString()), std::regex("omArray 0x[0-9a-f]+ \\{1 entries\\}")))
        << utf8(array.toString());
    omDictionary dictionary;
    EXPECT_TRUE(std::regex_match(utf8(dictionary.toString()),
                                 std::regex("omDictionary 0x[0-9a-f]+ \\{0 entries\\}")));

    // An image value may hold no image; its text then shows a size of 0 by 0.
    omImageValue none(nullptr);
    EXPECT_EQ(utf8(none.toString()), "omImageValue image=(nil) {width=0 height=0}");
}

TEST(ValueTree, RealTextsReadBackToTheSameDouble) {
    // The list includes the smallest positive double and the largest finite one. Seventeen
    // significant digits are enough to identify any double, so the comparison can be exact.
    for (double value : {0.1, 1.0 / 3.0, -123456.789e-300, 6.02214076e23, 5e-324, 1.7976931348623157e308}) {
        const std::string text = utf8(omNumberValue(value).toString());
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    }
}

TEST(ValueTree, AnImageValueHoldsOneReferenceOfItsImage) {
    bool deleted = false;
    auto* image = new CountedImage(640, 480, &deleted);
    image->retain();
    {
        omImageValue value(image);
        // The image counts its own references, apart from those of the value: one is the test's
        // and one belongs to omImageValue.
        EXPECT_EQ(image->refCount, 2);
        EXPECT_EQ(value.image(), image);
        EXPECT_TRUE(std::regex_match(
            utf8(value.toString()), std::regex("omImageValue image=0x[0-9a-f]+ \\{width=640 height=480\\}")));
    }
    EXPECT_EQ(image->refCount, 1);
    auto* value = new omImageValue(image);
    // Now the value holds the last reference. Releasing the value, which was never retained,
    // deletes it and the image along with it.
    image->release();
    EXPECT_FALSE(deleted);
    value->release();
    EXPECT_TRUE(deleted);
}

}  // namespace
