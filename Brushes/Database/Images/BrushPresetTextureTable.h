#pragma once
// The "Textures" table: brush and paper textures as PNG with an 80 x 80 thumbnail, the image type in
// the low four bits of the flags (1 shape, 2 texture) and the kind bits in the filter type (1 brush
// texture, 2 paper texture). Loading reads only the small columns; images are read and decoded on
// first use. Ids are case-insensitive keys. The id column keeps its STRING declared type.

#include <map>
#include <vector>

#include "Brushes/Database/Images/RowOrderCopy.h"
#include "Brushes/Database/Tables/BrushPresetTableBase.h"

class ilKVMemoryImg;

class BrushPresetTextureTable : public BrushPresetTableBase {
public:
    class BrushTexture : public om::ReferenceCount {
    public:
        BrushTexture() = default;
        ~BrushTexture() override;

        ilImage* image(bool reversed);
        ilImage* thumbnail(bool reversed);
        bool makeThumbnail();
        om::RefPtr<BrushTexture> clone() const;

        omString::IString id;
        om::RefPtr<ilKVMemoryImg> textureImage;
        om::RefPtr<omData> imageData;
        om::RefPtr<ilKVMemoryImg> thumbnailImage;
        om::RefPtr<omData> thumbnailData;
        std::int32_t flags = 0;
        std::int32_t filterType = 1;
        bool imageFlipped = false;
        bool thumbnailFlipped = false;
        RowOrderCopy imageOtherOrder;
        RowOrderCopy thumbnailOtherOrder;
        omString::IString personalizedName;
        BrushPresetTextureTable* table = nullptr;
    };

    static constexpr std::int32_t kThumbnailSide = 80;

    BrushPresetTextureTable();
    ~BrushPresetTextureTable() override { clearCache(); }

    void clearCache() override;
    bool load(std::uint32_t version = 0) override;
    bool upgrade(int fromVersion, int toVersion) override;

    // Consumes the caller's reference; with phase 2, an id that is cached already is refused.
    bool addTexture(om::RefPtr<BrushTexture> row, int flags);
    bool insertTexture(BrushTexture* row);
    bool removeTexture(const omString::IString& id);
    bool renameTexture(const omString::IString& id, const omString::IString& name);
    BrushTexture* findTexture(const omString::IString& id) const;
    bool hasTexture(const omString::IString& id) const;
    std::uint64_t textureCount() const { return m_rows.size(); }
    BrushTexture* textureAt(std::uint64_t position) const;
    // The cached row's image; flags receives the row's whole flags value only when the id is cached.
    ilImage* textureImage(const omString::IString& id, std::int32_t* flags, bool reversed);
    ilImage* thumbnailImage(const omString::IString& id, std::int32_t* flags, bool reversed);
    bool fetchTextureData(BrushTexture* row, bool texture, bool thumbnail);

private:
    bool updateTexture(BrushTexture* row);
    static omString::IString key(const omString::IString& id);

    std::vector<om::RefPtr<BrushTexture>> m_rows;
    std::map<omString::IString, om::RefPtr<BrushTexture>> m_byId;
};
