/*
 * Checks the wide IString and the narrow CString: decoding, the narrow copy that an IString keeps,
 * locale encodings, comparison, search, editing and size limits. Most IString results are compared
 * through units, which also shows surrogates and replacement characters that a narrow copy would
 * hide or change. Tests whose results depend on the locale set it with QS_USE_LOCALE before they
 * build any strings.
 */
#include "Base/String.h"

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LocaleScope.h"
#include "Base/tests/TestText.h"

using omString::CString;
using omString::IString;
using omString::kLocaleEncoding;
using omString::kUTF8Encoding;
using omString::npos;

TEST(IString, DecodesUtf8WithExactness) {
    struct Case {
        const char* bytes;
        std::u16string expected;
        bool exact;
    };
    // Each ill-formed piece gives one U+FFFD: C0 can never start a sequence, so C0 AF gives two,
    // while E2 82 is a valid beginning cut short and gives one. Some literals are split because a
    // hex escape takes all hex digits that follow, and the "caf" after \xBF would be read as part
    // of the number.
    const std::vector<Case> cases = {
        {nullptr, u"", true},
        {"", u"", true},
        {"caf\xC3\xA9", u"caf\u00E9", true},
        {"\xEF\xBB\xBF"
         "caf\xC3\xA9",
         u"caf\u00E9", true},  // byte-order mark skipped
        {"\xEF\xBB\xBF", u"", true},
        {"ab\xC3", u"ab\xFFFD", false},  // trailing lone lead byte
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00", true},
        {"\xC0\xAF", u"\xFFFD\xFFFD", false},            // overlong form
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD", false},  // encoded surrogate
        {"\xE2\x82"
         "z",
         u"\xFFFDz", false},                                       // truncated sequence is one subpart
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD", false},  // above U+10FFFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes ? c.bytes : "(null)");
        // Starts as the opposite of the expected value, so a decoder that never writes the flag
        // fails the test. It is reset in the same way before assign.
        bool exact = !c.exact;
        const IString s(c.bytes, kUTF8Encoding, &exact);
        EXPECT_EQ(units(s), c.expected);
        EXPECT_EQ(exact, c.exact);
        IString assigned(u"old");
        exact = !c.exact;
        assigned.assign(c.bytes, kUTF8Encoding, &exact);
        EXPECT_EQ(units(assigned), c.expected);
        EXPECT_EQ(exact, c.exact);
    }
    // A CString is decoded up to its first NUL byte.
    const CString withNul("ab\0cd", 5);
    EXPECT_EQ(units(IString(withNul, kUTF8Encoding)), u"ab");
    EXPECT_EQ(units(IString(3u, 'x', kUTF8Encoding)), u"xxx");
}

// Long texts are decoded in pieces: every sequence, well-formed or not, at every position around a
// piece boundary decodes as it does on its own.
TEST(IString, LongUtf8TextsDecodeAcrossPieceBoundariesAsShortOnes) {
    const char* const sequences[] = {
        "\xC3\xA9",         "\xE7\xAD\x86",     "\xF0\x9F\x96\x8C", "\xE7\xAD",      "\xF0\x9F\x96",
        "\xC3",             "\x80\x80\x80\x80\x80", "\xED\xA0\x80",      "\xC0\xAF",      "\xF4\x90\x80\x80",
        "\xE0\x80\xAF",     "\xFF\xFE",         "\xF0\x9F\x96\x8C\x8C",
    };
    for (const char* sequence : sequences) {
        // The valid character and the tail after the sequence show that decoding finds its place
        // again behind an ill-formed one.
        const std::string shortText = std::string(sequence) + "\xE7\xAD\x86 tail";
        bool shortExact;
        // The short text serves as the reference for both the units and the exactness flag; the
        // constructor sets shortExact.
        const std::u16string expected = units(IString(shortText.c_str(), kUTF8Encoding, &shortExact));
        // The prefixes move the sequence over byte 4096 one step at a time. With prefix 4094 a
        // four-byte sequence takes bytes 4094 to 4097 and so lies on both sides.
        for (std::size_t prefix = 4084; prefix <= 4100; ++prefix) {
            SCOPED_TRACE(testing::Message() << "prefix " << prefix << " before " << sequence);
            const std::string text = std::string(prefix, 'a') + shortText;
            bool exact = !shortExact;
            const IString decoded(text.c_str(), kUTF8Encoding, &exact);
            ASSERT_EQ(units(decoded), std::u16string(prefix, u'a') + expected);
            ASSERT_EQ(exact, shortExact);
        }
    }
    std::string cjk;
    for (int i = 0; i < 5000; ++i) {
        // Each round adds 3 + 4 = 7 bytes, which decode to 1 + 2 = 3 units, hence 15000 units from
        // 5000 rounds. Since 7 divides no power of two, multiples of such a piece size fall at
        // changing places in the pattern.
        cjk += "\xE7\xAD\x86\xF0\x9F\x96\x8C";
    }
    bool exact = false;
    const IString decoded(cjk.c_str(), kUTF8Encoding, &exact);
    EXPECT_TRUE(exact);
    EXPECT_EQ(decoded.length(), 15000);
    EXPECT_EQ(std::string(decoded.asUTF8()), cjk);
}

// ASCII runs go 16 and 64 bytes at a time: a sequence right after a run of any length up to a few
// blocks, at the end of the text or followed by more ASCII, decodes as it does on its own.
TEST(IString, SequencesAfterAsciiRunsDecodeAsOnTheirOwn) {
    const char* const sequences[] = {"\x80", "\xC3", "\xE7\xAD", "\xF0\x9F\x96", "\xFF", "\xC3\xA9", "\xF0\x9F\x96\x8C"};
    for (const char* sequence : sequences) {
        // With "" the text ends right at the sequence, "z" adds a single unit, and the 36
        // characters are long enough for another 16-byte step.
        for (const char* after : {"", "z", "0123456789abcdefghijklmnopqrstuvwxyz"}) {
            const std::string alone = std::string(sequence) + after;
            bool aloneExact;
            const std::u16string expected = units(IString(alone.c_str(), kUTF8Encoding, &aloneExact));
            // 140 is two blocks of 64 and 12 more, so the sequence follows runs of every remainder
            // modulo 16 and modulo 64.
            for (std::size_t run = 1; run <= 140; ++run) {
                SCOPED_TRACE(testing::Message() << run << " ASCII bytes, then " << alone);
                const std::string text = std::string(run, 'a') + alone;
                bool exact = !aloneExact;
                const IString decoded(text.c_str(), kUTF8Encoding, &exact);
                ASSERT_EQ(units(decoded), std::u16string(run, u'a') + expected);
                ASSERT_EQ(exact, aloneExact);
            }
        }
    }
}

TEST(IString, CopyStopsAtEmbeddedNulWhileAssignmentKeepsIt) {
    // The constructor with a count keeps the NUL, which is what makes the difference between
    // copying and assigning visible below.
    const IString whole(u"ab\0cd", 5);
    ASSERT_EQ(whole.length(), 5);

    // Copy construction stops at the NUL, so passing such a string by value loses its tail. Use
    // assignment where the whole text must survive.
    const IString copied(whole);
    EXPECT_EQ(units(copied), u"ab");

    IString assigned;
    assigned = whole;
    EXPECT_EQ(assigned.length(), 5);
    EXPECT_EQ(assigned.compare(whole), 0);

    IString viaAssign;
    viaAssign.assign(whole.c_str(), 5);  // a counted copy ends at the first NUL
    EXPECT_EQ(units(viaAssign), u"ab");

    IString source(u"xy\0z", 4);
    IString moved(std::move(source));  // a move behaves like the copy
    EXPECT_EQ(units(moved), u"xy");

    // The cast picks the char16_t overload; a null pointer stands for an empty text, in
    // construction and in assignment.
    EXPECT_EQ(IString(static_cast<const char16_t*>(nullptr)).length(), 0);
    IString erased(u"text");
    erased = static_cast<const char16_t*>(nullptr);
    EXPECT_TRUE(erased.isEmpty());
}

// Every change of the text must reach the next asUTF8, whatever kind of change it is.
TEST(IString, EveryChangeMakesTheNarrowCopyStale) {
    struct Case {
        const char* name;
        std::function<void(IString&)> change;
        const char* expected;
    };
    // Each change starts from "alpha". A new method that modifies the text needs an entry here. In
    // the two "write through" cases the assignment happens after at or [] has returned, so the
    // copy must not stay valid once access for writing was given.
    const std::vector<Case> cases = {
        {"operator=", [](IString& s) { s = IString(u"other"); }, "other"},
        {"operator= text", [](IString& s) { s = u"text"; }, "text"},
        {"move assignment", [](IString& s) { s = IString(u"moved"); }, "moved"},
        {"assign 8-bit", [](IString& s) { s.assign("bytes", kUTF8Encoding); }, "bytes"},
        {"assign units", [](IString& s) { s.assign(u"units", 3); }, "uni"},
        {"append", [](IString& s) { s.append(IString(u"!")); }, "alpha!"},
        {"operator+=", [](IString& s) { s += u'?'; }, "alpha?"},
        {"insert", [](IString& s) { s.insert(1, u"--"); }, "a--lpha"},
        {"prepend", [](IString& s) { s.prepend(u'>'); }, ">alpha"},
        {"erase", [](IString& s) { s.erase(1, 2); }, "aha"},
        {"replace", [](IString& s) { s.replace(0, 1, u"A"); }, "Alpha"},
        {"replaceAll", [](IString& s) { s.replaceAll(u"a", u"4"); }, "4lph4"},
        {"trimLeft", [](IString& s) { s.trimLeft(u'a'); }, "lpha"},
        {"trimRight", [](IString& s) { s.trimRight(u'a'); }, "alph"},
        {"toUpper", [](IString& s) { s.toUpper(); }, "ALPHA"},
        {"swap",
         [](IString& s) {
             IString o(u"beta");
             s.swap(o);
         },
         "beta"},
        {"sprintf", [](IString& s) { s.sprintf(u"%d-%S", 7, u"x"); }, "7-x"},
        {"substr into", [](IString& s) { IString(u"source").substr(1, 3, s); }, "our"},
        {"write through at", [](IString& s) { s.at(0) = u'A'; }, "Alpha"},
        {"write through []", [](IString& s) { s[4] = u'A'; }, "alphA"},
        {"write to own piece", [](IString& s) { s.substr(0, 2, s); }, "al"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IString s(u"alpha");
        // Builds the narrow copy before the change. Without this call there would be no old copy
        // to go stale, and the test would prove nothing.
        ASSERT_STREQ(s.asUTF8(), "alpha");
        c.change(s);
        EXPECT_STREQ(s.asUTF8(), c.expected);
    }
    // Both sides of a swap change.
    IString a(u"one"), b(u"two");
    // Both strings need a narrow copy before the swap, so that a copy left behind on either side
    // is noticed.
    a.asUTF8();
    b.asUTF8();
    a.swap(b);
    EXPECT_STREQ(a.asUTF8(), "two");
    EXPECT_STREQ(b.asUTF8(), "one");
}

TEST(IString, LocaleEncodingUnderAnEightBitLocale) {
    QS_USE_LOCALE("de_DE.ISO-8859-1");
    const IString text(u"Gr\u00FC\u00DFe \u20AC");
    bool exact = true;
    EXPECT_STREQ(text.asChar(kLocaleEncoding, &exact),
                 "Gr\xFC\xDF"
                 "e ?");  // no euro sign in Latin-1
    EXPECT_FALSE(exact);
    // The 7 units take one byte each in Latin-1, including the "?" for the euro sign, and the
    // terminating NUL makes 8.
    EXPECT_EQ(text.narrowSize(kLocaleEncoding), 8);
    // toCString takes no encoding and uses that of the locale.
    EXPECT_STREQ(text.toCString().c_str(),
                 "Gr\xFC\xDF"
                 "e ?");
    // Asking for UTF-8 next rebuilds the copy.
    EXPECT_STREQ(text.asUTF8(&exact),
                 "Gr\xC3\xBC\xC3\x9F"
                 "e \xE2\x82\xAC");
    EXPECT_TRUE(exact);
    EXPECT_STREQ(text.asChar(kLocaleEncoding),
                 "Gr\xFC\xDF"
                 "e ?");

    const IString decoded("\xE4\xF6\xFC", kLocaleEncoding, &exact);
    EXPECT_EQ(units(decoded), u"\u00E4\u00F6\u00FC");
    EXPECT_TRUE(exact);
    // Any encoding value other than UTF-8 means the locale.
    EXPECT_EQ(units(IString("\xE4", static_cast<omString::Encoding>(7))), u"\u00E4");

    // The same call as above with a text that Latin-1 can hold, so the flag must go back to true.
    const IString representable(u"\u00E4");
    EXPECT_STREQ(representable.asChar(kLocaleEncoding, &exact), "\xE4");
    EXPECT_TRUE(exact);
}

TEST(IString, LocaleEncodingUnderUtf8Locale) {
    QS_USE_LOCALE("de_DE.UTF-8");
    bool exact = true;
    // A byte that starts no valid character becomes "?".
    EXPECT_EQ(units(IString("a\xFF"
                            "b\xC3",
                            kLocaleEncoding, &exact)),
              u"a?b?");
    EXPECT_FALSE(exact);
    EXPECT_EQ(units(IString("\xE2\x82\xAC", kLocaleEncoding, &exact)), u"\u20AC");
    EXPECT_TRUE(exact);
    // An unpaired surrogate cannot be represented: the copy is rebuilt with one byte per unit.
    const IString broken(u"\u00E9x\xD800");
    // One unit that cannot be converted affects the whole copy: U+00E9 alone would fit in UTF-8,
    // but it becomes "?" too once the copy is rebuilt with one byte per unit.
    EXPECT_STREQ(broken.asChar(kLocaleEncoding, &exact), "?x?");
    EXPECT_FALSE(exact);
    // In UTF-8 it becomes U+FFFD, and that loss is reported.
    EXPECT_STREQ(broken.asUTF8(&exact), "\xC3\xA9x\xEF\xBF\xBD");
    EXPECT_FALSE(exact);
}

TEST(IString, ComparisonIsOrdinalByUnsignedUnits) {
    // sign is the expected result of compare, signNoCase that of compareNoCase.
    struct Case {
        std::u16string a, b;
        int sign, signNoCase;
    };
    // "B" is 0x42 and sorts before "a", 0x61, but after it when case is ignored. 0xFFFF would come
    // out negative, and so before "a", if units were compared as signed 16-bit values.
    const std::vector<Case> cases = {
        {u"ab", u"abc", -1, -1}, {u"abc", u"abc", 0, 0},  {u"B", u"a", -1, 1},
        {u"ABC", u"abc", -1, 0}, {u"\xFFFF", u"a", 1, 1}, {u"", u"", 0, 0},
    };
    // Reduces a result to -1, 0 or 1, so that these cases depend on the sign alone and not on the
    // size of the difference.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases) {
        const IString a(c.a.c_str()), b(c.b.c_str());
        EXPECT_EQ(sign(a.compare(b)), c.sign);
        // Swapping the operands must reverse the sign, or sorting with this order would be
        // unreliable.
        EXPECT_EQ(sign(b.compare(a)), -c.sign);
        EXPECT_EQ(sign(a.compareNoCase(b)), c.signNoCase);
        EXPECT_EQ(a == b, c.sign == 0);
        EXPECT_EQ(a < b, c.sign < 0);
        EXPECT_EQ(a >= b, c.sign >= 0);
    }
    EXPECT_EQ(IString(u"ab").compare(IString(u"abc")), -1);  // exactly -1 on a common prefix
    EXPECT_EQ(IString(u"abc").compare(IString(u"ab")), 1);

    EXPECT_GT(CString("\xFF").compare(CString("a")), 0);  // bytes compare unsigned
    EXPECT_EQ(CString("ab").compare("abc"), -1);
    EXPECT_TRUE(CString("key") == "key");
    // The stored length counts: four bytes with a NUL inside differ from "ab", although both look
    // the same as C strings.
    EXPECT_FALSE(CString("ab\0c", 4) == "ab");
    EXPECT_GT(CString("B").compareNoCase(CString("a")), 0);
}

TEST(IString, Collation) {
    QS_USE_LOCALE("de_DE.UTF-8");
    EXPECT_LT(IString(u"\u00E4pfel").collate(IString(u"birne")), 0);  // ordinally after, collated before
    // By units U+00E4 is greater than 'b', 0x62, so this is the reverse of the collated order
    // above.
    EXPECT_GT(IString(u"\u00E4pfel").compare(IString(u"birne")), 0);
    EXPECT_EQ(IString(u"ABC").collateNoCase(IString(u"abc")), 0);
    EXPECT_LT(CString("a").collate(CString("b")), 0);
}

TEST(IString, Search) {
    // Positions for the table below: 'a' at 0 and 3, 'b' at 1 and 4, 'c' at 2 and 5.
    const IString s(u"abcabc");
    const IString empty;
    struct Case {
        const char* name;
        int got, expected;
    };
    // The searches run while the table is built; the loop only compares. No match gives -1, and so
    // does an empty or null pattern, whereas std::string finds an empty one at once. In the
    // backward searches the second argument is the last start allowed: "bc" occurs at 1 and 4, so
    // rfind from 3 gives 1. CString predicates receive unsigned bytes, otherwise 0xFF would arrive
    // as -1.
    const std::vector<Case> cases = {
        {"find", s.find(u"bc"), 1},
        {"find from", s.find(u"bc", 2), 4},
        {"find unit", s.find(u'c', 3), 5},
        {"find string", s.find(IString(u"ca")), 2},
        {"find at the last fitting start", s.find(u"bc", 4), 4},
        {"find beyond", s.find(u"bc", 5), -1},
        {"find in empty", empty.find(u"a"), -1},
        {"find empty", s.find(u""), -1},
        {"find null", s.find(static_cast<const char16_t*>(nullptr)), -1},
        {"find from 5 in three", IString(u"abc").find(u'a', 5), -1},
        {"find longer", IString(u"ab").find(u"abc"), -1},
        {"rfind", s.rfind(u"bc"), 4},
        {"rfind before", s.rfind(u"bc", 3), 1},
        {"rfind start clamps", s.rfind(u"abc", 100), 3},
        {"rfind longer", IString(u"ab").rfind(u"abc"), -1},
        {"rfind empty", s.rfind(u""), -1},
        {"rfind unit", s.rfind(u'a', 2), 0},
        {"findFirstOf", s.findFirstOf(u"xc", 0), 2},
        {"findFirstOf from", s.findFirstOf(u"xc", 3), 5},
        {"findFirstOf empty set", s.findFirstOf(IString()), -1},
        {"findLastOf", s.findLastOf(u"ab"), 4},
        {"findLastOf before", s.findLastOf(u"ab", 2), 1},
        {"findIf", s.findIf([](char16_t u, int) { return u == u'c'; }, 3), 5},
        {"findIf index", s.findIf([](char16_t, int i) { return i == 4; }), 4},
        {"findIf none", s.findIf([](char16_t u, int) { return u == u'z'; }), -1},
        {"rfindIf", s.rfindIf([](char16_t u, int) { return u == u'a'; }), 3},
        {"rfindIf from", s.rfindIf([](char16_t u, int) { return u == u'a'; }, 2), 0},
        {"rfindIf empty", empty.rfindIf([](char16_t, int) { return true; }), -1},
        {"CString find", CString("hello").find("l"), 2},
        {"CString rfind", CString("hello").rfind('l'), 3},
        {"CString findIf", CString("a\xFF").findIf([](unsigned char b, int) { return b == 0xFF; }), 1},
        {"CString find empty", CString().find(""), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.name;
    }
}

TEST(IString, EditingRules) {
    IString s(u"abc");
    // npos as the count means up to the end.
    s.erase(0, npos);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_NO_THROW(s.erase(7, 3));  // nothing to do on an empty string, whatever the arguments
    // An empty string gives 0 here and not -1, so test isEmpty before using the result as an
    // index.
    EXPECT_EQ(s.lastIndex(), 0);

    IString a(u"aaa");
    // Inserted text is not searched again; otherwise replacing "a" by "aa" would never end. Three
    // units become six.
    a.replaceAll(u"a", u"aa");
    EXPECT_EQ(units(a), u"aaaaaa");
    // An empty pattern matches nowhere and leaves the text as it is.
    a.replaceAll(IString(), u"x");
    EXPECT_EQ(units(a), u"aaaaaa");
    IString words(u"one two one");
    words.replaceAll(u"one", u"1");
    EXPECT_EQ(units(words), u"1 two 1");

    IString spaces(u"   ");
    spaces.trimRight(u' ');
    EXPECT_TRUE(spaces.isEmpty());
    IString padded(u" \t text \n");
    // Without an argument the trim methods remove white space, here blanks, a tab and a newline.
    // They return the string itself, which allows chaining.
    padded.trimLeft().trimRight();
    EXPECT_EQ(units(padded), u"text");

    IString t(u"abc");
    // On a text of length 3, position 4 throws, while position 3, just behind the last unit, is
    // accepted, as substr(3) shows. This differs from the empty string above, where erase ignores
    // its arguments.
    EXPECT_THROW(t.erase(4, 1), std::out_of_range);
    EXPECT_THROW(t.insert(4, u'x'), std::out_of_range);
    EXPECT_THROW(t.replace(4, 1, u"x"), std::out_of_range);
    EXPECT_THROW(t.substr(4), std::out_of_range);
    EXPECT_EQ(units(t.substr(3)), u"");
    // A count that is too large is cut to what is left. erase changes t to "a", and the next line
    // builds on that: insert gives "abc", then replace turns "bc" into 'z'.
    EXPECT_EQ(units(t.erase(1, 100)), u"a");
    EXPECT_EQ(units(t.insert(1, u"bc").replace(1, 100, u'z')), u"az");

    // An IString piece ends at its first NUL; a CString piece keeps every byte.
    EXPECT_EQ(units(IString(u"ab\0cd", 5).substr(1)), u"b");
    EXPECT_EQ(CString("ab\0cd", 5).substr(1).length(), 4);

    EXPECT_EQ(units(IString(u"ab") + IString(u"cd")), u"abcd");
    EXPECT_STREQ((CString("ab") + CString("cd")).c_str(), "abcd");
    CString c("MiXed");
    EXPECT_STREQ(c.toLower().c_str(), "mixed");
    EXPECT_STREQ(CString("  x  ").trimLeft().trimRight().c_str(), "x");
    CString x("xxaxx");
    EXPECT_STREQ(x.trimLeft('x').trimRight('x').c_str(), "a");
    CString r("a.b.c");
    EXPECT_STREQ(r.replaceAll(".", "::").c_str(), "a::b::c");
}

TEST(IString, SizesAndCopies) {
    const IString s(u"h\u00E9");
    // Two units and the terminating NUL at two bytes each make 6.
    EXPECT_EQ(s.byteSize(), 6);
    // In UTF-8 this is 1 byte for 'h', 2 for U+00E9 and 1 for the NUL.
    EXPECT_EQ(s.narrowSize(kUTF8Encoding), 4);
    EXPECT_TRUE(s.isValidIndex(1));
    EXPECT_FALSE(s.isValidIndex(2));
    EXPECT_TRUE(s.isValidRange(1, 2));  // n is compared with the whole length
    // A start equal to the length is not valid here, although substr accepts it.
    EXPECT_FALSE(s.isValidRange(2, 1));
    EXPECT_TRUE(s.isValidRange(0, npos));
    EXPECT_EQ(s.kindCode(), -2);
    EXPECT_EQ(CString().kindCode(), -1);
    EXPECT_EQ(CString("ab").sizeWithNul(), 3);
    EXPECT_GE(IString().reserve(100), 100);

    // A non-null dummy that is never dereferenced; together with count -1 it proves that
    // toWideArray writes both outputs for an empty string as well.
    char16_t* array = reinterpret_cast<char16_t*>(1);
    int count = -1;
    IString().toWideArray(array, count);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(count, 0);
    s.toWideArray(array, count);
    // The count includes the terminating NUL. The caller owns the array and releases it with
    // delete[].
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::u16string(array), u"h\u00E9");
    delete[] array;

    // The two malloc copies also belong to the caller, but they must be released with free, not
    // delete[].
    char* narrow = s.mallocNarrowCopy(kUTF8Encoding);
    EXPECT_STREQ(narrow, "h\xC3\xA9");
    std::free(narrow);
    char16_t* wide = s.mallocCopy();
    EXPECT_EQ(std::u16string(wide), u"h\u00E9");
    std::free(wide);

    EXPECT_TRUE(IString(u"plain").isAscii());
    EXPECT_FALSE(s.isAscii());
    EXPECT_FALSE(CString("\x80").isAscii());
}

TEST(IString, LengthsBeyondTheLimitsThrowBeforeReading) {
    // A single unit stands behind the huge count, so the length has to be checked before any
    // copying, or the constructor would read far past this variable.
    const char16_t one = u'x';
    // 0x40000000 units of two bytes are 2^31 bytes, one more than a signed 32-bit integer can
    // hold. The CString limit below is reached at 0x80000000 bytes, the same size.
    EXPECT_THROW(IString(&one, 0x40000000u), std::length_error);
    EXPECT_THROW(IString(0x40000000u, u'x'), std::length_error);
    EXPECT_THROW(CString("x", 0x80000000u), std::length_error);
    // In 32-bit arithmetic, adding room for a NUL to this value would wrap to 0, so the check must
    // not rely on the sum.
    EXPECT_THROW(IString().reserve(0xFFFFFFFFu), std::length_error);
}
