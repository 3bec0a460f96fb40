#pragma once
// omUI::Cursor: a mouse pointer shape, one of three kinds: a named system cursor, a cursor file, or
// an image with a hot spot. The platform cursor is made through the installed factory on first use
// and lives as long as the cursor. The factory keeps one named cursor per kind and one file cursor per
// file name (Factory::namedCursor, Factory::cursorFromFile).

#include <cstdint>
#include <memory>

#include "Base/Linear/Vector2.h"
#include "Base/String.h"
#include "Toolkit/Core/Entity.h"

namespace omUI {

class Image;
class ToolkitCursorImpl;

class Cursor : public Entity {
public:
    enum Kind : std::int32_t {
        kArrow = 0,
        kCross = 1,
        kIBeam = 2,
        kPointHand = 3,
        kLeftRightResize = 4,
        kUpDownResize = 5,
        kFile = 6,
        kImage = 7,
        kDont = 8,
    };

    // A named cursor of a system kind (0 to 5, 8): its name is the kind's identifier; not valid
    // until its implementation exists.
    explicit Cursor(std::int32_t kind);
    // A file cursor (kind 6). Valid by the file name's extension, without regard to case: "png" and
    // "tiff" as they stand, "cur" when the file passes the cursor-file check (its hot spot and size
    // then come from the file), anything else not.
    Cursor(const omString::IString& name, const omString::IString& fileName, const omLinear::Point2d& hotspot);
    // An image cursor (kind 7), valid; holds one reference to the image.
    Cursor(const omString::IString& name, Image* image, const omLinear::Point2d& hotspot);
    ~Cursor() override;

    // The entity line, then name, resource name, hot spot, size and validity one level deeper.
    bool dump(DumpFile& file, int level, const char* label) override;

    const omString::IString& name() const { return m_name; }
    // The cursor file's name; empty for named and image cursors.
    const omString::IString& resourceName() const { return m_resourceName; }
    // Pixels from the image's top-left corner.
    const omLinear::Point2d& hotspot() const { return m_hotspot; }
    void setHotspot(const omLinear::Point2d& hotspot) { m_hotspot = hotspot; }
    const omLinear::Vector2d& size() const { return m_size; }
    void setSize(const omLinear::Vector2d& size) { m_size = size; }
    Image* image() const;
    std::int32_t kind() const { return m_kind; }
    bool isValid() const { return m_valid != 0; }
    bool isImageCursor() const { return m_kind == kImage; }
    // Kinds 6 and 8.
    bool loadsFromFile() const { return m_kind == kFile || m_kind == kDont; }

    // With an implementation, its stored validity; otherwise asks the factory for one (none: not
    // valid) and lets it load the cursor, whose answer becomes the validity.
    bool ensureImplementation();
    // Makes the cursor current when ensureImplementation answers true.
    bool apply();
    // Puts back the cursor that apply replaced; nothing without an implementation.
    void restore();
    ToolkitCursorImpl* implementation() const { return m_implementation.get(); }

    // The identifier of a named kind ("com.hlvn.qsp.cursors.arrow"); empty for a kind without one.
    static const omString::IString& kindName(std::int32_t kind);

private:
    std::unique_ptr<ToolkitCursorImpl> m_implementation;
    omString::IString m_name;
    omString::IString m_resourceName;
    om::RefPtr<Image> m_image;
    omLinear::Point2d m_hotspot;
    omLinear::Vector2d m_size;
    std::int32_t m_kind;
    std::int32_t m_valid = 0;
};

}  // namespace omUI
