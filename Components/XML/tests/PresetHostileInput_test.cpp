// The three older preset stores against hostile files: missing attributes, numbers far out of
// range and non-numbers, very deep nesting, very long values and many elements. Each file is read
// without a crash, no NaN gets into a record, and whatever was read is written again as a file that
// xmllint accepts.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Platform/ShellFolders.h"
#include "XML/BrushPresetFile.h"
#include "XML/ColourPresets.h"
#include "XML/CopicPresets.h"
#include "XMLTestSupport.h"

namespace {

using omString::IString;
using xmltest::utf8;

// Reserves the full length first, so that building the large bodies does not reallocate again and
// again. The count must not be negative, as it is converted to an unsigned size; zero gives an
// empty string.
std::string repeat(const std::string& text, int count) {
    std::string result;
    result.reserve(text.size() * std::size_t(count));
    for (int i = 0; i < count; ++i) {
        result += text;
    }
    return result;
}

// Puts the same value into all the numeric attributes of a brush. For v = nan, q is ="nan" with a
// space after it, so the next attribute name can follow directly. The value is not escaped: "&#0;"
// reaches the parser as a character reference, and a double quote in v would end the attribute
// early.
std::string brushAttributes(const std::string& name, const std::string& v) {
    const std::string q = "=\"" + v + "\" ";
    return "<brush name=\"" + name + "\" group=\"G\" collapsed" + q + ">" + "<strokeParameters spacingBias" +
           q + "spacingNoise" + q + "strokeBlendOpacity" + q + "minStrokeOpacity" + q + "profile" + q +
           "stampBlendStyle" + q + "/>" + "<brushParameters minRadius" + q + "maxRadius" + q + "wetness" + q +
           "tiltFactor" + q + "/>" + "<mediaType value" + q + "cmdId" + q + "/>" +
           "<metaParameter name=\"m\" value" + q + "minValue" + q + "maxValue" + q + "stepValue" + q + "/>" +
           "<default><brushParameters minRadius" + q + "/></default></brush>";
}

// Only the upper left colour gets values. The other six positions of a set appear in the store's
// element without attributes.
std::string colourAttributes(const std::string& name, const std::string& v) {
    const std::string q = "=\"" + v + "\" ";
    return "<colourSet name=\"" + name + "\"><upperLeft red" + q + "green" + q + "blue" + q +
           "/></colourSet>";
}

std::string copicAttributes(const std::string& name, const std::string& v) {
    const std::string q = "=\"" + v + "\" ";
    return "<copic name=\"" + name + "\" baseColorName=\"B\"><color r" + q + "g" + q + "b" + q + "a" + q +
           "/><object cmdId" + q + "enable" + q + "/></copic>";
}

// One store: its file and root, its elements without attributes, an element whose attributes all
// hold one value, the element to nest, the reader, the writer, and a check of what was read.
struct Store {
    const char* name;
    const char* file;
    std::string root;
    std::string bare;
    std::function<std::string(const std::string& name, const std::string& value)> withValues;
    std::string nested;
    std::function<bool(omPersistentDataRegistry&, const std::string&)> read;
    // The folder is given by its short name, relative to the application data folder, not as a
    // full path.
    std::function<bool(const omPersistentDataRegistry&, const std::string& folder)> write;
    std::function<void(const omPersistentDataRegistry&)> check;
};

// Gives each content handler type the same signature, so that Store can hold it as a function. The
// handler fills the registry it was built on, and the result is that of the parse.
template <class Handler>
bool readWith(omPersistentDataRegistry& tree, const std::string& document) {
    Handler handler(tree);
    return xmltest::parseDocument(handler, document);
}

// A folder that cannot be set gives false without any attempt to write.
template <class IO>
bool writeWith(const omPersistentDataRegistry& tree, const std::string& folder) {
    IO io;
    return io.setFolder(omOS::Filename(xmltest::wide(folder))) && io.write(tree, false, 0);
}

// Infinity passes the isnan checks, so a huge number may be stored as infinite, but not as NaN.
void expectNoNaN(const omBrushPresetParameters& r) {
    const float values[] = {r.stroke.spacingBias,      r.stroke.spacingNoise, r.stroke.strokeBlendOpacity,
                            r.stroke.minStrokeOpacity, r.brush.minRadius,     r.brush.maxRadius,
                            r.brush.wetness,           r.brush.tiltFactor};
    for (float v : values) {
        EXPECT_FALSE(std::isnan(v));
    }
    for (auto entry = r.metaParameters.begin(); entry != r.metaParameters.end(); ++entry) {
        EXPECT_FALSE(std::isnan(entry.value().value));
        EXPECT_FALSE(std::isnan(entry.value().stepValue));
    }
    // The element made by brushAttributes has a default block with a minRadius and no maxRadius,
    // so the order of the two must hold even where the file gives only one of them. The comparison
    // is also false if either is NaN.
    EXPECT_LE(r.brush.minRadius, r.brush.maxRadius);
}

void checkBrushes(const omPersistentDataRegistry& tree) {
    for (auto entry = tree.begin(); entry != tree.end(); ++entry) {
        // Entries of another type give a null pointer here and are passed over.
        if (const auto* p = dynamic_cast<const omBrushPresetData*>(entry.value())) {
            expectNoNaN(p->current());
            // The defaults are a second set of parameters with values from the file, so they need
            // the same check as the current ones.
            expectNoNaN(p->defaults());
        }
    }
}

void checkColours(const omPersistentDataRegistry&) {
    // Bytes cannot hold anything wrong; reaching here without a crash is the point.
}

void checkMarkers(const omPersistentDataRegistry& tree) {
    for (auto entry = tree.begin(); entry != tree.end(); ++entry) {
        if (const auto* p = dynamic_cast<const omCopicPreset*>(entry.value())) {
            const PaintColor& c = p->colour();
            for (float v : {c.red, c.green, c.blue, c.alpha}) {
                // The two bounds also exclude NaN, because any ordered comparison with NaN is
                // false.
                EXPECT_GE(v, 0.0f);
                EXPECT_LE(v, 1.0f);
            }
        }
    }
}

// The table is built on the first call and shared by both tests. The first two stores have the
// same file, root, writer and check and differ in their reader, so the brush file format is put
// through both content handlers.
const std::vector<Store>& stores() {
    static const std::vector<Store> all = {
        {"brush", "brushPresets.xml", "brushPresets",
         "<brush><strokeParameters/><brushParameters/><mediaType/><metaParameter/><personalized/>"
         "<customBrush/><default><strokeParameters/></default></brush>",
         brushAttributes, "default", readWith<omBrushPresetContentHandler>, writeWith<omBrushPresetIO>,
         checkBrushes},
        {"custom brush", "brushPresets.xml", "brushPresets",
         "<brush><mediaType value=\"custom\"/><brushParameters/></brush>", brushAttributes, "brush",
         readWith<omCustomBrushPresetContentHandler>, writeWith<omBrushPresetIO>, checkBrushes},
        {"colour", "colourPresets.xml", "colourPresets",
         "<colourSet><upperLeft/><top/><upperRight/><right/><lowerRight/><lowerLeft/><left/></colourSet>",
         colourAttributes, "colourSet", readWith<omColourPresetContentHandler>, writeWith<omColourPresetIO>,
         checkColours},
        {"marker colour", "copicPresets.xml", "copicPresets", "<copic><color/><object/></copic>",
         copicAttributes, "copic", readWith<omCopicPresetContentHandler>, writeWith<omCopicPresetIO>,
         checkMarkers},
    };
    return all;
}

// The writers get this short name, while folder() puts the application data path in front of it
// for xmllint and for the removal.
constexpr char kFolder[] = "qs-hostile-presets-test";

class PresetHostileInput : public testing::Test {
protected:
    // Runs after each test, not after each store, so stores with the same file name overwrite each
    // other's output within a test. With -f the command also succeeds when the folder was never
    // made.
    void TearDown() override {
        const std::string command = "rm -rf '" + folder() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    static std::string folder() {
        IString data;
        EXPECT_TRUE(omWinGetSpecialFolderPath(CSIDL_APPDATA, IString(), data, false));
        return utf8(data) + "/" + kFolder;
    }

    // Reads the document (its result does not matter), checks the records and writes them again.
    // The number of entries read.
    int readAndWriteBack(const Store& store, const std::string& body, const std::string& what) {
        SCOPED_TRACE(std::string(store.name) + ": " + what);
        // A new registry for each document, so the count returned covers this document alone.
        omPersistentDataRegistry tree;
        // A file refused half-way still leaves the entries read before that point, and these have
        // to pass the check and be written like those of a complete file.
        store.read(tree, "<" + store.root + ">" + body + "</" + store.root + ">");
        store.check(tree);
        EXPECT_TRUE(store.write(tree, kFolder));
        EXPECT_TRUE(xmltest::xmllintAccepts(folder() + "/" + store.file));
        return tree.size();
    }
};

TEST_F(PresetHostileInput, MissingAttributesAndValuesThatAreNoNumbers) {
    // 1e999999 is too large even for a double, and -1e40 fits a double but not a float. 4294967296
    // is one more than the largest unsigned 32-bit number, and -2147483649 is one below the
    // smallest signed one.
    const std::vector<std::string> values = {
        "1e999999",
        "-1e40",
        repeat("9", 400),
        "nan",
        "NaN",
        "-inf",
        "infinity",
        "0x" + repeat("F", 40),
        "1.#INF",
        "",
        " ",
        "--1",
        "1e",
        "4294967296",
        "-2147483649",
        "&#0;",  // last: a character XML cannot carry ends the parse there
    };
    for (const Store& store : stores()) {
        std::string body = store.bare;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Each value gets an element with a name of its own, N0 to N15, so the entries can be
            // told apart when they are counted.
            body += store.withValues("N" + std::to_string(i), values[i]);
        }
        readAndWriteBack(store, store.bare, "no attributes");
        // There are 16 values and the last one ends the parse, so at least the 15 entries N0 to
        // N14 must have been read. It is a lower bound because the element without attributes
        // comes first in the body and may add an entry.
        EXPECT_GE(readAndWriteBack(store, body, "values that are no numbers"), int(values.size()) - 1)
            << store.name;
    }
}

TEST_F(PresetHostileInput, DeepNestingLongValuesAndManyElements) {
    // 65536 digits, repeated in every attribute that withValues fills.
    const std::string longValue(1 << 16, '7');
    const std::string longName(1 << 20, 'x');
    for (const Store& store : stores()) {
        const std::string open = "<" + store.nested + " name=\"n\">";
        const std::string close = "</" + store.nested + ">";
        readAndWriteBack(store, repeat(open, 5000) + repeat(close, 5000), "5000 levels");
        // The document ends with all the elements open except for the root's own end tag, which
        // does not match, so it is not well formed. What was read up to there must still be
        // written as a well-formed file.
        readAndWriteBack(store, repeat(open, 5000), "5000 levels, never closed");
        readAndWriteBack(store, store.withValues("long", longValue), "64 KB values");
        readAndWriteBack(store, store.withValues(longName, "1"), "a 1 MB name");
        // The repeated element has no name attribute, so the reader meets the nameless case 2000
        // times in one document. The number of entries kept is not checked.
        readAndWriteBack(store, repeat(store.bare, 2000), "2000 elements");
    }
}

}  // namespace
