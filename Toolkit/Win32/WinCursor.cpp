/*
 * Turns a toolkit Cursor into a platform cursor handle and swaps that handle in and out as the
 * mouse cursor. load() has an IconHolder build the handle from a system cursor, a .cur source or a
 * picture, and keeps a plain copy of it in m_current. set() installs the copy and notes what it
 * replaced, and restore() puts that back. The holder owns the handle, so m_current must not
 * outlive it. restore() also clears m_current, so load() has to run again before set() has an
 * effect.
 */
#include "Toolkit/Win32/WinCursor.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "Image/Base/Image.h"
#include "Platform/WinImage.h"
#include "Platform/WinImageResources.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Platform/Cursor.h"
#include "native/Gdiplus.h"
#include "native/Input.h"
#include "native/Resources.h"

namespace omUI {

namespace {

// False for an empty path, a missing file or a directory; build() then takes the name for a
// resource name.
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// "Hand.CUR" gives "cur"; a name without a dot gives an empty string.
std::string lowerExtension(const std::string& name) {
    const auto dot = name.find_last_of('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes of a UTF-8 name can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The program's cursor resource of that name ("CURSOR/<name>"), decoded from its bytes.
native::HCURSOR cursorFromResource(const std::u16string& name) {
    native::HRSRC resource = native::FindResource(nullptr, name.c_str(), u"CURSOR");
    if (resource == nullptr) {
        return nullptr;
    }
    const void* bytes = native::LoadResource(nullptr, resource);
    const native::DWORD size = native::SizeofResource(nullptr, resource);
    return bytes != nullptr ? native::CreateCursorFromCurBytes(bytes, size) : nullptr;
}

// Null only when there is no picture to try. A name that is not an embedded resource is opened as
// an image file, and a failure there shows up in the bitmap's status, not as null.
std::unique_ptr<native::Gdiplus::Bitmap> pictureOf(Cursor& cursor, const std::u16string& resourceName) {
    if (cursor.isImageCursor()) {
        Image* image = cursor.image();
        if (image == nullptr || image->image() == nullptr) {
            return nullptr;
        }
        return std::unique_ptr<native::Gdiplus::Bitmap>(
            omWinBitmapFromImage(image->image(), true, image->swapRedBlue()));
    }
    if (auto* bitmap = omWinBitmapFromResource(resourceName.c_str(), nullptr, nullptr)) {
        return std::unique_ptr<native::Gdiplus::Bitmap>(bitmap);
    }
    return std::make_unique<native::Gdiplus::Bitmap>(resourceName.c_str());
}

}  // namespace

native::HCURSOR loadCursorResource(const char16_t* name) {
    if (name == nullptr) {
        return nullptr;
    }
    // Handles stay in the map for the run, so callers must not destroy them. A name that was not
    // found is stored as null and not looked up again.
    static auto* loaded = new std::map<std::u16string, native::HCURSOR>;
    auto entry = loaded->find(name);
    if (entry == loaded->end()) {
        entry = loaded->emplace(name, cursorFromResource(name)).first;
    }
    return entry->second;
}

native::HCURSOR WinCursor::systemCursor(std::int32_t kind) {
    switch (kind) {
        case Cursor::kArrow:
            return native::LoadCursorW(nullptr, native::IDC_ARROW);
        case Cursor::kCross:
            return native::LoadCursorW(nullptr, native::IDC_CROSS);
        case Cursor::kIBeam:
            return native::LoadCursorW(nullptr, native::IDC_IBEAM);
        case Cursor::kPointHand:
            return native::LoadCursorW(nullptr, native::IDC_HAND);
        case Cursor::kLeftRightResize:
            return native::LoadCursorW(nullptr, native::IDC_SIZEWE);
        case Cursor::kUpDownResize:
            return native::LoadCursorW(nullptr, native::IDC_SIZENS);
        default:
            return nullptr;
    }
}

WinCursor::IconHolder::IconHolder() = default;

WinCursor::IconHolder::~IconHolder() {
    drop();
}

void WinCursor::IconHolder::drop() {
    // System cursors are shared by the platform and leave owned false; destroying is for handles
    // that build() made.
    if (owned && handle != nullptr) {
        native::DestroyCursor(handle);
    }
    handle = nullptr;
    owned = false;
}

// The result tells load() whether to take the handle, which may still be null after true, as for
// an unknown kind. Without a picture it returns before drop(), so the holder keeps its earlier
// handle.
bool WinCursor::IconHolder::build(Cursor& cursor) {
    if (!cursor.loadsFromFile() && !cursor.isImageCursor()) {
        drop();
        handle = systemCursor(cursor.kind());
        return true;
    }
    const std::u16string name = cursor.resourceName().c_str();
    const std::string path = cursor.resourceName().asUTF8();
    if (cursor.loadsFromFile() && lowerExtension(path) == "cur") {
        drop();
        // Calls cursorFromResource directly and not the caching loadCursorResource, because this
        // handle is owned and will be destroyed by drop().
        handle = isRegularFile(path) ? native::LoadCursorFromFileW(name.c_str()) : cursorFromResource(name);
        owned = handle != nullptr;
        return true;
    }
    std::unique_ptr<native::Gdiplus::Bitmap> picture = pictureOf(cursor, name);
    if (!picture) {
        return false;
    }
    // A bitmap that failed to load counts as 0 wide, which ends the build below after the cursor's
    // size has been set to match.
    const int width = picture->GetLastStatus() == native::Gdiplus::Ok ? static_cast<int>(picture->GetWidth()) : 0;
    const int height = picture->GetLastStatus() == native::Gdiplus::Ok ? static_cast<int>(picture->GetHeight()) : 0;
    cursor.setSize(omLinear::Vector2d(width, height));
    drop();
    if (width <= 0 || height <= 0) {
        return false;
    }
    native::Gdiplus::BitmapData data;
    const native::Gdiplus::Rect all(0, 0, width, height);
    if (picture->LockBits(&all, native::Gdiplus::ImageLockModeRead, native::Gdiplus::PixelFormat32bppPARGB, &data) !=
        native::Gdiplus::Ok) {
        return false;
    }
    // Scan0 is valid only while the bits are locked, so the cursor is made before UnlockBits. The
    // hot spot is truncated: 7.9 becomes 7.
    handle = native::CreateCursorFromPixels(data.Scan0, width, height, data.Stride,
                                            static_cast<int>(cursor.hotspot().x),
                                            static_cast<int>(cursor.hotspot().y));
    picture->UnlockBits(&data);
    owned = handle != nullptr;
    return handle != nullptr;
}

WinCursor::WinCursor(Cursor* owner) : m_owner(owner) {}

WinCursor::~WinCursor() = default;

bool WinCursor::load() {
    // Without an owner nothing is built and the answer depends on the handle already held.
    if (m_owner != nullptr) {
        if (!m_holder) {
            m_holder = std::make_unique<IconHolder>();
        }
        m_current = m_holder->build(*m_owner) ? m_holder->handle : nullptr;
    }
    return m_current != nullptr;
}

void WinCursor::set() {
    if (m_current == nullptr) {
        return;
    }
    const native::HCURSOR replaced = native::SetCursor(m_current);
    // A second set() in a row gets its own handle back; storing that would lose the cursor
    // restore() has to bring back.
    if (replaced != m_current) {
        m_previous = replaced;
    }
}

void WinCursor::restore() {
    if (m_previous != nullptr) {
        native::SetCursor(m_previous);
    }
    m_previous = nullptr;
    m_current = nullptr;
}

}  // namespace omUI
