/*
 * Ties a cursor description to a platform object that is created late. The constructors set the
 * name, hot spot and a first validity; ensureImplementation then creates the object through the
 * factory, and the answer of its load replaces that validity. apply goes through
 * ensureImplementation, while restore acts only on an object that already exists.
 */
#include "Toolkit/Platform/Cursor.h"

#include <array>

#include "Base/Filename.h"
#include "Toolkit/Core/DumpFile.h"
#include "Toolkit/Core/Identifiers.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Platform/CursorFile.h"
#include "Toolkit/Platform/Factory.h"
#include "Toolkit/Platform/ToolkitImpl.h"

namespace omUI {

namespace {

// The suffixes of the named kinds after the toolkit's identifier prefix; kinds 6 and 7 have none.
constexpr std::array<const char*, 9> kKindSuffixes = {
    ".cursors.arrow",           ".cursors.cross",        ".cursors.ibeam", ".cursors.pointHand",
    ".cursors.leftRightResize", ".cursors.upDownResize", nullptr,          nullptr,
    ".cursors.dont",
};

bool hasExtension(const omString::IString& extension, const char16_t* wanted) {
    return extension.compareNoCase(omString::IString(wanted)) == 0;
}

}  // namespace

const omString::IString& Cursor::kindName(std::int32_t kind) {
    // Built once, on first use, from the prefix setting.
    static const std::array<omString::IString, 9> names = [] {
        std::array<omString::IString, 9> built;
        // Kinds without a suffix keep an empty entry, so the array index stays equal to the kind.
        for (std::size_t i = 0; i < kKindSuffixes.size(); ++i) {
            if (kKindSuffixes[i] != nullptr) {
                built[i] = omString::IString(kIdentifierPrefix, omString::kUTF8Encoding);
                built[i].append(omString::IString(kKindSuffixes[i], omString::kUTF8Encoding));
            }
        }
        return built;
    }();
    static const omString::IString none;
    // Kinds outside 0 to 8 get the shared empty name, so the returned reference is valid for any
    // argument.
    return kind >= 0 && kind < std::int32_t(names.size()) ? names[std::size_t(kind)] : none;
}

Cursor::Cursor(std::int32_t kind) : m_name(kindName(kind)), m_kind(kind) {}

Cursor::Cursor(const omString::IString& name, const omString::IString& fileName, const omLinear::Point2d& hotspot)
    : m_name(name), m_resourceName(fileName), m_hotspot(hotspot), m_kind(kFile) {
    const omString::IString extension = omOS::Filename(fileName).extension();
    if (hasExtension(extension, u"tiff") || hasExtension(extension, u"png")) {
        m_valid = 1;
    } else if (hasExtension(extension, u"cur")) {
        omLinear::Point2d fileHotspot;
        omLinear::Vector2d fileSize;
        // The file's hot spot replaces the one passed in only when the check succeeds; after a
        // failure the argument stays and the cursor is not valid.
        if (checkCursorFile(fileName, fileHotspot, fileSize)) {
            m_valid = 1;
            m_hotspot = fileHotspot;
            m_size = fileSize;
        }
    }
}

Cursor::Cursor(const omString::IString& name, Image* image, const omLinear::Point2d& hotspot)
    : m_name(name), m_image(image), m_hotspot(hotspot), m_kind(kImage), m_valid(1) {}

// Defined here because the header only declares ToolkitCursorImpl, and unique_ptr needs the
// complete type to delete it.
Cursor::~Cursor() = default;

Image* Cursor::image() const {
    return m_image.get();
}

bool Cursor::ensureImplementation() {
    // An existing object is not loaded again, so a failed load stays failed for the life of the
    // cursor.
    if (m_implementation) {
        return m_valid != 0;
    }
    if (Factory* factory = Factory::instance()) {
        m_implementation.reset(factory->createCursorImpl(this));
    }
    // Nothing is stored when there is no factory or it makes no object, so a later call tries
    // again.
    if (!m_implementation) {
        m_valid = 0;
        return false;
    }
    m_valid = m_implementation->load() ? 1 : 0;
    return m_valid != 0;
}

bool Cursor::apply() {
    if (!ensureImplementation()) {
        return false;
    }
    m_implementation->set();
    return true;
}

void Cursor::restore() {
    // Does not create an object: without one, apply has never set this cursor.
    if (m_implementation) {
        m_implementation->restore();
    }
}

bool Cursor::dump(DumpFile& file, int level, const char* label) {
    if (!Entity::dump(file, level, label)) {
        return false;
    }
    file.print(level + 1, "name: %s\n", m_name.asUTF8());
    file.print(level + 1, "resource name: %s\n", m_resourceName.asUTF8());
    file.print(level + 1, "hotspot: (%f, %f)\n", m_hotspot.x, m_hotspot.y);
    file.print(level + 1, "size: (%f, %f)\n", m_size.x, m_size.y);
    file.print(level + 1, "valid: %s\n", m_valid != 0 ? "true" : "false");
    return true;
}

}  // namespace omUI
