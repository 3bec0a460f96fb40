/*
 * Moves the brush command map between memory and its XML file. Reading runs the SAX parser with a
 * handler that passes each usable pair to addCommand, so the map's own range check decides what is
 * kept; writing lets the map emit its elements between beginWrite and endWrite.
 */
#include "Brushes/Management/BrushCmdsIO.h"

#include "Brushes/Management/BrushCommandMap.h"
#include "XML/ValueText.h"
#include "XML/XMLWriter.h"

using omString::IString;

TpBrushCmdsIO::TpBrushCmdsIO() {
    setFileName(u"brushCmds.xml");
}

TpBrushCmdsIO::~TpBrushCmdsIO() = default;

bool TpBrushCmdsIO::write(const omPersistentDataRegistry&, bool, int) {
    return false;
}

bool TpBrushCmdsIO::read(omPersistentDataRegistry&) {
    return false;
}

bool TpBrushCmdsIO::read(TpBrushCommandMap& map) {
    TpBrushCmdsContentHandler handler(&map);
    return readWith(handler);
}

bool TpBrushCmdsIO::write(const TpBrushCommandMap& map) {
    // The command numbers are what hotkeys and marking menus refer to: the file is replaced only when
    // every write succeeded (XMLWriter writes beside it and renames).
    omXML::XMLWriter writer;
    if (!beginWrite(writer, u"commands", u"1.0")) {
        return false;
    }
    map.writeCommands(&writer);
    // The result of writeCommands is not needed, as the writer is never null here; the outcome
    // comes from endWrite.
    return endWrite(writer);
}

TpBrushCmdsContentHandler::~TpBrushCmdsContentHandler() = default;

bool TpBrushCmdsContentHandler::startElement(const IString&, const IString& localName, const IString&,
                                             const omXML::SAXAttributes& attributes) {
    if (omXML::equalsIgnoreCase(localName, u"commands")) {
        // The match must sit at position 0: "1.7" passes, while "2.0" and "11.0" end the parse.
        return attributes.value(u"version").find(u"1.") == 0;
    }
    if (omXML::equalsIgnoreCase(localName, u"command") && m_map != nullptr) {
        // The default 0 lies below kFirstCommand, so addCommand drops such an element.
        const std::uint32_t number = omXML::parseUInt(attributes.value(u"cmdId"), 0);
        const IString brushId = attributes.value(u"brushId");
        if (!brushId.isEmpty()) {
            m_map->addCommand(number, brushId);
        }
    }
    return true;
}
