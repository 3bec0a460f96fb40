/*
 * Persistent values are held in an owning registry, while the IO base places one file and frames
 * its reading and writing. A subclass first calls setFolder, then either passes a content handler
 * to readWith or writes its elements between beginWrite and endWrite. The full path is the shared
 * state: while it is empty, reading and beginning to write both answer false.
 */
#include "XML/PersistentData.h"

#include "Base/DebugOutput.h"
#include "Platform/ShellFolders.h"
#include "XML/SAXReader.h"
#include "XML/XMLWriter.h"

using omString::IString;

// --- omPersistentData ----------------------------------------------------------------------------

omPersistentData::omPersistentData(const IString& name, int category) : m_name(name), m_category(category) {}

omPersistentData::~omPersistentData() = default;

void omPersistentData::resetToDefault() {}

omDebugTools::omDebugOutput& omPersistentData::debugOutput() {
    return *omDebugTools::debugChannel("persistentData");
}

// --- omPersistentDataRegistry --------------------------------------------------------------------

omPersistentDataRegistry::~omPersistentDataRegistry() {
    // Deletes the live entries only; the replaced objects go with m_retired, which owns them.
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        delete entry.value();
    }
}

omPersistentData* omPersistentDataRegistry::find(const IString& key) const {
    const Map::iterator entry = m_entries.find(key);
    return entry == m_entries.end() ? nullptr : entry.value();
}

void omPersistentDataRegistry::replace(const IString& key, omPersistentData* object) {
    // A missing key gets a new null slot here, so adding and replacing take the same path.
    omPersistentData*& slot = m_entries[key];
    // Storing the same object again must not retire it, or both the map and m_retired would delete
    // it. For the same reason an object that was once replaced must not be stored again.
    if (slot && slot != object) {
        m_retired.emplace_back(slot);
    }
    slot = object;
}

void omPersistentDataRegistry::clear() {
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        delete entry.value();
    }
    m_entries.clear();
}

void omPersistentDataRegistry::resetByName(const IString& key) {
    if (omPersistentData* entry = find(key)) {
        entry->resetToDefault();
    }
}

// --- omPersistentDataIO --------------------------------------------------------------------------

omPersistentDataIO::omPersistentDataIO() : m_leaf(u"persistentData.xml") {}

omPersistentDataIO::~omPersistentDataIO() = default;

bool omPersistentDataIO::setFolder(const omOS::Filename& folder) {
    IString path;
    if (!omWinGetSpecialFolderPath(CSIDL_APPDATA, folder.path(), path, true)) {
        // Clearing the path keeps a failed move from leaving later reads and writes on the
        // previously placed file.
        m_file = omOS::Filename();
        return false;
    }
    m_file = omOS::Filename(path, m_leaf);
    return true;
}

void omPersistentDataIO::setFileName(const IString& leaf) {
    m_leaf = leaf;
    // Before placement only the leaf is remembered, and setFolder builds the path from it later.
    if (!m_file.isEmpty()) {
        m_file = omOS::Filename(m_file.directory(), leaf);
    }
}

bool omPersistentDataIO::readWith(omXML::SAXContentHandler& handler) const {
    return readWith(handler, m_file);
}

bool omPersistentDataIO::readWith(omXML::SAXContentHandler& handler, const omOS::Filename& path) {
    if (path.isEmpty()) {
        return false;
    }
    std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    if (!reader) {
        return false;
    }
    omXML::SAXErrorHandler errors(nullptr);
    reader->setErrorHandler(&errors);
    reader->setContentHandler(&handler);
    const bool result = reader->parseFile(path.path());
    // Both handlers are detached before returning: errors is declared after reader and so is
    // destroyed before it, and the content handler belongs to the caller.
    reader->setContentHandler(nullptr);
    reader->setErrorHandler(nullptr);
    return result;
}

bool omPersistentDataIO::beginWrite(omXML::XMLWriter& writer, const IString& rootName,
                                    const IString& version) const {
    return beginWrite(writer, m_file, rootName, version);
}

bool omPersistentDataIO::beginWrite(omXML::XMLWriter& writer, const omOS::Filename& path,
                                    const IString& rootName, const IString& version) {
    if (path.isEmpty() || !writer.open(path.path())) {
        return false;
    }
    const bool declared = writer.writeDeclaration();
    const bool started = writer.startElement(rootName);
    // The attribute call stands first so that && cannot skip it when an earlier step failed. It
    // has to follow startElement directly, while the root's start tag can still take attributes.
    return writer.writeAttribute(u"version", version) && declared && started;
}

bool omPersistentDataIO::endWrite(omXML::XMLWriter& writer) const {
    // The results of both calls can be ignored, because the outcome is taken from close alone.
    writer.endElement();
    writer.endAllElements();
    // Any write that failed on the way makes close fail and keeps the old file.
    return writer.close();
}
