// The brush tables over real library files of each stored layout: rows read into presets field for
// field, the parameter and stamp writers, the in-place upgrade of version 100, the rewrite of versions
// 7 and 8 in one transaction, hostile rows, and the library object's tables.

#include "Brushes/Database/Tables/BrushPresetRows.h"
#include "Brushes/Database/Tables/LegacyBrushNames.h"
#include "Image/Base/Image.h"
#include "Image/Memory/KVMemoryImg.h"
#include "LibraryFixture.h"

using namespace brushtest;

namespace {

// The first count column definitions of the current layout (46 gives version 100).
std::string currentColumns(std::size_t count) {
    // The definitions are cut at commas, so this works only while no column definition contains
    // one. count must not exceed the columns of the layout: after the last one start is npos, and
    // the next substr would throw std::out_of_range.
    BrushPresetTable layout;
    const std::string all = layout.columnDefinitions().asUTF8();
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t comma = all.find(',', start);
        out += (i != 0 ? ", " : "") + all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Jumping to the next '[' drops the separator and any blanks after the comma; the loop
        // then puts its own ", " in front of each later column. With count 2 the result is the
        // first definition, ", ", and the second.
        start = all.find('[', comma);
    }
    return out;
}

// Untyped positional columns c0 .. c(n-1), the way the earliest libraries are read.
std::string positionalTable(int columns) {
    // Apart from c0 the columns carry no type, so SQLite stores each value as it was inserted,
    // without converting it. positionalTable(3) gives "CREATE TABLE [Brush] (c0 INTEGER PRIMARY
    // KEY, c1, c2);".
    std::string sql = "CREATE TABLE [Brush] (c0 INTEGER PRIMARY KEY";
    for (int i = 1; i < columns; ++i) {
        sql += ", c" + std::to_string(i);
    }
    return sql + ");";
}

// Builds a tiny 2 x 2 PNG and spells it as an SQL blob literal, X'...', so that a real encoded
// picture can stand directly inside the VALUES text of a row.
std::string pngHex() {
    om::RefPtr<omData> png = makePng(2, 2, 8, 0, {{1, 2}, {3, 4}});
    std::string hex;
    const auto* bytes = static_cast<const std::uint8_t*>(png->data());
    for (std::size_t i = 0; i < png->length(); ++i) {
        // Two hex digits plus the terminating zero that snprintf adds. The 02 in the format keeps
        // leading zeros; without it a byte such as 0x0D would give one digit and shift the rest of
        // the literal.
        char two[3];
        std::snprintf(two, sizeof two, "%02X", bytes[i]);
        hex += two;
    }
    return "X'" + hex + "'";
}

// Opens a library for the length of a scope. Tests declare it after their TempFolder, so the
// database is destroyed before the folder object. The constructor uses EXPECT_TRUE because ASSERT
// macros return from the function and cannot be used in constructors; a failed open is therefore
// reported but does not stop the test. Opening does not fill the tables, so load() has to follow.
struct Opened {
    explicit Opened(const std::string& path) : file(path) { EXPECT_TRUE(db.open(u16(file), omString::IString())); }
    BrushPresetTable& brushes() { return db.brushTable(false, false); }
    std::string file;
    BrushPresetDatabase db;
};

// Identity under which the old libraries of these tests store "Pencils_Hard". The legacy lookups
// match it exactly, upper case included, and give it media type 0.
const char* kPencilIdentity = "08D5D8E4515F417BB43ED2339CA7622E";

}  // namespace

// Reads one fully populated row, checks its fields, then writes, reopens and reloads it. The file
// is also queried by plain SQL, so that a mistake shared by the reader and the writer cannot hide
// itself.
TEST(BrushRows, Version103RowLoadsFieldForFieldAndWritesBack) {
    TempFolder folder;
    const std::string file = folder.file("v103.sqlite3");
    // The first INSERT has no column list, so its 59 values must follow the table's column order
    // exactly; the first 46 are the version 100 columns, ending with the tilt factor 2.5.
    // Neighbouring values mostly differ (7 and 5, 0.1 to 0.4), so that a shifted column shows up.
    // The other two rows leave nearly everything to defaults.
    makeLibraryFile(file, 103,
                    brushTableSql() +
                        "INSERT INTO Brush VALUES('Ink', 7, 5, 45, 0.1, 0.2, 0.3, 0.4, 0.9, 0.95, 40, 80, 0.2, 0.05,"
                        " 2, 1, 0.3, 0.8, 0.25, 0.6, 2, 0.15, 0.5, 1, 1, 2, 'Grain', 'InkIcon', '[ink]',"
                        " NULL, NULL, NULL, NULL, NULL, '{\"strength\":0.75}', 10, 1, 1, 1, NULL, 'My Ink', 1,"
                        " 0.7, 4, 1, 2.5, 1, 0, 1, 1.5, 0.2, 0.3, 7, 0.1, 0.9, 0.05, 1, 'Paper', 0);"
                        "INSERT INTO Brush (id) VALUES('Plain');"
                        "INSERT INTO Brush (id, textureType, useHardnessEdge) VALUES('plain two', 0, 0);");
    Opened lib(file);
    BrushPresetTable& brushes = lib.brushes();
    ASSERT_TRUE(brushes.load());
    ASSERT_EQ(brushes.presetCount(), 3u);
    EXPECT_EQ(brushes.presetAt(1)->getId(), omString::IString(u"Plain"));
    // Indices run from 0 to 2 here; one past the end gives a null preset rather than an error.
    EXPECT_FALSE(brushes.presetAt(3));
    om::RefPtr<BrushPreset> p = brushes.findPreset(u"Ink");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getTable(), &brushes);
    EXPECT_EQ(p->getStampBlendType(), 7);
    EXPECT_EQ(p->getStrokeBlendMode(), 5);
    EXPECT_FLOAT_EQ(p->getAngle(), 45);
    EXPECT_FLOAT_EQ(p->getFlowJitter(), 0.1f);
    EXPECT_FLOAT_EQ(p->getStrokeOpacityJitter(), 0.2f);
    EXPECT_FLOAT_EQ(p->getRadiusJitter(), 0.3f);
    EXPECT_FLOAT_EQ(p->getRotationJitter(), 0.4f);
    EXPECT_FLOAT_EQ(p->getFlowRange().maximum, 0.95f);
    EXPECT_FLOAT_EQ(p->getRadiusRange().maximum, 80);
    EXPECT_FLOAT_EQ(p->getRadiusRange().minimum, 1);
    EXPECT_FLOAT_EQ(p->getSpacingNoise(), 0.25f);
    EXPECT_FLOAT_EQ(p->getHardness(), 0.6f);
    EXPECT_EQ(p->getRotateToStroke(), 2);
    EXPECT_FLOAT_EQ(p->getSpacingBias(), 0.15f);
    EXPECT_FLOAT_EQ(p->getSquish(), 0.5f);
    EXPECT_TRUE(p->getUseStrokeTimer());
    EXPECT_TRUE(p->getScaleSaturation());
    EXPECT_EQ(p->getTextureType(), 2);
    EXPECT_EQ(p->textureName(), omString::IString(u"Grain"));
    EXPECT_EQ(p->thumbnail(), omString::IString(u"InkIcon"));
    EXPECT_EQ(p->getState(), omString::IString(u"[ink]"));
    EXPECT_EQ(p->getTier(), 10);
    EXPECT_TRUE(p->getIsReserved());
    EXPECT_EQ(p->getMediaType(), 1);
    EXPECT_TRUE(p->getAutoCleanStrokeTip());
    EXPECT_EQ(p->getPersonalizedName(), omString::IString(u"My Ink"));
    EXPECT_TRUE(p->getUseTextureIcon());
    EXPECT_FLOAT_EQ(p->getSubImageOpacity(), 0.7f);
    EXPECT_EQ(p->getSubMediaType(), 4);
    EXPECT_TRUE(p->getCustomizable());
    EXPECT_FLOAT_EQ(p->getTiltFactor(), 2.5f);
    EXPECT_TRUE(p->getUsePaperTexture());
    EXPECT_FALSE(p->getIsPaperTextureEachTip());
    EXPECT_TRUE(p->getIsPaperTextureInvert());
    EXPECT_FLOAT_EQ(p->getPaperTextureScale(), 1.5f);
    EXPECT_FLOAT_EQ(p->getPaperTextureBrightness(), 0.2f);
    EXPECT_FLOAT_EQ(p->getPaperTextureContrast(), 0.3f);
    EXPECT_EQ(p->getPaperTextureBlendMode(), 7);
    EXPECT_FLOAT_EQ(p->paperTextureDepth().minimum, 0.1f);
    EXPECT_FLOAT_EQ(p->paperTextureDepth().maximum, 0.9f);
    EXPECT_FLOAT_EQ(p->getPaperTextureDepthJitter(), 0.05f);
    EXPECT_TRUE(p->getIsPaperTextureOffsetJitter());
    EXPECT_EQ(p->paperTextureName(), omString::IString(u"Paper"));
    EXPECT_FALSE(p->getUseHardnessEdge());
    // The JSON object in the row is split into values that are looked up by key. Starting from 0
    // ensures that the 0.75 checked below really came through the out parameter.
    float strength = 0;
    EXPECT_TRUE(p->namedParameterValue(u"strength", strength));
    EXPECT_FLOAT_EQ(strength, 0.75f);

    // A preset without a texture writes texture type 0 and the hardness edge on, whatever it holds;
    // every other column round-trips through the 53-column UPDATE.
    om::RefPtr<BrushPreset> plain = brushes.findPreset(u"plain two");
    ASSERT_TRUE(plain);
    plain->setUseHardnessEdge(false);
    ASSERT_TRUE(BrushPresetRows::writeParameters(*plain));
    // The preset holds false for the hardness edge, yet the file gets 1, because its texture type
    // is 0.
    EXPECT_EQ(queryOne(file, "SELECT textureType || ',' || useHardnessEdge FROM Brush WHERE id='plain two'"), "0,1");
    p->setAngle(90);
    // Both kinds of quote are in the name: an apostrophe would end an SQL text literal early if
    // the value were pasted into the statement. The reopened library must give back the same
    // characters.
    p->setPersonalizedName(u16("it's \"quoted\""));
    ASSERT_TRUE(BrushPresetRows::writeParameters(*p));
    // quote() turns NULL into the text NULL and typeof() gives null, hence "NULLnull". Without
    // quote() the whole concatenation would be NULL. The value is taken before writeStamps, to
    // show that the row held no stamps beforehand.
    const std::string before = queryOne(file, "SELECT quote(stamp1) || typeof(stamp5) FROM Brush WHERE id='Ink'");
    ASSERT_TRUE(BrushPresetRows::writeStamps(*p));  // no stamps: NULL in all five
    EXPECT_EQ(before, "NULLnull");
    EXPECT_EQ(queryOne(file, "SELECT count(*) FROM Brush WHERE stamp1 IS NULL AND stamp5 IS NULL"), "3");

    // A second connection with its own presets, so the values below come from the file and not
    // from the objects edited above.
    Opened again(file);
    ASSERT_TRUE(again.brushes().load());
    om::RefPtr<BrushPreset> back = again.brushes().findPreset(u"Ink");
    ASSERT_TRUE(back);
    EXPECT_FLOAT_EQ(back->getAngle(), 90);
    EXPECT_EQ(back->getPersonalizedName(), u16("it's \"quoted\""));
    EXPECT_EQ(back->getPaperTextureBlendMode(), 7);
    EXPECT_FLOAT_EQ(back->getTiltFactor(), 2.5f);
    EXPECT_EQ(back->getTextureType(), 2);
    EXPECT_EQ(back->getMediaType(), 1);

    // Reloading reads only the version-100 columns: paper texture values stay as held.
    back->setPaperTextureBlendMode(3);
    // The angle 10 is set in memory and not written, so the reload must bring back the stored 90.
    // The blend mode goes the other way: the row says 7, but the held 3 survives.
    back->setAngle(10);
    ASSERT_TRUE(again.brushes().reloadPreset(back.get()));
    EXPECT_FLOAT_EQ(back->getAngle(), 90);
    EXPECT_EQ(back->getPaperTextureBlendMode(), 3);

    // Loading again without clearing appends; clearing lets go of the presets.
    ASSERT_TRUE(again.brushes().load());
    // Three rows loaded twice: 3 + 3 = 6. A caller that wants a fresh list has to call
    // clearCache() first.
    EXPECT_EQ(again.brushes().presetCount(), 6u);
    again.brushes().clearCache();
    // The RefPtr keeps this preset alive after the table has dropped it, so the back pointer must
    // be reset; otherwise it could outlive the table it points to.
    EXPECT_EQ(back->getTable(), nullptr);
}

// Writes one stamp image, closes the library, and finds it again through a new one. The inner
// scope matters: it ends the first library, so nothing cached there can answer the later checks.
TEST(BrushRows, StampsRoundTripAsPng) {
    TempFolder folder;
    const std::string file = folder.file("stamps.sqlite3");
    makeLibraryFile(file, 103, brushTableSql() + "INSERT INTO Brush (id) VALUES('s');");
    {
        Opened lib(file);
        ASSERT_TRUE(lib.brushes().load());
        om::RefPtr<BrushPreset> p = lib.brushes().findPreset(u"s");
        om::RefPtr<ilKVMemoryImg> stamp(new ilKVMemoryImg(3, 2, 1, 1, ilUChar, ilInterleaved));
        // Stamp indices count from 0 and the columns from 1, so index 2 lands in stamp3. The query
        // below checks this: stamp1 is null and stamp3 a blob, giving "nullblob".
        p->setStampImage(2, stamp.get());
        ASSERT_TRUE(BrushPresetRows::writeStamps(*p));
    }
    EXPECT_EQ(queryOne(file, "SELECT typeof(stamp1) || typeof(stamp3) FROM Brush"), "nullblob");
    Opened lib(file);
    ASSERT_TRUE(lib.brushes().load());
    om::RefPtr<BrushPreset> p = lib.brushes().findPreset(u"s");
    ASSERT_NE(p->stampData(2), nullptr);
    EXPECT_EQ(p->stampData(0), nullptr);
}

// Builds a 46-column file of 20 brushes and lets opening it bring the table to 59 columns.
// Counting rows through SQL and looking each brush up by id shows that none is lost and that the
// 13 added columns have usable values in old rows.
TEST(BrushTable, Version100UpgradesInPlaceAndKeepsEveryBrush) {
    TempFolder folder;
    const std::string file = folder.file("v100.sqlite3");
    std::string rows;
    for (int i = 0; i < 20; ++i) {
        // Even rows store an empty texture text and odd rows NULL, all with texture type 1. The
        // upgrade sets the type to 0 for the empty texts, which is why exactly 10 of the 20 rows
        // are expected to have type 0 afterwards.
        rows += "INSERT INTO Brush (id, state, texture, textureType, tiltFactor) VALUES('b" + std::to_string(i) + "', 's" +
                std::to_string(i) + "', " + (i % 2 == 0 ? "''" : "NULL") + ", 1, 0.5);";
    }
    makeLibraryFile(file, 100, "CREATE TABLE [Brush] (" + currentColumns(46) + ");" + rows);
    Opened lib(file);  // opened for writing: upgraded on open
    EXPECT_EQ(lib.db.userVersion(), 103);
    EXPECT_EQ(queryOne(file, "PRAGMA user_version"), "103");
    EXPECT_EQ(querySql(file, "SELECT name FROM pragma_table_info('Brush')").size(), 59u);
    EXPECT_EQ(queryOne(file, "SELECT count(*) FROM Brush WHERE paperTextureBlendMode=100 AND isPaperTextureEachTip=1"
                             " AND useHardnessEdge=1"),
              "20");
    EXPECT_EQ(queryOne(file, "SELECT count(*) FROM Brush WHERE textureType=0"), "10");  // the empty texture texts
    ASSERT_TRUE(lib.brushes().load());
    ASSERT_EQ(lib.brushes().presetCount(), 20u);
    for (int i = 0; i < 20; ++i) {
        om::RefPtr<BrushPreset> p = lib.brushes().findPreset(u16("b" + std::to_string(i)));
        ASSERT_TRUE(p) << i;
        EXPECT_EQ(p->getState(), u16("s" + std::to_string(i)));
        EXPECT_FLOAT_EQ(p->getTiltFactor(), 1.0f);  // below 1 reads as 1
        EXPECT_TRUE(p->getIsPaperTextureEachTip());
    }
    // The in-place path does not accept version 8 as a start; those files go through rewrite()
    // instead.
    EXPECT_FALSE(lib.brushes().upgrade(8, 103));
}

// Versions 7 and 8: read by position, then rewritten in the current layout in one transaction.
struct LegacyCase {
    // Written to the file as its user version, which decides how the positional columns are read.
    int version;
    // Must equal the number of values in row, 33 for version 7 and 42 for version 8, since the
    // INSERT names no columns.
    int columns;
    std::string row;  // VALUES text of one brush named "Pencils_Hard"
    // Expected after reading, not the stored number. Version 7 stores 'eraser' with 2 and must
    // read as 8, while version 8 stores 12 and must read as 0.
    int stampBlendType;
    int strokeBlendMode;
};

// Carries no state of its own; each test below runs once for version 7 and once for version 8.
class LegacyLibrary : public ::testing::TestWithParam<LegacyCase> {};

// Follows an old library from reading to rewriting to reopening. Before the rewrite the presets
// are keyed by their old identity and have no id; after it the same objects carry ids, and the
// file has the current 59 columns plus the image tables.
TEST_P(LegacyLibrary, ReadsByPositionAndRewritesKeepingEveryBrush) {
    const LegacyCase& c = GetParam();
    TempFolder folder;
    const std::string file = folder.file("old.sqlite3");
    std::string second = c.row;
    // Derives the second brush from the first by replacing its name and its identity. Both texts
    // must occur in the row, because replace() throws when find() returns npos. With the identity
    // "unknown" this brush stands for one that the legacy tables do not list.
    for (const std::string& from : {std::string("Pencils_Hard"), std::string(kPencilIdentity)}) {
        second.replace(second.find(from), from.size(), from == "Pencils_Hard" ? "My Own Brush" : "unknown");
    }
    // c0 is the integer primary key, so the copy needs another number. The row text starts with
    // "(1,", and find() takes this first match.
    second.replace(second.find("(1,"), 3, "(2,");
    makeLibraryFile(file, c.version, positionalTable(c.columns) + "INSERT INTO Brush VALUES" + c.row + ";" +
                                         "INSERT INTO Brush VALUES" + second + ";");
    Opened lib(file);
    // Unlike version 100, versions 7 and 8 are left as they are on opening; the rewrite is a
    // separate step below.
    ASSERT_EQ(lib.db.userVersion(), c.version);
    BrushPresetTable& brushes = lib.brushes();
    ASSERT_TRUE(brushes.load());
    ASSERT_EQ(brushes.presetCount(), 2u);
    om::RefPtr<BrushPreset> p = brushes.findPreset(u16(kPencilIdentity));  // keyed by legacy id below 100
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->getId().isEmpty());
    EXPECT_EQ(p->getName(), omString::IString(u"Pencils_Hard"));
    EXPECT_EQ(p->getStampBlendType(), c.stampBlendType);
    EXPECT_EQ(p->getStrokeBlendMode(), c.strokeBlendMode);
    EXPECT_FLOAT_EQ(p->getAngle(), 30);
    EXPECT_FLOAT_EQ(p->getHardness(), 1.0f);  // profile 8
    EXPECT_EQ(p->getRotateToStroke(), 1);
    EXPECT_EQ(p->getTextureType(), 0);
    EXPECT_NE(p->legacyTextureData(), nullptr);
    EXPECT_NE(p->legacyIconData(), nullptr);
    EXPECT_EQ(p->getState(), omString::IString(u"[old]"));
    EXPECT_EQ(p->getTier(), 10);
    EXPECT_TRUE(p->getIsReserved());

    // The caller owns the transaction: rewrite() neither commits nor rolls back. The user version
    // is written before the commit, so the new layout and its number become visible together. A
    // commit without the number would leave current columns that are then read by the old
    // positions.
    ASSERT_EQ(lib.db.beginTransaction(), SQLITE_OK);
    ASSERT_EQ(brushes.rewrite(lib.db.conversionContext()), 0);
    ASSERT_TRUE(lib.db.writeUserVersion());
    ASSERT_EQ(lib.db.commitTransaction(), SQLITE_OK);

    // The rewrite changes the cached preset as well as the row. The pointer taken before it stays
    // valid and is now found under the new id, translated from "Pencils_Hard".
    EXPECT_EQ(p->getId(), omString::IString(u"Hard Pencil"));
    EXPECT_EQ(brushes.findPreset(u"Hard Pencil").get(), p.get());
    // This name has no translation, so it becomes the id unchanged.
    EXPECT_EQ(brushes.findPreset(u"My Own Brush")->getId(), omString::IString(u"My Own Brush"));
    EXPECT_EQ(querySql(file, "SELECT name FROM pragma_table_info('Brush')").size(), 59u);
    EXPECT_EQ(querySql(file, "SELECT id FROM Brush ORDER BY id"),
              (std::vector<std::string>{"Hard Pencil", "My Own Brush"}));
    // The legacy texture and icon moved into the image tables under their names.
    EXPECT_EQ(queryOne(file, "SELECT texture || '|' || thumbnail FROM Brush WHERE id='Hard Pencil'"),
              "Pencils_Hard|Pencil_Sharp");
    // The texture keeps the old brush name, as the texture lookup has no entry for it, while the
    // icon goes under its translated name.
    EXPECT_EQ(queryOne(file, "SELECT count(*) FROM Textures WHERE id='Pencils_Hard'"), "1");
    EXPECT_EQ(queryOne(file, "SELECT count(*) FROM Icons WHERE id='Pencil_Sharp'"), "1");
    // A second texture under a name that is taken keeps the first row.
    om::RefPtr<ilKVMemoryImg> grain(new ilKVMemoryImg(2, 2, 1, 1, ilUChar, ilInterleaved));
    const std::size_t textures = lib.db.textures().textureCount();
    // A taken name counts as success, so the caller cannot tell from the result whether the image
    // was stored; the unchanged count shows that it was not.
    EXPECT_TRUE(lib.db.addTexture(grain.get(), u"Pencils_Hard", 2));
    EXPECT_EQ(lib.db.textures().textureCount(), textures);
    omString::IString renamed;
    // The link from old identity to new id can still be asked for after the commit.
    EXPECT_TRUE(lib.db.conversionContext().brushIdFor(u16(kPencilIdentity), renamed));
    EXPECT_EQ(renamed, omString::IString(u"Hard Pencil"));

    Opened again(file);
    ASSERT_TRUE(again.brushes().load());
    om::RefPtr<BrushPreset> back = again.brushes().findPreset(u"Hard Pencil");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getMediaType(), 0);  // from the pencil identity
    EXPECT_TRUE(back->getCustomizable());
    EXPECT_FLOAT_EQ(back->getAngle(), 30);
    EXPECT_EQ(back->getTier(), 10);
    // "Strength" went through its setter (which these stamp blends do not use); the rest stays.
    float strength = 0;
    EXPECT_FALSE(back->namedParameterValue(u"Strength", strength));
    float other = 0;
    EXPECT_TRUE(back->namedParameterValue(u"other", other));
    EXPECT_FLOAT_EQ(other, 2);
    // The identity "unknown" has no media type in the legacy tables, so the brush is written as a
    // custom one.
    EXPECT_EQ(again.brushes().findPreset(u"My Own Brush")->getMediaType(), BrushPreset::kCustom);
}

// Forces a key conflict in the middle of the rewrite and checks that rolling back restores
// columns, values, table list and version number alike. SQLite covers table creation and the user
// version by the transaction, and this test depends on it.
TEST_P(LegacyLibrary, AFailedRewriteLeavesTheFileAsItWas) {
    const LegacyCase& c = GetParam();
    TempFolder folder;
    const std::string file = folder.file("old.sqlite3");
    // The second brush's name becomes an id that collides with the first one's without regard to case.
    std::string second = c.row;
    // "Pencils_Hard" is 12 characters long. The first brush is renamed to "Hard Pencil" and this
    // one keeps "hard pencil"; the key ignores case, so the second insert fails.
    second.replace(second.find("Pencils_Hard"), 12, "hard pencil");
    second.replace(second.find("(1,"), 3, "(2,");
    makeLibraryFile(file, c.version, positionalTable(c.columns) + "INSERT INTO Brush VALUES" + c.row + ";" +
                                         "INSERT INTO Brush VALUES" + second + ";");
    // Taken before the library is opened, as the reference for the comparison after the rollback.
    // quote() keeps types apart, so a number 2 and a text '2' would differ.
    const auto rowsBefore = querySql(file, "SELECT quote(c1) || quote(c2) || quote(c3) FROM Brush ORDER BY c0");
    Opened lib(file);
    ASSERT_TRUE(lib.brushes().load());
    ASSERT_EQ(lib.db.beginTransaction(), SQLITE_OK);
    // A non-zero result reports failure and leaves the transaction open. The rollback is up to the
    // caller, and its SQLITE_OK below shows that there was still something to roll back.
    EXPECT_EQ(lib.brushes().rewrite(lib.db.conversionContext()), 1);
    ASSERT_EQ(lib.db.rollbackTransaction(), SQLITE_OK);
    EXPECT_EQ(querySql(file, "SELECT name FROM pragma_table_info('Brush')").size(), static_cast<std::size_t>(c.columns));
    EXPECT_EQ(querySql(file, "SELECT quote(c1) || quote(c2) || quote(c3) FROM Brush ORDER BY c0"), rowsBefore);
    EXPECT_EQ(queryOne(file, "SELECT count(*) FROM sqlite_master WHERE name IN ('Textures', 'Icons')"), "0");
    EXPECT_EQ(queryOne(file, "PRAGMA user_version"), std::to_string(c.version));
}

INSTANTIATE_TEST_SUITE_P(
    Versions, LegacyLibrary,
    ::testing::Values(
        // Version 7: "eraser" turns the stamp blend type into the eraser's.
        LegacyCase{7, 33,
                   "(1, '" + std::string(kPencilIdentity) + "', 'eraser', 2, 30, 'Pencils_Hard', 0.1, 1, 1, 20, 100,"
                   " 0.5, 0.01, 2, 0.1, 0.2, 8, 1, 0.3, 0.5, 0, " + pngHex() + ", " + pngHex() + ", NULL, '[old]',"
                   " NULL, NULL, NULL, NULL, NULL, '{\"Strength\":0.5,\"other\":2}', 10, 1)",
                   8, 0},
        // Version 8: out-of-range blend values read as 0.
        LegacyCase{8, 42,
                   "(1, '" + std::string(kPencilIdentity) + "', 'eraser', 12, 40, 30, 'Pencils_Hard', 0.1, 9, 9, 9,"
                   " 0.2, 0.3, 1, 1, 20, 100, 0.5, 0.01, 2, 0.1, 0.2, 8, 1, 0.3, 0.5, 9, 1, 1, 0, " + pngHex() +
                   ", " + pngHex() + ", NULL, '[old]', NULL, NULL, NULL, NULL, NULL,"
                   " '{\"Strength\":0.5,\"other\":2}', 10, 1)",
                   0, 0}));

// SQLite accepts nearly any type in any column, and also NULL in a primary key that is not an
// integer one, so such rows can exist in a file. Each must load as a preset with defaults in place
// of unusable values, and none may be skipped or stop the load.
TEST(BrushTable, HostileRowsLoadAsDefaultsOrErrorsNeverCrash) {
    TempFolder folder;
    const std::string file = folder.file("hostile.sqlite3");
    makeLibraryFile(file, 103,
                    brushTableSql() +
                        // Wrong types in every kind of column.
                        "INSERT INTO Brush (id, stampBlendType, angle, hardness, tier, useStrokeTimer, texture,"
                        " textureType, extraParams, metaParams, mediaType, tiltFactor)"
                        " VALUES('types', 'abc', X'00FF', 'soft', 1e300, 2, X'41', 99, 'not json',"
                        " '{\"strength\": [1,', 0, -5);"
                        // NULL everywhere, even the key.
                        "INSERT INTO Brush (id, stampBlendType, angle, state, stamp1) VALUES(NULL, NULL, NULL, NULL, NULL);"
                        // A huge stamp block that is no PNG, and a PNG header claiming a giant picture.
                        "INSERT INTO Brush (id, stamp1, stamp2) VALUES('huge', zeroblob(20000000),"
                        " X'89504E470D0A1A0A0000000D494844527FFFFFFF7FFFFFFF0806000000');"
                        "INSERT INTO Brush (id, extraParams, metaParams) VALUES('json', '{\"a\":1e999,\"b\":\"x\"}',"
                        " '[1,2,3]');");
    Opened lib(file);
    ASSERT_TRUE(lib.brushes().load());
    // All four rows count, including the one whose key is NULL.
    ASSERT_EQ(lib.brushes().presetCount(), 4u);
    om::RefPtr<BrushPreset> types = lib.brushes().findPreset(u"types");
    ASSERT_TRUE(types);
    EXPECT_EQ(types->getStampBlendType(), 0);
    EXPECT_FALSE(types->getUseStrokeTimer());  // 2 is not true
    EXPECT_EQ(types->getTextureType(), 0);     // out of range
    EXPECT_FLOAT_EQ(types->getTiltFactor(), 1.0f);
    // Neither 'not json' nor the object that breaks off adds an entry; a parse error leaves the
    // set empty.
    EXPECT_TRUE(types->namedParameters().empty());
    // Fetched by position, because its key is NULL and its id therefore empty.
    om::RefPtr<BrushPreset> nulls = lib.brushes().presetAt(1);
    ASSERT_TRUE(nulls);
    EXPECT_TRUE(nulls->getId().isEmpty());
    EXPECT_TRUE(nulls->getState().isEmpty());
    om::RefPtr<BrushPreset> huge = lib.brushes().findPreset(u"huge");
    ASSERT_TRUE(huge);
    ASSERT_NE(huge->stampData(0), nullptr);
    // The block is held as raw bytes at its full length. Loading does not try to decode it, so
    // contents that are no picture do no harm at this stage.
    EXPECT_EQ(huge->stampData(0)->length(), 20000000u);
    std::int32_t kind = 0;
    EXPECT_EQ(huge->textureImage(false, kind, false), nullptr);
    // Passing the second stamp as the legacy texture sends its bytes through the image decoder,
    // which must give no image instead of reserving memory for the claimed size.
    huge->setLegacyTextureData(huge->stampData(1));  // the giant header is refused, not allocated
    EXPECT_EQ(huge->textureImage(false, kind, false), nullptr);
    om::RefPtr<BrushPreset> json = lib.brushes().findPreset(u"json");
    ASSERT_TRUE(json);
    float value = 0;
    // "b" holds a text, so there is no number to return.
    EXPECT_FALSE(json->namedParameterValue(u"b", value));

    // A table with only the key column reads as defaults; a row that cannot be written fails cleanly.
    const std::string narrow = folder.file("narrow.sqlite3");
    makeLibraryFile(narrow, 103, "CREATE TABLE [Brush] ([id] STRING PRIMARY KEY); INSERT INTO Brush VALUES('n');");
    Opened small(narrow);
    ASSERT_TRUE(small.brushes().load());
    om::RefPtr<BrushPreset> n = small.brushes().findPreset(u"n");
    ASSERT_TRUE(n);
    EXPECT_FLOAT_EQ(n->getHardness(), 1.0f);
    EXPECT_EQ(n->getPaperTextureBlendMode(), 100);
    // The UPDATE names columns that this table lacks, so SQLite rejects the statement and the
    // writer returns false, with the preset still usable.
    EXPECT_FALSE(BrushPresetRows::writeParameters(*n));  // the columns are missing
    EXPECT_FALSE(BrushPresetRows::writeStamps(*n));
}

// Separates two kinds of bad number. Finite values are moved to the nearest limit: angle 1e9
// becomes 360, sub image opacity -2 becomes 0.01. Infinite ones are replaced by the field's
// default. SQLite reads the literal 9e999 as infinity, which is how the second row gets them.
TEST(BrushTable, ValuesOutOfRangeLoadWithinTheLimitsAndNonFiniteOnesAsDefaults) {
    TempFolder folder;
    const std::string file = folder.file("edited.sqlite3");
    makeLibraryFile(file, 103,
                    brushTableSql() +
                        "INSERT INTO Brush (id, maximumRadius, minimumRadius, maximumRadiusRange, minimumRadiusRange,"
                        " maximumFlow, minimumFlow, maximumFlowRange, minimumFlowRange, angle, squish, subImageOpacity,"
                        " tiltFactor, radiusJitter, maximumPaperTextureDepth, hardness, mediaType)"
                        " VALUES('far', 1e12, -1e12, 1e30, -3, 7, -7, 1, 0.01, 1e9, 1e9, -2, 1e12, 1e12, 1e9, 0.5,"
                        " 2147483647);"
                        "INSERT INTO Brush (id, maximumRadius, maximumRadiusRange, minimumRadiusRange, angle, squish,"
                        " tiltFactor, radiusJitter, hardness, mediaType)"
                        " VALUES('inf', 9e999, 511, 0.1, -9e999, 9e999, 9e999, -9e999, 9e999, 2147483647);");
    Opened lib(file);
    ASSERT_TRUE(lib.brushes().load());
    om::RefPtr<BrushPreset> far = lib.brushes().findPreset(u"far");
    ASSERT_TRUE(far);
    EXPECT_FLOAT_EQ(far->getRadiusRange().minimum, BrushPreset::kRadiusLimits.minimum);
    EXPECT_FLOAT_EQ(far->getRadiusRange().maximum, BrushPreset::kRadiusLimits.maximum);
    // The radius is limited as well as its range, so the stored 1e12 and -1e12 end at the same
    // limits as the range.
    EXPECT_FLOAT_EQ(far->getRadius().maximum, BrushPreset::kRadiusLimits.maximum);
    EXPECT_FLOAT_EQ(far->getRadius().minimum, BrushPreset::kRadiusLimits.minimum);
    EXPECT_FLOAT_EQ(far->getFlow().maximum, 1.0f);
    EXPECT_FLOAT_EQ(far->getAngle(), 360.0f);
    EXPECT_FLOAT_EQ(far->getSquish(), 1.0f);
    EXPECT_FLOAT_EQ(far->getSubImageOpacity(), 0.01f);
    EXPECT_FLOAT_EQ(far->paperTextureDepth().maximum, 1.0f);
    // A tilt factor of 1e12 combined with the largest 32-bit media type must still give a finite
    // result.
    EXPECT_TRUE(std::isfinite(far->effectiveTiltFactor()));
    om::RefPtr<BrushPreset> inf = lib.brushes().findPreset(u"inf");
    ASSERT_TRUE(inf);
    // A newly made preset supplies the expected values, so these checks follow the class if its
    // defaults change.
    const BrushPreset defaults;
    EXPECT_FLOAT_EQ(inf->getRadius().maximum, defaults.getRadius().maximum);
    EXPECT_FLOAT_EQ(inf->getAngle(), defaults.getAngle());
    EXPECT_FLOAT_EQ(inf->getSquish(), defaults.getSquish());
    EXPECT_FLOAT_EQ(inf->getTiltFactor(), defaults.getTiltFactor());
    // Negative infinity also gives the default and not the lower limit.
    EXPECT_FLOAT_EQ(inf->getRadiusJitter(), defaults.getRadiusJitter());
    EXPECT_FLOAT_EQ(inf->getHardness(), defaults.getHardness());
    EXPECT_TRUE(std::isfinite(inf->effectiveTiltFactor()));
}

// Covers how key rows get their ids, what adding and removing do to the file and the cache, and
// the refill from the factory table. The flag value 3 used here affects both the row and the
// cached preset.
TEST(BrushTable, KeyRowsAddRemoveAndReset) {
    TempFolder folder;
    const std::string file = folder.file("keys.sqlite3");
    Opened lib(file);
    BrushPresetTable& brushes = lib.brushes();
    om::RefPtr<BrushPreset> unnamed = preset("");
    // With neither id nor name there is nothing to make a key from, so the insert is refused.
    EXPECT_FALSE(brushes.insertRow(unnamed.get()));
    om::RefPtr<BrushPreset> legacy = preset("");
    legacy->setName(u"Pencils_Hard");
    ASSERT_TRUE(brushes.addPreset(legacy.get(), 3));
    EXPECT_EQ(legacy->getId(), omString::IString(u"Hard Pencil"));
    om::RefPtr<BrushPreset> other = preset("");
    other->setName(u"Not A Legacy Name");
    // insertRow writes the row without caching the preset, which is why the cache holds 1 preset
    // below while the file has 2 rows. Like the rewrite, it uses an untranslated name as the id.
    ASSERT_TRUE(brushes.insertRow(other.get()));
    EXPECT_EQ(other->getId(), omString::IString(u"Not A Legacy Name"));
    om::RefPtr<BrushPreset> clash = preset("HARD PENCIL");
    EXPECT_FALSE(brushes.addPreset(clash.get(), 3));  // NOCASE key
    // The refused insert must not leave the preset in the cache either, so only the first one
    // remains.
    EXPECT_EQ(brushes.presetCount(), 1u);
    // Removing an id that is not there is not an error; both rows are still in the file
    // afterwards. An empty id, by contrast, is refused.
    EXPECT_TRUE(brushes.removePreset(u"not cached", 1));
    EXPECT_EQ(queryOne(file, "SELECT count(*) FROM Brush"), "2");
    EXPECT_FALSE(brushes.removePreset(omString::IString(), 3));
    ASSERT_TRUE(brushes.removePreset(u"Hard Pencil", 3));
    EXPECT_EQ(brushes.presetCount(), 0u);
    EXPECT_EQ(legacy->getTable(), nullptr);
    EXPECT_EQ(queryOne(file, "SELECT id FROM Brush"), "Not A Legacy Name");

    // The factory defaults refill the brush table: rows and cached values.
    BrushPresetTable& defaults = lib.db.brushTable(true, false);
    om::RefPtr<BrushPreset> factory = preset("Ink", 33);
    ASSERT_TRUE(defaults.addPreset(factory.get(), 3));
    // writeParameters is an UPDATE, so the key row from addPreset has to exist first.
    ASSERT_TRUE(BrushPresetRows::writeParameters(*factory));
    om::RefPtr<BrushPreset> edited = preset("Ink", 5);
    ASSERT_TRUE(brushes.addPreset(edited.get(), 2));
    // A table cannot be its own source.
    EXPECT_FALSE(brushes.resetFromDefaults(brushes, 3));
    ASSERT_TRUE(brushes.resetFromDefaults(defaults, 3));
    // The cached preset is changed in place from 5 to 33, so holders of the pointer see the
    // factory value.
    EXPECT_FLOAT_EQ(edited->getAngle(), 33);
    // The refill replaces the whole content: "Not A Legacy Name" is gone, as the factory table has
    // no such row. The angle comes back as 33.0 because it is stored as a real number.
    EXPECT_EQ(querySql(file, "SELECT id || ':' || angle FROM Brush"), (std::vector<std::string>{"Ink:33.0"}));
}

TEST(LegacyBrushNames, LookupsAreExact) {
    EXPECT_EQ(legacyMediaType(u16(kPencilIdentity)), 0);
    // The same identity in lower case does not match; 0x7fffffff is the answer for an unlisted
    // identity.
    EXPECT_EQ(legacyMediaType(u"08d5d8e4515f417bb43ed2339ca7622e"), 0x7fffffff);
    EXPECT_EQ(legacyMediaType(u"DE48A7480CB44E64BB12933D7FC8127B"), 20);
    EXPECT_EQ(legacySubMediaType(u"DE48A7480CB44E64BB12933D7FC8127B"), 1);
    EXPECT_EQ(legacySubMediaType(u16(kPencilIdentity)), 0);
    EXPECT_TRUE(legacyTextureName(u"Pencils_Hard").isEmpty());
    EXPECT_EQ(legacyTextureName(u"Brushes_PaintBrush"), omString::IString(u"PaintBrush"));
    EXPECT_EQ(legacyIconName(u"Erasers_Hard"), omString::IString(u"palette_hardEraser"));
    EXPECT_EQ(legacyIconName(u"TexShape_ChickenScratch"), omString::IString(u"Scrathes"));
    // The three lookups share one signature, so one loop can check them all. "Hard Pencil" is a
    // translated name, not an old one, and must give an empty text, as must an old name without a
    // translation.
    for (auto lookUp : {&legacyBrushName, &legacyIconName, &legacyTextureName}) {
        EXPECT_TRUE(lookUp(u"Hard Pencil").isEmpty());
        EXPECT_TRUE(lookUp(u"Markup_LargeDash").isEmpty());
    }
    std::int32_t cells = 0;
    const char* const* table = legacyNameTable(cells);
    // The table is flat, four cells to a row: 688 / 4 = 172 rows. Cell 684 is the first of the
    // last row, 171 * 4.
    ASSERT_EQ(cells, 688);
    EXPECT_STREQ(table[0], "Pencils_Hard");
    EXPECT_STREQ(table[684], "Smudge_RoundBristle");
    int translating = 0;
    for (int row = 0; row < cells; row += 4) {
        // The second cell of a row is an empty text when there is nothing to translate, so its
        // first character tells the 50 filled rows from the others.
        translating += table[row + 1][0] != 0 ? 1 : 0;
    }
    EXPECT_EQ(translating, 50);
}

// Checks the table objects that a library has before a file is opened: they exist, know their
// library and carry their flags, although no stored table stands behind them yet. It then checks
// the shared error text and the custom flag of a preset.
TEST(BrushLibraryObject, TablesAreNamedFlaggedAndOrdered) {
    BrushPresetDatabase library;
    EXPECT_EQ(library.version(), -1);
    const auto& tables = library.tableList();
    ASSERT_EQ(tables.size(), 13u);
    const char* order[] = {"BrushFactoryDefaults", "Brush", "CustomBrushDefaults", "CustomBrush",
                           "BrushSetFactoryDefaults", "BrushSet", "Brush_BrushSet_Map",
                           "Brush_BrushSet_MapFactoryDefaults", "BrushFavoritesFactoryDefaults", "BrushFavorites",
                           "Icons", "Textures", "Configurations"};
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const std::string name = u8(tables[i]->name());
        EXPECT_EQ(name, order[i]);
        EXPECT_EQ(tables[i]->database(), &library);
        EXPECT_FALSE(tables[i]->exists());
        EXPECT_EQ(tables[i]->isCustom(), name == "CustomBrush" || name == "CustomBrushDefaults") << name;
        // "CustomBrushDefaults" is a factory table although its name lacks the word "Factory", so
        // it needs its own condition.
        EXPECT_EQ(tables[i]->isFactoryDefaults(),
                  name.find("FactoryDefaults") != std::string::npos || name == "CustomBrushDefaults")
            << name;
    }
    // Errors are one text for the process.
    BrushPresetDatabase other;
    BrushPresetDatabase::setLastError(u"from one");
    // Set and read through the class, without an instance: an error from one library replaces that
    // of another.
    EXPECT_EQ(BrushPresetDatabase::lastError(), omString::IString(u"from one"));

    // A preset in a library answers its version and custom flag through the installed services.
    TempFolder folder;
    Opened lib(folder.file("services.sqlite3"));
    om::RefPtr<BrushPreset> custom = preset("c");
    // The second flag selects the custom table; the preset derives its own flag from the table it
    // is in.
    ASSERT_TRUE(lib.db.brushTable(false, true).addPreset(custom.get(), 3));
    EXPECT_TRUE(custom->isCustomBrush());
}

// Gives a brush and its factory copy different angles and personal names, then resets through the
// preset. The angle must change from 5 to 33 in memory and in the file, while the user's own name
// stays.
TEST(BrushLibraryObject, ResetToDefaultsRestoresAndWritesTheBrush) {
    TempFolder folder;
    const std::string file = folder.file("reset.sqlite3");
    makeLibraryFile(file, 103,
                    brushTableSql() + brushTableSql("BrushFactoryDefaults") +
                        "INSERT INTO Brush (id, mediaType, angle, personalizedName) VALUES('Ink', 1, 5, 'Mine');"
                        "INSERT INTO BrushFactoryDefaults (id, mediaType, angle, personalizedName) VALUES('Ink', 1, 33, 'Factory');");
    Opened lib(file);
    ASSERT_TRUE(lib.db.loadBrushes());
    om::RefPtr<BrushPreset> ink = lib.db.findBrush(u"Ink");
    ASSERT_TRUE(ink);
    EXPECT_FALSE(lib.db.resetBrushToDefaults(u"nobody", 1, 255));
    // Through the preset, as a brush tool asks: the library answers and writes the row in one transaction.
    ASSERT_TRUE(ink->resetFromLibrary(true, BrushPreset::kCopyAll));
    EXPECT_FLOAT_EQ(ink->getAngle(), 33);
    // Even with kCopyAll the personalized name is not taken from the factory row.
    EXPECT_EQ(ink->getPersonalizedName(), omString::IString(u"Mine"));
    EXPECT_EQ(queryOne(file, "SELECT angle || personalizedName FROM Brush"), "33.0Mine");
    // SQLite refuses to begin a transaction inside another one, so this success shows that the
    // reset ended its own.
    ASSERT_EQ(lib.db.beginTransaction(), SQLITE_OK);  // none was left open
    ASSERT_EQ(lib.db.rollbackTransaction(), SQLITE_OK);
    // The default copy's images are found through the copy's own names: none here.
    std::int32_t kind = 0;
    EXPECT_EQ(ink->textureImage(false, kind, false), nullptr);
    EXPECT_EQ(ink->iconImage(false, false, false), nullptr);
}
