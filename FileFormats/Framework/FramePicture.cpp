/*
 * Builds export pictures by flattening layer stacks through the paint manager into plain byte
 * buffers and blending those here. A frame's picture starts from the background stack, if that is
 * to show, and the frame's own stack is laid over it. The buffers have four bytes per pixel and
 * the size of the canvas, so they can be combined byte by byte. A failure at any stage gives a
 * null picture, not a partial one.
 */
#include "FileFormats/Framework/FramePicture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Image/Memory/KVMemoryImg.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Manager/PaintManager.h"

namespace {

// The stack's layers (and its colour when asked) flattened, read as canvas-sized premultiplied pixels.
bool flattenInto(int32_t stack, bool withColor, int32_t width, int32_t height, std::vector<uint8_t>& pixels) {
    PaintManager& manager = PaintManager::Instance();
    om::RefPtr<ilImage> flat = manager.FlattenLayerStack(stack, withColor ? 0x8000 : 0);
    if (!flat) {
        return false;
    }
    flat->validate();
    if (flat->size.c != 4) {
        return false;
    }
    // The stack flattens in layer coordinates, where its canvas begins at the canvas rectangle's corner.
    int32_t x = 0, y = 0, w = 0, h = 0;
    manager.GetCanvasRect(x, y, w, h, stack);
    // The buffer starts as transparent black. The tile and the buffer share the origin x, y, so
    // the canvas corner lands on the first pixel.
    pixels.assign(size_t(width) * size_t(height) * 4, 0);
    return flat->getTile(x, y, 0, width, height, 1, pixels.data(), x, y, 0, width, height, 1, nullptr) == 0;
}

om::RefPtr<ilImage> memoryPicture(const std::vector<uint8_t>& pixels, int32_t width, int32_t height) {
    om::RefPtr<ilKVMemoryImg> picture(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    if (picture->setTile(0, 0, 0, width, height, 1, pixels.data(), 0, 0, 0, width, height, 1, nullptr) != 0) {
        return {};
    }
    // The new reference is taken while picture still holds its own, so the image outlives this
    // function.
    return om::RefPtr<ilImage>(picture.get());
}

}  // namespace

om::RefPtr<ilImage> omComposeStackPicture(int32_t stack, bool withBackgroundColor, int32_t width, int32_t height) {
    std::vector<uint8_t> pixels;
    if (stack < 0 || width < 1 || height < 1 || !flattenInto(stack, withBackgroundColor, width, height, pixels)) {
        return {};
    }
    return memoryPicture(pixels, width, height);
}

om::RefPtr<ilImage> omComposeFramePicture(AnimFrameList& frames, AnimFrame* frame, bool withBackgroundColor) {
    int32_t width = 0, height = 0;
    frames.GetCanvasSize(width, height);
    if (frame == nullptr || width < 1 || height < 1) {
        return {};
    }
    AnimFrame* background = frames.BackgroundFrame();
    const int32_t backgroundStack = background != nullptr ? background->GetLayerStackIndex() : -1;
    // The background frame shows itself even when the list hides the background under other
    // frames.
    const bool under = backgroundStack >= 0 && (frame == background || frames.IsShowBackground());
    const bool withColor = under && withBackgroundColor && PaintManager::Instance().IsBackgroundVisible(backgroundStack);
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> top;
    if (under && !flattenInto(backgroundStack, withColor, width, height, pixels)) {
        return {};
    }
    if (frame != background) {
        const int32_t stack = frame->GetLayerStackIndex();
        if (stack < 0 || !flattenInto(stack, false, width, height, top)) {
            return {};
        }
        // Empty means that nothing lies underneath, since a flattened canvas has at least one
        // pixel. The frame's buffer is then taken over without blending.
        if (pixels.empty()) {
            pixels.swap(top);
        } else {
            // Source over, premultiplied, rounded: over opaque paper the result stays opaque.
            for (size_t k = 0; k < pixels.size(); k += 4) {
                // Under a top alpha of 128, clear is 127 and a paper byte of 255 keeps (255 * 127
                // + 127) / 255 = 127. The alpha becomes 128 + 127 = 255. The cap at 255 guards
                // against wrapping where a colour byte exceeds its alpha.
                const unsigned clear = 255u - top[k + 3];
                for (size_t c = 0; c < 4; ++c) {
                    pixels[k + c] = uint8_t(std::min(255u, top[k + c] + (pixels[k + c] * clear + 127u) / 255u));
                }
            }
        }
    }
    return memoryPicture(pixels, width, height);
}
