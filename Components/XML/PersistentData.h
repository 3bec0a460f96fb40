#pragma once
// Settings that outlive a run live in small XML files in the per-user data folder. Three bases give
// them one shape:
// - omPersistentData: one named, categorised value (the typed user preferences derive from it);
// - omPersistentDataIO: the reader and writer of one file placed in a sub-folder of the per-user
//   data folder;
// - omPersistentDataContentHandler: the base of the content handlers that read those files.
// omPersistentDataRegistry holds persistent values by key.
//
// An IO object knows its file's leaf name from construction and its full path only once setFolder
// has placed it; until then, and after a setFolder that failed, read and write answer false, so
// nothing is ever read or written in whatever folder the process happens to be in.

#include <memory>
#include <vector>

#include "Base/Filename.h"
#include "Base/String.h"
#include "Base/Tree.h"
#include "XML/SAXContentHandler.h"

namespace omDebugTools {
class omDebugOutput;
}

namespace omXML {
class XMLWriter;
}

class omPersistentData {
public:
    explicit omPersistentData(const omString::IString& name = omString::IString(), int category = 0);
    // Does nothing here.
    virtual void resetToDefault();
    virtual ~omPersistentData();
    omPersistentData(const omPersistentData&) = delete;
    omPersistentData& operator=(const omPersistentData&) = delete;

    // The key under which the value is stored.
    const omString::IString& name() const { return m_name; }
    void setName(const omString::IString& name) { m_name = name; }
    // A group number; writers can be asked to write one category only.
    int category() const { return m_category; }
    void setCategory(int category) { m_category = category; }

    // The "persistentData" debug channel (written to "persistentData.dbg" while enabled), made on
    // first use.
    static omDebugTools::omDebugOutput& debugOutput();

private:
    omString::IString m_name;
    int m_category;
};

// Persistent values by key, ordered by UTF-16 code units (a key sorts before its extensions),
// each object owned. An object that is replaced under its key leaves the registry but lives on
// with it, so references into it stay valid until the registry is destroyed.
class omPersistentDataRegistry {
public:
    using Map = omMapOf<omString::IString, omPersistentData*>;

    omPersistentDataRegistry() = default;
    omPersistentDataRegistry(const omPersistentDataRegistry&) = delete;
    omPersistentDataRegistry& operator=(const omPersistentDataRegistry&) = delete;
    ~omPersistentDataRegistry();

    // The object under the key, or null.
    omPersistentData* find(const omString::IString& key) const;
    // Stores object (owned from now on) under the key.
    void replace(const omString::IString& key, omPersistentData* object);
    // Deletes every entry (replaced ones stay until the registry goes).
    void clear();
    // resetToDefault of the object under the key; nothing for a missing key.
    void resetByName(const omString::IString& key);
    int size() const { return m_entries.size(); }
    // The entries in key order: iterator.key(), iterator.value().
    Map::iterator begin() const { return m_entries.begin(); }
    Map::iterator end() const { return m_entries.end(); }

private:
    Map m_entries;
    std::vector<std::unique_ptr<omPersistentData>> m_retired;
};

// The base of every content handler of a persistent-data file.
class omPersistentDataContentHandler : public omXML::SAXContentHandler {};

class omPersistentDataIO {
public:
    // The leaf name is "persistentData.xml" until a subclass sets its own (by convention its root
    // element name followed by ".xml"); there is no path yet.
    omPersistentDataIO();
    virtual ~omPersistentDataIO();
    omPersistentDataIO(const omPersistentDataIO&) = delete;
    omPersistentDataIO& operator=(const omPersistentDataIO&) = delete;

    // Places the file in folder, a path below the per-user data folder, making the folder and its
    // parents when missing. False when that fails; the IO object then has no path.
    virtual bool setFolder(const omOS::Filename& folder);
    // Write the registry's entries into the file (all of them, or those of one category), or read
    // the file into the registry.
    virtual bool write(const omPersistentDataRegistry& registry, bool onlyCategory, int category) = 0;
    virtual bool read(omPersistentDataRegistry& registry) = 0;

    // Replaces the leaf name and keeps the folder.
    void setFileName(const omString::IString& leaf);
    const omString::IString& fileName() const { return m_leaf; }
    // The full path; empty until setFolder succeeded.
    const omOS::Filename& file() const { return m_file; }

protected:
    // The read protocol: a reader with an error handler that prints diagnostics on the standard
    // output, the handler given, and the parse result. False without a path or a reader.
    bool readWith(omXML::SAXContentHandler& handler) const;
    // The write protocol, in two halves around the subclass's elements: beginWrite opens the file,
    // writes the declaration and the root element with its "version" attribute; endWrite ends
    // every element and commits the file. False when there is no path, the file cannot be made,
    // or any write failed; the old file then stays as it was.
    bool beginWrite(omXML::XMLWriter& writer, const omString::IString& rootName,
                    const omString::IString& version) const;
    bool endWrite(omXML::XMLWriter& writer) const;
    // The same protocols for another file of the subclass's kind; an empty path answers false.
    static bool readWith(omXML::SAXContentHandler& handler, const omOS::Filename& path);
    static bool beginWrite(omXML::XMLWriter& writer, const omOS::Filename& path,
                           const omString::IString& rootName, const omString::IString& version);

private:
    omString::IString m_leaf;
    omOS::Filename m_file;
};
