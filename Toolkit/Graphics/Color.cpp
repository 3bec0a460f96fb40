/*
 * Stores four colour components in a value array and packs them into one 32-bit pixel, with alpha
 * in the top byte and the order of the rest chosen by m_bgrOrder.
 */
#include "Toolkit/Graphics/Color.h"

#include <algorithm>

namespace omUI {

Color::Color(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha) {
    const std::int32_t components[4] = {red, green, blue, alpha};
    m_values = std::make_unique<IntValueArray>(components, 4);
}

om::RefPtr<Color> Color::create(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha) {
    return om::RefPtr<Color>(new Color(red, green, blue, alpha));
}

void Color::components(std::int32_t out[4]) const {
    // Integer arrays are read with scale 1, other arrays with 255.
    const bool ints = dynamic_cast<const IntValueArray*>(m_values.get()) != nullptr;
    m_values->getInts(out, ints ? 1.0 : 255.0);
}

std::uint32_t Color::pixel() const {
    std::int32_t c[4];
    components(c);
    // A component outside a byte would spill into its neighbours' bytes.
    std::uint32_t r = std::uint32_t(std::clamp(c[0], 0, 255));
    std::uint32_t g = std::uint32_t(std::clamp(c[1], 0, 255));
    std::uint32_t b = std::uint32_t(std::clamp(c[2], 0, 255));
    std::uint32_t a = std::uint32_t(std::clamp(c[3], 0, 255));
    // Red 255, green 128, blue 0 and alpha 255 give 0xFFFF8000 when the flag is set, else
    // 0xFF0080FF.
    return m_bgrOrder != 0 ? (a << 24 | r << 16 | g << 8 | b) : (a << 24 | b << 16 | g << 8 | r);
}

}  // namespace omUI
