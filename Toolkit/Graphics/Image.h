#pragma once
// omUI::Image: a toolkit picture, an il image with a scale factor (pixels per logical unit of the
// picture), drawn into through the paint operations' ImageBlender. Pixels are 8-bit RGBA with the
// bottom row first; a red/blue flag remembers that the pixels are held blue, green, red, alpha for a
// target that wants that order.
//
// The free functions tile and copy regions of bare il images; rectangles are in pixels of the target.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Image/Base/Image.h"
#include "Toolkit/Core/Entity.h"

class ImageBlender;

namespace omUI {

class Color;
class Rectangle;

class Image : public Entity {
public:
    // Takes a reference on the il image, which may be null.
    Image(ilImage* image, float scale);
    ~Image() override;

    // A new width x height image of four 8-bit channels over the caller's pixel memory when given
    // (which then outlives the image), else over its own; scale 1.0.
    static om::RefPtr<Image> create(std::int32_t width, std::int32_t height, void* pixels = nullptr);

    ilImage* image() const { return m_image.get(); }
    float scale() const { return m_scale; }
    void setScale(float scale) { m_scale = scale; }

    // The il image's sizes, 0 without one.
    std::int32_t pixelWidth() const;
    std::int32_t pixelHeight() const;
    // The logical sizes: int(pixel value / scale + 0.5), computed in float.
    std::int32_t width() const;
    std::int32_t height() const;

    // A different il image replaces the old one; while the swapped flag is set the new one's red
    // and blue bytes are exchanged once (the old one is not swapped back).
    void setImage(ilImage* image);
    // A change of the flag exchanges the red and blue bytes of every pixel in place.
    void setSwapRedBlue(bool swapped);
    bool swapRedBlue() const { return m_swapRedBlue; }

    // Draws the whole source over this image (normal blending) with its bottom-left pixel at (x, y).
    bool drawImage(Image* source, std::int32_t x, std::int32_t y);
    // Fills the rectangle (each value rounded as int(v + 0.5)) with the colour's pixel: replacing the
    // pixels when replace is set, blended over them otherwise.
    bool fillRect(const Color& color, const Rectangle& rectangle, bool replace);
    bool fill(const Color& color, bool replace);
    // Tiles the source over the rectangle, every tile read from (sourceX, sourceY) of the source.
    bool tileImage(Image* source, const Rectangle& rectangle, std::int32_t sourceX, std::int32_t sourceY,
                   bool replace);

private:
    om::RefPtr<ilImage> m_image;
    float m_scale;
    bool m_swapRedBlue = false;
};

// Tiles source over the rectangle of target (rounded as int(v + 0.5)): columns from the left and rows
// from the bottom, tile-sized except the last column and row, which take what remains; every copy
// reads from (sourceX, sourceY). replace copies, otherwise the tiles are blended over the target.
bool tileIlImage(ilImage* target, ilImage* source, const Rectangle& rectangle, std::int32_t sourceX,
                 std::int32_t sourceY, bool replace);
// Tiles the source rectangle of source over the target rectangle, through a temporary copy of it.
bool tileImageRegion(ilImage* target, ilImage* source, const Rectangle& targetRectangle,
                     const Rectangle& sourceRectangle, bool replace);
// Copies the source rectangle (values truncated) of source to (x, y) of the blender's target, in the
// blender's current mode.
void copyImageRegion(ImageBlender& blender, ilImage* source, std::int32_t x, std::int32_t y,
                     const Rectangle& sourceRectangle);

}  // namespace omUI
