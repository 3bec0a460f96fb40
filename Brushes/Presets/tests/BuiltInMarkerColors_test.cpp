/*
 * Checks the compiled marker colour table from four sides: the accessor against a code list typed
 * out here, ten rows in full, a set of rules run over the whole table, and the rows against a data
 * file named by an environment variable. The helpers in the unnamed namespace build the expected
 * order, look a record up by its code and split the complementary lists. The tests only read the
 * table, so they do not depend on one another.
 */
#include "Brushes/Presets/BuiltInMarkerColors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The text split at commas, without the empty piece after the last one.
std::vector<std::string> commaTerminatedCodes(const std::string& text) {
    // A comma ends a code, it does not separate two, so "B18,B26,B28," gives three codes and start
    // finishes at 12, the size of the text. "B18,B26" would give just B18 and leave start at 4 of
    // 7, which fails the check below; an empty text passes with no codes.
    std::vector<std::string> codes;
    std::string::size_type start = 0;
    for (std::string::size_type comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
        codes.push_back(text.substr(start, comma - start));
    }
    EXPECT_EQ(start, text.size()) << "text after the last comma: " << text;
    return codes;
}

// Splits at white space. The adjacent literals in catalogueOrder() join without a gap, so each row
// but the last must keep its closing space; otherwise BV29 and V0000 would become one word.
std::vector<std::string> words(const char* text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

// The catalogue order: by family, each family's fluorescent colours after it, then the greys.
std::vector<std::string> catalogueOrder() {
    std::vector<std::string> codes = words(
        "BV0000 BV000 BV00 BV20 BV01 BV11 BV31 BV02 BV13 BV23 BV04 BV34 BV25 BV17 BV08 BV29 "
        "V0000 V000 V20 V01 V91 V12 V22 V93 V04 V05 V15 V25 V95 V06 V17 V28 V09 V99 FV2 "
        "RV0000 RV000 RV00 RV10 RV11 RV21 RV91 RV02 RV32 RV42 RV52 RV13 RV23 RV63 RV93 "
        "RV04 RV14 RV34 RV25 RV55 RV95 RV06 RV66 RV17 RV09 RV19 RV29 RV69 RV99 FRV1 "
        "R0000 R000 R00 R20 R30 R01 R11 R21 R81 R02 R12 R22 R32 R43 R83 R14 R24 R05 R35 R85 "
        "R46 R56 R17 R27 R37 R08 R29 R39 R59 R89 "
        "YR0000 YR000 YR00 YR20 YR30 YR01 YR21 YR31 YR61 YR02 YR12 YR82 YR23 YR04 YR14 "
        "YR24 YR15 YR65 YR16 YR07 YR27 YR18 YR68 YR09 FYR1 "
        "Y0000 Y000 Y00 Y11 Y21 Y02 Y32 Y13 Y23 Y04 Y15 Y35 Y06 Y26 Y17 Y08 Y18 Y28 Y19 Y38 FY1 "
        "YG0000 YG00 YG01 YG11 YG21 YG41 YG61 YG91 YG03 YG13 YG23 YG63 YG93 YG05 "
        "YG25 YG45 YG95 YG06 YG07 YG17 YG67 YG97 YG09 YG99 FYG1 FYG2 "
        "G0000 G000 G00 G20 G40 G21 G02 G12 G82 G03 G43 G14 G24 G94 G05 G85 G16 G46 G07 G17 "
        "G28 G09 G19 G29 G99 "
        "BG0000 BG000 BG10 BG70 BG90 BG01 BG11 BG02 BG32 BG72 BG13 BG23 BG53 BG93 BG34 "
        "BG05 BG15 BG45 BG75 BG96 BG07 BG57 BG18 BG78 BG09 BG49 BG99 FBG2 "
        "B0000 B000 B00 B01 B60 B21 B41 B91 B02 B12 B32 B52 B23 B63 B93 B04 B14 B24 B34 "
        "B05 B45 B95 B06 B16 B26 B66 B37 B97 B18 B28 B29 B39 B69 B79 B99 FB2 "
        "E0000 E000 E00 E30 E40 E50 E70 E01 E11 E21 E31 E41 E51 E71 E81 E02 E42 E13 E23 E33 "
        "E43 E53 E93 E04 E34 E44 E74 E84 E15 E25 E35 E55 E95 E07 E17 E27 E37 E47 E57 E77 E87 E97 E08 "
        "E18 E09 E19 E29 E39 E49 E59 E79 E89 E99 "
        "C00 C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 C10 "
        "W00 W0 W1 W2 W3 W4 W5 W6 W7 W8 W9 W10 "
        "100 110");
    // T0 to T10 and then N0 to N10 add 22 codes, which makes N10 the last of the 357.
    for (const char* family : {"T", "N"}) {
        for (int i = 0; i <= 10; ++i) {
            codes.push_back(family + std::to_string(i));
        }
    }
    return codes;
}

// Scans from the front and returns a pointer into the table itself, or null for an unknown code.
const MarkerColorRecord* findColor(const std::string& code) {
    for (const MarkerColorRecord& record : builtInMarkerColors) {
        if (record.Number == code) {
            return &record;
        }
    }
    return nullptr;
}

const std::string kIdeographicSpace = "\xE3\x80\x80";

// The size test comes first because the sizes are unsigned: for a shorter text the subtraction
// would wrap round and compare() would throw.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST(BuiltInMarkerColors, AccessorGivesTheWholeTableInCatalogueOrder) {
    int count = 0;
    const MarkerColorRecord* first = builtInMarkerColorRecords(count);
    // Fatal, because count is used below to index both the table and the expected list.
    ASSERT_EQ(count, 357);
    EXPECT_EQ(first, builtInMarkerColors);
    EXPECT_EQ(first[0].Number, "BV0000");
    EXPECT_EQ(first[count - 1].Number, "N10");

    const std::vector<std::string> order = catalogueOrder();
    ASSERT_EQ(order.size(), 357u);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(first[i].Number, order[i]) << "position " << i;
    }
}

TEST(BuiltInMarkerColors, TellingRows) {
    struct Row {
        const char* number;
        std::string name;
        int r, g, b;
        const char* complementary;
    };
    const Row rows[] = {
        {"BV0000", "Pale Thistle", 239, 238, 237, "BG0000,BG000,B0000,B000,N1,"},
        {"FV2", "Fluorescent Dull Violet", 90, 110, 220, "YG03,"},
        {"RV00", "Water Lily" + kIdeographicSpace, 255, 233, 236, "BG0000,BG000,B0000,B000,C1,"},
        {"R27", "Cadmium Red", 205, 77, 77, "BG13,"},
        {"Y06", "Yellow", 255, 240, 0, "B18,B26,B28,"},
        {"G09", "Veronese Green", 0, 148, 76, ""},
        {"B05", "Process Blue", 0, 160, 208, "Y08,Y18,"},
        {"100", "Black", 73, 67, 68, "BG75,"},
        {"110", "Special Black", 0, 0, 0, "BG75,"},
        {"N10", "Neutral Gray No.10", 73, 68, 69, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        const MarkerColorRecord* record = findColor(row.number);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Name, row.name);
        EXPECT_EQ(record->R, row.r);
        EXPECT_EQ(record->G, row.g);
        EXPECT_EQ(record->B, row.b);
        EXPECT_EQ(record->Complementary, row.complementary);
    }
    EXPECT_EQ(findColor("RV00")->Name.size(), 13u);  // ten letters and a three-byte space
}

TEST(BuiltInMarkerColors, EveryRecordKeepsTheCatalogueRules) {
    const std::set<std::string> spaceNames = {"RV00", "R01", "YR01", "G03", "G43", "E0000", "E70", "E42"};
    const std::set<std::string> withoutComplement = {
        "V20", "V25", "RV63", "RV55", "RV66", "YR30", "YG61", "YG09", "G05", "G16", "G17", "G09", "G19", "BG70",
        "BG53", "BG05", "BG15", "BG07", "BG09", "BG49", "E81", "E23", "E87", "T8", "T10", "N9", "N10"};
    // A set drops repeats, so the size shows that no code above was typed twice.
    ASSERT_EQ(withoutComplement.size(), 27u);

    std::set<std::string> codes;
    // The codes are gathered in a pass of their own because a complementary code may stand further
    // down the table: BV0000, the first row, names BG0000.
    for (const MarkerColorRecord& record : builtInMarkerColors) {
        EXPECT_TRUE(codes.insert(record.Number).second) << "duplicate " << record.Number;
    }
    for (const MarkerColorRecord& record : builtInMarkerColors) {
        SCOPED_TRACE(record.Number);
        EXPECT_GE(record.Number.size(), 2u);
        EXPECT_LE(record.Number.size(), 6u);
        EXPECT_FALSE(record.Name.empty());
        EXPECT_LE(record.Name.size(), 29u);
        // Compares two truths, so it fails both for a listed name without the wide space and for
        // an unlisted name that has it. The complement check below works the same way.
        EXPECT_EQ(endsWith(record.Name, kIdeographicSpace), spaceNames.count(record.Number) == 1);

        const std::vector<std::string> complements = commaTerminatedCodes(record.Complementary);
        EXPECT_EQ(complements.empty(), withoutComplement.count(record.Number) == 1);
        for (const std::string& code : complements) {
            EXPECT_EQ(codes.count(code), 1u) << "unknown complementary code " << code;
            EXPECT_NE(code, record.Number);
        }
    }
}

// The rows are generated from the data file; a stale generated source shows here.
TEST(BuiltInMarkerColors, CompiledRowsMatchTheDataFile) {
    const char* path = std::getenv("QS_MARKER_COLOURS_TSV");
    ASSERT_NE(path, nullptr);
    // Binary mode keeps a carriage return on platforms that would drop it, so a file with CRLF
    // line ends fails the comparison.
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "number\tname\tr\tg\tb\tcomplementary");
    int row = 0;
    while (std::getline(in, line)) {
        // Guards the index below when the file has more rows than the table; the count after the
        // loop catches a file with fewer.
        ASSERT_LT(row, kBuiltInMarkerColorCount);
        const MarkerColorRecord& record = builtInMarkerColors[row++];
        std::ostringstream expected;
        // The casts make the channels print as numbers even if their type is a character type,
        // which a stream would write as a character.
        expected << record.Number << '\t' << record.Name << '\t' << int(record.R) << '\t' << int(record.G) << '\t'
                 << int(record.B) << '\t' << record.Complementary;
        EXPECT_EQ(line, expected.str());
    }
    EXPECT_EQ(row, kBuiltInMarkerColorCount);
}
