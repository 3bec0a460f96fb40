/*
 * Caches texture rows and produces their pictures and thumbnails on demand, reading and writing
 * SQLite in a layout that depends on the file's user version. A picture passes from blob to PNG
 * block to decoded image, and a thumbnail that the file cannot supply is scaled from the texture.
 * Adding a row may write it, cache it or both; the write makes a key row first and then fills its
 * columns. Column positions, version tests and parameter numbers have to agree across loading,
 * upgrading, fetching and updating.
 */
#include "Brushes/Database/Images/BrushPresetTextureTable.h"

#include "Image/Memory/ImageScaling.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sql/SqlStatement.h"

BrushPresetTextureTable::BrushTexture::~BrushTexture() = default;

ilImage* BrushPresetTextureTable::BrushTexture::image(bool reversed) {
    if (!textureImage) {
        if (!imageData && table != nullptr) {
            // Asks for the texture blob alone, so the thumbnail is not copied along with it.
            table->fetchTextureData(this, true, false);
        }
        if (imageData) {
            if (omDataToImage(imageData.get(), textureImage)) {
                imageFlipped = false;
            }
            // Released either way: the next request reads the file again.
            imageData.reset();
        }
    }
    return imageOtherOrder.of(textureImage, imageFlipped, reversed);
}

// Tries three sources in turn: the decoded thumbnail, the stored PNG, and last a scaled copy of
// the texture. The last serves files up to version 102, from which fetchTextureData takes no
// thumbnail, and stored thumbnails that do not decode.
ilImage* BrushPresetTextureTable::BrushTexture::thumbnail(bool reversed) {
    if (!thumbnailImage) {
        if (!thumbnailData && table != nullptr) {
            table->fetchTextureData(this, false, true);
        }
        if (thumbnailData) {
            if (omDataToImage(thumbnailData.get(), thumbnailImage)) {
                thumbnailFlipped = false;
            }
            thumbnailData.reset();
        }
    }
    if (!thumbnailImage) {
        makeThumbnail();
    }
    return thumbnailOtherOrder.of(thumbnailImage, thumbnailFlipped, reversed);
}

// Never replaces a thumbnail, decoded or still in PNG form. The scaled image stays in the row, and
// updateTexture stores it when the row is written.
bool BrushPresetTextureTable::BrushTexture::makeThumbnail() {
    if (thumbnailImage || thumbnailData) {
        return false;
    }
    // The texture is requested in the row order it is held in, which is why the thumbnail can take
    // over the same flag below.
    ilImage* source = image(imageFlipped);
    if (source == nullptr || textureImage->size.x <= 0 || textureImage->size.y <= 0) {
        return false;
    }
    // The target is 80 by 80 whatever the shape of the texture.
    om::RefPtr<ilKVMemoryImg> scaled = ilScaleImage(source, kThumbnailSide, kThumbnailSide);
    if (!scaled) {
        return false;
    }
    thumbnailImage = scaled;
    thumbnailFlipped = imageFlipped;
    return true;
}

// Copies the pictures themselves, so the two rows share none. The table pointer is left null: a
// picture that the source row has not read yet is absent from the copy, and the copy cannot fetch
// it until addTexture attaches it to a table. Request image() first if the copy must carry the
// texture. The copies in the other row order are not taken over.
om::RefPtr<BrushPresetTextureTable::BrushTexture> BrushPresetTextureTable::BrushTexture::clone() const {
    om::RefPtr<BrushTexture> copy(new BrushTexture());
    copy->id = id;
    if (textureImage) {
        copy->textureImage = ilKVMemoryImg::createCopy(textureImage.get());
    }
    if (imageData) {
        copy->imageData = imageData->clone();
    }
    if (thumbnailImage) {
        copy->thumbnailImage = ilKVMemoryImg::createCopy(thumbnailImage.get());
    }
    if (thumbnailData) {
        copy->thumbnailData = thumbnailData->clone();
    }
    copy->flags = flags;
    copy->filterType = filterType;
    copy->imageFlipped = imageFlipped;
    copy->thumbnailFlipped = thumbnailFlipped;
    copy->personalizedName = personalizedName;
    return copy;
}

BrushPresetTextureTable::BrushPresetTextureTable() {
    // Positions matter here: fetchTextureData reads texture as column 1 and thumbnail as column 4
    // of SELECT *. The last two columns stand in the order in which upgrade appends them, so new
    // and upgraded tables have the same layout.
    setColumnDefinitions(
        u"[id] STRING PRIMARY KEY COLLATE NOCASE,                 [texture] BLOB,                  [personalizedName] STRING,                  [flags] DEFAULT 0,                  [thumbnail] BLOB,                  [filterType] INTEGER DEFAULT 1");
}

omString::IString BrushPresetTextureTable::key(const omString::IString& id) {
    omString::IString lower(id);
    lower.toLower();
    return lower;
}

void BrushPresetTextureTable::clearCache() {
    m_rows.clear();
    m_byId.clear();
}

// Like the icon table, treats a missing table as empty and appends to the cache. A row whose id is
// already cached is refused by addTexture and skipped, so the first one stays.
bool BrushPresetTextureTable::load(std::uint32_t) {
    BrushPresetDatabase* db = database();
    if (db == nullptr) {
        return false;
    }
    if (!exists()) {
        return true;
    }
    // SQLite rejects a statement that names a missing column, so a version 100 file gets the
    // shorter SELECT and its rows keep the default filter type 1.
    const int version = db->userVersion();
    SqlStatement statement(db->handle(),
                           sqlText(version > 100 ? u"SELECT [id],[personalizedName],[flags],[filterType] FROM "
                                                 : u"SELECT [id],[personalizedName],[flags] FROM ",
                                   name()));
    if (!statement.ok()) {
        return false;
    }
    const int columns = sqlite3_column_count(statement);
    while (statement.step() == SQLITE_ROW) {
        if (version < 100) {
            continue;
        }
        om::RefPtr<BrushTexture> row(new BrushTexture());
        sqlColumnString(0, row->id, statement, db);
        sqlColumnString(1, row->personalizedName, statement, db);
        sqlColumnInt(2, row->flags, statement, db);
        // Index 3 is the place of filterType in this SELECT, not in the table, where it is column
        // 5.
        if (version > 100 && columns > 3) {
            sqlColumnInt(3, row->filterType, statement, db);
        }
        addTexture(row, 2);
    }
    return true;
}

// Handles the single step from 100 to 103; any other pair returns false and changes nothing.
bool BrushPresetTextureTable::upgrade(int fromVersion, int toVersion) {
    if (fromVersion != 100 || toVersion != 103) {
        return false;
    }
    // The order fixes the positions: appended to the four older columns, thumbnail becomes column
    // 4 and filterType column 5.
    static const char16_t* const kColumns[] = {u"[thumbnail] BLOB;", u"[filterType] INTEGER DEFAULT 1;"};
    return addColumns(kColumns, 2);
}

// Phase 1 alone with a cached id writes nothing and still returns true. With phase 3 a new id is
// written first and cached only if that succeeds.
bool BrushPresetTextureTable::addTexture(om::RefPtr<BrushTexture> row, int flags) {
    if (!row) {
        return false;
    }
    const omString::IString lower = key(row->id);
    const bool cached = m_byId.count(lower) != 0;
    // Refused before the row is touched, so m_rows and m_byId hold the same rows and a rejected
    // row keeps its former table pointer.
    if ((flags & 2) != 0 && cached) {
        return false;
    }
    row->table = this;
    if ((flags & 1) != 0 && !cached) {
        if (database() == nullptr || !insertTexture(row.get())) {
            return false;
        }
    }
    if ((flags & 2) != 0) {
        m_rows.push_back(row);
        m_byId[lower] = row;
    }
    return true;
}

bool BrushPresetTextureTable::insertTexture(BrushTexture* row) {
    BrushPresetDatabase* db = database();
    if (db == nullptr || row == nullptr || name().isEmpty() || row->id.isEmpty()) {
        return false;
    }
    // Checked before the key row is written, and key row and columns land together.
    if (db->userVersion() > 102 && !row->thumbnailImage && !row->thumbnailData && !row->textureImage &&
        !row->imageData) {
        // From version 103 on, a row needs at least one picture, decoded or as PNG; older files
        // accept a row without one.
        return false;
    }
    SqlSavepoint savepoint(db->handle());
    if (!savepoint.ok() || !insertKey(row->id, u"id") || !updateTexture(row)) {
        return false;
    }
    return savepoint.release();
}

// Relies on insertTexture for a valid database and row, and for the key row that the UPDATE fills.
bool BrushPresetTextureTable::updateTexture(BrushTexture* row) {
    BrushPresetDatabase* db = database();
    const bool current = db->userVersion() > 102;
    if (current && !row->thumbnailImage && !row->thumbnailData) {
        // Must run before the binding: making the thumbnail can turn imageData into textureImage,
        // and the texture is bound from whichever is held then. The result is not checked, so a
        // missing thumbnail does not stop the update.
        row->makeThumbnail();
    }
    SqlStatement statement(
        db->handle(),
        sqlText(u"UPDATE ", name(),
                current ? u" SET texture=@tex, personalizedName=@pname, flags=?, thumbnail=@thumb, filterType=? WHERE id=@id"
                        : u" SET texture=@tex, personalizedName=@pname, flags=? WHERE id=@id"));
    if (!statement.ok() ||
        bindImageBlob(statement, 1, row->textureImage.get(), row->imageData, row->imageFlipped) != SQLITE_OK ||
        sqlBindString(statement, 2, row->personalizedName, db) != SQLITE_OK ||
        sqlite3_bind_int(statement, 3, row->flags) != SQLITE_OK) {
        return false;
    }
    // The id is the last parameter in both statements: number 6 after thumbnail and filter type,
    // but number 4 in the older layout, where those two do not exist.
    if (current) {
        if (bindImageBlob(statement, 4, row->thumbnailImage.get(), row->thumbnailData, row->thumbnailFlipped) != SQLITE_OK ||
            sqlite3_bind_int(statement, 5, row->filterType) != SQLITE_OK ||
            sqlBindString(statement, 6, row->id, db) != SQLITE_OK) {
            return false;
        }
    } else if (sqlBindString(statement, 4, row->id, db) != SQLITE_OK) {
        return false;
    }
    return statement.run();
}

// Fills only the blocks asked for and leaves decoding to the row. True means the row was found,
// not that a blob was copied: a thumbnail request on a version 100 file returns true with
// thumbnailData unchanged, so callers test the block.
bool BrushPresetTextureTable::fetchTextureData(BrushTexture* row, bool texture, bool thumbnail) {
    BrushPresetDatabase* db = database();
    if (row == nullptr || db == nullptr || (!texture && !thumbnail)) {
        return false;
    }
    SqlStatement statement(db->handle(), sqlText(u"SELECT * FROM ", name(), u" where [id] = @id"));
    if (!statement.ok() || sqlBindString(statement, 1, row->id, db) != SQLITE_OK) {
        return false;
    }
    if (statement.step() != SQLITE_ROW) {
        return false;
    }
    const int version = db->userVersion();
    if (texture && version >= 100) {
        sqlColumnData(1, row->imageData, statement, db);
    }
    // The thumbnail is the fifth column, so the table needs more than four besides the right
    // version.
    if (thumbnail && sqlite3_column_count(statement) > 4 && version > 102) {
        sqlColumnData(4, row->thumbnailData, statement, db);
    }
    return true;
}

bool BrushPresetTextureTable::removeTexture(const omString::IString& id) {
    // Both containers are passed because each holds a reference to the row.
    return removeCachedRow(id, key(id), m_byId, m_rows);
}

bool BrushPresetTextureTable::renameTexture(const omString::IString& id, const omString::IString& newName) {
    return renameCachedRow(id, key(id), newName, m_byId);
}

BrushPresetTextureTable::BrushTexture* BrushPresetTextureTable::findTexture(const omString::IString& id) const {
    auto found = m_byId.find(key(id));
    return found != m_byId.end() ? found->second.get() : nullptr;
}

bool BrushPresetTextureTable::hasTexture(const omString::IString& id) const {
    auto found = m_byId.find(key(id));
    return found != m_byId.end() && found->second;
}

// Positions follow the order of adding; one past the end gives null.
BrushPresetTextureTable::BrushTexture* BrushPresetTextureTable::textureAt(std::uint64_t position) const {
    return position < m_rows.size() ? m_rows[position].get() : nullptr;
}

ilImage* BrushPresetTextureTable::textureImage(const omString::IString& id, std::int32_t* flags, bool reversed) {
    // This reference keeps the row alive while it reads and decodes. It ends with the call, so the
    // returned image depends on the row staying referenced elsewhere, normally by the cache.
    om::RefPtr<BrushTexture> row(findTexture(id));
    if (!row) {
        return nullptr;
    }
    if (flags != nullptr) {
        *flags = row->flags;
    }
    return row->image(reversed);
}

ilImage* BrushPresetTextureTable::thumbnailImage(const omString::IString& id, std::int32_t* flags, bool reversed) {
    om::RefPtr<BrushTexture> row(findTexture(id));
    if (!row) {
        return nullptr;
    }
    if (flags != nullptr) {
        *flags = row->flags;
    }
    // May read and decode the whole texture when the file holds no usable thumbnail.
    return row->thumbnail(reversed);
}
