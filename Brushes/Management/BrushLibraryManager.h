#pragma once
// The brush manager: the one object through which the program reaches the brush library. It owns the
// open library (factory library with the user library attached), opens it while the preference files
// are loaded, keeps brush command numbers and the command items of menus and the lagoon in step with
// the library's brushes, and hands out sets, icons and textures. Main thread only.
//
// It fills the preference files' manager interface (BrushManager.h); installBrushManager makes it the
// manager that interface answers.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "XML/PreferenceOwners/BrushManager.h"

class BrushPresetDatabase;
class ilImage;
struct TpBrushCommandInfo;

// A brush of a set listing.
struct BrushCommandItem {
    std::int32_t command = 0;
    omString::IString name;
    omString::IString icon;
};

// A set of a set listing with its brushes that load, in set order.
struct BrushSetEntry {
    std::size_t index = 0;
    omString::IString displayName;
    omString::IString name;
    std::vector<BrushCommandItem> items;
};

// Makes TpBrushManager::instance answer the brush library manager.
void installBrushManager();

class TpBrushLibraryManager final : public TpBrushManager {
public:
    // The process-wide manager, made on first use and kept until exit.
    static TpBrushLibraryManager& instance();

    TpBrushLibraryManager();
    ~TpBrushLibraryManager() override;
    TpBrushLibraryManager(const TpBrushLibraryManager&) = delete;
    TpBrushLibraryManager& operator=(const TpBrushLibraryManager&) = delete;

    // ---- library ---------------------------------------------------------------------------------
    // folder: the preference folder below the application-data folder.
    bool initializeLibrary(const omOS::Filename& folder) override;
    bool openLibrary(const omString::IString& path, const omString::IString& userFolder, bool registerCommands);
    void loadLegacyBrushPresets(const omOS::Filename& folder) override;
    void saveBrushCommands(const omOS::Filename& folder) override;
    // Closes the library's files; harmless when repeated. The application's shutdown list calls it.
    void close() override;
    static omString::IString lastError();
    bool exportLibrary(const omString::IString& path, bool rename);
    BrushPresetDatabase* library() const { return m_library.get(); }
    bool noUserLibrary() const { return m_noUserLibrary; }
    bool isReloading() const { return m_reloading; }
    void setReloading(bool on) { m_reloading = on; }

    // ---- sets ------------------------------------------------------------------------------------
    om::RefPtr<BrushPresetSet> brushSet(std::size_t index) const;
    BrushPresetSet* brushSetAt(int index) override;
    std::size_t brushSetCount() const;
    om::RefPtr<BrushPresetSet> brushSetByUuid(const omString::IString& uuid) const;
    omString::IString brushSetDisplayName(std::size_t index) const;
    std::size_t brushCountInSet(std::size_t index) const;
    std::size_t totalBrushCount() const;
    std::size_t currentSetBrushCount() const;
    omString::IString currentBrushSetName() const;
    bool isCurrentBrushSet(std::size_t index) const;
    void setCurrentBrushSet(const omString::IString& name);
    BrushPreset* defaultBrush(const omString::IString& brushId) override;

    // ---- brush commands --------------------------------------------------------------------------
    void registerBrushCommands();
    void fillBrushCommandItem(BrushPreset& brush, TpBrushCommandInfo& item) const;
    static omString::IString brushDisplayName(const BrushPreset& brush);
    bool hasBrushForCommand(std::uint32_t command) const;
    bool isBrushCommand(std::uint32_t command) const { return hasBrushForCommand(command); }
    om::RefPtr<BrushPreset> brushForCommand(std::uint32_t command) const;
    omString::IString brushNameForCommand(std::uint32_t command) const;
    int setIndexOfCommand(std::uint32_t command) const;
    std::uint32_t neighbourBrushCommand(std::uint32_t command, int removedSet) const;
    std::uint32_t commandOfCurrentSetBrush(std::size_t index) const;
    std::uint32_t commandOfBrushAt(std::size_t setIndex, std::size_t brushIndex) const;
    std::uint32_t firstBrushCommand() const;
    void currentSetCommands(std::vector<std::uint32_t>& commands) const;
    void brushCommandItems(std::map<std::int32_t, TpBrushCommandInfo>& items) const;
    bool brushSetList(std::vector<BrushSetEntry>& entries) const;
    bool isBlurCommand(std::uint32_t command) const { return mediaTypeIs(command, 12); }
    bool isSharpenCommand(std::uint32_t command) const { return mediaTypeIs(command, 13); }
    bool isSmearCommand(std::uint32_t command) const { return mediaTypeIs(command, 5); }
    bool isFloodFillCommand(std::uint32_t command) const { return mediaTypeIs(command, 10); }
    bool isFloodFillAllCommand(std::uint32_t command) const { return mediaTypeIs(command, 11); }
    bool isCommandInCurrentSet(std::uint32_t command) const;
    static bool isReservedBrushCommand(std::uint32_t command) { return command < 26; }

    // ---- icons and textures ----------------------------------------------------------------------
    omString::IString addIcon(ilImage* image, ilImage* hdImage, const omString::IString& personalizedName,
                              bool rowOrder);
    omString::IString addTexture(ilImage* image, const omString::IString& name, std::int32_t imageType,
                                 std::int32_t kinds, bool rowOrder);
    bool deleteIcon(const omString::IString& id);
    bool deleteTexture(const omString::IString& id);
    bool renameIcon(const omString::IString& id, const omString::IString& name);
    bool renameTexture(const omString::IString& id, const omString::IString& name);
    bool hasIcon(const omString::IString& id) override;
    bool isBuiltInIcon(const omString::IString& id) override;
    omString::IString iconPersonalizedName(const omString::IString& id) const;
    omString::IString texturePersonalizedName(const omString::IString& id) const;
    int textureImageType(const omString::IString& id) override;
    void iconList(std::vector<omString::IString>& ids, std::vector<omString::IString>& names, bool builtInOnly) const;
    void textureList(std::vector<omString::IString>& ids, std::vector<omString::IString>& names,
                     std::int32_t kindMask) const;
    om::RefPtr<ilImage> textureImage(const omString::IString& id, bool rowOrder);
    om::RefPtr<ilImage> textureThumbnailImage(const omString::IString& id, bool rowOrder);
    om::RefPtr<ilImage> iconImage(const omString::IString& id, float scale, bool rowOrder);
    // colour tints a shape texture's icon; null stands for opaque black.
    om::RefPtr<ilImage> brushIconForCommand(std::uint32_t command, float scale, bool rowOrder,
                                            const PaintColor* colour);
    om::RefPtr<ilImage> textureIcon(const omString::IString& textureId, std::int32_t textureType, bool hardnessEdge,
                                    bool doubleResolution, const PaintColor* colour);
    static omString::IString paletteIconName(const BrushPreset& brush);
    void purgeUnusedTextures();

    // Test and tool hook: the folder taken for the program's own folder (empty: the executable's).
    static void setProgramFolder(const omString::IString& folder);
    static omString::IString factoryLibraryPath();

    // ---- brush and set editing, brush packages -----------------------------------------------------
    // Changes made for the brush library window and the brush palette. Each goes through the library and
    // only then brings the command map and the command items in step; without a library, set or brush
    // they change nothing and answer false.
    static constexpr std::size_t kBrushSetCapacity = 36;
    // position: the place in the set (-1 = the end).
    bool newBrushCopy(std::uint32_t source, std::size_t setIndex, int position, bool doItYourself,
                      std::uint32_t& newCommand);
    // The copy lands right after the anchor's brush, at the end when the anchor is not in the set.
    bool copyBrushAfter(std::uint32_t source, std::uint32_t& newCommand, std::size_t setIndex, std::uint32_t anchor,
                        bool doItYourself);
    bool newCustomBrush(std::uint32_t mediaType, std::size_t setIndex, std::uint32_t anchor, std::uint32_t& newCommand);
    bool deleteBrush(std::uint32_t command);
    bool deleteBrushSet(std::size_t index);
    // An empty set under uniqueSetName(wanted) at position (-1 = the end).
    bool newBrushSet(const omString::IString& wanted, int position);
    omString::IString uniqueSetName(const omString::IString& wanted) const;
    bool isNotBasicSet(std::size_t index) const;
    bool isBrushSetFull(std::size_t index) const;
    // anchor: the command of the brush the moved one goes before, or -1 for the end.
    bool moveBrush(std::uint32_t command, std::size_t targetSet, std::int64_t anchor);
    bool moveBrushSet(std::size_t from, std::size_t to);
    void renameBrushSet(std::size_t index, const omString::IString& name);
    // Back to the factory library; command numbers start again only when the library was reset.
    void resetBrushLibrary();
    bool saveBrush(BrushPreset* brush);

    // Brush packages (".qelbrushes": a ZIP of the set's brush XML, TIFF textures and PNG icons).
    // Result codes of an import.
    enum ImportResult : int { kImported = 0, kUnsupportedVersion = 1, kNotBrushFile = 2, kLibraryRefused = 3,
                              kCannotImport = 4 };
    bool exportBrushSetToFile(std::size_t index, const omString::IString& path);
    // The package replaces path only once it is complete.
    bool exportBrushSet(std::size_t index, const omString::IString& path);
    // Writes the textures, paper textures and icons of the brushes into folder, each file once; files
    // receives the paths written. False when an image cannot be written or its name is not a plain
    // file name.
    bool writeBrushImages(const std::vector<om::RefPtr<BrushPreset>>& brushes, const omString::IString& folder,
                          std::vector<omString::IString>& files);
    // A package (".qelbrushes", ".zip") or a brush XML file into new sets after the set at position
    // (-1 = at the end), all in one transaction; indices receives the new sets' indices.
    int importBrushFile(const omString::IString& path, int position, std::vector<std::uint64_t>& indices);
    int importBrushXML(int position, const omString::IString& path);

private:
    bool mediaTypeIs(std::uint32_t command, std::int32_t mediaType) const;
    void registerSetBrushes(BrushPresetDatabase& library, bool unregister);

    std::unique_ptr<BrushPresetDatabase> m_library;
    std::vector<std::uint64_t> m_importedSetIndices;
    om::RefPtr<ilImage> m_placeholderIcon;
    om::RefPtr<ilImage> m_placeholderIcon2x;
    bool m_noUserLibrary = false;
    bool m_reloading = false;
    om::RefPtr<BrushPresetSet> m_borrowedSet;  // keeps the set brushSetAt lends alive
    om::RefPtr<BrushPreset> m_borrowedDefaults;
};
