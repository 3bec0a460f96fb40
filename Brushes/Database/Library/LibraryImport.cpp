// Importing another library file into the user library: its sets matched by name or created, its
// brushes updated in place or added as custom brushes, the images a new brush names copied along, and
// its favourites duplicated into a new current set. Everything is written in one transaction of the
// user library and the caches are rebuilt from the file afterwards, so a failure part-way leaves the
// user library, its caches and the imported file as they were.

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "Image/Memory/KVMemoryImg.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Library/BrushScratchFolders.h"
#include "Brushes/Database/Sql/SqlStatement.h"
#include "Brushes/Database/Tables/BrushPresetRows.h"

namespace {

constexpr char16_t kCustomizedSetName[] = u"Customized Set";

// A new position after the last one, between it and the upper bound of 100.
double positionAfter(double last) {
    return last < 99.0 ? (last + 100.0) / 2.0 : last + 1.0;
}

// Where imported brushes of one set go.
struct TargetSet {
    omString::IString uuid;
    double lastPosition = 0;  // the largest brush position, 0 for an empty set
};

class Import {
public:
    Import(BrushPresetDatabase& library, BrushPresetDatabase& source)
        : m_library(library), m_user(*library.userLibrary()), m_source(source) {
        for (std::size_t i = 0; i < m_library.brushSetCount(); ++i) {
            m_lastSetIndex = std::max(m_lastSetIndex, m_library.brushSetAt(i)->index);
        }
    }

    bool sets(BrushPresetDatabase::Progress* progress, float share);
    bool brushes(BrushPresetDatabase::Progress* progress, float share);
    bool favourites(BrushPresetDatabase::BrushNameFunction brushName, BrushPresetDatabase::Progress* progress, float share);

private:
    TargetSet* targetFor(const omString::IString& name);
    bool newSet(const omString::IString& name, const omString::IString& personalizedName, TargetSet*& made);
    bool renameSet(BrushPresetSet& set, const omString::IString& personalizedName);
    bool updateBrush(BrushPreset& known, BrushPreset& imported);
    bool moveBrush(const omString::IString& brushId, BrushPresetSet& from, TargetSet& to);
    bool copyImages(BrushPreset& imported);
    bool copyTexture(const omString::IString& id);
    bool copyIcon(const omString::IString& id);
    // A custom brush with a new id: its row, its defaults row and its membership, all or nothing.
    bool addCustomBrush(BrushPreset& parameters, BrushPreset* defaults, TargetSet& target);
    BrushPresetSet* composedHolder(const omString::IString& brushId);

    BrushPresetDatabase& m_library;
    BrushPresetDatabase& m_user;
    BrushPresetDatabase& m_source;
    std::map<omString::IString, TargetSet> m_targets;  // by set name
    // Known brushes as this import has rewritten them; later steps read these, not the caches.
    std::map<omString::IString, om::RefPtr<BrushPreset>> m_updated;
    std::set<omString::IString> m_copiedImages;
    // New brushes this import added, by their id in the imported library: the library's caches learn of
    // them only after the commit, so the favourites step takes them from here.
    std::map<omString::IString, om::RefPtr<BrushPreset>> m_added;
    double m_lastSetIndex = 0;
};

TargetSet* Import::targetFor(const omString::IString& name) {
    auto found = m_targets.find(name);
    if (found != m_targets.end()) {
        return &found->second;
    }
    om::RefPtr<BrushPresetSet> set = m_library.findBrushSet(name);
    if (!set) {
        return nullptr;
    }
    TargetSet target;
    target.uuid = set->uuid;
    for (const auto& item : set->items) {
        target.lastPosition = std::max(target.lastPosition, item->index);
    }
    return &(m_targets[name] = target);
}

bool Import::newSet(const omString::IString& name, const omString::IString& personalizedName, TargetSet*& made) {
    omString::IString uuid;
    BrushPresetDatabase::newId(uuid);
    if (uuid.isEmpty()) {
        return false;
    }
    om::RefPtr<BrushPresetSet> set(new BrushPresetSet(uuid, name, -1, omString::IString()));
    set->personalizedName = personalizedName;
    set->tier = static_cast<std::int32_t>(BrushPresetDatabase::kLibraryTier);
    m_lastSetIndex = positionAfter(m_lastSetIndex);
    if (!m_user.setTable(false)->insertSetWith(set.get(), 1, m_lastSetIndex)) {
        return false;
    }
    TargetSet target;
    target.uuid = uuid;
    made = &(m_targets[name] = target);
    return true;
}

bool Import::renameSet(BrushPresetSet& set, const omString::IString& personalizedName) {
    // Written from a copy: the shown set changes only when the whole import has landed.
    om::RefPtr<BrushPresetSet> copy = set.clone();
    copy->personalizedName = personalizedName;
    BrushPresetSetTable* userSets = m_user.setTable(false);
    if (userSets->setByUuid(copy->uuid) != nullptr) {
        return userSets->writeRow(copy.get(), true);
    }
    // A factory set the user had not touched: a changed-in-place row keeps its factory position.
    return userSets->insertSetWith(copy.get(), 4, copy->index);
}

bool Import::sets(BrushPresetDatabase::Progress* progress, float share) {
    const std::size_t count = m_source.brushSetCount();
    const float start = progress != nullptr ? progress->progressValue() : 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        om::RefPtr<BrushPresetSet> imported = m_source.brushSetAt(i);
        om::RefPtr<BrushPresetSet> known = m_library.findBrushSet(imported->name);
        if (m_targets.count(imported->name) != 0) {
            // A second imported set of the same name goes where the first went.
        } else if (known) {
            if (known->personalizedName != imported->personalizedName &&
                !renameSet(*known, imported->personalizedName)) {
                return false;
            }
            targetFor(imported->name);
        } else {
            TargetSet* made = nullptr;
            if (!newSet(imported->name, imported->personalizedName, made)) {
                return false;
            }
        }
        if (progress != nullptr) {
            progress->setProgressValue(start + static_cast<float>(i) * (share / 5.0f / static_cast<float>(count)));
        }
    }
    return true;
}

BrushPresetSet* Import::composedHolder(const omString::IString& brushId) {
    for (std::size_t i = 0; i < m_library.brushSetCount(); ++i) {
        om::RefPtr<BrushPresetSet> set = m_library.brushSetAt(i);
        if (set->brushById(brushId)) {
            return set.get();
        }
    }
    return nullptr;
}

bool Import::updateBrush(BrushPreset& known, BrushPreset& imported) {
    const omString::IString id = known.getId();
    om::RefPtr<BrushPreset> updated = BrushPreset::clone(&known);
    updated->setId(id);
    updated->copyFrom(&imported, false, false, BrushPreset::kCopyAll);
    m_updated[id] = updated;
    if (om::RefPtr<BrushPreset> own = m_user.findBrushIn(id, 3)) {
        return BrushPresetRows::writeToTable(*updated, own->getTable(), true);
    }
    // A factory brush becomes a user copy with the same id; its stamps come from the factory brush.
    om::RefPtr<BrushPreset> stamps = BrushPreset::clone(&known);
    stamps->setId(id);
    BrushPresetTable& userBrushes = m_user.brushTable(false, false);
    SqlSavepoint savepoint(m_user.handle());
    return savepoint.ok() && userBrushes.insertKey(id, u"id") && BrushPresetRows::writeToTable(*updated, &userBrushes, true) &&
           BrushPresetRows::writeStampsToTable(*stamps, &userBrushes, true) && savepoint.release();
}

bool Import::moveBrush(const omString::IString& brushId, BrushPresetSet& from, TargetSet& to) {
    BrushPresetSetMapTable* map = m_user.membershipTable(false);
    std::int32_t op = 0;
    if (!map->membershipOp(brushId, from.uuid, op)) {
        return false;
    }
    to.lastPosition = positionAfter(to.lastPosition);
    SqlSavepoint savepoint(m_user.handle());
    if (!savepoint.ok()) {
        return false;
    }
    if (op == 1) {
        // A brush the user added moves with its added-row.
        if (!map->deleteMembershipRow(brushId, from.uuid) ||
            !map->insertMembershipRow(brushId, to.uuid, 1, to.lastPosition)) {
            return false;
        }
    } else {
        if (op == 3 && !map->deleteMembershipRow(brushId, from.uuid)) {
            return false;
        }
        if (!map->insertMembershipRow(brushId, to.uuid, 3, to.lastPosition)) {
            return false;
        }
    }
    return savepoint.release();
}

bool Import::copyTexture(const omString::IString& id) {
    if (id.isEmpty() || m_library.hasTexture(id) || !m_copiedImages.insert(u"t:" + id).second) {
        return true;
    }
    BrushPresetTextureTable::BrushTexture* row = m_source.textures().findTexture(id);
    if (row == nullptr) {
        return true;
    }
    if (!row->textureImage && !row->imageData) {
        m_source.textures().fetchTextureData(row, true, !row->thumbnailImage && !row->thumbnailData);
    }
    om::RefPtr<BrushPresetTextureTable::BrushTexture> copy = row->clone();
    return m_user.textures().addTexture(copy, 1);
}

bool Import::copyIcon(const omString::IString& id) {
    if (id.isEmpty() || m_library.hasIcon(id) || !m_copiedImages.insert(u"i:" + id).second) {
        return true;
    }
    BrushPresetIconTable::BrushIcon* row = m_source.icons().findIcon(id);
    if (row == nullptr) {
        return true;
    }
    om::RefPtr<BrushPresetIconTable::BrushIcon> copy(new BrushPresetIconTable::BrushIcon());
    copy->id = row->id;
    copy->personalizedName = row->personalizedName;
    copy->flags = row->flags;
    // The stored blocks travel as they are; an image held only in memory is encoded on insert.
    if (!row->imageNormal && !row->imageData) {
        m_source.icons().fetchIconData(row, false);
    }
    if (!row->imageHD && !row->imageHDData) {
        m_source.icons().fetchIconData(row, true);
    }
    copy->imageData = row->imageData;
    copy->imageHDData = row->imageHDData;
    if (!copy->imageData && row->imageNormal) {
        copy->imageNormal = row->imageNormal;
        copy->imageFlipped = row->imageFlipped;
    }
    if (!copy->imageHDData && row->imageHD) {
        copy->imageHD = row->imageHD;
        copy->imageHDFlipped = row->imageHDFlipped;
    }
    return m_user.icons().addIcon(copy, 1);
}

bool Import::copyImages(BrushPreset& imported) {
    return copyTexture(imported.textureName()) && copyTexture(imported.paperTextureName()) &&
           copyIcon(imported.thumbnail());
}

bool Import::addCustomBrush(BrushPreset& parameters, BrushPreset* defaults, TargetSet& target) {
    omString::IString generated;
    BrushPresetDatabase::newId(generated);
    if (generated.isEmpty()) {
        return false;
    }
    const omString::IString id = u"Custom_" + generated;
    om::RefPtr<BrushPreset> brush = BrushPreset::clone(&parameters);
    om::RefPtr<BrushPreset> initial = BrushPreset::clone(defaults != nullptr ? defaults : &parameters);
    brush->setId(id);
    initial->setId(id);
    if (defaults != nullptr) {
        initial->setPersonalizedName(brush->getPersonalizedName());
    }
    BrushPresetTable& custom = m_user.brushTable(false, true);
    BrushPresetTable& customDefaults = m_user.brushTable(true, true);
    const double position = positionAfter(target.lastPosition);
    SqlSavepoint savepoint(m_user.handle());
    if (!savepoint.ok() || !custom.insertKey(id, u"id") || !BrushPresetRows::writeToTable(*brush, &custom, true) ||
        !BrushPresetRows::writeStampsToTable(*brush, &custom, true) || !customDefaults.insertKey(id, u"id") ||
        !BrushPresetRows::writeToTable(*initial, &customDefaults, true) ||
        !BrushPresetRows::writeStampsToTable(*initial, &customDefaults, true) ||
        !m_user.membershipTable(false)->insertMembershipRow(id, target.uuid, 1, position) || !savepoint.release()) {
        return false;
    }
    target.lastPosition = position;
    return true;
}

bool Import::brushes(BrushPresetDatabase::Progress* progress, float share) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < m_source.brushSetCount(); ++i) {
        total += m_source.brushSetAt(i)->brushCount();
    }
    const float start = progress != nullptr ? progress->progressValue() : 0.0f;
    std::size_t done = 0;
    // A known brush met twice (in two imported sets) is updated and moved once.
    std::set<omString::IString> handled;
    for (std::size_t s = 0; s < m_source.brushSetCount(); ++s) {
        om::RefPtr<BrushPresetSet> imported = m_source.brushSetAt(s);
        TargetSet* target = targetFor(imported->name);
        for (std::size_t b = 0; b < imported->brushCount(); ++b) {
            ++done;
            om::RefPtr<BrushPreset> brush = target != nullptr ? imported->brushAt(b) : nullptr;
            if (brush) {
                const omString::IString id = brush->getId();
                BrushPresetSet* holder = composedHolder(id);
                if (holder != nullptr) {
                    if (handled.insert(id).second) {
                        om::RefPtr<BrushPreset> known = holder->brushById(id);
                        if (!updateBrush(*known, *brush)) {
                            return false;
                        }
                        if (holder->uuid != target->uuid && !moveBrush(id, *holder, *target)) {
                            return false;
                        }
                    }
                } else {
                    if (!copyImages(*brush)) {
                        return false;
                    }
                    // A brush that cannot be added is skipped; the import goes on.
                    if (addCustomBrush(*brush, nullptr, *target)) {
                        m_added.emplace(id, brush);
                    }
                }
            }
            if (progress != nullptr && total != 0) {
                progress->setProgressValue(start + static_cast<float>(done) * (share * 3.0f / 5.0f / static_cast<float>(total)));
            }
        }
    }
    return true;
}

bool Import::favourites(BrushPresetDatabase::BrushNameFunction brushName, BrushPresetDatabase::Progress* progress,
                        float share) {
    const BrushPresetPalette& palette = m_source.favorites(false);
    const std::size_t count = palette.size();
    if (count == 0) {
        return true;
    }
    TargetSet* set = nullptr;
    if (!newSet(kCustomizedSetName, omString::IString(), set)) {
        return false;
    }
    // Each new set of that name gets its own entry; a second import makes a second set.
    TargetSet target = *set;
    m_targets.erase(kCustomizedSetName);
    const float start = progress != nullptr ? progress->progressValue() : 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const omString::IString id = palette.brushIdAt(i);
        if (om::RefPtr<BrushPreset> known = m_library.findBrush(id)) {
            om::RefPtr<BrushPreset> defaults = m_library.findFactoryDefaults(id);
            if (!defaults) {
                return false;
            }
            // Images stay those of the library's brush; the parameters are the ones just imported.
            auto updated = m_updated.find(id);
            om::RefPtr<BrushPreset> copy = BrushPreset::clone(updated != m_updated.end() ? updated->second.get() : known.get());
            copy->copyFrom(known.get(), true, true, 0);
            omString::IString name = known->getPersonalizedName();
            if (name.isEmpty()) {
                name = brushName != nullptr ? brushName(id) : id;
            }
            copy->setPersonalizedName(name);
            if (!addCustomBrush(*copy, copy.get(), target)) {
                return false;
            }
        } else if (auto added = m_added.find(id); added != m_added.end()) {
            om::RefPtr<BrushPreset> copy = BrushPreset::clone(added->second.get());
            omString::IString name = copy->getPersonalizedName();
            if (name.isEmpty()) {
                name = brushName != nullptr ? brushName(id) : id;
            }
            copy->setPersonalizedName(name);
            if (!addCustomBrush(*copy, copy.get(), target)) {
                return false;
            }
        }
        if (progress != nullptr) {
            progress->setProgressValue(start + static_cast<float>(i) * (share / 5.0f / static_cast<float>(count)));
        }
    }
    return m_user.configurations().setQuickBrushSet(kCustomizedSetName, 1);
}

// A copy of a library file with its journal, in a folder of its own that goes with the copy.
class ImportCopy {
public:
    ImportCopy() = default;
    ImportCopy(const ImportCopy&) = delete;
    ImportCopy& operator=(const ImportCopy&) = delete;
    ~ImportCopy() {
        if (!m_folder.empty()) {
            std::error_code error;
            std::filesystem::remove_all(m_folder, error);
        }
    }

    bool make(const omString::IString& original) {
        std::error_code error;
        // Named after this process, so that a start after a kill knows it is stale.
        const std::string folder = makeLibraryImportFolder();
        if (folder.empty()) {
            return false;
        }
        m_folder = folder;
        const std::filesystem::path from(original.asUTF8());
        m_file = m_folder / "library.sqlite3";
        std::filesystem::copy_file(from, m_file, error);
        if (error) {
            return false;
        }
        // A journal left beside the file holds changes that belong to it.
        for (const char* sidecar : {"-journal", "-wal"}) {
            std::filesystem::path side = from;
            side += sidecar;
            if (std::filesystem::exists(side, error)) {
                std::filesystem::path to = m_file;
                to += sidecar;
                std::filesystem::copy_file(side, to, error);
                if (error) {
                    return false;
                }
            }
        }
        return true;
    }

    omString::IString path() const { return omString::IString(m_file.string().c_str(), omString::kUTF8Encoding); }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_file;
};

}  // namespace

bool BrushPresetDatabase::importLibrary(const omString::IString& path, BrushNameFunction brushName, Progress* progress,
                                        float share, const std::function<bool(BrushPresetDatabase& user)>& alsoWrite) {
    if (!m_userLibrary) {
        return false;
    }
    // Opening for writing would create a missing file.
    struct stat info {};
    if (path.isEmpty() || ::stat(path.asUTF8(), &info) != 0 || !S_ISREG(info.st_mode)) {
        omString::IString text;
        text.sprintf(u"The brush library %S cannot be read.", path.c_str());
        setLastError(text);
        return false;
    }
    // An empty file would be opened as a new library and written.
    if (info.st_size == 0) {
        omString::IString text;
        text.sprintf(u"The brush library %S is empty.", path.c_str());
        setLastError(text);
        return false;
    }
    // The chosen file is only read: an older library is upgraded as it opens, so the import opens a
    // private copy. Copies that killed imports left go first.
    removeStaleBrushScratchFolders();
    ImportCopy copy;
    if (!copy.make(path)) {
        omString::IString text;
        text.sprintf(u"The brush library %S cannot be read.", path.c_str());
        setLastError(text);
        return false;
    }
    std::unique_ptr<BrushPresetDatabase> source(new BrushPresetDatabase());
    if (!source->open(copy.path(), omString::IString()) || !source->loadBrushes() || !source->loadSets() ||
        !source->loadImages()) {
        // The user chose the file, not the private copy: messages name the file.
        omString::IString text = lastError();
        setLastError(text.replaceAll(copy.path(), path));
        return false;
    }
    BrushPresetDatabase& user = *m_userLibrary;
    // The rows are written past the caches; only the names of tables made on the way change in memory.
    const std::set<omString::IString> names = user.m_tableNames;
    if (user.beginTransaction() != SQLITE_OK) {
        return false;
    }
    Import import(*this, *source);
    if (!import.sets(progress, share) || !import.brushes(progress, share) ||
        !import.favourites(brushName, progress, share) || (alsoWrite && !alsoWrite(user)) ||
        user.commitTransaction() != SQLITE_OK) {
        user.rollbackTransaction();
        user.m_tableNames = names;
        return false;
    }
    user.reloadFromFile();
    m_currentSet.reset();
    composeSets();
    return true;
}
