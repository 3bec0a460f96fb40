#include "Toolkit/Platform/Factory.h"

#include "Toolkit/Core/Errors.h"
#include "Toolkit/Platform/Cursor.h"

namespace omUI {

namespace {

Factory* g_installed = nullptr;

}  // namespace

Factory::Factory() {
    if (g_installed != nullptr) {
        throw ImplError();
    }
    g_installed = this;
}

Factory::~Factory() {
    if (g_installed == this) {
        g_installed = nullptr;
    }
    clearCursorCache();
}

Factory* Factory::instance() {
    return g_installed;
}

Window* Factory::mainWindow() {
    return nullptr;
}

Window* Factory::secondWindow() {
    return nullptr;
}

Cursor* Factory::namedCursor(std::int32_t kind) {
    const omString::IString& name = Cursor::kindName(kind);
    if (name.isEmpty()) {
        return nullptr;
    }
    if (Cursor* cached = findCursor(name)) {
        return cached;
    }
    auto* cursor = new Cursor(kind);
    cacheCursor(cursor->name(), cursor);
    return cursor;
}

Cursor* Factory::findCursor(const omString::IString& name) const {
    const auto entry = m_cursors.find(name);
    return entry == m_cursors.end() ? nullptr : entry.value().get();
}

Cursor* Factory::cursorFromFile(const omString::IString& fileName, const omLinear::Point2d& hotspot) {
    if (Cursor* cached = findCursor(fileName)) {
        return cached;
    }
    auto* cursor = new Cursor(fileName, fileName, hotspot);
    cacheCursor(fileName, cursor);
    return cursor;
}

void Factory::cacheCursor(const omString::IString& name, Cursor* cursor) {
    m_cursors[name] = cursor;
}

void Factory::clearCursorCache() {
    // Emptied before the cursors go: a cursor's destruction may ask the factory again.
    omHashMapOf<omString::IString, om::RefPtr<Cursor>, NameHash> cursors;
    cursors.swap(m_cursors);
    cursors.clear();
}

}  // namespace omUI
