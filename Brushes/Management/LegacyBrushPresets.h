#pragma once
// The brushes of the older brush-presets file "brushPresets.xml" of earlier versions, read once at the
// first start without a user library and then migrated into the brush library (LegacyBrushMigration.h):
// the brush record TpBrushPresetItem, the group record TpBrushPresetGroup, the process-wide store
// TpBrushPresetStore, and the reader TpBrushPresetIO with its content handler.
//
// The store is filled on the main thread, read by the migration while the main thread waits, and
// cleared on the main thread afterwards; it takes no lock.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "XML/BrushPresetParameters.h"
#include "XML/PersistentData.h"

// One older brush: its current and default parameter records and its name. Counted by a plain count;
// held through om::RefPtr.
class TpBrushPresetItem {
public:
    TpBrushPresetItem() = default;
    TpBrushPresetItem(const TpBrushPresetItem&) = delete;
    TpBrushPresetItem& operator=(const TpBrushPresetItem&) = delete;

    void retain() { ++m_count; }
    void release() {
        if (--m_count <= 0) {
            delete this;
        }
    }

    omBrushPresetParameters& current() { return m_current; }
    const omBrushPresetParameters& current() const { return m_current; }
    omBrushPresetParameters& defaults() { return m_defaults; }
    const omBrushPresetParameters& defaults() const { return m_defaults; }
    // The brush id of the current record: 10000 and above for the user's own brushes, built-in brush
    // numbers below.
    std::int32_t id() const { return m_current.cmdId; }
    omString::IString name() const { return m_name; }
    void setName(const omString::IString& name) { m_name = name; }
    void setDisplayName(const omString::IString& name) { m_current.personalizedName = name; }
    // Media type flood fill or flood fill all.
    bool isFloodFill() const;

    // storedOnly: the current record's display name as it is (possibly empty). Otherwise that name when
    // set, else the localized name, else the localized "Do-It-Yourself Brush" for a custom brush, else
    // the localized media-type word.
    omString::IString displayName(bool storedOnly) const;
    // The icon file name: the record's icon, else its texture when it asks for a texture icon, else the
    // palette icon of its media type. A disabled or unknown media type leaves name as it was.
    void iconName(omString::IString& name) const;

private:
    ~TpBrushPresetItem() = default;

    omBrushPresetParameters m_current;
    omBrushPresetParameters m_defaults;
    omString::IString m_name;
    int m_count = 0;
};

// One group of the store, owning one reference to each of its brushes, in file order.
class TpBrushPresetGroup {
public:
    static constexpr std::int32_t kDefaultMaxCount = 36;

    void setName(const omString::IString& name) { m_name = name; }
    void setDisplayName(const omString::IString& name) { m_displayName = name; }
    void setCollapsed(bool collapsed) { m_collapsed = collapsed; }
    void setMaxCount(std::int32_t count) { m_maxCount = count; }
    omString::IString name() const { return m_name; }
    const omString::IString& displayName() const { return m_displayName; }
    bool collapsed() const { return m_collapsed; }
    std::int32_t maxCount() const { return m_maxCount; }
    std::size_t brushCount() const { return m_brushes.size(); }
    // None for an index outside the brushes.
    om::RefPtr<TpBrushPresetItem> brushAt(std::size_t i) const {
        return i < m_brushes.size() ? m_brushes[i] : nullptr;
    }
    // Gives the item's default record the item's brush id and appends it; nothing for none.
    void addBrush(TpBrushPresetItem* item);

private:
    omString::IString m_name;
    omString::IString m_displayName;
    std::int32_t m_maxCount = kDefaultMaxCount;
    bool m_collapsed = false;
    std::vector<om::RefPtr<TpBrushPresetItem>> m_brushes;
};

// The older brushes of the process: groups in file order, the brushes by id and the quick group.
class TpBrushPresetStore {
public:
    static constexpr std::int32_t kFirstUserBrushId = 10000;

    static TpBrushPresetStore& instance();

    TpBrushPresetStore();
    ~TpBrushPresetStore();
    TpBrushPresetStore(const TpBrushPresetStore&) = delete;
    TpBrushPresetStore& operator=(const TpBrushPresetStore&) = delete;

    // With search: the first group of that name ignoring case, else a new one; without: always a new
    // one. Always true.
    bool findOrAddGroup(const omString::IString& name, int& index, bool search);
    // A new group under the name made unique; not yet in the store.
    std::unique_ptr<TpBrushPresetGroup> newGroup(omString::IString name) const;
    // An empty or used name (ignoring case) becomes the first free localized "Set %02d".
    void makeUniqueGroupName(omString::IString& name) const;
    // -1 when no group has the name ignoring case.
    int findGroup(const omString::IString& name) const;
    bool hasGroup(const omString::IString& name) const { return findGroup(name) >= 0; }

    // Puts the item into the group and indexes it by id. newId gives it the next id first; without
    // it, a brush already stored under the id only takes the item's two records and the item goes
    // nowhere. False for no item or an index outside the groups.
    bool addBrush(int index, TpBrushPresetItem* item, bool newId);
    // Appends the id to the quick group when a brush of that id is stored.
    bool addQuickCommand(std::int32_t id);
    bool setGroupCollapsed(int index, bool collapsed);
    void setGroupMaxCount(int index, std::int32_t count);
    // The display name without any of < > " ' &.
    bool setGroupDisplayName(int index, const omString::IString& text);
    void setVersion(std::int32_t major, std::int32_t minor) {
        m_major = major;
        m_minor = minor;
    }
    std::int32_t majorVersion() const { return m_major; }
    std::int32_t minorVersion() const { return m_minor; }

    std::size_t groupCount() const { return m_groups.size(); }
    // None for an index outside the groups.
    TpBrushPresetGroup* groupAt(std::size_t index) const {
        return index < m_groups.size() ? m_groups[index].get() : nullptr;
    }
    std::size_t brushCount() const { return m_brushes.size(); }
    om::RefPtr<TpBrushPresetItem> brush(std::int32_t id) const;
    const std::vector<std::int32_t>& quickCommands() const { return m_quickGroup; }
    // The name of the brush of that id; empty when there is none.
    omString::IString brushName(std::int32_t id) const;

    // Every group, brush and quick id goes and the next id returns to 10000; the version stays.
    void clear();
    // clear, and the version back to 1.4.
    void reset();

private:
    std::int32_t m_nextId = kFirstUserBrushId;
    std::vector<std::unique_ptr<TpBrushPresetGroup>> m_groups;
    std::vector<std::int32_t> m_quickGroup;
    std::map<std::int32_t, om::RefPtr<TpBrushPresetItem>> m_brushes;
    std::int32_t m_major = 1;
    std::int32_t m_minor = 4;
};

// Removes every < > " ' & and keeps the rest in order.
omString::IString stripXmlSpecialCharacters(const omString::IString& text);

// Reads "brushPresets.xml" (root "brushPresets", versions up to 1.4) into a store. Only reads.
class TpBrushPresetIO : public omPersistentDataIO {
public:
    TpBrushPresetIO();
    ~TpBrushPresetIO() override;

    // The file is read only through read(store).
    bool write(const omPersistentDataRegistry&, bool, int) override { return false; }
    bool read(omPersistentDataRegistry&) override { return false; }

    // Places the file directly in an absolute folder (the one the brush manager keeps its files in).
    void placeInFolder(const omString::IString& folder);
    // The full path: the folder given to setFolder or placeInFolder joined with "brushPresets.xml";
    // empty before either.
    omString::IString filePath() const;

    // Reads the file into the store; what came before a stop stays in the store. False without a path,
    // for a missing, unreadable or malformed file and for a version that is not read; errorText then
    // says why.
    bool read(TpBrushPresetStore& store);
    const omString::IString& errorText() const { return m_error; }

private:
    omString::IString m_folder;
    omString::IString m_error;
};

// The SAX handler of the older file: element and attribute names in any case, nesting not enforced.
class TpBrushPresetContentHandler : public omPersistentDataContentHandler {
public:
    explicit TpBrushPresetContentHandler(TpBrushPresetStore& store);
    ~TpBrushPresetContentHandler() override;

    bool startDocument() override;
    bool startElement(const omString::IString& uri, const omString::IString& localName,
                      const omString::IString& qName, const omXML::SAXAttributes& attributes) override;
    bool endElement(const omString::IString& uri, const omString::IString& localName,
                    const omString::IString& qName) override;
    // No current group, brush or record; both flags cleared.
    void reset();

    // Splits "major.minor"; false when there is no "." or it is the last character.
    static bool parseVersion(const omString::IString& text, std::int32_t& major, std::int32_t& minor);

private:
    int m_group = -1;
    omBrushPresetParameters* m_defaultRecord = nullptr;
    omBrushPresetParameters* m_currentRecord = nullptr;
    bool m_insideDefault = false;
    bool m_insideQuickGroup = false;
    TpBrushPresetStore* m_store;
    om::RefPtr<TpBrushPresetItem> m_brush;
};
