// Text, numbers, blobs and PNG blocks through the SQLite helpers, on real library files.

#include <QtGui/QImage>

#include <cmath>
#include <cstring>

#include "Brushes/Database/Sql/SqlHelpers.h"
#include "Image/Memory/KVMemoryImg.h"
#include "LibraryFixture.h"

using namespace brushtest;

namespace {

// An open library of the given encoding with a scratch table "T" (one text, one number, one blob).
struct ScratchLibrary {
    // EXPECT is used here because a constructor cannot return the way a failed ASSERT does; after
    // a failure the test runs on with a library that may not be open.
    ScratchLibrary(const TempFolder& folder, const char* encoding) {
        // The encoding is part of the name, so one folder can hold a library for each encoding.
        // NullOrEmptyBlobLeavesTheHolderAlone opens "scratch-UTF-8.sqlite3" by name, so the
        // pattern must not change here alone.
        const std::string file = folder.file(std::string("scratch-") + encoding + ".sqlite3");
        makeLibraryFile(file, 103, "CREATE TABLE T (a TEXT, n, b BLOB);", encoding);
        EXPECT_TRUE(db.open(u16(file), omString::IString()));
    }
    // The number is spliced in as SQL instead of being bound, so the caller picks its storage
    // class: "2" is stored as an integer, "0.1" as a real and "NULL" as NULL. Column n has no
    // declared type, so SQLite converts none of them.
    void insert(const omString::IString* text, const char* numberSql) {
        SqlStatement statement(db.handle(), omString::IString(u"INSERT INTO T VALUES(?, ") + u16(numberSql) + u", NULL)");
        ASSERT_TRUE(statement.ok());
        ASSERT_EQ(sqlBindString(statement, 1, text, &db), SQLITE_OK);
        ASSERT_TRUE(statement.run());
    }
    BrushPresetDatabase db;
};

}  // namespace

TEST(SqlHelpers, TextRoundTripsInEveryEncodingAndNullReadsEmpty) {
    TempFolder folder;
    // The text mixes one-, two-, three- and four-byte UTF-8 characters; the last kind takes a
    // surrogate pair in UTF-16. The quotes and the semicolon would break the INSERT if the text
    // were spliced in and not bound.
    const omString::IString text = u16("Smooth Cont\xC3\xA9 \xE2\x9C\x93 \xF0\x9D\x84\x9E 'quoted' \"and\" ; DROP");
    for (const char* encoding : {"UTF-8", "UTF-16le", "UTF-16be"}) {
        SCOPED_TRACE(encoding);
        ScratchLibrary scratch(folder, encoding);
        EXPECT_EQ(scratch.db.textEncoding(), std::strcmp(encoding, "UTF-8") == 0 ? 1 : std::strcmp(encoding, "UTF-16le") == 0 ? 2 : 3);
        scratch.insert(&text, "1");
        scratch.insert(nullptr, "2");  // a missing string binds the empty text, never NULL
        SqlStatement read(scratch.db.handle(), u"SELECT a, n, b FROM T ORDER BY n");
        ASSERT_EQ(read.step(), SQLITE_ROW);
        omString::IString out;
        sqlColumnString(0, out, read, &scratch.db);
        EXPECT_EQ(out, text);
        std::u16string wide;
        sqlColumnStdWString(0, wide, read, &scratch.db);
        EXPECT_EQ(wide, std::u16string(text.c_str()));
        std::string narrow;
        sqlColumnStdString(0, narrow, read);
        EXPECT_EQ(narrow, u8(text));
        // out still holds the row's text here, so an empty result shows that reading NULL clears
        // the target and does not skip it.
        sqlColumnString(2, out, read, &scratch.db);  // NULL
        EXPECT_TRUE(out.isEmpty());
        sqlColumnString(0, out, read, nullptr);  // no database
        EXPECT_TRUE(out.isEmpty());
        ASSERT_EQ(read.step(), SQLITE_ROW);
        // The type is asked before column 0 of this row is read, since SQLite leaves the type
        // undefined once a read has converted the value.
        EXPECT_EQ(sqlite3_column_type(read, 0), SQLITE_TEXT);
        sqlColumnString(1, out, read, &scratch.db);  // a number reads as its text form
        EXPECT_EQ(out, omString::IString(u"2"));
    }
    EXPECT_EQ(sqlBindString(nullptr, 1, &text, nullptr), SQLITE_ERROR);
}

TEST(SqlHelpers, NumbersReadAsStoredFilesExpect) {
    TempFolder folder;
    ScratchLibrary scratch(folder, "UTF-16le");
    const omString::IString none;
    for (const char* value : {"1", "2", "-1", "0.1", "NULL"}) {
        scratch.insert(&none, value);
    }
    // There is no ORDER BY: the scan has to return the rows in insertion order, since expected is
    // paired with them by position.
    SqlStatement read(scratch.db.handle(), u"SELECT n FROM T");
    struct Expect {
        bool flag;
        std::int32_t integer;
        double real;
    };
    // Only 1 reads as true; 2 and -1 do not. The real for 0.1 is 0.1 narrowed to float and written
    // to 15 digits: plain 0.1 is about 1.5e-9 away and would fail the 1e-15 tolerance. As an
    // integer 0.1 gives 0, and NULL gives false and zeros.
    const Expect expected[] = {{true, 1, 1.0}, {false, 2, 2.0}, {false, -1, -1.0},
                               {false, 0, 0.100000001490116}, {false, 0, 0.0}};
    for (const Expect& e : expected) {
        ASSERT_EQ(read.step(), SQLITE_ROW);
        bool flag = true;
        std::int32_t integer = 7;
        double real = 7;
        float single = 7;
        EXPECT_EQ(sqlColumnBool(0, flag, read, &scratch.db), e.flag);
        EXPECT_EQ(sqlColumnInt(0, integer, read, &scratch.db), e.integer);
        EXPECT_NEAR(sqlColumnDouble(0, real, read), e.real, 1e-15);
        EXPECT_FLOAT_EQ(sqlColumnFloat(0, single, read, &scratch.db), static_cast<float>(e.real));
    }
}

TEST(SqlHelpers, NullOrEmptyBlobLeavesTheHolderAlone) {
    TempFolder folder;
    ScratchLibrary scratch(folder, "UTF-8");
    // NULL and x'' are different values in SQLite, no value and a blob of zero bytes, yet both
    // must lead to the same result. The rows go in by file name, past the library that is already
    // open.
    execSql(folder.file("scratch-UTF-8.sqlite3"), "INSERT INTO T VALUES('a', 1, NULL); INSERT INTO T VALUES('b', 2, x'');"
                                                  "INSERT INTO T VALUES('c', 3, x'0102');");
    om::RefPtr<omData> kept(new omData());
    kept->append("xyz", 3);
    // Both pointers share one object, so comparing addresses tells a kept holder from one that was
    // given a new object with equal bytes.
    om::RefPtr<omData> holder = kept;
    SqlStatement read(scratch.db.handle(), u"SELECT b FROM T ORDER BY n");
    for (int row = 0; row < 2; ++row) {
        ASSERT_EQ(read.step(), SQLITE_ROW);
        sqlColumnData(0, holder, read, &scratch.db);
        EXPECT_EQ(holder.get(), kept.get());
        EXPECT_EQ(holder->length(), 3u);
    }
    ASSERT_EQ(read.step(), SQLITE_ROW);
    sqlColumnData(0, holder, read, &scratch.db);
    ASSERT_NE(holder.get(), kept.get());
    ASSERT_EQ(holder->length(), 2u);
    EXPECT_EQ(holder->data()[1], 2);
}

TEST(SqlHelpers, SwapUtf16Bytes) {
    const char16_t source[] = {0x0102, 0xABCD};
    char16_t target[2] = {0, 0};
    swapUtf16Bytes(source, target, 2);
    EXPECT_EQ(target[0], 0x0201);
    EXPECT_EQ(target[1], 0xCDAB);
    swapUtf16Bytes(nullptr, target, 2);
    EXPECT_EQ(target[0], 0x0201);
}

TEST(PngBlocks, ColourTypesDecodeOrAreRefused) {
    // 3 x 2 RGB: every pixel gets alpha 255 and keeps its colours.
    om::RefPtr<omData> rgb = makePng(3, 2, 8, 2, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}});
    om::RefPtr<ilKVMemoryImg> image;
    ASSERT_TRUE(omDataToImage(rgb.get(), image));
    ASSERT_EQ(image->size.c, 4);
    const auto* p = static_cast<const std::uint8_t*>(image->pixelData);
    // Pixels are read as packed, with no padding between rows: i = 3 is the first pixel of the
    // second row, with source bytes 10, 11, 12 at p[12] to p[14] and alpha at p[15].
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p[4 * i], 3 * i + 1);
        EXPECT_EQ(p[4 * i + 1], 3 * i + 2);
        EXPECT_EQ(p[4 * i + 2], 3 * i + 3);
        EXPECT_EQ(p[4 * i + 3], 255);
    }
    // 16-bit grey is read as 8 bits (the high byte), never past the buffer.
    om::RefPtr<omData> grey16 = makePng(2, 1, 16, 0, {{0x12, 0x34, 0xAB, 0xCD}});
    om::RefPtr<ilKVMemoryImg> grey;
    ASSERT_TRUE(omDataToImage(grey16.get(), grey));
    ASSERT_EQ(grey->size.c, 1);
    EXPECT_EQ(static_cast<const std::uint8_t*>(grey->pixelData)[1], 0xAB);

    // Refused kinds and damaged blocks leave the holder's image as it was.
    struct Case {
        const char* what;
        om::RefPtr<omData> block;
    };
    om::RefPtr<omData> truncated(new omData());
    // A PNG ends with a 12-byte IEND chunk, so cutting 20 bytes also takes the last 8 bytes before
    // it.
    truncated->append(rgb->data(), rgb->length() - 20);
    om::RefPtr<omData> noise(new omData());
    for (int i = 0; i < 64; ++i) {
        const std::uint8_t b = static_cast<std::uint8_t>(i * 37);
        noise->append(&b, 1);
    }
    om::RefPtr<omData> empty(new omData());
    // The last case declares 65535 * 65535 * 4 = 17,179,344,900 bytes, which does not fit in 32
    // bits, over a body of one four-byte row.
    const Case refused[] = {
        {"palette", makePng(1, 1, 8, 3, {{0}}, {255, 0, 0})},
        {"grey with alpha", makePng(1, 1, 8, 4, {{1, 2}})},
        {"truncated body", truncated},
        {"not a PNG", noise},
        {"empty", empty},
        {"header claims 65535 x 65535", makePng(65535, 65535, 8, 6, {{0, 0, 0, 0}})},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        om::RefPtr<ilKVMemoryImg> holder = image;
        EXPECT_FALSE(omDataToImage(c.block.get(), holder));
        EXPECT_EQ(holder.get(), image.get());
    }
}

TEST(PngBlocks, EncodingKeepsRowsOrFlipsThem) {
    om::RefPtr<ilKVMemoryImg> source(new ilKVMemoryImg(2, 3, 1, 4, ilUChar, ilInterleaved));
    ASSERT_EQ(source->validate(), 0);
    auto* p = static_cast<std::uint8_t*>(source->pixelData);
    for (int i = 0; i < 24; ++i) {
        p[i] = static_cast<std::uint8_t>(i * 10);
    }
    for (bool flip : {false, true}) {
        om::RefPtr<omData> block;
        ASSERT_TRUE(imageToPNGData(source.get(), block, flip));
        om::RefPtr<ilKVMemoryImg> back;
        ASSERT_TRUE(omDataToImage(block.get(), back));
        ASSERT_EQ(back->size.x, 2);
        ASSERT_EQ(back->size.y, 3);
        const auto* q = static_cast<const std::uint8_t*>(back->pixelData);
        for (int row = 0; row < 3; ++row) {
            // For three rows, flipping compares output rows 0, 1, 2 with source rows 2, 1, 0. A
            // row is 2 pixels * 4 channels = 8 bytes.
            const int from = flip ? 2 - row : row;
            EXPECT_EQ(0, std::memcmp(q + row * 8, p + from * 8, 8)) << "row " << row << (flip ? " flipped" : "");
        }
    }
    // Grey stays one channel; two channels are refused and leave the holder alone.
    om::RefPtr<ilKVMemoryImg> grey(new ilKVMemoryImg(4, 1, 1, 1, ilUChar, ilInterleaved));
    om::RefPtr<omData> block;
    ASSERT_TRUE(imageToPNGData(grey.get(), block, false));
    om::RefPtr<ilKVMemoryImg> back;
    ASSERT_TRUE(omDataToImage(block.get(), back));
    EXPECT_EQ(back->size.c, 1);
    om::RefPtr<ilKVMemoryImg> two(new ilKVMemoryImg(4, 1, 1, 2, ilUChar, ilInterleaved));
    om::RefPtr<omData> kept = block;
    EXPECT_FALSE(imageToPNGData(two.get(), block, false));
    EXPECT_EQ(block.get(), kept.get());
}

TEST(PngBlocks, FewColourPicturesReadBack) {
    // An icon of one colour must not come back as a palette PNG that the reader refuses.
    for (int channels : {1, 3, 4}) {
        om::RefPtr<ilKVMemoryImg> flat(new ilKVMemoryImg(4, 4, 1, channels, ilUChar, ilInterleaved));
        ASSERT_EQ(flat->validate(), 0);
        std::memset(flat->pixelData, 9, std::size_t(16 * channels));
        om::RefPtr<omData> block;
        ASSERT_TRUE(imageToPNGData(flat.get(), block, false)) << channels;
        om::RefPtr<ilKVMemoryImg> back;
        ASSERT_TRUE(omDataToImage(block.get(), back)) << channels;
        // One channel stays 1, three become 4 and four stay 4, since the reader adds alpha to RGB.
        EXPECT_EQ(back->size.c, channels == 1 ? 1 : 4);
        EXPECT_EQ(static_cast<const std::uint8_t*>(back->pixelData)[0], 9);
    }
}
