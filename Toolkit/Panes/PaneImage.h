#pragma once
// TpPaneImage: the drawing surface a pane keeps for its update walks. It binds an ImageBlender (normal
// blending) to the walk's target image and draws items' reps into it: whole or clipped to a rectangle,
// placed once or tiled. Tiles stay anchored to the item's origin whatever part is drawn, so a clipped
// redraw shows the same pixels as a full one. Coordinates are target pixels, origin bottom-left.
//
// Null images, null colours and an unbound surface make every call a no-op that still succeeds.

#include "Base/ReferenceCount.h"
#include "Base/String.h"

class ilImage;
class ImageBlender;
class TpPane;

namespace omUI {
class Color;
class Image;
class Rectangle;
class WindowLayoutItem;
}  // namespace omUI

class TpPaneImage : public om::ReferenceCount {
public:
    explicit TpPaneImage(TpPane* pane = nullptr);
    ~TpPaneImage() override;

    // The toolkit image's il image is the target (a null image matches an unbound surface).
    bool isBoundTo(omUI::Image* image) const;
    // Null unbinds; another image becomes the target with a new blender; the same one changes nothing.
    void bind(omUI::Image* image);
    ilImage* target() const { return m_target.get(); }
    TpPane* pane() const { return m_pane; }

    bool fillRect(omUI::Color* colour, int x, int y, int width, int height);
    // The item's pixel size at (x, y).
    bool fillItemFrame(omUI::WindowLayoutItem* item, omUI::Color* colour, int x, int y);
    // The rectangle moved by (x, y).
    bool fillClipped(omUI::Color* colour, int x, int y, const omUI::Rectangle& rect);
    bool drawImage(omUI::Image* image, int x, int y);
    // The part rect of the image, at (x + rect.x, y + rect.y).
    bool drawImageClipped(omUI::Image* image, int x, int y, const omUI::Rectangle& rect);
    // Fills rect, moved by (x, y), with copies of the image laid from (x, y).
    bool drawTiled(omUI::Image* image, int x, int y, const omUI::Rectangle& rect);
    // The item's rep: its image (tiled for a generic rep in image mode 1), then its colour over it.
    // Nothing for an invisible item, an item without a rep or with a hidden rep.
    bool drawItem(omUI::WindowLayoutItem* item, int x, int y);
    bool drawItemClipped(omUI::WindowLayoutItem* item, int x, int y, const omUI::Rectangle& rect);
    // The named pane image tiled over rect (the whole target when rect is empty), replacing pixels.
    bool drawOverlay(const omString::IString& name, const omUI::Rectangle& rect);

private:
    bool drawItemPart(omUI::WindowLayoutItem* item, int x, int y, const omUI::Rectangle* clip);

    om::RefPtr<ImageBlender> m_blender;
    om::RefPtr<ilImage> m_target;
    om::RefPtr<ilImage> m_overlay;
    TpPane* m_pane;
};

// Sets the resource manager's image scale for the scope and puts the previous one back on every exit,
// so that pane pictures load at the window's scale while it draws.
class TpResourceImageScale {
public:
    explicit TpResourceImageScale(float scale);
    ~TpResourceImageScale();
    TpResourceImageScale(const TpResourceImageScale&) = delete;
    TpResourceImageScale& operator=(const TpResourceImageScale&) = delete;

private:
    float m_previous = 1.0f;
    bool m_set = false;
};
