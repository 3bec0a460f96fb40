#pragma once
// How the blenders reach the pixel memory of their images: page geometry, and locking the page that
// holds a point. An in-memory image is one page (its whole pixel block, origin 0, 0). Images that keep
// their pixels in pages of their own answer through PagedImage.

#include <cstdint>

class ilImage;

namespace npc {

// Page records carry this word while the page is valid.
constexpr uint32_t kValidPageSignature = 0xFACE1234u;

// Access asked for: reading (256), or reading and writing (768).
constexpr int kPageRead = 256;
constexpr int kPageReadWrite = 768;

struct PageGeometry {
    int32_t width = 0;   // page x size, also the row stride of a page's pixel memory, in pixels
    int32_t height = 0;  // page y size
    int64_t pixelBytes = 0;
};

// One locked page: its origin in image pixels, its validity word and its pixel memory.
struct LockedPage {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t signature = 0;
    uint8_t* data = nullptr;
    void* handle = nullptr;  // the image's own record of the lock

    bool valid() const { return signature == kValidPageSignature && data != nullptr; }
};

// An image that hands out its pages itself.
class PagedImage {
public:
    virtual bool pageGeometry(PageGeometry& out) = 0;
    // Locks the page holding (x, y); false when the image has no page there.
    virtual bool lockPage(int32_t x, int32_t y, int access, LockedPage& out) = 0;
    virtual void unlockPage(LockedPage& page) = 0;

protected:
    ~PagedImage() = default;
};

// Validates the image and answers its page geometry; false for an image without pixel pages.
bool page_geometry(ilImage& image, PageGeometry& out);
bool lock_page(ilImage& image, int32_t x, int32_t y, int access, LockedPage& out);
void unlock_page(ilImage& image, LockedPage& page);

}  // namespace npc
