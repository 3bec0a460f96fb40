#pragma once
// omUI::Color: a reference-counted toolkit colour. Its components live in a value array: for every
// colour this program makes, an IntValueArray of red, green, blue and alpha, 0 to 255; any other array
// kind holds 0.0 to 1.0. The byte-order flag asks code that packs the colour into a 32-bit pixel for
// blue, green, red, alpha in memory instead of red, green, blue, alpha.

#include <cstdint>
#include <memory>

#include "Base/ReferenceCount.h"
#include "Toolkit/Graphics/ValueArray.h"

namespace omUI {

class Color : public om::ReferenceCount {
public:
    // Count 0, order flag 0, the components stored unchanged (nothing clamps them).
    Color(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha);
    // A new colour whose one reference belongs to the caller.
    static om::RefPtr<Color> create(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha);

    IValueArray* values() const { return m_values.get(); }
    std::int32_t bgrOrder() const { return m_bgrOrder; }
    void setBgrOrder(std::int32_t flag) { m_bgrOrder = flag; }

    // The four components as 0 to 255 integers: read at scale 1.0 from an IntValueArray, at 255.0
    // from any other array kind.
    void components(std::int32_t out[4]) const;
    // One 32-bit pixel of the components, each clamped to 0 to 255: a << 24 | r << 16 | g << 8 | b with
    // the order flag set (bytes blue, green, red, alpha in memory), a << 24 | b << 16 | g << 8 | r
    // without it (bytes red, green, blue, alpha).
    std::uint32_t pixel() const;

private:
    std::unique_ptr<IValueArray> m_values;
    std::int32_t m_bgrOrder = 0;
};

}  // namespace omUI
