/*
 * Wraps the image's page calls for the blenders. Geometry is read after validation, and a locked
 * record carries the page's own origin rather than the requested point, so each successful lock
 * needs one unlock with that same record.
 */
#include "BrushRendering/ImagePages.h"

#include "Base/DataType.h"
#include "Image/Base/Image.h"

namespace npc {

bool page_geometry(ilImage& image, PageGeometry& out) {
    image.validate();
    out.width = image.pageSize.x;
    out.height = image.pageSize.y;
    // Any order other than interleaved gives 0 bytes, which makes the final test report no usable
    // pages.
    out.pixelBytes = image.order == ilInterleaved ? ilDataTypeSize(image.dataType, image.size.c) : 0;
    return out.width > 0 && out.height > 0 && out.pixelBytes > 0;
}

bool lock_page(ilImage& image, int32_t x, int32_t y, int access, LockedPage& out) {
    ilPageRequest request;
    request.x = x;
    request.y = y;
    image.getPages(&request, access, 1);
    if (request.page == nullptr) {
        return false;
    }
    out = LockedPage();
    out.page = request.page;
    out.x = request.page->x;
    out.y = request.page->y;
    // A page without the alive signature hands out no data: its pieces see the input as missing.
    out.data = static_cast<uint8_t*>(request.page->data());
    return true;
}

void unlock_page(ilImage& image, LockedPage& page) {
    if (page.page == nullptr) {
        return;
    }
    ilPageRequest request;
    request.x = page.x;
    request.y = page.y;
    request.page = page.page;
    image.freePages(&request, 1);
    // With the pointer cleared, a second unlock of the same record does nothing.
    page.page = nullptr;
}

}  // namespace npc
