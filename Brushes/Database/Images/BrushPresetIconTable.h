#pragma once
// The "Icons" table: brush icons at normal and double resolution as PNG, a personalized name and
// flags (bit 0: added by the user). Loading reads only the small columns; an image is read from the
// file, decoded and kept the first time it is asked for. Ids are case-insensitive keys.

#include <map>
#include <vector>

#include "Base/Thread/Mutex.h"
#include "Brushes/Database/Images/RowOrderCopy.h"
#include "Brushes/Database/Tables/BrushPresetTableBase.h"

class ilKVMemoryImg;

class BrushPresetIconTable : public BrushPresetTableBase {
public:
    class BrushIcon : public om::ReferenceCount {
    public:
        BrushIcon() = default;
        ~BrushIcon() override;

        // The image in the asked row order (the other order a copy of its own), decoded on first use; none
        // when the row holds no decodable PNG. The row keeps its reference.
        ilImage* image(bool doubleResolution, bool reversed);

        omString::IString id;
        om::RefPtr<ilKVMemoryImg> imageNormal;
        om::RefPtr<ilKVMemoryImg> imageHD;
        om::RefPtr<omData> imageData;
        om::RefPtr<omData> imageHDData;
        bool imageFlipped = false;
        bool imageHDFlipped = false;
        RowOrderCopy imageOtherOrder;
        RowOrderCopy imageHDOtherOrder;
        std::int32_t flags = 0;
        omString::IString personalizedName;
        BrushPresetIconTable* table = nullptr;
        Mutex lock;
    };

    BrushPresetIconTable();
    ~BrushPresetIconTable() override { clearCache(); }

    void clearCache() override;
    bool load(std::uint32_t version = 0) override;

    // Consumes the caller's reference; phase 1 writes a row whose id is not cached, phase 2 caches it.
    bool addIcon(om::RefPtr<BrushIcon> row, int flags);
    bool insertIcon(BrushIcon* row);
    bool removeIcon(const omString::IString& id);
    bool renameIcon(const omString::IString& id, const omString::IString& name);
    BrushIcon* findIcon(const omString::IString& id) const;
    bool hasIcon(const omString::IString& id) const;
    std::uint64_t iconCount() const { return m_rows.size(); }
    BrushIcon* iconAt(std::uint64_t position) const;
    bool fetchIconData(BrushIcon* row, bool doubleResolution);

private:
    bool updateIcon(BrushIcon* row);
    static omString::IString key(const omString::IString& id);

    std::vector<om::RefPtr<BrushIcon>> m_rows;
    std::map<omString::IString, om::RefPtr<BrushIcon>> m_byId;
};
