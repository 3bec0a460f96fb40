#pragma once
// The older family of blend operations that the software paint operations blend with: one class per layer
// blend mode plus three brush operations (normal, eraser, smudge) that take a mask and an opacity, on
// premultiplied 32-bit pixels (red in bits 0-7, alpha in bits 24-31) with plain 8-bit integer arithmetic.
// An object is given a rectangle (row pointers and strides in pixels, a source image row or one constant
// colour) and walks it row by row on the calling thread; one object describes one rectangle at a time.
// Numbers (createLegacyBlender): 0 Normal, 1 Multiply, 2 Screen, 3 Add, 4 Lighten, 5 Darken,
// 6 BrushNormal, 7 BrushEraser, 8 BrushSmudge, 10 ColorDodge, 11 LinearBurn, 12 ColorBurn, 13 Overlay,
// 14 HardLight, 15 SoftLight, 16 Hue, 17 Color, 18 Saturation, 19 Luminosity, 20 SoftGlow, 21 Glow.

#include <cstdint>
#include <memory>

#include "Base/ReferenceCount.h"

namespace blender {

template <class D, class S>
class Base : public virtual om::ReferenceCount {
public:
    Base() = default;
    ~Base() override;

    // Stores the rectangle; a constant source copies the colour at source into colorBuffer. A non-null
    // parameters pointer goes to set_parameters.
    virtual void setup(int32_t width, int32_t rows, D* destination, S* source, uint8_t constantSource,
                       int32_t destinationStride, int32_t sourceStride, const void* parameters);
    // Blends the whole rectangle, joining rows into one call when the strides equal the width.
    virtual void run();
    virtual void set_parameters(const void* parameters) { (void)parameters; }
    virtual void apply(D* destination, const S* source, int32_t count) {
        (void)destination, (void)source, (void)count;
    }

    int32_t width = 0;
    int32_t rows = 0;
    D* destination = nullptr;
    S* source = nullptr;
    int32_t destinationStride = 0;
    int32_t sourceStride = 0;
    uint8_t constantSource = 0;
    S* colorBuffer = nullptr;
    int32_t colorBufferLength = 4;
};

#define QS_LEGACY_MODE(Name)                                                   \
    template <class D, class S>                                                \
    class Name : public Base<D, S> {                                           \
    public:                                                                    \
        void apply(D* destination, const S* source, int32_t count) override;   \
    };
QS_LEGACY_MODE(Normal)
QS_LEGACY_MODE(Multiply)
QS_LEGACY_MODE(Screen)
QS_LEGACY_MODE(Add)
QS_LEGACY_MODE(Lighten)
QS_LEGACY_MODE(Darken)
QS_LEGACY_MODE(ColorDodge)
QS_LEGACY_MODE(LinearBurn)
QS_LEGACY_MODE(ColorBurn)
QS_LEGACY_MODE(Overlay)
QS_LEGACY_MODE(HardLight)
QS_LEGACY_MODE(SoftLight)
QS_LEGACY_MODE(Hue)
QS_LEGACY_MODE(Color)
QS_LEGACY_MODE(Saturation)
QS_LEGACY_MODE(Luminosity)
QS_LEGACY_MODE(SoftGlow)
QS_LEGACY_MODE(Glow)
#undef QS_LEGACY_MODE

template <class D, class S>
class BrushBase : public Base<D, S> {
public:
    // Always one call per row: apply_brush_16 with twoPlane set, else apply_brush.
    void run() override;
    void set_parameters(const void* parameters) override { (void)parameters; }
    virtual void setup_brush(int32_t width, int32_t rows, D* destination, D* lowDestination, S* source,
                             S* lowSource, uint8_t constantSource, uint8_t twoPlane, const uint8_t* mask,
                             int32_t destinationStride, int32_t lowDestinationStride, int32_t sourceStride,
                             int32_t lowSourceStride, int32_t maskStride, float opacity, int32_t roundingBias,
                             const void* parameters);
    virtual void apply_brush(D* destination, S* source, const uint8_t* mask, int32_t count) {
        (void)destination, (void)source, (void)mask, (void)count;
    }
    virtual void apply_brush_16(D* destination, D* lowDestination, S* source, S* lowSource, const uint8_t* mask,
                                int32_t count) {
        (void)destination, (void)lowDestination, (void)source, (void)lowSource, (void)mask, (void)count;
    }

    uint8_t twoPlane = 0;
    D* lowDestination = nullptr;
    S* lowSource = nullptr;
    int32_t lowDestinationStride = 0;
    int32_t lowSourceStride = 0;
    const uint8_t* mask = nullptr;
    int32_t maskStride = 0;
    float opacity = 0.0f;
    int32_t opacity16 = 0;
    int32_t roundingBias = 0;
};

template <class D, class S>
class BrushNormal : public BrushBase<D, S> {
public:
    void apply_brush(D* destination, S* source, const uint8_t* mask, int32_t count) override;
    void apply_brush_16(D* destination, D* lowDestination, S* source, S* lowSource, const uint8_t* mask,
                        int32_t count) override;
};

template <class D, class S>
class BrushEraser : public BrushBase<D, S> {
public:
    void apply_brush(D* destination, S* source, const uint8_t* mask, int32_t count) override;
    void apply_brush_16(D* destination, D* lowDestination, S* source, S* lowSource, const uint8_t* mask,
                        int32_t count) override;
};

// Smudging needs the two-plane form: the source planes are the smudge buffer, read and written.
template <class D, class S>
class BrushSmudge : public BrushBase<D, S> {
public:
    // parameters points at a float: the pick-up rate.
    void set_parameters(const void* parameters) override;
    void apply_brush(D* destination, S* source, const uint8_t* mask, int32_t count) override {
        (void)destination, (void)source, (void)mask, (void)count;
    }
    void apply_brush_16(D* destination, D* lowDestination, S* source, S* lowSource, const uint8_t* mask,
                        int32_t count) override;

    float smudge = 0.0f;
    int32_t smudge16 = 0;
};

using LegacyBlender = Base<unsigned int, unsigned int>;

}  // namespace blender

// A new object of the legacy operation with that number; none for 9 and numbers outside 0..21.
om::RefPtr<blender::LegacyBlender> createLegacyBlender(int32_t number);
