#pragma once
// The few blends that the selection masks and the edge smoother ask of the paint operations, behind a
// narrow seam: the paint operations live above the image library and install their own blender factory at
// start-up. Until they do, a software stand-in serves exactly these blends. Blend pairs, for a one-channel
// unsigned 8-bit target byte m and a source byte c (or a fill value v):
//   (1, 0) m = c (a plain copy, any channel count);   (1, 1) m = min(m + c, 255);
//   (0, 7) m = 0 when c = 255, else ((256 - c) x m) >> 8;
//   (9, 0) fill only: m = 0 when v = 0 or m = 255, else ((256 - m) x v) >> 8;
//   (1, 7) m = c when c = 255 or m = 0, else c + (((256 - c) x m) >> 8); nothing for a four-channel target.

#include <cstdint>
#include <memory>

class ilImage;

// Writes into one target image with a selected blend; made for one or a few writes and then deleted.
class ilMaskBlender {
public:
    virtual ~ilMaskBlender() = default;
    // Selects the blend of the writes that follow; false for a pair the blender does not know, after which
    // the writes change nothing.
    virtual bool setBlendOp(int32_t op, int32_t mode) = 0;
    // Writes the source's rectangle read at (sx, sy) into the target at (x, y), both opacities 1.0.
    virtual int32_t rectCopy(int32_t x, int32_t y, int32_t width, int32_t height, ilImage* source, int32_t sx,
                             int32_t sy) = 0;
    // Applies the selected blend with the constant value over the rectangle.
    virtual int32_t fillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t value) = 0;
};

// Makes a blender drawing into target (never null for a non-null target).
using ilMaskBlenderFactory = ilMaskBlender* (*)(ilImage* target);

// Installs the paint operations' factory; null goes back to the software stand-in.
void ilInstallMaskBlenderFactory(ilMaskBlenderFactory factory);
// A blender for target from the installed factory, else the stand-in.
std::unique_ptr<ilMaskBlender> ilCreateMaskBlender(ilImage* target);
// The stand-in: the blends above on images of one or four unsigned 8-bit channels, through the images'
// tile reads and writes; other pairs and channel counts write nothing and answer status 29.
ilMaskBlender* ilCreateSoftwareMaskBlender(ilImage* target);
