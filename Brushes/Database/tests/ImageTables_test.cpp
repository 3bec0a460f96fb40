// Icon and texture rows: adding, lazy reading and decoding, row order, thumbnails, renaming, removing and
// the version 100 layout.

#include <cstring>

#include "Image/Memory/KVMemoryImg.h"
#include "LibraryFixture.h"

using namespace brushtest;

namespace {

om::RefPtr<ilKVMemoryImg> patterned(int width, int height, int channels, int seed) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, channels, ilUChar, ilInterleaved));
    // Checked before pixelData is written through.
    EXPECT_EQ(image->validate(), 0);
    auto* p = static_cast<std::uint8_t*>(image->pixelData);
    for (int i = 0; i < width * height * channels; ++i) {
        // Steps of 7 from seed, wrapped to a byte. A 4x3 image with 4 channels has 16 bytes a row,
        // so seed 10 starts its rows with 10, 122 and 234: all different, which makes a reversed
        // row order visible.
        p[i] = static_cast<std::uint8_t>(i * 7 + seed);
    }
    return image;
}

// The first byte of each row of an image.
std::vector<int> rowStarts(ilImage* image) {
    // The cast is unchecked: the image must be a non-null memory image with one byte per channel
    // and no padding between rows, as patterned makes them.
    auto* memory = static_cast<ilKVMemoryImg*>(image);
    std::vector<int> starts;
    for (int y = 0; y < memory->size.y; ++y) {
        starts.push_back(static_cast<const std::uint8_t*>(memory->pixelData)[y * memory->size.x * memory->size.c]);
    }
    return starts;
}

om::RefPtr<BrushPresetIconTable::BrushIcon> icon(const char* id, int seed) {
    om::RefPtr<BrushPresetIconTable::BrushIcon> row(new BrushPresetIconTable::BrushIcon());
    row->id = u16(id);
    row->imageNormal = patterned(4, 3, 4, seed);
    // Another size and another seed, so that the two images of a row cannot be mistaken for each
    // other.
    row->imageHD = patterned(8, 6, 4, seed + 1);
    row->personalizedName = u16(std::string("name of ") + id);
    row->flags = 1;
    return row;
}

// A library in a folder of its own. Members are built in declaration order, as file needs folder,
// and destroyed in reverse, so db goes before the folder that holds its file.
struct Library {
    explicit Library(int version = 103) : file(folder.file("images.sqlite3")) {
        if (version != 103) {
            makeLibraryFile(file, version, "");
        }
        // The empty second argument opens the file for writing; a folder there opens it read-only,
        // as the version 100 test does.
        EXPECT_TRUE(db.open(u16(file), omString::IString()));
    }
    // Makes later checks read what the file holds instead of rows still cached from adding them.
    // Row pointers must be looked up again afterwards. A failed ASSERT leaves only this function,
    // not the calling test.
    void reopen() {
        db.close();
        ASSERT_TRUE(db.open(u16(file), omString::IString()));
        ASSERT_TRUE(db.loadImages());
    }
    TempFolder folder;
    std::string file;
    BrushPresetDatabase db;
};

}  // namespace

TEST(IconTable, RowsAreWrittenWholeAndReadLazily) {
    Library lib;
    BrushPresetIconTable& icons = lib.db.icons();
    ASSERT_TRUE(icons.addIcon(icon("Pen", 10), 3));
    ASSERT_TRUE(icons.addIcon(icon("Ink", 50), 3));
    // SQLite keeps the text of a CREATE TABLE statement, so the runs of spaces count too:
    // reformatting the statement fails this check.
    EXPECT_EQ(queryOne(lib.file, "SELECT sql FROM sqlite_master WHERE name='Icons'"),
              "CREATE TABLE [Icons] ([id] TEXT PRIMARY KEY COLLATE NOCASE,                  [img] BLOB,                  "
              "[imgHD] BLOB,                  [personalizedName] TEXT ,                 [flags] DEFAULT 0)");
    lib.reopen();
    ASSERT_EQ(icons.iconCount(), 2u);
    BrushPresetIconTable::BrushIcon* pen = icons.findIcon(u"PEN");  // ids ignore case
    ASSERT_NE(pen, nullptr);
    EXPECT_FALSE(pen->imageData);  // nothing read yet
    EXPECT_EQ(u8(pen->personalizedName), "name of Pen");
    EXPECT_EQ(pen->flags, 1);
    // The first argument picks the HD image, the second asks for reversed rows.
    ilImage* stored = pen->image(false, false);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(rowStarts(stored), rowStarts(patterned(4, 3, 4, 10).get()));
    EXPECT_FALSE(pen->imageData);  // released once decoded
    // Reversed on request as a copy of its own: the image handed out before never changes.
    std::vector<int> reversed = rowStarts(stored);
    // From 10, 122, 234 to 234, 122, 10.
    std::reverse(reversed.begin(), reversed.end());
    ilImage* other = pen->image(false, true);
    ASSERT_NE(other, stored);
    EXPECT_EQ(rowStarts(other), reversed);
    EXPECT_EQ(rowStarts(stored), rowStarts(patterned(4, 3, 4, 10).get()));
    // Both orders stay cached side by side: asking again gives the same pointers.
    EXPECT_EQ(pen->image(false, false), stored);
    EXPECT_EQ(pen->image(false, true), other);
    ilImage* hd = pen->image(true, false);
    ASSERT_NE(hd, nullptr);
    // The normal image is 4 wide, so 8 proves that the HD one was read.
    EXPECT_EQ(static_cast<ilKVMemoryImg*>(hd)->size.x, 8);

    // A row held reversed is stored in stored order.
    om::RefPtr<BrushPresetIconTable::BrushIcon> flipped = icon("Flipped", 90);
    ilKVMemoryImg::flipRows(flipped->imageNormal.get());
    // Must go with flipRows: the flag is what tells addIcon that the rows are reversed. They are
    // held as 58, 202, 90 and have to come back from the file as 90, 202, 58.
    flipped->imageFlipped = true;
    ASSERT_TRUE(icons.addIcon(flipped, 3));
    lib.reopen();
    EXPECT_EQ(rowStarts(icons.findIcon(u"flipped")->image(false, false)), rowStarts(patterned(4, 3, 4, 90).get()));
}

TEST(IconTable, AddRenameRemoveAndFailures) {
    Library lib;
    BrushPresetIconTable& icons = lib.db.icons();
    ASSERT_TRUE(icons.addIcon(icon("A", 1), 3));
    // A cached id with both flags writes nothing and lists the row twice.
    ASSERT_TRUE(icons.addIcon(icon("a", 2), 3));
    EXPECT_EQ(icons.iconCount(), 2u);
    EXPECT_EQ(queryOne(lib.file, "SELECT count(*) FROM Icons"), "1");
    EXPECT_FALSE(icons.addIcon(nullptr, 3));
    // Has no id, which is reason enough to refuse it.
    om::RefPtr<BrushPresetIconTable::BrushIcon> nameless(new BrushPresetIconTable::BrushIcon());
    EXPECT_FALSE(icons.addIcon(nameless, 3));

    // Both kinds of quote must survive the way into the SQL and back.
    ASSERT_TRUE(icons.renameIcon(u"A", u16("It's \"mine\"")));
    EXPECT_EQ(queryOne(lib.file, "SELECT personalizedName FROM Icons"), "It's \"mine\"");
    EXPECT_FALSE(icons.renameIcon(u"missing", u"x"));
    // The id was listed twice, yet after this one removal hasIcon must not find it and a second
    // removal must fail.
    ASSERT_TRUE(icons.removeIcon(u"a"));
    EXPECT_EQ(queryOne(lib.file, "SELECT count(*) FROM Icons"), "0");
    EXPECT_FALSE(icons.hasIcon(u"A"));
    EXPECT_FALSE(icons.removeIcon(u"A"));

    // An image that cannot be encoded fails the add, and no key row is left behind to block the id.
    om::RefPtr<BrushPresetIconTable::BrushIcon> bad = icon("Bad", 3);
    // Two channels cannot be encoded here. The normal image stays valid, so the failure comes from
    // the HD image alone and the whole add still has to be undone.
    bad->imageHD = patterned(2, 2, 2, 0);
    EXPECT_FALSE(icons.addIcon(bad, 3));
    EXPECT_EQ(queryOne(lib.file, "SELECT count(*) FROM Icons"), "0");
    EXPECT_FALSE(icons.hasIcon(u"Bad"));
    // Adding the same id again shows that the failed attempt left nothing in the way.
    ASSERT_TRUE(icons.addIcon(icon("Bad", 4), 3));

    // A blob that is not a PNG gives no image and is kept, never served half-decoded.
    execSql(lib.file, "UPDATE Icons SET img = x'0102030405' WHERE id = 'Bad'");
    lib.reopen();
    BrushPresetIconTable::BrushIcon* row = icons.findIcon(u"bad");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->image(false, false), nullptr);
    EXPECT_TRUE(row->imageData);
    EXPECT_NE(row->image(true, false), nullptr);
}

TEST(TextureTable, ThumbnailsFlagsAndVersions) {
    Library lib;
    BrushPresetTextureTable& textures = lib.db.textures();
    om::RefPtr<BrushPresetTextureTable::BrushTexture> grain(new BrushPresetTextureTable::BrushTexture());
    EXPECT_EQ(grain->filterType, 1);
    grain->id = u"001";  // kept as written, not as the number 1
    grain->textureImage = patterned(200, 100, 1, 5);
    grain->flags = 0x12;
    grain->filterType = 2;
    ASSERT_TRUE(textures.addTexture(grain, 3));
    // No thumbnail was set on grain, so addTexture made this one from the texture.
    EXPECT_EQ(queryOne(lib.file, "SELECT typeof(thumbnail) FROM Textures"), "blob");
    // SQLite gives a column declared STRING numeric affinity, which would turn 001 into 1; the id
    // column must therefore be declared as text.
    EXPECT_EQ(queryOne(lib.file, "SELECT id FROM Textures"), "001");

    om::RefPtr<BrushPresetTextureTable::BrushTexture> twin(new BrushPresetTextureTable::BrushTexture());
    twin->id = u"001";
    // A valid image, so that the id is the only reason for the refusal.
    twin->textureImage = patterned(4, 4, 1, 0);
    EXPECT_FALSE(textures.addTexture(twin, 2));  // a cached id is refused
    EXPECT_EQ(textures.textureCount(), 1u);
    om::RefPtr<BrushPresetTextureTable::BrushTexture> empty(new BrushPresetTextureTable::BrushTexture());
    empty->id = u"empty";
    EXPECT_FALSE(textures.addTexture(empty, 3));  // nothing to store: no key row either
    EXPECT_EQ(queryOne(lib.file, "SELECT count(*) FROM Textures"), "1");

    lib.reopen();
    // A marker value: a lookup that finds nothing must leave the caller's flags untouched.
    std::int32_t flags = -7;
    EXPECT_EQ(lib.db.textureImage(u"nothing", &flags, false), nullptr);
    EXPECT_EQ(flags, -7);
    ASSERT_TRUE(lib.db.hasTexture(u"001"));
    om::RefPtr<ilImage> image = lib.db.textureImage(u"001", &flags, false);
    ASSERT_TRUE(image);
    // Stored as 0x12, which is 18; the 0x10 bit is dropped and 2 remains.
    EXPECT_EQ(flags, 2);  // masked to the image type
    EXPECT_EQ(lib.db.textureFilterType(u"001"), 2);
    om::RefPtr<ilImage> thumbnail = lib.db.textureThumbnail(u"001", &flags, false);
    ASSERT_TRUE(thumbnail);
    // A 200 by 100 texture gives a square thumbnail; keeping its proportions would have given 80
    // by 40.
    EXPECT_EQ(static_cast<ilKVMemoryImg*>(thumbnail.get())->size.x, 80);
    EXPECT_EQ(static_cast<ilKVMemoryImg*>(thumbnail.get())->size.y, 80);

    // A missing thumbnail is made from the texture in its present row order; a clone is independent.
    execSql(lib.file, "UPDATE Textures SET thumbnail = NULL");
    // The row loaded earlier may still have its thumbnail, so only a reload lets the NULL take
    // effect.
    lib.reopen();
    BrushPresetTextureTable::BrushTexture* row = textures.findTexture(u"001");
    ilImage* held = row->image(false);
    const std::vector<int> heldRows = rowStarts(held);
    // Asked for before any thumbnail, so that the thumbnail is made while the row also holds a
    // reversed texture.
    ilImage* reversedTexture = row->image(true);
    ASSERT_NE(reversedTexture, held);
    EXPECT_EQ(rowStarts(held), heldRows);
    EXPECT_EQ(rowStarts(reversedTexture), std::vector<int>(heldRows.rbegin(), heldRows.rend()));
    ilImage* made = row->thumbnail(true);
    ASSERT_NE(made, nullptr);
    ilImage* madeHeld = row->thumbnail(false);
    ASSERT_NE(made, madeHeld);
    const std::vector<int> thumbRows = rowStarts(madeHeld);
    // The two thumbnails must mirror each other, whichever was made first.
    EXPECT_EQ(rowStarts(made), std::vector<int>(thumbRows.rbegin(), thumbRows.rend()));
    om::RefPtr<BrushPresetTextureTable::BrushTexture> copy = row->clone();
    ASSERT_TRUE(copy->textureImage);
    EXPECT_NE(copy->textureImage.get(), row->textureImage.get());
    // The copy belongs to no table.
    EXPECT_EQ(copy->table, nullptr);

    ASSERT_TRUE(textures.renameTexture(u"001", u"Grain"));
    EXPECT_EQ(u8(lib.db.textureName(u"001")), "Grain");
    ASSERT_TRUE(lib.db.removeTexture(u"001"));
    EXPECT_EQ(queryOne(lib.file, "SELECT count(*) FROM Textures"), "0");
}

TEST(TextureTable, Version100LayoutAndUpgrade) {
    TempFolder folder;
    const std::string file = folder.file("v100.sqlite3");
    // This layout has four columns, with none for a thumbnail or a filter type.
    makeLibraryFile(file, 100,
                    "CREATE TABLE [Textures] ([id] STRING PRIMARY KEY COLLATE NOCASE, [texture] BLOB,"
                    " [personalizedName] STRING, [flags] DEFAULT 0);"
                    "INSERT INTO Textures VALUES('Web', NULL, 'Web', 1);");
    BrushPresetDatabase db;
    ASSERT_TRUE(db.open(u16(file), u16(folder.path() + "/none")));  // read-only: stays version 100
    ASSERT_TRUE(db.loadImages());
    ASSERT_EQ(db.textureCount(false), 1u);
    // There is no column to read it from, so the default of a new texture, 1, must show.
    EXPECT_EQ(db.textureAt(0)->filterType, 1);
    // Closed first, since the same file is opened for writing next.
    db.close();

    BrushPresetDatabase writable;
    ASSERT_TRUE(writable.open(u16(file), omString::IString()));  // upgraded in place
    // The four old columns plus the two that the upgrade adds.
    EXPECT_EQ(querySql(file, "SELECT name FROM pragma_table_info('Textures')").size(), 6u);
    // False here means that there was nothing to change.
    EXPECT_FALSE(writable.textures().upgrade(100, 103));  // the columns are there already
    EXPECT_FALSE(writable.textures().upgrade(103, 103));
}
