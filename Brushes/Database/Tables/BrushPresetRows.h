#pragma once
// One brush preset as one row of a brush table: the readers of the four stored layouts (7 and 8 by
// position, 100 and 103 by the current column order), the writers of the parameter and stamp columns,
// and the conversion of a preset read from a library older than version 100.
//
// Readers take a statement positioned on a row; they read only the columns the statement has, so a
// short row leaves the missing fields at their defaults. Writers bind every value; only the table's
// own name is spliced into their text.

struct sqlite3_stmt;
class BrushPreset;
class BrushPresetConversionContext;
class BrushPresetDatabase;
class BrushPresetTableBase;

class BrushPresetRows {
public:
    // False only for a null statement; db gives the text encoding (the preset's table's library).
    static bool readRowV7(BrushPreset& preset, sqlite3_stmt* statement, BrushPresetDatabase* db);
    static bool readRowV8(BrushPreset& preset, sqlite3_stmt* statement, BrushPresetDatabase* db);
    static bool readRowV100(BrushPreset& preset, sqlite3_stmt* statement, BrushPresetDatabase* db);
    static bool readRowV103(BrushPreset& preset, sqlite3_stmt* statement, BrushPresetDatabase* db);
    // The reader of a library version; false (nothing read) for a version without one.
    static bool readRow(int version, BrushPreset& preset, sqlite3_stmt* statement, BrushPresetDatabase* db);

    // The 53 parameter columns of the preset's row. Without direct the library decides where the
    // preset is saved (a user copy when a user library is attached).
    static bool writeToTable(BrushPreset& preset, BrushPresetTableBase* table, bool direct);
    static bool writeParameters(BrushPreset& preset) { return writeToTable(preset, tableOf(preset), true); }
    static bool save(BrushPreset& preset) { return writeToTable(preset, tableOf(preset), false); }
    // The five stamp columns as PNG.
    static bool writeStampsToTable(BrushPreset& preset, BrushPresetTableBase* table, bool direct);
    static bool writeStamps(BrushPreset& preset) { return writeStampsToTable(preset, tableOf(preset), true); }
    static bool saveStamps(BrushPreset& preset) { return writeStampsToTable(preset, tableOf(preset), false); }

    // Converts a preset read from a library older than version 100: media type from the legacy
    // identity, named parameters through their setters, legacy texture and icon moved into the
    // library's image tables. True without change for a current library.
    static bool prepareForRewrite(BrushPreset& preset, BrushPresetConversionContext& context);

private:
    static BrushPresetTableBase* tableOf(const BrushPreset& preset);
    // One reader for each family of layouts: versions 7 and 8 by their column positions, versions 100
    // and 103 (with the paper-texture columns) by the current order.
    struct LegacyColumns;
    static bool readLegacyRow(BrushPreset& preset, sqlite3_stmt* statement, BrushPresetDatabase* db,
                              const LegacyColumns& columns);
    static bool readCurrentRow(BrushPreset& preset, sqlite3_stmt* statement, BrushPresetDatabase* db,
                               bool paperColumns);
};
