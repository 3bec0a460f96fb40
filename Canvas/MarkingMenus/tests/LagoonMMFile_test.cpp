// "LagoonMMDefinition.xml": the golden file of the default registry, read after write, the outside
// readers (xmllint and a Python reader), and hostile inputs (swapped attributes, missing parts, too few
// and too many commands, duplicates, nesting, entities, bad numbers, a pipe, an old version).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Canvas/MarkingMenus/LagoonMMFile.h"
#include "Canvas/MarkingMenus/MM.h"

namespace {

// Drives the definition file's reader and writer against a real file and the process-wide
// registry. Each test starts with an empty registry and a folder of its own, then either writes
// the registry out and compares the bytes, or plants a hand-built file and checks what reading it
// registers. Small helpers assemble the XML, and the expected default file is generated from the
// default definitions.
class LagoonMMFileTest : public testing::Test {
protected:
    // The process id in the folder name keeps test runs going on at the same time apart. The path
    // is taken only after the folder is set, since it depends on it.
    void SetUp() override {
        clearDefinitionRegistry();
        folder = "qs-mmfile-test-" + std::to_string(getpid());
        ASSERT_TRUE(io.setFolder(omOS::Filename(omString::IString(folder.c_str(), omString::kUTF8Encoding))));
        path = io.file().path().asUTF8();
    }
    // Cuts the path at its last slash, so the folder goes together with the file in it.
    void TearDown() override {
        clearDefinitionRegistry();
        const std::string dir = path.substr(0, path.rfind('/'));
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test reads it. Earlier content is replaced.
    void writeFile(const std::string& text) const {
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that cannot be opened yields an empty string, which then fails the comparison.
    std::string readFile() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Name and body go in unescaped, so a caller has to pass text that is already valid XML.
    static std::string mm(const std::string& name, const std::string& body) {
        return "<MM name=\"" + name + "\">" + body + "</MM>";
    }
    static std::string file(const std::string& body, const std::string& version = "1.1") {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LagoonMMDefinition version=\"" + version + "\">" + body +
               "</LagoonMMDefinition>\n";
    }

    TpLagoonMMFile io;
    std::string folder;
    std::string path;
};

// Builds the expected bytes, indentation and line ends included, for MM0 to MM6 with eight
// commands each. Tooltips and image names are pasted in raw, so a default containing a character
// that XML escapes, such as an ampersand, would need escaping here too.
std::string goldenDefaults() {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<LagoonMMDefinition version=\"1.1\">\n";
    for (int32_t i = 0; i < 7; ++i) {
        // A fresh definition each round keeps values of the previous one from leaking in.
        TpMMDefinition d;
        TpMM::fillDefaultDefinition(i, d);
        out += "  <MM name=\"MM" + std::to_string(i) + "\">\n";
        out += "    <MMTooltip value=\"" + d.tooltip + "\"/>\n";
        out += "    <MMLagoonOverlay normal=\"" + d.overlayImages[0] + "\" disabled=\"" + d.overlayImages[1] +
               "\" rolledOver=\"" + d.overlayImages[2] + "\" pressed=\"" + d.overlayImages[3] + "\"/>\n";
        for (int k = 0; k < 8; ++k) {
            out += "    <MMCmd name=\"" + std::to_string(k) + "\" value=\"" + std::to_string(d.commands[size_t(k)]) +
                   "\"/>\n";
        }
        out += "  </MM>\n";
    }
    return out + "</LagoonMMDefinition>\n";
}

TEST_F(LagoonMMFileTest, DefaultsWriteTheGoldenFileAndReadBack) {
    TpMM set;
    set.createDefaultDefinitions();
    ASSERT_TRUE(io.write(lagoonMMRegistry(), false, 0));
    EXPECT_EQ(readFile(), goldenDefaults());
    // An exit status of 0 also requires the tool to be installed; a missing xmllint fails the
    // test.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
    // The golden text follows the default definitions, so a changed default would pass there. This
    // script pins literal values instead: version 1.1, seven entries, and the eight commands of
    // MM3 in order.
    const std::string python =
        "/usr/bin/python3 -c \"import sys,xml.etree.ElementTree as E; r=E.parse(sys.argv[1]).getroot(); "
        "m=[(e.get('name'),[int(c.get('value')) for c in e.findall('MMCmd')]) for e in r.findall('MM')]; "
        "sys.exit(0 if r.get('version')=='1.1' and len(m)==7 and m[3]==('MM3',[589,506,503,540,534,538,537,535]) "
        "else 1)\" '" + path + "'";
    EXPECT_EQ(std::system(python.c_str()), 0);

    // Emptied so that what is found next can only have come from the file.
    clearDefinitionRegistry();
    ASSERT_TRUE(io.read(lagoonMMRegistry()));
    EXPECT_EQ(lagoonMMRegistry().size(), 7);
    TpMMDefinition expected;
    TpMM::fillDefaultDefinition(5, expected);
    const TpMMDefinition* got = definitionFor("MM5");
    EXPECT_EQ(got->name, "MM5");
    EXPECT_EQ(got->tooltip, expected.tooltip);
    EXPECT_EQ(got->overlayImages, expected.overlayImages);
    EXPECT_EQ(got->commands, expected.commands);
    // Written again it is the same file.
    ASSERT_TRUE(io.write(lagoonMMRegistry(), false, 0));
    EXPECT_EQ(readFile(), goldenDefaults());
}

TEST_F(LagoonMMFileTest, HostileAndOddFiles) {
    const std::string cmd3 = "<MMCmd name=\"0\" value=\"1\"/><MMCmd name=\"1\" value=\"2\"/><MMCmd name=\"2\" value=\"3\"/>";
    // Ten commands valued 600 to 609; a definition has eight slots, so 608 and 609 are dropped.
    std::string cmd10;
    for (int i = 0; i < 10; ++i) {
        cmd10 += "<MMCmd name=\"" + std::to_string(i) + "\" value=\"" + std::to_string(600 + i) + "\"/>";
    }
    // Slots the file leaves unset hold 9999, so three commands give 1, 2, 3 and five times 9999.
    // Tag and attribute names match in either case. Numbers are read leniently: 2147483648, one
    // above the 32-bit maximum, and an empty value give 0, " 12" and "12abc" give 12, and -1 is
    // kept.
    struct Case {
        const char* what;
        std::string text;
        std::string name;
        std::vector<int32_t> commands;
        std::string tooltip;
    } cases[] = {
        {"swapped attributes", file(mm("A", "<mmcmd VALUE=\"532\" name=\"0\"/>")), "A",
         {532, 9999, 9999, 9999, 9999, 9999, 9999, 9999}, "MM: no tooltip"},
        {"three commands", file(mm("A", cmd3)), "A", {1, 2, 3, 9999, 9999, 9999, 9999, 9999}, "MM: no tooltip"},
        {"ten commands", file(mm("A", cmd10)), "A", {600, 601, 602, 603, 604, 605, 606, 607}, "MM: no tooltip"},
        {"tooltip by position", file(mm("A", "<MMTooltip text=\"Hi\"/>")), "A",
         {9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999}, "Hi"},
        {"bad numbers", file(mm("A", "<MMCmd name=\"0\" value=\"2147483648\"/><MMCmd name=\"1\" value=\" 12\"/>"
                                     "<MMCmd name=\"2\" value=\"12abc\"/><MMCmd name=\"3\" value=\"\"/>"
                                     "<MMCmd name=\"4\" value=\"-1\"/>")),
         "A", {0, 12, 12, 0, -1, 9999, 9999, 9999}, "MM: no tooltip"},
        {"nested: the inner one wins", file("<MM name=\"Outer\"><MM name=\"Inner\">" + cmd3 + "</MM></MM>"), "Inner",
         {1, 2, 3, 9999, 9999, 9999, 9999, 9999}, "MM: no tooltip"},
        {"no name", file("<MM>" + cmd3 + "</MM>"), "", {1, 2, 3, 9999, 9999, 9999, 9999, 9999}, "MM: no tooltip"},
    };
    for (const Case& c : cases) {
        // Most cases reuse the name "A", so each needs an empty registry to be judged on its own
        // file.
        clearDefinitionRegistry();
        writeFile(c.text);
        EXPECT_TRUE(io.read(lagoonMMRegistry())) << c.what;
        // Checks the registry itself before the definition is dereferenced; a missing name ends
        // the test here.
        ASSERT_NE(lagoonMMRegistry().find(registryName(c.name)), nullptr) << c.what;
        const TpMMDefinition* d = definitionFor(c.name);
        EXPECT_EQ(d->commands, c.commands) << c.what;
        EXPECT_EQ(d->tooltip, c.tooltip) << c.what;
    }

    // Duplicates: the first stays. A definition without overlay names is written with four empty ones.
    clearDefinitionRegistry();
    writeFile(file(mm("MM1", cmd3) + mm("MM1", cmd10)));
    io.read(lagoonMMRegistry());
    // The two entries start with 1 and 600, so the value tells which one was kept.
    EXPECT_EQ(definitionFor("MM1")->commands[0], 1);
    ASSERT_TRUE(io.write(lagoonMMRegistry(), false, 0));
    EXPECT_NE(readFile().find("<MMLagoonOverlay normal=\"\" disabled=\"\" rolledOver=\"\" pressed=\"\"/>"),
              std::string::npos);

    // An old version gives nothing; entities are not expanded into names; a pipe is not waited on.
    clearDefinitionRegistry();
    writeFile(file(mm("MM1", cmd3), "1.0"));
    EXPECT_FALSE(io.read(lagoonMMRegistry()));
    EXPECT_EQ(lagoonMMRegistry().size(), 0);

    clearDefinitionRegistry();
    // One entity is plain text, the other points at a system file whose lines would contain
    // "root:". The read's result is not checked, only that no such text ends up in a registered
    // name.
    writeFile("<?xml version=\"1.0\"?>\n<!DOCTYPE L [<!ENTITY x \"MMX\"><!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
              "<LagoonMMDefinition version=\"1.1\"><MM name=\"&x;&e;\">" + cmd3 + "</MM></LagoonMMDefinition>");
    io.read(lagoonMMRegistry());
    for (auto entry = lagoonMMRegistry().begin(); entry != lagoonMMRegistry().end(); ++entry) {
        EXPECT_EQ(std::string(entry.key().asUTF8()).find("root:"), std::string::npos);
    }

    clearDefinitionRegistry();
    ::unlink(path.c_str());
    // mkfifo fails on an existing path, hence the unlink before it. Opening a pipe for reading
    // normally blocks until a writer appears, and none ever does here, so a plain open would hang
    // the test.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(io.read(lagoonMMRegistry()));
    ::unlink(path.c_str());
    EXPECT_FALSE(io.read(lagoonMMRegistry()));  // no file at all
}

}  // namespace
