#pragma once
// The French curve's guide image: its outline painted through the paint core as a white line under a
// black one, with the shape's picture scaled, turned and mirrored to match laid under the line, on a
// transparent image centred on the curve's origin with a 28-pixel border. While a handle is dragged
// only a coarser outline is painted, so the guide follows the pen; the full image comes at pen-up.
//
// Main thread only: the line painting borrows the paint manager and leaves it as it found it.

#include <vector>

#include "Base/ReferenceCount.h"
#include "Image/Base/Image.h"
#include "Tools/Guides/EllipseDefinition.h"

class ilKVMemoryImg;
class TpBSplineCurveDefinition;

class ICurveRenderer {
public:
    virtual om::RefPtr<ilImage> render() = 0;
    // The outline alone from the last render made while not dragging; null before one.
    virtual om::RefPtr<ilImage> outlineImage() = 0;
    virtual ~ICurveRenderer() = default;
    virtual void setDragging(bool on) = 0;
    virtual void loadPicture() = 0;
};

class TpDovezUdodCurveRenderer : public ICurveRenderer {
public:
    // The picture sits in the image at the border around the outline's extent.
    static constexpr int32_t kBorder = 28;

    explicit TpDovezUdodCurveRenderer(TpBSplineCurveDefinition& definition) : m_definition(definition) {}
    ~TpDovezUdodCurveRenderer() override;

    // Null for an empty outline or an image beyond the canvas-size limits.
    om::RefPtr<ilImage> render() override;
    om::RefPtr<ilImage> outlineImage() override { return m_outlineImage; }
    void setDragging(bool on) override { m_dragging = on; }
    // The definition's picture from the program's images, loaded again after a shape switch.
    void loadPicture() override;

    ilImage* picture() const { return m_picture.get(); }
    ilImage* transformedPicture() const { return m_transformedPicture.get(); }

private:
    void drawPicture();

    TpBSplineCurveDefinition& m_definition;
    bool m_dragging = false;
    om::RefPtr<ilImage> m_picture;
    om::RefPtr<ilImage> m_transformedPicture;
    om::RefPtr<ilImage> m_outlineImage;
};

// Paints the polyline into the four-channel target through the paint manager with the guide pen: a white
// pass, then a black one of the same radius, flow, squish and angle; a closed line adds its first point
// again at the end. Undo, the blur and sharpen overlays and symmetry are off meanwhile, and the paint
// manager's current stack, parameters and settings are put back afterwards. Points beyond the canvas
// limits are left out.
void paintGuideStrokes(ilImage* target, const std::vector<TpGuidePoint>& points, bool closed, float flow);
