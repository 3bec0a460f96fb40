#pragma once
// One brush library file: its SQLite connection, its thirteen table objects and at most one attached
// user library. The factory library is opened read-only with the user library attached; every change
// goes to the deepest library (the user library when one is attached), and every lookup asks the user
// library first.
//
// Used on one thread at a time (the main thread, or the worker of the brush migration while the main
// thread waits); it starts no thread and takes no lock. The last error is one process-wide text.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Brushes/Database/Images/BrushPresetIconTable.h"
#include "Brushes/Database/Images/BrushPresetTextureTable.h"
#include "Brushes/Database/Library/BrushPresetConversionContext.h"
#include "Brushes/Database/Library/BrushPresetSetComposer.h"
#include "Brushes/Database/Sets/BrushPresetSet.h"
#include "Brushes/Database/Sets/BrushPresetSetMapTable.h"
#include "Brushes/Database/Sets/BrushPresetSetTable.h"
#include "Brushes/Database/Tables/BrushPresetConfig.h"
#include "Brushes/Database/Tables/BrushPresetPalette.h"
#include "Brushes/Database/Tables/BrushPresetTable.h"
#include "Brushes/Presets/BrushPreset.h"

struct sqlite3;
class ilImage;

// Installs the library's answers to what presets ask of their library (images, version, reset);
// every library object does this on construction.
void installBrushDatabaseServices();

// "UserBrushes_v%d.sqlite3"; -1 stands for the current version 103.
omString::IString userLibraryFileName(int version);

class BrushPresetDatabase {
public:
    static constexpr int kCurrentVersion = 103;
    static constexpr std::uint32_t kLibraryTier = 20;
    using IdGenerator = omString::IString& (*)(omString::IString& out);

    BrushPresetDatabase();
    ~BrushPresetDatabase();
    BrushPresetDatabase(const BrushPresetDatabase&) = delete;
    BrushPresetDatabase& operator=(const BrushPresetDatabase&) = delete;

    // ---- module ----------------------------------------------------------------------------------
    // A temporary folder given replaces the engine's current one; null leaves it. releaseModule gives
    // the folder text back, so the two may pair up any number of times in a process.
    static void initializeModule(IdGenerator generator, const char* temporaryFolder);
    static void releaseModule();
    static void logSqliteMessage(void* argument, int errorCode, const char* message);
    static omString::IString& newId(omString::IString& out);
    static omString::IString lastError();
    static void setLastError(const omString::IString& text);
    // The folder text ending in exactly one separator; empty for an empty or separator-only text.
    static omString::IString normalizeFolder(const omString::IString& folder);
    // 103 or 100 when that user library file exists in the folder, else -1.
    static int findUserLibraryVersion(const omString::IString& folder);
    // Makes the user library of a folder in one step: a new library written under a scratch name
    // beside it, filled, and renamed into place only when both succeeded. False leaves no file.
    static bool createUserLibrary(const omString::IString& folder,
                                  const std::function<bool(BrushPresetDatabase& user)>& fill);

    // ---- file ------------------------------------------------------------------------------------
    bool open(const omString::IString& path, const omString::IString& userFolder);
    bool attachUserLibrary();
    void close();

    sqlite3* handle() const { return m_connection; }
    int textEncoding() const { return m_textEncoding; }
    int userVersion() const { return m_userVersion; }
    int version() const { return m_userVersion; }
    BrushPresetDatabase* userLibrary() const { return m_userLibrary.get(); }
    BrushPresetDatabase* parentLibrary() const { return m_parentLibrary; }
    bool hasTable(const omString::IString& name) const;
    void addTableName(const omString::IString& name);
    void removeTableName(const omString::IString& name);
    const omString::IString& userFolder() const { return m_userFolder; }
    // The library that receives changes: the user library when one is attached, else this one.
    BrushPresetDatabase* deepestLibrary() { return m_userLibrary ? m_userLibrary.get() : this; }
    // In one transaction: the version-100 tables gain their version-103 columns, user_version 103.
    bool upgradeFrom100();
    bool setRowsReadable();
    bool writeUserVersion();

    // ---- transactions (no nesting; forwarded to the user library when one is attached) ------------
    int beginTransaction();
    int commitTransaction();
    int rollbackTransaction();

    // ---- loading -----------------------------------------------------------------------------------
    bool loadBrushes();
    bool loadImages();
    bool loadSets();

    // ---- brushes -------------------------------------------------------------------------------------
    om::RefPtr<BrushPreset> findBrush(const omString::IString& id);
    om::RefPtr<BrushPreset> findBrushIn(const omString::IString& id, int mask);
    om::RefPtr<BrushPreset> findBrushDefaults(const omString::IString& id, int mask);
    om::RefPtr<BrushPreset> findFactoryDefaults(const omString::IString& id);
    om::RefPtr<BrushPreset> brushAt(std::size_t i);
    std::size_t brushCount() const;
    om::RefPtr<ilImage> defaultsIconImage(BrushPreset* brush, int variant, bool rowOrder);
    om::RefPtr<ilImage> defaultsTextureImage(BrushPreset* brush, std::int32_t* flags, bool rowOrder);
    om::RefPtr<ilImage> defaultsPaperTextureImage(BrushPreset* brush, std::int32_t* flags, bool rowOrder);

    // ---- sets -----------------------------------------------------------------------------------------
    std::size_t brushSetCount() const;
    om::RefPtr<BrushPresetSet> brushSetAt(std::size_t i) const;
    om::RefPtr<BrushPresetSet> findBrushSet(const omString::IString& name) const;
    BrushPresetSetTable* setTable(bool factory) { return factory ? &m_setFactoryDefaults : &m_sets; }
    BrushPresetSetMapTable* membershipTable(bool factory) { return factory ? &m_mapFactoryDefaults : &m_map; }
    BrushPresetSetComposer& composer() { return m_composer; }

    // ---- favourites ------------------------------------------------------------------------------------
    std::size_t favoriteCount(bool ownOnly) const;
    om::RefPtr<BrushPreset> favoriteBrushAt(std::size_t i, bool ownOnly);
    BrushPresetPalette& favorites(bool factory) { return factory ? m_favoritesFactoryDefaults : m_favorites; }

    // ---- current brush set -------------------------------------------------------------------------------
    omString::IString currentBrushSetName() const;
    om::RefPtr<BrushPresetSet> currentBrushSet();
    bool setCurrentBrushSet(const omString::IString& name);
    BrushPresetConfig& configurations() { return m_config; }

    // ---- icons and textures ----------------------------------------------------------------------------
    om::RefPtr<ilImage> iconImage(const omString::IString& id, int variant, bool rowOrder);
    om::RefPtr<ilImage> ownIconImage(const omString::IString& id, int variant, bool rowOrder);
    std::size_t iconCount() const;
    om::RefPtr<BrushPresetIconTable::BrushIcon> iconAt(std::size_t i) const;
    omString::IString iconName(const omString::IString& id) const;
    bool hasIcon(const omString::IString& id) const;
    bool isBuiltInIcon(const omString::IString& id) const;
    bool renameIcon(const omString::IString& id, const omString::IString& name);
    bool removeIcon(const omString::IString& id);
    om::RefPtr<ilImage> textureImage(const omString::IString& id, std::int32_t* flags, bool rowOrder);
    om::RefPtr<ilImage> ownTextureImage(const omString::IString& id, std::int32_t* flags, bool rowOrder);
    om::RefPtr<ilImage> textureThumbnail(const omString::IString& id, std::int32_t* flags, bool rowOrder);
    om::RefPtr<ilImage> ownTextureThumbnail(const omString::IString& id, std::int32_t* flags, bool rowOrder);
    std::size_t textureCount(bool withUser) const;
    om::RefPtr<BrushPresetTextureTable::BrushTexture> textureAt(std::size_t i) const;
    std::int32_t textureFlags(const omString::IString& id) const;
    std::int32_t textureFilterType(const omString::IString& id) const;
    omString::IString textureName(const omString::IString& id) const;
    bool hasTexture(const omString::IString& id) const;
    bool renameTexture(const omString::IString& id, const omString::IString& name);
    bool removeTexture(const omString::IString& id);
    BrushPresetIconTable& icons() { return m_icons; }
    BrushPresetTextureTable& textures() { return m_textures; }

    // ---- saving ----------------------------------------------------------------------------------------
    bool saveBrush(BrushPreset* brush, BrushPresetTableBase* table);
    bool saveBrushStamps(BrushPreset* brush, BrushPresetTableBase* table);
    bool saveBrushSet(BrushPresetSet* set, BrushPresetSetTable* table);
    bool savePalette(const std::vector<om::RefPtr<BrushPresetPalette::Item>>& items, BrushPresetPalette* table);
    bool setFavorites(const std::vector<omString::IString>& brushIds, bool favoritesOnly, int tier);
    bool ensureUserFavorites();
    // Restores a brush from its default copy: keepPersonalizedName non-zero keeps the brush's own name,
    // mask selects the parameter groups. With a user library and the full mask the user copy goes.
    bool resetBrushToDefaults(const omString::IString& id, int keepPersonalizedName, int mask);
    // New icon and texture rows (in the user library when one is attached); the images are copied.
    bool addIcon(ilImage* icon, ilImage* hdIcon, const omString::IString& id, const omString::IString& personalizedName);
    bool addTexture(ilImage* image, const omString::IString& id, std::int32_t kind);

    BrushPresetTable& brushTable(bool factory, bool custom);
    const std::vector<BrushPresetTableBase*>& tableList() const { return m_tableList; }
    BrushPresetConversionContext& conversionContext() { return m_conversion; }

    // ---- brush and set editing ------------------------------------------------------------------------
    // With a user library attached every set edit goes through the composer and writes user rows only;
    // without one the library's own tables are written. Each edit writes its rows in one transaction,
    // commits, and only then changes memory. Brush ids: with newId clear a brush keeps its id (an id-less
    // brush takes its name); with newId set, or without id and name, it becomes "Custom_" + a new id.
    // The template brush of a media type; the media-type templates install theirs.
    using MediaTypeBrushMaker = om::RefPtr<BrushPreset>& (*)(om::RefPtr<BrushPreset>& holder, std::uint32_t mediaType,
                                                              bool custom);
    static void setMediaTypeBrushMaker(MediaTypeBrushMaker maker);
    // Reloads the set, membership and favourites tables and composes the set list (also after a failed
    // transaction that a caller held around several edits).
    std::size_t composeSets();
    om::RefPtr<BrushPreset> addBrush(BrushPreset* brush, const omString::IString& setUuid, bool newId, int index,
                                     BrushPreset* defaults, bool callerHoldsTransaction);
    om::RefPtr<BrushPreset> addBrushToLibrary(BrushPreset* brush, const omString::IString& setUuid, bool newId, int index,
                                              bool requireSet, bool callerHoldsTransaction, BrushPreset* defaults);
    bool addExistingBrushToSet(BrushPreset* brush, const omString::IString& setUuid, int index,
                               bool callerHoldsTransaction);
    // The brush's rows (and its default copy's, for a custom brush or outside a user library) and its
    // membership at index with the position; a user library files the membership as added by the user.
    bool insertBrush(BrushPreset* brush, const omString::IString& setUuid, bool custom, int index,
                     bool callerHoldsTransaction, BrushPreset* defaults, double position);
    om::RefPtr<BrushPreset> newCustomBrush(std::uint32_t mediaType, const omString::IString& setUuid,
                                           const omString::IString& personalizedName, int index,
                                           const omString::IString& thumbnail);
    om::RefPtr<BrushPreset> duplicateBrush(const omString::IString& sourceId, const omString::IString& setUuid,
                                           const omString::IString& personalizedName, int index, bool customize,
                                           const omString::IString& thumbnail);
    bool deleteBrush(const omString::IString& id);
    // position: the place in the target set (-1 = the end).
    bool moveBrush(const omString::IString& id, std::size_t targetSet, int position);
    // tier -1 gives the library's tier 20.
    om::RefPtr<BrushPresetSet> addBrushSet(const omString::IString& name, const omString::IString& personalizedName,
                                           const omString::IString& uuid, int index, int tier);
    bool deleteBrushSet(std::size_t index, bool deleteBrushes);
    bool moveBrushSet(std::size_t index, std::size_t target);
    // New icon and texture rows of the user (in the user library when one is attached); an empty id
    // receives a generated one, written back. A texture id the library has already is replaced by a
    // fresh one that is not written back.
    bool addIcon(ilImage* icon, ilImage* hdIcon, omString::IString& id, const omString::IString& personalizedName,
                 bool flip, std::int32_t flags);
    bool addTexture(ilImage* image, omString::IString& id, std::int32_t flags, std::int32_t filterType,
                    const omString::IString& personalizedName, bool flip);
    // ---- whole-library conversion, reset, import and export ------------------------------------------
    // What an import reports its progress to: the current value and a new one.
    class Progress {
    public:
        virtual ~Progress() = default;
        virtual float progressValue() const = 0;
        virtual void setProgressValue(float value) = 0;
    };
    // The display name of a brush id, for favourites duplicated without a personalized name.
    using BrushNameFunction = omString::IString (*)(const omString::IString& id);
    using IdMap = std::map<omString::IString, omString::IString>;

    // A version 7 or 8 library rewritten in the current layout, inside the caller's transaction.
    bool rewriteTables();
    // After loading: the user library first, then a version 7 or 8 library converted in one
    // transaction (a failure rolls back and reloads every table from the file), then the sets composed.
    bool upgradeContents();
    // The library back to its factory state; with a user library attached only the user library changes.
    bool resetToFactoryDefaults();
    // The brushes, sets, textures and favourites of another library file added to the user library,
    // in one transaction: a failure leaves the user library and its caches as they were. alsoWrite adds
    // rows of the caller's to that transaction (they are cached with the reload that follows).
    bool importLibrary(const omString::IString& path, BrushNameFunction brushName, Progress* progress, float share,
                       const std::function<bool(BrushPresetDatabase& user)>& alsoWrite = {});
    // A clone of the brush into the target's Brush and BrushFactoryDefaults tables.
    bool copyBrushTo(BrushPreset* brush, BrushPresetDatabase* target, bool custom, bool rename, const IdMap& iconIds,
                     const IdMap& textureIds, omString::IString& newId);
    void purgeUnusedTextures();
    bool dropAllTables();
    // Everything the user sees written into a new library file, which replaces the target only once it
    // is complete; on failure the target stays as it was and error holds the reason.
    bool exportLibrary(const omString::IString& targetPath, bool rename, omString::IString& error);

    // ---- changes of several edits under one caller-held transaction ---------------------------------
    // After the caller rolled its transaction back: every cache of the library that takes changes is
    // read again from its file and the sets composed anew, so edits made inside the rolled-back
    // transaction leave nothing behind in memory.
    bool reloadAfterRollback();

private:
    void bindTables();
    bool openOnce(const omString::IString& path, const omString::IString& userFolder, bool& damaged);
    bool saveBrushWith(BrushPreset* brush, BrushPresetTableBase* table, bool stampsOnly);
    int runTransactionStatement(const char* text);

    // ---- brush and set editing ----
    bool applyIdRule(BrushPreset& brush, bool newId) const;
    bool removeBrushRows(BrushPreset& brush, bool keepMemberships, int phases);
    // ---- whole-library conversion, reset, import and export ------------------------------------------
    // Memory made equal to the file after a rolled-back change: version, table names and every loaded
    // table read again (the user library's too).
    bool reloadFromFile();
    bool exportInto(BrushPresetDatabase& target, bool rename, omString::IString& error);

    sqlite3* m_connection = nullptr;
    BrushPresetTable m_brushes;
    BrushPresetTable m_brushFactoryDefaults;
    BrushPresetTable m_customBrushes;
    BrushPresetTable m_customBrushDefaults;
    BrushPresetSetMapTable m_map;
    BrushPresetSetMapTable m_mapFactoryDefaults;
    BrushPresetPalette m_favorites;
    BrushPresetPalette m_favoritesFactoryDefaults;
    BrushPresetSetTable m_sets;
    BrushPresetSetTable m_setFactoryDefaults;
    BrushPresetIconTable m_icons;
    BrushPresetTextureTable m_textures;
    BrushPresetConfig m_config;
    BrushPresetSetComposer m_composer;
    int m_userVersion = -1;
    std::set<omString::IString> m_tableNames;
    int m_textEncoding = 1;
    om::RefPtr<BrushPresetSet> m_currentSet;
    omString::IString m_userFolder;
    BrushPresetConversionContext m_conversion;
    std::vector<BrushPresetTableBase*> m_tableList;
    std::unique_ptr<BrushPresetDatabase> m_userLibrary;
    BrushPresetDatabase* m_parentLibrary = nullptr;
};
