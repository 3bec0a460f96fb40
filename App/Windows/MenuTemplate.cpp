// Menu and accelerator resources read into the native layer's menus and tables.
#include "App/Windows/MenuTemplate.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <vector>

#include "Platform/WinResourceManager.h"

using namespace native;

namespace {

// Accepts decimal or, after a lowercase "0x", hexadecimal: "0x1F" becomes 31. Empty text fails the
// conversion, so a missing attribute is rejected like a bad one. On failure the output is left
// untouched.
bool parseNumber(QStringView text, unsigned maximum, unsigned& out) {
    bool ok = false;
    const unsigned value = text.startsWith(u"0x") ? text.mid(2).toUInt(&ok, 16) : text.toUInt(&ok, 10);
    if (!ok || value > maximum) {
        return false;
    }
    out = value;
    return true;
}

// Reads the children of the element just opened into the menu; false on malformed content.
bool readItems(QXmlStreamReader& xml, HMENU menu) {
    // Steps through the siblings at one level; it stops at the parent's end tag, but also on a
    // syntax error, which is why the error state is checked after the loop.
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        const QXmlStreamAttributes attributes = xml.attributes();
        std::u16string text = attributes.value(QLatin1String("text")).toString().toStdU16String();
        if (name == u"separator") {
            AppendMenuW(menu, native::MF_SEPARATOR, 0, nullptr);
            // Moves to this element's end tag, so that the next round reads its sibling and not
            // something nested inside it.
            xml.skipCurrentElement();
        } else if (name == u"item") {
            unsigned id = 0;
            if (!parseNumber(attributes.value(QLatin1String("id")), 0xFFFF, id)) {
                return false;
            }
            AppendMenuW(menu, 0, id, text.c_str());
            xml.skipCurrentElement();
        } else if (name == u"popup") {
            HMENU sub = CreatePopupMenu();
            if (!readItems(xml, sub)) {
                // The submenu is not attached to its parent yet, so destroying the parent would
                // not free it.
                DestroyMenu(sub);
                return false;
            }
            // From here the parent owns the submenu, and DestroyMenu on the parent frees it too.
            AppendMenuW(menu, native::MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str());
        } else {
            return false;
        }
    }
    return !xml.hasError();
}

omWinResourceData findResource(const char16_t* name, bool menu) {
    omWinResourceManager* resources = omWinResourceManager::current();
    if (resources == nullptr) {
        return {};
    }
    return menu ? resources->loadMenu(name) : resources->loadAccelerators(name);
}

}  // namespace

HMENU menuFromTemplate(const void* data, std::size_t size) {
    // The byte array only refers to the caller's bytes without copying them, so they must stay
    // valid until parsing ends.
    QXmlStreamReader xml(QByteArray::fromRawData(static_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!xml.readNextStartElement() || xml.name() != u"menu") {
        return nullptr;
    }
    HMENU bar = CreateMenu();
    if (!readItems(xml, bar)) {
        // Frees the bar together with the submenus already attached to it; a partly read menu is
        // never returned.
        DestroyMenu(bar);
        return nullptr;
    }
    return bar;
}

HMENU loadMenuResource(const char16_t* name) {
    const omWinResourceData found = findResource(name, true);
    return found ? menuFromTemplate(found.data, found.size) : nullptr;
}

// The number travels as a resource name made by MAKEINTRESOURCE, not as readable text.
HMENU loadMenuResource(unsigned id) { return loadMenuResource(MAKEINTRESOURCE(id)); }

// Collects all entries before creating the table, so a malformed one leaves no handle to free.
HACCEL acceleratorsFromTemplate(const void* data, std::size_t size) {
    QXmlStreamReader xml(QByteArray::fromRawData(static_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!xml.readNextStartElement() || xml.name() != u"accelerators") {
        return nullptr;
    }
    std::vector<ACCEL> entries;
    while (xml.readNextStartElement()) {
        const QXmlStreamAttributes a = xml.attributes();
        unsigned key = 0, virt = 0, cmd = 0;
        if (xml.name() != u"accel" || !parseNumber(a.value(QLatin1String("key")), 0xFFFF, key) ||
            !parseNumber(a.value(QLatin1String("virt")), 0xFF, virt) || !parseNumber(a.value(QLatin1String("cmd")), 0xFFFF, cmd)) {
            return nullptr;
        }
        // The limits passed to parseNumber, 0xFF for virt and 0xFFFF for the other two, keep these
        // casts from cutting off bits.
        entries.push_back(ACCEL{static_cast<unsigned char>(virt), static_cast<unsigned short>(key),
                                static_cast<unsigned short>(cmd)});
        xml.skipCurrentElement();
    }
    // A resource without any entry counts as malformed as well.
    if (xml.hasError() || entries.empty()) {
        return nullptr;
    }
    return CreateAcceleratorTableW(entries.data(), static_cast<int>(entries.size()));
}

HACCEL loadAcceleratorResource(const char16_t* name) {
    const omWinResourceData found = findResource(name, false);
    return found ? acceleratorsFromTemplate(found.data, found.size) : nullptr;
}
