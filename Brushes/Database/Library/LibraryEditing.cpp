// Adding, creating, duplicating, deleting and moving brushes and brush sets. With a user library the
// set composer carries every set edit out on user rows; without one the library's own tables are written.

#include <sqlite3.h>

#include <memory>

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Library/MediaTypeBrushTemplates.h"
#include "Image/Base/Image.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Brushes/Database/Sql/SqlStatement.h"
#include "Brushes/Database/Tables/BrushPresetRows.h"

namespace {

// New custom brushes start from the media-type templates unless a caller installs other ones.
BrushPresetDatabase::MediaTypeBrushMaker s_mediaTypeBrushMaker = &createMediaTypeBrush;

// Gives "Custom_" followed by a fresh id, or an empty string when newId yields none, so callers
// test for empty before they use the result.
omString::IString customId() {
    omString::IString id;
    BrushPresetDatabase::newId(id);
    if (id.isEmpty()) {
        return id;
    }
    omString::IString full(u"Custom_");
    full.append(id);
    return full;
}

// The rows of one operation land whole: its own transaction, or a savepoint inside the caller's.
class LibraryWrite {
public:
    // ok() has to be checked before rows are written: if the savepoint or transaction cannot be
    // started, m_active stays false, commit() refuses and the destructor undoes nothing. With
    // callerHolds the rows last only if the caller's own transaction is committed later.
    LibraryWrite(BrushPresetDatabase& library, bool callerHolds) : m_library(library) {
        if (callerHolds) {
            m_savepoint = std::make_unique<SqlSavepoint>(library.handle());
            m_active = m_savepoint->ok();
        } else {
            m_active = library.beginTransaction() == SQLITE_OK;
        }
    }
    ~LibraryWrite() {
        // An early return between construction and commit() ends up here, which is why the methods
        // below can simply return false after a failed write.
        if (m_active) {
            rollback();
        }
    }
    LibraryWrite(const LibraryWrite&) = delete;
    LibraryWrite& operator=(const LibraryWrite&) = delete;

    bool ok() const { return m_active; }
    bool commit() {
        if (!m_active) {
            return false;
        }
        // Cleared before the attempt, so that the destructor does not repeat the rollback made for
        // a failed commit.
        m_active = false;
        const bool committed = m_savepoint ? m_savepoint->release() : m_library.commitTransaction() == SQLITE_OK;
        if (!committed) {
            rollback();
        }
        return committed;
    }

private:
    void rollback() {
        m_active = false;
        // A savepoint is given up by destroying its object. A transaction is rolled back only
        // while autocommit is 0, because SQLite ends a transaction by itself after some errors and
        // a ROLLBACK would then fail.
        if (m_savepoint) {
            m_savepoint.reset();
        } else if (m_library.handle() != nullptr && sqlite3_get_autocommit(m_library.handle()) == 0) {
            m_library.rollbackTransaction();
        }
    }

    BrushPresetDatabase& m_library;
    std::unique_ptr<SqlSavepoint> m_savepoint;
    // True while there are writes that the destructor would have to undo.
    bool m_active = false;
};

// The stamps are tried only once the brush's own row is in. A failure of either is reported as
// one, and the caller's LibraryWrite takes back what was written.
bool writeWhole(BrushPreset& brush, BrushPresetTableBase* table) {
    return BrushPresetRows::writeToTable(brush, table, true) && BrushPresetRows::writeStampsToTable(brush, table, true);
}

}  // namespace

// Applies to the whole process, not to one database object. After a null maker, newCustomBrush
// returns null.
void BrushPresetDatabase::setMediaTypeBrushMaker(MediaTypeBrushMaker maker) {
    s_mediaTypeBrushMaker = maker;
}

// Answers 0 both when the sets cannot be loaded and when there are none, so the count alone does
// not tell a failure from an empty library.
std::size_t BrushPresetDatabase::composeSets() {
    if (!loadSets()) {
        return 0;
    }
    return m_userLibrary ? m_composer.setCount() : m_sets.setCount();
}

// Settles the id before a brush is stored. With newId false, an id already present is kept, and an
// empty id with the name "Ink" becomes "Ink". If both are empty, or newId is true, a "Custom_" id
// is set. It returns false only when no such id could be made.
bool BrushPresetDatabase::applyIdRule(BrushPreset& brush, bool newId) const {
    if (!newId && brush.getId().isEmpty() && !brush.getName().isEmpty()) {
        brush.setId(brush.getName());
    }
    if (newId || brush.getId().isEmpty()) {
        const omString::IString id = customId();
        if (id.isEmpty()) {
            return false;
        }
        brush.setId(id);
    }
    return true;
}

// ---- brushes ----------------------------------------------------------------------------------------------

om::RefPtr<BrushPreset> BrushPresetDatabase::addBrush(BrushPreset* brush, const omString::IString& setUuid, bool newId,
                                                      int index, BrushPreset* defaults, bool callerHoldsTransaction) {
    if (brush == nullptr) {
        return nullptr;
    }
    if (!m_userLibrary) {
        return addBrushToLibrary(brush, setUuid, newId, index, true, callerHoldsTransaction, defaults);
    }
    // The id is settled before the composer runs, so a brush object may carry a new id even when
    // the addition then fails and null is returned.
    if (!applyIdRule(*brush, newId) ||
        !m_composer.addBrush(brush, setUuid, newId, index, callerHoldsTransaction, defaults)) {
        return nullptr;
    }
    return om::RefPtr<BrushPreset>(brush);
}

om::RefPtr<BrushPreset> BrushPresetDatabase::addBrushToLibrary(BrushPreset* brush, const omString::IString& setUuid,
                                                               bool newId, int index, bool requireSet,
                                                               bool callerHoldsTransaction, BrushPreset* defaults) {
    if (brush == nullptr || !applyIdRule(*brush, newId) || brush->getId().isEmpty()) {
        return nullptr;
    }
    // Checked before any row is written, so that no brush is stored for a set that m_sets does not
    // know.
    if (requireSet && m_sets.setByUuid(setUuid) == nullptr) {
        return nullptr;
    }
    // A brush already stored under this id is not written again. It is only added to the set, and
    // the stored object is returned in place of the one passed in, whose settings are not used.
    // After newId the id is fresh, so this serves brushes that kept theirs.
    if (om::RefPtr<BrushPreset> existing = findBrush(brush->getId())) {
        return addExistingBrushToSet(existing.get(), setUuid, index, callerHoldsTransaction) ? existing : nullptr;
    }
    if (!insertBrush(brush, setUuid, newId, index, callerHoldsTransaction, defaults, -1.0)) {
        return nullptr;
    }
    return om::RefPtr<BrushPreset>(brush);
}

// Puts a stored brush into a set without touching its own rows. An empty setUuid is a success with
// nothing to do. A library without a parent also keeps the factory copy of the memberships in
// step, within the same write.
bool BrushPresetDatabase::addExistingBrushToSet(BrushPreset* brush, const omString::IString& setUuid, int index,
                                                bool callerHoldsTransaction) {
    if (brush == nullptr) {
        return false;
    }
    const bool twin = m_parentLibrary == nullptr;
    if (!setUuid.isEmpty()) {
        LibraryWrite write(*this, callerHoldsTransaction);
        if (!write.ok() || !m_map.addBrushToSet(brush, setUuid, index, 1, 0, -1.0) ||
            (twin && !m_mapFactoryDefaults.addBrushToSet(brush, setUuid, index, 1, 0, -1.0)) || !write.commit()) {
            return false;
        }
        // Phase 1 calls run inside the transaction and phase 2 calls follow its commit with the
        // same arguments. This keeps the in-memory lists from showing a membership whose row was
        // rolled back.
        m_map.addBrushToSet(brush, setUuid, index, 2, 0, -1.0);
        if (twin) {
            m_mapFactoryDefaults.addBrushToSet(brush, setUuid, index, 2, 0, -1.0);
        }
    }
    return true;
}

// Stores a brush, its default settings and its membership as one write, then repeats the steps in
// memory. The custom flag picks the pair of tables. When there is a parent library the membership
// is placed by position and index is not used; without one, both are handed to addBrushToSet.
bool BrushPresetDatabase::insertBrush(BrushPreset* brush, const omString::IString& setUuid, bool custom, int index,
                                      bool callerHoldsTransaction, BrushPreset* defaults, double position) {
    if (brush == nullptr || brush->getId().isEmpty()) {
        return false;
    }
    const bool userLibrary = m_parentLibrary != nullptr;
    BrushPresetTable& table = custom ? m_customBrushes : m_brushes;
    BrushPresetTable& defaultsTable = custom ? m_customBrushDefaults : m_brushFactoryDefaults;
    om::RefPtr<BrushPreset> defaultCopy;
    // A brush that is not custom, in a library with a parent, gets no defaults row here. In the
    // other cases the defaults come from the caller, or from the brush itself if none were given.
    if (custom || !userLibrary) {
        defaultCopy = BrushPreset::clone(defaults != nullptr ? defaults : brush);
        if (!defaultCopy) {
            return false;
        }
        // The defaults must carry the brush's id, whatever object they were cloned from, since the
        // two rows are matched by it.
        defaultCopy->setId(brush->getId());
    }
    // Put back if the write fails, because removeBrushRows chooses the tables to delete from by
    // the table a brush points to.
    BrushPresetTableBase* const formerTable = brush->getTable();
    {
        LibraryWrite write(*this, callerHoldsTransaction);
        bool written = write.ok() && table.addPreset(brush, 1) && writeWhole(*brush, &table);
        if (written && defaultCopy) {
            written = defaultsTable.addPreset(defaultCopy.get(), 1) && writeWhole(*defaultCopy, &defaultsTable);
        }
        if (written && !setUuid.isEmpty()) {
            if (userLibrary) {
                written = m_map.insertMembershipRow(brush->getId(), setUuid, 1, position);
            } else {
                written = m_map.addBrushToSet(brush, setUuid, index, 1, 0, position) &&
                          m_mapFactoryDefaults.addBrushToSet(brush, setUuid, index, 1, 0, -1.0);
            }
        }
        // If a step failed, commit() is not called and the end of this block rolls back the steps
        // before it.
        if (!written || !write.commit()) {
            brush->setTable(formerTable);
            return false;
        }
    }
    // Reached only after the block above has committed, so the caches follow rows that are already
    // written.
    table.addPreset(brush, 2);
    if (defaultCopy) {
        defaultsTable.addPreset(defaultCopy.get(), 2);
    }
    if (!setUuid.isEmpty()) {
        if (userLibrary) {
            m_map.cacheRow(brush->getId(), setUuid, 1, position);
        } else {
            m_map.addBrushToSet(brush, setUuid, index, 2, 0, position);
            m_mapFactoryDefaults.addBrushToSet(brush, setUuid, index, 2, 0, -1.0);
        }
    }
    return true;
}

om::RefPtr<BrushPreset> BrushPresetDatabase::newCustomBrush(std::uint32_t mediaType, const omString::IString& setUuid,
                                                            const omString::IString& personalizedName, int index,
                                                            const omString::IString& thumbnail) {
    // A set may be known to this library's own table or, with a user library, only to the
    // composer, so both are asked before a brush is made.
    const bool found = m_sets.setByUuid(setUuid) != nullptr || (m_userLibrary && m_composer.findSetByUuid(setUuid));
    if (!found || s_mediaTypeBrushMaker == nullptr) {
        return nullptr;
    }
    const omString::IString id = customId();
    if (id.isEmpty()) {
        return nullptr;
    }
    om::RefPtr<BrushPreset> brush;
    s_mediaTypeBrushMaker(brush, mediaType, true);
    if (!brush) {
        return nullptr;
    }
    brush->setId(id);
    // A smear brush keeps its media type and is only marked customizable; the others become
    // kCustom. The type is therefore no sure sign that a brush was created by the user.
    if (mediaType == BrushPreset::kSmear) {
        brush->setCustomizable(true);
    } else {
        brush->setMediaType(BrushPreset::kCustom);
    }
    brush->setPersonalizedName(personalizedName);
    if (!thumbnail.isEmpty()) {
        brush->setThumbnail(thumbnail);
    }
    // The id was already set above. For insertBrush the true means custom, which sends the rows to
    // the custom tables, and with null defaults the new brush's own settings become its defaults.
    const bool added = m_userLibrary ? m_composer.addBrush(brush.get(), setUuid, true, index, false, nullptr)
                                     : insertBrush(brush.get(), setUuid, true, index, false, nullptr, -1.0);
    return added ? brush : nullptr;
}

om::RefPtr<BrushPreset> BrushPresetDatabase::duplicateBrush(const omString::IString& sourceId,
                                                            const omString::IString& setUuid,
                                                            const omString::IString& personalizedName, int index,
                                                            bool customize, const omString::IString& thumbnail) {
    const omString::IString id = customId();
    if (id.isEmpty()) {
        return nullptr;
    }
    // The source must have factory defaults as well as a brush row; without them nothing is
    // copied.
    om::RefPtr<BrushPreset> source = findBrush(sourceId);
    if (!source || !findFactoryDefaults(sourceId)) {
        return nullptr;
    }
    om::RefPtr<BrushPreset> copy = BrushPreset::clone(source.get());
    copy->setId(id);
    copy->setPersonalizedName(personalizedName);
    if (customize) {
        copy->setCustomizable(true);
        // A thumbnail with no stored icon is ignored, and the copy keeps the one it was cloned
        // with.
        if (!thumbnail.isEmpty() && hasIcon(thumbnail)) {
            copy->setThumbnail(thumbnail);
        }
        if (copy->getMediaType() != BrushPreset::kSmear) {
            copy->setMediaType(BrushPreset::kCustom);
        }
        // A customizable copy gets the full radius limits in place of the source's narrower or
        // equal range.
        copy->setRadiusRange(BrushPreset::kRadiusLimits.minimum, BrushPreset::kRadiusLimits.maximum);
    }
    // Cloned after the changes above, so that the defaults of the copy are the state it starts in
    // and not those of its source.
    om::RefPtr<BrushPreset> defaults = BrushPreset::clone(copy.get());
    const bool added = m_userLibrary ? m_composer.addBrush(copy.get(), setUuid, true, index, false, defaults.get())
                                     : insertBrush(copy.get(), setUuid, true, index, false, defaults.get(), -1.0);
    return added ? copy : nullptr;
}

// The caller runs this twice, with phase 1 inside a transaction and phase 2 after the commit. A
// custom brush loses its defaults row too, while for other brushes only the m_brushes row goes and
// the factory defaults stay.
bool BrushPresetDatabase::removeBrushRows(BrushPreset& brush, bool keepMemberships, int phases) {
    const omString::IString id = brush.getId();
    if (brush.getTable() == &m_customBrushes) {
        if (!m_customBrushes.removePreset(id, phases) || !m_customBrushDefaults.removePreset(id, phases)) {
            return false;
        }
    } else if (!m_brushes.removePreset(id, phases)) {
        return false;
    }
    return keepMemberships || m_map.removeBrush(id, omString::IString(), phases);
}

bool BrushPresetDatabase::deleteBrush(const omString::IString& id) {
    if (m_userLibrary) {
        return m_composer.deleteBrush(id);
    }
    om::RefPtr<BrushPreset> brush = findBrush(id);
    // A brush that is not found here may still come from the parent library, so that one is
    // searched before giving up.
    if (!brush && m_parentLibrary != nullptr) {
        brush = m_parentLibrary->findBrushIn(id, 3);
    }
    if (!brush) {
        return false;
    }
    {
        LibraryWrite write(*this, false);
        if (!write.ok() || !removeBrushRows(*brush, false, 1) || !write.commit()) {
            return false;
        }
    }
    return removeBrushRows(*brush, false, 2);
}

bool BrushPresetDatabase::moveBrush(const omString::IString& id, std::size_t targetSet, int position) {
    if (m_userLibrary) {
        return m_composer.moveBrush(id, targetSet, position);
    }
    om::RefPtr<BrushPreset> brush = findBrush(id);
    if (!brush && m_parentLibrary != nullptr) {
        brush = m_parentLibrary->findBrushIn(id, 3);
    }
    if (!brush || targetSet >= m_sets.setCount()) {
        return false;
    }
    om::RefPtr<BrushPresetSet> source;
    // The first set that holds the brush counts as its source. If the brush is in several sets, it
    // leaves only that one.
    for (const om::RefPtr<BrushPresetSet>& set : m_sets.sets()) {
        if (set->containsBrush(id)) {
            source = set;
            break;
        }
    }
    if (!source) {
        return false;
    }
    om::RefPtr<BrushPresetSet> target = m_sets.setAt(targetSet);
    if (source == target) {
        const int current = target->indexOfBrush(id);
        const int last = static_cast<int>(target->brushCount()) - 1;
        // Position current + 1 is the gap right behind the brush and -1 is the end of the set, so
        // nothing would move. In a set of five, a brush at 2 stays put for position 3, and a brush
        // at 4 stays put for -1.
        if (position == current + 1 || (position == -1 && current == last)) {
            return true;
        }
        {
            LibraryWrite write(*this, false);
            if (!write.ok() || !m_map.moveBrushInSet(id, target->uuid, position, 1, 0, 0, -1.0) || !write.commit()) {
                return false;
            }
        }
        return m_map.moveBrushInSet(id, target->uuid, position, 2, 0, 0, -1.0);
    }
    {
        LibraryWrite write(*this, false);
        if (!write.ok() || !m_map.removeBrush(id, source->uuid, 1)) {
            return false;
        }
        // The addition's answer does not decide: the brush has left its set either way.
        m_map.addBrushToSet(brush.get(), target->uuid, position, 1, 0, -1.0);
        if (!write.commit()) {
            return false;
        }
    }
    // The cache repeats the two steps in the order of the rows: out of the source first, then into
    // the target.
    m_map.removeBrush(id, source->uuid, 2);
    m_map.addBrushToSet(brush.get(), target->uuid, position, 2, 0, -1.0);
    return true;
}

// ---- sets ---------------------------------------------------------------------------------------------------

om::RefPtr<BrushPresetSet> BrushPresetDatabase::addBrushSet(const omString::IString& name,
                                                            const omString::IString& personalizedName,
                                                            const omString::IString& uuid, int index, int tier) {
    // An empty uuid or name is filled in, the name with a "Custom_" id. Both are settled before
    // the set and its twin are built, so that the two share them.
    omString::IString setUuid = uuid;
    if (setUuid.isEmpty() && newId(setUuid).isEmpty()) {
        return nullptr;
    }
    omString::IString setName = name;
    if (setName.isEmpty() && (setName = customId()).isEmpty()) {
        return nullptr;
    }
    om::RefPtr<BrushPresetSet> set(new BrushPresetSet(setUuid, setName, -1, omString::IString()));
    set->personalizedName = personalizedName;
    // A tier of -1 stands for the current library tier; other values are stored as given.
    set->tier = tier == -1 ? static_cast<std::int32_t>(kLibraryTier) : tier;
    if (m_userLibrary) {
        return m_composer.addSet(set.get(), index, 3) ? set : nullptr;
    }
    // The working set and its factory twin land together.
    om::RefPtr<BrushPresetSet> twin;
    if (m_parentLibrary == nullptr) {
        twin = new BrushPresetSet(setUuid, setName, -1, omString::IString());
        twin->copyProperties(*set);
    }
    {
        // In SQLite a savepoint opens a transaction when none is active and nests when one is, so
        // this works in both cases without a flag from the caller.
        SqlSavepoint savepoint(m_connection);
        if (!savepoint.ok() || !m_sets.addSet(set.get(), index, 1, false) ||
            (twin && !m_setFactoryDefaults.addSet(twin.get(), index, 1, false)) || !savepoint.release()) {
            return nullptr;
        }
    }
    m_sets.addSet(set.get(), index, 2, false);
    if (twin) {
        m_setFactoryDefaults.addSet(twin.get(), index, 2, false);
    }
    return set;
}

bool BrushPresetDatabase::deleteBrushSet(std::size_t index, bool deleteBrushes) {
    // A deleted set stops being the current one; the next request chooses again.
    om::RefPtr<BrushPresetSet> doomed = brushSetAt(index);
    // Compared by uuid, since the same set can be held by two different objects.
    if (doomed && m_currentSet && m_currentSet->uuid == doomed->uuid) {
        m_currentSet.reset();
    }
    if (m_userLibrary) {
        return m_composer.deleteSetAt(index);
    }
    om::RefPtr<BrushPresetSet> set = m_sets.setAt(index);
    if (!set) {
        return false;
    }
    // Gathered before the set is removed, because phase 2 below needs the brushes after the set's
    // rows are gone. The references keep them alive until then.
    std::vector<om::RefPtr<BrushPreset>> brushes;
    if (deleteBrushes) {
        for (std::size_t i = 0; i < set->brushCount(); ++i) {
            if (om::RefPtr<BrushPreset> brush = set->brushAt(i)) {
                brushes.push_back(brush);
            }
        }
    }
    {
        LibraryWrite write(*this, false);
        if (!write.ok()) {
            return false;
        }
        for (const om::RefPtr<BrushPreset>& brush : brushes) {
            // One failure leaves the block and rolls back the brushes already removed, so the set
            // is not left half emptied.
            if (!removeBrushRows(*brush, false, 1)) {
                return false;
            }
        }
        if (!m_sets.removeSetAt(index, 1) || !write.commit()) {
            return false;
        }
    }
    for (const om::RefPtr<BrushPreset>& brush : brushes) {
        removeBrushRows(*brush, false, 2);
    }
    return m_sets.removeSetAt(index, 2);
}

bool BrushPresetDatabase::moveBrushSet(std::size_t index, std::size_t target) {
    // The current set is remembered by name before positions change, in the move's own transaction.
    BrushPresetDatabase* deepest = deepestLibrary();
    omString::IString current;
    // A name that is already remembered is left alone. Only when none is stored is the current
    // set's name taken, and it has to be read now, before positions shift.
    if (deepest->m_config.quickBrushSet().isEmpty()) {
        current = currentBrushSetName();
    }
    // With nothing to remember this answers true, so that an empty name does not make the move
    // fail.
    auto remember = [deepest, &current]() {
        return current.isEmpty() || deepest->m_config.setQuickBrushSet(current, 1);
    };
    auto cache = [deepest, &current]() {
        if (!current.isEmpty()) {
            deepest->m_config.setQuickBrushSet(current, 2);
        }
    };
    if (m_userLibrary) {
        if (!m_composer.moveSet(index, target, remember)) {
            return false;
        }
        cache();
        return true;
    }
    // A target past the end is limited to the set count: with 5 sets, 9 becomes 5. Both phases
    // below use this same value, so rows and memory agree.
    const int to = static_cast<int>(std::min<std::size_t>(target, m_sets.setCount()));
    {
        LibraryWrite write(*this, false);
        if (!write.ok() || !m_sets.moveSet(index, to, 1) || !remember() || !write.commit()) {
            return false;
        }
    }
    cache();
    return m_sets.moveSet(index, to, 2);
}

// ---- icons and textures of the user ------------------------------------------------------------------

bool BrushPresetDatabase::addIcon(ilImage* icon, ilImage* hdIcon, omString::IString& id,
                                  const omString::IString& personalizedName, bool flip, std::int32_t flags) {
    if (m_userLibrary) {
        return m_userLibrary->addIcon(icon, hdIcon, id, personalizedName, flip, flags);
    }
    // An empty id is filled in through the reference, so the caller learns which id the icon got.
    if (id.isEmpty() && newId(id).isEmpty()) {
        return false;
    }
    om::RefPtr<BrushPresetIconTable::BrushIcon> row(new BrushPresetIconTable::BrushIcon());
    row->id = id;
    row->imageNormal = ilKVMemoryImg::createCopy(icon);
    row->imageHD = ilKVMemoryImg::createCopy(hdIcon);
    row->imageFlipped = flip;
    row->imageHDFlipped = flip;
    row->personalizedName = personalizedName;
    // Only the low eight bits are kept, so 0x1FF is stored as 0xFF.
    row->flags = flags & 0xFF;
    return m_icons.addIcon(row, 3);
}

bool BrushPresetDatabase::addTexture(ilImage* image, omString::IString& id, std::int32_t flags, std::int32_t filterType,
                                     const omString::IString& personalizedName, bool flip) {
    // The probe id is discarded. It makes the call fail at the start when ids cannot be generated,
    // even if the caller brought one.
    omString::IString probe;
    if (newId(probe).isEmpty()) {
        return false;
    }
    if (m_userLibrary) {
        return m_userLibrary->addTexture(image, id, flags, filterType, personalizedName, flip);
    }
    if (image == nullptr || (id.isEmpty() && newId(id).isEmpty())) {
        return false;
    }
    om::RefPtr<BrushPresetTextureTable::BrushTexture> row(new BrushPresetTextureTable::BrushTexture());
    row->id = id;
    // A texture stored under the same id is not overwritten; the new row takes a fresh id.
    if (m_textures.hasTexture(id) && newId(row->id).isEmpty()) {
        return false;
    }
    row->textureImage = ilKVMemoryImg::createCopy(image);
    row->flags = flags & 0xF;
    row->filterType = filterType & 0xF;
    row->imageFlipped = flip;
    row->personalizedName = personalizedName;
    // A row whose image could not be copied is not stored, and the call returns false.
    return row->textureImage && m_textures.addTexture(row, 3);
}
