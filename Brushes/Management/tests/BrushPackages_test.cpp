// Brush packages through the brush manager: a set exported and imported into another library comes
// back with its brushes, icons and textures; every import result; hostile packages and refused
// imports leave the library, its caches and the shown sets as they were.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <fstream>
#include <random>

#include "../../Database/tests/KillHarness.h"
#include "Base/TempDirectory.h"
#include "Brushes/Management/BrushPackages.h"
#include "Brushes/Presets/BrushPreset.h"
#include "ManagerFixture.h"
#include "Platform/SandboxService.h"
#include "ZipFixtures.h"
#include "native/Zip.h"

using namespace brushmanagertest;
using omString::IString;
using testing_support::ZipMember;

namespace {

// No group is named around this brush, so a test can put it straight under the root or inside a
// group of its own. "Imported" is the personalized name; the attribute x is a different name.
const char* const kBrush = "<brush name=\"x\"><personalized name=\"Imported\"/></brush>";

// An empty body gives a well-formed document without any set, and the version argument lets a test
// state 3.0, which imports refuse.
std::string brushXml(const std::string& body, const char* version = "2.0") {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><brushPresets version=\"") + version + "\">" + body +
           "</brushPresets>";
}

void writeText(const std::string& path, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // next line can already read the file. Existing content is replaced, and binary mode keeps the
    // bytes of archives as they are.
    std::ofstream(path, std::ios::binary) << text;
}

// Names come in the order the archive lists them, so tests can check the order of writing too. An
// archive that does not open gives an empty list, which makes the comparison in the test fail
// instead of ending the run.
std::vector<std::string> memberNames(const std::string& archive) {
    native::ZipReader reader;
    std::vector<std::string> names;
    if (!reader.open(archive)) {
        return names;
    }
    for (std::int64_t i = 0; i < reader.count(); ++i) {
        native::ZipEntry entry;
        if (reader.entry(i, entry)) {
            names.push_back(entry.name);
        }
    }
    return names;
}

// Sets the size that the central directory states for every member.
void declareSizes(const std::string& archive, std::uint32_t size) {
    std::string data = readFile(archive);
    // Each central directory header starts with this signature and holds the uncompressed size at
    // offset 24 as four bytes, lowest first. For 300u << 20, which is 0x12C00000, the bytes
    // written are 00 00 C0 12. The local headers and the data keep their real sizes, so only the
    // stated size grows.
    for (std::size_t at = data.find("PK\x01\x02"); at != std::string::npos; at = data.find("PK\x01\x02", at + 4)) {
        for (int k = 0; k < 4; ++k) {
            data[at + 24 + std::size_t(k)] = char(size >> (8 * k));
        }
    }
    writeText(archive, data);
}

// Each test gets a manager started on the fixture's folders, with its brush commands registered.
// Tests that need a restart or another library put the new manager into the same member, so that
// TearDown closes whichever one is current.
class BrushPackages : public ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        manager = start();
        manager->registerBrushCommands();
    }
    void TearDown() override {
        // The kill test has already reset the manager, so it can be null here. Other tests have
        // closed it but kept it, so close() has to bear a second call. The manager goes before the
        // base fixture does, because start() of the base made it.
        if (manager) {
            manager->close();
        }
        manager.reset();
        ManagerFixture::TearDown();
    }

    // A user set "Export me" of three brushes: two share the texture Grain, the second also uses the
    // factory paper texture, the third has an icon of the user; the first two carry the factory icon.
    std::size_t makeExportSet() {
        EXPECT_TRUE(manager->newBrushSet(u"Export me", -1));
        // Position -1 puts a set at the end, so the new set is the last one. The index holds as
        // long as no set is placed before it.
        const std::size_t index = manager->brushSetCount() - 1;
        EXPECT_EQ(u8(manager->addTexture(pattern(6, 5, 4, 30).get(), u"Grain", 2, 1, false)), "Grain");
        // The two images are the icon at scale 1 and at scale 2, 5x5 and 10x10. The manager
        // returns the id it chose, and the export test later looks for that id in the member
        // names.
        icon = manager->addIcon(pattern(5, 5, 4, 1).get(), pattern(10, 10, 4, 2).get(), IString(), false);
        EXPECT_FALSE(icon.isEmpty());
        for (int k = 0; k < 3; ++k) {
            std::uint32_t made = 0;
            EXPECT_TRUE(manager->newCustomBrush(BrushPreset::kSmear, index, 0, made));
            // A new brush is known by its command number only, so the object to change is fetched
            // through it. The setters below work on that object, and saveBrush comes last so that
            // it sees all of them.
            om::RefPtr<BrushPreset> brush = manager->brushForCommand(made);
            brush->setPersonalizedName(u16("Brush " + std::to_string(k)));
            if (k < 2) {
                brush->setUseTexture(true);
                brush->setTexture(u"Grain", 2);
            }
            if (k == 1) {
                brush->setUsePaperTexture(true);
                brush->setPaperTexture(u"Paper");
            }
            if (k == 2) {
                brush->setThumbnail(icon);
            }
            EXPECT_TRUE(manager->saveBrush(brush.get()));
        }
        return index;
    }

    // What a failed import must leave as it was: the shown sets, the command items, the user rows and
    // the icon and texture lists.
    std::string state() {
        // One text holds everything, so a single comparison covers it and a mismatch prints what
        // differs. The rows are read from the user file itself, which shows leftovers on disk even
        // when the caches of the manager look right.
        std::string text = picture(*manager) + "items " + std::to_string(items.items.size()) + "\n";
        for (const std::string& row : brushtest::userRows(userFile())) {
            text += row + "\n";
        }
        std::vector<IString> ids, names;
        manager->iconList(ids, names, false);
        text += "icons " + std::to_string(ids.size());
        manager->textureList(ids, names, 3);
        // Textures are counted twice, in the manager's list and in the library below it, so an
        // entry that stays behind in just one of the two still changes the text.
        text += " textures " + std::to_string(ids.size()) + " " + std::to_string(manager->library()->textureCount(true));
        return text;
    }

    std::unique_ptr<TpBrushLibraryManager> manager;
    IString icon;
};

TEST_F(BrushPackages, ExportThenImportGivesTheSameBrushesIconsAndTextures) {
    const std::size_t index = makeExportSet();
    brushtest::TempFolder out;
    const std::string package = out.file("pack.qelbrushes");
    // The XML member takes the base name of the package. Brush 0 brings Grain and both sizes of
    // the factory icon, brush 1 finds those written already and adds Paper, and brush 2 adds the
    // two sizes of the user's icon: seven members in all.
    ASSERT_TRUE(manager->exportBrushSetToFile(index, u16(package)));
    // Shared images once each, in the order written: the XML, then per brush texture, paper, icons.
    EXPECT_EQ(memberNames(package),
              (std::vector<std::string>{"pack.xml", "Grain.tif", "palette_custombrush.png", "palette_custombrush@2x.png",
                                        "Paper.tif", u8(icon) + ".png", u8(icon) + "@2x.png"}));
    EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(out.path()), {}).size(), 1u)
        << "nothing but the package beside it";

    // Into a library of its own, which has the factory icon and paper but neither Grain nor the icon.
    std::vector<std::string> original;
    om::RefPtr<BrushPresetSet> set = manager->brushSet(index);
    for (std::size_t b = 0; b < set->brushCount(); ++b) {
        om::RefPtr<BrushPreset> brush = set->brushAt(b);
        std::int32_t kind = 0;
        // Brushes are compared by name and pixels, not by ids or texture names, because an import
        // may give an icon a new id. Texture, paper texture and both icon scales go into one line
        // per brush.
        original.push_back(u8(brush->getPersonalizedName()) + " " + pixelsOf(brush->findTextureImage(kind, false)) +
                           " " + pixelsOf(manager->textureImage(brush->paperTextureName(), false).get()) + " " +
                           pixelsOf(manager->iconImage(brush->thumbnail(), 1.0f, false).get()) + " " +
                           pixelsOf(manager->iconImage(brush->thumbnail(), 2.0f, false).get()));
    }
    manager->close();
    const std::string other = preferenceFolder("-other");
    auto target = start(other);
    // The 99 must be gone afterwards: an import that unpacks replaces the content of the vector
    // and does not append to it.
    std::vector<std::uint64_t> indices{99};
    ASSERT_EQ(target->importBrushFile(u16(package), -1, indices), TpBrushLibraryManager::kImported);
    // The fresh library shows two sets at 0 and 1, so a set added at the end gets index 2.
    EXPECT_EQ(indices, std::vector<std::uint64_t>{2});
    EXPECT_EQ(u8(target->brushSetDisplayName(2)), "Export me");
    std::vector<std::string> imported;
    set = target->brushSet(2);
    ASSERT_EQ(set->brushCount(), 3u);
    for (std::size_t b = 0; b < set->brushCount(); ++b) {
        om::RefPtr<BrushPreset> brush = set->brushAt(b);
        EXPECT_EQ(u8(brush->getId()).rfind("Custom_", 0), 0u);
        std::int32_t kind = 0;
        imported.push_back(u8(brush->getPersonalizedName()) + " " + pixelsOf(brush->findTextureImage(kind, false)) +
                           " " + pixelsOf(target->textureImage(brush->paperTextureName(), false).get()) + " " +
                           pixelsOf(target->iconImage(brush->thumbnail(), 1.0f, false).get()) + " " +
                           pixelsOf(target->iconImage(brush->thumbnail(), 2.0f, false).get()));
        // Every imported brush has its command item.
        EXPECT_TRUE(items.items.count(std::int32_t(target->commandOfBrushAt(2, b))));
    }
    EXPECT_EQ(imported, original);
    // Without these two checks the comparison above would also hold if the icon were missing on
    // both sides.
    EXPECT_NE(original[2].find("5x5:"), std::string::npos);
    EXPECT_NE(original[2].find("10x10:"), std::string::npos);
    // The package's icon became an icon of the user under a generated id; the factory icon was reused.
    std::vector<IString> ids, names;
    target->iconList(ids, names, false);
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(u8(set->brushAt(0)->thumbnail()), "palette_custombrush");
    EXPECT_NE(u8(set->brushAt(2)->thumbnail()), u8(icon));
    // The picture taken here is compared with one from a new manager on the same folder. The
    // command map is shared by the whole process, so it is cleared in between; otherwise the new
    // manager could find commands there that were never written to disk.
    const std::string after = picture(*target);
    target->saveBrushCommands(omOS::Filename(u16(other)));
    target->close();
    target.reset();
    TpBrushCommandMap::instance().clear();
    EXPECT_EQ(picture(*start(other)), after);
}

TEST_F(BrushPackages, AnImportedBrushIsTheSameAfterARestart) {
    std::string body = "<group name=\"Kept\" displayName=\"\" collapsed=\"false\" maxCount=\"18\">";
    // One brush per media type, all with the same odd values. Numbers such as 0.43, 0.1 and 0.77
    // have no exact binary form, so a store that rounds them shows up as a difference.
    for (const char* media : {"pencil", "airbrush", "marker", "eraser", "softEraser", "smear"}) {
        body += std::string("<brush name=\"") + media + "\"><mediaType value=\"" + media + "\"/>"
                "<strokeParameters spacingBias=\"0.43\" opacityJitter=\"0.1\" minStrokeOpacity=\"0.77\"/>"
                "<brushParameters minRadius=\"3.3\" maxRadius=\"12.7\" minOpacity=\"0.77\" maxOpacity=\"0.77\"/>"
                "<metaParameter name=\"size\" value=\"7.3\"/><metaParameter name=\"flow\" value=\"0.77\"/>"
                "<metaParameter name=\"opacity\" value=\"0.77\"/></brush>";
    }
    body += "</group>";
    brushtest::TempFolder in;
    const std::string file = in.file("kept.xml");
    writeText(file, brushXml(body));
    std::vector<std::uint64_t> indices;
    ASSERT_EQ(manager->importBrushFile(u16(file), -1, indices), TpBrushLibraryManager::kImported);
    ASSERT_EQ(indices.size(), 1u);
    // Reads the values through the getters of the brush, so the same code describes the set before
    // and after the restart. A set that is not there gives an empty list.
    const auto values = [](TpBrushLibraryManager& library, std::size_t index) {
        std::vector<std::string> out;
        om::RefPtr<BrushPresetSet> set = library.brushSet(index);
        for (std::size_t b = 0; set && b < set->brushCount(); ++b) {
            om::RefPtr<BrushPreset> brush = set->brushAt(b);
            std::ostringstream line;
            // Nine significant digits tell any two different floats apart; the default of six
            // would hide small losses.
            line.precision(9);
            line << u8(brush->getPersonalizedName()) << " flow " << brush->getFlow().minimum << "-"
                 << brush->getFlow().maximum << " radius " << brush->getRadius().minimum << "-"
                 << brush->getRadius().maximum << " spacing " << brush->getSpacingBias() << " stroke "
                 << brush->getStrokeOpacity().minimum << " hardness " << brush->getHardness() << " media";
            for (int i = 0; i < brush->mediaParameterCount(); ++i) {
                line << " " << brush->mediaParameterValueAt(i);
            }
            out.push_back(line.str());
        }
        return out;
    };
    const std::vector<std::string> imported = values(*manager, std::size_t(indices[0]));
    // Six lines are required first, since two empty lists would compare equal after the restart.
    ASSERT_EQ(imported.size(), 6u);
    manager = restart(std::move(manager));
    // The set is looked up at the index it had before, so its place in the order must survive as
    // well.
    EXPECT_EQ(values(*manager, std::size_t(indices[0])), imported);
}

TEST_F(BrushPackages, ScratchFoldersLeftByAKilledImportAreRemovedByTheNextImportOrStart) {
    // The child exits at once through _exit, which skips the exit handlers and stream buffers
    // copied from the test process. Its only use is its process id.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    // Until the parent has waited for it, an ended child still holds its process id and would
    // count as existing. After this line the number belongs to no process, unless the system hands
    // it out again.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);  // a process id that is gone
    const std::filesystem::path temp(omOS::tempDirectory().path().asUTF8());
    // Each folder gets a subfolder with a file in it, so the clean-up has to remove whole trees
    // and not just empty folders.
    const auto leave = [&](const std::string& name) {
        std::filesystem::create_directories(temp / name / "inner");
        writeText((temp / name / "inner" / "pack.xml").string(), "<x/>");
        return temp / name;
    };
    // With a child id of 4242 the first folder is named qs-brush-import-4242-A. The id in the name
    // is what ties a folder to the process that made it.
    const std::string dead = "qs-brush-import-" + std::to_string(child) + "-";
    // Private copies of imported library files (the migration's import) go the same way.
    const std::filesystem::path stale[] = {leave(dead + "A"), leave(dead + "B"),
                                           leave("qs-brush-library-" + std::to_string(child) + "-Xy12Zw")};
    const std::filesystem::path kept[] = {
        leave("qs-brush-import-" + std::to_string(::getpid()) + "-mine"),  // this process's own
        leave("qs-brush-import-1-running"),                                // a process that runs
        leave("qs-brush-import-x-" + std::to_string(child)),               // not a name of ours
        leave(std::to_string(child) + "-qs-brush-import"),
        leave("qs-brush-library-" + std::to_string(::getpid()) + "-mine"),
    };
    brushtest::TempFolder in;
    // The package is never written, so the import fails with kNotBrushFile. The old folders must
    // be gone all the same: clearing them does not depend on the import succeeding.
    const std::string package = in.file("missing.qelbrushes");
    std::vector<std::uint64_t> indices;
    EXPECT_EQ(manager->importBrushFile(u16(package), -1, indices), TpBrushLibraryManager::kNotBrushFile);
    for (const auto& folder : stale) {
        EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
    }
    for (const auto& folder : kept) {
        EXPECT_TRUE(std::filesystem::exists(folder)) << folder;
    }
    // This folder appears after the import has run, so the restart alone can have removed it.
    const std::filesystem::path later = leave(dead + "C");
    manager = restart(std::move(manager));
    EXPECT_FALSE(std::filesystem::exists(later));
    // The folders that the manager must leave alone lie in the shared temporary folder, so the
    // test takes them away itself.
    for (const auto& folder : kept) {
        std::filesystem::remove_all(folder);
    }
}

TEST_F(BrushPackages, ImportsPlaceSetsAfterThePositionUnderUniqueNames) {
    // With the two sets already there, these three stand at 2, 3 and 4.
    for (const char16_t* name : {u"Third", u"Fourth", u"Fifth"}) {
        ASSERT_TRUE(manager->newBrushSet(name, -1));
    }
    brushtest::TempFolder in;
    // A bare XML file of any extension is read as brush XML.
    const std::string file = in.file("two.txt");
    writeText(file, brushXml(std::string("<group name=\"Mine\" displayName=\"Shown\">") + kBrush + "</group>" +
                             "<group name=\"Other\">" + kBrush + kBrush + "</group>"));
    std::vector<std::uint64_t> indices;
    // Position 3 is Fourth, so the two sets of the file land at 4 and 5 and push Fifth from 4 to
    // 6, in the order of the file.
    ASSERT_EQ(manager->importBrushFile(u16(file), 3, indices), TpBrushLibraryManager::kImported);
    EXPECT_EQ(indices, (std::vector<std::uint64_t>{4, 5}));
    // "Mine" is shown by SetB already: the set gets a generated name and keeps the file's display name.
    EXPECT_EQ(u8(manager->brushSet(4)->name), "Set 01");
    EXPECT_EQ(u8(manager->brushSetDisplayName(4)), "Shown");
    // This group has no display name of its own, so its name is shown.
    EXPECT_EQ(u8(manager->brushSetDisplayName(5)), "Other");
    EXPECT_EQ(manager->brushCountInSet(5), 2u);
    EXPECT_EQ(u8(manager->brushSetDisplayName(6)), "Fifth");

    // A package whose XML is named otherwise, with the extension in capitals, is found by its first XML.
    const std::string package = in.file("renamed.QELBRUSHES");
    ASSERT_TRUE(testing_support::writeZip(package, {{"notes.txt", "x"}, {"set.XML", brushXml(kBrush)}}));
    ASSERT_EQ(manager->importBrushFile(u16(package), -1, indices), TpBrushLibraryManager::kImported);
    // Seven sets stand at 0 to 6 by now, so position -1 gives index 7. The second import also
    // replaces the indices of the first.
    EXPECT_EQ(indices, std::vector<std::uint64_t>{7});
    // The brush stands straight under the root with no group around it, and still arrives in a set
    // that holds just it.
    EXPECT_EQ(manager->brushCountInSet(7), 1u);
}

TEST_F(BrushPackages, FailedImportsAnswerTheirCodeAndChangeNothing) {
    makeExportSet();
    brushtest::TempFolder in;
    const std::string tempFolder = u8(omOS::tempDirectory().path());
    // This process's scratch folders only: other programs come and go in a shared temporary folder.
    const auto tempEntries = [&] {
        // The dashes on both sides keep process 12 from counting a folder of process 123. The
        // prefix covers the folders of package imports and the private library copies alike.
        const std::string mine = "-" + std::to_string(::getpid()) + "-";
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(tempFolder)) {
            const std::string name = entry.path().filename().string();
            count += name.rfind("qs-brush-", 0) == 0 && name.find(mine) != std::string::npos ? 1 : 0;
        }
        return count;
    };
    // This package serves twice: half of its bytes make the truncated archive, which loses the
    // directory at the end of a ZIP, and the whole of it is imported at the end of the test.
    const std::string valid = in.file("valid.qelbrushes");
    ASSERT_TRUE(testing_support::writeZip(
        valid, {{"valid.xml", brushXml("<brush name=\"t\"><customBrush type=\"texture\" name=\"Bad.tif\"/></brush>")},
                {"Bad.tif", "not a tiff"}}));
    const std::string validBytes = readFile(valid);
    // One refused import. A case with members is written as an archive and one without them as
    // plain text. A declared size of 0 leaves the sizes in the archive as they are.
    struct Case {
        const char* label;
        std::string name;
        std::vector<ZipMember> members;  // none: the file holds text
        std::string text;
        int code;
        std::uint32_t declared = 0;
    };
    // Code 1 stands for XML of an unsupported version or with another root, code 2 for what is not
    // recognized as a brush file. In the last case five members state 250 MiB each, 1250 MiB
    // together and so above 1024, while the case before it states 300 MiB for one member.
    const std::vector<Case> cases = {
        {"unsupported version", "new.xml", {}, brushXml(kBrush, "3.0"), 1},
        {"unsupported version in a package", "new.zip", {{"new.xml", brushXml(kBrush, "3.0")}}, "", 1},
        {"another root", "root.xml", {}, "<brushCommands version=\"2.0\">" + std::string(kBrush) + "</brushCommands>", 1},
        {"not XML", "junk.xml", {}, "\x89PNG not xml at all", 2},
        {"no set", "empty.xml", {}, brushXml(""), 2},
        {"missing file", "gone.xml", {}, "", 2},
        {"no XML in the package", "none.qelbrushes", {{"a.png", "x"}, {"b.tif", "y"}}, "", 2},
        {"truncated archive", "cut.qelbrushes", {}, validBytes.substr(0, validBytes.size() / 2), 2},
        {"name leaving the folder", "up.qelbrushes", {{"../up.xml", brushXml(kBrush)}}, "", 2},
        {"absolute name", "abs.qelbrushes", {{"/tmp/abs.xml", brushXml(kBrush)}}, "", 2},
        {"link", "link.qelbrushes", {{"link.xml", brushXml(kBrush)}, {"evil.xml", "/etc/passwd", true}}, "", 2},
        {"member declared above its cap", "big.qelbrushes", {{"big.xml", brushXml(kBrush)}}, "", 2, 300u << 20},
        {"members declared above 1 GiB", "huge.qelbrushes",
         {{"huge.xml", brushXml(kBrush)}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}}, "", 2, 250u << 20},
    };
    // Taken once, ahead of all cases. Every case is compared with this same state, so a small
    // leftover of an early case cannot slip into the next one's starting point.
    const std::string before = state();
    const std::size_t entriesBefore = tempEntries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = in.file(c.name);
        if (!c.members.empty()) {
            ASSERT_TRUE(testing_support::writeZip(path, c.members));
        } else if (c.label != std::string("missing file")) {
            writeText(path, c.text);
        }
        if (c.declared != 0) {
            declareSizes(path, c.declared);
        }
        std::vector<std::uint64_t> indices{42};
        const int code = manager->importBrushFile(u16(path), -1, indices);
        EXPECT_EQ(code, c.code);
        EXPECT_FALSE(brushImportMessage(code).isEmpty());
        // Indices stay as passed when the package did not unpack, else they are the (no) new sets.
        EXPECT_TRUE(indices.empty() || indices == std::vector<std::uint64_t>{42});
        EXPECT_EQ(state(), before);
        EXPECT_EQ(tempEntries(), entriesBefore) << "no scratch folder stays behind";
        EXPECT_FALSE(std::filesystem::exists(in.path() + "/../up.xml"));
    }
    // A texture that does not decode is left out; the brushes still come.
    std::vector<std::uint64_t> indices;
    EXPECT_EQ(manager->importBrushFile(u16(valid), -1, indices), TpBrushLibraryManager::kImported);
    EXPECT_EQ(indices.size(), 1u);
    // Type 0 is the answer for a texture that the library does not have. The brush that names it
    // was imported without it.
    EXPECT_EQ(manager->textureImageType(u"bad"), 0);
}

TEST_F(BrushPackages, ARefusingLibraryRollsTheWholeImportBack) {
    const std::size_t index = makeExportSet();
    brushtest::TempFolder out;
    const std::string package = out.file("pack.qelbrushes");
    ASSERT_TRUE(manager->exportBrushSet(index, u16(package)));
    // Into a library that lacks Grain and the icon, so the import adds both before it fails.
    manager->close();
    // Both fixture members are changed before start(), because start() and userFile() work from
    // them. From here on state() reads the other library.
    preferences = preferenceFolder("-other");
    userFolder = userFolderOf(preferences);
    manager = start();
    manager->registerBrushCommands();
    const std::string before = state();
    std::vector<std::uint64_t> indices{42};
    {
        // The lock on the user file is held just for this import, so its writes are refused. The
        // block ends before state() reads the rows of the same file.
        WriteLock lock(userFile());
        EXPECT_EQ(manager->importBrushFile(u16(package), -1, indices), TpBrushLibraryManager::kLibraryRefused);
    }
    EXPECT_EQ(state(), before);
    // The package did unpack, so the 42 is replaced by the list of new sets, which is empty.
    EXPECT_TRUE(indices.empty());
    // The first membership row fails: textures, icon and set were in the caches by then.
    brushtest::execSql(userFile(),
                       "CREATE TABLE IF NOT EXISTS [Brush_BrushSet_Map] ([brushUUID] STRING, [setUUID] STRING,"
                       " [setIndex] REAL DEFAULT 0, [op] INTEGER DEFAULT 0);"
                       "CREATE TRIGGER refuse BEFORE INSERT ON Brush_BrushSet_Map BEGIN SELECT RAISE(ABORT, 'no'); END;");
    EXPECT_EQ(manager->importBrushFile(u16(package), 0, indices), TpBrushLibraryManager::kLibraryRefused);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(manager->brushSetCount(), 2u);
    EXPECT_EQ(manager->textureImageType(u"grain"), 0);
    // With the trigger gone the same package imports at once, which shows that the two failed
    // attempts left nothing in its way. Position 0 places the set at index 1, and Grain is now
    // found with type 2.
    brushtest::execSql(userFile(), "DROP TRIGGER refuse;");
    EXPECT_EQ(manager->importBrushFile(u16(package), 0, indices), TpBrushLibraryManager::kImported);
    EXPECT_EQ(indices, std::vector<std::uint64_t>{1});
    EXPECT_EQ(manager->textureImageType(u"grain"), 2);
}

TEST_F(BrushPackages, MutatedPackagesImportWholeOrNotAtAll) {
    const std::size_t index = makeExportSet();
    brushtest::TempFolder work;
    const std::string package = work.file("seed.qelbrushes");
    ASSERT_TRUE(manager->exportBrushSet(index, u16(package)));
    const std::string archive = readFile(package);
    // The members are unpacked so that each can be damaged by itself and packed again. The folder
    // is made first, for extractAll to write into.
    ASSERT_EQ(::mkdir(work.file("members").c_str(), 0700), 0);
    ASSERT_TRUE(native::extractAll(package, work.file("members")));
    std::vector<ZipMember> members;
    for (const std::string& name : memberNames(package)) {
        members.push_back({name, readFile(work.file("members/" + name))});
    }
    // Damaged archives, damaged XML in a sound archive, damaged images in a sound archive.
    std::mt19937 random(20261216);
    // Overwrites one to six bytes and, in about one of eight calls, cuts the result to a random
    // length from nothing up to its full size. The bytes are passed by value, so the originals
    // stay whole for the next round. The + 1 also keeps the division valid when there are no
    // bytes.
    const auto damage = [&](std::string bytes) {
        const int flips = 1 + int(random() % 6);
        for (int k = 0; k < flips && !bytes.empty(); ++k) {
            bytes[random() % bytes.size()] = char(random());
        }
        if (random() % 8 == 0) {
            bytes.resize(random() % (bytes.size() + 1));
        }
        return bytes;
    };
    std::string before = state();
    int imported = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const std::string path = work.file("m" + std::to_string(round) + ".qelbrushes");
        // Rounds go in threes, 20 of each kind: 0 damages the archive itself, 1 damages member 0,
        // the XML, and 2 picks another member. With seven members that pick is 1 to 6.
        if (round % 3 == 0) {
            writeText(path, damage(archive));
        } else {
            std::vector<ZipMember> mutated = members;
            ZipMember& victim = mutated[round % 3 == 1 ? 0 : 1 + random() % (mutated.size() - 1)];
            victim.data = damage(victim.data);
            ASSERT_TRUE(testing_support::writeZip(path, mutated));
        }
        std::vector<std::uint64_t> indices;
        const int code = manager->importBrushFile(u16(path), -1, indices);
        ASSERT_GE(code, 0);
        // Code 4 would mean that there was no library or no scratch folder, which damage to a
        // package cannot cause.
        ASSERT_LE(code, 3);
        if (code == 0) {
            ++imported;
            EXPECT_EQ(indices.size(), 1u);
            // An accepted import changes the library for good, so the state to compare with moves
            // along. Refused imports are measured against the last accepted one.
            before = state();
        } else {
            EXPECT_EQ(state(), before);
        }
        std::filesystem::remove(path);
    }
    // If no round succeeded, the checks of the accepted case would never have run.
    EXPECT_GT(imported, 0);
}

TEST_F(BrushPackages, NoLibraryOrNoScratchFolderAnswersFour) {
    // This manager was never started, so it has no library. Each call must answer with a result,
    // and the passed indices stay untouched.
    TpBrushLibraryManager none;
    std::vector<std::uint64_t> indices{7};
    EXPECT_EQ(none.importBrushFile(u"whatever.qelbrushes", -1, indices), TpBrushLibraryManager::kCannotImport);
    EXPECT_EQ(none.importBrushXML(-1, u"whatever.xml"), TpBrushLibraryManager::kCannotImport);
    EXPECT_FALSE(none.exportBrushSet(0, u"x.qelbrushes"));
    EXPECT_EQ(indices, std::vector<std::uint64_t>{7});

    brushtest::TempFolder in;
    const std::string package = in.file("p.qelbrushes");
    ASSERT_TRUE(testing_support::writeZip(package, {{"p.xml", brushXml(kBrush)}}));
    // The parent of this folder does not exist, so no scratch folder can be made in it. The
    // package itself is good, which leaves the folder as the one reason to fail.
    omOS::setTempDirectory(u16(in.file("missing/folder")));
    const int code = manager->importBrushFile(u16(package), -1, indices);
    // The setting holds for the whole process, so it is put back right after the import and before
    // any check.
    omOS::setTempDirectory(IString());
    EXPECT_EQ(code, TpBrushLibraryManager::kCannotImport);
    EXPECT_EQ(indices, std::vector<std::uint64_t>{7});
    EXPECT_EQ(u8(brushImportMessage(code)), "Sorry, an error occured while importing brushes.");
}

TEST_F(BrushPackages, ExportsReplaceTheTargetOnlyWhenComplete) {
    const std::size_t index = makeExportSet();
    brushtest::TempFolder out;
    const std::string target = out.file("kept.qelbrushes");
    writeText(target, "old package");
    // There is no set 99; the call fails and must leave the old file at the target alone.
    EXPECT_FALSE(manager->exportBrushSet(99, u16(target)));
    // A texture name that is no plain file name is never written, and the export fails whole.
    om::RefPtr<BrushPresetSet> set = manager->brushSet(index);
    om::RefPtr<BrushPreset> brush = set->brushAt(0);
    ASSERT_EQ(u8(manager->addTexture(pattern(2, 2, 4, 5).get(), u"../Grain", 2, 1, false)), "../Grain");
    // The brush is changed in memory and not saved. That is enough, since the export works from
    // the brushes as they are shown.
    brush->setTexture(u"../Grain", 2);
    EXPECT_FALSE(manager->exportBrushSet(index, u16(target)));
    EXPECT_EQ(readFile(target), "old package");
    // One entry means that the failed exports left no partial file beside the old package.
    EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(out.path()), {}).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(out.path() + "/../Grain.tif"));

    // Brushes without icon names give the XML and the textures only.
    for (std::size_t b = 0; b < set->brushCount(); ++b) {
        set->brushAt(b)->setThumbnail(IString());
    }
    brush->setTexture(u"Grain", 2);
    ASSERT_TRUE(manager->exportBrushSet(index, u16(target)));
    EXPECT_EQ(memberNames(target), (std::vector<std::string>{"kept.xml", "Grain.tif", "Paper.tif"}));

    // In a sandbox the package is written where the sandbox maps it, then copied out.
    struct Sandbox : TpSandboxService {
        bool isSandboxed() override { return true; }
        IString containerPath(const IString& path) override { return path + IString(u".mapped"); }
    } sandbox;
    // The service is found through a shared pointer to a local object. It is set back to null
    // right after the export and before the checks, so nothing can reach the object once the test
    // has ended.
    TpSandboxService::current = &sandbox;
    const std::string copied = out.file("sandboxed.qelbrushes");
    const bool exported = manager->exportBrushSetToFile(index, u16(copied));
    TpSandboxService::current = nullptr;
    EXPECT_TRUE(exported);
    // The XML, Grain and Paper, as in the export before it. The mapped file must be gone once it
    // has been copied out.
    EXPECT_EQ(memberNames(copied).size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(copied + ".mapped"));
}

TEST(BrushPackageTexts, MessagesAndFilters) {
    EXPECT_EQ(u8(brushImportMessage(0)), "");
    EXPECT_EQ(u8(brushImportMessage(1)),
              "These brushes were made in the latest version of Quillstead. Please update to the newest version to "
              "import them.");
    EXPECT_EQ(u8(brushImportMessage(2)),
              "Sorry, we cannot recognize your brush file. Ensure it is a Quillstead Brush (.qelbrushes, .xml, and "
              ".zip) file, before trying again.");
    // Codes 3 and 4 share one text, while 0, for success, and 5, which is no result, give none.
    EXPECT_EQ(u8(brushImportMessage(3)), "Sorry, an error occured while importing brushes.");
    EXPECT_EQ(u8(brushImportMessage(4)), "Sorry, an error occured while importing brushes.");
    EXPECT_EQ(u8(brushImportMessage(5)), "");
    EXPECT_EQ(u8(exportFileFilter()), "Quillstead Brush Files (*.qelbrushes) | *.qelbrushes||");
    EXPECT_EQ(u8(importFileFilter()), "Quillstead Brush Files (*.qelbrushes, *.zip, *.xml) | *.qelbrushes; *.zip; *.xml||");
    // Refused are the empty name, the two dot folders, both kinds of path separator and a control
    // character; the last entry is "tab", a tab and "here". Spaces and dots inside a name are
    // fine.
    for (const char16_t* bad : {u"", u".", u"..", u"a/b", u"a\\b", u"tab\there"}) {
        EXPECT_FALSE(isPlainBrushFileName(bad)) << u8(bad);
    }
    EXPECT_TRUE(isPlainBrushFileName(u"Grain 2.x"));
}

}  // namespace

// A package import killed at a random moment: the next start shows the sets before the import or
// after it, the user library passes the integrity check, and no extraction folder is left.
TEST_F(BrushPackages, AKillDuringAPackageImportLeavesTheStateBeforeOrAfterIt) {
    // Every run below starts a manager of its own on the same folder, so the fixture's one is
    // closed and destroyed first.
    manager->close();
    manager.reset();
    brushtest::TempFolder in;
    const std::string package = in.file("three.qelbrushes");
    ASSERT_TRUE(testing_support::writeZip(
        package, {{"three.xml", brushXml(std::string("<group name=\"Pack\" displayName=\"Packed\">") + kBrush + kBrush +
                                         "</group><group name=\"Other\">" + kBrush + "</group>")}}));
    // Sets and brushes by what the user sees: ids are handed out afresh by every run.
    const auto shown = [](TpBrushLibraryManager& library) {
        std::vector<std::string> lines;
        for (std::size_t s = 0; s < library.brushSetCount(); ++s) {
            om::RefPtr<BrushPresetSet> set = library.brushSet(s);
            std::string line = u8(library.brushSetDisplayName(s)) + " (" + u8(set->name) + "):";
            for (std::size_t b = 0; b < set->brushCount(); ++b) {
                om::RefPtr<BrushPreset> brush = set->brushAt(b);
                line += " " + (brush ? u8(TpBrushLibraryManager::brushDisplayName(*brush)) : std::string("?"));
            }
            lines.push_back(line);
        }
        return lines;
    };
    BrushPresetDatabase::releaseModule();
    // The module is set up again with an id source that the test can wind back through a counter.
    BrushPresetDatabase::initializeModule(&brushtest::replayedId, nullptr);
    int base = 0;
    brushtest::KillChange change;
    change.folder = userFolder;
    // Each prepare moves the base up by 1000 and each rewind sets the counter to it, so runs that
    // follow one prepare hand out the same ids, while the next prepare opens a new range. The
    // command map is emptied as well, because it outlives the managers.
    change.prepare = [&] { base += 1000; };
    change.rewind = [&] {
        brushtest::replayedIdCounter() = base;
        TpBrushCommandMap::instance().clear();
    };
    change.picture = [&] {
        // A full start is part of the picture, so what is compared is what a user would see after
        // the kill.
        auto started = start();
        std::vector<std::string> lines = shown(*started);
        started->close();
        return lines;
    };
    change.change = [&](const std::function<void()>& started) {
        auto importing = start();
        // Called after the manager is up and right before the import, so that the start itself
        // lies outside the marked change.
        started();
        std::vector<std::uint64_t> indices;
        EXPECT_EQ(importing->importBrushFile(u16(package), -1, indices), TpBrushLibraryManager::kImported);
        importing->close();
    };
    const auto kills = brushtest::killDuringChange(change, 12, 41);
    // Both outcomes must occur: some kills that leave the new sets and some that leave the old
    // ones. If all fell on one side, the other would be untested.
    EXPECT_GT(kills.afters, 0);
    EXPECT_LT(kills.afters, kills.rounds);
}
