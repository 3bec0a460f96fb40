#pragma once
// "customizedHotkeys.xml" in the preference folder: the commands whose main key differs from the
// default bindings, laid over the defaults at start-up and written when the user changed hotkeys.
//
//   <hotkeys version="1.0">
//     <command cmdId="2080" key="81"/>
//   </hotkeys>
//
// Main thread only; each load and save uses its own object once.

#include "UI/Dialogs/Hotkeys/HotkeyHandler.h"
#include "XML/PersistentData.h"

class TpHotkeysFileIO : public TpHotkeysIO {
public:
    // Files larger than this are not read.
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;

    TpHotkeysFileIO();

    // Lays the file over the handler's bindings and rebuilds its key map, also after a parse error
    // (elements before the error stay applied). False without a path, for a missing, oversized or
    // irregular file, and when the parse fails.
    bool readHotkeys(TpHotkeyHandler& handler) override;
    // Writes the customised commands in ascending id; the old file is replaced only once the whole
    // new one was written and closed. False without a path or when any write fails.
    bool writeHotkeys(TpHotkeyHandler& handler) override;
};

// Applies each "command" element (letter case ignored) to the handler without rebuilding its key map.
class TpHotkeysContentHandler : public omPersistentDataContentHandler {
public:
    explicit TpHotkeysContentHandler(TpWinHotkeyHandler& handler) : m_handler(handler) {}
    bool startElement(const omString::IString& uri, const omString::IString& localName,
                      const omString::IString& qName, const omXML::SAXAttributes& attributes) override;

private:
    TpWinHotkeyHandler& m_handler;
};
