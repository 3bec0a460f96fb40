// What a preset asks of its library, answered by the brush database: the table's library and custom
// flag, the reset from the default copy, the default copy's images, the library's version, owner and
// user library, its named icons and textures, and PNG decoding.

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sql/SqlHelpers.h"
#include "Brushes/Presets/BrushPresetLibrary.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

class BrushDatabaseServices final : public BrushPresetLibraryServices {
public:
    BrushPresetDatabase* database(const BrushPresetTableBase& table) override { return table.database(); }
    bool isCustom(const BrushPresetTableBase& table) override { return table.isCustom(); }
    bool resetBrush(BrushPresetTableBase& table, BrushPreset& preset, bool keepPersonalizedName,
                    int32_t mask) override {
        BrushPresetDatabase* db = table.database();
        // The reset runs on the root library, which answers for its user library.
        while (db != nullptr && db->parentLibrary() != nullptr) {
            db = db->parentLibrary();
        }
        return db != nullptr && db->resetBrushToDefaults(preset.getId(), keepPersonalizedName ? 1 : 0, mask);
    }
    // The stores keep the images they hand out, so the borrowed pointers stay valid while the row is cached.
    ilImage* libraryIconImage(BrushPresetTableBase& table, BrushPreset& preset, bool hd, bool flip) override {
        return table.libraryIconImage(&preset, hd ? 1 : 0, flip).get();
    }
    ilImage* libraryTextureImage(BrushPresetTableBase& table, BrushPreset& preset, int32_t& kind,
                                 bool flip) override {
        return table.libraryTextureImage(&preset, &kind, flip).get();
    }
    ilImage* libraryPaperTextureImage(BrushPresetTableBase& table, BrushPreset& preset, int32_t& kind,
                                      bool flip) override {
        return table.libraryPaperTextureImage(&preset, &kind, flip).get();
    }
    int32_t version(const BrushPresetDatabase& library) override { return library.version(); }
    BrushPresetDatabase* ownerLibrary(const BrushPresetDatabase& library) override { return library.parentLibrary(); }
    BrushPresetDatabase* userLibrary(const BrushPresetDatabase& library) override { return library.userLibrary(); }
    ilImage* findIconImage(BrushPresetDatabase& library, const omString::IString& name, bool hd, bool flip) override {
        return library.ownIconImage(name, hd ? 1 : 0, flip).get();
    }
    ilImage* findTextureImage(BrushPresetDatabase& library, const omString::IString& name, int32_t& kind,
                              bool flip) override {
        if (!library.textures().hasTexture(name)) {
            return nullptr;
        }
        std::int32_t flags = 0;
        ilImage* image = library.ownTextureImage(name, &flags, flip).get();
        if (image != nullptr) {
            kind = flags;
        }
        return image;
    }
    om::RefPtr<ilImage> decodeImage(const omData& block) override {
        om::RefPtr<ilKVMemoryImg> image;
        if (!omDataToImage(&block, image)) {
            return nullptr;
        }
        return om::RefPtr<ilImage>(image.get());
    }
};

}  // namespace

void installBrushDatabaseServices() {
    static BrushDatabaseServices services;
    installBrushPresetLibraryServices(&services);
}
