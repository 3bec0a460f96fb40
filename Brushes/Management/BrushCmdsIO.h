#pragma once
// "brushCmds.xml": the brush command map of Management/BrushCommandMap.h in the preference folder.
//
//   <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
//   <commands version="1.0">
//     <command brushId="..." cmdId="10000"/>
//   </commands>
//
// The brush manager places the file with setFolder and reads it at start-up, writes it at shutdown.

#include "XML/PersistentData.h"

class TpBrushCommandMap;

class TpBrushCmdsIO : public omPersistentDataIO {
public:
    // The leaf name "brushCmds.xml".
    TpBrushCmdsIO();
    ~TpBrushCmdsIO() override;

    // The settings-registry forms write and read nothing here: false.
    bool write(const omPersistentDataRegistry& registry, bool onlyCategory, int category) override;
    bool read(omPersistentDataRegistry& registry) override;

    // Parses the file into the map; false without a path, without a reader, or when the parse fails
    // or a "commands" element of another version stops it (the map keeps what was added before).
    bool read(TpBrushCommandMap& map);
    // Writes the map; false without a path or when any write fails, the old file then staying as it
    // was.
    bool write(const TpBrushCommandMap& map);
};

// Fills a map from the file: "command" elements at any depth add their pair; a "commands" element
// whose version does not begin with "1." stops the parse. Names match ignoring case.
class TpBrushCmdsContentHandler : public omPersistentDataContentHandler {
public:
    explicit TpBrushCmdsContentHandler(TpBrushCommandMap* map) : m_map(map) {}
    ~TpBrushCmdsContentHandler() override;

    bool startElement(const omString::IString& uri, const omString::IString& localName,
                      const omString::IString& qName, const omXML::SAXAttributes& attributes) override;

private:
    TpBrushCommandMap* m_map;  // borrowed
};
