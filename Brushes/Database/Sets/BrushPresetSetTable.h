#pragma once
// A brush-set table ("BrushSet" and its factory twin): the sets in display order, with every change
// of a set turned into SQL. Sets are found by uuid. The op column carries the set composer's codes
// (0 factory, 1 added, 2 removed, 3 moved, 4 changed), stored as given.

#include <map>
#include <vector>

#include "Brushes/Database/Sets/BrushPresetSet.h"
#include "Brushes/Database/Tables/BrushPresetTableBase.h"

class BrushPresetSetTable : public BrushPresetTableBase {
public:
    using Sets = std::vector<om::RefPtr<BrushPresetSet>>;

    BrushPresetSetTable();
    ~BrushPresetSetTable() override { clearCache(); }

    void clearCache() override;
    int rewrite(BrushPresetConversionContext& context) override;
    bool load(std::uint32_t tier = 0) override;

    std::size_t setCount() const { return m_sets.size(); }
    om::RefPtr<BrushPresetSet> setAt(std::size_t i) const { return i < m_sets.size() ? m_sets[i] : nullptr; }
    BrushPresetSet* setByUuid(const omString::IString& uuid) const;
    int indexOfSet(const omString::IString& uuid) const;
    BrushPresetSet* findSetByName(const omString::IString& text) const;
    bool readAllRows(Sets& out);
    bool refreshSetText(BrushPresetSet* set);

    bool insertSetWith(BrushPresetSet* set, int op, double index);
    bool insertSetRow(BrushPresetSet* set, bool fetchId);
    bool updateSet(BrushPresetSet* set) { return set != nullptr && database() != nullptr && writeRow(set, false); }
    // Not direct goes through the library (the composer when a user library is attached).
    bool writeRow(BrushPresetSet* set, bool direct);
    bool updateSetIndex(BrushPresetSet* set, double index);
    bool updateSetIndexById(const omString::IString& uuid, double index);
    bool updateSetIndexAndOp(const omString::IString& uuid, int op, double index);
    bool deleteSetRow(const omString::IString& uuid) { return database() != nullptr && deleteByUuid(uuid); }

    bool addSet(BrushPresetSet* set, int position, int flags, bool renumber);
    bool removeSetAt(std::size_t position, int flags);
    bool removeSet(const omString::IString& uuid, int flags);
    bool moveSet(std::size_t from, int to, int flags);
    bool copyFrom(BrushPresetSetTable& source, bool fromMemory, int flags);

    const Sets& sets() const { return m_sets; }

private:
    void readRow(sqlite3_stmt* statement, BrushPresetSet& set, bool allColumns);
    bool bindSetValues(sqlite3_stmt* statement, BrushPresetSet* set, int op, double index);

    Sets m_sets;
    std::map<omString::IString, om::RefPtr<BrushPresetSet>> m_byUuid;
};
