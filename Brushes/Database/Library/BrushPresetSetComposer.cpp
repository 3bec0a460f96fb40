/*
 * Builds the list of brush sets the user sees by laying the rows of the user library over clones
 * of the factory sets, and turns each edit of that list back into such rows. Edits of existing
 * rows and sets generally run in one order: compute a position, write through a `Write`, commit,
 * then change the composed list. Row helpers queue what they wrote in `m_pending`, and the commit
 * replays that queue into the user tables' caches, so a later compose() starts from the same state
 * as the file. Positions are doubles, so an insertion takes the midpoint of its neighbours and
 * respreads a run once the gaps get too small.
 */
#include "Brushes/Database/Library/BrushPresetSetComposer.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sql/SqlStatement.h"

namespace {

// The comparison is strict, so two positions exactly kCollisionDistance apart still count as
// distinct. The same limit stops a respread whose step would fall below it.
bool tooClose(double a, double b) {
    return std::fabs(a - b) < BrushPresetSetComposer::kCollisionDistance;
}

// A set with op 0 has no row in the user library, and saveSet() gives op 4 without changing the
// index, so both still stand where they were. moveSet() turns either into op 3, which makes the
// set free to be respread.
bool isSetAnchored(const BrushPresetSet& set) {
    return set.op == 0 || set.op == 4;
}

}  // namespace

// The rows of one edit land whole: a transaction of the user library, or a savepoint when the caller
// already holds one (an import). Memory changes only after commit() succeeded.
class BrushPresetSetComposer::Write {
public:
    // Starting a `Write` empties the shared `m_pending`, so two of them must not overlap on one
    // composer: the inner one would drop the changes queued by the outer one. Without a user
    // connection ok() stays false and the caller must give up before writing rows.
    explicit Write(BrushPresetSetComposer& composer) : m_composer(composer) {
        composer.m_pending.clear();
        sqlite3* connection = composer.m_user != nullptr ? composer.m_user->handle() : nullptr;
        if (connection == nullptr) {
            return;
        }
        // SQLite reports autocommit 0 while a transaction is open, and a BEGIN inside a
        // transaction fails. A savepoint nests instead, so this edit can be undone without
        // touching what the caller wrote before it.
        if (sqlite3_get_autocommit(connection) == 0) {
            m_savepoint = std::make_unique<SqlSavepoint>(connection);
            m_active = m_savepoint->ok();
        } else {
            m_active = composer.m_user->beginTransaction() == SQLITE_OK;
        }
    }
    // An early return between the constructor and commit() ends up here, which is why the edit
    // methods can simply return false after a failed row write: the rows written so far are rolled
    // back and the queue is dropped.
    ~Write() {
        if (m_active) {
            rollback();
        }
        m_composer.m_pending.clear();
    }
    Write(const Write&) = delete;
    Write& operator=(const Write&) = delete;

    bool ok() const { return m_active; }
    bool commit() {
        if (!m_active) {
            return false;
        }
        // Cleared before the attempt, so that the destructor does not roll back again, whether the
        // commit succeeds or the failure branch below has already undone the rows.
        m_active = false;
        const bool committed =
            m_savepoint ? m_savepoint->release() : m_composer.m_user->commitTransaction() == SQLITE_OK;
        if (!committed) {
            rollback();
            return false;
        }
        // The caches change after the rows are committed and before the caller updates the
        // composed list. On failure neither has been touched by the queue.
        m_composer.applyPending();
        return true;
    }

private:
    void rollback() {
        m_active = false;
        if (m_savepoint) {
            m_savepoint.reset();  // rolls back to the savepoint
            return;
        }
        // A failed commit may have ended the transaction already; a second rollback would only replace
        // the last error with "no transaction is active".
        if (sqlite3_get_autocommit(m_composer.m_user->handle()) == 0) {
            m_composer.m_user->rollbackTransaction();
        }
    }

    BrushPresetSetComposer& m_composer;
    std::unique_ptr<SqlSavepoint> m_savepoint;
    bool m_active = false;
};

// ---- composing ------------------------------------------------------------------------------------------

void BrushPresetSetComposer::attach(BrushPresetDatabase* factory, BrushPresetDatabase* user) {
    // The old composition goes first, since its sets and operations belong to the libraries
    // attached before. The list then stays empty until compose() is called.
    clear();
    // Every table pointer is reset before the new libraries are looked at, so a null factory or
    // user leaves null behind. The other methods test these pointers to find out whether they can
    // compose or write.
    m_baseSets = nullptr;
    m_baseMap = nullptr;
    m_userSets = nullptr;
    m_userMap = nullptr;
    m_userBrushes = nullptr;
    m_userCustom = nullptr;
    m_userCustomDefaults = nullptr;
    m_factory = factory;
    m_user = user;
    if (factory != nullptr) {
        m_baseSets = factory->setTable(factory->hasTable(u"BrushSetFactoryDefaults"));
        m_baseMap = factory->membershipTable(factory->hasTable(u"Brush_BrushSet_MapFactoryDefaults"));
    }
    if (user != nullptr) {
        m_userSets = user->setTable(false);
        m_userMap = user->membershipTable(false);
        m_userBrushes = &user->brushTable(false, false);
        m_userCustom = &user->brushTable(false, true);
        m_userCustomDefaults = &user->brushTable(true, true);
    }
}

void BrushPresetSetComposer::clear() {
    m_sets.clear();
    m_byUuid.clear();
    m_operations.clear();
    m_pending.clear();
}

// Applies the user library in a fixed order: factory clones, set rows, sort, membership rows,
// deleted sets, item sort. Each step relies on the one before it. Returns the number of sets in
// the list, which is 0 when there is no factory library.
std::size_t BrushPresetSetComposer::compose() {
    clear();
    if (m_baseSets == nullptr || m_baseMap == nullptr) {
        return 0;
    }
    const std::size_t factoryCount = m_baseSets->setCount();
    m_sets.reserve(factoryCount + (m_userSets != nullptr ? m_userSets->setCount() : 0));
    // Deleted factory sets leave only after the membership rows: a move row takes its brush from the
    // first set holding it, which must stay the set it was moved out of even once that set is deleted.
    std::vector<om::RefPtr<BrushPresetSet>> deleted;
    for (std::size_t i = 0; i < factoryCount; ++i) {
        // The composed list works on a clone because `m_baseSets` has to keep the shipped
        // contents: moveSource() takes its order from there and setsThatWouldRegain() compares
        // against it.
        om::RefPtr<BrushPresetSet> copy = m_baseSets->setAt(i)->clone();
        if (m_user != nullptr) {
            // A factory brush the user edited lives in the user library under its own id.
            for (const BrushPresetSet::Item& item : copy->items) {
                if (om::RefPtr<BrushPreset> edited = m_user->findBrushIn(item->brushId, 3)) {
                    item->preset = edited;
                }
            }
        }
        m_sets.push_back(copy);
    }
    if (m_userSets != nullptr) {
        for (const om::RefPtr<BrushPresetSet>& row : m_userSets->sets()) {
            // The op of a set row says what the user did: 1 made the set, 2 deleted a factory set,
            // 3 moved a set, 4 edited one in place. Rows of kinds 2 to 4 only change factory
            // clones or the list, while a row of kind 1 is itself the listed object.
            switch (row->op) {
            case 1:
                // The user's own set object: its items come from its membership rows below, so a second
                // composing does not find them twice.
                row->clearBrushes();
                m_sets.push_back(row);
                break;
            case 2: {
                // The factory clones fill the front of the list until the sort below, so the
                // search stops at factoryCount and cannot mark a set the user made as deleted.
                // With 5 factory sets and 2 user sets already added, indexes 0 to 4 are searched.
                const std::size_t limit = std::min(factoryCount, m_sets.size());
                for (std::size_t k = 0; k < limit; ++k) {
                    if (m_sets[k]->uuid == row->uuid) {
                        deleted.push_back(m_sets[k]);
                        break;
                    }
                }
                break;
            }
            case 3:
            case 4:
                for (const om::RefPtr<BrushPresetSet>& set : m_sets) {
                    if (set->uuid == row->uuid) {
                        set->personalizedName = row->personalizedName;
                        set->index = row->index;
                        set->op = row->op;
                        break;
                    }
                }
                break;
            default:
                break;
            }
        }
    }
    // Must come before the membership rows, because moveSource() falls back to list order when no
    // factory set holds the brush. The stable sort keeps factory sets ahead of user sets at equal
    // positions.
    std::stable_sort(m_sets.begin(), m_sets.end(), [](const auto& a, const auto& b) { return a->index < b->index; });
    rebuildIdMap();
    mapRetiredSetIds();
    if (m_userMap != nullptr) {
        for (const auto& row : m_userMap->memberships()) {
            // A membership row whose set is not in the list is skipped rather than treated as an
            // error. Sets marked as deleted are still found here, since they leave the list
            // further down.
            auto found = m_byUuid.find(row->setUUID);
            if (found == m_byUuid.end()) {
                continue;
            }
            BrushPresetSet* set = found->second.get();
            switch (row->op) {
            case 1:
                set->addBrushId(row->brushUUID, row->setIndex);
                break;
            case 2:
                set->removeBrush(row->brushUUID);
                break;
            case 3: {
                // The holder is looked up anew for each row, so it reflects the rows already
                // applied. It must have the preset itself and not just the id. When the holder is
                // the target, the brush merely changes its place within the set.
                om::RefPtr<BrushPresetSet> holder = moveSource(row->brushUUID, true);
                if (holder && holder.get() != set) {
                    holder->removeBrush(row->brushUUID);
                }
                set->setBrushIndex(row->brushUUID, row->setIndex);
                break;
            }
            default:
                break;
            }
            // Remembers the op of the row, which later decides how an edit is written: brushOp()
            // returning 0 means there is no row yet and one must be inserted, other values mean a
            // row to update or delete.
            operationsOf(row->setUUID).ops[row->brushUUID] = row->op;
        }
    }
    if (!deleted.empty()) {
        for (const om::RefPtr<BrushPresetSet>& set : deleted) {
            // The operations of a deleted set go with it. The id map is then rebuilt, as it still
            // holds references to the removed sets.
            std::erase(m_sets, set);
            m_operations.erase(set->uuid);
        }
        rebuildIdMap();
        mapRetiredSetIds();
    }
    // Comes last because membership rows add items and change positions in any of the sets, and
    // the insertion code takes neighbouring items as neighbours in position.
    for (const om::RefPtr<BrushPresetSet>& set : m_sets) {
        set->sortBrushes();
    }
    return m_sets.size();
}

void BrushPresetSetComposer::rebuildIdMap() {
    m_byUuid.clear();
    for (const om::RefPtr<BrushPresetSet>& set : m_sets) {
        // If two sets share an id, the later one in the list wins here, while the searches that
        // walk the list, such as deleteSet(), stop at the first.
        m_byUuid[set->uuid] = set;
    }
}

// Lets rows and callers that still use the retired id reach the basic set. A set that really
// carries the retired id takes precedence. rebuildIdMap() drops the alias, so this has to follow
// each rebuild.
void BrushPresetSetComposer::mapRetiredSetIds() {
    if (m_byUuid.count(kRetiredBasicSetId) != 0) {
        return;
    }
    auto basic = m_byUuid.find(kBasicSetId);
    if (basic != m_byUuid.end()) {
        om::RefPtr<BrushPresetSet> set = basic->second;
        m_byUuid[kRetiredBasicSetId] = set;
    }
}

om::RefPtr<BrushPresetSet> BrushPresetSetComposer::findSetByName(const omString::IString& name) const {
    for (const auto& set : m_sets) {
        if (set->name == name) {
            return set;
        }
    }
    return nullptr;
}

om::RefPtr<BrushPresetSet> BrushPresetSetComposer::findSetByUuid(const omString::IString& uuid) const {
    auto found = m_byUuid.find(uuid);
    return found != m_byUuid.end() ? found->second : nullptr;
}

om::RefPtr<BrushPreset> BrushPresetSetComposer::findBrush(const omString::IString& brushId,
                                                          om::RefPtr<BrushPresetSet>* holder) {
    for (const om::RefPtr<BrushPresetSet>& set : m_sets) {
        if (!set->containsBrush(brushId)) {
            continue;
        }
        // An item can hold an id without a preset object. Such a set is passed over, and the
        // search goes on to a later set that can supply the brush.
        if (om::RefPtr<BrushPreset> brush = set->brushById(brushId)) {
            if (holder != nullptr) {
                *holder = set;
            }
            return brush;
        }
    }
    return nullptr;
}

// Factory sets in the factory table's order, then the sets the user made in list order. A brush
// shipped in several sets would otherwise leave whichever of them the user had moved to the front.
om::RefPtr<BrushPresetSet> BrushPresetSetComposer::moveSource(const omString::IString& brushId, bool needsBrush) {
    auto holds = [&](const om::RefPtr<BrushPresetSet>& set) {
        return set->containsBrush(brushId) && (!needsBrush || set->brushById(brushId));
    };
    if (m_baseSets != nullptr) {
        for (std::size_t i = 0; i < m_baseSets->setCount(); ++i) {
            auto found = m_byUuid.find(m_baseSets->setAt(i)->uuid);
            if (found != m_byUuid.end() && found->second->op != 1 && holds(found->second)) {
                return found->second;
            }
        }
    }
    for (const om::RefPtr<BrushPresetSet>& set : m_sets) {
        if (holds(set)) {
            return set;
        }
    }
    return nullptr;
}

// Creates the map on first use, so call it when an op is about to be recorded. Plain lookups go
// through brushOp(), which adds no empty entries.
BrushPresetSetComposer::BrushOperationMap& BrushPresetSetComposer::operationsOf(const omString::IString& setUuid) {
    om::RefPtr<BrushOperationMap>& map = m_operations[setUuid];
    if (!map) {
        map = new BrushOperationMap();
    }
    return *map;
}

void BrushPresetSetComposer::eraseOp(const omString::IString& setUuid, const omString::IString& brushId) {
    auto found = m_operations.find(setUuid);
    if (found != m_operations.end()) {
        found->second->ops.erase(brushId);
    }
}

// 0 covers both an unknown set and a brush without an entry: the brush is in the set as shipped
// and the user library has no row for the pair.
std::int32_t BrushPresetSetComposer::brushOp(const omString::IString& setUuid, const omString::IString& brushId) const {
    auto found = m_operations.find(setUuid);
    if (found == m_operations.end()) {
        return 0;
    }
    auto op = found->second->ops.find(brushId);
    return op != found->second->ops.end() ? op->second : 0;
}

int BrushPresetSetComposer::indexInList(const BrushPresetSet* set) const {
    for (std::size_t i = 0; i < m_sets.size(); ++i) {
        if (m_sets[i].get() == set) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// ---- positions ------------------------------------------------------------------------------------------

double BrushPresetSetComposer::midpointPosition(int index, int count, double atIndex, double before) {
    const double high = index != -1 && index < count ? atIndex : kUpperBound;
    const double low = index != 0 && count > 0 ? before : kLowerBound;
    return (low + high) / 2;
}

// The positions around an insertion at itemIndex (-1 = the end) of the set's items.
void BrushPresetSetComposer::neighbours(const BrushPresetSet& set, int itemIndex, double& atIndex, double& before) const {
    const int count = static_cast<int>(set.items.size());
    const int at = itemIndex == -1 ? count : itemIndex;
    atIndex = at < count ? set.items[static_cast<std::size_t>(at)]->index : 0.0;
    before = count == 0 || at == 0 ? 0.0 : set.items[static_cast<std::size_t>(at - 1)]->index;
}

namespace {

// The run of non-anchored entries around start, between the nearest anchors: [first, last].
template <typename Anchored>
void anchoredRun(int count, int start, Anchored anchored, int& first, int& last) {
    first = 0;
    const int from = start == -1 ? count - 1 : std::min(start, count - 1);
    for (int k = from; k >= 0; --k) {
        if (anchored(k)) {
            first = k + 1;
            break;
        }
    }
    if (start == -1) {
        last = count;
        return;
    }
    last = start + 1;
    while (last < count) {
        if (anchored(last)) {
            last = last - 1;
            break;
        }
        last = last + 1;
    }
}

}  // namespace

// Gives the free sets around start evenly spaced positions between the nearest anchors, or the
// bounds where there is none. It opens its own `Write`, so the edit that calls it must have
// finished with its own. True can also mean that nothing had to change or that there was no room
// to spread.
bool BrushPresetSetComposer::respreadSetPositions(int start) {
    const int count = static_cast<int>(m_sets.size());
    if (m_userSets == nullptr || count < 2) {
        return false;
    }
    int first = 0;
    int last = 0;
    anchoredRun(count, start, [&](int k) { return isSetAnchored(*m_sets[static_cast<std::size_t>(k)]); }, first, last);
    // Here the run is a single set between two anchors, or is empty because the list ends in an
    // anchor. Nothing is written in either case.
    if (first == last) {
        return true;
    }
    const double a = first == 0 ? kLowerBound : m_sets[static_cast<std::size_t>(first - 1)]->index;
    const double b = last + 1 < count ? m_sets[static_cast<std::size_t>(last + 1)]->index : kUpperBound;
    // Example: a run [1, 3] between anchors at 1.0 and 2.0 gives a step of 1.0 / 4 and the
    // positions 1.25, 1.5 and 1.75. When `last` equals count, the divisor is one larger and the
    // extra step stays free below kUpperBound.
    const double step = (b - a) / (last - first + 2);
    // Positions this close would collide again straight away, so the old ones are kept. Their
    // order is still valid, which is why this counts as success.
    if (step < kCollisionDistance) {
        return true;
    }
    // One write for the whole run: a failure keeps every position as it was, in the file and here.
    std::vector<double> spread;
    Write write(*this);
    if (!write.ok()) {
        return false;
    }
    for (int j = first; j <= last && j < count; ++j) {
        const double position = a + (j - first + 1) * step;
        if (!updateSetIndex(m_sets[static_cast<std::size_t>(j)]->uuid, position)) {
            return false;
        }
        spread.push_back(position);
    }
    if (!write.commit()) {
        return false;
    }
    // `spread` holds the positions in run order from `first` on, so index k belongs to set first +
    // k. The list is changed here only because the commit has succeeded.
    for (std::size_t k = 0; k < spread.size(); ++k) {
        m_sets[static_cast<std::size_t>(first) + k]->index = spread[k];
    }
    return true;
}

// Reads the op from the user table and not from `m_operations`. A brush for which the lookup fails
// is not an anchor.
bool BrushPresetSetComposer::isBrushAnchored(BrushPresetSet* set, const omString::IString& brushId) {
    std::int32_t op = 0;
    return m_userMap != nullptr && m_userMap->membershipOp(brushId, set->uuid, op) && (op == 0 || op == 4);
}

// The counterpart of respreadSetPositions() for the items of one set, with the same run, step and
// collision rule. The items must be sorted by position, since the entries next to the run supply
// its limits.
bool BrushPresetSetComposer::respreadBrushPositions(BrushPresetSet* set, int start) {
    if (set == nullptr || m_userMap == nullptr || set->items.empty()) {
        return false;
    }
    const int count = static_cast<int>(set->items.size());
    std::vector<signed char> anchors(static_cast<std::size_t>(count), -1);
    auto anchored = [&](int k) {
        signed char& known = anchors[static_cast<std::size_t>(k)];
        if (known < 0) {
            known = isBrushAnchored(set, set->items[static_cast<std::size_t>(k)]->brushId) ? 1 : 0;
        }
        return known == 1;
    };
    int first = 0;
    int last = 0;
    anchoredRun(count, start, anchored, first, last);
    if (first == last) {
        return true;
    }
    const double a = first == 0 ? kLowerBound : set->items[static_cast<std::size_t>(first - 1)]->index;
    const double b = last + 1 < count ? set->items[static_cast<std::size_t>(last + 1)]->index : kUpperBound;
    const double step = (b - a) / (last - first + 2);
    if (step < kCollisionDistance) {
        return true;
    }
    std::vector<double> spread;
    Write write(*this);
    if (!write.ok()) {
        return false;
    }
    for (int j = first; j <= last && j < count; ++j) {
        const double position = a + (j - first + 1) * step;
        if (!updateMemberIndex(set->items[static_cast<std::size_t>(j)]->brushId, set->uuid, position)) {
            return false;
        }
        spread.push_back(position);
    }
    if (!write.commit()) {
        return false;
    }
    for (std::size_t k = 0; k < spread.size(); ++k) {
        set->items[static_cast<std::size_t>(first) + k]->index = spread[k];
    }
    return true;
}

// ---- brushes ----------------------------------------------------------------------------------------------

bool BrushPresetSetComposer::addBrush(BrushPreset* brush, const omString::IString& setUuid, bool custom, int itemIndex,
                                      bool inTransaction, BrushPreset* templateBrush) {
    if (brush == nullptr || m_userSets == nullptr || m_user == nullptr) {
        return false;
    }
    om::RefPtr<BrushPresetSet> set = findSetByUuid(setUuid);
    if (!set) {
        return false;
    }
    const int count = static_cast<int>(set->items.size());
    // count itself is allowed and means the same as -1, an insertion after the last item.
    if (itemIndex < -1 || itemIndex > count) {
        return false;
    }
    double atIndex = 0;
    double before = 0;
    neighbours(*set, itemIndex, atIndex, before);
    const double position = midpointPosition(itemIndex, count, atIndex, before);
    // Rows are written against the composed set's own uuid, so composing files them where memory has them.
    if (!m_user->insertBrush(brush, set->uuid, custom, itemIndex, inTransaction, templateBrush, position)) {
        return false;
    }
    if (!set->insertBrush(brush, itemIndex, position)) {
        return false;
    }
    operationsOf(set->uuid).ops[brush->getId()] = 1;
    // Repeated insertion at one spot halves the gap each time: 1.0, 0.5, 0.25 and so on. The new
    // brush is already stored at this point, so the result of the respread does not change the
    // return value.
    if (tooClose(position, atIndex) || tooClose(position, before)) {
        respreadBrushPositions(set.get(), itemIndex);
    }
    return true;
}

// Factory sets that composing would give the brush back once its move row stops moving it: they hold
// it as shipped, lost it to the move and have no row of their own for it.
std::vector<om::RefPtr<BrushPresetSet>> BrushPresetSetComposer::setsThatWouldRegain(BrushPresetSet* set,
                                                                                     const omString::IString& brushId) {
    std::vector<om::RefPtr<BrushPresetSet>> found;
    if (m_baseSets == nullptr) {
        return found;
    }
    for (const om::RefPtr<BrushPresetSet>& other : m_sets) {
        // Sets made by the user have no shipped contents to fall back to, and a set that still
        // holds the brush has not lost it.
        if (other.get() == set || other->op == 1 || other->containsBrush(brushId)) {
            continue;
        }
        BrushPresetSet* shipped = m_baseSets->setByUuid(other->uuid);
        if (shipped == nullptr || !shipped->containsBrush(brushId)) {
            continue;
        }
        auto ops = m_operations.find(other->uuid);
        // An existing row already decides what composing does with the brush in that set, and a
        // second row for the same pair must not be added.
        if (ops != m_operations.end() && ops->second->ops.count(brushId) != 0) {
            continue;
        }
        found.push_back(other);
    }
    return found;
}

// A brush added to a set with its own id lives in the user library's Brush table, not among the
// custom brushes; removing it from its set deletes it from there.
bool BrushPresetSetComposer::addedWithoutNewId(const BrushPreset* brush) const {
    return m_userBrushes != nullptr && brush->getTable() == m_userBrushes && m_userBrushes->database() == m_user;
}

// The file half of a removal. It must run inside a `Write`, because one removal may take several
// rows and the queued cache changes are applied by its commit. An op without a case here needs no
// row and counts as success.
bool BrushPresetSetComposer::removeRows(BrushPresetSet* set, BrushPreset* brush, int op) {
    const omString::IString id = brush->getId();
    switch (op) {
    case 0:
        // A shipped brush cannot be deleted from the factory library, so a row with op 2 hides it
        // from this set on each composing.
        return insertMember(id, set->uuid, 2, 0.0);
    case 1:
        if (addedWithoutNewId(brush)) {
            return deleteMember(id, set->uuid) && m_userBrushes->removePreset(id, 1);
        }
        return m_userCustom != nullptr && m_userCustomDefaults != nullptr && brush->getTable() == m_userCustom &&
               m_userCustom->database() == m_user && deleteMember(id, set->uuid) && m_userCustom->removePreset(id, 1) &&
               m_userCustomDefaults->removePreset(id, 1);
    case 3:
        if (!updateMember(id, set->uuid, 2, 0.0)) {
            return false;
        }
        // Example: a brush shipped in A was moved to B, which left a row with op 3 for B and none
        // for A. Once B's row becomes op 2, composing would show the brush in A again, so A gets
        // an op 2 row as well.
        for (const om::RefPtr<BrushPresetSet>& other : setsThatWouldRegain(set, id)) {
            if (!insertMember(id, other->uuid, 2, 0.0)) {
                return false;
            }
        }
        return true;
    default:
        return true;
    }
}

// The memory half, to be run after the commit. It repeats the choices of removeRows() with the
// same op, but on the preset caches and `m_operations`. With keepItem the set keeps its items and
// everything else is still updated.
void BrushPresetSetComposer::removeInMemory(BrushPresetSet* set, BrushPreset* brush, int op, bool keepItem) {
    const omString::IString id = brush->getId();
    switch (op) {
    case 0:
        operationsOf(set->uuid).ops[id] = 2;
        break;
    case 1:
        if (addedWithoutNewId(brush)) {
            m_userBrushes->removePreset(id, 2);
        } else {
            m_userCustom->removePreset(id, 2);
            m_userCustomDefaults->removePreset(id, 2);
        }
        eraseOp(set->uuid, id);
        break;
    case 3: {
        // Finds the same sets as removeRows() did, because the composed list has not changed in
        // between. Removing the brush from other sets or recording ops for them earlier would
        // alter the result.
        for (const om::RefPtr<BrushPresetSet>& other : setsThatWouldRegain(set, id)) {
            operationsOf(other->uuid).ops[id] = 2;
        }
        auto ops = m_operations.find(set->uuid);
        if (ops != m_operations.end() && ops->second->ops.count(id) != 0) {
            ops->second->ops[id] = 2;
        }
        break;
    }
    default:
        return;
    }
    if (!keepItem) {
        set->removeBrush(id);
    }
}

// Bit 1 of phases writes the rows and bit 2 updates memory, so a caller can commit between the
// two. The op must be the one from before the removal, as phase 2 overwrites or erases it.
bool BrushPresetSetComposer::removeBrushFromSet(BrushPresetSet* set, BrushPreset* brush, int op, int phases) {
    if (set == nullptr || brush == nullptr || m_userMap == nullptr) {
        return false;
    }
    // Checked before either phase: an added brush must be in one of the two user tables that the
    // removal can clear. Phase 2 uses the custom tables without testing them again.
    if (op == 1 && !addedWithoutNewId(brush) &&
        (m_userCustom == nullptr || m_userCustomDefaults == nullptr || brush->getTable() != m_userCustom)) {
        return false;
    }
    if ((phases & 1) != 0 && !removeRows(set, brush, op)) {
        return false;
    }
    if ((phases & 2) != 0) {
        removeInMemory(set, brush, op, false);
    }
    return true;
}

bool BrushPresetSetComposer::deleteBrush(const omString::IString& brushId) {
    if (m_userSets == nullptr || m_userSets->database() == nullptr) {
        return false;
    }
    om::RefPtr<BrushPresetSet> set;
    om::RefPtr<BrushPreset> brush = findBrush(brushId, &set);
    if (!brush) {
        return false;
    }
    // Read once and passed to both phases, so that memory follows the same case as the rows.
    const int op = brushOp(set->uuid, brushId);
    Write write(*this);
    if (!write.ok() || !removeBrushFromSet(set.get(), brush.get(), op, 1) || !write.commit()) {
        return false;
    }
    return removeBrushFromSet(set.get(), brush.get(), op, 2);
}

bool BrushPresetSetComposer::removeSetBrushes(BrushPresetSet* set, int phases) {
    if (set == nullptr) {
        return false;
    }
    // A copy of the items: phase 2 removes them while the loop runs.
    const std::vector<BrushPresetSet::Item> items = set->items;
    for (const BrushPresetSet::Item& item : items) {
        om::RefPtr<BrushPreset> brush = set->brushById(item->brushId);
        // An item without a preset object is skipped, and no row is written for it.
        if (!brush) {
            continue;
        }
        if (!removeBrushFromSet(set, brush.get(), brushOp(set->uuid, item->brushId), phases)) {
            return false;
        }
    }
    return true;
}

// itemIndex names the gap before an item of the target as it stands now, with -1 for the end. A
// move within one set changes or adds a single row, while a move between sets may delete the
// source's row and insert one for the target.
bool BrushPresetSetComposer::moveBrush(const omString::IString& brushId, std::size_t targetSet, int itemIndex) {
    if (m_user == nullptr) {
        return false;
    }
    // The user library is asked first, so an edited factory brush is moved as its edited version,
    // the one compose() shows.
    om::RefPtr<BrushPreset> brush = m_user->findBrush(brushId);
    if (!brush && m_factory != nullptr) {
        brush = m_factory->findBrushIn(brushId, 3);
    }
    if (!brush || targetSet >= m_sets.size()) {
        return false;
    }
    // Composing takes the brush from the same set, so the move reads back as made.
    om::RefPtr<BrushPresetSet> source = moveSource(brushId, false);
    if (!source) {
        return false;
    }
    om::RefPtr<BrushPresetSet> target = m_sets[targetSet];
    const int op = brushOp(source->uuid, brushId);
    const int count = static_cast<int>(target->items.size());
    if (itemIndex < -1 || itemIndex > count) {
        return false;
    }
    double atIndex = 0;
    double before = 0;
    neighbours(*target, itemIndex, atIndex, before);
    const double position = midpointPosition(itemIndex, count, atIndex, before);
    if (source == target) {
        const int current = target->indexOfBrush(brushId);
        // The gap right after the brush is where it already ends: for a brush at 2, itemIndex 3
        // changes nothing. That is a success without a write.
        if (itemIndex == current + 1 || (itemIndex == -1 && current == count - 1)) {
            return true;
        }
        Write write(*this);
        if (!write.ok()) {
            return false;
        }
        // Without a row, one with op 3 is inserted. An existing row keeps its op, since op 1 marks
        // a brush the user added, which removal has to delete from the user library and not just
        // hide.
        if (op == 0 && !insertMember(brushId, target->uuid, 3, position)) {
            return false;
        }
        if ((op == 1 || op == 3) && !updateMember(brushId, target->uuid, op, position)) {
            return false;
        }
        if (!write.commit()) {
            return false;
        }
        target->setBrushIndex(brushId, position);
        target->sortBrushes();
        operationsOf(target->uuid).ops[brushId] = op == 1 ? 1 : 3;
    } else {
        // A second item of one brush in a set would be written as a second row for the same pair.
        if (target->containsBrush(brushId)) {
            return false;
        }
        // A brush the user added stays an added one in its new set. A shipped brush becomes op 3,
        // which tells composing to take it out of the set that holds it.
        const int newOp = op == 1 ? 1 : 3;
        Write write(*this);
        if (!write.ok()) {
            return false;
        }
        // With op 0 the source has no row to delete. The op 3 row of the target alone makes
        // composing remove the brush from there.
        if ((op == 1 || op == 3) && !deleteMember(brushId, source->uuid)) {
            return false;
        }
        if (!insertMember(brushId, target->uuid, newOp, position) || !write.commit()) {
            return false;
        }
        // Memory follows in the same shape as the rows: the source loses item and op, the target
        // gains both. `brush` keeps the preset alive while it is in neither set.
        source->removeBrush(brushId);
        target->insertBrush(brush.get(), itemIndex, position);
        eraseOp(source->uuid, brushId);
        operationsOf(target->uuid).ops[brushId] = newOp;
    }
    if (tooClose(position, atIndex) || tooClose(position, before)) {
        respreadBrushPositions(target.get(), itemIndex);
    }
    return true;
}

bool BrushPresetSetComposer::moveBrushToSet(const omString::IString& brushId, const omString::IString& targetSetUuid,
                                            int itemIndex) {
    for (std::size_t i = 0; i < m_sets.size(); ++i) {
        if (m_sets[i]->uuid == targetSetUuid) {
            return moveBrush(brushId, i, itemIndex);
        }
    }
    return false;
}

// Swaps the preset object in the composed sets and writes nothing. The items keep their id and
// position, so the order and the recorded ops stay valid.
void BrushPresetSetComposer::refreshBrush(BrushPreset* brush) {
    if (brush == nullptr) {
        return;
    }
    // Every set that holds the id shows the new object, as the next composing would.
    const omString::IString id = brush->getId();
    for (const om::RefPtr<BrushPresetSet>& set : m_sets) {
        if (!set->containsBrush(id)) {
            continue;
        }
        for (const BrushPresetSet::Item& item : set->items) {
            if (item->brushId == id) {
                item->preset = brush;
            }
        }
    }
}

// ---- sets ---------------------------------------------------------------------------------------------------

bool BrushPresetSetComposer::addSet(BrushPresetSet* set, int index, int phases) {
    if (set == nullptr || m_userSets == nullptr) {
        return false;
    }
    const int count = static_cast<int>(m_sets.size());
    if (index == -1) {
        index = count;
    }
    if (index < 0 || index > count) {
        return false;
    }
    const double before = index > 0 ? m_sets[static_cast<std::size_t>(index - 1)]->index : kLowerBound;
    const double after = index < count ? m_sets[static_cast<std::size_t>(index)]->index : kUpperBound;
    om::RefPtr<BrushPresetSet> held(set);
    // Midway between the neighbours, or between a neighbour and a bound at either end: 2.0 and 3.0
    // give 2.5.
    set->index = (before + after) / 2;
    set->op = 1;
    if ((phases & 1) != 0) {
        Write write(*this);
        if (!write.ok() || !m_userSets->addSet(set, index, 1, false) || !write.commit()) {
            return false;
        }
    }
    if ((phases & 2) != 0) {
        // The row was written by the table's own addSet() and not by insertSetRow(), so nothing
        // was queued for it and the cache has to be updated here.
        m_userSets->addSet(set, index, 2, false);
        m_sets.insert(m_sets.begin() + index, held);
        m_byUuid[set->uuid] = held;
        if (tooClose(set->index, before) || tooClose(set->index, after)) {
            respreadSetPositions(index);
        }
    }
    return true;
}

// `to` is the gap before a set in the list as it stands, and values past the end mean the end.
// alsoWrite lets the caller add rows to the same transaction.
bool BrushPresetSetComposer::moveSet(std::size_t from, std::size_t to, const std::function<bool()>& alsoWrite) {
    const std::size_t count = m_sets.size();
    if (from >= count) {
        return false;
    }
    const std::size_t t = std::min(to, count);
    // Both gaps next to the set leave it where it is. For a set at 2 these are 2 and 3. This
    // returns false, unlike moveBrush(), which reports true for a move that changes nothing.
    if (t == from || t == from + 1) {
        return false;
    }
    om::RefPtr<BrushPresetSet> set = m_sets[from];
    const int op = set->op;
    if (op != 0 && op != 1 && op != 3 && op != 4) {
        return false;
    }
    const double atIndex = t < count ? m_sets[t]->index : 0.0;
    const double before = t == 0 ? 0.0 : m_sets[t - 1]->index;
    const double position = midpointPosition(static_cast<int>(t), static_cast<int>(count), atIndex, before);
    const int newOp = op == 1 ? 1 : 3;
    {
        // The block ends this `Write` before respreadSetPositions() opens the next one, as both
        // use `m_pending`.
        Write write(*this);
        if (!write.ok()) {
            return false;
        }
        const bool written = op == 0 ? insertSetRow(set.get(), 3, position) : updateSetIndexAndOp(set->uuid, newOp, position);
        // A false from alsoWrite undoes the set row too. The callback must not start another edit
        // on this composer, because a second `Write` would empty the queue of this one.
        if (!written || (alsoWrite && !alsoWrite()) || !write.commit()) {
            return false;
        }
    }
    set->op = newOp;
    set->index = position;
    // Inserting first shifts the old entry by one if it lies at or after t. In A B C D, moving 1
    // to 3 gives A B C B D and erases index 1. Moving 3 to 1 gives A D B C D and erases index 4.
    m_sets.insert(m_sets.begin() + static_cast<std::ptrdiff_t>(t), set);
    m_sets.erase(m_sets.begin() + static_cast<std::ptrdiff_t>(from < t ? from : from + 1));
    if (tooClose(position, atIndex) || tooClose(position, before)) {
        respreadSetPositions(static_cast<int>(t));
    }
    return true;
}

bool BrushPresetSetComposer::deleteSetAt(std::size_t index) {
    if (index >= m_sets.size() || m_userSets == nullptr) {
        return false;
    }
    om::RefPtr<BrushPresetSet> set = m_sets[index];
    const int op = set->op;
    if (op != 0 && op != 1 && op != 3 && op != 4) {
        // Other ops have no rows to write here, and the set stays in the list. The answer is still
        // true, where moveSet() gives false.
        return true;
    }
    {
        Write write(*this);
        // The membership rows go in the same transaction as the set row, so a failure part way
        // leaves both the set and its brushes.
        if (!write.ok() || !removeSetBrushes(set.get(), 1)) {
            return false;
        }
        bool written = false;
        // The user's own set loses its row. A factory set needs a lasting row with op 2 to stay
        // hidden: inserted if there was none, or turned from op 3 or 4.
        if (op == 1) {
            written = deleteSetRow(set->uuid);
        } else if (op == 0) {
            written = insertSetRow(set.get(), 2, 0.0);
        } else {
            written = updateSetIndexAndOp(set->uuid, 2, 0.0);
        }
        if (!written || !write.commit()) {
            return false;
        }
    }
    // The set object keeps its items for the caller; what the removals change beyond the set (custom
    // brushes gone from the caches, factory sets that keep a moved brush away) follows them here.
    for (const BrushPresetSet::Item& item : std::vector<BrushPresetSet::Item>(set->items)) {
        if (om::RefPtr<BrushPreset> brush = set->brushById(item->brushId)) {
            removeInMemory(set.get(), brush.get(), brushOp(set->uuid, item->brushId), true);
        }
    }
    m_sets.erase(m_sets.begin() + static_cast<std::ptrdiff_t>(index));
    // Must follow the loop above, which reads the ops of this set through brushOp(). Without them
    // each brush would be treated as op 0.
    m_operations.erase(set->uuid);
    // Also the retired id that stood for it.
    for (auto it = m_byUuid.begin(); it != m_byUuid.end();) {
        it = it->second.get() == set.get() ? m_byUuid.erase(it) : std::next(it);
    }
    return true;
}

bool BrushPresetSetComposer::deleteSet(const omString::IString& uuid) {
    for (std::size_t i = 0; i < m_sets.size(); ++i) {
        if (m_sets[i]->uuid == uuid) {
            return deleteSetAt(i);
        }
    }
    return false;
}

bool BrushPresetSetComposer::saveSet(BrushPresetSet* set) {
    if (set == nullptr || m_userSets == nullptr) {
        return false;
    }
    Write write(*this);
    if (!write.ok()) {
        return false;
    }
    // A set with op 0 has no row yet and gets one with op 4 at its present index, so saving does
    // not move it. Other sets already have a row, which keeps its op.
    const bool written = set->op != 0 ? updateSetRow(set) : insertSetRow(set, 4, set->index);
    if (!written || !write.commit()) {
        return false;
    }
    // Set after the commit, so a failed save leaves op 0 and the next attempt inserts the row
    // again instead of updating one that is not there.
    if (set->op == 0) {
        set->op = 4;
    }
    return true;
}

bool BrushPresetSetComposer::clearSet(const omString::IString&) {
    return true;
}

// ---- row writes and their cache mirror ------------------------------------------------------------------

bool BrushPresetSetComposer::insertMember(const omString::IString& brushId, const omString::IString& setUuid, int op,
                                          double index) {
    if (!m_userMap->insertMembershipRow(brushId, setUuid, op, index)) {
        return false;
    }
    m_pending.push_back({RowChange::kInsertMember, brushId, setUuid, op, index, nullptr});
    return true;
}

bool BrushPresetSetComposer::updateMember(const omString::IString& brushId, const omString::IString& setUuid, int op,
                                          double index) {
    if (!m_userMap->updateMembershipIndexAndOp(brushId, setUuid, op, index)) {
        return false;
    }
    m_pending.push_back({RowChange::kUpdateMember, brushId, setUuid, op, index, nullptr});
    return true;
}

bool BrushPresetSetComposer::updateMemberIndex(const omString::IString& brushId, const omString::IString& setUuid,
                                               double index) {
    if (!m_userMap->updateMembershipIndex(brushId, setUuid, index)) {
        return false;
    }
    // The 0 for op is a filler. applyPending() does not use it for this kind of change.
    m_pending.push_back({RowChange::kMemberIndex, brushId, setUuid, 0, index, nullptr});
    return true;
}

bool BrushPresetSetComposer::deleteMember(const omString::IString& brushId, const omString::IString& setUuid) {
    if (!m_userMap->deleteMembershipRow(brushId, setUuid)) {
        return false;
    }
    m_pending.push_back({RowChange::kDeleteMember, brushId, setUuid, 0, 0.0, nullptr});
    return true;
}

bool BrushPresetSetComposer::insertSetRow(BrushPresetSet* set, int op, double index) {
    if (!m_userSets->insertSetWith(set, op, index)) {
        return false;
    }
    // The cache gets its own copy, so later changes to the composed set do not reach the stored
    // row by accident. It carries no brushes, because composing takes them from the membership
    // rows.
    om::RefPtr<BrushPresetSet> row = set->clone();
    row->clearBrushes();
    row->op = op;
    row->index = index;
    m_pending.push_back({RowChange::kInsertSet, omString::IString(), set->uuid, op, index, row});
    return true;
}

bool BrushPresetSetComposer::updateSetRow(BrushPresetSet* set) {
    if (!m_userSets->writeRow(set, true)) {
        return false;
    }
    om::RefPtr<BrushPresetSet> values = set->clone();
    m_pending.push_back({RowChange::kUpdateSet, omString::IString(), set->uuid, set->op, set->index, values});
    return true;
}

bool BrushPresetSetComposer::updateSetIndexAndOp(const omString::IString& uuid, int op, double index) {
    if (!m_userSets->updateSetIndexAndOp(uuid, op, index)) {
        return false;
    }
    // No set object is attached, which tells applyPending() to leave the names, state and tier of
    // the cached row alone.
    m_pending.push_back({RowChange::kUpdateSet, omString::IString(), uuid, op, index, nullptr});
    return true;
}

bool BrushPresetSetComposer::updateSetIndex(const omString::IString& uuid, double index) {
    if (!m_userSets->updateSetIndexById(uuid, index)) {
        return false;
    }
    m_pending.push_back({RowChange::kSetIndex, omString::IString(), uuid, 0, index, nullptr});
    return true;
}

bool BrushPresetSetComposer::deleteSetRow(const omString::IString& uuid) {
    if (!m_userSets->deleteSetRow(uuid)) {
        return false;
    }
    m_pending.push_back({RowChange::kDeleteSet, omString::IString(), uuid, 0, 0.0, nullptr});
    return true;
}

// The user tables' caches follow the committed rows, so composing them again gives this list.
void BrushPresetSetComposer::applyPending() {
    // Replayed in the order of the writes, so a row deleted and inserted again within one edit
    // ends up as it does in the file.
    for (const RowChange& change : m_pending) {
        switch (change.kind) {
        case RowChange::kInsertMember:
            m_userMap->cacheRow(change.brushId, change.setUuid, change.op, change.index);
            break;
        case RowChange::kUpdateMember:
            m_userMap->cacheRowChange(change.brushId, change.setUuid, change.op, change.index);
            break;
        case RowChange::kMemberIndex:
            // The row write changed the index alone, so -1 is passed in place of an op.
            m_userMap->cacheRowChange(change.brushId, change.setUuid, -1, change.index);
            break;
        case RowChange::kDeleteMember:
            m_userMap->uncacheRow(change.brushId, change.setUuid);
            break;
        case RowChange::kInsertSet:
            // Phase 2 alone, as the row is already in the file.
            m_userSets->addSet(change.set.get(), -1, 2, false);
            break;
        case RowChange::kUpdateSet:
        case RowChange::kSetIndex:
            if (BrushPresetSet* cached = m_userSets->setByUuid(change.setUuid)) {
                if (change.set && cached != change.set.get()) {
                    cached->name = change.set->name;
                    cached->state = change.set->state;
                    cached->tier = change.set->tier;
                    cached->personalizedName = change.set->personalizedName;
                }
                cached->index = change.index;
                // A kSetIndex change carries a filler op of 0. Copying it would make a moved or
                // user-made set look like an untouched factory set.
                if (change.kind == RowChange::kUpdateSet) {
                    cached->op = change.op;
                }
            }
            break;
        case RowChange::kDeleteSet:
            m_userSets->removeSet(change.setUuid, 2);
            break;
        }
    }
    m_pending.clear();
}
