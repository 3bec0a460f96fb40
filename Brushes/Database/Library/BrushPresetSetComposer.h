#pragma once
// The composed list of brush sets that a factory library with a user library shows: the factory sets
// with the user library's op-coded set and membership rows applied, and every edit of that list.
//
// Op codes of the user rows: 0 as shipped (no row), 1 added by the user, 2 removed, 3 moved (sets: also
// changed), 4 changed in place (sets only). Positions of sets ([index]) and of brushes in a set
// ([setIndex]) are sort keys; new entries take midpoints between their neighbours, and a run that gets
// too dense is spread out between the nearest anchored entries.
//
// An edit writes rows of the user library only, in one transaction (a savepoint when the caller holds
// one), and changes memory after the commit so that the list, the id map, the operation maps and the
// user tables' caches equal what composing the files again gives.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Brushes/Database/Sets/BrushPresetSet.h"

class BrushPresetDatabase;
class BrushPresetSetTable;
class BrushPresetSetMapTable;
class BrushPresetTable;

class BrushPresetSetComposer {
public:
    // Brush id to the op of its membership row in one set.
    class BrushOperationMap : public om::ReferenceCount {
    public:
        std::map<omString::IString, std::int32_t> ops;
    };
    using Sets = std::vector<om::RefPtr<BrushPresetSet>>;

    static constexpr double kLowerBound = 0.0;
    static constexpr double kUpperBound = 100.0;
    static constexpr double kCollisionDistance = 1e-6;
    // The id the migration of older brush sets gives the "Basic" set, and the factory set it stands for.
    static constexpr const char16_t* kRetiredBasicSetId = u"349D3148430CEF2EF328DC891787B36F";
    static constexpr const char16_t* kBasicSetId = u"CC2C0AE640963784A2FA03A138C65916";

    // Empties the composer and borrows the tables of the two libraries (none for a missing library).
    void attach(BrushPresetDatabase* factory, BrushPresetDatabase* user);
    // Empties the composer and lets go of both libraries.
    void reset() { attach(nullptr, nullptr); }
    void clear();
    // Rebuilds the list from the tables' caches; answers the number of sets.
    std::size_t compose();

    std::size_t setCount() const { return m_sets.size(); }
    om::RefPtr<BrushPresetSet> setAt(std::size_t i) const { return i < m_sets.size() ? m_sets[i] : nullptr; }
    om::RefPtr<BrushPresetSet> findSetByName(const omString::IString& name) const;
    // Through the id map, so the retired "Basic" id finds the factory set too.
    om::RefPtr<BrushPresetSet> findSetByUuid(const omString::IString& uuid) const;
    // The brush of the first set in list order that yields one (loading it on demand), and that set.
    om::RefPtr<BrushPreset> findBrush(const omString::IString& brushId, om::RefPtr<BrushPresetSet>* holder = nullptr);
    void mapRetiredSetIds();
    const Sets& sets() const { return m_sets; }
    // The recorded op of a brush in a set (0 without an entry); null map for a set without entries.
    std::int32_t brushOp(const omString::IString& setUuid, const omString::IString& brushId) const;
    const std::map<omString::IString, om::RefPtr<BrushOperationMap>>& operationMaps() const { return m_operations; }

    // ---- positions ---------------------------------------------------------------------------------
    static double midpointPosition(int index, int count, double atIndex, double before);
    // Spread the non-anchored sets (op other than 0 and 4) around start between their anchors.
    bool respreadSetPositions(int start);
    // The same for the brushes of a set; anchored are the brushes whose row op is 0 or 4.
    bool respreadBrushPositions(BrushPresetSet* set, int start);

    // ---- edits ------------------------------------------------------------------------------------
    bool addBrush(BrushPreset* brush, const omString::IString& setUuid, bool custom, int itemIndex, bool inTransaction,
                  BrushPreset* templateBrush);
    bool removeBrushFromSet(BrushPresetSet* set, BrushPreset* brush, int op, int phases);
    bool deleteBrush(const omString::IString& brushId);
    bool removeSetBrushes(BrushPresetSet* set, int phases);
    bool moveBrush(const omString::IString& brushId, std::size_t targetSet, int itemIndex);
    bool moveBrushToSet(const omString::IString& brushId, const omString::IString& targetSetUuid, int itemIndex);
    bool addSet(BrushPresetSet* set, int index, int phases);
    // alsoWrite runs inside the move's transaction: its rows land with the move or not at all.
    bool moveSet(std::size_t from, std::size_t to, const std::function<bool()>& alsoWrite = {});
    bool deleteSetAt(std::size_t index);
    bool deleteSet(const omString::IString& uuid);
    bool saveSet(BrushPresetSet* set);
    // The first set that holds the brush's id takes the new object.
    void refreshBrush(BrushPreset* brush);
    bool clearSet(const omString::IString& uuid);

private:
    struct RowChange {
        enum Kind { kInsertMember, kUpdateMember, kMemberIndex, kDeleteMember, kInsertSet, kUpdateSet, kSetIndex, kDeleteSet };
        Kind kind;
        omString::IString brushId;
        omString::IString setUuid;
        std::int32_t op = 0;
        double index = 0;
        om::RefPtr<BrushPresetSet> set;
    };
    class Write;

    BrushOperationMap& operationsOf(const omString::IString& setUuid);
    void eraseOp(const omString::IString& setUuid, const omString::IString& brushId);
    bool isBrushAnchored(BrushPresetSet* set, const omString::IString& brushId);
    void neighbours(const BrushPresetSet& set, int itemIndex, double& atIndex, double& before) const;
    std::vector<om::RefPtr<BrushPresetSet>> setsThatWouldRegain(BrushPresetSet* set, const omString::IString& brushId);
    // The set a move row takes its brush from: the first holder in the order the sets were shipped
    // and made, which moving sets does not change. needsBrush: only a holder that yields the brush.
    om::RefPtr<BrushPresetSet> moveSource(const omString::IString& brushId, bool needsBrush);
    bool addedWithoutNewId(const BrushPreset* brush) const;
    bool removeRows(BrushPresetSet* set, BrushPreset* brush, int op);
    void removeInMemory(BrushPresetSet* set, BrushPreset* brush, int op, bool keepItem);
    int indexInList(const BrushPresetSet* set) const;
    void rebuildIdMap();

    // Row writes recorded until the commit, then mirrored into the user tables' caches.
    bool insertMember(const omString::IString& brushId, const omString::IString& setUuid, int op, double index);
    bool updateMember(const omString::IString& brushId, const omString::IString& setUuid, int op, double index);
    bool updateMemberIndex(const omString::IString& brushId, const omString::IString& setUuid, double index);
    bool deleteMember(const omString::IString& brushId, const omString::IString& setUuid);
    bool insertSetRow(BrushPresetSet* set, int op, double index);
    bool updateSetRow(BrushPresetSet* set);
    bool updateSetIndexAndOp(const omString::IString& uuid, int op, double index);
    bool updateSetIndex(const omString::IString& uuid, double index);
    bool deleteSetRow(const omString::IString& uuid);
    void applyPending();

    Sets m_sets;
    std::map<omString::IString, om::RefPtr<BrushPresetSet>> m_byUuid;
    std::map<omString::IString, om::RefPtr<BrushOperationMap>> m_operations;
    BrushPresetSetTable* m_baseSets = nullptr;
    BrushPresetSetMapTable* m_baseMap = nullptr;
    BrushPresetSetTable* m_userSets = nullptr;
    BrushPresetSetMapTable* m_userMap = nullptr;
    BrushPresetTable* m_userBrushes = nullptr;
    BrushPresetTable* m_userCustom = nullptr;
    BrushPresetTable* m_userCustomDefaults = nullptr;
    BrushPresetDatabase* m_factory = nullptr;
    BrushPresetDatabase* m_user = nullptr;
    std::vector<RowChange> m_pending;
};
