#pragma once
// omUI::WindowUpdateContext: the update walk (kind 0). Every visible item it reaches refreshes its
// rep; the window's platform implementation makes one for every render and hands it the image the
// window is rendered into and the dirty rectangles (window pixels, bottom-up; none means the whole
// window), which the items read while they draw.

#include <vector>

#include "Base/ReferenceCount.h"
#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Visit/LayoutItemVisitContext.h"

namespace omUI {

class Image;

class WindowUpdateContext : public ILayoutItemVisitContext {
public:
    // The window is the delegate; it may be null for a walk outside any window.
    explicit WindowUpdateContext(Window* window, Image* targetImage = nullptr);
    ~WindowUpdateContext() override;

    Image* targetImage() const { return m_targetImage.get(); }
    void setTargetImage(Image* image);
    const std::vector<Rectangle>& dirtyRectangles() const { return m_dirtyRectangles; }
    void setDirtyRectangles(const std::vector<Rectangle>& rectangles) { m_dirtyRectangles = rectangles; }

private:
    std::vector<Rectangle> m_dirtyRectangles;
    om::RefPtr<Image> m_targetImage;
};

}  // namespace omUI
