/*
 * Checks splitting, joining, sorting, tokenizing and escaping of string lists, mostly with tables
 * of input and expected parts. listOf turns standard strings into a CStringList and contents turns
 * a list back, so that whole lists are compared, and printed on failure, as vectors. Both
 * tokenizers share one checker, which looks at the tokens and the error together.
 */
#include "Base/StringList.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Base/CharClass.h"
#include "Base/Utility/Error.h"

namespace {

using omString::CString;
using omString::CStringList;
using omString::IString;
using omString::IStringList;

// Copies by stored length, not up to a NUL, so a part with an embedded NUL would show up whole in
// a comparison.
std::vector<std::string> contents(const CStringList& list) {
    std::vector<std::string> out;
    for (const CString& s : list)
        out.emplace_back(s.c_str(), size_t(s.length()));
    return out;
}

// Each part passes through c_str(), so it must not contain a NUL or its tail would be lost.
CStringList listOf(const std::vector<std::string>& parts) {
    CStringList list;
    for (const std::string& p : parts)
        list.append(CString(p.c_str()));
    return list;
}

TEST(SplitString, AtACharacter) {
    struct Case {
        const char* text;
        bool skipEmpty;
        bool keepSeparators;
        std::vector<std::string> parts;
    };
    // A separator at the end adds no empty part: "a;" gives one part and ";;" gives two, not
    // three. A separator at the start does, so ";a" gives "" and "a". When separators are kept, no
    // empty parts appear, whatever skipEmpty says.
    const Case cases[] = {
        {"", false, false, {}},
        {"abc", false, false, {"abc"}},
        {"a;;b", false, false, {"a", "", "b"}},
        {"a;;b", true, false, {"a", "b"}},
        {"a;", false, false, {"a"}},
        {";a", false, false, {"", "a"}},
        {";a", true, false, {"a"}},
        {";", false, false, {""}},
        {";", true, false, {}},
        {";;", false, false, {"", ""}},
        {"/usr/bin;;/bin;", true, false, {"/usr/bin", "/bin"}},
        {"a;b", false, true, {"a", ";", "b"}},
        {";a;;", false, true, {";", "a", ";", ";"}},
        {";a;;", true, true, {";", "a", ";", ";"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contents(omString::splitString(CString(c.text), ';', c.skipEmpty, c.keepSeparators)),
                  c.parts)
            << '"' << c.text << "\" skipEmpty " << c.skipEmpty << " keepSeparators " << c.keepSeparators;
    }
}

TEST(SplitString, WideTextAtACharacter) {
    // The empty third part lies between the two adjacent separators; the separator that ends the
    // text adds no fifth part.
    const IStringList parts = omString::splitString(IString(u"Straße ßß Maß"), u'ß', false, false);
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], IString(u"Stra"));
    EXPECT_EQ(parts[1], IString(u"e "));
    EXPECT_EQ(parts[2], IString(u""));
    EXPECT_EQ(parts[3], IString(u" Ma"));
}

TEST(SplitString, PredicateIndicesCountFromTheTextNotYetSplit) {
    // The index restarts after each split. In "abcdefgh" index 2 is 'c', leaving "defgh", where
    // index 2 is 'f', leaving "gh", which is too short for another match.
    auto third = [](unsigned char, int index) { return index == 2; };
    EXPECT_EQ(contents(omString::splitString(CString("abcdefgh"), third, false, false)),
              (std::vector<std::string>{"ab", "de", "gh"}));
    // A kept separator starts the remainder, so it is index 0 of the next search.
    EXPECT_EQ(contents(omString::splitString(CString("abcdefgh"), third, false, true)),
              (std::vector<std::string>{"ab", "cd", "ef", "gh"}));

    auto space = [](char16_t u, int) { return omString::isSpace(u); };
    // skipEmpty drops the empty parts that the leading space and the double space would otherwise
    // give.
    const IStringList words = omString::splitString(IString(u" one\ttwo  three"), space, true, false);
    ASSERT_EQ(words.size(), 3);
    EXPECT_EQ(words[0], IString(u"one"));
    EXPECT_EQ(words[1], IString(u"two"));
    EXPECT_EQ(words[2], IString(u"three"));
}

TEST(SplitString, KeepingSeparatorsThenJoiningGivesTheTextBack) {
    // The fixed seed gives the same 500 texts on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const int length = int(random() % 12);
        // Three characters, one of them the separator, make leading, trailing and adjacent
        // separators frequent in texts of 0 to 11 characters.
        for (int i = 0; i < length; ++i)
            text += "ab;"[random() % 3];
        const CStringList parts = omString::splitString(CString(text.c_str()), ';', false, true);
        for (const CString& part : parts)
            ASSERT_FALSE(part.isEmpty()) << text;
        ASSERT_EQ(omString::joinStrings(parts), CString(text.c_str())) << text;
    }
}

TEST(SplitLines, EveryLineBreakByteEndsALine) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // Unlike splitString, splitLines keeps the empty line after a final break and gives one line
    // for an empty text, so there is one line more than there are breaks. "\r\n" counts as two
    // breaks: "one\r\ntwo" has three lines.
    const Case cases[] = {
        {"", {""}},
        {"one", {"one"}},
        {"one\n", {"one", ""}},
        {"one\r\ntwo", {"one", "", "two"}},
        {"\n\n", {"", "", ""}},
        {"a\rb\nc", {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        const CString text(c.text);
        EXPECT_EQ(contents(omString::splitLines(text)), c.lines) << '"' << c.text << '"';
        // countLines has to agree with splitLines on the same text, including the empty one.
        EXPECT_EQ(omString::countLines(text), int(c.lines.size())) << '"' << c.text << '"';
    }
}

TEST(JoinStrings, ConcatenatesWithoutSeparator) {
    EXPECT_EQ(omString::joinStrings(CStringList()), CString(""));
    EXPECT_EQ(omString::joinStrings(listOf({"a", "", "bc"})), CString("abc"));

    IStringList wide;
    EXPECT_EQ(omString::joinStrings(wide), IString(u""));
    wide.append(IString(u"日本"));
    wide.append(IString(u""));
    wide.append(IString(u"語"));
    EXPECT_EQ(omString::joinStrings(wide), IString(u"日本語"));
}

TEST(SortedUnique, SortsByBytesAndDropsDuplicates) {
    struct Case {
        std::vector<std::string> in;
        std::vector<std::string> out;
    };
    // Uppercase sorts before lowercase because 'A' is 0x41 and 'a' is 0x61. As a signed char 0xC3
    // would be negative and sort before "a".
    const Case cases[] = {
        {{}, {}},
        {{"only"}, {"only"}},
        {{"b", "a", "b", "A", "a", "b"}, {"A", "a", "b"}},
        // Bytes compare as unsigned values, and a prefix sorts first.
        {{"\xC3\xA9", "z", "ab", "a"}, {"a", "ab", "z", "\xC3\xA9"}},
    };
    for (const Case& c : cases) {
        const CStringList in = listOf(c.in);
        EXPECT_EQ(contents(omString::sortedUnique(in)), c.out);
        EXPECT_EQ(contents(in), c.in) << "the source list is left as it was";
    }

    CStringList range = listOf({"d", "c", "b", "a"});
    // Only the given range is sorted: "d" lies before it and stays first, although it is the
    // largest.
    omString::sortStrings(range.begin() + 1, range.end());
    EXPECT_EQ(contents(range), (std::vector<std::string>{"d", "a", "b", "c"}));
}

// One input with its expected outcome. A nonzero code is the 1-based position of the character at
// fault, which keeps 0 free for success even when the first character is wrong. For an unmatched
// quote it is the position of the opening quote: in x "ab the quote has index 2, so the code is 3.
struct TokenCase {
    const char* text;
    std::vector<std::string> tokens;  // those found, also before an error
    int code;                         // 0: success
    const char* message;
};

void checkTokenizer(omUtil::Error (*tokenize)(const CString&, CStringList&), const TokenCase& c) {
    // The old entry must be gone afterwards, also when tokenizing fails, so the tokenizer has to
    // replace the list and not append to it.
    CStringList out = listOf({"stale"});
    const omUtil::Error error = tokenize(CString(c.text), out);
    EXPECT_EQ(contents(out), c.tokens) << c.text;
    EXPECT_EQ(error.code(), c.code) << c.text;
    EXPECT_STREQ(error.message(), c.message) << c.text;
    // Details are present exactly when there is an error.
    EXPECT_EQ(error.details() == nullptr, c.code == 0) << c.text;
}

TEST(TokenizeQuoted, TokensAndErrors) {
    // A quote may only open a token at its start, and a closing quote must be followed by a blank
    // or the end. "" is a real, empty token. A token cut short by an error is not stored, so x
    // ab"c leaves just "x".
    const TokenCase cases[] = {
        {"", {}, 0, ""},
        {"   \t ", {}, 0, ""},
        {"a  bc\td ", {"a", "bc", "d"}, 0, ""},
        {"\"a b\" c", {"a b", "c"}, 0, ""},
        {"\"\" x", {"", "x"}, 0, ""},
        {"\"a\"\t\"b\"", {"a", "b"}, 0, ""},
        {"ab\"c", {}, 2, "Unexpected character before a double quote: 'b'"},
        {"x ab\"c", {"x"}, 4, "Unexpected character before a double quote: 'b'"},
        {"\"ab\"c", {}, 5, "Unexpected character after double quote: 'c'"},
        {"x \"", {"x"}, 3, "Unmatched double quote"},
        {"\"ab", {}, 1, "Unmatched double quote"},
        {"a \"b c", {"a"}, 3, "Unmatched double quote"},
    };
    for (const TokenCase& c : cases)
        checkTokenizer(&omString::tokenizeQuoted, c);
}

TEST(TokenizeEscaped, TokensAndErrors) {
    // Here quotes may open and close inside a token and are dropped, so a"b c"d is the single
    // token "ab cd". A backslash may precede a quote or another backslash; before 'x' or at the
    // end of the text it is an error.
    const TokenCase cases[] = {
        {"", {}, 0, ""},
        {"  ", {}, 0, ""},
        {"a\\\"b", {"a\"b"}, 0, ""},
        {"a\\\\b c", {"a\\b", "c"}, 0, ""},
        {"\"a b\"c d", {"a bc", "d"}, 0, ""},
        {"a\"b c\"d", {"ab cd"}, 0, ""},
        {"\"a\\\"b\"", {"a\"b"}, 0, ""},
        {"\"\"", {""}, 0, ""},
        {"ab\\x", {}, 4, "Illegal escape of character 'x'"},
        {"ok ab\\x", {"ok"}, 7, "Illegal escape of character 'x'"},
        {"ab\\", {}, 3, "Single backslash character"},
        {"x \"ab", {"x"}, 3, "Unmatched double quote"},
        {"x a\"b\"c\"d", {"x"}, 8, "Unmatched double quote"},
    };
    for (const TokenCase& c : cases)
        checkTokenizer(&omString::tokenizeEscaped, c);
}

TEST(EscapeHelpers, BackslashesAndBraces) {
    struct Case {
        const char16_t* text;
        const char16_t* backslashes;
        const char16_t* braces;
    };
    const Case cases[] = {
        {u"", u"", u""},
        {u"plain", u"plain", u"plain"},
        {u"C:\\a\\b", u"C:\\\\a\\\\b", u"C:\\\\a\\\\b"},
        {u"{x}\\", u"{x}\\\\", u"\\{x\\}\\\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(omString::escapeBackslashes(IString(c.text)), IString(c.backslashes));
        EXPECT_EQ(omString::escapeBracesAndBackslashes(IString(c.text)), IString(c.braces));
    }
}

}  // namespace
