/*
 * Paints one widget part from its rep into a target image, colour first and image over it, and
 * tells a continuing drag from a press or release.
 */
#include "Toolkit/Widgets/RepPainting.h"

#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Geometry/Rounding.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/GenericLayoutItemRep.h"

namespace omUI {

bool isDragMotion(const MouseEvent& event) {
    return !event.isInitialPress() && !event.isFinalRelease() && event.buttons() != 0;
}

void paintRep(Image* target, WindowLayoutItemRep* rep, double x, double y, int width, int height,
              int strokeThickness, bool verticalStroke) {
    if (target == nullptr || rep == nullptr || width <= 0 || height <= 0) {
        return;
    }
    Image* image = rep->currentImage();
    if (Color* color = rep->currentColor()) {
        // The stroke is only for a part without an image; under an image the colour fills the
        // whole part. A vertical stroke of 2 in a part 14 wide starts 6 pixels in.
        if (strokeThickness > 0 && image == nullptr) {
            const double t = strokeThickness;
            const Rectangle stroke = verticalStroke ? Rectangle(x + (width - t) * 0.5, y, t, height)
                                                    : Rectangle(x, y + (height - t) * 0.5, width, t);
            target->fillRect(*color, stroke, false);
        } else {
            target->fillRect(*color, Rectangle(x, y, width, height), false);
        }
    }
    if (image == nullptr) {
        return;
    }
    auto* generic = rep->isGeneric() ? static_cast<GenericLayoutItemRep*>(rep) : nullptr;
    // Only a generic rep has an image mode, so any other rep draws its image once, at its own
    // size: width and height do not reach drawImage.
    if (generic != nullptr && generic->imageMode() == GenericLayoutItemRep::kImageTiled) {
        target->tileImage(image, Rectangle(roundToInt(x), roundToInt(y), width, height), 0, 0, false);
    } else {
        target->drawImage(image, int(x + 0.5), int(y + 0.5));
    }
}

}  // namespace omUI
