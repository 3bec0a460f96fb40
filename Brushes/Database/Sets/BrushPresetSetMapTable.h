#pragma once
// A membership table ("Brush_BrushSet_Map" and its factory twin): which brush stands in which set, in
// which order. A membership is the pair of brush id and set uuid; the op column carries the set
// composer's codes (0 delivered, 1 added, 2 removed, 3 moved). Loading fills the sets of the set table
// of the same kind, which must have been loaded just before.

#include <map>
#include <vector>

#include "Brushes/Database/Sets/BrushPresetSet.h"
#include "Brushes/Database/Tables/BrushPresetTableBase.h"

class BrushPresetSetTable;

class BrushPresetSetMapTable : public BrushPresetTableBase {
public:
    class BrushPresetSetMapItem : public om::ReferenceCount {
    public:
        omString::IString brushUUID;
        omString::IString setUUID;
        double setIndex = 0;
        std::int32_t op = 0;
    };
    using Memberships = std::vector<om::RefPtr<BrushPresetSetMapItem>>;
    using Renames = std::map<omString::IString, omString::IString>;

    BrushPresetSetMapTable();
    ~BrushPresetSetMapTable() override { clearCache(); }

    void clearCache() override { m_memberships.clear(); }
    int rewrite(BrushPresetConversionContext& context) override;
    bool load(std::uint32_t tier = 0) override;

    void setBrushTableName(const omString::IString& name) { m_brushTableName = name; }
    const omString::IString& brushTableName() const { return m_brushTableName; }
    bool readAllRows(Memberships& out);
    std::int64_t rowCount();
    bool membershipOp(const omString::IString& brushId, const omString::IString& setId, std::int32_t& op);
    const Memberships& memberships() const { return m_memberships; }

    bool insertMembershipRow(const omString::IString& brushId, const omString::IString& setId, int op, double setIndex);
    bool updateMembershipIndexAndOp(const omString::IString& brushId, const omString::IString& setId, int op,
                                    double setIndex);
    bool updateMembershipIndex(const omString::IString& brushId, const omString::IString& setId, double setIndex);
    bool deleteMembershipRow(const omString::IString& brushId, const omString::IString& setId);
    bool deleteSetMemberships(const omString::IString& setId);
    bool deleteMembershipsOfSets();

    bool addBrushToSet(BrushPreset* preset, const omString::IString& setId, int position, int flags, int op,
                       double index);
    bool removeBrush(const omString::IString& brushId, const omString::IString& setId, int flags);
    bool moveBrushInSet(const omString::IString& brushId, const omString::IString& setId, int position, int flags,
                        int mode, int kind, double index);
    bool copyFrom(BrushPresetSetMapTable& source, bool fromMemory, int flags, const Renames* renames, bool renumber);

    // ---- rows the set composer wrote, mirrored into the cache in file order ----
    void cacheRow(const omString::IString& brushId, const omString::IString& setId, int op, double setIndex);
    // op -1 keeps each row's op.
    void cacheRowChange(const omString::IString& brushId, const omString::IString& setId, int op, double setIndex);
    void uncacheRow(const omString::IString& brushId, const omString::IString& setId);

private:
    BrushPresetSetTable* sameKindSets() const;
    om::RefPtr<BrushPresetSetMapItem> readItem(sqlite3_stmt* statement) const;
    bool runPair(const omString::IString& text, const omString::IString& brushId, const omString::IString& setId);
    static void sortMemberships(Memberships& list);

    Memberships m_memberships;
    omString::IString m_brushTableName;
};
