#include "BrushRendering/ImagePages.h"

#include "Image/DataType.h"
#include "Image/KVMemoryImg.h"

namespace npc {

bool page_geometry(ilImage& image, PageGeometry& out) {
    image.validate();
    if (auto* paged = dynamic_cast<PagedImage*>(&image)) {
        return paged->pageGeometry(out);
    }
    if (auto* memory = dynamic_cast<ilKVMemoryImg*>(&image)) {
        out.width = memory->size.x;
        out.height = memory->size.y;
        out.pixelBytes = ilDataTypeSize(memory->dataType, memory->size.c);
        return out.width > 0 && out.height > 0 && out.pixelBytes > 0;
    }
    return false;
}

bool lock_page(ilImage& image, int32_t x, int32_t y, int access, LockedPage& out) {
    if (auto* paged = dynamic_cast<PagedImage*>(&image)) {
        return paged->lockPage(x, y, access, out);
    }
    if (auto* memory = dynamic_cast<ilKVMemoryImg*>(&image)) {
        if (x < 0 || y < 0 || x >= memory->size.x || y >= memory->size.y) {
            return false;
        }
        out = LockedPage();
        out.data = static_cast<uint8_t*>(memory->pixelData);
        out.signature = out.data != nullptr ? kValidPageSignature : 0;
        return true;
    }
    return false;
}

void unlock_page(ilImage& image, LockedPage& page) {
    if (auto* paged = dynamic_cast<PagedImage*>(&image)) {
        paged->unlockPage(page);
    }
}

}  // namespace npc
