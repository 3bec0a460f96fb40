// The factory library file from its source.

#include "Brushes/Factory/FactoryLibraryWriter.h"

#include <filesystem>

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sets/BrushPresetSet.h"
#include "Brushes/Database/Sets/BrushPresetSetMapTable.h"
#include "Brushes/Database/Sets/BrushPresetSetTable.h"
#include "Brushes/Database/Tables/BrushPresetRows.h"
#include "Brushes/Database/Tables/BrushPresetTable.h"
#include "Brushes/Factory/FactoryBrushSource.h"
#include "Brushes/Factory/FactoryIcons.h"
#include "Brushes/Factory/FactoryTextures.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

using omString::IString;

// Fills the database inside the transaction its caller has begun and returns at the first failure,
// leaving the rollback to the caller. Textures go in before the brushes because rendering an icon
// needs them in the library.
bool fill(BrushPresetDatabase& db, const FactoryBrushSource& source, std::string& error) {
    for (BrushPresetTableBase* table : db.tableList()) {
        // The tests run from left to right, so createTable is called only for a table that is
        // neither custom nor present.
        if (!table->isCustom() && !table->exists() && !table->createTable()) {
            error = "cannot create table " + std::string(table->tableName().asUTF8());
            return false;
        }
    }
    for (const FactoryTextureRecord& record : source.textures) {
        om::RefPtr<ilKVMemoryImg> image = drawFactoryTexture(record);
        IString id = factoryText(record.id);
        // A pattern name the generator does not know shows up here as a null image, since reading
        // the source does not check patterns.
        if (!image || !db.addTexture(image.get(), id, factoryTextureFlags(record), factoryTextureFilterType(record),
                                     IString(), false)) {
            error = "cannot draw or store texture \"" + record.id + "\"";
            return false;
        }
    }
    BrushPresetTable& brushes = db.brushTable(false, false);
    BrushPresetTable& defaults = db.brushTable(true, false);
    for (std::size_t s = 0; s < source.sets.size(); ++s) {
        const FactorySetRecord& setRecord = source.sets[s];
        const IString uuid = factoryText(setRecord.uuid);
        for (std::size_t b = 0; b < setRecord.brushes.size(); ++b) {
            const FactoryBrushRecord& record = setRecord.brushes[b];
            om::RefPtr<BrushPreset> brush = makeFactoryBrush(record, error);
            if (!brush) {
                return false;
            }
            // Cloned before either table has touched the brush, so the defaults table gets its own
            // preset with the same starting values.
            om::RefPtr<BrushPreset> twin = BrushPreset::clone(brush.get());
            // The chain stops at the first failure: a row is written only after its preset was
            // added.
            if (!brushes.addPreset(brush.get(), 3) || !BrushPresetRows::writeToTable(*brush, &brushes, true) ||
                !defaults.addPreset(twin.get(), 3) || !BrushPresetRows::writeToTable(*twin, &defaults, true)) {
                error = "cannot store brush \"" + record.id + "\"";
                return false;
            }
            // The icon is the stroke of the brush as the library holds it, textures found there.
            om::RefPtr<ilKVMemoryImg> icon = renderFactoryIcon(*brush, record, 1);
            om::RefPtr<ilKVMemoryImg> icon2x = renderFactoryIcon(*brush, record, 2);
            IString iconId = brush->thumbnail();
            if (!icon || !icon2x || !db.addIcon(icon.get(), icon2x.get(), iconId, IString(), false, 0)) {
                error = "cannot render or store the icon of \"" + record.id + "\"";
                return false;
            }
            // Positions start at 1 in each set, so three brushes get 1.0, 2.0 and 3.0.
            const double position = double(b + 1);
            if (!db.membershipTable(false)->insertMembershipRow(brush->getId(), uuid, 0, position) ||
                !db.membershipTable(true)->insertMembershipRow(brush->getId(), uuid, 0, position)) {
                error = "cannot put \"" + record.id + "\" into set \"" + setRecord.name + "\"";
                return false;
            }
        }
        // The set's row follows its memberships; the uuid ties them together. The index counts
        // from 1 in source order.
        om::RefPtr<BrushPresetSet> set(new BrushPresetSet(uuid, factoryText(setRecord.name), double(s + 1), IString()));
        set->state = IString(u"[common]");
        if (!db.setTable(false)->insertSetWith(set.get(), 0, set->index) ||
            !db.setTable(true)->insertSetWith(set.get(), 0, set->index)) {
            error = "cannot store set \"" + setRecord.name + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace

// Returns true only when filling, commit and rename have all succeeded. A failure before the
// rename leaves an existing file at the target path as it was.
bool writeFactoryLibrary(const FactoryBrushSource& source, const std::string& path, std::string& error) {
    // Kept in the target's own directory, so the final rename does not have to cross file systems.
    const std::string scratch = path + ".writing";
    std::error_code ignored;
    // A scratch file left by an interrupted run would be opened with its old rows, and a journal
    // beside it could be replayed into the new database.
    for (const char* suffix : {"", "-journal"}) {
        std::filesystem::remove(scratch + suffix, ignored);
    }
    bool written = false;
    {
        BrushPresetDatabase db;
        if (!db.open(factoryText(scratch), IString())) {
            error = "cannot create " + scratch + ": " + std::string(BrushPresetDatabase::lastError().asUTF8());
            return false;
        }
        // One transaction: a commit per row would sync the file a few hundred times.
        if (db.beginTransaction() != 0) {
            error = "cannot begin writing " + scratch;
        } else if (fill(db, source, error)) {
            // Zero means success for the commit, and only this line can set the flag before the
            // rename.
            written = db.commitTransaction() == 0;
            if (!written) {
                error = "cannot commit " + scratch;
            }
        }
        if (!written) {
            db.rollbackTransaction();
        }
        // Closed before the rename, because Windows can refuse to move a file that is still open.
        db.close();
    }
    if (written) {
        std::error_code renamed;
        // Replaces a file already at the target.
        std::filesystem::rename(scratch, path, renamed);
        written = !renamed;
        if (!written) {
            error = "cannot replace " + path + ": " + renamed.message();
        }
    }
    if (!written) {
        std::filesystem::remove(scratch, ignored);
    }
    return written;
}
