// Exporting what the user sees (the factory library merged with its user library) into one new,
// self-contained library file, and copying one brush into another library. The new file is written
// beside the target under a temporary name and renamed over the target only once it is committed and
// closed, so a failed export leaves any earlier file at the target as it was.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>

#include "Image/Memory/KVMemoryImg.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sql/SqlStatement.h"
#include "Brushes/Database/Tables/BrushPresetRows.h"

namespace {

omString::IString trimmed(omString::IString text) {
    text.trimLeft();
    text.trimRight();
    return text;
}

// With the rename option a non-empty trimmed personalized name replaces the name (or id).
omString::IString effectiveName(const omString::IString& name, const omString::IString& personalizedName, bool rename) {
    if (rename) {
        // With rename, "  Ink " gives "Ink", while a name of blanks trims to nothing and leaves
        // the original name in use.
        omString::IString own = trimmed(personalizedName);
        if (!own.isEmpty()) {
            return own;
        }
    }
    return name;
}

// The message with its one "%s" replaced by the value.
omString::IString formatted(const char16_t* pattern, const omString::IString& value) {
    std::u16string text(pattern);
    // The place is searched before the value goes in, so a "%s" inside a brush name is left as
    // text. A pattern without one comes back unchanged.
    const std::size_t at = text.find(u"%s");
    if (at != std::u16string::npos) {
        text.replace(at, 2, value.c_str());
    }
    return omString::IString(text.c_str());
}

bool startsWith(const omString::IString& text, const char16_t* prefix) {
    const std::u16string whole(text.c_str());
    // With start position 0, rfind tries only the beginning of the text and does not search the
    // rest.
    return whole.rfind(prefix, 0) == 0;
}

// A fresh path beside the target that no other file holds.
std::string scratchPathFor(const std::string& target) {
    // Lying in the target's folder keeps the later rename within one file system, where it
    // replaces the target in one step. mkstemp writes the name it chose into this string and
    // creates the file, so the open below needs no create flag.
    std::string pattern = target + ".export-XXXXXX";
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) {
        return std::string();
    }
    ::close(descriptor);
    // Made here as a new library is made (UTF-16 text, the current version, no tables), but without
    // the journal and the syncs: nothing relies on the scratch file before it is complete.
    sqlite3* connection = nullptr;
    bool made = sqlite3_open_v2(pattern.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (made) {
        // SQLite takes an encoding only before the database has content. Creating and dropping the
        // probe table writes the file header, which fixes UTF-16 without leaving a table behind.
        std::string text = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA encoding=\"UTF-16le\";"
                           " CREATE TABLE [EncodingProbe] (x); DROP TABLE [EncodingProbe]; PRAGMA user_version=" +
                           std::to_string(BrushPresetDatabase::kCurrentVersion) + ";";
        made = sqlite3_exec(connection, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // The close stands first in the condition so that it runs even after a failed statement.
    made = sqlite3_close(connection) == SQLITE_OK && made;
    if (!made) {
        ::unlink(pattern.c_str());
        return std::string();
    }
    return pattern;
}

// A library file that another connection is writing or reading is not replaced under it.
bool isLockedLibrary(const std::string& path) {
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, so it is closed here too.
        // A file that cannot be opened does not count as locked.
        sqlite3_close_v2(connection);
        return false;
    }
    // BEGIN EXCLUSIVE is answered with busy or locked when another connection is in the way. Other
    // errors, such as a file that is no database, do not count as a lock, so such a file may be
    // replaced.
    const int answer = sqlite3_exec(connection, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (answer == SQLITE_OK) {
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(connection);
    return answer == SQLITE_BUSY || answer == SQLITE_LOCKED;
}

// Takes a file or a folder, since on POSIX systems both can be opened for reading and synced. The
// descriptor is closed even when the sync fails.
bool syncFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY);
    if (descriptor < 0) {
        return false;
    }
    const bool synced = ::fsync(descriptor) == 0;
    return ::close(descriptor) == 0 && synced;
}

void removeWithSidecars(const std::string& path) {
    // The empty suffix stands for the file itself. The others are names SQLite gives to its side
    // files; those that do not exist are passed over, as the results are not looked at.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        ::unlink((path + suffix).c_str());
    }
}

}  // namespace

// Copies one brush with its stamps and a factory twin into the target. The copies go to the
// target's m_brushes and m_brushFactoryDefaults whichever table the brush came from, so a custom
// brush is an ordinary one there. The id used in the target is returned in newId. No transaction
// is opened here; exportInto holds one around its calls.
bool BrushPresetDatabase::copyBrushTo(BrushPreset* brush, BrushPresetDatabase* target, bool custom, bool rename,
                                      const IdMap& iconIds, const IdMap& textureIds, omString::IString& newId) {
    if (brush == nullptr || target == nullptr) {
        return false;
    }
    om::RefPtr<BrushPreset> clone = BrushPreset::clone(brush);
    clone->setId(brush->getId());
    if (rename) {
        const omString::IString own = trimmed(clone->getPersonalizedName());
        if (!own.isEmpty()) {
            // The personalized name moves into the id and is then cleared, so the text is not kept
            // twice.
            clone->setId(own);
            clone->setPersonalizedName(omString::IString());
        }
    }
    newId = clone->getId();
    // This has to come before the texture ids are mapped below, so that a name borrowed from the
    // factory brush is translated too. The export passes custom as true and skips this step.
    if (!custom && clone->textureName().isEmpty()) {
        if (om::RefPtr<BrushPreset> factory = m_brushFactoryDefaults.findPreset(clone->thumbnail())) {
            if (!factory->textureName().isEmpty()) {
                clone->setTextureName(factory->textureName());
            }
        }
    }
    // An id that is not in the map leaves the clone's reference as it was. If the icon "a1" was
    // exported as "Leaf", a brush with the thumbnail "a1" ends up with "Leaf". Paper textures go
    // through the same map as brush textures.
    auto renamed = [](const IdMap& map, const omString::IString& id, omString::IString& out) {
        auto found = map.find(id);
        if (found == map.end()) {
            return false;
        }
        out = found->second;
        return true;
    };
    omString::IString mapped;
    if (renamed(iconIds, clone->thumbnail(), mapped)) {
        clone->setThumbnail(mapped);
    }
    if (renamed(textureIds, clone->textureName(), mapped)) {
        clone->setTextureName(mapped);
    }
    if (renamed(textureIds, clone->paperTextureName(), mapped)) {
        clone->setPaperTexture(mapped);
    }
    om::RefPtr<BrushPreset> twin = BrushPreset::clone(clone.get());
    twin->setId(clone->getId());
    BrushPresetTable& brushes = target->m_brushes;
    BrushPresetTable& defaults = target->m_brushFactoryDefaults;
    if (!brushes.addPreset(clone.get(), 3) || !BrushPresetRows::writeToTable(*clone, &brushes, true) ||
        !BrushPresetRows::writeStampsToTable(*clone, &brushes, true) || !defaults.createTable()) {
        return false;
    }
    // The twin's row is the row just written, copied whole within the target file.
    SqlStatement copy(target->handle(), sqlText(u"INSERT INTO [", defaults.name(), u"] SELECT * FROM [") +
                                            sqlText(u"", brushes.name(), u"] WHERE [id]=@id"));
    // The id is bound and not pasted into the statement, since after a rename it is text chosen by
    // the user and may hold quotes. SELECT * relies on both tables having the same columns in the
    // same order.
    if (!copy.ok() || sqlBindString(copy, 1, clone->getId(), target) != SQLITE_OK || !copy.run()) {
        return false;
    }
    // Phase 2 only, because the row of the twin was already inserted by the statement above.
    return defaults.addPreset(twin.get(), 2);
}

// Writes the library to a scratch file, syncs it and renames it over the target. On failure the
// result is false, the scratch file is removed and the target has not been touched.
bool BrushPresetDatabase::exportLibrary(const omString::IString& targetPath, bool rename, omString::IString& error) {
    error = omString::IString();
    const std::string target = targetPath.asUTF8();
    struct stat info {};
    if (target.empty()) {
        error = u"Can't delete the target file!";
        return false;
    }
    // lstat does not follow a symbolic link, so a link at the target is refused as not being a
    // plain file. A target that does not exist passes without these checks.
    if (::lstat(target.c_str(), &info) == 0) {
        // The old file must be one this export may replace: a plain file that is not write-protected.
        const std::string folder = std::filesystem::path(target).parent_path().string();
        // The folder must be writable because a rename changes the folder and not the old file. An
        // empty file is not tested for locks.
        if (!S_ISREG(info.st_mode) || ::access(target.c_str(), W_OK) != 0 ||
            ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0 || (info.st_size > 0 && isLockedLibrary(target))) {
            error = u"Can't delete the target file!";
            return false;
        }
    }
    // Cleared so that a message read from lastError() further down belongs to this export and not
    // to an earlier call.
    setLastError(omString::IString());
    const std::string scratch = scratchPathFor(target);
    if (scratch.empty()) {
        error = u"Can't delete the target file!";
        return false;
    }
    bool written = false;
    {
        // This block ends the library's life before the sync and the rename, so no connection is
        // left on the scratch file when it takes the target's name.
        BrushPresetDatabase library;
        if (library.open(omString::IString(scratch.c_str(), omString::kUTF8Encoding), omString::IString())) {
            // A scratch file replaces nothing until it is complete: it needs no journal and no syncs of
            // its own, only the one sync below before it takes the target's name.
            sqlite3_exec(library.handle(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
            written = exportInto(library, rename, error);
        } else {
            error = lastError();
        }
    }
    if (written && !syncFile(scratch)) {
        error = u"The exported library could not be written to the disk.";
        written = false;
    }
    if (written) {
        std::error_code failure;
        std::filesystem::rename(scratch, target, failure);
        if (failure) {
            error = u"Can't delete the target file!";
            written = false;
        } else {
            const std::string folder = std::filesystem::path(target).parent_path().string();
            // Syncing the folder makes the rename itself durable. Its result is not used, since
            // the target is already in place by then.
            syncFile(folder.empty() ? "." : folder);
        }
    }
    if (!written) {
        removeWithSidecars(scratch);
    }
    return written;
}

// Fills the empty library in the order its references need: icons and textures first, then
// brushes, whose ids come from the maps built before, then sets, memberships and favourites.
// Failures return with the transaction still open. With the journal off it could not be rolled
// back anyway, so the caller discards the file.
bool BrushPresetDatabase::exportInto(BrushPresetDatabase& library, bool rename, omString::IString& error) {
    auto failWithLastError = [&error]() {
        const omString::IString last = lastError();
        // An error text that was set earlier is kept when there is no last error to replace it.
        if (!last.isEmpty()) {
            error = last;
        }
        return false;
    };
    if (!library.dropAllTables()) {
        return failWithLastError();
    }
    // Names are checked before anything is written. A brush shown in two sets is one brush: it is
    // checked and copied once.
    {
        std::set<omString::IString> setNames;
        std::set<omString::IString> brushNames;
        std::set<omString::IString> brushIds;
        for (std::size_t s = 0; s < brushSetCount(); ++s) {
            om::RefPtr<BrushPresetSet> set = brushSetAt(s);
            const omString::IString name = effectiveName(set->name, set->personalizedName, rename);
            if (!setNames.insert(name).second) {
                error = formatted(u"brush set name %s duplicated", name);
                return false;
            }
            for (std::size_t b = 0; b < set->brushCount(); ++b) {
                om::RefPtr<BrushPreset> brush = set->brushAt(b);
                if (!brush || !brushIds.insert(brush->getId()).second) {
                    continue;
                }
                const omString::IString brushName = effectiveName(brush->getId(), brush->getPersonalizedName(), rename);
                // Without rename the ids themselves are compared, and they differ already. With
                // rename, "Custom_1" and "Custom_2" clash if both are personalized as "Ink", since
                // both would be stored under that id.
                if (!brushNames.insert(brushName).second) {
                    error = formatted(u"brush name %s duplicated", brushName);
                    return false;
                }
            }
        }
    }
    BrushPresetSetTable::Sets ownSets;
    BrushPresetSetMapTable::Memberships ownMemberships;
    BrushPresetPalette::Items ownFavourites;
    // These rows come from this library's own tables, not from the merged view. They are needed
    // for the tiers other than the current one.
    if (!m_sets.readAllRows(ownSets) || !m_map.readAllRows(ownMemberships) || !m_favorites.readAllRows(ownFavourites)) {
        return failWithLastError();
    }
    if (library.beginTransaction() != SQLITE_OK) {
        return failWithLastError();
    }

    IdMap iconIds;
    // This library goes first and its user library second, so for an icon id found in both, the
    // map ends up with the user library's entry.
    for (BrushPresetDatabase* from : {this, m_userLibrary.get()}) {
        if (from == nullptr) {
            continue;
        }
        BrushPresetIconTable& icons = from->m_icons;
        for (std::uint64_t i = 0; i < icons.iconCount(); ++i) {
            BrushPresetIconTable::BrushIcon* row = icons.iconAt(i);
            om::RefPtr<BrushPresetIconTable::BrushIcon> copy(new BrushPresetIconTable::BrushIcon());
            copy->id = row->id;
            copy->personalizedName = row->personalizedName;
            copy->flags = row->flags & 0xFF;
            // Ids that begin with "palette_" stay as they are even with rename.
            if (rename && !startsWith(row->id, u"palette_")) {
                const omString::IString own = trimmed(row->personalizedName);
                if (!own.isEmpty()) {
                    copy->id = own;
                    copy->personalizedName = omString::IString();
                }
            }
            iconIds[row->id] = copy->id;
            // Stored blocks are copied as they are; an image held only in memory is encoded.
            for (bool hd : {false, true}) {
                // Both names are references into the row, so what fetchIconData loads into it is
                // seen by the tests below without being read again.
                om::RefPtr<ilKVMemoryImg>& image = hd ? row->imageHD : row->imageNormal;
                om::RefPtr<omData>& block = hd ? row->imageHDData : row->imageData;
                if (!image && !block) {
                    icons.fetchIconData(row, hd);
                }
                // The stored block wins over the image. The flip flag is copied only along with an
                // image, which is still to be encoded.
                if (block) {
                    (hd ? copy->imageHDData : copy->imageData) = block;
                } else if (image) {
                    (hd ? copy->imageHD : copy->imageNormal) = image;
                    (hd ? copy->imageHDFlipped : copy->imageFlipped) = hd ? row->imageHDFlipped : row->imageFlipped;
                }
            }
            if (!library.m_icons.addIcon(copy, 3)) {
                return failWithLastError();
            }
        }
    }

    IdMap textureIds;
    for (BrushPresetDatabase* from : {this, m_userLibrary.get()}) {
        if (from == nullptr) {
            continue;
        }
        BrushPresetTextureTable& textures = from->m_textures;
        for (std::uint64_t i = 0; i < textures.textureCount(); ++i) {
            BrushPresetTextureTable::BrushTexture* row = textures.textureAt(i);
            om::RefPtr<BrushPresetTextureTable::BrushTexture> copy = row->clone();
            // The images are dropped from the copy so that the stored blocks are used where they
            // exist. Only the blocks the copy lacks are then fetched.
            copy->textureImage.reset();
            copy->thumbnailImage.reset();
            if (!copy->imageData || !copy->thumbnailData) {
                textures.fetchTextureData(copy.get(), !copy->imageData, !copy->thumbnailData);
            }
            // A row whose image lives only in memory keeps it, to be encoded on insert.
            if (!copy->imageData && row->textureImage) {
                copy->textureImage = row->textureImage;
                copy->imageFlipped = row->imageFlipped;
            }
            if (rename) {
                const omString::IString own = trimmed(copy->personalizedName);
                if (!own.isEmpty()) {
                    copy->id = own;
                    copy->personalizedName = omString::IString();
                }
            }
            if (textureIds.count(copy->id) != 0) {
                error = formatted(u"texture id %s duplicated", copy->id);
                return false;
            }
            textureIds[row->id] = copy->id;
            copy->table = &library.m_textures;
            if (!library.m_textures.insertTexture(copy.get())) {
                return failWithLastError();
            }
        }
    }

    // Links the old id of a copied brush to its id in the new file. It also serves as the list of
    // brushes already done, so one shown in two sets is copied once.
    IdMap brushIds;
    for (std::size_t s = 0; s < brushSetCount(); ++s) {
        om::RefPtr<BrushPresetSet> set = brushSetAt(s);
        for (std::size_t b = 0; b < set->brushCount(); ++b) {
            om::RefPtr<BrushPreset> brush = set->brushAt(b);
            if (!brush || brushIds.count(brush->getId()) != 0) {
                continue;
            }
            omString::IString newId;
            if (!copyBrushTo(brush.get(), &library, true, rename, iconIds, textureIds, newId)) {
                return failWithLastError();
            }
            brushIds[brush->getId()] = newId;
        }
    }

    // Sets by tier: the library's own rows of other tiers as they are, the shown sets as the current tier.
    const std::int32_t currentTier = static_cast<std::int32_t>(kLibraryTier);
    std::map<std::int32_t, std::vector<om::RefPtr<BrushPresetSet>>> byTier;
    for (const auto& row : ownSets) {
        if (row->tier != currentTier) {
            byTier[row->tier].push_back(row);
        }
    }
    for (std::size_t s = 0; s < brushSetCount(); ++s) {
        // Cloned because the name and personalized name are changed below, which would otherwise
        // alter the sets on display.
        byTier[currentTier].push_back(brushSetAt(s)->clone());
    }
    const std::int32_t kTiers[] = {0, 10, 20};
    for (std::int32_t tier : kTiers) {
        auto& sets = byTier[tier];
        // The stable sort leaves sets with equal indexes in the order they were collected.
        std::stable_sort(sets.begin(), sets.end(), [](const auto& a, const auto& b) { return a->index < b->index; });
        for (std::size_t p = 0; p < sets.size(); ++p) {
            BrushPresetSet& set = *sets[p];
            // The name has to be taken before the personalized name is cleared, as it is built
            // from it.
            set.name = effectiveName(set.name, set.personalizedName, rename);
            if (rename && !trimmed(set.personalizedName).isEmpty()) {
                set.personalizedName = omString::IString();
            }
            // Positions are counted anew within a tier: three sets get 1.0, 2.0 and 3.0, whatever
            // gaps their old indexes had. The set and its factory twin get the same one.
            const double position = static_cast<double>(p + 1);
            if (!library.m_sets.insertSetWith(&set, 0, position) ||
                !library.m_setFactoryDefaults.insertSetWith(&set, 0, position)) {
                return failWithLastError();
            }
        }
    }

    for (std::int32_t tier : kTiers) {
        for (const auto& set : byTier[tier]) {
            if (tier == currentTier) {
                int p = 0;
                for (const auto& item : set->items) {
                    auto mapped = brushIds.find(item->brushId);
                    if (mapped == brushIds.end()) {
                        continue;  // a brush that could not be loaded was not copied
                    }
                    // The counter moves on only for copied brushes, so no gap is left: if the
                    // second of three could not be loaded, the others get 1 and 2.
                    library.m_map.insertMembershipRow(mapped->second, set->uuid, 0, ++p);
                }
            } else {
                // In the other tiers the rows keep their brush id, op and index.
                for (const auto& row : ownMemberships) {
                    if (row->setUUID == set->uuid) {
                        library.m_map.insertMembershipRow(row->brushUUID, row->setUUID, row->op, row->setIndex);
                    }
                }
            }
        }
    }
    // createTable makes sure the table is there even if no membership was inserted, since the
    // factory copy is read from it.
    if (!library.m_map.createTable() || !library.m_mapFactoryDefaults.copyRowsFrom(library.m_map)) {
        return failWithLastError();
    }

    BrushPresetPalette::Items favourites;
    for (std::int32_t tier : kTiers) {
        if (tier == currentTier) {
            // For the current tier the favourites are the brushes of the first shown set, numbered
            // from 1 under their new ids, and not the stored favourite rows. Without a shown set
            // this tier gets none.
            if (brushSetCount() != 0) {
                om::RefPtr<BrushPresetSet> first = brushSetAt(0);
                std::int32_t index = 0;
                for (const auto& item : first->items) {
                    auto mapped = brushIds.find(item->brushId);
                    if (mapped != brushIds.end()) {
                        favourites.push_back(om::RefPtr<BrushPresetPalette::Item>(
                            new BrushPresetPalette::Item(mapped->second, ++index, tier)));
                    }
                }
            }
        } else {
            for (const auto& row : ownFavourites) {
                if (row->tier == tier) {
                    favourites.push_back(row);
                }
            }
        }
    }
    BrushPresetPalette& palette = library.m_favorites;
    if (!palette.writeRows(favourites, &palette, true) || !library.m_favoritesFactoryDefaults.copyRowsFrom(palette)) {
        return failWithLastError();
    }
    if (library.commitTransaction() != SQLITE_OK) {
        return failWithLastError();
    }
    // Closed only after the commit, so the file is complete when exportLibrary syncs it.
    library.close();
    return true;
}
