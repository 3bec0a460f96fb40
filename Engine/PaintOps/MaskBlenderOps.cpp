#include "PaintOps/MaskBlenderOps.h"

#include "Image/Base/Image.h"
#include "Image/Masks/MaskBlending.h"
#include "PaintOps/PaintOps.h"

namespace {

class PaintOpsMaskBlender : public ilMaskBlender {
public:
    explicit PaintOpsMaskBlender(ilImage* target) : ops(new PaintOps(target, true)) {}

    bool setBlendOp(int32_t op, int32_t mode) override {
        // The blends the masks use; any other pair is refused, like the stand-in, and then writes nothing.
        known = (op == 1 && (mode == 0 || mode == 1 || mode == 7)) || (op == 0 && mode == 7) || (op == 9 && mode == 0);
        if (known) {
            ops->set_blend_op(op, mode);
        }
        return known;
    }

    int32_t rectCopy(int32_t x, int32_t y, int32_t width, int32_t height, ilImage* source, int32_t sx,
                     int32_t sy) override {
        if (!known) {
            return ilStatusUnsupported;
        }
        return ops->rect_copy(x, y, width, height, source, sx, sy, nullptr, 1.0f, 1.0f);
    }

    int32_t fillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t value) override {
        if (!known) {
            return ilStatusUnsupported;
        }
        // The value's channel bytes in the target's format: red (or the one channel) in the low byte.
        const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        return ops->fill_rect(x, y, width, height, bytes, nullptr);
    }

private:
    om::RefPtr<PaintOps> ops;
    bool known = true;  // a new blender copies, (1, 0), like the paint operations
};

ilMaskBlender* makeBlender(ilImage* target) {
    return new PaintOpsMaskBlender(target);
}

}  // namespace

void installPaintOpsMaskBlender() {
    ilInstallMaskBlenderFactory(makeBlender);
}
