// A whole library exported into a new file and imported again: the round trip keeps brushes, sets,
// icons and textures; export names are checked before anything is written; and a failure part-way
// (a full disk, a locked file) leaves every library file and the caches as they were.

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "WholeLibraryFixture.h"

using namespace brushtest;

namespace {

std::string stampBytes(BrushPreset& brush) {
    omData* block = brush.stampData(0);
    if (block == nullptr) {
        return brush.stampImage(0) != nullptr ? "<image>" : "<none>";
    }
    return std::to_string(block->length()) + ":" +
           std::to_string(std::hash<std::string>()(std::string(reinterpret_cast<const char*>(block->data()), block->length())));
}

// The brush as far as an exchange must keep it: parameters, image names and stamp pixels.
std::string brushText(BrushPreset& brush) {
    return std::to_string(brush.getAngle()) + " tex=" + u8(brush.textureName()) + " icon=" + u8(brush.thumbnail()) +
           " stamp=" + stampBytes(brush);
}

// Gives one line for each place a brush takes in a set, so a brush in two sets appears twice.
// Places whose brush cannot be found are skipped. Sorting makes the result independent of the
// order of sets and of brushes within them.
std::vector<std::string> shownBrushes(BrushPresetDatabase& library) {
    std::vector<std::string> out;
    for (std::size_t s = 0; s < library.brushSetCount(); ++s) {
        om::RefPtr<BrushPresetSet> set = library.brushSetAt(s);
        for (std::size_t b = 0; b < set->brushCount(); ++b) {
            if (om::RefPtr<BrushPreset> brush = set->brushAt(b)) {
                out.push_back(u8(set->name) + "/" + u8(brush->getPersonalizedName()) + " " + brushText(*brush));
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Takes its argument by value, so the caller's list keeps its order.
std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Drops the lines that start with the prefix. Callers include the separator that follows the set
// name, "/" for brush lines and "|" for set lines, so a set whose name merely begins alike is
// kept.
std::vector<std::string> withoutSet(std::vector<std::string> lines, const std::string& prefix) {
    lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }),
                lines.end());
    return lines;
}

std::vector<std::string> rowsOf(const std::string& file, const std::string& table) {
    return querySql(file, "SELECT quote(t.*) FROM (SELECT * FROM [" + table + "] ORDER BY 1, 2, 3) AS t");
}

// Lists the content of every table as text, for comparing a database by what it holds and not by
// its bytes. The table name goes before each row, so equal rows of different tables stay distinct.
std::vector<std::string> tableDump(const std::string& file) {
    std::vector<std::string> rows;
    for (const std::string& table : querySql(file, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")) {
        const auto columns = querySql(file, "SELECT name FROM pragma_table_info('" + table + "')");
        std::string expression = "''";
        for (const std::string& column : columns) {
            // Builds one SQL expression over all columns. quote() writes NULL as a word; without
            // it a single NULL would make the whole joined row NULL. A row (1, 'x', NULL) of table
            // T ends up as "T:1,'x',NULL,".
            expression += " || quote([" + column + "]) || ','";
        }
        for (const std::string& row : querySql(file, "SELECT " + expression + " FROM [" + table + "] ORDER BY rowid")) {
            rows.push_back(table + ":" + row);
        }
    }
    return rows;
}

// Keeps every value it is given, so a test can check the course of the progress as well as its
// end. It begins at 0.25, as if earlier work had already used a quarter, which shows whether the
// import adds to the current value.
struct Recorder : BrushPresetDatabase::Progress {
    float progressValue() const override { return value; }
    void setProgressValue(float v) override {
        values.push_back(v);
        value = v;
    }
    float value = 0.25f;
    std::vector<float> values;
};

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // The directory iterator gives entries in no fixed order, so they are sorted for comparison.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

class LibraryExchange : public WithIds {};

TEST_F(LibraryExchange, ExportThenImportKeepsBrushesSetsIconsAndTextures) {
    Layered original;
    addUserRows(original);
    const std::string exported = original.folder.file("exported.sqlite3");
    execSql(exported, "CREATE TABLE Old (x); INSERT INTO Old VALUES(1);");  // an earlier export is replaced
    omString::IString error;
    ASSERT_TRUE(original.library.exportLibrary(u16(exported), false, error)) << u8(error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(queryOne(exported, "SELECT count(*) FROM sqlite_master WHERE name='Old'"), "0");
    EXPECT_EQ(queryOne(exported, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(queryOne(exported, "PRAGMA user_version"), "103");
    // Self-contained: every shown brush once, each factory-defaults twin holding its working table's rows.
    EXPECT_EQ(querySql(exported, "SELECT id FROM Brush ORDER BY id"), (std::vector<std::string>{"c1", "f1", "f2", "f3"}));
    for (auto [working, twin] : {std::pair{"Brush", "BrushFactoryDefaults"}, std::pair{"BrushSet", "BrushSetFactoryDefaults"},
                                 std::pair{"Brush_BrushSet_Map", "Brush_BrushSet_MapFactoryDefaults"},
                                 std::pair{"BrushFavorites", "BrushFavoritesFactoryDefaults"}}) {
        EXPECT_EQ(rowsOf(exported, working), rowsOf(exported, twin)) << working;
    }
    // The sets are numbered afresh from 1 in the order shown, with the user's "Mine" between the
    // two factory sets, and all of them get tier 20.
    EXPECT_EQ(querySql(exported, "SELECT name || ':' || [index] || ':' || tier FROM BrushSet ORDER BY [index]"),
              (std::vector<std::string>{"Basic:1.0:20", "Mine:2.0:20", "Second:3.0:20"}));
    // Positions within a set are numbered from 1 as well. "Mine" mixes a custom brush and a
    // factory brush, so the map must refer to both in the merged brush table.
    EXPECT_EQ(querySql(exported, "SELECT brushUUID || '@' || setUUID || ':' || setIndex FROM Brush_BrushSet_Map ORDER BY setUUID, setIndex"),
              (std::vector<std::string>{"f2@basic:1.0", "c1@mine:1.0", "f1@mine:2.0", "f3@second:1.0"}));
    // Favourites: the first shown set as the current tier, the library's own other tiers as stored.
    EXPECT_EQ(querySql(exported, "SELECT brushUUID || ':' || tier FROM BrushFavorites ORDER BY tier, paletteIndex"),
              (std::vector<std::string>{"f3:10", "f2:20"}));
    EXPECT_EQ(querySql(exported, "SELECT id FROM Icons ORDER BY id"), (std::vector<std::string>{"palette_f1", "palette_f3", "userIcon"}));
    EXPECT_EQ(querySql(exported, "SELECT id FROM Textures ORDER BY id"), (std::vector<std::string>{"Grain", "UserTex"}));

    // Import into a fresh user library beside the same factory library.
    Layered fresh;
    // Both files are only sources for the import, so their bytes are recorded to show that neither
    // is written.
    const std::string factoryBytes = readBytes(fresh.factoryFile);
    const std::string exportedBytes = readBytes(exported);
    Recorder progress;
    // The share of 0.5 on top of the recorder's starting value of 0.25 gives the import the range
    // from 0.25 to 0.75.
    ASSERT_TRUE(fresh.library.importLibrary(u16(exported), nullptr, &progress, 0.5f));
    EXPECT_EQ(readBytes(fresh.factoryFile), factoryBytes);
    EXPECT_EQ(readBytes(exported), exportedBytes);
    // The import adds a set made from the favourites, which the original library does not have. It
    // is taken out here and checked by itself further down.
    EXPECT_EQ(withoutSet(shownBrushes(fresh.library), "Customized Set/"), shownBrushes(original.library));
    // Sorted on both sides, so this compares which sets are shown and not the order in which they
    // appear.
    EXPECT_EQ(withoutSet(sorted(shownSets(fresh.library)), "Customized Set|"), sorted(shownSets(original.library)));
    for (const char* icon : {"palette_f1", "userIcon"}) {
        for (int variant : {0, 1}) {
            EXPECT_EQ(pixels(fresh.library.iconImage(u16(icon), variant, false).get()),
                      pixels(original.library.iconImage(u16(icon), variant, false).get()))
                << icon;
        }
    }
    EXPECT_EQ(u8(fresh.library.iconName(u"userIcon")), "User Icon");
    for (const char* texture : {"Grain", "UserTex"}) {
        EXPECT_EQ(pixels(fresh.library.textureImage(u16(texture), nullptr, false).get()),
                  pixels(original.library.textureImage(u16(texture), nullptr, false).get()))
            << texture;
    }
    // The imported custom brush is a new custom brush of the user library.
    om::RefPtr<BrushPresetSet> mine = fresh.library.findBrushSet(u"Mine");
    ASSERT_TRUE(mine);
    // The first brush of "Mine" was exported as "c1". Its new id must begin with "Custom_" and
    // lead to a row in the user's custom table.
    const omString::IString newId = mine->brushAt(0)->getId();
    EXPECT_EQ(u8(newId).rfind("Custom_", 0), 0u);
    EXPECT_TRUE(fresh.user().brushTable(true, true).findPreset(newId));
    // The favourites became a new current set of duplicates, named by id when nameless.
    EXPECT_EQ(u8(fresh.library.currentBrushSetName()), "Customized Set");
    om::RefPtr<BrushPresetSet> customized = fresh.library.findBrushSet(u"Customized Set");
    ASSERT_TRUE(customized);
    // Of the two exported favourites only "f2" has tier 20; "f3" of tier 10 does not enter the new
    // set.
    ASSERT_EQ(customized->brushCount(), 1u);
    EXPECT_EQ(u8(customized->brushAt(0)->getPersonalizedName()), "f2");
    EXPECT_FLOAT_EQ(customized->brushAt(0)->getAngle(), 25);
    // Progress rises within the share: sets, brushes and favourites.
    ASSERT_FALSE(progress.values.empty());
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    EXPECT_GE(progress.values.front(), 0.25f);
    // The upper end is 0.25 + 0.5, with a small allowance for rounding in the float sums.
    EXPECT_LE(progress.values.back(), 0.75f + 1e-6f);
    // Memory equals a fresh reading of the files.
    const auto memory = summary(fresh.user());
    const auto shown = shownSets(fresh.library);
    fresh.reopen();
    EXPECT_EQ(summary(fresh.user()), memory);
    EXPECT_EQ(shownSets(fresh.library), shown);

    // A second import finds every set and every brush known by id where it is; the custom brush, known
    // here only under its new id, comes again, and so does a set of favourites.
    ASSERT_TRUE(fresh.library.importLibrary(u16(exported), nullptr, nullptr, 0.5f));
    std::vector<std::string> twice = shownBrushes(original.library);
    // The expected result is the original's lines with the custom brush's line doubled. It is
    // appended at the end, so the list is sorted again before the comparison.
    twice.push_back(*std::find_if(twice.begin(), twice.end(), [](const std::string& l) { return l.rfind("Mine/My Custom", 0) == 0; }));
    EXPECT_EQ(withoutSet(shownBrushes(fresh.library), "Customized Set/"), sorted(twice));
    // Sets of this name are counted over the whole library because a search by name would return
    // one and hide the other. Two imports must give two sets.
    std::size_t customizedSets = 0;
    for (std::size_t s = 0; s < fresh.library.brushSetCount(); ++s) {
        customizedSets += fresh.library.brushSetAt(s)->name == omString::IString(u"Customized Set") ? 1 : 0;
    }
    EXPECT_EQ(customizedSets, 2u);
}

TEST_F(LibraryExchange, ExportNamesAreCheckedBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        // Writes the rows that cause the clash. It is run inside a transaction opened by the loop
        // below.
        std::function<void(BrushPresetDatabase& user)> rows;
        // Chooses which names have to be unique: the stored ids and set names when false, the
        // personalized names when true.
        bool rename;
        const char* error;
    };
    const Case cases[] = {
        {"two shown sets of one name",
         [](BrushPresetDatabase& user) { writeSet(user, false, "other", "Basic", 5, 1, {}); }, false,
         "brush set name Basic duplicated"},
        {"two personalized names of one text",
         [](BrushPresetDatabase& user) {
             // The surrounding blanks are part of the case: once trimmed, the name equals the
             // factory set "Second", and the expected message quotes the trimmed text.
             om::RefPtr<BrushPresetSet> set(new BrushPresetSet(u"x", u"X", 5, u"  Second "));
             ASSERT_TRUE(user.setTable(false)->insertSetWith(set.get(), 1, 5));
         },
         true, "brush set name Second duplicated"},
        {"a texture id in both libraries", [](BrushPresetDatabase& user) { writeTexture(user, "Grain", 4); }, false,
         "texture id Grain duplicated"},
        {"two brushes named alike",
         [](BrushPresetDatabase& user) {
             // This user copy of "f3" takes the name "f2". The brush "f2" has no personalized name
             // and goes by its id, so both would be exported under one name.
             om::RefPtr<BrushPreset> brush = stampedBrush("f3", 31);
             brush->setPersonalizedName(u"f2");
             writeBrush(user.brushTable(false, false), *brush);
         },
         true, "brush name f2 duplicated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layered layered;
        BrushPresetDatabase& user = layered.user();
        ASSERT_EQ(user.beginTransaction(), SQLITE_OK);
        c.rows(user);
        ASSERT_EQ(user.commitTransaction(), SQLITE_OK);
        // The reopen loads the new rows from the file, so the export checks what is stored.
        layered.reopen();
        const std::string target = layered.folder.file("out.sqlite3");
        execSql(target, "CREATE TABLE Old (x); INSERT INTO Old VALUES(1);");
        const std::string before = readBytes(target);
        // Listed after the old target is created, so a match later means that the refused export
        // neither added a file nor removed one.
        const auto entries = folderEntries(layered.folder.path());
        omString::IString error;
        EXPECT_FALSE(layered.library.exportLibrary(u16(target), c.rename, error));
        EXPECT_EQ(u8(error), c.error);
        EXPECT_EQ(readBytes(target), before);
        EXPECT_EQ(folderEntries(layered.folder.path()), entries);
    }
}

TEST_F(LibraryExchange, RenamedExportTakesPersonalizedNamesButKeepsPaletteIcons) {
    Layered layered;
    addUserRows(layered);
    BrushPresetDatabase& user = layered.user();
    // The blanks around the name have to be trimmed before it becomes the id: "Plain" is exported
    // as "Named Texture".
    writeTexture(user, "Plain", 8, " Named Texture ");
    layered.reopen();
    const std::string target = layered.folder.file("renamed.sqlite3");
    omString::IString error;
    ASSERT_TRUE(layered.library.exportLibrary(u16(target), true, error)) << u8(error);
    // "palette_" icons keep their ids; the others, and textures and brushes, take their trimmed names.
    EXPECT_EQ(querySql(target, "SELECT id || '|' || ifnull(personalizedName, '') FROM Icons ORDER BY id"),
              (std::vector<std::string>{"palette_f1|Icon One", "palette_f3|", "User Icon|"}));
    EXPECT_EQ(querySql(target, "SELECT id FROM Textures ORDER BY id"),
              (std::vector<std::string>{"Grain Name", "Named Texture", "UserTex"}));
    // All four brushes pass the filter, so none has a personalized name left after the export.
    // Their references follow the renaming too: the texture "Grain" is now "Grain Name", and the
    // icon "userIcon" is now "User Icon".
    EXPECT_EQ(querySql(target, "SELECT id || '|' || texture || '|' || thumbnail FROM Brush WHERE personalizedName IS NULL OR personalizedName = '' ORDER BY id"),
              (std::vector<std::string>{"f1|Grain Name|palette_f1", "f2||", "f3||palette_f3", "My Custom|UserTex|User Icon"}));
    // The map has to use the new brush ids, or the set would point at brushes that no longer
    // exist: "c1" is listed as "My Custom".
    EXPECT_EQ(querySql(target, "SELECT brushUUID FROM Brush_BrushSet_Map WHERE setUUID='mine' ORDER BY setIndex"),
              (std::vector<std::string>{"My Custom", "f1"}));
}

TEST_F(LibraryExchange, ATargetThatCannotBeReplacedIsRefused) {
    Layered layered;
    const std::string target = layered.folder.file("busy.sqlite3");
    execSql(target, "CREATE TABLE Old (x);");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(target.c_str(), &other), SQLITE_OK);
    // A second connection holds the exclusive lock throughout the export, as another program using
    // the file would.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    omString::IString error;
    EXPECT_FALSE(layered.library.exportLibrary(u16(target), false, error));
    EXPECT_EQ(u8(error), "Can't delete the target file!");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Root may write to a file whatever its permission bits say, so the read-only case makes sense
    // for ordinary users alone.
    if (::geteuid() != 0) {
        std::filesystem::permissions(target, std::filesystem::perms::owner_read);
        EXPECT_FALSE(layered.library.exportLibrary(u16(target), false, error));
        EXPECT_EQ(u8(error), "Can't delete the target file!");
        // Gives the owner full access again, so the file can be used normally after this case.
        std::filesystem::permissions(target, std::filesystem::perms::owner_all);
    }
    // The old table is still present, so neither refusal replaced the target or emptied it.
    EXPECT_EQ(queryOne(target, "SELECT count(*) FROM sqlite_master WHERE name='Old'"), "1");
}

TEST_F(LibraryExchange, AFullDiskPartWayLeavesEveryLibraryAsItWas) {
    Layered layered;
    addUserRows(layered);
    BrushPresetDatabase& user = layered.user();
    writeTexture(user, "Large", 1);
    ASSERT_TRUE(user.textures().findTexture(u"Large"));
    {
        // Enough image data that neither file fits under the limit.
        om::RefPtr<BrushPresetTextureTable::BrushTexture> row(new BrushPresetTextureTable::BrushTexture());
        row->id = u"Noise";
        row->textureImage = pattern(300, 300, 4, 3);
        auto* p = static_cast<std::uint8_t*>(row->textureImage->pixelData);
        for (int i = 0; i < 300 * 300 * 4; ++i) {
            // The multiplication is done in unsigned arithmetic, where overflow wraps and is well
            // defined, and the cast keeps the low eight bits. The scattered values compress badly,
            // so the 300 x 300 x 4 = 360,000 bytes stay large however the image is stored.
            p[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
        }
        ASSERT_TRUE(user.textures().addTexture(row, 3));
    }
    layered.reopen();
    const std::string target = layered.folder.file("out.sqlite3");
    execSql(target, "CREATE TABLE Old (x); INSERT INTO Old VALUES(1);");
    const std::string targetBefore = readBytes(target);
    const std::string factoryBefore = readBytes(layered.factoryFile);
    // These readings come after the reopen and before the limit, so they describe the state to
    // which the failed export must return.
    const std::string userBefore = readBytes(layered.userFile);
    const auto entries = folderEntries(layered.folder.path());
    omString::IString error;
    {
        // A limit of 65,536 bytes lets the export begin but not finish, since the noise image
        // alone needs far more. The scope lifts the limit before the checks and before the next
        // export.
        FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(layered.library.exportLibrary(u16(target), false, error));
    }
    // The wording is left open; what matters is that the caller gets some reason for the failure.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(target), targetBefore);
    EXPECT_EQ(readBytes(layered.factoryFile), factoryBefore);
    EXPECT_EQ(readBytes(layered.userFile), userBefore);
    EXPECT_EQ(folderEntries(layered.folder.path()), entries);  // no scratch file is left behind

    // The same library imported into a fresh user library that cannot grow.
    const std::string source = layered.folder.file("complete.sqlite3");
    // The same export now succeeds without a reopen, so the failed attempt left nothing behind in
    // the library that blocks another one.
    ASSERT_TRUE(layered.library.exportLibrary(u16(source), false, error)) << u8(error);
    Layered fresh;
    // Content is compared here, not bytes, because a write that is begun and rolled back may still
    // change bytes without changing any row.
    const auto dump = tableDump(fresh.userFile);
    const auto memory = summary(fresh.user());
    const auto shown = shownSets(fresh.library);
    const std::string sourceBytes = readBytes(source);
    {
        // Set to the file's present size, so the import fails as soon as the user library has to
        // grow.
        FileSizeLimit limit(static_cast<rlim_t>(std::filesystem::file_size(fresh.userFile)));
        EXPECT_FALSE(fresh.library.importLibrary(u16(source), nullptr, nullptr, 0.5f));
    }
    // Three views have to agree with the state before: the rows in the file, the user library's
    // cached tables, and the sets as shown through both libraries.
    EXPECT_EQ(tableDump(fresh.userFile), dump);
    EXPECT_EQ(summary(fresh.user()), memory);
    EXPECT_EQ(shownSets(fresh.library), shown);
    EXPECT_EQ(readBytes(source), sourceBytes);
    // Nothing is left open: the import runs once the disk has room.
    ASSERT_TRUE(fresh.library.importLibrary(u16(source), nullptr, nullptr, 0.5f));
    EXPECT_TRUE(fresh.library.findBrushSet(u"Mine"));
    EXPECT_TRUE(fresh.library.hasTexture(u"UserTex"));
}

TEST_F(LibraryExchange, ImportIntoALockedUserLibraryChangesNothing) {
    Layered original;
    addUserRows(original);
    const std::string source = original.folder.file("complete.sqlite3");
    omString::IString error;
    ASSERT_TRUE(original.library.exportLibrary(u16(source), false, error)) << u8(error);
    Layered fresh;
    const auto dump = tableDump(fresh.userFile);
    const auto memory = summary(fresh.user());
    const auto shown = shownSets(fresh.library);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(fresh.userFile.c_str(), &other), SQLITE_OK);
    // An exclusive lock keeps the import from writing, so it must give up without having changed
    // its cached tables.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(fresh.library.importLibrary(u16(source), nullptr, nullptr, 0.5f));
    // Released before the checks, because reading the tables through another connection could be
    // blocked by the same lock.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(tableDump(fresh.userFile), dump);
    EXPECT_EQ(summary(fresh.user()), memory);
    EXPECT_EQ(shownSets(fresh.library), shown);
    EXPECT_FALSE(fresh.library.importLibrary(u16(fresh.folder.file("missing.sqlite3")), nullptr, nullptr, 0.5f));
    // SQLite normally creates a missing file when it opens one, so a wrong path must be refused
    // without leaving an empty database there.
    EXPECT_FALSE(std::filesystem::exists(fresh.folder.file("missing.sqlite3")));
}

TEST_F(LibraryExchange, AnEmptyFileIsRefusedAndLeftEmpty) {
    Layered fresh;
    const auto dump = tableDump(fresh.userFile);
    const auto shown = shownSets(fresh.library);
    const std::string empty = fresh.folder.file("empty.sqlite3");
    { std::ofstream touch(empty); }
    // Cleared so that the message checked below is the one from this import and not left over from
    // an earlier failure.
    BrushPresetDatabase::setLastError(omString::IString());
    // SQLite accepts a file of zero bytes as a new, empty database, so opening it does not fail.
    // The import has to notice by itself that there is no library inside.
    EXPECT_FALSE(fresh.library.importLibrary(u16(empty), nullptr, nullptr, 0.5f));
    EXPECT_NE(u8(BrushPresetDatabase::lastError()).find("empty.sqlite3"), std::string::npos);
    // Still zero bytes: no tables and no version number were written into the chosen file.
    EXPECT_EQ(std::filesystem::file_size(empty), 0u);
    EXPECT_EQ(tableDump(fresh.userFile), dump);
    EXPECT_EQ(shownSets(fresh.library), shown);
}

// The import reads a private copy, but its refusals name the file the user chose.
TEST_F(LibraryExchange, ARefusedImportNamesTheChosenFile) {
    Layered fresh;
    const std::string damaged = fresh.folder.file("damaged.sqlite3");
    {
        // The scope closes the stream, so all 4096 bytes are on file before the import starts.
        // They do not begin with the SQLite header, so the file is no database.
        std::ofstream out(damaged, std::ios::binary);
        out << std::string(4096, 'x');
    }
    BrushPresetDatabase::setLastError(omString::IString());
    EXPECT_FALSE(fresh.library.importLibrary(u16(damaged), nullptr, nullptr, 0.5f));
    const std::string error = u8(BrushPresetDatabase::lastError());
    EXPECT_NE(error.find("damaged.sqlite3"), std::string::npos) << error;
    // The name of the private copy must not show up in the message, since it would mean nothing to
    // the user.
    EXPECT_EQ(error.find("brush-import-"), std::string::npos) << error;
}

TEST_F(LibraryExchange, AnOlderLibraryIsImportedWithoutUpgradingTheChosenFile) {
    Layered original;
    addUserRows(original);
    const std::string source = original.folder.file("older.sqlite3");
    omString::IString error;
    ASSERT_TRUE(original.library.exportLibrary(u16(source), false, error)) << u8(error);
    // Back to the version 100 layout: without the columns its upgrade adds.
    const std::set<std::string> brushColumns{"usePaperTexture", "isPaperTextureEachTip", "isPaperTextureInvert",
                                             "paperTextureScale", "paperTextureBrightness", "paperTextureContrast",
                                             "paperTextureBlendMode", "minimumPaperTextureDepth", "maximumPaperTextureDepth",
                                             "paperTextureDepthJitter", "isPaperTextureOffsetJitter", "paperTexture",
                                             "useHardnessEdge"};
    // Both queries return complete lists before any column is dropped, so changing the tables does
    // not disturb the loops.
    for (const std::string& table : querySql(source, "SELECT name FROM sqlite_master WHERE type='table'")) {
        for (const std::string& column : querySql(source, "SELECT name FROM pragma_table_info('" + table + "')")) {
            // Textures has its own pair of added columns; every other table is checked against the
            // brush list. A "thumbnail" column is therefore dropped from Textures but stays in
            // Brush, where it names the icon.
            const bool added = table == "Textures" ? column == "thumbnail" || column == "filterType"
                                                   : brushColumns.count(column) != 0;
            if (added) {
                execSql(source, "ALTER TABLE [" + table + "] DROP COLUMN [" + column + "]");
            }
        }
    }
    // Set after the columns are gone, so that version and layout agree. The import then has to
    // upgrade what it reads before it can use it.
    execSql(source, "PRAGMA user_version=100");
    // Recorded after the downgrade, because this older form is what has to survive the import.
    const std::string sourceBytes = readBytes(source);
    const auto entries = folderEntries(original.folder.path());

    Layered fresh;
    ASSERT_TRUE(fresh.library.importLibrary(u16(source), nullptr, nullptr, 0.5f));
    EXPECT_TRUE(fresh.library.findBrushSet(u"Mine"));
    EXPECT_TRUE(fresh.library.hasTexture(u"UserTex"));
    // Compares inside EXPECT_TRUE, so a failure prints the short message and not two whole binary
    // files.
    EXPECT_TRUE(readBytes(source) == sourceBytes) << "the chosen file changed";
    // The upgrade would raise this number if it ran on the chosen file itself.
    EXPECT_EQ(querySql(source, "PRAGMA user_version"), (std::vector<std::string>{"100"}));
    EXPECT_EQ(folderEntries(original.folder.path()), entries);  // nothing is left beside the chosen file
}
