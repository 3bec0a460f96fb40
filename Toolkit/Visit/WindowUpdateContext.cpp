/*
 * Keeps the target image through a counted reference; constructor, destructor and setter sit here,
 * where Image is a complete type.
 */
#include "Toolkit/Visit/WindowUpdateContext.h"

#include "Toolkit/Graphics/Image.h"

namespace omUI {

WindowUpdateContext::WindowUpdateContext(Window* window, Image* targetImage)
    : ILayoutItemVisitContext(kUpdate, window), m_targetImage(targetImage) {}

WindowUpdateContext::~WindowUpdateContext() = default;

void WindowUpdateContext::setTargetImage(Image* image) {
    m_targetImage = image;
}

}  // namespace omUI
