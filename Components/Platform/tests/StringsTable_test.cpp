/*
 * Checks the parser for string table text and the decoder that turns resource bytes into UTF-16
 * text, each with one list of cases. The parser cases compare the result and also the table left
 * behind, which entriesOf() flattens into plain pairs. The decoder cases cover byte order marks,
 * NUL ends and odd lengths. The two functions are tested apart: no case feeds decoded bytes to the
 * parser.
 */
#include "Platform/StringsTable.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include "Base/tests/TestText.h"

namespace {

using omString::IString;
using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

// Keeps the table's own iteration order, so a comparison checks the order too: "Case" comes before
// "case" because upper-case letters have smaller code units.
Entries entriesOf(const omStringTable& table) {
    Entries entries;
    for (auto it = table.begin(); it != table.end(); ++it) {
        entries.emplace_back(units(it.key()), units(it.value()));
    }
    return entries;
}

struct ParseCase {
    const char* what;
    const char16_t* text;
    // Number of entries in the finished table, so a key given twice counts once; -1 for a text
    // that is refused.
    int result;
    Entries entries;  // in key order
};

TEST(omParseStringsTable, AcceptsTheFormatAndRefusesEverythingElse) {
    const ParseCase cases[] = {
        {"empty text", u"", 0, {}},
        {"white space only", u" \t\r\n", 0, {}},
        {"comment, then the same key twice",
         u"/* texts */\n\"k\" = \"first\";\n\"k\" = \"second\";",
         1,
         {{u"k", u"second"}}},
        {"keys keep their letter case",
         u"\"Case\"=\"upper\";\"case\"=\"lower\";",
         2,
         {{u"Case", u"upper"}, {u"case", u"lower"}}},
        {"empty key and value", u"\"\" = \"\";", 1, {{u"", u""}}},
        {"line break inside a value", u"\"k\" = \"one\ntwo\";", 1, {{u"k", u"one\ntwo"}}},
        {"escapes", u"\"a\\qb\\\"\\\\\" = \"x\\ny\\r\\t\";", 1, {{u"ab\"\\", u"x\ny\r\t"}}},
        {"comment ends only at an asterisk directly before a slash",
         u"/* a * b / c **/ \"k\" = \"v\";",
         1,
         {{u"k", u"v"}}},
        {"the opening asterisk does not close", u"/*/ \"x\" = \"y\"; */ \"k\" = \"v\";", 1, {{u"k", u"v"}}},
        {"white space around every token", u"\t\"k\"\r\n=\n\"v\"  ;  ", 1, {{u"k", u"v"}}},
        {"missing semicolon", u"\"k\" = \"v\"", -1, {}},
        {"stray letter after an entry", u"\"k\" = \"v\"; x", -1, {}},
        {"stray letter before the semicolon", u"\"k\" = \"v\" x;", -1, {}},
        {"no equals sign", u"\"k\" \"v\";", -1, {}},
        {"unquoted value", u"\"k\" = v;", -1, {}},
        {"line comment", u"// texts\n\"k\" = \"v\";", -1, {}},
        {"unterminated comment", u"\"k\" = \"v\"; /* open", -1, {}},
        {"end inside a key", u"\"k", -1, {}},
        {"end inside an escape", u"\"k\\", -1, {}},
        {"end after the equals sign", u"\"k\" =", -1, {}},
        {"earlier entries are dropped on an error", u"\"a\" = \"1\"; \"b\" = \"2\" x", -1, {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        omStringTable table;
        table[IString(u"stale")] = IString(u"entry");  // emptied first
        // The stale entry has to be gone even when the text is refused: the -1 cases expect an
        // empty table, not the old contents.
        EXPECT_EQ(omParseStringsTable(IString(c.text), table), c.result);
        EXPECT_EQ(entriesOf(table), c.entries);
    }
}

struct DecodeCase {
    const char* what;
    // Carries its own length, because several cases contain NUL bytes; their literals need the s
    // suffix, or they would end at the first NUL.
    std::string bytes;
    std::u16string text;
};

TEST(omDecodeTextResource, ChoosesTheEncodingByByteOrderMark) {
    using namespace std::string_literals;
    // Literals are split after a hexadecimal escape where a letter such as a follows, since the
    // compiler would read it as one more digit. In the surrogate case the bytes 3D D8 00 DE form
    // the units D83D DE00, which is U+1F600. The little-endian UTF-32 mark starts with FF FE, so
    // it is taken for UTF-16 whose first unit is NUL, and the text is empty.
    const DecodeCase cases[] = {
        {"empty", "", u""},
        {"UTF-8 without mark", "abc", u"abc"},
        {"UTF-8 with mark",
         "\xEF\xBB\xBF"
         "a\xC3\xA4",
         u"a\u00E4"},
        {"UTF-8 ends at NUL", "ab\0cd"s, u"ab"},
        {"a lone UTF-8 mark", "\xEF\xBB\xBF", u""},
        {"UTF-16 little-endian",
         "\xFF\xFE"
         "a\0\xE4\0"s,
         u"a\u00E4"},
        {"UTF-16 big-endian", "\xFE\xFF\0a\0\xE4"s, u"a\u00E4"},
        {"UTF-16 surrogate pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, u"\U0001F600"},
        {"odd-length UTF-16 ignores its last byte",
         "\xFF\xFE"
         "a\0b"s,
         u"a"},
        {"UTF-16 ends at a NUL unit",
         "\xFF\xFE"
         "a\0\0\0b\0"s,
         u"a"},
        {"a lone UTF-16 mark", "\xFF\xFE", u""},
        {"three bytes after FF FE are UTF-16", "\xFF\xFE\0"s, u""},
        {"UTF-32 little-endian", "\xFF\xFE\0\0a\0\0\0"s, u""},
        {"UTF-32 big-endian", "\0\0\xFE\xFF\0\0\0a"s, u""},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(units(omDecodeTextResource(c.bytes.data(), c.bytes.size())), c.text);
    }
    // A null pointer gives empty text even though the length claims four bytes.
    EXPECT_EQ(units(omDecodeTextResource(nullptr, 4)), u"");
}

}  // namespace
