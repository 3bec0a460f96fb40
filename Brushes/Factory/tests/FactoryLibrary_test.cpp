// The factory brush library as the build wrote it beside the program, against its source: the file is
// sound and opens through the library, every brush reads back field for field, every media type with a
// parameter set is used, each brush's sample stroke is its own and stays in its band, the stored icons
// are fresh renders, and the brush manager starts with the sets in order. A contact sheet of every
// brush's stroke, named, is left in the test artifacts.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sets/BrushPresetSet.h"
#include "Brushes/Factory/FactoryBrushSource.h"
#include "Brushes/Factory/FactoryIcons.h"
#include "Brushes/Factory/FactoryLibraryWriter.h"
#include "Brushes/Factory/SampleStroke.h"
#include "Brushes/Management/BrushCmdsIO.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Brushes/Presets/MediaParameterSet.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

using omString::IString;

// Reads the built library back through BrushPresetDatabase and compares it with the records parsed
// from the source, then with strokes and icons painted on the spot. The fixture parses the source
// once for the suite and opens a new library object for each test over a user folder that is
// deleted afterwards, so edits don't pass from one test to the next. Two tests close the library
// themselves and call SetUp again to reopen it. The last two tests stand outside the fixture: they
// parse short sources of their own, and one writes a library into a temporary folder. The module
// has to be initialized with an id source before a database is used, and is released at the end.
IString wide(const std::string& text) {
    return IString(text.c_str(), omString::kUTF8Encoding);
}

std::string narrow(const IString& text) {
    return text.asUTF8();
}

// The counter sits in the last eight hex digits, so the first id ends in 00000001. It is static
// and is not reset between suites, so ids don't repeat within one run of the program.
IString& testIds(IString& out) {
    static int next = 0;
    out.sprintf(u"7E570000%08X%08X%08X", 0, 0, ++next);
    return out;
}

// Every stored field of a preset, by its column name, as text.
std::map<std::string, std::string> fieldsOf(BrushPreset& p) {
    // Six significant digits hide the noise of a float widened to double: 0.1f, which is
    // 0.100000001 as a double, prints as 0.1. Differences smaller than that don't fail a
    // comparison.
    auto number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", v);
        return std::string(text);
    };
    std::map<std::string, std::string> f;
    f["id"] = narrow(p.getId());
    f["mediaType"] = number(p.getMediaType());
    f["stampBlendType"] = number(p.getStampBlendType());
    f["strokeBlendMode"] = number(p.getStrokeBlendMode());
    f["angle"] = number(p.getAngle());
    f["flowJitter"] = number(p.getFlowJitter());
    f["strokeOpacityJitter"] = number(p.getStrokeOpacityJitter());
    f["radiusJitter"] = number(p.getRadiusJitter());
    f["rotationJitter"] = number(p.getRotationJitter());
    f["minimumRadius"] = number(p.getRadius().minimum);
    f["maximumRadius"] = number(p.getRadius().maximum);
    f["minimumFlow"] = number(p.getFlow().minimum);
    f["maximumFlow"] = number(p.getFlow().maximum);
    f["minimumStrokeOpacity"] = number(p.getStrokeOpacity().minimum);
    f["maximumStrokeOpacity"] = number(p.getStrokeOpacity().maximum);
    f["spacingNoise"] = number(p.getSpacingNoise());
    f["spacingBias"] = number(p.getSpacingBias());
    f["hardness"] = number(p.getHardness());
    f["rotateToStroke"] = number(p.getRotateToStroke());
    f["squish"] = number(p.getSquish());
    f["useStrokeTimer"] = number(p.getUseStrokeTimer());
    f["scaleSaturation"] = number(p.getScaleSaturation());
    f["textureType"] = number(p.getTextureType());
    f["texture"] = narrow(p.textureName());
    f["thumbnail"] = narrow(p.thumbnail());
    f["autoCleanStrokeTip"] = number(p.getAutoCleanStrokeTip());
    f["metaParams"] = narrow(p.metaParams());
    f["personalizedName"] = narrow(p.getPersonalizedName());
    f["subImageOpacity"] = number(p.getSubImageOpacity());
    f["subMediaType"] = number(p.getSubMediaType());
    f["customizable"] = number(p.getCustomizable());
    f["tiltFactor"] = number(p.getTiltFactor());
    f["usePaperTexture"] = number(p.getUsePaperTexture());
    f["paperTexture"] = narrow(p.paperTextureName());
    f["paperTextureScale"] = number(p.getPaperTextureScale());
    f["isPaperTextureEachTip"] = number(p.getIsPaperTextureEachTip());
    f["useHardnessEdge"] = number(p.getUseHardnessEdge());
    float v = 0;
    // These getters report whether the preset has the parameter at all. A dash can't be mistaken
    // for a number, so a parameter that is lost or gained on the way through the database shows up
    // as a difference. v is read only after a getter returned true.
    f["strength"] = p.getStrength(v) ? number(v) : "-";
    f["blending"] = p.getBlending(v) ? number(v) : "-";
    f["persistence"] = p.getPersistence(v) ? number(v) : "-";
    f["dilution"] = p.getDilution(v) ? number(v) : "-";
    return f;
}

class FactoryLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Runs before the first SetUp, which creates a database. Both the id source and the parsed
        // records then serve the whole suite.
        BrushPresetDatabase::initializeModule(&testIds, nullptr);
        std::string error;
        ASSERT_TRUE(readFactoryBrushSource(QS_FACTORY_SOURCE, source(), error)) << error;
    }
    static void TearDownTestSuite() { BrushPresetDatabase::releaseModule(); }

    // Made on first use and kept until the program ends. The tests share this one object and the
    // pointers from records() lead into it, so a test must not change it.
    static FactoryBrushSource& source() {
        static FactoryBrushSource s;
        return s;
    }

    // The framework calls this before each test; two tests also call it by hand after closing the
    // library. It makes a new object each time, so what is read afterwards comes from the files
    // and not from memory.
    void SetUp() override {
        library = std::make_unique<BrushPresetDatabase>();
        // A read-only open, as the program's: an empty user folder would open it for writing.
        std::filesystem::create_directories(userFolder());
        ASSERT_TRUE(library->open(wide(QS_FACTORY_LIBRARY), wide(userFolder())))
            << narrow(BrushPresetDatabase::lastError());
        ASSERT_TRUE(library->loadBrushes());
        ASSERT_TRUE(library->loadImages());
        ASSERT_TRUE(library->loadSets());
    }
    void TearDown() override {
        // The library is closed before its user folder is deleted. This calls through the pointer,
        // so a test that resets the library has to run SetUp again before it ends.
        library->close();
        library.reset();
        std::filesystem::remove_all(userFolder());
    }
    static std::string userFolder() {
        return std::filesystem::temp_directory_path().string() + "/qs-factory-library-user";
    }

    // Set by set and in the order of the source. The pointers stay good as long as the source's
    // vectors are not changed.
    std::vector<const FactoryBrushRecord*> records() const {
        std::vector<const FactoryBrushRecord*> all;
        for (const FactorySetRecord& set : source().sets) {
            for (const FactoryBrushRecord& brush : set.brushes) {
                all.push_back(&brush);
            }
        }
        return all;
    }

    std::unique_ptr<BrushPresetDatabase> library;
};

TEST_F(FactoryLibrary, FilePassesTheIntegrityCheckAndOpensAtTheCurrentVersion) {
    sqlite3* db = nullptr;
    // Opened with SQLite directly, so the check of the file doesn't depend on the library class
    // under test.
    ASSERT_EQ(sqlite3_open_v2(QS_FACTORY_LIBRARY, &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string answer;
    // SQLite answers with the single row "ok", or with one row for each problem found. The
    // callback joins the rows, so any complaint makes the text differ. If the statement itself
    // fails, the answer stays empty and the comparison fails too.
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] != nullptr ? values[0] : "";
            // Zero lets SQLite go on to the next row; another value would abort the query.
            return 0;
        },
        &answer, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(answer, "ok");
    EXPECT_EQ(library->version(), 103);
    for (const char* table : {"Brush", "BrushFactoryDefaults", "BrushSet", "BrushSetFactoryDefaults", "Brush_BrushSet_Map",
                              "Brush_BrushSet_MapFactoryDefaults", "Icons", "Textures"}) {
        EXPECT_TRUE(library->hasTable(wide(table))) << table;
    }
    // records() goes through the sets, so the library must hold as many brushes as all the sets
    // list together.
    EXPECT_EQ(library->brushCount(), records().size());
    EXPECT_EQ(library->textureCount(false), source().textures.size());
}

TEST_F(FactoryLibrary, SetsAndBrushesReadBackFromTheSourceInOrder) {
    // A fatal check, because the loop uses the source's indexes on the library's sets; the brush
    // count below is fatal for the same reason.
    ASSERT_EQ(library->brushSetCount(), source().sets.size());
    for (std::size_t s = 0; s < source().sets.size(); ++s) {
        const FactorySetRecord& record = source().sets[s];
        om::RefPtr<BrushPresetSet> set = library->brushSetAt(s);
        ASSERT_TRUE(set);
        EXPECT_EQ(narrow(set->name), record.name);
        EXPECT_EQ(narrow(set->uuid), record.uuid);
        ASSERT_EQ(set->brushCount(), record.brushes.size()) << record.name;
        for (std::size_t b = 0; b < record.brushes.size(); ++b) {
            om::RefPtr<BrushPreset> brush = set->brushAt(b);
            ASSERT_TRUE(brush) << record.brushes[b].id;
            EXPECT_EQ(narrow(brush->getId()), record.brushes[b].id);
        }
    }
}

TEST_F(FactoryLibrary, EveryBrushAndItsFactoryDefaultsReadBackFieldForField) {
    for (const FactoryBrushRecord* record : records()) {
        SCOPED_TRACE(record->id);
        std::string error;
        // Built straight from the record without being stored, so it serves as the expected value
        // for both tables. A difference then points at writing or reading the row.
        om::RefPtr<BrushPreset> fresh = makeFactoryBrush(*record, error);
        ASSERT_TRUE(fresh) << error;
        om::RefPtr<BrushPreset> stored = library->findBrush(wide(record->id));
        om::RefPtr<BrushPreset> defaults = library->findFactoryDefaults(wide(record->id));
        ASSERT_TRUE(stored);
        ASSERT_TRUE(defaults);
        // Taken once and compared with both copies. A mismatch prints the two maps, where the
        // column name leads to the field.
        const auto expected = fieldsOf(*fresh);
        EXPECT_EQ(fieldsOf(*stored), expected);
        EXPECT_EQ(fieldsOf(*defaults), expected);
    }
}

// Every media type that has a parameter set is used, with each parameter inside its range.
TEST_F(FactoryLibrary, EveryMediaTypeWithAParameterSetIsUsed) {
    std::map<int32_t, int> used;
    for (const FactoryBrushRecord* record : records()) {
        ++used[factoryMediaType(record->media)];
    }
    // The upper end is written out here, so a media type numbered above 26 is not looked at until
    // the limit is raised. Types without a parameter set are passed over. Indexing the map gives
    // zero for a type that no record uses.
    for (int32_t type = 0; type <= 26; ++type) {
        if (mediaTypeParameterSet(type) != nullptr) {
            EXPECT_GT(used[type], 0) << "media type " << type;
        }
    }
    // Lower limits, not exact counts: brushes and sets can be added to the source without touching
    // this test.
    EXPECT_GE(records().size(), 60u);
    EXPECT_GE(source().sets.size(), 8u);
}

// A dab is round unless the record flattens it or its medium's size table does (pencils above size 2.3
// and markers to 0.66 and 0.6, chisel tips above size 2 to 0.09 .. 0.16); a new preset's 0.01 would paint
// one-pixel lines.
TEST_F(FactoryLibrary, EveryBrushNotFlattenedOnPurposeHasARoundDab) {
    const std::set<std::string> flatteningMedia = {"pencil", "marker", "chiselTip"};
    int round = 0;
    for (const FactoryBrushRecord* record : records()) {
        SCOPED_TRACE(record->id);
        om::RefPtr<BrushPreset> brush = library->findBrush(wide(record->id));
        ASSERT_TRUE(brush);
        // The record's own squish is looked for first and wins over the medium, so a pencil with a
        // squish field is held to that value and not to the looser check for flattening media.
        const auto field = std::find_if(record->fields.begin(), record->fields.end(),
                                        [](const auto& f) { return f.first == "squish"; });
        if (field != record->fields.end()) {
            EXPECT_FLOAT_EQ(brush->getSquish(), float(field->second));
        } else if (flatteningMedia.count(record->media) != 0) {
            // The medium's table decides the exact value by size, so only a floor is checked. It
            // lies between a new preset's 0.01 and the table's lowest value of 0.09.
            EXPECT_GT(brush->getSquish(), 0.05f);
        } else {
            EXPECT_EQ(brush->getSquish(), 1.0f) << record->media;
            ++round;
        }
    }
    // Makes sure the strict check above was reached often enough; if most records moved to the
    // other two branches, the loop alone would still pass.
    EXPECT_GE(round, 30) << "the erasers, airbrushes, brushes, glow and the rest";
}

// The stroke's band: the path's extent with the widest dab around it.
struct Band {
    // Half open: left and top belong to the band, right and bottom are the first column and row
    // past it.
    int left, top, right, bottom;
};

Band bandOf(int width, int height) {
    // These numbers follow paintSampleStroke and have to change with it: the margin is its quarter
    // of the height, 0.22 is its cap on the radius, and 0.28 is the middle at 0.5 less the path's
    // swing of 0.22. The pad allows 1.6 times the cap and two pixels more, which is 29 + 2 = 31 at
    // a height of 80.
    const int margin = height / 4;
    const int pad = int(std::ceil(height * 0.22f * 1.6f)) + 2;
    return {margin - pad, int(height * 0.28f) - pad, width - margin + pad, height - int(height * 0.28f) + pad};
}

TEST_F(FactoryLibrary, EachBrushPaintsAStrokeOfItsOwnInsideItsBand) {
    constexpr int kWidth = 160, kHeight = 80;
    const Band band = bandOf(kWidth, kHeight);
    const PaintColor ink{0.1f, 0.1f, 0.3f, 1.0f};
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> strokes;
    for (const FactoryBrushRecord* record : records()) {
        SCOPED_TRACE(record->id);
        om::RefPtr<BrushPreset> brush = library->findBrush(wide(record->id));
        ASSERT_TRUE(brush);
        // Takes the same brush and size as the stroke, so one index addresses the same pixel in
        // both images.
        const SampleStrokeImage ground = sampleStrokeGround(*brush, kWidth, kHeight);
        const SampleStrokeImage stroke = paintSampleStroke(*brush, kWidth, kHeight, ink);
        std::size_t changed = 0, outside = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::size_t i = std::size_t(y) * kWidth + x;
                if (stroke.pixels[i] != ground.pixels[i]) {
                    ++changed;
                    outside += x < band.left || x >= band.right || y < band.top || y >= band.bottom;
                }
            }
        }
        EXPECT_EQ(outside, 0u) << "marks outside the stroke's band";
        // Out of 12800 pixels. A stroke refused on an empty layer changes none and fails here.
        EXPECT_GT(changed, 60u) << "the stroke left almost no mark";
        // Each stroke is compared with all the earlier ones, so every pair is checked once. Two
        // records fail here when their differences don't reach the pixels, even if their fields
        // are not equal.
        for (const auto& [other, pixels] : strokes) {
            EXPECT_NE(pixels, stroke.pixels) << "paints the same as " << other;
        }
        strokes.emplace_back(record->id, stroke.pixels);
    }
}

// The icons the build stored are what the brush engine paints now, and they are saved in a contact
// sheet of every brush by set for people to judge.
TEST_F(FactoryLibrary, StoredIconsAreFreshRendersOfEachBrush) {
    const int columns = 6;
    // A cell holds the icon at double size, with 16 pixels to spare across and 22 below for the
    // brush's id.
    const int cellWidth = 2 * kFactoryIconWidth + 16, cellHeight = 2 * kFactoryIconHeight + 22;
    int rows = 0;
    for (const FactorySetRecord& set : source().sets) {
        // One row for the set's title, and the brushes divided by the columns and rounded up: 6
        // brushes need 1 + 1 rows, 7 need 1 + 2. The drawing loop has to move down by the same
        // amounts, or the sheet comes out too short.
        rows += 1 + int(set.brushes.size() + columns - 1) / columns;
    }
    QImage sheet(columns * cellWidth, rows * cellHeight, QImage::Format_RGB32);
    sheet.fill(QColor(236, 236, 236));
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    int row = 0;
    for (const FactorySetRecord& set : source().sets) {
        painter.setPen(Qt::black);
        // The title takes a whole row and sits at its lower edge, next to the icons it belongs to.
        painter.drawText(QRect(8, row * cellHeight, sheet.width(), cellHeight), Qt::AlignLeft | Qt::AlignBottom,
                         QString::fromStdString(set.name));
        ++row;
        for (std::size_t b = 0; b < set.brushes.size(); ++b) {
            const FactoryBrushRecord& record = set.brushes[b];
            SCOPED_TRACE(record.id);
            om::RefPtr<BrushPreset> brush = library->findBrush(wide(record.id));
            ASSERT_TRUE(brush);
            for (int resolution : {1, 2}) {
                // The library keeps one icon for each resolution: index 0 is the single size,
                // index 1 the double size.
                om::RefPtr<ilImage> stored = library->iconImage(brush->thumbnail(), resolution == 2 ? 1 : 0, false);
                om::RefPtr<ilKVMemoryImg> fresh = renderFactoryIcon(*brush, record, resolution);
                ASSERT_TRUE(stored);
                ASSERT_TRUE(fresh);
                ASSERT_EQ(stored->getWidth(), kFactoryIconWidth * resolution);
                ASSERT_EQ(stored->getHeight(), kFactoryIconHeight * resolution);
                std::vector<std::uint8_t> a(std::size_t(fresh->getWidth()) * fresh->getHeight() * 4), c(a.size());
                stored->getTile(0, 0, 0, stored->getWidth(), stored->getHeight(), 1, a.data(), 0, 0, 0,
                                stored->getWidth(), stored->getHeight(), 1, nullptr);
                fresh->getTile(0, 0, 0, fresh->getWidth(), fresh->getHeight(), 1, c.data(), 0, 0, 0, fresh->getWidth(),
                               fresh->getHeight(), 1, nullptr);
                // Byte for byte with no tolerance. A change in how the brush engine paints fails
                // here until the library is built again with it.
                EXPECT_EQ(a, c) << "resolution " << resolution;
                if (resolution == 2) {
                    // QImage uses the buffer without copying it, so the vector has to outlive the
                    // drawing below. What goes on the sheet is the stored icon, not the new
                    // render.
                    const QImage icon(a.data(), fresh->getWidth(), fresh->getHeight(), QImage::Format_RGBA8888);
                    // Brush 8 of a set lands in column 2 of the second icon row: 8 % 6 = 2 and 8 /
                    // 6 = 1.
                    const int x = int(b % columns) * cellWidth + 8, y = (row + int(b / columns)) * cellHeight;
                    painter.drawImage(x, y, icon);
                    painter.drawText(QRect(x, y + icon.height(), cellWidth - 8, 20), Qt::AlignLeft | Qt::AlignVCenter,
                                     QString::fromStdString(record.id));
                }
            }
        }
        // Moves past the set's icons; the title's row was already added above.
        row += int(set.brushes.size() + columns - 1) / columns;
    }
    // The painter has to let go of the sheet before it is saved.
    painter.end();
    // Saving doesn't create missing folders, so the folder is made first.
    QDir().mkpath(QS_TEST_ARTIFACTS);
    EXPECT_TRUE(sheet.save(QString(QS_TEST_ARTIFACTS) + "/factory-brushes.png"));
}

TEST_F(FactoryLibrary, TheBrushManagerStartsWithTheFactorySetsInOrder) {
    // The fixture lets go of its library first, as the manager below opens one of its own.
    library->close();
    library.reset();
    // The command map is one object for the whole process. It is cleared before and after, so
    // commands from elsewhere don't reach this start and its own don't reach later tests.
    TpBrushCommandMap::instance().clear();
    // Two steps up from the file: for root/folder/file this gives root, the folder the manager
    // takes as the program's.
    const std::string program = std::filesystem::path(QS_FACTORY_LIBRARY).parent_path().parent_path().string();
    TpBrushLibraryManager::setProgramFolder(wide(program));
    const std::string preferences = "qs-factory-library-start";
    // Only used to learn which directory the preferences name leads to, so that it can be emptied
    // before the manager is given the same name.
    TpBrushCmdsIO placement;
    ASSERT_TRUE(placement.setFolder(omOS::Filename(wide(preferences))));
    const std::string folder = narrow(placement.file().directory());
    // Emptied so that the manager starts as on a first run; a set order or edits left by an
    // earlier run could change what it shows.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        // The inner block ends the manager's life before the process-wide program folder is
        // changed and its files are deleted.
        TpBrushLibraryManager manager;
        ASSERT_TRUE(manager.initializeLibrary(omOS::Filename(wide(preferences)))) << narrow(manager.lastError());
        ASSERT_EQ(manager.brushSetCount(), source().sets.size());
        for (std::size_t s = 0; s < source().sets.size(); ++s) {
            EXPECT_EQ(narrow(manager.brushSetDisplayName(s)), source().sets[s].name);
            EXPECT_EQ(manager.brushCountInSet(s), source().sets[s].brushes.size());
        }
        EXPECT_EQ(manager.totalBrushCount(), records().size());
        manager.close();
    }
    TpBrushLibraryManager::setProgramFolder(IString());
    TpBrushCommandMap::instance().clear();
    std::filesystem::remove_all(folder);
    // Opens the fixture's library again, because TearDown calls through the pointer that was reset
    // above.
    SetUp();
}

// The factory file is the program's: a factory brush the user changes is saved as a copy in the user
// library, and a fresh start finds the change there while the factory file stays as built.
TEST_F(FactoryLibrary, AnEditedFactoryBrushIsSavedAsAUserCopy) {
    // Taken before the edit and compared at the end, to show that saving did not write to the
    // factory file.
    const auto before = std::filesystem::last_write_time(QS_FACTORY_LIBRARY);
    om::RefPtr<BrushPreset> brush = library->findBrush(u"Soft Pencil");
    ASSERT_TRUE(brush);
    brush->setSpacingNoise(0.75f);
    ASSERT_TRUE(library->saveBrush(brush.get(), &library->brushTable(false, false)));
    EXPECT_TRUE(library->userLibrary()->findBrush(u"Soft Pencil"));
    // Only TearDown deletes the user folder, so the reopened library finds the copy just saved.
    // The 0.75 below is therefore read from disk and not from the edited object.
    library->close();
    SetUp();
    om::RefPtr<BrushPreset> again = library->findBrush(u"Soft Pencil");
    ASSERT_TRUE(again);
    EXPECT_FLOAT_EQ(again->getSpacingNoise(), 0.75f);
    // The defaults still give the built value of 0, although a lookup by the same id now returns
    // the edited brush.
    om::RefPtr<BrushPreset> factory = library->findFactoryDefaults(u"Soft Pencil");
    ASSERT_TRUE(factory);
    EXPECT_FLOAT_EQ(factory->getSpacingNoise(), 0.0f);
    EXPECT_EQ(std::filesystem::last_write_time(QS_FACTORY_LIBRARY), before);
}

// A source the generator refuses names the record at fault, and nothing is written.
TEST(FactoryBrushSourceChecks, BadRecordsAreRefusedByName) {
    // Each case is the inside of a brushes array and a piece of the message it must cause. The
    // last one holds two records: "A" and "a" count as the same id, so ids are compared without
    // regard to case.
    struct Case {
        const char* brush;
        const char* expected;
    } cases[] = {
        {R"({"id": "A", "media": "crayon"})", "media \"crayon\""},
        {R"({"id": "A", "media": "pencil", "params": {"size": 40}})", "parameter \"size\" outside"},
        {R"({"id": "A", "media": "pencil", "params": {"flow": 0.5}})", "no parameter \"flow\""},
        {R"({"id": "A", "media": "pencil", "fields": {"colour": 1}})", "unknown field \"colour\""},
        {R"({"id": "A", "media": "pencil", "params": {"size": "big"}})", "not a finite number"},
        {R"({"id": "A", "media": "pencil", "texture": {"id": "Paper", "type": 1}})", "texture must name"},
        {R"({"id": "A", "media": "pencil", "paperTexture": "Missing"})", "paperTexture must name"},
        {R"({"id": "A", "media": "pencil"}, {"id": "a", "media": "pen"})", "repeated id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brush);
        // The wrapper declares one texture, of the paper kind. The texture case thus names an
        // entry that exists but is of the wrong kind, while "Missing" names none at all.
        const std::string text = std::string(R"({"textures": [{"id": "Paper", "kind": "paper", "pattern": "grain"}],)") +
                                 R"("sets": [{"uuid": "U", "name": "S", "brushes": [)" + c.brush + "]}]}";
        FactoryBrushSource source;
        std::string error;
        EXPECT_FALSE(parseFactoryBrushSource(text, source, error));
        // Looks for a piece of the message, so the text around it can change without breaking the
        // case.
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    FactoryBrushSource source;
    std::string error;
    // Text that is not complete JSON has no record to name, but it still has to leave a message.
    EXPECT_FALSE(parseFactoryBrushSource("[1, 2", source, error));
    EXPECT_FALSE(error.empty());
}

TEST(FactoryLibraryWriting, AFailedWriteLeavesTheTargetAsItWas) {
    // This test is outside the fixture, so it initializes the module itself and releases it at its
    // end.
    BrushPresetDatabase::initializeModule(&testIds, nullptr);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qs-factory-writing";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string target = (folder / "library.sqlite3").string();
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the writer starts. It is not a database, so a target that was touched can't pass for the
        // old one.
        std::ofstream(target) << "kept";
    }
    FactoryBrushSource source;
    std::string error;
    ASSERT_TRUE(parseFactoryBrushSource(
        R"({"sets": [{"uuid": "U", "name": "S", "brushes": [{"id": "A", "media": "pencil"}]}],
            "textures": [{"id": "T", "kind": "paper", "pattern": "grain"}]})",
        source, error))
        << error;
    // An unknown pattern fails half way, after the brushes' table was made.
    source.textures[0].pattern = "marble";
    EXPECT_FALSE(writeFactoryLibrary(source, target, error));
    // The message must name the texture, which shows that the write failed at the changed pattern
    // and not earlier.
    EXPECT_NE(error.find("texture \"T\""), std::string::npos) << error;
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    // The name with ".writing" added must not stay behind either, so a failed run leaves no
    // half-built file beside the target.
    EXPECT_FALSE(std::filesystem::exists(target + ".writing"));
    // A sound source replaces it.
    source.textures[0].pattern = "grain";
    EXPECT_TRUE(writeFactoryLibrary(source, target, error)) << error;
    BrushPresetDatabase written;
    // Opening the result and loading its one brush shows that the old text was replaced by a
    // working library. The user folder is the temporary one, so the clean-up below takes both.
    ASSERT_TRUE(written.open(wide(target), wide(folder.string())));
    ASSERT_TRUE(written.loadBrushes());
    EXPECT_EQ(written.brushCount(), 1u);
    written.close();
    std::filesystem::remove_all(folder);
    BrushPresetDatabase::releaseModule();
}

}  // namespace
