/*
 * Moves a brush preset between its fields and one database row, and upgrades presets that came
 * from old libraries. Reading picks a layout by library version, copies the columns into the
 * preset's fields, sends the blend and texture types through checked setters, unpacks the extra
 * parameters and finally limits the numbers. Writing either hands the preset to the library or,
 * when direct, updates the row with that id in the given table. The conversion step expects a
 * preset that is already read and still attached to its old table, because it takes the version
 * and the image tables from that table's library.
 */
#include "Brushes/Database/Tables/BrushPresetRows.h"

#include <sqlite3.h>

#include <cmath>

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sql/SqlStatement.h"
#include "Brushes/Database/Tables/LegacyBrushNames.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Brushes/Presets/MediaParameterSet.h"
#include "Image/Base/Image.h"

using omString::IString;

namespace {

// Column readers over one row; each leaves its target alone for a column the row does not have (or
// the layout does not: -1).
class RowReader {
public:
    // The statement is borrowed and must stay on its row while the reader is used. The column
    // count is taken once here and serves as the upper limit in has().
    RowReader(sqlite3_stmt* statement, BrushPresetDatabase* db)
        : m_statement(statement), m_db(db), m_columns(sqlite3_column_count(statement)) {}

    // SQLite leaves reading a column outside the result undefined, so the other readers ask here
    // first. With 40 columns, 39 passes, while 40 and the layout marker -1 do not.
    bool has(int column) const { return column >= 0 && column < m_columns; }
    void text(int column, IString& out) const {
        if (has(column)) {
            sqlColumnString(column, out, m_statement, m_db);
        }
    }
    void integer(int column, std::int32_t& out) const {
        if (has(column)) {
            sqlColumnInt(column, out, m_statement, m_db);
        }
    }
    void real(int column, float& out) const {
        if (has(column)) {
            sqlColumnFloat(column, out, m_statement, m_db);
        }
    }
    void flag(int column, bool& out) const {
        if (has(column)) {
            sqlColumnBool(column, out, m_statement, m_db);
        }
    }
    // A non-empty blob replaces the block (and drops an image decoded from the old one).
    template <typename Slot>
    void blob(int column, Slot& slot) const {
        if (!has(column)) {
            return;
        }
        // Reading into a temporary keeps the slot's present block and image when the column gives
        // no block.
        om::RefPtr<omData> block;
        sqlColumnData(column, block, m_statement, m_db);
        if (block) {
            slot.data = block;
            slot.image = nullptr;
        }
    }

private:
    sqlite3_stmt* m_statement;
    BrushPresetDatabase* m_db;
    int m_columns;
};

// Folds only the letters A to Z; other characters must match exactly. b must be a zero-terminated
// string.
bool equalsIgnoringCase(const IString& a, const char16_t* b) {
    const int length = a.length();
    int i = 0;
    for (; i < length && b[i] != 0; ++i) {
        char16_t x = a.charAt(static_cast<unsigned>(i));
        char16_t y = b[i];
        if (x >= u'A' && x <= u'Z') {
            x = static_cast<char16_t>(x - u'A' + u'a');
        }
        if (y >= u'A' && y <= u'Z') {
            y = static_cast<char16_t>(y - u'A' + u'a');
        }
        if (x != y) {
            return false;
        }
    }
    // The loop stops at the end of the shorter string, so both must have ended here. "strengths"
    // against "strength" stops at i = 8 with length 9 and is unequal; an empty name equals only an
    // empty b.
    return i == length && b[i] == 0;
}

// Reals edited into a file take the limits the setters keep, and what is not a finite number takes the
// default, so that nothing derived from them (stamp sizes, integer reaches) leaves its range.
template <typename Fields>
void limitLoadedValues(BrushPreset& preset, Fields& f) {
    // f must be the preset's own field block, as both callers pass it: the loop repairs values
    // through f, while the setters below work on the preset.
    static const Fields defaults;
    // A new real field that is loaded from a row belongs in this list, or a NaN from the file
    // stays in it. Fields with no setter call below, such as the jitters and hardness, get only
    // this finite check.
    float Fields::* const reals[] = {
        &Fields::minimumRadiusRange, &Fields::maximumRadiusRange, &Fields::minimumFlowRange, &Fields::maximumFlowRange,
        &Fields::minimumRadius, &Fields::maximumRadius, &Fields::minimumFlow, &Fields::maximumFlow,
        &Fields::minimumStrokeOpacity, &Fields::maximumStrokeOpacity, &Fields::angle, &Fields::strokeOpacityJitter,
        &Fields::flowJitter, &Fields::radiusJitter, &Fields::rotationJitter, &Fields::spacingNoise,
        &Fields::paperTextureScale, &Fields::paperTextureBrightness, &Fields::paperTextureContrast,
        &Fields::minimumPaperTextureDepth, &Fields::maximumPaperTextureDepth, &Fields::paperTextureDepthJitter,
        &Fields::spacingBias, &Fields::squish, &Fields::subImageOpacity, &Fields::tiltFactor, &Fields::hardness,
    };
    // This pass comes before the setters because a comparison with NaN is false, so a limit made
    // of comparisons could let NaN through. Infinities are replaced as well.
    for (float Fields::* real : reals) {
        if (!std::isfinite(f.*real)) {
            f.*real = defaults.*real;
        }
    }
    // The radius and flow ranges are set before the radius and flow themselves, so the value
    // setters run when the ranges have already been through their own setter.
    preset.setRadiusRange(f.minimumRadiusRange, f.maximumRadiusRange);
    preset.setRadius(f.minimumRadius, f.maximumRadius);
    preset.setFlowRange(f.minimumFlowRange, f.maximumFlowRange);
    preset.setFlow(f.minimumFlow, f.maximumFlow);
    preset.setStrokeOpacity(f.minimumStrokeOpacity, f.maximumStrokeOpacity);
    preset.setPaperTextureDepth(f.minimumPaperTextureDepth, f.maximumPaperTextureDepth);
    preset.setAngle(f.angle);
    preset.setSquish(f.squish);
    preset.setSubImageOpacity(f.subImageOpacity);
    preset.setTiltFactor(f.tiltFactor);
}

}  // namespace

// The inline wrappers in the header see BrushPreset only as a forward declaration, so they get the
// table through this function.
BrushPresetTableBase* BrushPresetRows::tableOf(const BrushPreset& preset) {
    return preset.m_table;
}

bool BrushPresetRows::readRow(int version, BrushPreset& preset, sqlite3_stmt* statement, BrushPresetDatabase* db) {
    // Versions match exactly: 101 or 102, for example, returns false and leaves the preset
    // untouched. A new layout needs its own case here.
    switch (version) {
        case 7:
            return readRowV7(preset, statement, db);
        case 8:
            return readRowV8(preset, statement, db);
        case 100:
            return readRowV100(preset, statement, db);
        case 103:
            return readRowV103(preset, statement, db);
        default:
            return false;
    }
}

// Where the two oldest layouts keep their columns; -1: the layout has no such column.
struct BrushPresetRows::LegacyColumns {
    // The tables in readRowV7 and readRowV8 fill these members by position, so a member added or
    // moved here must change in both. An integer left out of a table would become 0, which has()
    // accepts as the first column, and not -1.
    int legacyId, legacyType, stampBlendType, strokeBlendMode, angle, name, flowJitter, radiusJitter, rotationJitter;
    int maximumFlow, maximumFlowRange, maximumRadius, maximumRadiusRange, minimumFlow, minimumFlowRange;
    int minimumRadius, minimumRadiusRange, spacingNoise, profile, rotate, spacingBias, squish, useStrokeTimer;
    int scaleSaturation, textureType, legacyTexture, legacyIcon, legacyIconHD, state, firstStamp, extraParams, tier;
    int isReserved;
    bool eraserWord;  // version 7 makes the "eraser" type an eraser whatever its stamp blend says
};

// Reads either old layout through its position table. No column read here fills f.id, and
// prepareForRewrite refuses a preset whose id is empty.
bool BrushPresetRows::readLegacyRow(BrushPreset& preset, sqlite3_stmt* statement, BrushPresetDatabase* db,
                                    const LegacyColumns& c) {
    if (statement == nullptr) {
        return false;
    }
    const RowReader row(statement, db);
    BrushPreset::Fields& f = preset.m_fields;
    // The values that need checking are read into locals, seeded with the preset's present values
    // where a missing column should change nothing. A layout without a stroke blend column
    // (version 7) gives mode 0 instead of the preset's present mode.
    std::int32_t stampBlendType = f.stampBlendType;
    std::int32_t strokeBlendMode = c.strokeBlendMode >= 0 ? f.strokeBlendMode : 0;
    std::int32_t profile = 0;
    std::int32_t rotate = 0;
    std::int32_t textureType = f.textureType;
    row.text(c.legacyId, f.legacyId);
    row.text(c.legacyType, f.legacyType);
    row.integer(c.stampBlendType, stampBlendType);
    row.integer(c.strokeBlendMode, strokeBlendMode);
    row.real(c.angle, f.angle);
    row.text(c.name, f.name);
    row.real(c.flowJitter, f.flowJitter);
    row.real(c.radiusJitter, f.radiusJitter);
    row.real(c.rotationJitter, f.rotationJitter);
    row.real(c.maximumFlow, f.maximumFlow);
    row.real(c.maximumFlowRange, f.maximumFlowRange);
    row.real(c.maximumRadius, f.maximumRadius);
    row.real(c.maximumRadiusRange, f.maximumRadiusRange);
    row.real(c.minimumFlow, f.minimumFlow);
    row.real(c.minimumFlowRange, f.minimumFlowRange);
    row.real(c.minimumRadius, f.minimumRadius);
    row.real(c.minimumRadiusRange, f.minimumRadiusRange);
    row.real(c.spacingNoise, f.spacingNoise);
    row.integer(c.profile, profile);
    row.integer(c.rotate, rotate);
    row.real(c.spacingBias, f.spacingBias);
    row.real(c.squish, f.squish);
    row.flag(c.useStrokeTimer, f.useStrokeTimer);
    row.flag(c.scaleSaturation, f.scaleSaturation);
    row.integer(c.textureType, textureType);
    row.blob(c.legacyTexture, preset.m_legacyTexture);
    row.blob(c.legacyIcon, preset.m_legacyIcon);
    row.blob(c.legacyIconHD, preset.m_legacyIconHD);
    row.text(c.state, f.state);
    // The stamps lie side by side: version 8 starts at 34, so they take columns 34 to 38 and
    // extraParams follows at 39.
    for (int i = 0; i < BrushPreset::kStampCount; ++i) {
        row.blob(c.firstStamp + i, preset.m_stamps[i]);
    }
    row.text(c.extraParams, f.extraParams);
    row.integer(c.tier, f.tier);
    row.flag(c.isReserved, f.isReserved);

    // The local 0 is only a placeholder, so a row without the column must not pass it on as a
    // profile.
    if (row.has(c.profile)) {
        preset.setProfile(profile);
    }
    preset.setTextureTypeChecked(textureType);
    // This has to come after the legacyType column is read and before the blend is set, since it
    // overrides the stamp blend from the row. The comparison is exact, so "Eraser" with a capital
    // does not count.
    if (c.eraserWord && f.legacyType == IString(u"eraser")) {
        stampBlendType = BrushPreset::kEraserBlend;
    }
    preset.setStampBlendChecked(stampBlendType, strokeBlendMode);
    // Any non-zero value becomes 1. Zero or a missing column leaves rotateToStroke as it was.
    if (rotate != 0) {
        f.rotateToStroke = 1;
    }
    // Needs the extraParams text read above. The limits follow as the last step, so they act on
    // the fields as they stand after the columns, the checked setters and the extra parameters.
    preset.readExtraParams();
    limitLoadedValues(preset, f);
    return true;
}

bool BrushPresetRows::readRowV7(BrushPreset& preset, sqlite3_stmt* statement, BrushPresetDatabase* db) {
    // Entries follow the member order of LegacyColumns. The four -1 entries are strokeBlendMode,
    // flowJitter, radiusJitter and the pair useStrokeTimer and scaleSaturation, which this layout
    // lacks.
    static constexpr LegacyColumns kColumns{1,  2,  3,  -1, 4,  5,  -1, -1, 6,  7,  8,  9,  10, 11, 12, 13, 14,
                                            15, 16, 17, 18, 19, -1, -1, 20, 21, 22, 23, 24, 25, 30, 31, 32, true};
    return readLegacyRow(preset, statement, db, kColumns);
}

bool BrushPresetRows::readRowV8(BrushPreset& preset, sqlite3_stmt* statement, BrushPresetDatabase* db) {
    // Every member has a column in this layout. Columns 0, 8 to 10 and 26 are not read, so the
    // gaps in the numbers are intended to stay.
    static constexpr LegacyColumns kColumns{1,  2,  3,  4,  5,  6,  7,  11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                            21, 22, 23, 24, 25, 27, 28, 29, 30, 31, 32, 33, 34, 39, 40, 41, false};
    return readLegacyRow(preset, statement, db, kColumns);
}

namespace {

// Columns 0-45 of the current layout (version 100), then 46-58 (version 103) when paperColumns.
template <typename Fields, typename Slot>
void readCurrentColumns(const RowReader& row, Fields& f, Slot* stamps, bool paperColumns, std::int32_t& stampBlendType,
                        std::int32_t& strokeBlendMode, std::int32_t& textureType) {
    // The numbers are result positions, not names, so the statement must deliver the columns in
    // exactly this order. The two blend values and the texture type go to the caller's locals,
    // because they have to pass the checked setters.
    row.text(0, f.id);
    row.integer(1, stampBlendType);
    row.integer(2, strokeBlendMode);
    row.real(3, f.angle);
    row.real(4, f.flowJitter);
    row.real(5, f.strokeOpacityJitter);
    row.real(6, f.radiusJitter);
    row.real(7, f.rotationJitter);
    row.real(8, f.maximumFlow);
    row.real(9, f.maximumFlowRange);
    row.real(10, f.maximumRadius);
    row.real(11, f.maximumRadiusRange);
    row.real(12, f.minimumFlow);
    row.real(13, f.minimumFlowRange);
    row.real(14, f.minimumRadius);
    row.real(15, f.minimumRadiusRange);
    row.real(16, f.minimumStrokeOpacity);
    row.real(17, f.maximumStrokeOpacity);
    row.real(18, f.spacingNoise);
    row.real(19, f.hardness);
    row.integer(20, f.rotateToStroke);
    row.real(21, f.spacingBias);
    row.real(22, f.squish);
    row.flag(23, f.useStrokeTimer);
    row.flag(24, f.scaleSaturation);
    row.integer(25, textureType);
    row.text(26, f.texture);
    row.text(27, f.thumbnail);
    row.text(28, f.state);
    // The five stamps fill columns 29 to 33, which is why extraParams comes next at 34.
    for (int i = 0; i < 5; ++i) {
        row.blob(29 + i, stamps[i]);
    }
    row.text(34, f.extraParams);
    row.integer(35, f.tier);
    row.flag(36, f.isReserved);
    row.integer(37, f.mediaType);
    row.flag(38, f.autoCleanStrokeTip);
    row.text(39, f.metaParams);
    row.text(40, f.personalizedName);
    row.flag(41, f.useTextureIcon);
    row.real(42, f.subImageOpacity);
    row.integer(43, f.subMediaType);
    row.flag(44, f.customizable);
    row.real(45, f.tiltFactor);
    // For version 100 the paper fields and useHardnessEdge keep the values they had before the
    // call, even if the statement has more columns.
    if (!paperColumns) {
        return;
    }
    row.flag(46, f.usePaperTexture);
    row.flag(47, f.isPaperTextureEachTip);
    row.flag(48, f.isPaperTextureInvert);
    row.real(49, f.paperTextureScale);
    row.real(50, f.paperTextureBrightness);
    row.real(51, f.paperTextureContrast);
    row.integer(52, f.paperTextureBlendMode);
    row.real(53, f.minimumPaperTextureDepth);
    row.real(54, f.maximumPaperTextureDepth);
    row.real(55, f.paperTextureDepthJitter);
    row.flag(56, f.isPaperTextureOffsetJitter);
    row.text(57, f.paperTexture);
    row.flag(58, f.useHardnessEdge);
}

}  // namespace

bool BrushPresetRows::readCurrentRow(BrushPreset& preset, sqlite3_stmt* statement, BrushPresetDatabase* db,
                                     bool paperColumns) {
    if (statement == nullptr) {
        return false;
    }
    const RowReader row(statement, db);
    BrushPreset::Fields& f = preset.m_fields;
    std::int32_t stampBlendType = f.stampBlendType;
    std::int32_t strokeBlendMode = f.strokeBlendMode;
    std::int32_t textureType = f.textureType;
    // Remembered before the columns overwrite it, to detect a change of media type below.
    const std::int32_t mediaType = f.mediaType;
    readCurrentColumns(row, f, preset.m_stamps, paperColumns, stampBlendType, strokeBlendMode, textureType);
    // The parameter set held for the former media type must not outlive the change. It is dropped
    // before the extra and meta parameters are read.
    if (f.mediaType != mediaType) {
        preset.m_mediaParameters.reset();
    }
    preset.setTextureTypeChecked(textureType);
    preset.setStampBlendChecked(stampBlendType, strokeBlendMode);
    preset.readExtraParams();
    preset.readMetaParams();
    // Written as a negated comparison so that NaN is caught too: 0.4 and NaN both become 1, and 3
    // stays. Positive infinity passes this test and takes the default in limitLoadedValues.
    if (!(f.tiltFactor >= 1.0f)) {
        f.tiltFactor = 1.0f;
    }
    limitLoadedValues(preset, f);
    return true;
}

bool BrushPresetRows::readRowV100(BrushPreset& preset, sqlite3_stmt* statement, BrushPresetDatabase* db) {
    return readCurrentRow(preset, statement, db, false);
}

bool BrushPresetRows::readRowV103(BrushPreset& preset, sqlite3_stmt* statement, BrushPresetDatabase* db) {
    return readCurrentRow(preset, statement, db, true);
}

bool BrushPresetRows::writeToTable(BrushPreset& preset, BrushPresetTableBase* table, bool direct) {
    if (table == nullptr || table->database() == nullptr) {
        return false;
    }
    BrushPresetDatabase* db = table->database();
    // The library chooses the destination here, and the steps below, including the rebuilding of
    // the parameter texts, are left to it.
    if (!direct) {
        return db->saveBrush(&preset, table);
    }
    // Both calls must come before the binds, which store f.extraParams and f.metaParams as text.
    preset.writeExtraParams();
    preset.writeMetaParams();

    const BrushPreset::Fields& f = preset.m_fields;
    // SQLite numbers the plain and the named parameters together from left to right, so the bind
    // calls below must keep the order of this text. @text and @text2 need different names, because
    // a repeated name would share one number and shift those after it. The order differs from the
    // read order, which is harmless as columns are set by name. A table without the paper columns
    // fails to prepare.
    IString text = sqlText(u"UPDATE ", table->name(),
                           u" SET stampBlendType=?, strokeBlendMode=?, angle=?, flowJitter=?, strokeOpacityJitter=?,"
                           u" radiusJitter=?, rotationJitter=?, maximumFlow=?, maximumFlowRange=?, minimumFlow=?,"
                           u" minimumFlowRange=?, maximumRadius=?, maximumRadiusRange=?, minimumRadius=?,"
                           u" minimumRadiusRange=?, maximumStrokeOpacity=?, minimumStrokeOpacity=?, spacingNoise=?,"
                           u" hardness=?, rotateToStroke=?, spacingBias=?, squish=?, useStrokeTimer=?,"
                           u" scaleSaturation=?, textureType=?, texture=@text, thumbnail=@thumbnail, state=@state,"
                           u" extraParams=@extra, tier=?, isReserved=?, mediaType=?, autoCleanStrokeTip=?,"
                           u" metaParams=@meta, personalizedName=@pname, useTextureIcon=?, subImageOpacity=?,"
                           u" subMediaType=?, customizable=?, tiltFactor=?, usePaperTexture=?,"
                           u" isPaperTextureEachTip=?, isPaperTextureInvert=?, paperTextureScale=?,"
                           u" paperTextureBrightness=?, paperTextureContrast=?, paperTextureBlendMode=?,"
                           u" minimumPaperTextureDepth=?, maximumPaperTextureDepth=?, paperTextureDepthJitter=?,"
                           u" isPaperTextureOffsetJitter=?, paperTexture=@text2, useHardnessEdge=? WHERE id=@id");
    SqlStatement statement(db->handle(), text);
    if (!statement.ok()) {
        return false;
    }
    int index = 0;
    bool ok = true;
    // Each helper advances the index itself and stops binding after the first failure, so a bind
    // line can be moved only together with its column in the text.
    auto real = [&](float v) { ok = ok && sqlite3_bind_double(statement, ++index, v) == SQLITE_OK; };
    auto integer = [&](std::int32_t v) { ok = ok && sqlite3_bind_int(statement, ++index, v) == SQLITE_OK; };
    auto flag = [&](bool v) { integer(v ? 1 : 0); };
    auto string = [&](const IString& v) { ok = ok && sqlBindString(statement, ++index, v, db) == SQLITE_OK; };
    integer(f.stampBlendType);
    integer(f.strokeBlendMode);
    real(f.angle);
    real(f.flowJitter);
    real(f.strokeOpacityJitter);
    real(f.radiusJitter);
    real(f.rotationJitter);
    real(f.maximumFlow);
    real(f.maximumFlowRange);
    real(f.minimumFlow);
    real(f.minimumFlowRange);
    real(f.maximumRadius);
    real(f.maximumRadiusRange);
    real(f.minimumRadius);
    real(f.minimumRadiusRange);
    real(f.maximumStrokeOpacity);
    real(f.minimumStrokeOpacity);
    real(f.spacingNoise);
    real(f.hardness);
    integer(f.rotateToStroke);
    real(f.spacingBias);
    real(f.squish);
    flag(f.useStrokeTimer);
    flag(f.scaleSaturation);
    // The texture type and, near the end, the hardness edge are stored as their getters report
    // them, not straight from the fields.
    integer(preset.getTextureType());
    string(f.texture);
    string(f.thumbnail);
    string(f.state);
    string(f.extraParams);
    integer(f.tier);
    flag(f.isReserved);
    integer(f.mediaType);
    flag(f.autoCleanStrokeTip);
    string(f.metaParams);
    string(f.personalizedName);
    flag(f.useTextureIcon);
    real(f.subImageOpacity);
    integer(f.subMediaType);
    flag(f.customizable);
    real(f.tiltFactor);
    flag(f.usePaperTexture);
    flag(f.isPaperTextureEachTip);
    flag(f.isPaperTextureInvert);
    real(f.paperTextureScale);
    real(f.paperTextureBrightness);
    real(f.paperTextureContrast);
    integer(f.paperTextureBlendMode);
    real(f.minimumPaperTextureDepth);
    real(f.maximumPaperTextureDepth);
    real(f.paperTextureDepthJitter);
    flag(f.isPaperTextureOffsetJitter);
    string(f.paperTexture);
    flag(preset.getUseHardnessEdge());
    string(f.id);
    // 53 columns and the id make 54. One bind call too few ends at 53 and returns false before the
    // row is touched; one too many is refused by SQLite as out of range. An id that is not in the
    // table changes no row, which SQLite does not treat as an error.
    return ok && index == 54 && statement.run();
}

bool BrushPresetRows::writeStampsToTable(BrushPreset& preset, BrushPresetTableBase* table, bool direct) {
    if (table == nullptr || table->database() == nullptr) {
        return false;
    }
    BrushPresetDatabase* db = table->database();
    if (!direct) {
        return db->saveBrushStamps(&preset, table);
    }
    SqlStatement statement(db->handle(),
                           sqlText(u"UPDATE ", table->name(),
                                   u" SET stamp1=@s1, stamp2=@s2,stamp3=@s3,stamp4=@s4, stamp5=@s5 WHERE [id]=@id"));
    if (!statement.ok()) {
        return false;
    }
    // The blobs are bound without a copy: these references keep every block alive until the statement
    // is finalized, whatever happens to the preset's slots meanwhile.
    om::RefPtr<omData> held[BrushPreset::kStampCount];
    for (int i = 0; i < BrushPreset::kStampCount; ++i) {
        auto& slot = preset.m_stamps[i];
        held[i] = slot.data;
        // Stamps use parameters 1 to 5. A failure at the third returns before the UPDATE runs, so
        // the row is unchanged, though the first two slots have already taken back their blocks.
        if (table->bindImageBlob(statement, i + 1, slot.image.get(), held[i], false) != SQLITE_OK) {
            return false;
        }
        // The slot takes whatever block the call left in held[i], so the preset and the bound
        // parameter refer to the same data.
        slot.data = held[i];
    }
    // The id is parameter 6, right after the five stamps. A different stamp count would need a new
    // text and a new number here.
    return sqlBindString(statement, 6, preset.m_fields.id, db) == SQLITE_OK && statement.run();
}

bool BrushPresetRows::prepareForRewrite(BrushPreset& preset, BrushPresetConversionContext& context) {
    BrushPresetTableBase* table = preset.m_table;
    BrushPresetDatabase* db = table != nullptr ? table->database() : nullptr;
    BrushPreset::Fields& f = preset.m_fields;
    // The id is required because the context files the converted texture and icon under it.
    if (db == nullptr || f.id.isEmpty()) {
        return false;
    }
    if (db->userVersion() >= 100) {
        return true;
    }
    // The old parameter set goes before the media type changes, and both come before the named
    // parameters reach their setters. A false return further down leaves these changes in the
    // preset.
    preset.m_mediaParameters.reset();
    f.mediaType = legacyMediaType(f.legacyId);
    f.subMediaType = legacySubMediaType(f.legacyId);

    BrushPreset::ParameterMap moved;
    // Swapping empties f.parameters, so the loop can put unknown names back without changing the
    // map it walks. The four known names are not put back by this loop, only passed to their
    // setters.
    moved.swap(f.parameters);
    for (const auto& [name, value] : moved) {
        if (equalsIgnoringCase(name, u"strength")) {
            preset.setStrength(value, false);
        } else if (equalsIgnoringCase(name, u"blending")) {
            preset.setBlending(value, false);
        } else if (equalsIgnoringCase(name, u"wetness")) {
            preset.setWetness(value, false);
        } else if (equalsIgnoringCase(name, u"persistence")) {
            preset.setPersistence(value, false);
        } else {
            f.parameters[name] = value;
        }
    }
    // The old text is dropped; a direct writeToTable calls writeExtraParams before it stores this
    // field.
    f.extraParams = IString();

    // A preset that already names a texture keeps it. One without any texture image leaves the
    // name empty and is not a failure.
    if (f.texture.isEmpty()) {
        std::int32_t kind = 0;
        if (ilImage* image = preset.textureImage(false, kind, false)) {
            IString name;
            // If the context already has a texture for this brush id, it is reused, so converting
            // the same brush again adds no second copy.
            if (!context.textureIdFor(f.id, name)) {
                name = legacyTextureName(f.name);
                if (name.isEmpty()) {
                    name = f.name;
                }
                // Type 2 stays 2 and anything else is added as 1. The name enters the context only
                // after the add succeeds, so a failed one is never reused.
                if (!db->addTexture(image, name, f.textureType == 2 ? 2 : 1)) {
                    return false;
                }
                context.setTextureIdFor(f.id, name);
            }
            f.texture = name;
        }
    }
    if (f.thumbnail.isEmpty()) {
        ilImage* icon = preset.iconImage(false, false, false);
        ilImage* hdIcon = preset.iconImage(false, true, false);
        // One of the two icons is enough; the other is then passed on as null.
        if (icon != nullptr || hdIcon != nullptr) {
            IString name;
            if (!context.iconIdFor(f.id, name)) {
                name = legacyIconName(f.name);
                if (name.isEmpty()) {
                    name = f.name;
                }
                const IString prefix(u"palette_");
                IString personalizedName;
                // The prefix has 8 characters, so "palette_oak" gives the personalized name "oak",
                // and "palette_" alone gives an empty one. The icon's own name keeps the prefix.
                if (name.length() >= 8 && name.substr(0, 8) == prefix) {
                    personalizedName = name.substr(8, static_cast<unsigned>(name.length() - 8));
                }
                if (!db->addIcon(icon, hdIcon, name, personalizedName)) {
                    return false;
                }
                context.setIconIdFor(f.id, name);
            }
            f.thumbnail = name;
        }
    }
    // The legacy blocks are released only after both images are dealt with, since the image
    // pointers used above are plain pointers and a failed add returns with the blocks still in
    // place.
    preset.m_legacyTexture = {};
    preset.m_legacyIcon = {};
    preset.m_legacyIconHD = {};
    preset.setCustomizable(true);
    // Recorded last, so the context links the legacy id to the new id only for a preset whose
    // conversion was completed.
    context.setBrushId(f.legacyId, f.id);
    return true;
}
