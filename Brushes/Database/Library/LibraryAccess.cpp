// Layered access to a factory library and its user library: loading, lookups (user library first),
// the current brush set, favourites, icons and textures, and copy-on-write saving into the user library.

#include <sqlite3.h>

#include "Image/Base/Image.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sql/SqlStatement.h"
#include "Brushes/Database/Tables/BrushPresetRows.h"

// ---- loading -------------------------------------------------------------------------------------------

bool BrushPresetDatabase::loadBrushes() {
    // The four tables load in turn and the first failure ends the call, leaving the later tables
    // unloaded and the user library untouched.
    for (BrushPresetTable* table : {&m_brushes, &m_brushFactoryDefaults, &m_customBrushes, &m_customBrushDefaults}) {
        if (!table->load(0)) {
            return false;
        }
    }
    // The user library's own result is not passed on: this call still returns true when only the
    // user library failed to load. loadSets() differs and does pass that failure up.
    if (m_userLibrary) {
        m_userLibrary->loadBrushes();
    }
    return true;
}

bool BrushPresetDatabase::loadImages() {
    if (!m_icons.load(0) || !m_textures.load(0)) {
        return false;
    }
    if (m_userLibrary) {
        m_userLibrary->loadImages();
    }
    return true;
}

// Loads the six set, map and favourites tables of this library, then those of the user library,
// and only then composes the shown list. brushSetCount(), brushSetAt() and findBrushSet() read
// that composed list once a user library is attached.
bool BrushPresetDatabase::loadSets() {
    if (m_connection == nullptr) {
        return false;
    }
    for (BrushPresetTableBase* table : std::initializer_list<BrushPresetTableBase*>{
             &m_sets, &m_setFactoryDefaults, &m_map, &m_mapFactoryDefaults, &m_favorites, &m_favoritesFactoryDefaults}) {
        if (!table->load(kLibraryTier)) {
            return false;
        }
    }
    // A library with no user library stops here: nothing is composed, and m_sets itself is the
    // list shown. The recursive call below ends the same way for a user library that has none of
    // its own.
    if (!m_userLibrary) {
        return true;
    }
    if (!m_userLibrary->loadSets()) {
        return false;
    }
    // Composing has to come last, because it needs the rows of both libraries in memory.
    m_composer.compose();
    return true;
}

// ---- brushes ---------------------------------------------------------------------------------------------

om::RefPtr<BrushPreset> BrushPresetDatabase::findBrush(const omString::IString& id) {
    // The whole user library, its custom brushes included, is searched before any table of this
    // one. A user copy made by saveBrushWith() keeps the factory id, so this order is what lets it
    // hide the factory brush.
    if (m_userLibrary) {
        if (om::RefPtr<BrushPreset> found = m_userLibrary->findBrush(id)) {
            return found;
        }
    }
    if (om::RefPtr<BrushPreset> found = m_brushes.findPreset(id)) {
        return found;
    }
    return m_customBrushes.findPreset(id);
}

// Searches this library only, never the user library. Bit 1 of mask admits the custom brushes and
// bit 2 the regular ones; with 3, an id present in both tables gives the custom brush, and with 0
// the result is null.
om::RefPtr<BrushPreset> BrushPresetDatabase::findBrushIn(const omString::IString& id, int mask) {
    om::RefPtr<BrushPreset> found;
    if ((mask & 1) != 0) {
        found = m_customBrushes.findPreset(id);
    }
    if (!found && (mask & 2) != 0) {
        found = m_brushes.findPreset(id);
    }
    return found;
}

// Uses the same mask bits and the same order as findBrushIn(), but on the two tables of default
// copies.
om::RefPtr<BrushPreset> BrushPresetDatabase::findBrushDefaults(const omString::IString& id, int mask) {
    om::RefPtr<BrushPreset> found;
    if ((mask & 1) != 0) {
        found = m_customBrushDefaults.findPreset(id);
    }
    if (!found && (mask & 2) != 0) {
        found = m_brushFactoryDefaults.findPreset(id);
    }
    return found;
}

// Looks for the default copy in three places: the user library's custom defaults, this library's
// custom defaults, then the factory defaults. The user library's own m_brushFactoryDefaults is not
// consulted.
om::RefPtr<BrushPreset> BrushPresetDatabase::findFactoryDefaults(const omString::IString& id) {
    if (m_userLibrary) {
        if (om::RefPtr<BrushPreset> found = m_userLibrary->m_customBrushDefaults.findPreset(id)) {
            return found;
        }
    }
    if (om::RefPtr<BrushPreset> found = m_customBrushDefaults.findPreset(id)) {
        return found;
    }
    return m_brushFactoryDefaults.findPreset(id);
}

// The index runs over m_brushes of this library alone, as brushCount() does; custom brushes and
// user copies are not part of this range.
om::RefPtr<BrushPreset> BrushPresetDatabase::brushAt(std::size_t i) {
    return m_brushes.presetAt(i);
}

std::size_t BrushPresetDatabase::brushCount() const {
    return m_brushes.presetCount();
}

// The images of a brush's default copy: the copy's own named icon or texture, looked up through every
// library from the copy's own.
om::RefPtr<ilImage> BrushPresetDatabase::defaultsIconImage(BrushPreset* brush, int variant, bool rowOrder) {
    om::RefPtr<BrushPreset> defaults = brush != nullptr ? findFactoryDefaults(brush->getId()) : nullptr;
    // A brush that is itself the default copy gets null, just like a brush without defaults or a
    // null brush.
    if (!defaults || defaults.get() == brush) {
        return nullptr;
    }
    return om::RefPtr<ilImage>(defaults->iconImage(true, variant != 0, rowOrder));
}

om::RefPtr<ilImage> BrushPresetDatabase::defaultsTextureImage(BrushPreset* brush, std::int32_t* flags, bool rowOrder) {
    om::RefPtr<BrushPreset> defaults = brush != nullptr ? findFactoryDefaults(brush->getId()) : nullptr;
    if (!defaults || defaults.get() == brush) {
        return nullptr;
    }
    // The value is taken through a local because textureImage() fills a reference while the
    // caller's flags may be null. On the early return above, *flags is left as it was.
    std::int32_t kind = 0;
    om::RefPtr<ilImage> image(defaults->textureImage(true, kind, rowOrder));
    if (flags != nullptr) {
        *flags = kind;
    }
    return image;
}

om::RefPtr<ilImage> BrushPresetDatabase::defaultsPaperTextureImage(BrushPreset* brush, std::int32_t* flags, bool rowOrder) {
    om::RefPtr<BrushPreset> defaults = brush != nullptr ? findFactoryDefaults(brush->getId()) : nullptr;
    if (!defaults || defaults.get() == brush) {
        return nullptr;
    }
    std::int32_t kind = 0;
    om::RefPtr<ilImage> image(defaults->paperTextureImage(true, kind, rowOrder));
    if (flags != nullptr) {
        *flags = kind;
    }
    return image;
}

// keepPersonalizedName non-zero keeps the brush's own name; mask selects the parameter groups
// (BrushPreset::CopyMask). Images are never copied.
bool BrushPresetDatabase::resetBrushToDefaults(const omString::IString& id, int keepPersonalizedName, int mask) {
    // There are four routes: a library on its own rewrites the brush from its defaults; a custom
    // user brush is rewritten from its custom defaults; a user copy with a partial mask is changed
    // in memory; a user copy with a full mask is removed so that the factory brush shows again.
    const bool keep = keepPersonalizedName != 0;
    auto writeWhole = [](BrushPresetDatabase& library, BrushPreset& brush, BrushPreset& defaults, bool keepName,
                         int groups) {
        if (library.beginTransaction() != SQLITE_OK) {
            return false;
        }
        brush.copyFrom(&defaults, false, keepName, groups);
        BrushPresetTableBase* table = brush.getTable();
        // Parameters, stamps and commit count as one step: if any of them fails, the transaction
        // is rolled back and the file keeps its earlier rows.
        if (!BrushPresetRows::writeToTable(brush, table, true) || !BrushPresetRows::writeStampsToTable(brush, table, true) ||
            library.commitTransaction() != SQLITE_OK) {
            library.rollbackTransaction();
            return false;
        }
        return true;
    };
    if (!m_userLibrary) {
        // Mask 3 searches custom brushes first and then regular ones, for the brush and its
        // defaults alike. The copy covers all groups (255) on this route, whatever mask was
        // passed.
        om::RefPtr<BrushPreset> brush = findBrushIn(id, 3);
        om::RefPtr<BrushPreset> defaults = findBrushDefaults(id, 3);
        return brush && defaults && writeWhole(*this, *brush, *defaults, keep, 255);
    }
    BrushPresetDatabase& user = *m_userLibrary;
    // A custom brush has no factory brush beneath it, so its row must stay and be overwritten. Its
    // defaults are looked for only in the user library's custom defaults; without them the reset
    // fails.
    if (om::RefPtr<BrushPreset> custom = user.m_customBrushes.findPreset(id)) {
        om::RefPtr<BrushPreset> defaults = user.m_customBrushDefaults.findPreset(id);
        return defaults && writeWhole(user, *custom, *defaults, keep, mask);
    }
    om::RefPtr<BrushPreset> copy = user.m_brushes.findPreset(id);
    // With no user copy there is nothing to drop, and the call reports false.
    if (!copy) {
        return false;
    }
    // Only the low eight bits decide: 0x0F is a partial reset, while 0xFF, 0x1FF and -1 all count
    // as full. The partial route changes the cached copy and writes nothing to the file here.
    if ((mask & 0xFF) != 0xFF) {
        if (om::RefPtr<BrushPreset> defaults = findBrushDefaults(id, 3)) {
            copy->copyFrom(defaults.get(), false, keep, mask);
        }
        return true;
    }
    // The full reset drops the user copy (its set memberships stay) and the factory brush shows
    // its factory values again.
    if (user.beginTransaction() != SQLITE_OK) {
        return false;
    }
    // Tier 1 removes the row from the file only. The cached copy stays until the commit has
    // succeeded, so a rollback leaves file and memory in agreement.
    if (!user.m_brushes.removePreset(id, 1) || user.commitTransaction() != SQLITE_OK) {
        user.rollbackTransaction();
        return false;
    }
    // Tier 2 removes the cached copy; from here on findBrush() reaches the factory brush for this
    // id.
    user.m_brushes.removePreset(id, 2);
    om::RefPtr<BrushPreset> factory = m_brushes.findPreset(id);
    om::RefPtr<BrushPreset> defaults = m_brushFactoryDefaults.findPreset(id);
    if (factory && defaults) {
        // Refreshes the factory object in memory with all parameter groups; the third argument
        // keeps its own name. Nothing is written to the factory file.
        factory->copyFrom(defaults.get(), false, true, 255);
    }
    if (factory) {
        m_composer.refreshBrush(factory.get());  // the sets held the dropped user copy
    }
    return true;
}

// ---- images added while an older library is converted -------------------------------------------

bool BrushPresetDatabase::addIcon(ilImage* icon, ilImage* hdIcon, const omString::IString& id,
                                  const omString::IString& personalizedName) {
    // The call is handed down until it reaches a library without a user library, so the factory
    // library's tables take no new rows while a user library is attached.
    if (m_userLibrary) {
        return m_userLibrary->addIcon(icon, hdIcon, id, personalizedName);
    }
    if (id.isEmpty()) {
        return false;
    }
    // Two legacy names may share one current icon name: the first row stays and serves both.
    if (m_icons.hasIcon(id)) {
        return true;
    }
    om::RefPtr<BrushPresetIconTable::BrushIcon> row(new BrushPresetIconTable::BrushIcon());
    row->id = id;
    row->imageNormal = ilKVMemoryImg::createCopy(icon);
    row->imageHD = ilKVMemoryImg::createCopy(hdIcon);
    row->personalizedName = personalizedName;
    // Tier 3 combines 1 and 2: the row goes to the file and into the cache in one call.
    return m_icons.addIcon(row, 3);
}

bool BrushPresetDatabase::addTexture(ilImage* image, const omString::IString& id, std::int32_t kind) {
    if (m_userLibrary) {
        return m_userLibrary->addTexture(image, id, kind);
    }
    if (id.isEmpty() || image == nullptr) {
        return false;
    }
    // Two legacy names may share one current texture name ("Web"): the first row stays and serves both.
    if (m_textures.hasTexture(id)) {
        return true;
    }
    om::RefPtr<BrushPresetTextureTable::BrushTexture> row(new BrushPresetTextureTable::BrushTexture());
    row->id = id;
    row->textureImage = ilKVMemoryImg::createCopy(image);
    // Only the low four bits of kind are stored, the same bits the texture getters return: 0x13 is
    // kept as 3.
    row->flags = kind & 0xF;
    row->filterType = 1;
    // The image copy is checked before the row is added, so a failed copy never leaves a texture
    // row without an image.
    return row->textureImage && m_textures.addTexture(row, 3);
}

// ---- sets -------------------------------------------------------------------------------------------------

std::size_t BrushPresetDatabase::brushSetCount() const {
    // The count and brushSetAt() must choose the same list, or an index valid for one would be
    // wrong for the other.
    return m_userLibrary ? m_composer.setCount() : m_sets.setCount();
}

om::RefPtr<BrushPresetSet> BrushPresetDatabase::brushSetAt(std::size_t i) const {
    return m_userLibrary ? m_composer.setAt(i) : m_sets.setAt(i);
}

om::RefPtr<BrushPresetSet> BrushPresetDatabase::findBrushSet(const omString::IString& name) const {
    if (m_userLibrary) {
        if (om::RefPtr<BrushPresetSet> found = m_composer.findSetByName(name)) {
            return found;
        }
        // The own table also holds sets the user deleted: only one still composed is an answer.
        const BrushPresetSet* own = m_sets.findSetByName(name);
        return own != nullptr ? m_composer.findSetByUuid(own->uuid) : nullptr;
    }
    return om::RefPtr<BrushPresetSet>(m_sets.findSetByName(name));
}

// ---- favourites --------------------------------------------------------------------------------------------

std::size_t BrushPresetDatabase::favoriteCount(bool ownOnly) const {
    // A user palette without entries is passed over and the count comes from this library's
    // palette; ownOnly asks for that palette directly.
    if (!ownOnly && m_userLibrary && m_userLibrary->m_favorites.size() != 0) {
        return m_userLibrary->m_favorites.size();
    }
    return m_favorites.size();
}

om::RefPtr<BrushPreset> BrushPresetDatabase::favoriteBrushAt(std::size_t i, bool ownOnly) {
    if (!ownOnly && m_userLibrary) {
        om::RefPtr<BrushPresetSet> current = currentBrushSet();
        if (current && i < current->brushCount()) {
            return current->brushAt(i);
        }
    }
    // The palette stores ids, not brushes. Resolving through findBrush() means a favourite shows
    // the user copy when there is one; an empty id gives null.
    const omString::IString id = m_favorites.brushIdAt(i);
    return id.isEmpty() ? nullptr : findBrush(id);
}

// ---- current brush set --------------------------------------------------------------------------------------

omString::IString BrushPresetDatabase::currentBrushSetName() const {
    if (m_userLibrary) {
        // A stored name whose set was deleted names nothing: the first set takes its place, as
        // currentBrushSet() shows.
        const omString::IString own = m_userLibrary->currentBrushSetName();
        // The stored name is checked against the composed list, which holds factory and user sets
        // together, because the user library alone cannot tell whether a factory set of that name
        // exists.
        if (!own.isEmpty() && m_composer.findSetByName(own)) {
            return own;
        }
        if (m_composer.setCount() != 0 && !m_composer.setAt(0)->name.isEmpty()) {
            return m_composer.setAt(0)->name;
        }
        return m_config.quickBrushSet();  // not the own table's first set, which the user may have deleted
    }
    const omString::IString stored = m_config.quickBrushSet();
    // A library with a parent returns its stored name unchecked, since the name may belong to a
    // set of the parent; the parent's call does the checking above. Only a library on its own
    // tests the name against m_sets.
    const bool named = !stored.isEmpty() && (m_parentLibrary != nullptr || m_sets.findSetByName(stored) != nullptr);
    // Only a library on its own falls back to its first set here. A user library returns the empty
    // name instead, which tells the parent that no choice was stored.
    if (!named && m_parentLibrary == nullptr && m_sets.setCount() != 0) {
        return m_sets.setAt(0)->name;
    }
    return stored;
}

om::RefPtr<BrushPresetSet> BrushPresetDatabase::currentBrushSet() {
    // Without a stored name the name is the first set's, which changes with the list.
    const omString::IString name = currentBrushSetName();
    // The kept set is valid only while its name still equals the current name, so a renamed set or
    // a changed choice leads to a new lookup.
    if (m_currentSet && m_currentSet->name == name) {
        return m_currentSet;
    }
    // The shown list: with a user library the composed one.
    om::RefPtr<BrushPresetSet> found = name.isEmpty() ? nullptr : findBrushSet(name);
    if (!found) {
        return brushSetAt(0);  // not kept: the first set changes with the list
    }
    m_currentSet = found;
    return found;
}

bool BrushPresetDatabase::setCurrentBrushSet(const omString::IString& name) {
    // The choice is stored in the deepest library, in file and cache (tier 3), so with a user
    // library attached the factory configuration stays unchanged.
    const bool stored = deepestLibrary()->m_config.setQuickBrushSet(name, 3);
    // Dropped even when storing failed; the next currentBrushSet() then works from whatever name
    // is stored.
    m_currentSet.reset();
    return stored;
}

// ---- icons and textures -----------------------------------------------------------------------------------------

om::RefPtr<ilImage> BrushPresetDatabase::iconImage(const omString::IString& id, int variant, bool rowOrder) {
    if (m_userLibrary) {
        // The fallback depends on the image, not on the row: a user icon row that yields no image
        // for this variant still lets this library's icon through. textureImage() decides by the
        // row instead.
        if (om::RefPtr<ilImage> image = m_userLibrary->ownIconImage(id, variant, rowOrder)) {
            return image;
        }
    }
    return ownIconImage(id, variant, rowOrder);
}

om::RefPtr<ilImage> BrushPresetDatabase::ownIconImage(const omString::IString& id, int variant, bool rowOrder) {
    BrushPresetIconTable::BrushIcon* row = m_icons.findIcon(id);
    return row != nullptr ? om::RefPtr<ilImage>(row->image(variant != 0, rowOrder)) : nullptr;
}

std::size_t BrushPresetDatabase::iconCount() const {
    // The two counts are simply added, so an id present in both libraries counts twice and is
    // reached at two indices by iconAt().
    return m_icons.iconCount() + (m_userLibrary ? m_userLibrary->m_icons.iconCount() : 0);
}

om::RefPtr<BrushPresetIconTable::BrushIcon> BrushPresetDatabase::iconAt(std::size_t i) const {
    const std::size_t own = m_icons.iconCount();
    if (i < own) {
        return om::RefPtr<BrushPresetIconTable::BrushIcon>(m_icons.iconAt(i));
    }
    // Indices continue from this library into the user library: with 10 icons here, index 11 is
    // the user library's icon 1. Code that walks all icons relies on iconCount() using the same
    // two tables.
    return m_userLibrary ? om::RefPtr<BrushPresetIconTable::BrushIcon>(m_userLibrary->m_icons.iconAt(i - own)) : nullptr;
}

omString::IString BrushPresetDatabase::iconName(const omString::IString& id) const {
    if (m_userLibrary) {
        if (BrushPresetIconTable::BrushIcon* row = m_userLibrary->m_icons.findIcon(id)) {
            // The user row wins even when its name is empty; this library's name is used only if
            // there is no user row.
            return row->personalizedName;
        }
    }
    BrushPresetIconTable::BrushIcon* row = m_icons.findIcon(id);
    return row != nullptr ? row->personalizedName : omString::IString();
}

bool BrushPresetDatabase::hasIcon(const omString::IString& id) const {
    return (m_userLibrary && m_userLibrary->m_icons.hasIcon(id)) || m_icons.hasIcon(id);
}

bool BrushPresetDatabase::isBuiltInIcon(const omString::IString& id) const {
    BrushPresetIconTable::BrushIcon* row = m_icons.findIcon(id);
    // Only this library's table is examined. An icon is built in when its row exists here with the
    // lowest flag bit clear: flags 2 qualifies, flags 3 does not, and an icon found only in the
    // user library does not.
    return row != nullptr && (row->flags & 1) == 0;
}

bool BrushPresetDatabase::renameIcon(const omString::IString& id, const omString::IString& name) {
    return deepestLibrary()->m_icons.renameIcon(id, name);
}

bool BrushPresetDatabase::removeIcon(const omString::IString& id) {
    // Acts on the deepest library only. If this library has an icon with the same id, that one
    // shows again once the user's row is gone.
    return deepestLibrary()->m_icons.removeIcon(id);
}

namespace {

// Reduces the value to its low four bits, for example 0x21 to 1, and accepts null from callers
// that do not want the flags.
void maskFlags(std::int32_t* flags) {
    if (flags != nullptr) {
        *flags &= 0xF;
    }
}

}  // namespace

om::RefPtr<ilImage> BrushPresetDatabase::textureImage(const omString::IString& id, std::int32_t* flags, bool rowOrder) {
    // The existence of the user row decides, not its image: a user texture hides this library's
    // texture of the same id even if its image comes back null.
    if (m_userLibrary && m_userLibrary->m_textures.hasTexture(id)) {
        return m_userLibrary->ownTextureImage(id, flags, rowOrder);
    }
    return ownTextureImage(id, flags, rowOrder);
}

om::RefPtr<ilImage> BrushPresetDatabase::ownTextureImage(const omString::IString& id, std::int32_t* flags, bool rowOrder) {
    om::RefPtr<ilImage> image(m_textures.textureImage(id, flags, rowOrder));
    // For an unknown id the mask is skipped, so whatever *flags holds at that point keeps its
    // upper bits.
    if (m_textures.hasTexture(id)) {
        maskFlags(flags);
    }
    return image;
}

om::RefPtr<ilImage> BrushPresetDatabase::textureThumbnail(const omString::IString& id, std::int32_t* flags, bool rowOrder) {
    if (m_userLibrary && m_userLibrary->m_textures.hasTexture(id)) {
        return m_userLibrary->ownTextureThumbnail(id, flags, rowOrder);
    }
    return ownTextureThumbnail(id, flags, rowOrder);
}

om::RefPtr<ilImage> BrushPresetDatabase::ownTextureThumbnail(const omString::IString& id, std::int32_t* flags,
                                                             bool rowOrder) {
    om::RefPtr<ilImage> image(m_textures.thumbnailImage(id, flags, rowOrder));
    if (m_textures.hasTexture(id)) {
        maskFlags(flags);
    }
    return image;
}

std::size_t BrushPresetDatabase::textureCount(bool withUser) const {
    // withUser set to false limits the count to this library's textures. textureAt() always
    // continues into the user library, so a walk over everything needs the count with withUser
    // set.
    return m_textures.textureCount() + (withUser && m_userLibrary ? m_userLibrary->m_textures.textureCount() : 0);
}

om::RefPtr<BrushPresetTextureTable::BrushTexture> BrushPresetDatabase::textureAt(std::size_t i) const {
    const std::size_t own = m_textures.textureCount();
    if (i < own) {
        return om::RefPtr<BrushPresetTextureTable::BrushTexture>(m_textures.textureAt(i));
    }
    return m_userLibrary ? om::RefPtr<BrushPresetTextureTable::BrushTexture>(m_userLibrary->m_textures.textureAt(i - own))
                         : nullptr;
}

std::int32_t BrushPresetDatabase::textureFlags(const omString::IString& id) const {
    if (m_userLibrary) {
        if (BrushPresetTextureTable::BrushTexture* row = m_userLibrary->m_textures.findTexture(id)) {
            return row->flags & 0xF;
        }
    }
    BrushPresetTextureTable::BrushTexture* row = m_textures.findTexture(id);
    // An unknown texture gives 0, the same as a row whose low four bits are zero; hasTexture()
    // tells the two apart.
    return row != nullptr ? row->flags & 0xF : 0;
}

std::int32_t BrushPresetDatabase::textureFilterType(const omString::IString& id) const {
    if (m_userLibrary) {
        if (BrushPresetTextureTable::BrushTexture* row = m_userLibrary->m_textures.findTexture(id)) {
            return row->filterType & 0xF;
        }
    }
    BrushPresetTextureTable::BrushTexture* row = m_textures.findTexture(id);
    return row != nullptr ? row->filterType & 0xF : 0;
}

omString::IString BrushPresetDatabase::textureName(const omString::IString& id) const {
    if (m_userLibrary) {
        if (BrushPresetTextureTable::BrushTexture* row = m_userLibrary->m_textures.findTexture(id)) {
            return row->personalizedName;
        }
    }
    BrushPresetTextureTable::BrushTexture* row = m_textures.findTexture(id);
    return row != nullptr ? row->personalizedName : omString::IString();
}

bool BrushPresetDatabase::hasTexture(const omString::IString& id) const {
    return (m_userLibrary && m_userLibrary->m_textures.hasTexture(id)) || m_textures.hasTexture(id);
}

bool BrushPresetDatabase::renameTexture(const omString::IString& id, const omString::IString& name) {
    return deepestLibrary()->m_textures.renameTexture(id, name);
}

bool BrushPresetDatabase::removeTexture(const omString::IString& id) {
    return deepestLibrary()->m_textures.removeTexture(id);
}

// ---- saving --------------------------------------------------------------------------------------------------------

bool BrushPresetDatabase::saveBrush(BrushPreset* brush, BrushPresetTableBase* table) {
    return saveBrushWith(brush, table, false);
}

bool BrushPresetDatabase::saveBrushStamps(BrushPreset* brush, BrushPresetTableBase* table) {
    return saveBrushWith(brush, table, true);
}

bool BrushPresetDatabase::saveBrushWith(BrushPreset* brush, BrushPresetTableBase* table, bool stampsOnly) {
    if (brush == nullptr) {
        return false;
    }
    // A null table counts as a failed save. stampsOnly selects which half of the brush is written
    // to an existing row.
    auto write = [stampsOnly](BrushPreset* preset, BrushPresetTableBase* target) {
        return target != nullptr && (stampsOnly ? BrushPresetRows::writeStampsToTable(*preset, target, true)
                                                : BrushPresetRows::writeToTable(*preset, target, true));
    };
    if (!m_userLibrary) {
        return write(brush, table);
    }
    // Once a user copy exists, it is the object that gets written, to the table it belongs to;
    // brush supplies only the id and the table argument is not used.
    if (om::RefPtr<BrushPreset> userCopy = m_userLibrary->findBrush(brush->getId())) {
        return write(userCopy.get(), userCopy->getTable());
    }
    // A factory brush saved for the first time becomes a user copy with the same id; the shared factory
    // object goes back to its stored values, and the factory file is never written.
    om::RefPtr<BrushPreset> copy = BrushPreset::clone(brush);
    if (!copy) {
        return false;
    }
    // The copy must carry the same id, because lookups and the composed sets find it by id in
    // place of the factory brush.
    copy->setId(brush->getId());
    copy->setLegacyId(brush->getLegacyId());
    BrushPresetTable& userBrushes = m_userLibrary->m_brushes;
    {
        // Key row, parameters and stamps of the copy land together or not at all.
        SqlSavepoint savepoint(m_userLibrary->handle());
        // The copy is tied to the user table before the writes and released from it on failure.
        // Tier 1 keeps it out of the cache, so a failed save leaves nothing that findBrush() could
        // return.
        copy->setTable(&userBrushes);
        if (!savepoint.ok() || !userBrushes.addPreset(copy.get(), 1) ||
            !BrushPresetRows::writeToTable(*copy, &userBrushes, true) ||
            !BrushPresetRows::writeStampsToTable(*copy, &userBrushes, true) || !savepoint.release()) {
            copy->setTable(nullptr);
            return false;
        }
    }
    // A stamps-only save skips this step, so the factory object keeps the parameters it has in
    // memory.
    if (!stampsOnly) {
        m_brushes.reloadPreset(brush);
    }
    // The copy enters the cache only after the savepoint was released. The composer is refreshed
    // next, since its sets would otherwise go on holding the factory object.
    userBrushes.addPreset(copy.get(), 2);
    m_composer.refreshBrush(copy.get());
    return true;
}

bool BrushPresetDatabase::saveBrushSet(BrushPresetSet* set, BrushPresetSetTable* table) {
    if (set == nullptr) {
        return false;
    }
    if (!m_userLibrary) {
        return table != nullptr && table->writeRow(set, true);
    }
    // The composed set with that uuid is what the program shows and what is written.
    om::RefPtr<BrushPresetSet> composed = m_composer.findSetByUuid(set->uuid);
    // The caller's set supplies only its uuid here; a set that is not in the composed list cannot
    // be saved and gives false.
    return composed && m_composer.saveSet(composed.get());
}

bool BrushPresetDatabase::savePalette(const std::vector<om::RefPtr<BrushPresetPalette::Item>>& items,
                                      BrushPresetPalette* table) {
    // With a user library the table argument is ignored and the rows go to the user's favourites.
    // ensureUserFavorites() relies on this when it passes m_favorites.
    BrushPresetPalette* target = m_userLibrary ? &m_userLibrary->m_favorites : table;
    return target != nullptr && target->writeRows(items, target, true);
}

bool BrushPresetDatabase::ensureUserFavorites() {
    if (!m_userLibrary) {
        return false;
    }
    BrushPresetPalette& user = m_userLibrary->m_favorites;
    // The test is whether the table exists, not whether it has rows, so a user who emptied the
    // favourites does not get the factory ones back.
    if (m_userLibrary->hasTable(user.name())) {
        return true;
    }
    BrushPresetPalette::Items rows;
    // The rows go to the user file first and the cache follows with tier 2 below, so a failed read
    // or write leaves the user's cached palette unchanged.
    if (!m_favorites.readAllRows(rows) || !savePalette(rows, &m_favorites)) {
        return false;
    }
    user.copyFrom(m_favorites, 2);
    return true;
}

bool BrushPresetDatabase::setFavorites(const std::vector<omString::IString>& brushIds, bool favoritesOnly, int tier) {
    // Walks down every layer that has a user library and gives each one a favourites table before
    // the deepest palette is changed. Without a user library the loop does not run and the deepest
    // library is this one.
    for (BrushPresetDatabase* library = this; library->m_userLibrary; library = library->m_userLibrary.get()) {
        library->ensureUserFavorites();
    }
    BrushPresetDatabase* deepest = deepestLibrary();
    if (!deepest->m_favorites.setBrushes(brushIds, tier)) {
        return false;
    }
    if (favoritesOnly) {
        return true;
    }
    // Reached only when favoritesOnly is false: the list also becomes the default palette. For a
    // library on its own, resetToFactoryDefaults() copies that palette back, so a later reset
    // restores this list.
    return deepest->m_favoritesFactoryDefaults.setBrushes(brushIds, tier);
}
