#pragma once
// The file of the user preferences, "userPreferences.xml" in the preference folder:
//
//   <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
//   <userPreferences version="1.1">
//     <bool name="Left Handed" value="false" default="false"/>
//     ...
//   </userPreferences>
//
// One empty element per preference in key order, named by its type word, with the key, the value
// text and the default text. Reading registers every entry with its default and then sets its
// value, so the registrations that follow keep what the file held.

#include "XML/PersistentData.h"

class omUserPreferenceIO : public omPersistentDataIO {
public:
    // The leaf name "userPreferences.xml".
    omUserPreferenceIO();
    ~omUserPreferenceIO() override;

    // Every preference of the registry, or with onlyCategory those of that category. False without
    // a path or when the file cannot be written; the old file then stays as it was.
    bool write(const omPersistentDataRegistry& registry, bool onlyCategory, int category) override;
    // Applies the file's entries to the registry. False for a missing or malformed file (the
    // entries before the error stay applied) and when an entry had to be skipped.
    bool read(omPersistentDataRegistry& registry) override;
};

// Applies each preference element to a registry. Element and attribute names are matched ignoring
// case; an element of another name is ignored, and so is the root's version. A missing attribute
// reads as empty text, which leaves the type's starting values. A rectangle, date, colour or point
// whose value or default does not start with a number is skipped (noted in errorText and
// skippedEntries) and the entries after it are still read.
class omUserPreferenceContentHandler : public omPersistentDataContentHandler {
public:
    explicit omUserPreferenceContentHandler(omPersistentDataRegistry& registry) : m_registry(&registry) {}

    bool startElement(const omString::IString& uri, const omString::IString& localName,
                      const omString::IString& qName, const omXML::SAXAttributes& attributes) override;

    bool skippedEntries() const { return m_skipped; }

private:
    omPersistentDataRegistry* m_registry;
    bool m_skipped = false;
};
