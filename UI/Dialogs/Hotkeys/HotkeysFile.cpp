// The customised hotkeys file.
#include "UI/Dialogs/Hotkeys/HotkeysFile.h"

#include <QFileInfo>

#include "XML/ValueText.h"
#include "XML/XMLWriter.h"

using omString::IString;

// Stores the user's main keys as differences from the default bindings and lays them back over a
// handler's bindings. A command missing from the file keeps the key it has, so the handler should
// hold the defaults before a read. While the parser runs, each element changes one binding with
// the rebuild deferred, and the key map is rebuilt once at the end.
TpHotkeysFileIO::TpHotkeysFileIO() { setFileName(u"customizedHotkeys.xml"); }

bool TpHotkeysFileIO::readHotkeys(TpHotkeyHandler& handler) {
    auto* hotkeys = dynamic_cast<TpWinHotkeyHandler*>(&handler);
    const IString& path = file().path();
    if (hotkeys == nullptr || path.length() == 0) {
        return false;
    }
    bool read = false;
    // Refused before the parser opens it: a FIFO would block, a link to a device never end.
    const QFileInfo info(QString::fromUtf16(path.c_str(), path.length()));
    // isFile follows links, so a link to a regular file is still read.
    if (info.isFile() && info.size() <= kMaxBytes) {
        TpHotkeysContentHandler content(*hotkeys);
        read = readWith(content);
    }
    hotkeys->rebuildKeyMap();
    return read;
}

bool TpHotkeysFileIO::writeHotkeys(TpHotkeyHandler& handler) {
    auto* hotkeys = dynamic_cast<TpWinHotkeyHandler*>(&handler);
    omXML::XMLWriter writer;
    if (hotkeys == nullptr || !beginWrite(writer, u"hotkeys", u"1.0")) {
        return false;
    }
    bool written = true;
    for (const auto& [command, keys] : hotkeys->bindings()) {
        // A command without keys counts as key 0. If it has a default key it is therefore written
        // with key="0", which on reading takes the key away again. Further keys of a command are
        // not stored.
        const int main = keys.empty() ? 0 : keys.front();
        if (main == TpWinHotkeyHandler::defaultCommandKey(command)) {
            continue;
        }
        // After the first failure the short circuit skips the writer calls of all later commands.
        written = written && writer.startElement(u"command") &&
                  writer.writeAttribute(u"cmdId", omXML::formatUInt(static_cast<std::uint32_t>(command))) &&
                  writer.writeAttribute(u"key", omXML::formatUInt(static_cast<std::uint32_t>(main))) &&
                  writer.endElement();
    }
    if (!written) {
        writer.discard();
        return false;
    }
    return endWrite(writer);
}

bool TpHotkeysContentHandler::startElement(const IString&, const IString& localName, const IString&,
                                           const omXML::SAXAttributes& attributes) {
    if (omXML::equalsIgnoreCase(localName, u"hotkeys") || !omXML::equalsIgnoreCase(localName, u"command")) {
        // True keeps the parser going, so the root and unknown elements are passed over without
        // ending the read.
        return true;
    }
    const IString command = attributes.value(u"cmdId");
    const IString key = attributes.value(u"key");
    if (command.length() > 0 && key.length() > 0) {
        // A cmdId of 0 is refused by setCommandKey, while a key of 0 is accepted and means no main
        // key.
        m_handler.setCommandKey(static_cast<int32_t>(omXML::parseUInt(command, 0)),
                                static_cast<int>(omXML::parseUInt(key, 0)), true);
    }
    return true;
}

void installHotkeyHandler() {
    // The handler is one shared object; the file object below is made anew at each call.
    TpHotkeyHandler::installMaker([]() -> TpHotkeyHandler* { return &TpWinHotkeyHandler::processInstance(); });
    TpHotkeysIO::installMaker([]() -> TpHotkeysIO* { return new TpHotkeysFileIO; });
}
