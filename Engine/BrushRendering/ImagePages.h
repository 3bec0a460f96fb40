#pragma once
// How the blenders lock the pages of their images: the image's page geometry, and the page holding a
// point, asked of the image's getPages and given back through freePages. An in-memory image is one page
// (its whole pixel block at origin 0, 0); a smart image hands out its 128 × 128 pages.

#include <cstdint>

#include "Image/Base/Page.h"

class ilImage;

namespace npc {

// The access asked for: reading (256), or reading and writing (768).
constexpr int kPageRead = 256;
constexpr int kPageReadWrite = 768;

struct PageGeometry {
    int32_t width = 0;   // page x size, also the row stride of a page's pixel memory, in pixels
    int32_t height = 0;  // page y size
    int64_t pixelBytes = 0;
};

// One locked page: its origin in image pixels and its pixel memory (null unless the page is valid).
struct LockedPage {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t* data = nullptr;
    ilPage* page = nullptr;

    bool valid() const { return data != nullptr; }
};

// Validates the image and answers its page geometry; false for an image without usable pages.
bool page_geometry(ilImage& image, PageGeometry& out);
// Locks the page holding (x, y); false when the image has no page there.
bool lock_page(ilImage& image, int32_t x, int32_t y, int access, LockedPage& out);
void unlock_page(ilImage& image, LockedPage& page);

}  // namespace npc
